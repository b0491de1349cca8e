/*
 * Checks the page that makes the engine send a form POST: a hidden form that submits itself, built
 * from a request's address and body. One test pins down the page, its base and the headers left
 * over; another lists requests that must give no page. The last covers wiping a text after use.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/FormPostPage.h"

namespace brindlow::gtk {
namespace {

WebRequest formPost(const std::string& address, const std::string& body) {
    WebRequest request(*Url::parse(address));
    request.method = "POST";
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Brindlow-App", "1"}};
    request.body = body;
    return request;
}

TEST(FormPostPage, PostsTheFieldsInOrderFromTheRequestsOriginAndKeepsTheOtherHeadersAsMarks) {
    const auto page = formPostPage(formPost("https://example.net/door/redeem", "ticket=T-1_a&verifier=V.2*b"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->base, "https://example.net/");
    // Content-Type is not among the marks, since the form's own submission supplies it.
    EXPECT_EQ(page->marks, (HeaderFields{{"X-Brindlow-App", "1"}}));
    EXPECT_EQ(page->html,
              "<!doctype html><meta charset=\"utf-8\"><form method=\"post\" accept-charset=\"utf-8\" "
              "action=\"https://example.net/door/redeem\"><input type=\"hidden\" name=\"ticket\" value=\"T-1_a\">"
              "<input type=\"hidden\" name=\"verifier\" value=\"V.2*b\"></form>"
              "<script>document.forms[0].submit()</script>");

    const auto withPort = formPostPage(formPost("http://127.0.0.1:8080/x?a=1&b=2", "a=1"));
    ASSERT_TRUE(withPort);
    EXPECT_EQ(withPort->base, "http://127.0.0.1:8080/");
    // The ampersand is escaped because the address stands inside an HTML attribute; the engine
    // turns it back when it reads the page.
    EXPECT_NE(withPort->html.find("action=\"http://127.0.0.1:8080/x?a=1&amp;b=2\""), std::string::npos);
}

// A form encodes its fields anew, so the body must be text that comes out unchanged. "%41" would
// be sent as "A", and "~" as "%7E".
TEST(FormPostPage, RefusesWhatTheEngineWouldNotSendExactly) {
    struct Case {
        const char* name;
        WebRequest request;
    };
    WebRequest get = formPost("https://example.net/door/redeem", "a=1");
    get.method = "GET";
    WebRequest noBody = formPost("https://example.net/door/redeem", "");
    // Removes the body altogether, which is not the same as the empty text it held.
    noBody.body.reset();
    WebRequest json = formPost("https://example.net/door/redeem", "a=1");
    json.headers = {{"Content-Type", "application/json"}};
    WebRequest untyped = formPost("https://example.net/door/redeem", "a=1");
    untyped.headers = {{"X-Brindlow-App", "1"}};
    const std::vector<Case> cases{
        {"a GET", get},
        {"no body", noBody},
        {"another type", json},
        {"no type", untyped},
        {"an escaped value", formPost("https://example.net/door/redeem", "a=%41")},
        {"a plus", formPost("https://example.net/door/redeem", "a=b+c")},
        {"a tilde", formPost("https://example.net/door/redeem", "a=b~c")},
        {"a piece without =", formPost("https://example.net/door/redeem", "a=1&b")},
        {"an empty name", formPost("https://example.net/door/redeem", "=1")},
        {"an address without host", formPost("mailto:x@example.net", "a=1")},
    };
    for (const Case& c : cases) EXPECT_FALSE(formPostPage(c.request)) << c.name;
}

TEST(FormPostPage, CleansingOverwritesTheText) {
    // Eighty characters are too long for the string's built-in short storage, so the text lies in
    // a separate buffer.
    std::string html(80, 'v');
    const char* bytes = html.data();
    cleanse(html);
    EXPECT_TRUE(html.empty());
    // Being empty is not enough, since clearing a string leaves its old characters in memory. The
    // pointer reads them directly, which relies on cleanse keeping the buffer allocated.
    for (int i = 0; i < 80; ++i) EXPECT_NE(bytes[i], 'v');
}

}  // namespace
}  // namespace brindlow::gtk
