/*
 * Keeps the defaults in a GKeyFile in memory, loaded once when the object is made. The getters go
 * through raw, which looks only in the group of the type asked for, and then parse the text
 * strictly. The setters turn their value into text and go through write, which changes the copy in
 * memory and saves the whole file.
 */
#include "platform/gtk/KeyFileUserDefaults.h"

#include <cmath>

#include "platform/gtk/Owned.h"

namespace brindlow::gtk {

namespace {

// Each value sits in the group of its type, so a value of another type reads as absent.
constexpr const char* booleans = "Booleans";
constexpr const char* numbers = "Numbers";
constexpr const char* strings = "Strings";

}  // namespace

KeyFileUserDefaults::KeyFileUserDefaults(std::string path) : path_(std::move(path)), file_(Ref<GKeyFile>::adopt(g_key_file_new())) {
    // A failed load is ignored: with no file yet, as on a first run, every read finds nothing and
    // the first write creates it.
    g_key_file_load_from_file(file_.get(), path_.c_str(), G_KEY_FILE_NONE, nullptr);
}

std::string KeyFileUserDefaults::standardPath() {
    return takeString(g_build_filename(g_get_user_config_dir(), "brindlow", "defaults.ini", nullptr));
}

std::optional<std::string> KeyFileUserDefaults::raw(std::string_view key, const char* type) const {
    const std::string name(key);
    if (!g_key_file_has_key(file_.get(), type, name.c_str(), nullptr)) return std::nullopt;
    GErrorPtr error;
    std::string value = takeString(g_key_file_get_string(file_.get(), type, name.c_str(), error.out()));
    // The key exists but its text cannot be read as a string, for example because of a bad escape;
    // it counts as absent.
    if (error) return std::nullopt;
    return value;
}

std::optional<bool> KeyFileUserDefaults::boolean(std::string_view key) const {
    const auto text = raw(key, booleans);
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

std::optional<double> KeyFileUserDefaults::number(std::string_view key) const {
    const auto text = raw(key, numbers);
    if (!text || text->empty()) return std::nullopt;
    char* end = nullptr;
    const double value = g_ascii_strtod(text->c_str(), &end);
    // The whole text must be a finite number: "12px" stops at "p" and reads as absent, and so do
    // "inf" and "nan". g_ascii_strtod expects "." as the decimal point in every locale.
    if (end != text->c_str() + text->size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::string> KeyFileUserDefaults::string(std::string_view key) const {
    return raw(key, strings);
}

void KeyFileUserDefaults::setBoolean(std::string_view key, bool value) {
    write(key, booleans, value ? "true" : "false");
}

void KeyFileUserDefaults::setNumber(std::string_view key, double value) {
    char text[G_ASCII_DTOSTR_BUF_SIZE];
    g_ascii_dtostr(text, sizeof text, value);
    write(key, numbers, text);
}

void KeyFileUserDefaults::setString(std::string_view key, const std::string& value) {
    write(key, strings, value);
}

// A key lives in one group at a time: after setString, setNumber on the same key removes the
// string. Groups are compared by pointer, so type must be one of the three constants above, not an
// equal literal.
void KeyFileUserDefaults::write(std::string_view key, const char* type, const std::string& value) {
    const std::string name(key);
    for (const char* group : {booleans, numbers, strings})
        if (group != type) g_key_file_remove_key(file_.get(), group, name.c_str(), nullptr);
    g_key_file_set_string(file_.get(), type, name.c_str(), value.c_str());
    const std::string folder = takeString(g_path_get_dirname(path_.c_str()));
    g_mkdir_with_parents(folder.c_str(), 0700);
    // g_key_file_save_to_file writes a temporary file and renames it over the old one.
    g_key_file_save_to_file(file_.get(), path_.c_str(), nullptr);
}

}  // namespace brindlow::gtk
