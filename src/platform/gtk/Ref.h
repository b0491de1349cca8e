#pragma once

#include <gio/gio.h>
#include <glib-object.h>

#include <utility>

namespace brindlow::gtk {

// How a reference-counted GLib type is referenced and released. GObject types use the default;
// other boxed types add a specialisation below.
template <typename T>
struct RefTraits {
    static void ref(T* p) { g_object_ref(p); }
    static void unref(T* p) { g_object_unref(p); }
    static void sink(T* p) { g_object_ref_sink(p); }
};

template <>
struct RefTraits<GVariant> {
    static void ref(GVariant* p) { g_variant_ref(p); }
    static void unref(GVariant* p) { g_variant_unref(p); }
    static void sink(GVariant* p) { g_variant_ref_sink(p); }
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

// Owns one reference to a reference-counted GLib or GObject handle. Copying takes another
// reference; moving hands the one reference over.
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
    static Ref retain(T* p) {
        if (p) RefTraits<T>::ref(p);
        return adopt(p);
    }
    // Sinks a floating reference (new widgets, new GVariants) or takes a normal one.
    static Ref sink(T* p) {
        if (p) RefTraits<T>::sink(p);
        return adopt(p);
    }

    Ref(const Ref& other) : p_(other.p_) {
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

}  // namespace brindlow::gtk
