/*
 * Picks how an arriving notification shows: one with "update" silently, others with sound, or not
 * at all when showingOwn holds for their host.
 */
#include "polling/Announcer.h"

namespace brindlow {

std::uint32_t Announcer::willPresent(const NotificationRequest& request) {
    if (request.userInfo.contains("update")) return Presentation::banner | Presentation::list;
    std::optional<std::string> host;
    if (const auto found = request.userInfo.find("host"); found != request.userInfo.end()) host = found->second;
    if (showingOwn(host)) return 0;
    return Presentation::banner | Presentation::list | Presentation::sound;
}

}  // namespace brindlow
