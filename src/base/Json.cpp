/*
 * Turns JSON text into values and reads typed fields out of them. parse() drives the library's SAX
 * parser with ExactNumbers, which passes each event on to the library's own document builder but
 * first turns number texts with a whole value into exact integers. parseObject() wraps the result
 * in Object, which holds a shared root and a pointer to one node of it; the readers look fields up
 * through field(), and nested objects share the same root. The maybe readers report absence, and
 * the plain ones replace it with a default.
 */
#include "base/Json.h"

#include <cstddef>
#include <limits>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace brindlow::json {

namespace {

// The exact integer a JSON number's text writes, when it writes a whole value that fits 64 bits.
// The grammar is already checked by the parser: -?digits(.digits)?([eE][+-]?digits)?
struct WholeNumber {
    bool negative = false;
    std::uint64_t magnitude = 0;
};

// Works on the decimal digits, never on a double. The digits of the integer and fraction parts are
// joined and scale counts the power of ten: 0.7e1 gives "07" with scale -1 + 1 = 0, hence 7, while
// 2.5 gives "25" with scale -1 and is refused.
std::optional<WholeNumber> wholeNumber(std::string_view text)
{
    WholeNumber number;
    std::size_t at = 0;
    if (at < text.size() && text[at] == '-') {
        number.negative = true;
        ++at;
    }
    std::string digits;
    std::int64_t scale = 0;  // the value is digits × 10^scale
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) digits += text[at];
    if (at < text.size() && text[at] == '.') {
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            digits += text[at];
            --scale;
        }
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        bool down = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) down = text[at++] == '-';
        std::int64_t exponent = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            // Beyond this no whole number fits 64 bits, or no fraction can become whole.
            if (exponent < 100000) exponent = exponent * 10 + (text[at] - '0');
        }
        scale += down ? -exponent : exponent;
    }
    // Trailing zeros of a fraction do not make it less whole.
    while (scale < 0 && !digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++scale;
    }
    // Tested before the scale, since a zero such as 0e-5 may keep a negative scale after its
    // digits run out.
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos) return number;  // zero, whatever its notation
    if (scale < 0) return std::nullopt;
    digits.erase(0, first);
    // The largest unsigned 64-bit value has 20 digits. Checking the length first also keeps the
    // append below short: 1e999999 is refused here instead of growing almost a million zeros.
    if (static_cast<std::int64_t>(digits.size()) + scale > 20) return std::nullopt;
    digits.append(static_cast<std::size_t>(scale), '0');
    constexpr std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    for (const char digit : digits) {
        const auto value = static_cast<std::uint64_t>(digit - '0');
        // Asks whether magnitude * 10 + value would pass top without computing it, as the product
        // could wrap. For 18446744073709551616 the last step compares 1844674407370955161 with
        // 1844674407370955160 and refuses.
        if (number.magnitude > (top - value) / 10) return std::nullopt;
        number.magnitude = number.magnitude * 10 + value;
    }
    return number;
}

// Builds the document as the library does, except that a number written with a whole value
// becomes that exact integer instead of a double.
class ExactNumbers {
public:
    using Dom = nlohmann::detail::json_sax_dom_parser<nlohmann::json>;

    // With false the builder records an error instead of throwing; failed() reads that flag
    // afterwards.
    explicit ExactNumbers(nlohmann::json& root) : dom_(root, false) {}

    bool failed() const { return dom_.is_errored(); }

    bool null() { return dom_.null(); }
    bool boolean(bool value) { return dom_.boolean(value); }
    bool number_integer(std::int64_t value) { return dom_.number_integer(value); }
    bool number_unsigned(std::uint64_t value) { return dom_.number_unsigned(value); }
    // The library also sends integers beyond 64 bits here, so both those and texts such as 7.0
    // pass through wholeNumber(). What does not fit keeps its double: 2.5, or
    // -9223372036854775809. A text of -0.0 becomes the integer 0 and loses its sign.
    bool number_float(double value, const std::string& text)
    {
        const auto whole = wholeNumber(text);
        if (!whole) return dom_.number_float(value, text);
        constexpr auto smallest = std::numeric_limits<std::int64_t>::min();
        if (!whole->negative) return dom_.number_unsigned(whole->magnitude);
        if (whole->magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return dom_.number_integer(-static_cast<std::int64_t>(whole->magnitude));
        // -2^63 has no positive counterpart in int64_t, so it cannot be reached by negating and
        // needs its own case.
        if (whole->magnitude == static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1)
            return dom_.number_integer(smallest);
        return dom_.number_float(value, text);
    }
    bool string(std::string& value) { return dom_.string(value); }
    bool binary(nlohmann::json::binary_t& value) { return dom_.binary(value); }
    bool start_object(std::size_t count) { return dom_.start_object(count); }
    bool key(std::string& value) { return dom_.key(value); }
    bool end_object() { return dom_.end_object(); }
    bool start_array(std::size_t count) { return dom_.start_array(count); }
    bool end_array() { return dom_.end_array(); }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& error)
    {
        return dom_.parse_error(position, token, error);
    }

private:
    Dom dom_;
};

// The static lets a default-constructed Object point at a real object node, so the readers need no
// null check.
const nlohmann::json& emptyObject()
{
    static const nlohmann::json empty = nlohmann::json::object();
    return empty;
}

}  // namespace

// The parser stores non-negative integers as unsigned and negative ones as signed, so both kinds
// must be read. An unsigned value above 9223372036854775807 gives nothing rather than wrapping to
// a negative.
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
    default:
        return std::nullopt;
    }
}

std::string write(const nlohmann::json& value, Characters characters)
{
    return value.dump(-1, ' ', characters == Characters::asciiEscapes, nlohmann::json::error_handler_t::replace);
}

std::string textForm(const nlohmann::json& value)
{
    if (value.is_string()) return *value.get_ptr<const std::string*>();
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    if (value.is_number()) {
        if (const auto whole = asInteger(value)) return std::to_string(*whole);
        // Reached by doubles and by unsigned values above the signed range, which asInteger()
        // refuses.
        return write(value);
    }
    return {};
}

std::optional<nlohmann::json> parse(std::string_view text)
{
    // The parser takes a NUL byte for the end of the input and would accept "{}\0junk"; valid
    // JSON never holds one.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    nlohmann::json value;
    ExactNumbers builder(value);
    // Text left over after the first value also fails here, as sax_parse() is strict by default.
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder) || builder.failed()) return std::nullopt;
    return value;
}

std::optional<Object> parseObject(std::string_view body)
{
    auto value = parse(body);
    if (!value) return std::nullopt;
    return Object::of(std::move(*value));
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
    // Taken in its own statement: the order of argument evaluation is unspecified, so root.get()
    // written beside std::move(root) could read an emptied pointer.
    const nlohmann::json* node = root.get();
    return Object(std::move(root), node);
}

// node_ is always an object, as of(), object() and maybeObjects() test the type before they build
// an Object. The returned pointer is valid only as long as the tree it points into.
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

// [1, 2.0] gives both numbers, as the parser made 2.0 an integer; [1, 2.5] gives nothing at all.
// An empty array gives an empty list, which differs from absent.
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
        // Points into the shared tree, so no JSON is copied for an element.
        objects.push_back(Object(root_, &element));
    }
    return objects;
}

std::vector<Object> Object::objects(std::string_view key) const
{
    return maybeObjects(key).value_or(std::vector<Object>{});
}

// The filter runs on what objects(key) returned, so a non-object element still empties the whole
// list: with identity "id", [{"id":"a"},{"id":5}] keeps the first, while [{"id":"a"},7] gives
// none.
std::vector<Object> Object::objects(std::string_view key, std::string_view identity) const
{
    std::vector<Object> kept = objects(key);
    std::erase_if(kept, [identity](const Object& item) { return !item.maybeText(identity); });
    return kept;
}

}  // namespace brindlow::json
