#include "base/Json.h"

#include <cmath>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

namespace brindlow::json {

namespace {

// 2^63 is exact as a double. A float at -2^63 may have been rounded up from a value just below
// the range (-9223372036854775809 parses to it), so only whole values strictly inside count.
constexpr double twoTo63 = 9223372036854775808.0;

const nlohmann::json& emptyObject()
{
    static const nlohmann::json empty = nlohmann::json::object();
    return empty;
}

}  // namespace

std::optional<std::int64_t> asInteger(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::number_integer:
        return value.get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned: {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    case nlohmann::json::value_t::number_float: {
        const auto number = value.get<double>();
        if (!std::isfinite(number) || std::trunc(number) != number) return std::nullopt;
        if (number <= -twoTo63 || number >= twoTo63) return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    default:
        return std::nullopt;
    }
}

std::string textForm(const nlohmann::json& value)
{
    if (value.is_string()) return *value.get_ptr<const std::string*>();
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    if (value.is_number()) {
        if (const auto whole = asInteger(value)) return std::to_string(*whole);
        return value.dump();
    }
    return {};
}

std::optional<Object> parseObject(std::string_view body)
{
    // The parser takes a NUL byte for the end of the input and would accept "{}\0junk"; valid
    // JSON never holds one.
    if (body.find('\0') != std::string_view::npos) return std::nullopt;
    auto value = nlohmann::json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
    return Object::of(std::move(value));
}

Object::Object()
    : node_(&emptyObject())
{
}

Object::Object(std::shared_ptr<const nlohmann::json> root, const nlohmann::json* node)
    : root_(std::move(root))
    , node_(node)
{
}

std::optional<Object> Object::of(nlohmann::json value)
{
    if (!value.is_object()) return std::nullopt;
    auto root = std::make_shared<const nlohmann::json>(std::move(value));
    const nlohmann::json* node = root.get();
    return Object(std::move(root), node);
}

const nlohmann::json* Object::field(std::string_view key) const
{
    const auto found = node_->find(key);
    return found == node_->end() ? nullptr : &*found;
}

bool Object::has(std::string_view key) const
{
    return field(key) != nullptr;
}

std::optional<std::int64_t> Object::maybeInteger(std::string_view key) const
{
    const nlohmann::json* found = field(key);
    if (!found) return std::nullopt;
    return asInteger(*found);
}

std::int64_t Object::integer(std::string_view key, std::int64_t fallback) const
{
    return maybeInteger(key).value_or(fallback);
}

std::int64_t Object::count(std::string_view key) const
{
    const std::int64_t number = integer(key);
    return number < 1 ? 0 : number;
}

std::optional<std::string> Object::maybeText(std::string_view key) const
{
    const nlohmann::json* found = field(key);
    if (!found || !found->is_string()) return std::nullopt;
    return *found->get_ptr<const std::string*>();
}

std::string Object::text(std::string_view key, std::string_view fallback) const
{
    if (auto found = maybeText(key)) return std::move(*found);
    return std::string(fallback);
}

std::string Object::textForm(std::string_view key) const
{
    const nlohmann::json* found = field(key);
    return found ? json::textForm(*found) : std::string();
}

std::optional<bool> Object::maybeBoolean(std::string_view key) const
{
    const nlohmann::json* found = field(key);
    if (!found || !found->is_boolean()) return std::nullopt;
    return found->get<bool>();
}

bool Object::boolean(std::string_view key, bool fallback) const
{
    return maybeBoolean(key).value_or(fallback);
}

std::optional<std::vector<std::int64_t>> Object::maybeIntegers(std::string_view key) const
{
    const nlohmann::json* found = field(key);
    if (!found || !found->is_array()) return std::nullopt;
    std::vector<std::int64_t> numbers;
    numbers.reserve(found->size());
    for (const nlohmann::json& element : *found) {
        const auto number = asInteger(element);
        if (!number) return std::nullopt;
        numbers.push_back(*number);
    }
    return numbers;
}

std::vector<std::int64_t> Object::integers(std::string_view key) const
{
    return maybeIntegers(key).value_or(std::vector<std::int64_t>{});
}

std::optional<Object> Object::object(std::string_view key) const
{
    const nlohmann::json* found = field(key);
    if (!found || !found->is_object()) return std::nullopt;
    return Object(root_, found);
}

std::optional<std::vector<Object>> Object::maybeObjects(std::string_view key) const
{
    const nlohmann::json* found = field(key);
    if (!found || !found->is_array()) return std::nullopt;
    std::vector<Object> objects;
    objects.reserve(found->size());
    for (const nlohmann::json& element : *found) {
        if (!element.is_object()) return std::nullopt;
        objects.push_back(Object(root_, &element));
    }
    return objects;
}

std::vector<Object> Object::objects(std::string_view key) const
{
    return maybeObjects(key).value_or(std::vector<Object>{});
}

std::vector<Object> Object::objects(std::string_view key, std::string_view identity) const
{
    std::vector<Object> kept = objects(key);
    std::erase_if(kept, [identity](const Object& item) { return !item.maybeText(identity); });
    return kept;
}

}  // namespace brindlow::json
