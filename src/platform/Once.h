#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace brindlow {

template <class Signature>
class Once;

// A completion that runs at most once. Move-only, so it can own other completions; a second call,
// or a call on an empty one, does nothing. Platform callbacks that must be answered exactly once
// (policy decisions, panels, replies) take one; a platform that sees one dropped unanswered gives
// its engine the default answer.
template <class... Args>
class Once<void(Args...)> {
public:
    Once() = default;

    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, Once>)
    Once(F f) : body_(std::make_unique<Body<F>>(std::move(f))) {}  // NOLINT: implicit from a lambda

    Once(Once&&) noexcept = default;
    Once& operator=(Once&&) noexcept = default;
    Once(const Once&) = delete;
    Once& operator=(const Once&) = delete;
    ~Once() = default;

    explicit operator bool() const { return body_ != nullptr; }

    void operator()(Args... args) {
        if (!body_) return;
        auto body = std::move(body_);
        body->call(std::forward<Args>(args)...);
    }

private:
    struct Callable {
        virtual ~Callable() = default;
        virtual void call(Args... args) = 0;
    };
    template <class F>
    struct Body final : Callable {
        explicit Body(F f) : fn(std::move(f)) {}
        void call(Args... args) override { fn(std::forward<Args>(args)...); }
        F fn;
    };

    std::unique_ptr<Callable> body_;
};

}  // namespace brindlow
