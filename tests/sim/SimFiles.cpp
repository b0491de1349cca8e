/*
 * Answers file calls from sets and maps keyed by full path, with no tree behind them. Folder
 * membership is therefore worked out by string prefix, and a parent exists only if its path was
 * inserted. A file's identity, size and quarantine sit in separate maps, so removals have to clear
 * them along with the path. Identities come from a rising counter, which lets a caller tell the
 * file it made from a later one at the same path.
 */
#include "SimFiles.h"

#include <iterator>

namespace brindlow::sim {

namespace {
// The character after the prefix must be a slash, so removing /a/b takes /a/b/c but leaves /a/bc.
bool within(const std::string& path, const std::string& folder) {
    return path == folder || (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

// For /a/b/c this inserts /a and /a/b. The search starts at index 1 to skip the root slash, and
// the path itself is left to the caller.
void addParents(std::set<std::string>& folders, const std::string& path) {
    for (auto slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        folders.insert(path.substr(0, slash));
}
}  // namespace

bool SimFiles::exists(const std::string& path) const { return files.contains(path) || folders.contains(path); }

bool SimFiles::createDirectories(const std::string& path) {
    log_.add("files.createDirectories " + path);
    // A file already at the path blocks the folder, while an existing folder still counts as
    // success.
    if (!canCreate || files.contains(path)) return false;
    addParents(folders, path);
    folders.insert(path);
    return true;
}

NewFile SimFiles::createNewFile(const std::string& path) {
    log_.add("files.createNewFile " + path);
    if (exists(path)) return {NewFile::Outcome::taken};
    const auto slash = path.rfind('/');
    // The parent must already be a recorded folder. A slash at index 0 means the parent is the
    // root, which addParents does not record, so it is accepted without a lookup.
    if (!canCreate || !canCreateFiles || slash == std::string::npos || (slash > 0 && !folders.contains(path.substr(0, slash))))
        return {NewFile::Outcome::failed};
    files.insert(path);
    const FileIdentity identity = nextIdentity();
    identities[path] = identity;
    return {NewFile::Outcome::made, identity};
}

bool SimFiles::removeEmptyFile(const std::string& path, const FileIdentity& made) {
    log_.add("files.removeEmptyFile " + path);
    const auto identity = identities.find(path);
    // An entry in sizes means the file has content. The identity must match too, so a file put in
    // place of the caller's own stays.
    if (!files.contains(path) || sizes.contains(path) || identity == identities.end() || identity->second != made)
        return false;
    files.erase(path);
    identities.erase(identity);
    quarantines.erase(path);
    return true;
}

bool SimFiles::removeTree(const std::string& path) {
    log_.add("files.removeTree " + path);
    if (!exists(path)) return false;
    std::erase_if(files, [&](const std::string& p) { return within(p, path); });
    std::erase_if(folders, [&](const std::string& p) { return within(p, path); });
    std::erase_if(quarantines, [&](const auto& entry) { return within(entry.first, path); });
    std::erase_if(sizes, [&](const auto& entry) { return within(entry.first, path); });
    std::erase_if(identities, [&](const auto& entry) { return within(entry.first, path); });
    return true;
}

bool SimFiles::setQuarantine(const std::string& path, const Quarantine& value) {
    if (!canQuarantine || !files.contains(path)) return false;
    quarantines[path] = value;
    return true;
}

std::optional<Quarantine> SimFiles::quarantine(const std::string& path) const {
    auto it = quarantines.find(path);
    if (it == quarantines.end()) return std::nullopt;
    return it->second;
}

void SimFiles::addFile(const std::string& path, std::uint64_t size) {
    addParents(folders, path);
    files.insert(path);
    identities[path] = nextIdentity();
    // Only non-zero sizes are stored, because removeEmptyFile takes a missing entry to mean empty.
    // Replacing a 5-byte file with an empty one must drop the old entry.
    if (size > 0)
        sizes[path] = size;
    else
        sizes.erase(path);
}

}  // namespace brindlow::sim
