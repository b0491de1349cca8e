#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/gtk/Ref.h"
#include "platform/gtk/WebAppAddresses.h"

namespace brindlow::gtk {

// The engine's content rules that stop a nested frame's document request before it leaves, the one
// place where the engine tells a nested frame's navigation from the main frame's before anything is
// sent (its navigation policy question cannot). Two lists: the app's doors (sign-in, sign-out and
// connect pages, only the main frame goes there) for the main view, and every address for views that
// let no nested frame load (call windows).
//
// The doors' rules match the address as the engine writes it, a pattern per kind of door. A door
// address written any other way (percent-encoded, say) matches none of them, so the view must not let
// it go at all.
class DoorPatterns {
public:
    explicit DoorPatterns(const WebAppAddresses& webApp);

    // The patterns, as the engine's rules and std::regex read them alike.
    const std::vector<std::string>& texts() const { return texts_; }
    // Whether a nested frame's document request for this address is stopped by the doors' rules:
    // matched as the engine matches, case-insensitively.
    bool match(const std::string& uri) const;

private:
    std::vector<std::string> texts_;
    std::vector<std::regex> compiled_;
};

// Rules as the engine reads them (JSON): block child-frame documents whose address matches one of
// `patterns`.
std::string nestedDocumentRules(const std::vector<std::string>& patterns);

class ContentFilters {
public:
    // Compiles both lists into `directory` (made if missing) in the background, at once.
    ContentFilters(const WebAppAddresses& webApp, const std::string& directory);
    ContentFilters(const ContentFilters&) = delete;
    ContentFilters& operator=(const ContentFilters&) = delete;
    ~ContentFilters();

    // Adds the view's list to its content manager, now or once compiled, then runs `ready`: until then
    // the view loads nothing. Were a list never to compile, `ready` runs without it.
    void attach(WebKitUserContentManager* manager, bool nestedFramesLoad, std::function<void()> ready);

    // Whether a nested frame's document request for this address (a door) is stopped by the doors' list.
    bool stopsNestedDoor(const std::string& uri) const { return doors_.match(uri); }

private:
    struct List;
    void compile(const char* identifier, const std::string& rules, const std::shared_ptr<List>& list);
    static void onSaved(GObject* store, GAsyncResult* result, gpointer list);

    Ref<WebKitUserContentFilterStore> store_;
    DoorPatterns doors_;
    std::shared_ptr<List> doorList_;
    std::shared_ptr<List> frameList_;
};

}  // namespace brindlow::gtk
