/*
 * Copies text to the clipboard of the default display, and does nothing when there is no display.
 */
#include "platform/gtk/DesktopPasteboard.h"

#include <gtk/gtk.h>

namespace brindlow::gtk {

void DesktopPasteboard::setString(const std::string& text) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return;
    gdk_clipboard_set_text(gdk_display_get_clipboard(display), text.c_str());
}

}  // namespace brindlow::gtk
