/*
 * Checks the JSON reading and writing functions, mostly through tables of named cases. replyWith
 * puts a case's JSON text into field "v" of an object, and the readers of Object are then asked
 * for that field. The maybe readers return nothing for a missing field or a wrong type, and the
 * plain readers put a fallback in its place, so one expected value serves both. Other tests cover
 * which bodies parse, how values are written, how long read objects live and how deep nesting is
 * handled.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Json.h"

namespace brindlow::json {
namespace {

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

// A reply whose field "v" holds the given JSON text; an empty text leaves the field out.
Object replyWith(const std::string& value)
{
    // The absent case still has a field under another name, so "v" is looked up in an object that
    // is not empty.
    const std::string body = value.empty() ? R"({"other":1})" : R"({"v":)" + value + "}";
    auto reply = parseObject(body);
    // ASSERT macros need a function that returns void, so a mistyped case is reported here and the
    // test goes on with an empty object. Without the report, rows that expect nothing would pass
    // by accident.
    EXPECT_TRUE(reply) << body;
    return reply.value_or(Object());
}

TEST(JsonParseObject, OnlyAJsonObjectIsUsed)
{
    struct Case {
        const char* name;
        std::string body;
        bool used;
    };
    // The body must be exactly one object, with nothing but white space around it. The NUL rows
    // pass an explicit length because a plain literal would end at the NUL: the first would shrink
    // to {"a":1}, which is valid, and the row would test nothing.
    const Case cases[] = {
        {"object", R"({"count":1})", true},
        {"empty object", "{}", true},
        {"object amid white space", " \n{ }\t", true},
        {"array", "[1,2]", false},
        {"array of objects", R"([{"count":1}])", false},
        {"string", R"("text")", false},
        {"number", "7", false},
        {"true", "true", false},
        {"null", "null", false},
        {"empty body", "", false},
        {"invalid JSON", R"({"count":})", false},
        {"unterminated object", R"({"count":1)", false},
        {"trailing garbage", R"({"count":1} x)", false},
        {"two objects", "{}{}", false},
        {"comment", R"({"count":1 /* c */})", false},
        {"single quotes", "{'count':1}", false},
        {"invalid UTF-8 in a string", "{\"who\":\"\xff\"}", false},
        {"NUL after the object", std::string("{\"a\":1}\0junk", 12), false},
        {"NUL inside a string", std::string("{\"a\":\"x\0\"}", 10), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseObject(c.body).has_value(), c.used);
    }
}

TEST(JsonObject, OfTakesOnlyObjects)
{
    EXPECT_TRUE(Object::of(nlohmann::json::object()));
    EXPECT_FALSE(Object::of(nlohmann::json::array()));
    EXPECT_FALSE(Object::of(nlohmann::json(nullptr)));
    // A default Object behaves like an empty one: its fields are absent and its counts are 0.
    EXPECT_FALSE(Object().has("v"));
    EXPECT_EQ(Object().count("v"), 0);
}

TEST(JsonInteger, WholeNumbersInTheSigned64BitRange)
{
    struct Case {
        const char* name;
        std::string value;
        std::optional<std::int64_t> expected;
    };
    // The digits as written decide, not the nearest double. 9007199254740993 is 2^53 + 1, which a
    // double turns into ...992, and 9223372036854775807.0 would round up to 2^63 and fall out of
    // range. In the other direction, 4503599627370495.75 and 1.00000000000000001 round to whole
    // doubles but have to be refused as fractions.
    const Case cases[] = {
        {"positive", "42", 42},
        {"negative", "-7", -7},
        {"zero", "0", 0},
        {"whole float", "3.0", 3},
        {"negative zero", "-0.0", 0},
        {"exponent", "1e2", 100},
        {"whole after exponent", "1.5e1", 15},
        {"largest", "9223372036854775807", int64Max},
        {"smallest", "-9223372036854775808", int64Min},
        {"one above the range", "9223372036854775808", std::nullopt},
        {"one below the range", "-9223372036854775809", std::nullopt},
        {"largest unsigned", "18446744073709551615", std::nullopt},
        {"largest written with a fraction", "9223372036854775807.0", int64Max},
        {"smallest written with a fraction", "-9223372036854775808.0", int64Min},
        {"one above the range with a fraction", "9223372036854775808.0", std::nullopt},
        {"beyond 2^53 with a fraction, exactly as written", "9007199254740993.0", 9007199254740993},
        {"beyond 2^53 with an exponent", "90071992547409930e-1", 9007199254740993},
        {"whole after a decimal exponent", "0.7e1", 7},
        {"fraction a double rounds to a whole value", "4503599627370495.75", std::nullopt},
        {"fraction too fine for a double", "1.00000000000000001", std::nullopt},
        {"largest unsigned with a fraction", "18446744073709551615.0", std::nullopt},
        {"huge float", "1e300", std::nullopt},
        {"huge negative float", "-1e300", std::nullopt},
        {"fraction", "2.5", std::nullopt},
        {"small fraction", "1e-300", std::nullopt},
        {"true", "true", std::nullopt},
        {"false", "false", std::nullopt},
        {"numeric string", R"("5")", std::nullopt},
        {"null", "null", std::nullopt},
        {"array", "[1]", std::nullopt},
        {"object", R"({"v":1})", std::nullopt},
        {"absent", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Object reply = replyWith(c.value);
        EXPECT_EQ(reply.maybeInteger("v"), c.expected);
        EXPECT_EQ(reply.integer("v"), c.expected.value_or(0));
        // A second fallback separates a real 0 from a missing value: "0" gives 0 here, while "2.5"
        // gives -99.
        EXPECT_EQ(reply.integer("v", -99), c.expected.value_or(-99));
    }
}

TEST(JsonCount, BelowOneAndNonIntegersCountAsZero)
{
    struct Case {
        const char* name;
        std::string value;
        std::int64_t expected;
    };
    // Values below 1 are raised to 0, down to the smallest integer, so a caller never sees a
    // negative count. A fraction is no integer and gives 0 without being rounded, and a number
    // inside a string is not converted.
    const Case cases[] = {
        {"positive", "5", 5},
        {"one", "1", 1},
        {"zero", "0", 0},
        {"negative", "-3", 0},
        {"smallest", "-9223372036854775808", 0},
        {"whole float", "2.0", 2},
        {"fraction", "0.5", 0},
        {"string", R"("7")", 0},
        {"absent", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(replyWith(c.value).count("v"), c.expected);
    }
}

TEST(JsonText, OnlyStringsAreText)
{
    struct Case {
        const char* name;
        std::string value;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"string", R"("Ada")", "Ada"},
        {"empty string is present", R"("")", ""},
        {"escapes decoded", R"("a\"b\u00b7c")", "a\"b\u00b7c"},
        {"number", "42", std::nullopt},
        {"true", "true", std::nullopt},
        {"null", "null", std::nullopt},
        {"array of strings", R"(["Ada"])", std::nullopt},
        {"absent", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Object reply = replyWith(c.value);
        EXPECT_EQ(reply.maybeText("v"), c.expected);
        EXPECT_EQ(reply.text("v"), c.expected.value_or(""));
        // The fallback replaces an absent text but not an empty one: "" stays "" here, while 42
        // and null become "New email".
        EXPECT_EQ(reply.text("v", "New email"), c.expected.value_or("New email"));
    }
}

TEST(JsonTextForm, AnyValueAsItsNaturalText)
{
    struct Case {
        const char* name;
        std::string value;
        std::string expected;
    };
    // Whole numbers lose their fraction part and the sign of zero, so 3.0 and 3 give the same
    // text. An integer beyond the signed range keeps its digits. Null, lists, objects and absent
    // fields all give "", so the result cannot tell them from an empty string.
    const Case cases[] = {
        {"string unchanged", R"("t-1")", "t-1"},
        {"integer in decimal", "42", "42"},
        {"negative integer", "-42", "-42"},
        {"whole float as integer", "3.0", "3"},
        {"negative zero", "-0.0", "0"},
        {"fraction", "2.5", "2.5"},
        {"beyond the range", "9223372036854775808", "9223372036854775808"},
        {"huge float", "1e300", "1e+300"},
        {"true", "true", "true"},
        {"false", "false", "false"},
        {"null", "null", ""},
        {"array", "[1,2]", ""},
        {"object", R"({"a":1})", ""},
        {"absent", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(replyWith(c.value).textForm("v"), c.expected);
    }
}

TEST(JsonWrite, AnyValueIsWrittenAndBytesThatAreNotUtf8BecomeReplacementCharacters)
{
    struct Case {
        const char* name;
        nlohmann::json value;
        std::string utf8;
        std::string ascii;
    };
    // The literal is split because b is a hex digit: written together, \xffb would be read as one
    // longer escape.
    const std::string lone = "a\xff" "b";
    const Case cases[] = {
        {"plain object", {{"stage", "done"}, {"percent", 40}}, R"({"percent":40,"stage":"done"})",
         R"({"percent":40,"stage":"done"})"},
        {"non-ASCII kept or escaped", "caf\xC3\xA9 \xF0\x9F\x93\xA7", "\"caf\xC3\xA9 \xF0\x9F\x93\xA7\"",
         R"("caf\u00e9 \ud83d\udce7")"},
        {"a byte that is no UTF-8", lone, "\"a\xEF\xBF\xBD" "b\"", R"("a\ufffdb")"},
        {"a cut sequence", "x\xE6\x97", "\"x\xEF\xBF\xBD\"", R"("x\ufffd")"},
        {"an overlong slash", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\"", R"("\ufffd\ufffd")"},
        {"in a key and a nested list", {{lone, nlohmann::json::array({lone, 1})}},
         "{\"a\xEF\xBF\xBD" "b\":[\"a\xEF\xBF\xBD" "b\",1]}", R"({"a\ufffdb":["a\ufffdb",1]})"},
        {"control characters and quotes", "\"\\\n\x01", R"("\"\\\n\u0001")", R"("\"\\\n\u0001")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(write(c.value), c.utf8);
        EXPECT_EQ(write(c.value, Characters::asciiEscapes), c.ascii);
        // What is written reads back as valid JSON.
        EXPECT_TRUE(parse(write(c.value)));
    }
}

TEST(JsonBoolean, OnlyJsonBooleans)
{
    struct Case {
        const char* name;
        std::string value;
        std::optional<bool> expected;
    };
    // Nothing is converted to a boolean: 1, 0 and the string "true" count as absent, just like a
    // missing field.
    const Case cases[] = {
        {"true", "true", true},
        {"false", "false", false},
        {"one", "1", std::nullopt},
        {"zero", "0", std::nullopt},
        {"string", R"("true")", std::nullopt},
        {"null", "null", std::nullopt},
        {"absent", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Object reply = replyWith(c.value);
        EXPECT_EQ(reply.maybeBoolean("v"), c.expected);
        EXPECT_EQ(reply.boolean("v"), c.expected.value_or(false));
        // With true as the fallback, a real false has to come through as false, which the call
        // above cannot show because its fallback is false as well.
        EXPECT_EQ(reply.boolean("v", true), c.expected.value_or(true));
    }
}

TEST(JsonIntegers, OneElementOfAnotherTypeMakesTheListAbsent)
{
    using List = std::vector<std::int64_t>;
    struct Case {
        const char* name;
        std::string value;
        std::optional<List> expected;
    };
    // A list is taken whole or not at all. [1,2.5] does not become [1], so a caller cannot mistake
    // a shortened list for the full one. The elements follow the rules for single integers: 2.0
    // counts as 2, and 9223372036854775808 spoils the list.
    const Case cases[] = {
        {"integers in order", "[7,12,7]", List{7, 12, 7}},
        {"empty list is present", "[]", List{}},
        {"whole floats count", "[1,2.0,-0.0]", List{1, 2, 0}},
        {"extremes", "[9223372036854775807,-9223372036854775808]", List{int64Max, int64Min}},
        {"a fraction", "[1,2.5]", std::nullopt},
        {"a string", R"([1,"2"])", std::nullopt},
        {"a null", "[1,null]", std::nullopt},
        {"a boolean", "[1,true]", std::nullopt},
        {"beyond the range", "[1,9223372036854775808]", std::nullopt},
        {"nested list", "[[1]]", std::nullopt},
        {"text", R"("7,12")", std::nullopt},
        {"one integer, not a list", "7", std::nullopt},
        {"object", R"({"0":7})", std::nullopt},
        {"absent", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Object reply = replyWith(c.value);
        EXPECT_EQ(reply.maybeIntegers("v"), c.expected);
        // The plain reader gives an empty list for both [] and an unusable value, so a caller who
        // must tell them apart needs maybeIntegers.
        EXPECT_EQ(reply.integers("v"), c.expected.value_or(List{}));
    }
}

TEST(JsonObjects, ListsOfObjectsAndTheirIdentity)
{
    using Texts = std::vector<std::string>;
    struct Case {
        const char* name;
        std::string value;
        std::optional<Texts> all;  // the "id" text of every object read, "" where it has none
        Texts identified;          // the ids of the objects that have a string "id"
    };
    // An element that is no object makes the whole list absent, even next to good ones. An object
    // without a usable id is milder: it stays in the full list and is left out of the identified
    // one.
    const Case cases[] = {
        {"objects in order", R"([{"id":"a"},{"id":"b"}])", Texts{"a", "b"}, {"a", "b"}},
        {"empty list is present", "[]", Texts{}, {}},
        {"items without identity are skipped",
         R"([{"id":"a"},{"title":"x"},{"id":7},{"id":null},{"id":"b"},{"id":""}])",
         Texts{"a", "", "", "", "b", ""}, {"a", "b", ""}},
        {"one element not an object", R"([{"id":"a"},3])", std::nullopt, {}},
        {"a null element", R"([{"id":"a"},null])", std::nullopt, {}},
        {"a nested list element", R"([{"id":"a"},[{"id":"b"}]])", std::nullopt, {}},
        {"a single object, not a list", R"({"id":"a"})", std::nullopt, {}},
        {"text", R"("a")", std::nullopt, {}},
        {"absent", "", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Object reply = replyWith(c.value);
        // text gives "" for a missing or non-string id, so the objects with 7, null or no id at
        // all appear as "" in the full list.
        const auto ids = [](const std::vector<Object>& objects) {
            Texts texts;
            for (const Object& object : objects) texts.push_back(object.text("id"));
            return texts;
        };
        const auto all = reply.maybeObjects("v");
        EXPECT_EQ(all ? std::optional<Texts>(ids(*all)) : std::nullopt, c.all);
        EXPECT_EQ(ids(reply.objects("v")), c.all.value_or(Texts{}));
        // Naming a key keeps the objects whose value there is a string. An empty string counts, so
        // the six-element row keeps "a", "b" and "" and drops the other three.
        EXPECT_EQ(ids(reply.objects("v", "id")), c.identified);
    }
}

TEST(JsonObject, NestedObjectOnlyWhenAnObject)
{
    struct Case {
        const char* name;
        std::string value;
        std::optional<std::int64_t> inner;  // the nested object's "n", absent when there is no object
    };
    // The inner number tells two outcomes apart: 0 means that an object was there but had no
    // integer "n", and absent means that there was no object. JSON text inside a string is not
    // parsed a second time.
    const Case cases[] = {
        {"object", R"({"n":5})", 5},
        {"empty object", "{}", 0},
        {"wrong-typed field inside", R"({"n":"5"})", 0},
        {"array", R"([{"n":5}])", std::nullopt},
        {"null", "null", std::nullopt},
        {"text", R"("{\"n\":5}")", std::nullopt},
        {"absent", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto inner = replyWith(c.value).object("v");
        EXPECT_EQ(inner ? std::optional<std::int64_t>(inner->integer("n")) : std::nullopt, c.inner);
    }
}

TEST(JsonObject, ReadObjectsOutliveTheReply)
{
    // Declared outside the block so that they are read after the reply has been destroyed. They
    // must keep their data alive themselves; a mere reference into the reply would dangle by then.
    std::optional<Object> section;
    std::vector<Object> items;
    {
        const auto reply = parseObject(R"({"mail":{"state":"ok","items":[{"id":4,"who":"Ada"}]}})");
        ASSERT_TRUE(reply);
        section = reply->object("mail");
        ASSERT_TRUE(section);
        items = section->objects("items");
    }
    EXPECT_EQ(section->text("state"), "ok");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].integer("id"), 4);
    EXPECT_EQ(items[0].text("who"), "Ada");
}

TEST(JsonObject, HugeNestingNeitherCrashesNorSpoilsTheOtherFields)
{
    // Deep enough that code using one stack frame per level risks running out of stack. Parsing,
    // reading and destroying the values all have to cope with it.
    constexpr std::size_t depth = 50000;
    const std::string list = std::string(depth, '[') + std::string(depth, ']');
    std::string objects;
    // Builds {"a":{"a":...1}} with one closing brace for each opened level, the counterpart in
    // objects to the nested lists above.
    for (std::size_t i = 0; i < depth; ++i) objects += R"({"a":)";
    objects += "1" + std::string(depth, '}');

    // Rejecting an unfinished body has to work at this depth too, with all the brackets still
    // open.
    EXPECT_FALSE(parseObject(R"({"count":3,"list":)" + std::string(depth, '[')));
    const auto reply = parseObject(R"({"count":3,"list":)" + list + R"(,"tree":)" + objects + "}");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->count("count"), 3);
    // The one element of the outer list is itself a list, so it is neither a list of integers nor
    // one of objects.
    EXPECT_FALSE(reply->maybeIntegers("list"));
    EXPECT_FALSE(reply->maybeObjects("list"));
    EXPECT_EQ(reply->textForm("list"), "");
    EXPECT_EQ(reply->textForm("tree"), "");
    EXPECT_EQ(reply->integer("tree"), 0);
    const auto tree = reply->object("tree");
    ASSERT_TRUE(tree);
    // Stepping down a level still works: the tree was kept as a value and not dropped for its
    // depth.
    EXPECT_TRUE(tree->object("a"));
}

}  // namespace
}  // namespace brindlow::json
