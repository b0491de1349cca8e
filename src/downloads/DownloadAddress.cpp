/*
 * Rebuilds the address as text and parses it again; the result is empty when that parse fails.
 */
#include "downloads/DownloadAddress.h"

#include <string>
#include <string_view>

namespace brindlow {

std::optional<Url> downloadAddress(const Url& part) {
    const std::string_view text = part.absoluteString();
    // Cut at the first "?" or "#": "/a?x=1#f" leaves "/a" and ends as "/a?x=1&download=1#f".
    std::string address(text.substr(0, text.find_first_of("?#")));
    address += '?';
    if (const auto query = part.query(); query && !query->empty()) {
        address += *query;
        address += '&';
    }
    address += "download=1";
    if (const auto fragment = part.fragment()) {
        address += '#';
        address += *fragment;
    }
    return Url::parse(address);
}

}  // namespace brindlow
