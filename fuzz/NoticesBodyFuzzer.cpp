#include <charconv>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "polling/NoticesRequest.h"

namespace {

using namespace brindlow;

// The newest waiting ids the request carries.
constexpr std::size_t waitSent = 200;

std::vector<std::int64_t> newest(const std::vector<std::int64_t>& wait) {
    const std::size_t skipped = wait.size() > waitSent ? wait.size() - waitSent : 0;
    return {wait.begin() + static_cast<std::ptrdiff_t>(skipped), wait.end()};
}

// The cursors a record leaves out of the request: a chat cursor it never had, a mail cursor not
// primed yet (0 or below) and an empty wait list.
std::int64_t number(std::string_view text) {
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::vector<std::string_view> split(std::string_view text, char at) {
    std::vector<std::string_view> pieces;
    while (true) {
        const auto end = text.find(at);
        pieces.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return pieces;
        text.remove_prefix(end + 1);
    }
}

// A record's waiting ids in one input, well past the cap of what is sent.
constexpr std::size_t mostWaiting = 1000;

// "a..b": the ids a to b, so a short line can hold a list past the cap.
void appendIds(std::vector<std::int64_t>& ids, std::string_view item) {
    if (ids.size() >= mostWaiting) return;
    const auto dots = item.find("..");
    if (dots == std::string_view::npos) {
        ids.push_back(number(item));
        return;
    }
    const std::int64_t first = number(item.substr(0, dots));
    const std::int64_t last = number(item.substr(dots + 2));
    for (std::int64_t id = first; id <= last && ids.size() < mostWaiting; ++id) {
        ids.push_back(id);
        if (id == INT64_MAX) break;
    }
}

void checkCursors(const nlohmann::json& sent, const Company& company) {
    FUZZ_CHECK(sent.is_object());
    std::size_t members = 0;
    if (company.chatAfter) {
        FUZZ_CHECK(sent.contains("chat") && sent["chat"] == *company.chatAfter);
        ++members;
    }
    if (company.mailAfter > 0) {
        FUZZ_CHECK(sent.contains("mail") && sent["mail"] == company.mailAfter);
        ++members;
    }
    if (!company.mailWait.empty()) {
        FUZZ_CHECK(sent.contains("wait") && sent["wait"].get<std::vector<std::int64_t>>() == newest(company.mailWait));
        ++members;
    }
    FUZZ_CHECK(sent.size() == members);
}

}  // namespace

// One company per line: id TAB chat cursor (empty: none) TAB mail cursor TAB waiting ids, comma
// separated, where "a..b" stands for a run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::map<std::string, Company> across;
    int companies = 0;
    for (const std::string_view line : fuzz::lines(std::string_view(reinterpret_cast<const char*>(data), size))) {
        const auto fields = split(line, '\t');
        // Company ids come out of the server's JSON, so they are always UTF-8.
        if (fields.size() < 4 || !fuzz::validUtf8(fields[0])) continue;
        if (++companies > 16) break;
        Company company;
        if (!fields[1].empty()) company.chatAfter = number(fields[1]);
        company.mailAfter = number(fields[2]);
        if (!fields[3].empty())
            for (const std::string_view item : split(fields[3], ',')) appendIds(company.mailWait, item);
        across[std::string(fields[0])] = std::move(company);
    }

    const std::string body = noticesBody(across);
    const nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    FUZZ_CHECK(!parsed.is_discarded() && parsed.is_object() && parsed.size() == 1 && parsed.contains("after"));
    const nlohmann::json& after = parsed["after"];
    FUZZ_CHECK(after.is_object() && after.size() == across.size());
    for (const auto& [id, company] : across) {
        FUZZ_CHECK(after.contains(id));
        checkCursors(after[id], company);
    }
    return 0;
}
