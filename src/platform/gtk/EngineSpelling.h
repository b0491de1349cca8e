#pragma once

#include <webkit/webkit.h>

#include <string>
#include <vector>

namespace brindlow::gtk {

// The languages to check spelling in: the user's, from the locale's language names as GLib lists
// them (most specific first), without encoding or variant, each once; a bare language is left out
// after a regional form of it. A locale that names no language (C, POSIX) gives American English,
// the web app's own language.
std::vector<std::string> spellingLanguages(const char* const* localeNames);

// Turns on spell checking in every text field of the context's views, in `languages`. The engine
// uses those of them it has a dictionary for, and offers its suggestions in the context menu.
void checkSpelling(WebKitWebContext* context, const std::vector<std::string>& languages);

}  // namespace brindlow::gtk
