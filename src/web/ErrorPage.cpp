#include "web/ErrorPage.h"

namespace brindlow {

std::string errorPage(std::string_view homeHost) {
    // The host comes from the build settings, never from a page, so it goes in as it is.
    std::string page =
        "<body style=\"font:15px -apple-system;color:#666;display:grid;place-items:center;height:90vh\">\n"
        "<p>Brindlow is not answering on ";
    page += homeHost;
    page += ". Trying again\u2026</p></body>";
    return page;
}

}  // namespace brindlow
