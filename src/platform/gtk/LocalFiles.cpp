/*
 * Implements the file operations on GLib and POSIX calls, and stores quarantine marks as extended
 * attributes. setQuarantine writes the JSON from quarantineText and, if there is one, the origin
 * in an attribute of its own; quarantine reads both back through quarantineFromText. createNewFile
 * returns the identity of the file it made, which removeEmptyFile later needs to delete that file
 * and no other. Failures come back as false, an empty optional or an outcome.
 */
#include "platform/gtk/LocalFiles.h"

#include <fcntl.h>
#include <ftw.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "base/Json.h"
#include "platform/gtk/Owned.h"

namespace brindlow::gtk {

namespace {

constexpr const char* originAttribute = "user.xdg.origin.url";
constexpr const char* quarantineAttribute = "user.brindlow.quarantine";

// The first call asks only for the size, the second reads. If the value grew in between, the
// second call fails and the result is none; if it shrank, the string is cut to what was read. The
// "l" variant reads the attributes of a link itself, not of its target.
std::optional<std::string> readAttribute(const std::string& path, const char* name) {
    const ssize_t size = lgetxattr(path.c_str(), name, nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t read = lgetxattr(path.c_str(), name, value.data(), value.size());
    if (read < 0) return std::nullopt;
    value.resize(static_cast<std::size_t>(read));
    return value;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    // remove deletes files and empty folders alike. A result other than 0 stops the walk, so
    // removeTree ends at the first entry it cannot delete.
    return std::remove(path);
}

}  // namespace

std::string quarantineText(const Quarantine& quarantine) {
    nlohmann::json value{
        {"type", quarantine.type == Quarantine::Type::emailAttachment ? "emailAttachment" : "webDownload"},
        {"agentName", quarantine.agentName},
        {"agentBundleIdentifier", quarantine.agentBundleIdentifier},
        {"timeStamp", quarantine.timeStamp.sinceEpoch},
    };
    return json::write(value);
}

std::optional<Quarantine> quarantineFromText(const std::string& text, std::optional<std::string> origin) {
    // With exceptions off, text that is not JSON gives a discarded value, which is not an object
    // and so ends at the next line.
    const auto value = nlohmann::json::parse(text, nullptr, false);
    if (!value.is_object()) return std::nullopt;
    // Marks of another shape are not ours: read as none, never as an exception through a signal.
    const auto readText = [&](const char* key, std::string& into) {
        const auto field = value.find(key);
        // A missing field is accepted and leaves the default; only a field of the wrong type
        // rejects the mark.
        if (field == value.end()) return true;
        if (!field->is_string()) return false;
        into = field->get<std::string>();
        return true;
    };
    Quarantine quarantine;
    std::string type;
    if (!readText("type", type) || !readText("agentName", quarantine.agentName) ||
        !readText("agentBundleIdentifier", quarantine.agentBundleIdentifier))
        return std::nullopt;
    // Any other type, a missing one included, reads as a web download.
    quarantine.type = type == "emailAttachment" ? Quarantine::Type::emailAttachment : Quarantine::Type::webDownload;
    if (const auto stamp = value.find("timeStamp"); stamp != value.end()) {
        if (!stamp->is_number()) return std::nullopt;
        quarantine.timeStamp = Instant{stamp->get<double>()};
    }
    quarantine.origin = std::move(origin);
    return quarantine;
}

std::optional<std::string> LocalFiles::cachesDirectory() const {
    const char* folder = g_get_user_cache_dir();
    return folder && *folder ? std::optional<std::string>(folder) : std::nullopt;
}

std::optional<std::string> LocalFiles::downloadsDirectory() const {
    const char* home = g_get_home_dir();
    const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    // Without a configured Downloads folder GLib may answer the home folder itself.
    if (special && *special && (!home || g_strcmp0(special, home) != 0)) return std::string(special);
    // The fallback is only a path; the folder may not exist yet.
    if (!home || !*home) return std::nullopt;
    return takeString(g_build_filename(home, "Downloads", nullptr));
}

bool LocalFiles::exists(const std::string& path) const {
    return g_file_test(path.c_str(), G_FILE_TEST_EXISTS);
}

bool LocalFiles::createDirectories(const std::string& path) {
    // A folder that is already there counts as success; the mode applies only to folders made
    // here.
    return g_mkdir_with_parents(path.c_str(), 0700) == 0;
}

NewFile LocalFiles::createNewFile(const std::string& path) {
    // O_EXCL: made here and now, or not at all; a link is never followed.
    const int fd = g_open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Anything already at the path, even a dangling link, gives EEXIST and so taken, which tells
    // the caller that the name is the problem and not the folder or the disk.
    if (fd < 0) return {errno == EEXIST ? NewFile::Outcome::taken : NewFile::Outcome::failed};
    // Of the file just opened, not of whatever the path names a moment later.
    struct stat status {};
    const bool known = fstat(fd, &status) == 0;
    g_close(fd, nullptr);
    // The file exists even though its identity is unknown, so the outcome is still made, without
    // an identity.
    if (!known) return {NewFile::Outcome::made};
    return {NewFile::Outcome::made, FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                                                 static_cast<std::uint64_t>(status.st_ino)}};
}

// Deletes only a regular file that is still empty and has the device and inode numbers
// createNewFile reported. If the file has been written to, or replaced by another file or a link,
// it stays and the result is false.
bool LocalFiles::removeEmptyFile(const std::string& path, const FileIdentity& made) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size != 0) return false;
    const FileIdentity there{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
    return there == made && g_unlink(path.c_str()) == 0;
}

bool LocalFiles::removeTree(const std::string& path) {
    // A relative path would depend on the working directory, so it is refused, as is an empty one.
    if (path.empty() || !g_path_is_absolute(path.c_str())) return false;
    // Depth first, never following a link out of the tree.
    return nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

bool LocalFiles::setQuarantine(const std::string& path, const Quarantine& quarantine) {
    const std::string text = quarantineText(quarantine);
    if (lsetxattr(path.c_str(), quarantineAttribute, text.data(), text.size(), 0) != 0) return false;
    if (quarantine.origin &&
        lsetxattr(path.c_str(), originAttribute, quarantine.origin->data(), quarantine.origin->size(), 0) != 0)
        return false;
    return true;
}

std::optional<Quarantine> LocalFiles::quarantine(const std::string& path) const {
    const auto text = readAttribute(path, quarantineAttribute);
    if (!text) return std::nullopt;
    // A missing origin attribute does not spoil the mark; it only leaves the origin empty.
    return quarantineFromText(*text, readAttribute(path, originAttribute));
}

}  // namespace brindlow::gtk
