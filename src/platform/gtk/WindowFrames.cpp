/*
 * Keeps window sizes in a GLib key file, one group per window name. Both load and save read the
 * file afresh, so nothing is cached between calls. A missing file, a missing size or one that
 * isn't positive loads as no frame.
 */
#include "platform/gtk/WindowFrames.h"

#include <glib.h>

#include "platform/gtk/Owned.h"
#include "platform/gtk/Ref.h"

namespace brindlow::gtk {

WindowFrames WindowFrames::standard() {
    return WindowFrames(takeString(g_build_filename(g_get_user_state_dir(), "brindlow", "windows.ini", nullptr)));
}

std::optional<WindowFrame> WindowFrames::load(const std::string& name) const {
    auto file = Ref<GKeyFile>::adopt(g_key_file_new());
    if (!g_key_file_load_from_file(file.get(), path_.c_str(), G_KEY_FILE_NONE, nullptr)) return std::nullopt;
    GErrorPtr widthError;
    GErrorPtr heightError;
    WindowFrame frame;
    frame.width = g_key_file_get_integer(file.get(), name.c_str(), "width", widthError.out());
    frame.height = g_key_file_get_integer(file.get(), name.c_str(), "height", heightError.out());
    // Its error is not asked for: a missing flag reads as false and the size still counts.
    frame.maximized = g_key_file_get_boolean(file.get(), name.c_str(), "maximized", nullptr);
    if (widthError || heightError || frame.width <= 0 || frame.height <= 0) return std::nullopt;
    return frame;
}

void WindowFrames::save(const std::string& name, const WindowFrame& frame) const {
    auto file = Ref<GKeyFile>::adopt(g_key_file_new());
    // Read first so that the other windows' groups survive the save; a file not there yet leaves
    // the key file empty.
    g_key_file_load_from_file(file.get(), path_.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr);
    g_key_file_set_integer(file.get(), name.c_str(), "width", frame.width);
    g_key_file_set_integer(file.get(), name.c_str(), "height", frame.height);
    g_key_file_set_boolean(file.get(), name.c_str(), "maximized", frame.maximized);
    const std::string folder = takeString(g_path_get_dirname(path_.c_str()));
    // Saving doesn't create missing folders. Those made here are for the user alone.
    g_mkdir_with_parents(folder.c_str(), 0700);
    // Written to a temporary file and renamed over the old one.
    g_key_file_save_to_file(file.get(), path_.c_str(), nullptr);
}

}  // namespace brindlow::gtk
