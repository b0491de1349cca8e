/*
 * Turns the locale's language names into a list of spelling languages and applies such a list to a
 * web context.
 */
#include "platform/gtk/EngineSpelling.h"

#include <algorithm>
#include <string_view>

namespace brindlow::gtk {

std::vector<std::string> spellingLanguages(const char* const* localeNames) {
    std::vector<std::string> languages;
    // The list ends at a null entry; a null list skips the loop and gets the fallback.
    for (const char* const* name = localeNames; name && *name; ++name) {
        std::string_view text(*name);
        text = text.substr(0, text.find_first_of(".@"));
        // Tested after the cut, so "C.UTF-8" is skipped like "C".
        if (text.empty() || text == "C" || text == "POSIX") continue;
        std::string language(text);
        if (std::find(languages.begin(), languages.end(), language) != languages.end()) continue;
        // Looks only at earlier entries: "de_DE.UTF-8", "de_DE", "de" gives just "de_DE", while
        // "de" listed before "de_AT" keeps both.
        const bool regionalListed = language.find('_') == std::string::npos &&
                                    std::any_of(languages.begin(), languages.end(), [&](const std::string& listed) {
                                        return listed.starts_with(language + "_");
                                    });
        if (!regionalListed) languages.push_back(std::move(language));
    }
    if (languages.empty()) languages.emplace_back("en_US");
    return languages;
}

void checkSpelling(WebKitWebContext* context, const std::vector<std::string>& languages) {
    std::vector<const char*> names;
    // These pointers borrow from `languages`.
    for (const std::string& language : languages) names.push_back(language.c_str());
    names.push_back(nullptr);
    webkit_web_context_set_spell_checking_languages(context, names.data());
    webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

}  // namespace brindlow::gtk
