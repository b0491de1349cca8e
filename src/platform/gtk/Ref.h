#pragma once

#include <gio/gio.h>
#include <glib-object.h>

#include <concepts>
#include <utility>
#include <vector>

// The UI process's libraries. The web process extension may not include the engine's UI header
// (the two cannot meet in one file), so it and what it shares with the UI process define
// BRINDLOW_GLIB_ONLY and see the GLib types alone.
#ifndef BRINDLOW_GLIB_ONLY
#include <libsecret/secret.h>
#include <libsoup/soup.h>
#include <webkit/webkit.h>
#endif

namespace brindlow::gtk {

// How a GLib handle is referenced and released. GObject types use the default; every other type
// we hold has a specialisation below, so its release function is named here and nowhere else. A
// type that is not reference counted has `unref` (its free function) alone: its Ref is then its
// sole owner, which moves but does not copy.
template <typename T>
struct RefTraits {
    static void ref(T* p) { g_object_ref(p); }
    static void unref(T* p) { g_object_unref(p); }
    static void sink(T* p) { g_object_ref_sink(p); }
};

// GLib and GIO.

template <>
struct RefTraits<GVariant> {
    static void ref(GVariant* p) { g_variant_ref(p); }
    static void unref(GVariant* p) { g_variant_unref(p); }
    static void sink(GVariant* p) { g_variant_ref_sink(p); }
};

template <>
struct RefTraits<GVariantIter> {
    static void unref(GVariantIter* p) { g_variant_iter_free(p); }
};

template <>
struct RefTraits<GBytes> {
    static void ref(GBytes* p) { g_bytes_ref(p); }
    static void unref(GBytes* p) { g_bytes_unref(p); }
};

template <>
struct RefTraits<GKeyFile> {
    static void ref(GKeyFile* p) { g_key_file_ref(p); }
    static void unref(GKeyFile* p) { g_key_file_unref(p); }
};

template <>
struct RefTraits<GSource> {
    static void ref(GSource* p) { g_source_ref(p); }
    static void unref(GSource* p) { g_source_unref(p); }
};

template <>
struct RefTraits<GMainLoop> {
    static void ref(GMainLoop* p) { g_main_loop_ref(p); }
    static void unref(GMainLoop* p) { g_main_loop_unref(p); }
};

template <>
struct RefTraits<GDateTime> {
    static void ref(GDateTime* p) { g_date_time_ref(p); }
    static void unref(GDateTime* p) { g_date_time_unref(p); }
};

template <>
struct RefTraits<GUri> {
    static void ref(GUri* p) { g_uri_ref(p); }
    static void unref(GUri* p) { g_uri_unref(p); }
};

template <>
struct RefTraits<GSettingsSchema> {
    static void ref(GSettingsSchema* p) { g_settings_schema_ref(p); }
    static void unref(GSettingsSchema* p) { g_settings_schema_unref(p); }
};

#ifndef BRINDLOW_GLIB_ONLY

// WebKitGTK (UI process).

template <>
struct RefTraits<WebKitScriptDialog> {
    static void ref(WebKitScriptDialog* p) { webkit_script_dialog_ref(p); }
    static void unref(WebKitScriptDialog* p) { webkit_script_dialog_unref(p); }
};

template <>
struct RefTraits<WebKitScriptMessageReply> {
    static void ref(WebKitScriptMessageReply* p) { webkit_script_message_reply_ref(p); }
    static void unref(WebKitScriptMessageReply* p) { webkit_script_message_reply_unref(p); }
};

template <>
struct RefTraits<WebKitUserScript> {
    static void ref(WebKitUserScript* p) { webkit_user_script_ref(p); }
    static void unref(WebKitUserScript* p) { webkit_user_script_unref(p); }
};

template <>
struct RefTraits<WebKitUserContentFilter> {
    static void ref(WebKitUserContentFilter* p) { webkit_user_content_filter_ref(p); }
    static void unref(WebKitUserContentFilter* p) { webkit_user_content_filter_unref(p); }
};

template <>
struct RefTraits<WebKitFeatureList> {
    static void ref(WebKitFeatureList* p) { webkit_feature_list_ref(p); }
    static void unref(WebKitFeatureList* p) { webkit_feature_list_unref(p); }
};

template <>
struct RefTraits<WebKitNetworkProxySettings> {
    static void unref(WebKitNetworkProxySettings* p) { webkit_network_proxy_settings_free(p); }
};

// libsoup.

template <>
struct RefTraits<SoupCookie> {
    static void unref(SoupCookie* p) { soup_cookie_free(p); }
};

// libsecret.

template <>
struct RefTraits<SecretSchema> {
    static void ref(SecretSchema* p) { secret_schema_ref(p); }
    static void unref(SecretSchema* p) { secret_schema_unref(p); }
};

template <>
struct RefTraits<SecretValue> {
    static void ref(SecretValue* p) { secret_value_ref(p); }
    static void unref(SecretValue* p) { secret_value_unref(p); }
};

#endif  // BRINDLOW_GLIB_ONLY

// A type whose handles can be shared: it is reference counted.
template <typename T>
concept Shareable = requires(T* p) { RefTraits<T>::ref(p); };

// Owns one reference to a GLib or GObject handle. Copying takes another reference; moving hands
// the one reference over.
template <typename T>
class Ref {
public:
    Ref() = default;

    // Takes over a reference the caller already owns ("transfer full").
    static Ref adopt(T* p) {
        Ref r;
        r.p_ = p;
        return r;
    }
    // Takes a reference of its own ("transfer none").
    static Ref retain(T* p)
        requires Shareable<T>
    {
        if (p) RefTraits<T>::ref(p);
        return adopt(p);
    }
    // Sinks a floating reference (new widgets, new GVariants) or takes a normal one.
    static Ref sink(T* p) {
        if (p) RefTraits<T>::sink(p);
        return adopt(p);
    }

    Ref(const Ref& other)
        requires Shareable<T>
        : p_(other.p_) {
        if (p_) RefTraits<T>::ref(p_);
    }
    Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~Ref() {
        if (p_) RefTraits<T>::unref(p_);
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Gives the reference up to a "transfer full" consumer.
    [[nodiscard]] T* release() { return std::exchange(p_, nullptr); }
    void reset() { *this = Ref(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.p_ == b.p_; }

private:
    T* p_ = nullptr;
};

// The elements of a "transfer full" list, each now owned by a Ref; the list itself is freed.
template <typename T, typename List>
    requires std::same_as<List, GList> || std::same_as<List, GSList>
std::vector<Ref<T>> adoptList(List* list) {
    std::vector<Ref<T>> elements;
    if constexpr (std::same_as<List, GList>)
        elements.reserve(g_list_length(list));
    else
        elements.reserve(g_slist_length(list));
    for (List* item = list; item; item = item->next) elements.push_back(Ref<T>::adopt(static_cast<T*>(item->data)));
    if constexpr (std::same_as<List, GList>)
        g_list_free(list);
    else
        g_slist_free(list);
    return elements;
}

}  // namespace brindlow::gtk
