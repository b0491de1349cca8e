#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Json.h"

namespace {

using brindlow::json::Object;

// Every reader on every key, then the same one level down, so nested sections and items are read
// the way the poll code reads them. The depth bound keeps a deeply nested input from costing time,
// not from crashing: the readers themselves never recurse.
void readAll(const Object& object, int depth)
{
    std::vector<std::string> keys;
    for (const auto& member : object.value().items()) keys.push_back(member.key());
    keys.emplace_back("absent");

    for (const std::string& key : keys) {
        (void)object.has(key);
        (void)object.integer(key, 7);
        (void)object.maybeInteger(key);
        (void)object.count(key);
        (void)object.text(key, "fallback");
        (void)object.maybeText(key);
        (void)object.textForm(key);
        (void)object.boolean(key, true);
        (void)object.maybeBoolean(key);
        (void)object.integers(key);
        (void)object.maybeIntegers(key);
        (void)object.maybeObjects(key);
        (void)object.objects(key, "id");
        const auto inner = object.object(key);
        if (depth == 0) continue;
        if (inner) readAll(*inner, depth - 1);
        for (const Object& item : object.objects(key)) readAll(item, depth - 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    if (const auto reply = brindlow::json::parseObject(body)) readAll(*reply, 3);
    return 0;
}
