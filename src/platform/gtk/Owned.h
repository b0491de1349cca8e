#pragma once

#include <glib.h>

#include <memory>
#include <string>
#include <utility>

namespace brindlow::gtk {

// Deleter that calls a GLib free function.
template <auto Free>
struct FreeWith {
    template <typename T>
    void operator()(T* p) const {
        Free(p);
    }
};

// Sole owners of plain GLib allocations: strings, string arrays and errors. Every other handle is
// held by a Ref (Ref.h).
using GCharPtr = std::unique_ptr<char, FreeWith<g_free>>;
using GStrvPtr = std::unique_ptr<char*, FreeWith<g_strfreev>>;

// A GLib string result as text; "" for none. Takes ownership of the allocation.
inline std::string takeString(char* text) {
    GCharPtr owned(text);
    return owned ? std::string(owned.get()) : std::string();
}

// Sole owner of a GError: one made here (`GErrorPtr error(g_error_new_literal(...))`), or one a
// call reports through its out-parameter (`GErrorPtr error; f(..., error.out());`).
class GErrorPtr {
public:
    GErrorPtr() = default;
    explicit GErrorPtr(GError* adopted) : error_(adopted) {}
    GErrorPtr(const GErrorPtr&) = delete;
    GErrorPtr& operator=(const GErrorPtr&) = delete;
    ~GErrorPtr() { clear(); }

    // Where a call writes its error; an error held from before is freed first.
    GError** out() {
        clear();
        return &error_;
    }
    GError* get() const { return error_; }
    explicit operator bool() const { return error_ != nullptr; }
    bool matches(GQuark domain, int code) const { return g_error_matches(error_, domain, code); }

private:
    void clear() {
        if (error_) g_error_free(std::exchange(error_, nullptr));
    }

    GError* error_ = nullptr;
};

}  // namespace brindlow::gtk
