/*
 * Parses, resolves, takes apart and rebuilds URIs under RFC 3986. scan() checks the whole text
 * against the grammar and records where each component lies; Url::parse() then keeps a copy of the
 * text with those offsets, so the accessors cut their answers out of text_ and can rely on its
 * having been checked. resolve() and withQueryItems() write a new text and send it through parse()
 * again. Text is split while still encoded, and decoding comes afterwards, in path() and
 * queryItems().
 */
#include "base/Url.h"

#include <algorithm>
#include <array>

namespace brindlow {

namespace {

constexpr std::size_t none = std::string_view::npos;

// Character classes of RFC 3986, one bit each, so that every component's set is a mask.
enum Class : std::uint8_t {
    Unreserved = 1,
    SubDelim = 2,
    Colon = 4,
    At = 8,
    Slash = 16,
    Question = 32,
    SchemeChar = 64,
    HexDigit = 128,
};

constexpr std::uint8_t userInfoChars = Unreserved | SubDelim | Colon;
constexpr std::uint8_t regNameChars = Unreserved | SubDelim;
constexpr std::uint8_t pathChars = Unreserved | SubDelim | Colon | At | Slash;
constexpr std::uint8_t queryChars = pathChars | Question;

// Built at compile time. Bytes from 0x80 up keep 0, so raw non-ASCII text belongs to no class and
// a URL must carry it percent-encoded.
constexpr std::array<std::uint8_t, 256> classes = [] {
    std::array<std::uint8_t, 256> table{};
    auto mark = [&table](std::string_view chars, std::uint8_t bits) {
        for (char c : chars) table[static_cast<unsigned char>(c)] |= bits;
    };
    constexpr std::string_view lower = "abcdefghijklmnopqrstuvwxyz";
    constexpr std::string_view upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr std::string_view digits = "0123456789";
    mark(lower, Unreserved | SchemeChar);
    mark(upper, Unreserved | SchemeChar);
    mark(digits, Unreserved | SchemeChar | HexDigit);
    mark("abcdefABCDEF", HexDigit);
    mark("-._~", Unreserved);
    mark("+-.", SchemeChar);
    mark("!$&'()*+,;=", SubDelim);
    mark(":", Colon);
    mark("@", At);
    mark("/", Slash);
    mark("?", Question);
    return table;
}();

// The cast matters where char is signed: a byte such as 0xC3 would otherwise give an index outside
// the table.
bool is(char c, std::uint8_t mask) { return (classes[static_cast<unsigned char>(c)] & mask) != 0; }

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Index of the first character at or after `at` that is neither in `allowed` nor part of a
// percent-encoded octet; none when a "%" is not followed by two hex digits.
std::size_t skip(std::string_view text, std::size_t at, std::uint8_t allowed) {
    while (at < text.size()) {
        const char c = text[at];
        if (c == '%') {
            // Both digits must lie inside text, so "%4" at the end is malformed. Advancing by
            // three keeps them from being tested against allowed.
            if (at + 2 >= text.size() || !is(text[at + 1], HexDigit) || !is(text[at + 2], HexDigit)) return none;
            at += 3;
        } else if (is(c, allowed)) {
            ++at;
        } else {
            break;
        }
    }
    return at;
}

// True when all of text is made of `allowed` characters and well-formed percent-encodings.
bool only(std::string_view text, std::uint8_t allowed) { return skip(text, 0, allowed) == text.size(); }

// Accepts four decimal octets from 0 to 255. A leading zero is refused ("01"), and the three-digit
// limit keeps value at 999 or less. An empty octet also fails, which rules out "1.2.3." and
// "1..2.3".
bool isIpv4(std::string_view text) {
    int octets = 0;
    std::size_t at = 0;
    while (true) {
        const std::size_t end = std::min(text.find('.', at), text.size());
        const std::string_view octet = text.substr(at, end - at);
        if (octet.empty() || octet.size() > 3 || (octet.size() > 1 && octet[0] == '0')) return false;
        int value = 0;
        for (char c : octet) {
            if (!isDigit(c)) return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255) return false;
        ++octets;
        if (end == text.size()) break;
        at = end + 1;
    }
    return octets == 4;
}

// Number of 16-bit pieces in a ":"-separated run of h16 (and, where allowed, a final IPv4
// address, which counts as two); -1 when malformed.
int ipv6Pieces(std::string_view text, bool mayEndInIpv4) {
    // An empty side is valid next to "::", so "::" alone counts 0 + 0; isIpv6() still rejects
    // empty text without a gap because 0 is not 8.
    if (text.empty()) return 0;
    int pieces = 0;
    std::size_t at = 0;
    while (true) {
        const std::size_t end = std::min(text.find(':', at), text.size());
        const std::string_view piece = text.substr(at, end - at);
        // Only the last piece may be an IPv4 address; anywhere else the dot fails the length or
        // the hex test below.
        if (end == text.size() && mayEndInIpv4 && piece.find('.') != none) {
            return isIpv4(piece) ? pieces + 2 : -1;
        }
        if (piece.empty() || piece.size() > 4) return -1;
        for (char c : piece) {
            if (!is(c, HexDigit)) return -1;
        }
        ++pieces;
        if (end == text.size()) return pieces;
        at = end + 1;
    }
}

bool isIpv6(std::string_view text) {
    const std::size_t gap = text.find("::");
    if (gap == none) return ipv6Pieces(text, true) == 8;
    // Searching from gap + 1 also finds an overlapping pair, so ":::" is refused.
    if (text.find("::", gap + 1) != none) return false;
    const int left = ipv6Pieces(text.substr(0, gap), false);
    const int right = ipv6Pieces(text.substr(gap + 2), true);
    // "::" stands for at least one zero piece.
    return left >= 0 && right >= 0 && left + right <= 7;
}

// Accepts "v", hex digits, a dot and at least one more character, as in "v1.a:b". userInfoChars is
// also the set allowed after the dot.
bool isIpFuture(std::string_view text) {
    if (text.size() < 2 || (text[0] != 'v' && text[0] != 'V')) return false;
    const std::size_t dot = text.find('.');
    if (dot == none || dot == 1 || dot + 1 == text.size()) return false;
    for (std::size_t i = 1; i < dot; ++i) {
        if (!is(text[i], HexDigit)) return false;
    }
    for (std::size_t i = dot + 1; i < text.size(); ++i) {
        if (!is(text[i], userInfoChars)) return false;
    }
    return true;
}

// present separates an empty component from a missing one: "s:/p?" has a query of length 0, "s:/p"
// has none.
struct Span {
    std::size_t begin = 0;
    std::size_t length = 0;
    bool present = false;
};

Span span(std::size_t begin, std::size_t end) { return {begin, end - begin, true}; }

// Where each component of a URI reference lies in its text; authority.present tells whether
// an authority (and so a host, possibly empty) is written.
struct Layout {
    Span scheme;
    Span authority;
    Span user;
    Span host;
    Span port;
    Span path;
    Span query;
    Span fragment;
};

// Empty text passes, since "host:" is allowed. The range test inside the loop keeps value from
// overflowing on a long run of digits; leading zeros are accepted.
bool readPort(std::string_view digits) {
    unsigned value = 0;
    for (char c : digits) {
        if (!isDigit(c)) return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 65535) return false;
    }
    return true;
}

// Reads the authority in text[begin, end) into layout; false when it is malformed.
bool readAuthority(std::string_view text, std::size_t begin, std::size_t end, Layout& layout) {
    layout.authority = span(begin, end);
    const std::string_view authority = text.substr(begin, end - begin);
    std::size_t hostBegin = begin;
    // The first "@" ends the user info; a second one fits neither host nor port, so it fails
    // below.
    if (const std::size_t at = authority.find('@'); at != none) {
        const std::string_view userInfo = authority.substr(0, at);
        if (!only(userInfo, userInfoChars)) return false;
        // Only the part before ":" becomes the user; with "ann:pw" that is "ann". A password is
        // checked but gets no component of its own.
        layout.user = span(begin, begin + std::min(userInfo.find(':'), userInfo.size()));
        hostBegin = begin + at + 1;
    }
    std::size_t hostEnd = 0;
    if (hostBegin < end && text[hostBegin] == '[') {
        const std::size_t close = text.find(']', hostBegin);
        if (close == none || close >= end) return false;
        const std::string_view literal = text.substr(hostBegin + 1, close - hostBegin - 1);
        if (!isIpv6(literal) && !isIpFuture(literal)) return false;
        hostEnd = close + 1;
    } else {
        hostEnd = skip(text.substr(0, end), hostBegin, regNameChars);
        if (hostEnd == none) return false;
    }
    layout.host = span(hostBegin, hostEnd);
    if (hostEnd == end) return true;
    if (text[hostEnd] != ':') return false;
    if (!readPort(text.substr(hostEnd + 1, end - hostEnd - 1))) return false;
    layout.port = span(hostEnd + 1, end);
    return true;
}

// Splits a URI reference (RFC 3986 section 4.1) into its components; absent when any part of
// the text breaks the grammar.
std::optional<Layout> scan(std::string_view text) {
    Layout layout;
    std::size_t at = 0;

    // A ":" right after scheme characters is taken as ending a scheme, so "localhost:80" reads as
    // scheme "localhost" and path "80".
    std::size_t schemeEnd = 0;
    while (schemeEnd < text.size() && is(text[schemeEnd], SchemeChar)) ++schemeEnd;
    if (schemeEnd < text.size() && text[schemeEnd] == ':') {
        // A ":" before any "/" must end a scheme: a relative path's first segment cannot hold one.
        if (schemeEnd == 0 || !isAlpha(text[0])) return std::nullopt;
        layout.scheme = span(0, schemeEnd);
        at = schemeEnd + 1;
    }

    if (text.substr(at, 2) == "//") {
        const std::size_t begin = at + 2;
        const std::size_t end = std::min(text.find_first_of("/?#", begin), text.size());
        if (!readAuthority(text, begin, end, layout)) return std::nullopt;
        at = end;
    }

    const std::size_t pathEnd = skip(text, at, pathChars);
    if (pathEnd == none) return std::nullopt;
    layout.path = span(at, pathEnd);
    // Catches a ":" that the scheme loop did not reach because another character came first, as in
    // "a_b:c". "./a:b" passes, its first segment being ".".
    if (!layout.scheme.present && !layout.authority.present) {
        const std::string_view path = text.substr(at, pathEnd - at);
        if (path.substr(0, path.find('/')).find(':') != none) return std::nullopt;
    }
    at = pathEnd;

    if (at < text.size() && text[at] == '?') {
        const std::size_t end = skip(text, at + 1, queryChars);
        if (end == none) return std::nullopt;
        layout.query = span(at + 1, end);
        at = end;
    }
    if (at < text.size() && text[at] == '#') {
        // A fragment allows the same characters as a query. A second "#" is not among them, so it
        // is left over and fails the final test.
        const std::size_t end = skip(text, at + 1, queryChars);
        if (end == none) return std::nullopt;
        layout.fragment = span(at + 1, end);
        at = end;
    }
    if (at != text.size()) return std::nullopt;
    return layout;
}

// A "%" without two hex digits stays as it is, and "+" is not turned into a space. The result may
// hold any byte, also "/" or NUL, so it must not be parsed as a URL again.
std::string percentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && is(text[i + 1], HexDigit) && is(text[i + 2], HexDigit)) {
            decoded += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// RFC 3986 section 5.2.4. Only literal "." and ".." segments count: "%2e" is data.
std::string removeDotSegments(std::string_view input) {
    // Moves one segment at a time from input to output. "/a/b/../c" first writes "/a" and "/b";
    // "/../c" then shrinks to "/c" and removes "/b", which leaves "/a/c".
    std::string output;
    output.reserve(input.size());
    auto dropLastSegment = [&output] {
        const std::size_t slash = output.rfind('/');
        // Without a slash everything goes, so ".." above the root has no effect: "/../x" gives
        // "/x".
        output.erase(slash == std::string::npos ? 0 : slash);
    };
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../")) {
            input.remove_prefix(3);
            dropLastSegment();
        } else if (input == "/..") {
            input = "/";
            dropLastSegment();
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            // Searching from 1 keeps a leading "/" with its segment and makes end at least 1, so
            // each round shortens input.
            const std::size_t end = std::min(input.find('/', 1), input.size());
            output += input.substr(0, end);
            input.remove_prefix(end);
        }
    }
    return output;
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
    const std::optional<Layout> layout = scan(text);
    if (!layout || !layout->scheme.present) return std::nullopt;
    // Offsets rather than views are stored, so they stay right when the Url and its text_ are
    // copied or moved.
    auto range = [](Span s) { return Range{s.begin, s.length, s.present}; };
    Url url;
    url.text_ = std::string(text);
    url.scheme_ = range(layout->scheme);
    url.authority_ = range(layout->authority);
    url.user_ = range(layout->user);
    url.host_ = range(layout->host);
    url.port_ = range(layout->port);
    url.path_ = range(layout->path);
    url.query_ = range(layout->query);
    url.fragment_ = range(layout->fragment);
    return url;
}

std::optional<Url> Url::resolve(std::string_view reference, const Url& base) {
    const std::optional<Layout> ref = scan(reference);
    if (!ref) return std::nullopt;
    auto part = [reference](Span s) { return reference.substr(s.begin, s.length); };

    // Starts from the base's parts and replaces them with what the reference has. These views
    // point into base and reference, both of which outlive the text built from them below.
    std::string_view scheme = base.scheme();
    bool hasAuthority = base.authority_.present;
    std::string_view authority = base.slice(base.authority_);
    std::string path;
    bool hasQuery = ref->query.present;
    std::string_view query = part(ref->query);

    // A scheme or authority of its own makes the reference ignore the base's path and query. "s:g"
    // stays "s:g" even when the base has scheme "s".
    if (ref->scheme.present || ref->authority.present) {
        if (ref->scheme.present) scheme = part(ref->scheme);
        hasAuthority = ref->authority.present;
        authority = part(ref->authority);
        path = removeDotSegments(part(ref->path));
    } else if (ref->path.length == 0) {
        // An empty reference path keeps the base path as written, and the base query too unless
        // the reference brings one. The base's fragment is never carried over, so an empty
        // reference gives the base without it.
        path = base.rawPath();
        if (!hasQuery) {
            hasQuery = base.query_.present;
            query = base.slice(base.query_);
        }
    } else if (reference[ref->path.begin] == '/') {
        path = removeDotSegments(part(ref->path));
    } else {
        // Merge (section 5.2.3): the base path up to its last "/", or "/" for an empty path under an authority.
        const std::string_view basePath = base.rawPath();
        std::string merged;
        if (hasAuthority && basePath.empty()) {
            merged = "/";
        } else if (const std::size_t slash = basePath.rfind('/'); slash != none) {
            // Base path "/a/b" with reference "../c" merges to "/a/../c" and ends as "/c".
            merged = basePath.substr(0, slash + 1);
        }
        merged += part(ref->path);
        path = removeDotSegments(merged);
    }

    // Without an authority a path starting with "//" would be read back as one; refuse rather
    // than turn a path segment into a host.
    if (!hasAuthority && path.starts_with("//")) return std::nullopt;

    std::string text;
    text.reserve(reference.size() + base.text_.size());
    text += scheme;
    text += ':';
    if (hasAuthority) {
        text += "//";
        text += authority;
    }
    text += path;
    if (hasQuery) {
        text += '?';
        text += query;
    }
    if (ref->fragment.present) {
        text += '#';
        text += part(ref->fragment);
    }
    return parse(text);
}

std::string_view Url::scheme() const { return slice(scheme_); }

std::optional<std::string> Url::user() const {
    if (!user_.present) return std::nullopt;
    return std::string(slice(user_));
}

std::optional<std::string> Url::host() const {
    if (!host_.present) return std::nullopt;
    return std::string(slice(host_));
}

std::optional<std::uint16_t> Url::port() const {
    // An empty port, as in "host:", counts as none. Otherwise readPort() has held the value to
    // 65535, so the cast below loses nothing.
    if (!port_.present || port_.length == 0) return std::nullopt;
    unsigned value = 0;
    for (char c : slice(port_)) value = value * 10 + static_cast<unsigned>(c - '0');
    return static_cast<std::uint16_t>(value);
}

std::string Url::path() const {
    std::string decoded = percentDecode(slice(path_));
    // Drops one trailing slash, also one that was written "%2F"; the root "/" stays.
    if (decoded.size() > 1 && decoded.back() == '/') decoded.pop_back();
    return decoded;
}

std::string_view Url::rawPath() const { return slice(path_); }

// Uses the decoded path, so an encoded "/" separates segments here too. "/a.b/c" gives "", its dot
// lying before the last segment; "/x.tar.gz" gives "gz".
std::string Url::pathExtension() const {
    const std::string decoded = path();
    const std::size_t slash = decoded.rfind('/');
    const std::size_t segment = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = decoded.rfind('.');
    if (dot == std::string::npos || dot < segment) return {};
    return decoded.substr(dot + 1);
}

std::optional<std::string_view> Url::query() const {
    if (!query_.present) return std::nullopt;
    return slice(query_);
}

std::optional<std::string_view> Url::fragment() const {
    if (!fragment_.present) return std::nullopt;
    return slice(fragment_);
}

std::optional<std::vector<QueryItem>> Url::queryItems() const {
    if (!query_.present) return std::nullopt;
    std::vector<QueryItem> items;
    const std::string_view query = slice(query_);
    if (query.empty()) return items;
    // Splitting before decoding keeps an encoded "&" or "=" inside its name or value. An empty
    // piece ("a&&b", a trailing "&") is an item with an empty name and no value.
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = std::min(query.find('&', begin), query.size());
        const std::string_view piece = query.substr(begin, end - begin);
        const std::size_t equals = piece.find('=');
        // Keeps "b" (no value) apart from "b=" (empty value); withQueryItems() writes the two
        // forms back accordingly.
        if (equals == none) {
            items.push_back({percentDecode(piece), std::nullopt});
        } else {
            items.push_back({percentDecode(piece.substr(0, equals)), percentDecode(piece.substr(equals + 1))});
        }
        if (end == query.size()) break;
        begin = end + 1;
    }
    return items;
}

std::optional<Url> Url::withQueryItems(const std::vector<QueryItem>& items) const {
    // Cutting after the path drops the old query and fragment. The fragment is added back below
    // without encoding, as it is still in encoded form; an empty list leaves no "?".
    std::string text = text_.substr(0, path_.begin + path_.length);
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += i == 0 ? '?' : '&';
        text += encodeQueryComponent(items[i].name);
        if (items[i].value) {
            text += '=';
            text += encodeQueryComponent(*items[i].value);
        }
    }
    if (fragment_.present) {
        text += '#';
        text += slice(fragment_);
    }
    return parse(text);
}

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes: "a b&é" gives
// "a%20b%26%C3%A9".
std::string Url::encodeQueryComponent(std::string_view text) {
    constexpr std::string_view hex = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (char c : text) {
        // Only unreserved characters and ", : / @ ?" stay literal: "&", "=", "+", ";" and "#" would
        // change how a server splits the query, and "%" how it decodes it.
        if (is(c, Unreserved) || c == ',' || c == ':' || c == '/' || c == '@' || c == '?') {
            encoded += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0F];
        }
    }
    return encoded;
}

}  // namespace brindlow
