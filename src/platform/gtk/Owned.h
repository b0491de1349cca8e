#pragma once

#include <glib.h>

#include <memory>
#include <string>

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
using GErrorPtr = std::unique_ptr<GError, FreeWith<g_error_free>>;

// A GLib string result as text; "" for none. Takes ownership of the allocation.
inline std::string takeString(char* text) {
    GCharPtr owned(text);
    return owned ? std::string(owned.get()) : std::string();
}

// Collects a GError out-parameter into an owner: `GErrorOut error; f(..., error.out());`.
class GErrorOut {
public:
    GErrorOut() = default;
    GErrorOut(const GErrorOut&) = delete;
    GErrorOut& operator=(const GErrorOut&) = delete;
    ~GErrorOut() {
        if (error_) g_error_free(error_);
    }

    GError** out() { return &error_; }
    const GError* get() const { return error_; }
    explicit operator bool() const { return error_ != nullptr; }
    bool matches(GQuark domain, int code) const { return g_error_matches(error_, domain, code); }

private:
    GError* error_ = nullptr;
};

}  // namespace brindlow::gtk
