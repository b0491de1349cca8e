/*
 * Checks the script that hands a path to the web app as a postMessage call with the path written
 * in as a string literal. One list of awkward paths goes through three tests: the bytes of the
 * literal, its value when parsed as JSON, and the message a Node program receives when it runs the
 * script. Input that is not UTF-8 cannot come back unchanged, so it has a test of its own.
 */
#include "web/RoutingScript.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "web/NodeScript.h"

namespace brindlow {
namespace {

struct PathCase {
    const char* name;
    std::string path;
};

// Length 10 in the control-character case counts nine written characters plus the literal's
// closing NUL, so a NUL byte is tested as well. The separator strings are split before "b" and "c"
// because those are hex digits and would otherwise extend the escape.
const std::vector<PathCase>& paths() {
    static const std::vector<PathCase> cases = {
        {"plain", "/mail/#/new"},
        {"double quote", "/mail/#/search?q=\"urgent\""},
        {"single quote", "/mail/#/it's"},
        {"backslash", "/mail/\\#/x\\"},
        {"line breaks", "/mail/#/a\nb\r\nc"},
        {"control characters", std::string("/x\t\b\f\x01\x1f\x7f/", 10)},
        {"line and paragraph separators", "/a\xE2\x80\xA8" "b\xE2\x80\xA9" "c"},
        {"non-ASCII", "/mail/#/caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x93\xA7"},
        {"closing script tag", "/x</script><script>alert(1)</script>"},
        {"script that tries to escape", "\" }); alert(1); ({ \""},
        {"empty", ""},
    };
    return cases;
}

// There are no quotes around the gap between head and tail, since the literal brings its own.
constexpr std::string_view kHead = "postMessage({ type: 'brindlow:go', path: ";
constexpr std::string_view kTail = " }, location.origin)";

TEST(RoutingScript, HasTheFixedFrameAroundTheLiteral) {
    const std::string script = routingScript("/mail/#/new");
    EXPECT_EQ(script, std::string(kHead) + "\"/mail/#/new\"" + std::string(kTail));
}

TEST(RoutingScript, LiteralIsPrintableAsciiWithoutTagOpenersOrRawSeparators) {
    for (const auto& c : paths()) {
        const std::string literal = scriptString(c.path);
        for (const char ch : literal) {
            // Plain char may be signed, which would make bytes from 0x80 up negative and spoil the
            // range check.
            const auto byte = static_cast<unsigned char>(ch);
            EXPECT_TRUE(byte >= 0x20 && byte < 0x80) << c.name;
            EXPECT_NE(ch, '<') << c.name;
            EXPECT_NE(ch, '\n') << c.name;
        }
    }
}

TEST(RoutingScript, LiteralReadsBackAsTheExactPath) {
    for (const auto& c : paths()) {
        const std::string script = routingScript(c.path);
        ASSERT_EQ(script.rfind(kHead, 0), 0U) << c.name;
        ASSERT_TRUE(script.ends_with(kTail)) << c.name;
        const std::string literal = script.substr(kHead.size(), script.size() - kHead.size() - kTail.size());
        EXPECT_EQ(nlohmann::json::parse(literal).get<std::string>(), c.path) << c.name;
    }
}

TEST(RoutingScript, PageReceivesTheExactPathFromItsOwnOrigin) {
    BRINDLOW_REQUIRE_NODE();
    // These stubs stand in for the browser's globals, so the generated scripts run unchanged and
    // each call is recorded with its target origin.
    std::string program =
        "const location = { origin: 'https://app.example.com' };\n"
        "const got = [];\n"
        "function postMessage(data, origin) { got.push({ type: data.type, path: data.path, origin }); }\n";
    for (const auto& c : paths()) program += routingScript(c.path) + ";\n";
    program += "process.stdout.write(JSON.stringify(got));\n";
    const auto out = test::runNode(program);
    ASSERT_TRUE(out.has_value());
    const auto got = nlohmann::json::parse(*out);
    // The sizes must match before indexing, because results are paired with paths by position.
    ASSERT_EQ(got.size(), paths().size());
    for (std::size_t i = 0; i < paths().size(); ++i) {
        const auto& c = paths()[i];
        EXPECT_EQ(got[i]["type"], "brindlow:go") << c.name;
        EXPECT_EQ(got[i]["origin"], "https://app.example.com") << c.name;
        EXPECT_EQ(got[i]["path"].get<std::string>(), c.path) << c.name;
    }
}

TEST(RoutingScript, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    const std::string literal = scriptString(std::string("/a\xFF" "b", 4));
    EXPECT_EQ(nlohmann::json::parse(literal).get<std::string>(), "/a\xEF\xBF\xBD" "b");
}

}  // namespace
}  // namespace brindlow
