/*
 * An empty body for the app delegate's destination callback: it chooses no path.
 */
#include "app/AppDelegate.h"

namespace brindlow {

void AppDelegate::decideDestination(const std::shared_ptr<Download>&, const DownloadResponse&, const std::string&,
                                    Once<void(std::optional<std::string>)>) {}

}  // namespace brindlow
