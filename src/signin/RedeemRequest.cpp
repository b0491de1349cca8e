/*
 * Builds the pieces of a ticket redemption as plain values: the company cookie, the address, the
 * form body and the POST that carries it. Nothing here sends or stores anything; SignIn::redeem
 * and sendRedeem do that with the results.
 */
#include "signin/RedeemRequest.h"

namespace brindlow {

namespace {

// 365 days of 86,400 seconds each.
constexpr Seconds cookieLifetime = 31'536'000;

bool unreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Form encoding; the values the shell sends are URL-safe Base64, which comes out unchanged.
void appendEncoded(std::string& out, const std::string& value) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char c : value) {
        if (unreserved(c)) {
            out += c;
            continue;
        }
        // A char may be signed, and a negative value would index outside hex. For example '+' is
        // 0x2B and becomes "%2B"; a space becomes "%20".
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        out += hex[byte >> 4];
        out += hex[byte & 0x0F];
    }
}

}  // namespace

std::optional<Cookie> companyCookie(const std::string& company, const Url& home, Instant now) {
    const std::string domain = home.host().value_or("");
    // A missing host and an empty one are treated alike.
    if (domain.empty()) return std::nullopt;
    return Cookie{"brindlow_company", company, domain, "/", true, now + cookieLifetime};
}

std::optional<Url> redeemAddress(const Url& at) {
    const std::string& text = at.absoluteString();
    std::string address = text.substr(0, text.find_first_of("?#"));
    address += address.ends_with('/') ? "door/redeem" : "/door/redeem";
    return Url::parse(address);
}

std::string redeemBody(const std::string& ticket, const std::string& verifier) {
    std::string body;
    body.reserve(ticket.size() + verifier.size() + 16);
    body += "ticket=";
    appendEncoded(body, ticket);
    body += "&verifier=";
    appendEncoded(body, verifier);
    return body;
}

WebRequest redeemRequest(const Url& address, const std::string& body) {
    WebRequest request(address);
    request.method = "POST";
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Brindlow-App", "1"}};
    request.body = body;
    return request;
}

}  // namespace brindlow
