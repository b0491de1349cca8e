#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Url.h"

namespace {

using brindlow::QueryItem;
using brindlow::Url;

void check(bool holds) {
    if (!holds) __builtin_trap();
}

bool within(std::string_view part, const std::string& text) {
    return part.empty() || (part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size());
}

// Items written by withQueryItems must read back as written. The two lists the text cannot tell
// apart: no items removes the query, and one nameless item without value writes "?" alone.
void checkRoundTrip(const Url& url, const std::vector<QueryItem>& items) {
    const std::optional<Url> written = url.withQueryItems(items);
    check(written.has_value());
    check(Url::parse(written->absoluteString()) == written);
    check(written->scheme() == url.scheme() && written->host() == url.host() && written->port() == url.port());
    check(written->rawPath() == url.rawPath() && written->fragment() == url.fragment());
    const std::optional<std::vector<QueryItem>> read = written->queryItems();
    if (items.empty()) {
        check(!read);
    } else if (items.size() == 1 && items[0].name.empty() && !items[0].value) {
        check(read && read->empty());
    } else {
        check(read == items);
    }
}

void checkResolution(std::string_view reference, const Url& base) {
    const std::optional<Url> resolved = Url::resolve(reference, base);
    if (!resolved) return;
    check(Url::parse(resolved->absoluteString()) == resolved);
    // Resolving an absolute address removes its dot segments; doing it twice changes nothing more.
    // (Once is not enough: an empty reference takes the base path with its dots as written.)
    const std::optional<Url> again = Url::resolve(resolved->absoluteString(), base);
    if (again) check(Url::resolve(again->absoluteString(), base) == again);
    if (resolved->host()) {
        check(resolved->rawPath().empty() || resolved->rawPath()[0] == '/');
    } else {
        check(!resolved->rawPath().starts_with("//"));
    }
}

void checkAccessors(const Url& url, std::string_view input) {
    const std::string& text = url.absoluteString();
    check(text == input);
    check(!url.scheme().empty() && url.scheme().data() == text.data());
    check(within(url.rawPath(), text));
    if (url.query()) check(within(*url.query(), text));
    if (url.fragment()) check(within(*url.fragment(), text));
    check(url.fragment().value_or("").find('#') == std::string_view::npos);
    if (url.user()) check(url.host().has_value());
    if (url.port()) check(url.host().has_value());

    const std::string path = url.path();
    check(path.size() <= url.rawPath().size());
    check(path.empty() == url.rawPath().empty());
    const std::string extension = url.pathExtension();
    check(extension.find('/') == std::string::npos && extension.find('.') == std::string::npos);
    check(extension.empty() || path.ends_with("." + extension));

    const std::optional<std::vector<QueryItem>> items = url.queryItems();
    check(items.has_value() == url.query().has_value());
    if (items) checkRoundTrip(url, *items);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // Any bytes, as a name or value, must come back unchanged through the query.
    const std::string encoded = Url::encodeQueryComponent(input);
    for (char c : encoded) check(c != '&' && c != '=' && c != '+' && c != '#' && c != ' ');
    static const Url plain = *Url::parse("https://app.example.com/door/login?x=1#top");
    checkRoundTrip(plain, {{std::string(input), std::string(input)}, {std::string(input), std::nullopt}});
    checkRoundTrip(plain, {{"", std::string(input)}});

    static const Url base = *Url::parse("https://app.example.com/b/c/d;p?q#f");
    checkResolution(input, base);

    const std::optional<Url> url = Url::parse(input);
    if (!url) return 0;
    checkAccessors(*url, input);
    checkResolution(input, *url);
    checkResolution("", *url);
    checkResolution("../x?y#z", *url);
    return 0;
}
