#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// Lenient readers of server replies over nlohmann-json.
//
// A field that is absent or of another type reads as its default (0, empty text, empty list, or
// the caller's fallback); a list with one element of another type reads as absent as a whole; an
// integer is a number written with a whole value in the signed 64-bit range, read exactly from its
// text (3.0 and 9007199254740993.0 count as written; 2.5, 1e300 and a fraction too fine for a double
// do not); nothing here throws.
//
//     std::optional<json::Object> reply = json::parseObject(body);
//     if (!reply) return;                                  // not JSON, or not an object
//     mailCount = reply->count("count");
//     after = reply->maybeInteger("next").value_or(after);
//     wait = reply->integers("wait");
//     for (const json::Object& item : reply->objects("items"))
//         post(item.text("who", "New email"), item.textForm("thread"));
namespace brindlow::json {

// One JSON object, shared cheaply: copies and the objects read from it keep the parsed reply alive.
class Object {
public:
    // The empty object.
    Object();

    // Absent unless value is an object.
    static std::optional<Object> of(nlohmann::json value);

    bool has(std::string_view key) const;

    std::optional<std::int64_t> maybeInteger(std::string_view key) const;
    std::int64_t integer(std::string_view key, std::int64_t fallback = 0) const;
    // An integer below 1 (or none) reads as 0.
    std::int64_t count(std::string_view key) const;

    std::optional<std::string> maybeText(std::string_view key) const;
    std::string text(std::string_view key, std::string_view fallback = {}) const;
    // Any value as text: see textForm below; "" when absent.
    std::string textForm(std::string_view key) const;

    std::optional<bool> maybeBoolean(std::string_view key) const;
    bool boolean(std::string_view key, bool fallback = false) const;

    // Absent unless the field is an array of integers only.
    std::optional<std::vector<std::int64_t>> maybeIntegers(std::string_view key) const;
    std::vector<std::int64_t> integers(std::string_view key) const;

    std::optional<Object> object(std::string_view key) const;

    // Absent unless the field is an array of objects only.
    std::optional<std::vector<Object>> maybeObjects(std::string_view key) const;
    std::vector<Object> objects(std::string_view key) const;
    // The same, skipping the objects whose identity field is absent or not a string.
    std::vector<Object> objects(std::string_view key, std::string_view identity) const;

    // The underlying value, for what the readers do not cover (iterating keys, writing it out).
    const nlohmann::json& value() const { return *node_; }

private:
    Object(std::shared_ptr<const nlohmann::json> root, const nlohmann::json* node);
    const nlohmann::json* field(std::string_view key) const;

    std::shared_ptr<const nlohmann::json> root_;
    const nlohmann::json* node_;
};

// Absent when body is not valid JSON or not an object. Never throws.
std::optional<Object> parseObject(std::string_view body);

// Any JSON text, absent when it is not valid. A number written with a whole value (in any notation:
// 7, 7.0, 7e0, 0.7e1) that fits 64 bits becomes that exact integer, never a rounded double; other
// numbers stay floating point. Never throws.
std::optional<nlohmann::json> parse(std::string_view text);

// The value as an integer: an integer in the signed 64-bit range, else absent. A floating-point
// value is never one: parse() already made every whole number an integer, and a double that looks
// whole may be a rounded fraction or a rounded larger integer.
std::optional<std::int64_t> asInteger(const nlohmann::json& value);

// How written JSON text carries the characters beyond ASCII: as they are (UTF-8), or as \u escapes,
// for text that must stay printable ASCII.
enum class Characters { utf8, asciiEscapes };

// The value as compact JSON text, the one way every layer writes JSON. Bytes of a string or a key
// that are not UTF-8 become U+FFFD: a value holding page or server text can always be written, and
// writing never throws (an exception through a GLib callback would end the process).
std::string write(const nlohmann::json& value, Characters characters = Characters::utf8);

// The value's natural text: a string unchanged, an integer in decimal, another number in its
// shortest round-trip form, a boolean as "true" or "false"; null, arrays and objects give "".
std::string textForm(const nlohmann::json& value);

}  // namespace brindlow::json
