#include "downloads/FileNames.h"

#include <array>

#include "platform/Download.h"

namespace brindlow {

namespace {

constexpr std::string_view fallbackName = "attachment";

bool continuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

// The length of the well-formed UTF-8 sequence at the start of text, with its code point; 0 when the
// first byte starts none (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t sequence(std::string_view text, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t lowest = 0;
    if (lead < 0x80U) {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0U) == 0xC0U) {
        length = 2;
        value = lead & 0x1FU;
        lowest = 0x80;
    } else if ((lead & 0xF0U) == 0xE0U) {
        length = 3;
        value = lead & 0x0FU;
        lowest = 0x800;
    } else if ((lead & 0xF8U) == 0xF0U) {
        length = 4;
        value = lead & 0x07U;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!continuation(byte)) return 0;
        value = (value << 6U) | (byte & 0x3FU);
    }
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    codePoint = value;
    return length;
}

bool control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Characters a name shows without, or shows in another order than it holds them: the bidirectional
// marks, embeddings, overrides and isolates ("gpj.exe" behind a right-to-left override shows as
// "exe.jpg"), the zero-width and other invisible format characters (the tag characters among them),
// and the line and paragraph separators.
bool invisible(char32_t c) {
    return c == 0xAD || c == 0x61C || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) ||
           (c >= 0xE0000 && c <= 0xE007F);
}

// A name that is the engine's file beside another download's destination keeps its letters but not
// that ending: "a.pdf.wkdownload" becomes "a.pdf_wkdownload".
void leaveSideFileNames(std::string& name) {
    for (const std::string_view ending : sideFileEndings) {
        if (name.size() > ending.size() && name.ends_with(ending)) {
            name[name.size() - ending.size()] = '_';
            return;
        }
    }
}

// At most `limit` bytes of text, never ending inside a character.
std::string_view cut(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    while (end > 0 && continuation(static_cast<unsigned char>(text[end]))) --end;
    return text.substr(0, end);
}

// "stem" + middle + ("." + extension when there is one), the stem cut so the whole fits; a name
// whose extension leaves no room, or whose stem would be cut to nothing (a wide first character),
// is cut as a whole instead, so the result never starts with the extension's dot.
std::string fitted(std::string_view name, std::string_view middle) {
    const auto dot = name.rfind('.');
    std::string_view stem = name;
    std::string_view extension;
    if (dot != std::string_view::npos && dot != 0 && dot + 1 < name.size()) {
        stem = name.substr(0, dot);
        extension = name.substr(dot);
    }
    if (middle.size() + extension.size() >= longestFileName) {
        stem = name;
        extension = {};
    }
    std::string_view kept = cut(stem, longestFileName - middle.size() - extension.size());
    if (kept.empty()) {
        kept = cut(name, longestFileName - middle.size());
        extension = {};
    }
    std::string result(kept);
    result.append(middle).append(extension);
    return result;
}

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

}  // namespace

std::string fileNameFor(std::string_view suggested) {
    std::string name;
    name.reserve(suggested.size());
    while (!suggested.empty()) {
        char32_t c = 0;
        const std::size_t length = sequence(suggested, c);
        if (length == 0) {
            name += '_';
            suggested.remove_prefix(1);
            continue;
        }
        if (c == '/' || c == '\\' || control(c) || invisible(c))
            name += '_';
        else
            name.append(suggested.substr(0, length));
        suggested.remove_prefix(length);
    }
    const auto visible = name.find_first_not_of('.');
    if (visible == std::string::npos) return std::string(fallbackName);
    name.erase(0, visible);
    if (name.size() > longestFileName) name = fitted(name, "");
    leaveSideFileNames(name);
    return name;
}

std::string numberedName(std::string_view name, std::uint64_t n) {
    // Appended rather than concatenated: GCC 12 at -O3 warns falsely about " " + string.
    std::string suffix(1, ' ');
    suffix += std::to_string(n);
    return fitted(name, suffix);
}

std::optional<Url> fileAddress(std::string_view path) {
    static constexpr std::array<char, 16> hex{'0', '1', '2', '3', '4', '5', '6', '7',
                                              '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    std::string text = "file://";
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            text += ch;
        } else {
            text += '%';
            text += hex[c >> 4U];
            text += hex[c & 0x0FU];
        }
    }
    return Url::parse(text);
}

std::string parentFolder(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

}  // namespace brindlow
