/*
 * Maps page messages to handler names and back through one shared table, so both directions agree.
 * A new message needs an entry here and a larger array size.
 */
#include "site/PageMessages.h"

#include <array>
#include <utility>

namespace brindlow {

namespace {

constexpr std::array<std::pair<PageMessage, std::string_view>, 6> names{{
    {PageMessage::emailFrame, "emailFrame"},
    {PageMessage::mailSounded, "mailSounded"},
    {PageMessage::signIn, "signIn"},
    {PageMessage::brindlowKey, "brindlowKey"},
    {PageMessage::callOn, "callOn"},
    {PageMessage::callLeft, "callLeft"},
}};

}  // namespace

std::string_view handlerName(PageMessage message) {
    for (const auto& [known, name] : names)
        if (known == message) return name;
    // Reached only by a value that the table does not list.
    return {};
}

std::optional<PageMessage> pageMessage(std::string_view name) {
    for (const auto& [message, known] : names)
        if (known == name) return message;
    return std::nullopt;
}

}  // namespace brindlow
