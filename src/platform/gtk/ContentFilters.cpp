/*
 * Builds address patterns for the app's door pages, turns them into rules that block nested-frame
 * documents, and has WebKit compile the rules in the background. The constructor starts both
 * compilations; attach() serves a view at once when its list is done, or queues it until onSaved()
 * runs. The door patterns are also compiled as std::regex, so match() answers without asking the
 * engine.
 */
#include "platform/gtk/ContentFilters.h"

#include <cctype>
#include <memory>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/Json.h"
#include "platform/gtk/Owned.h"

namespace brindlow::gtk {

namespace {

// The two lists share one store, so distinct identifiers keep one from replacing the other.
constexpr const char* doorsIdentifier = "brindlow-doors";
constexpr const char* framesIdentifier = "brindlow-nested-frames";

// A host name as a pattern that matches it alone.
std::string literal(std::string_view text) {
    std::string pattern;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '-') pattern += '\\';
        pattern += c;
    }
    return pattern;
}

}  // namespace

// The patterns keep to what the engine's content rules read (no alternatives, no groups) and mean
// the same to std::regex. They may match more than the doors themselves (a longer path, a look-alike
// host): a nested frame stopped there loses nothing the app shows in frames.
DoorPatterns::DoorPatterns(const WebAppAddresses& webApp) {
    std::vector<std::string>& patterns = texts_;
    // Without an app domain there are no patterns, and match() answers false for any address.
    if (webApp.appDomain.empty()) return;
    const std::string domain = literal(webApp.appDomain);
    const std::string bare = "^https://" + domain + "/";
    // The starred class may match nothing, so for the domain example.com this covers example.com
    // itself as well as shop.example.com.
    const std::string companies = "^https://[a-z0-9.-]*" + domain + "/";
    std::vector<std::string> sites{companies};
    if (webApp.site && webApp.site->host()) {
        const Url& home = *webApp.site;
        std::string origin = "^" + literal(home.scheme()) + "://" + literal(*home.host());
        if (home.port()) origin += ":" + std::to_string(*home.port());
        sites.push_back(origin + "/");
    }
    // Two endings replace the alternation the rules cannot use: door/login matches at the end of
    // the address or before /, ? or #, while door/login2 does not match. Each site adds four
    // patterns, giving six in all without a home site and ten with one.
    for (const char* end : {"$", "[/?#]"}) patterns.push_back(bare + "door/login" + end);
    for (const std::string& site : sites) {
        for (const char* end : {"$", "[/?#]"}) patterns.push_back(site + "door/sign-out" + end);
        patterns.push_back(site + "connect/.");
        patterns.push_back(site + "a/[a-z]+/connect/.");
    }
    for (const std::string& pattern : patterns)
        compiled_.emplace_back(pattern, std::regex::ECMAScript | std::regex::icase | std::regex::nosubs);
}

bool DoorPatterns::match(const std::string& uri) const {
    for (const std::regex& door : compiled_)
        if (std::regex_search(uri, door)) return true;
    return false;
}

std::string nestedDocumentRules(const std::vector<std::string>& patterns) {
    nlohmann::json rules = nlohmann::json::array();
    for (const std::string& pattern : patterns) {
        // The child-frame context leaves main-frame navigations to the same address alone.
        rules.push_back({{"trigger", {{"url-filter", pattern},
                                      {"load-context", {"child-frame"}},
                                      {"resource-type", {"document"}}}},
                         {"action", {{"type", "block"}}}});
    }
    return json::write(rules);
}

// One list: compiling, compiled (with or without a filter) and the views waiting for it.
struct ContentFilters::List {
    struct Waiting {
        Ref<WebKitUserContentManager> manager;
        std::function<void()> ready;
    };
    // True once the save has finished, even if it failed; the filter is then null and add() only
    // runs the callback.
    bool compiled = false;
    Ref<WebKitUserContentFilter> filter;
    std::vector<Waiting> waiting;

    void add(WebKitUserContentManager* manager, const std::function<void()>& ready) const {
        if (filter) webkit_user_content_manager_add_filter(manager, filter.get());
        if (ready) ready();
    }
};

ContentFilters::ContentFilters(const WebAppAddresses& webApp, const std::string& directory)
    : store_(Ref<WebKitUserContentFilterStore>::adopt(webkit_user_content_filter_store_new(directory.c_str()))),
      doors_(webApp),
      doorList_(std::make_shared<List>()),
      frameList_(std::make_shared<List>()) {
    g_mkdir_with_parents(directory.c_str(), 0700);
    compile(doorsIdentifier, nestedDocumentRules(doors_.texts()), doorList_);
    compile(framesIdentifier, nestedDocumentRules({".*"}), frameList_);
}

ContentFilters::~ContentFilters() = default;

void ContentFilters::compile(const char* identifier, const std::string& rules, const std::shared_ptr<List>& list) {
    // The bytes are a copy, so the caller's temporary string may go before the save ends. The
    // heap-held weak pointer passes to onSaved(), which frees it, and does not keep the list alive
    // once its owner is destroyed.
    const auto bytes = Ref<GBytes>::adopt(g_bytes_new(rules.data(), rules.size()));
    webkit_user_content_filter_store_save(store_.get(), identifier, bytes.get(), nullptr, onSaved,
                                          std::make_unique<std::weak_ptr<List>>(list).release());
}

void ContentFilters::onSaved(GObject* store, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<std::weak_ptr<List>> weak(static_cast<std::weak_ptr<List>*>(data));
    auto filter = Ref<WebKitUserContentFilter>::adopt(
        webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, nullptr));
    // The result is collected before this check, so a filter that arrives after the list has gone
    // is still released. The shared pointer keeps the list alive through the loop below, even if a
    // callback destroys its owner.
    const auto list = weak->lock();
    if (!list) return;
    list->filter = std::move(filter);
    // The flag is set and the queue emptied before any callback runs, so one that calls attach()
    // again is served at once and cannot disturb the loop.
    list->compiled = true;
    for (const List::Waiting& view : std::exchange(list->waiting, {})) list->add(view.manager.get(), view.ready);
}

void ContentFilters::attach(WebKitUserContentManager* manager, bool nestedFramesLoad, std::function<void()> ready) {
    List& list = nestedFramesLoad ? *doorList_ : *frameList_;
    if (list.compiled) {
        list.add(manager, ready);
        return;
    }
    // The queue holds its own reference to the manager, which therefore outlives the wait even if
    // its view does not.
    list.waiting.push_back({Ref<WebKitUserContentManager>::retain(manager), std::move(ready)});
}


}  // namespace brindlow::gtk
