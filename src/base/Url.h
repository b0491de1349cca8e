#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindlow {

// One name/value pair of an address's query. A name without "=" has no value (absent, not empty).
struct QueryItem {
    std::string name;
    std::optional<std::string> value;

    friend bool operator==(const QueryItem&, const QueryItem&) = default;
};

// A strict absolute address (RFC 3986) that keeps the text exactly as written: scheme and host keep
// their case, a port exists only when written, nothing is normalised while parsing.
class Url {
public:
    // Absent unless text is an absolute URI made only of RFC 3986 characters.
    static std::optional<Url> parse(std::string_view text);

    // RFC 3986 section 5.2 resolution of a reference (relative or absolute) against base.
    static std::optional<Url> resolve(std::string_view reference, const Url& base);

    // The text exactly as parsed.
    const std::string& absoluteString() const { return text_; }

    // Scheme as written, without ":". Never empty for a parsed address.
    std::string_view scheme() const;
    // User-name part of the authority (before "@", up to any ":"), absent when none is written.
    std::optional<std::string> user() const;
    // Host as written (IP literals keep their brackets); absent when there is no authority.
    std::optional<std::string> host() const;
    // Port as written; absent when none is written or the port text is empty.
    std::optional<std::uint16_t> port() const;
    // Percent-decoded path; a trailing "/" is removed unless the path is "/" alone; "" when empty.
    std::string path() const;
    // Path exactly as written (not decoded).
    std::string_view rawPath() const;
    // Text after the last "." of the last segment of path(), without the dot; "" when none.
    std::string pathExtension() const;
    // Query text as written (after "?", before "#"); absent when there is no "?".
    std::optional<std::string_view> query() const;
    // Fragment text as written (after "#"); absent when there is no "#".
    std::optional<std::string_view> fragment() const;

    // Percent-decoded query items in order, duplicates kept; absent when there is no query.
    // "?" alone gives an empty list.
    std::optional<std::vector<QueryItem>> queryItems() const;

    // The same address with its query replaced by items, percent-encoded with a fixed allowed set
    // (upper-case hex; ", : / @ ?" kept literal; a space is never written as "+"). An empty list
    // removes the query. Absent if the result would not parse.
    std::optional<Url> withQueryItems(const std::vector<QueryItem>& items) const;

    // Percent-encodes one query name or value the way withQueryItems writes it.
    static std::string encodeQueryComponent(std::string_view text);

    friend bool operator==(const Url& a, const Url& b) { return a.text_ == b.text_; }

private:
    struct Range {
        std::size_t begin = 0;
        std::size_t length = 0;
        bool present = false;
    };

    Url() = default;
    std::string_view slice(Range r) const { return std::string_view(text_).substr(r.begin, r.length); }

    std::string text_;
    Range scheme_;
    Range authority_;  // everything between "//" and the path; present exactly when host_ is
    Range user_;
    Range host_;
    Range port_;
    Range path_;
    Range query_;
    Range fragment_;
};

}  // namespace brindlow
