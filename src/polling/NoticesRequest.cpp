#include "polling/NoticesRequest.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/Json.h"
#include "polling/WaitSent.h"

namespace brindlow {

namespace {

// The body is written straight out rather than through a JSON document: a poll pass at many
// companies would otherwise build and free hundreds of nodes only to print them.
void appendNumber(std::string& out, std::int64_t number) {
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), number);
    out.append(digits, written.ptr);
}

// Plain printable ASCII needs no escaping; anything else goes through the JSON writer, which
// replaces invalid UTF-8 instead of throwing, whatever a company id holds.
void appendString(std::string& out, const std::string& text) {
    const bool plain = std::all_of(text.begin(), text.end(),
                                   [](char c) { return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\'; });
    if (!plain) {
        out += json::write(nlohmann::json(text));
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

// {"chat":…,"mail":…,"wait":[…]} with the cursors that are set, keys in sorted order.
void appendCursors(std::string& out, const Company& company) {
    out += '{';
    bool first = true;
    const auto member = [&](std::string_view key) {
        if (!first) out += ',';
        first = false;
        out += key;
    };
    if (company.chatAfter) {
        member(R"("chat":)");
        appendNumber(out, *company.chatAfter);
    }
    if (company.mailAfter > 0) {
        member(R"("mail":)");
        appendNumber(out, company.mailAfter);
    }
    if (!company.mailWait.empty()) {
        member(R"("wait":[)");
        bool firstId = true;
        for (const std::int64_t id : waitToSend(company.mailWait)) {
            if (!firstId) out += ',';
            firstId = false;
            appendNumber(out, id);
        }
        out += ']';
    }
    out += '}';
}

}  // namespace

std::string noticesBody(const std::map<std::string, Company>& across) {
    // About what a primed record with a short wait list takes, so the text is rarely regrown.
    std::string body;
    body.reserve(16 + across.size() * 96);
    body += R"({"after":{)";
    bool first = true;
    for (const auto& [id, company] : across) {
        if (!first) body += ',';
        first = false;
        appendString(body, id);
        body += ':';
        appendCursors(body, company);
    }
    body += "}}";
    return body;
}

}  // namespace brindlow
