#include "polling/NoticesRequest.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

#include <nlohmann/json.hpp>

namespace brindlow {

namespace {

// The server only needs the newest waiting ids; the list is capped so the request stays small.
constexpr std::size_t waitSent = 200;

nlohmann::json cursors(const Company& company) {
    auto member = nlohmann::json::object();
    if (company.chatAfter) member["chat"] = *company.chatAfter;
    if (company.mailAfter > 0) member["mail"] = company.mailAfter;
    if (!company.mailWait.empty()) {
        const std::size_t skipped = company.mailWait.size() > waitSent ? company.mailWait.size() - waitSent : 0;
        auto wait = nlohmann::json::array();
        for (auto id = std::next(company.mailWait.begin(), static_cast<std::ptrdiff_t>(skipped));
             id != company.mailWait.end(); ++id)
            wait.push_back(*id);
        member["wait"] = std::move(wait);
    }
    return member;
}

}  // namespace

std::string noticesBody(const std::map<std::string, Company>& across) {
    auto after = nlohmann::json::object();
    for (const auto& [id, company] : across) after[id] = cursors(company);
    nlohmann::json body = {{"after", std::move(after)}};
    // Replacing invalid UTF-8 keeps dump() from throwing, whatever a company id holds.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace brindlow
