#include <gtest/gtest.h>
#include <uriparser/Uri.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Url.h"

// liburiparser implements the same RFC 3986 grammar; every generated text must be read the same
// way by both, apart from the differences on purpose that compare() spells out.
namespace brindlow {
namespace {

// One parse by liburiparser, freed on scope exit.
class Reference {
public:
    explicit Reference(std::string_view text) {
        parsed_ = uriParseSingleUriExA(&uri_, text.data(), text.data() + text.size(), nullptr) == URI_SUCCESS;
    }
    ~Reference() {
        if (parsed_) uriFreeUriMembersA(&uri_);
    }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    bool parsed() const { return parsed_; }
    const UriUriA& uri() const { return uri_; }

private:
    UriUriA uri_{};
    bool parsed_ = false;
};

std::optional<std::string> text(const UriTextRangeA& range) {
    if (range.first == nullptr) return std::nullopt;
    return std::string(range.first, range.afterLast);
}

// liburiparser keeps the path as a list of segments; joined back, it is the path as written.
std::string rawPath(const UriUriA& uri) {
    std::string path;
    for (const UriPathSegmentA* segment = uri.pathHead; segment != nullptr; segment = segment->next) {
        if (segment != uri.pathHead) path += '/';
        path.append(segment->text.first, segment->text.afterLast);
    }
    const bool rooted = uri.hostText.first != nullptr ? uri.pathHead != nullptr : uri.absolutePath == URI_TRUE;
    return rooted ? "/" + path : path;
}

std::optional<std::string> host(const UriUriA& uri) {
    std::optional<std::string> host = text(uri.hostText);
    // liburiparser leaves out the brackets of an IP literal; ours keeps them, as written.
    if (host && (uri.hostData.ip6 != nullptr || uri.hostData.ipFuture.first != nullptr)) return "[" + *host + "]";
    return host;
}

std::optional<std::string> user(const UriUriA& uri) {
    std::optional<std::string> info = text(uri.userInfo);
    if (info) info->resize(std::min(info->find(':'), info->size()));
    return info;
}

bool portAboveRange(const UriUriA& uri) {
    const std::optional<std::string> port = text(uri.portText);
    if (!port) return false;
    std::size_t digits = port->find_first_not_of('0');
    if (digits == std::string::npos) return false;
    return port->size() - digits > 5 || std::stoul(port->substr(digits)) > 65535;
}

// An empty result means the two agree.
std::string compare(std::string_view input) {
    const Reference reference(input);
    const std::optional<Url> ours = Url::parse(input);
    // liburiparser also accepts relative references; parse takes absolute addresses only.
    bool expected = reference.parsed() && reference.uri().scheme.first != nullptr;
    // liburiparser accepts any run of digits as a port; ours refuses one above 65535.
    if (expected && portAboveRange(reference.uri())) expected = false;
    if (ours.has_value() != expected) return ours ? "accepted, reference refused" : "refused, reference accepted";
    if (!ours) return {};

    const UriUriA& uri = reference.uri();
    std::string differences;
    auto check = [&differences](const char* component, const auto& mine, const auto& theirs) {
        if (mine != theirs) differences += std::string(component) + " ";
    };
    check("scheme", std::optional<std::string>(ours->scheme()), text(uri.scheme));
    check("user", ours->user(), user(uri));
    check("host", ours->host(), host(uri));
    // An empty port reads as absent; the text is compared as a number to allow leading zeros.
    const std::string port = text(uri.portText).value_or("");
    check("port", ours->port() ? std::to_string(*ours->port()) : "", port.empty() ? "" : std::to_string(std::stoul(port)));
    check("path", std::string(ours->rawPath()), rawPath(uri));
    check("query", ours->query() ? std::optional<std::string>(*ours->query()) : std::nullopt, text(uri.query));
    check("fragment", ours->fragment() ? std::optional<std::string>(*ours->fragment()) : std::nullopt,
          text(uri.fragment));
    return differences;
}

// Deterministic on every platform, unlike the standard distributions.
class Generator {
public:
    explicit Generator(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    bool chance(std::size_t percent) { return below(100) < percent; }

private:
    std::uint64_t state_;
};

// Each component is drawn from well-formed pieces, and now and then from malformed ones.
struct Pieces {
    std::vector<std::string_view> good;
    std::vector<std::string_view> bad;
};

const std::vector<Pieces>& components() {
    static const std::vector<Pieces> all = {
        {{"http", "https", "brindlow", "HTTPS", "a+b-c.d", "mailto", "javascript", "x"}, {"1x", "x_y", "", "+a"}},
        {{"://", "://", "://", ":", ":/", ":///"}, {"", ":\\"}},
        {{"", "", "", "user@", "u:p@", "@", ":@", "u%41@", "u!$&'()*+,;=:@"}, {"u@v@", "u[@", "u%4@", "u v@"}},
        {{"example.com", "App.Example.COM", "", "[::1]", "[1:2:3:4:5:6:7:8]", "[::ffff:1.2.3.4]", "[v1.x]", "[V1f.a:b]",
          "127.0.0.1", "h%2Fx", "[1:2:3:4:5:6:7::]", "h!$&'()*+,;=", "[::]", "[1::]", "[::2:3:4:5:6:7:8]",
          "[1:2:3:4:5:6:1.2.3.4]", "[AbCd::eF]", "[v0.~]", "999.999.999.999"},
         {"[fe80::1%25en0]", "[::1", "[1::2::3]", "[::256.0.0.1]", "[1.2.3.4]", "h%zz", "ex ample", "[]", "[v.x]",
          "[vz.x]", "[::1]x", "[::1.2.3.04]", "[1:2:3:4:5:6:7:8:9]", "[1:2:3:4:5:6:7:8::]", "[12345::]",
          "[::1.2.3]", "[1:2:3:4:5:6:7:1.2.3.4]", "[:1::]", "[v1.]", "[v1.%41]"}},
        {{"", "", "", ":", ":80", ":0", ":0080", ":65535", ":65536", ":99999"}, {":8a", ":-1", "::80", ": 80"}},
        {{"", "/", "/a/b", "//", "/a/../b", "/%2e%2e/", "/a%20b", "/a:b@c", "/a;p=1", "/~x", "a/b", "./x", "a:b",
          "/door/login/", "/x.PDF", "/!$&'()*+,;="},
         {"/a b", "/%", "/%4", "/\xC3\xA9", "/[x]", "/\\", "/{}", "/|", "/a\"b", "/<>", "/^`"}},
        {{"", "", "?", "?a=1&b=2", "?a&&b", "?q=a+b", "?\?/", "?x=%41%3d", "?:@/?"}, {"?%", "?a=%ZZ", "?[", "?a b"}},
        {{"", "", "#", "#f", "#/?:@", "#%41"}, {"#a#b", "#\"", "#[", "#%g0"}},
    };
    return all;
}

std::string generate(Generator& random) {
    std::string text;
    for (const Pieces& pieces : components()) {
        const auto& from = random.chance(4) ? pieces.bad : pieces.good;
        text += from[random.below(from.size())];
    }
    // A few bytes anywhere: mostly RFC 3986 delimiters and allowed characters, sometimes any byte.
    constexpr std::string_view likely = ":/?#[]@!$&'()*+,;=-._~%aZ09";
    const std::size_t edits = random.chance(20) ? 1 + random.below(3) : 0;
    for (std::size_t i = 0; i < edits; ++i) {
        const char c = random.chance(75) ? likely[random.below(likely.size())] : static_cast<char>(random.below(256));
        const std::size_t at = random.below(text.size() + 1);
        if (random.chance(50) && at < text.size()) {
            text[at] = c;
        } else {
            text.insert(at, 1, c);
        }
    }
    return text;
}

// A reference built from dot segments, path pieces, queries and fragments.
std::string generateReference(Generator& random) {
    static const std::vector<std::string_view> pieces = {
        "", ".", "..", "./", "../", "/", "g", "g/", "/g", "//g", "?y", "#s", "%2e", "%2E%2e", ";x", "g;x=1",
        "a:b", "g:h", ".g", "g.", "..g", "//", "///", "//u@h:8", "?", "#", "/./", "/../", "%41", "a b"};
    std::string reference;
    const std::size_t count = 1 + random.below(5);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && random.chance(60)) reference += '/';
        reference += pieces[random.below(pieces.size())];
    }
    return reference;
}

// One URI resolved by liburiparser, freed on scope exit.
class Resolution {
public:
    Resolution(const Reference& reference, const Reference& base) {
        resolved_ = reference.parsed() && base.parsed() &&
                    uriAddBaseUriExA(&uri_, &reference.uri(), &base.uri(), URI_RESOLVE_STRICTLY) == URI_SUCCESS;
    }
    ~Resolution() {
        if (resolved_) uriFreeUriMembersA(&uri_);
    }
    Resolution(const Resolution&) = delete;
    Resolution& operator=(const Resolution&) = delete;

    bool resolved() const { return resolved_; }
    const UriUriA& uri() const { return uri_; }

private:
    UriUriA uri_{};
    bool resolved_ = false;
};

// The text of uri's components with the given path. Built here rather than by liburiparser, which
// writes IPv6 literals in full form where ours keeps them as written.
std::string compose(const UriUriA& uri, std::string_view path) {
    std::string composed = text(uri.scheme).value_or("") + ":";
    if (uri.hostText.first != nullptr) {
        composed += "//";
        if (const auto info = text(uri.userInfo)) composed += *info + "@";
        composed += host(uri).value_or("");
        if (const auto port = text(uri.portText)) composed += ":" + *port;
    }
    composed += path;
    if (const auto query = text(uri.query)) composed += "?" + *query;
    if (const auto fragment = text(uri.fragment)) composed += "#" + *fragment;
    return composed;
}

// Dot removal runs on a rootless path (an absolute reference like "g:h/../x", or a relative path
// merged with a rootless base like "a:b/c"). There the RFC's string algorithm can leave a leading
// "/" ("a:b/c" with "../d" gives "a:/d") while liburiparser's segment list stays rootless; the
// RFC behaviour is pinned in UrlTest.
bool rootlessDotRemoval(const UriUriA& reference, const Url& base) {
    const std::string path = rawPath(reference);
    if (reference.scheme.first != nullptr) return !path.empty() && path[0] != '/';
    if (reference.hostText.first != nullptr || path.empty() || path[0] == '/') return false;
    return !base.host() && !base.rawPath().starts_with("/");
}

// An empty result means the two agree.
std::string compareResolution(std::string_view reference, std::string_view baseText) {
    const Url base = *Url::parse(baseText);
    const std::optional<Url> ours = Url::resolve(reference, base);
    const Reference relative(reference);
    const Reference absolute(baseText);
    const Resolution theirs(relative, absolute);
    if (!theirs.resolved()) return ours ? "resolved, reference refused" : "";
    const UriUriA& uri = theirs.uri();
    // liburiparser accepts any run of digits as a port; ours refuses one above 65535.
    if (portAboveRange(uri)) return ours ? "resolved a port above 65535" : "";
    if (rootlessDotRemoval(relative.uri(), base)) return {};

    std::string path = rawPath(uri);
    const bool dotsRemoved = relative.uri().scheme.first != nullptr || relative.uri().hostText.first != nullptr ||
                             !rawPath(relative.uri()).empty();
    // After dot removal liburiparser puts a "." segment in front of a path that would start with
    // "//" (and of a bare "/" without authority); the RFC's result has none.
    if (dotsRemoved && path.starts_with("/./")) {
        path.erase(1, 2);
    } else if (dotsRemoved && path.starts_with(".//")) {
        path.erase(0, 1);
    }
    // Without an authority a path starting with "//" would read back as one: ours refuses it.
    if (uri.hostText.first == nullptr && path.starts_with("//")) {
        return ours ? "resolved a path starting with \"//\" without authority" : "";
    }
    const std::string expected = compose(uri, path);
    if (!ours) return "refused, reference resolved to " + expected;
    if (ours->absoluteString() != expected) return "resolved to " + ours->absoluteString() + ", reference to " + expected;
    return {};
}

TEST(UrlReference, ResolvesGeneratedReferencesLikeLiburiparser) {
    const std::string_view bases[] = {"http://a/b/c/d;p?q", "https://app.example.com/", "https://h",
                                      "mailto:a@b.example", "a:b/c",  "a:/x/y",  "A://u@[::1]:8/x/./y?q#f"};
    Generator random(7);
    for (int i = 0; i < 3000; ++i) {
        const std::string reference = random.chance(80) ? generateReference(random) : generate(random);
        for (std::string_view base : bases) {
            const std::string differences = compareResolution(reference, base);
            EXPECT_TRUE(differences.empty()) << "reference: \"" << reference << "\" base: \"" << base << "\" " << differences;
        }
    }
}

TEST(UrlReference, ReadsGeneratedTextLikeLiburiparser) {
    Generator random(20240611);
    int accepted = 0;
    constexpr int count = 6000;
    for (int i = 0; i < count; ++i) {
        const std::string input = generate(random);
        const std::string differences = compare(input);
        EXPECT_TRUE(differences.empty()) << "input: \"" << input << "\" differs in: " << differences;
        if (Url::parse(input)) ++accepted;
    }
    // Guards the generator: both outcomes must be well represented for the comparison to mean anything.
    EXPECT_GT(accepted, count / 5);
    EXPECT_LT(accepted, count * 4 / 5);
}

TEST(UrlReference, DisagreementsOnPurpose) {
    // liburiparser reads these as valid; ours refuses a port above 65535.
    EXPECT_TRUE(Reference("https://h:65536/").parsed());
    EXPECT_FALSE(Url::parse("https://h:65536/"));
    EXPECT_TRUE(compare("https://h:65536/").empty());
    EXPECT_TRUE(compare("https://h:99999999999999999999/").empty());
}

}  // namespace
}  // namespace brindlow
