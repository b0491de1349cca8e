#pragma once

#include <string>
#include <string_view>

namespace brindlow {

// Script that raises `event` (a script expression that makes an event object) in the page's top
// window, then in each iframe's window in document order. The expression is evaluated anew per
// window, and a window that refuses (another origin) is skipped. Every event the shell raises in the
// main view's page goes through it: the page commands' and the attachments' progress.
std::string tellFramesScript(std::string_view event);

}  // namespace brindlow
