#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/Url.h"

namespace brindlow {

// The longest name, in bytes, a download lands under: common Linux file systems take 255, and a
// download engine keeps a file of its own beside the one it writes, named after it with a suffix
// (".wkdownload", ".part", ".crdownload"), which must fit as well.
inline constexpr std::size_t longestFileName = 240;

// The name a download lands under, made from the engine's suggestion, which is the server's word
// and so not trusted: always one plain, visible file name inside its folder.
//  - "/" and "\" become "_", so the name stays one path component;
//  - control characters (C0, DEL, C1), bidirectional controls, zero-width and other invisible
//    characters, and bytes that are not UTF-8 become "_";
//  - leading dots go, so nothing lands hidden and ".." or "." name no folder;
//  - a name longer than 240 bytes loses the end of its stem (at a character boundary) and keeps
//    its extension;
//  - a name ending like the engine's side file of another download (".wkdownload",
//    ".wkdownload~") has that dot turned into "_";
//  - nothing left: "attachment".
std::string fileNameFor(std::string_view suggested);

// The n-th name tried for `name` (n from 2) when that name is taken: "base n.ext", or "base n" for a
// name without extension, where the extension is the text after the last "." of the name. The stem
// is shortened so the result still fits in 240 bytes.
std::string numberedName(std::string_view name, std::uint64_t n);

// The file: address of an absolute path, every byte outside the unreserved set and "/"
// percent-encoded.
std::optional<Url> fileAddress(std::string_view path);

// The folder part of an absolute path ("/" alone for a file at the root).
std::string parentFolder(std::string_view path);

}  // namespace brindlow
