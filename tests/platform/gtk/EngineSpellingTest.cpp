/*
 * Checks the choice of spelling languages from the locale names and then the switching on of the
 * engine's spell checker. The first test feeds lists of names to the pure function; the second
 * applies languages to a real web context and reads back what the engine took.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string>
#include <vector>

#include "platform/gtk/EngineSpelling.h"
#include "platform/gtk/Ref.h"

namespace brindlow::gtk {
namespace {

using Languages = std::vector<std::string>;

TEST(SpellingLanguages, AreTheLocalesLanguagesMostSpecificFirstEachOnce) {
    struct Case {
        const char* name;
        std::vector<const char*> localeNames;  // as GLib lists them
        Languages languages;
    };
    // In the first case "en_US.UTF-8" loses its encoding and gives en_US, "en_US" repeats it, "en"
    // adds nothing beside en_US, and "C" is no language. When nothing is left, en_US stands in.
    const std::vector<Case> cases{
        {"one regional locale", {"en_US.UTF-8", "en_US", "en.UTF-8", "en", "C"}, {"en_US"}},
        {"two languages in LANGUAGE", {"de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "en_GB", "en", "C"}, {"de_DE", "en_GB"}},
        {"a bare language", {"fr", "C"}, {"fr"}},
        {"a variant", {"ca_ES.UTF-8@valencia", "ca_ES.UTF-8", "ca_ES@valencia", "ca_ES", "ca", "C"}, {"ca_ES"}},
        {"a bare language before a regional one", {"pt", "pt_BR", "C"}, {"pt", "pt_BR"}},
        {"the C locale", {"C.UTF-8", "C"}, {"en_US"}},
        {"POSIX", {"POSIX"}, {"en_US"}},
    };
    // Copied on purpose: the list needs a closing null pointer, as GLib's own has, and the table
    // is const.
    for (Case c : cases) {
        c.localeNames.push_back(nullptr);
        EXPECT_EQ(spellingLanguages(c.localeNames.data()), c.languages) << c.name;
    }
}

Languages checkedIn(WebKitWebContext* context) {
    Languages languages;
    // The engine may return null instead of an empty list.
    if (const char* const* loaded = webkit_web_context_get_spell_checking_languages(context))
        for (const char* const* language = loaded; *language; ++language) languages.emplace_back(*language);
    return languages;
}

// American English comes with the run-time dependencies; no dictionary exists for "xx_XX".
TEST(CheckSpellingOnADisplay, IsOnInTheLanguagesTheEngineHasADictionaryFor) {
    ASSERT_TRUE(gtk_init_check());
    const auto context = Ref<WebKitWebContext>::adopt(webkit_web_context_new());
    // Checking starts switched off, so the true below is the work of checkSpelling.
    ASSERT_FALSE(webkit_web_context_get_spell_checking_enabled(context.get()));
    checkSpelling(context.get(), {"xx_XX", "en_US"});
    EXPECT_TRUE(webkit_web_context_get_spell_checking_enabled(context.get()));
    EXPECT_EQ(checkedIn(context.get()), Languages{"en_US"});
}

}  // namespace
}  // namespace brindlow::gtk
