/*
 * Turns a form POST into a small HTML page that sends the same fields from a web view.
 * formPostPage turns away requests that do not fit, fieldsOf cuts the body into name and value
 * pairs, and the page is written from those pairs while the other headers are copied to the marks.
 * The pairs are views into the request's body, so nothing is decoded or copied before it reaches
 * the HTML. The caller wipes the result with cleanse.
 */
#include "platform/gtk/FormPostPage.h"

#include "site/WaitingPage.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace brindlow::gtk {

namespace {

constexpr std::string_view formType = "application/x-www-form-urlencoded";

// A body with "+" or "%20" fails this test. What passes also needs no HTML escaping, which lets
// the page take names and values as they are.
bool keptAsIs(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
           c == '.' || c == '_';
}

bool plain(std::string_view text) { return std::all_of(text.begin(), text.end(), keptAsIs); }

bool isContentType(std::string_view name) {
    constexpr std::string_view contentType = "content-type";
    return name.size() == contentType.size() &&
           std::equal(name.begin(), name.end(), contentType.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
}

// name=value pairs of a form body; none when a piece has no "=" or holds a character the form
// encoding would write differently.
std::optional<std::vector<std::pair<std::string_view, std::string_view>>> fieldsOf(std::string_view body) {
    std::vector<std::pair<std::string_view, std::string_view>> fields;
    while (!body.empty()) {
        const std::string_view piece = body.substr(0, body.find('&'));
        // The last piece has no "&" after it, so its size plus one would run past the end, which
        // remove_prefix does not allow.
        body.remove_prefix(std::min(body.size(), piece.size() + 1));
        const auto equals = piece.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view name = piece.substr(0, equals);
        const std::string_view value = piece.substr(equals + 1);
        // Only the first "=" splits: "a=b=c" gives the value "b=c", which is refused for its "=".
        // An empty value passes, an empty name does not.
        if (name.empty() || !plain(name) || !plain(value)) return std::nullopt;
        fields.emplace_back(name, value);
    }
    return fields;
}

}  // namespace

std::optional<FormPostPage> formPostPage(const WebRequest& request) {
    if (request.method != "POST" || !request.body) return std::nullopt;
    // The whole value must match, so one with a parameter such as "; charset=utf-8" gets no page.
    if (headerField(request.headers, "Content-Type") != std::string(formType)) return std::nullopt;
    const auto fields = fieldsOf(*request.body);
    const std::optional<std::string> host = request.url.host();
    const std::string_view scheme = request.url.scheme();
    if (!fields || !host || (scheme != "https" && scheme != "http")) return std::nullopt;

    FormPostPage page;
    page.base = std::string(scheme) + "://" + *host;
    if (const auto port = request.url.port()) page.base += ":" + std::to_string(*port);
    page.base += "/";
    for (const auto& [name, value] : request.headers)
        if (!isContentType(name)) page.marks.emplace_back(name, value);

    // Room for everything at once: no smaller buffer that held the values is left behind unwiped.
    page.html.reserve(256 + 2 * request.url.absoluteString().size() + 48 * fields->size() + request.body->size());
    page.html += "<!doctype html><meta charset=\"utf-8\"><form method=\"post\" accept-charset=\"utf-8\" action=\"" +
                SiteDoor::escaped(request.url.absoluteString()) + "\">";
    // The fixed markup around a field is 38 characters, within the 48 reserved for each; the names
    // and values together never exceed the body's size.
    for (const auto& [name, value] : *fields) {
        page.html += "<input type=\"hidden\" name=\"";
        page.html += name;
        page.html += "\" value=\"";
        page.html += value;
        page.html += "\">";
    }
    page.html += "</form><script>document.forms[0].submit()</script>";
    return page;
}

void cleanse(std::string& text) {
    // Wipes before clear, which sets the size to 0 and would leave nothing to overwrite. Unlike a
    // plain memset, OPENSSL_cleanse is not optimised away.
    OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

}  // namespace brindlow::gtk
