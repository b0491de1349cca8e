/*
 * Compares the error page's markup with and without a host; the three escaped bytes are the UTF-8
 * form of the ellipsis.
 */
#include "web/ErrorPage.h"

#include <gtest/gtest.h>

namespace brindlow {
namespace {

TEST(ErrorPage, NamesTheHomeHostBetweenTheFixedTexts) {
    EXPECT_EQ(errorPage("app.example.com"),
              "<body style=\"font:15px -apple-system;color:#666;display:grid;place-items:center;height:90vh\">\n"
              "<p>Brindlow is not answering on app.example.com. Trying again\xE2\x80\xA6</p></body>");
}

TEST(ErrorPage, WithoutAHostTheSentenceStillCloses) {
    // An empty host leaves just a gap between "on " and the full stop.
    const std::string page = errorPage("");
    EXPECT_NE(page.find("<p>Brindlow is not answering on . Trying again\xE2\x80\xA6</p></body>"), std::string::npos);
}

}  // namespace
}  // namespace brindlow
