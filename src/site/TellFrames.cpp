/*
 * Splices the caller's expression, unescaped, into a script loop's try block, so one throwing
 * window does not stop the rest.
 */
#include "site/TellFrames.h"

namespace brindlow {

std::string tellFramesScript(std::string_view event) {
    std::string script =
        "for (const w of [window, ...Array.from(document.querySelectorAll('iframe'), (f) => f.contentWindow)]) {\n"
        "  try { w.dispatchEvent(";
    script += event;
    script += "); } catch (e) {}\n}";
    return script;
}

}  // namespace brindlow
