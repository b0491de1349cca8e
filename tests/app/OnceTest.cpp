/*
 * Checks two callable wrappers: a Once runs its target on the first call and then tests false and
 * does nothing, and an action from weakly runs only while the shared owner it was given is alive.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/Once.h"
#include "platform/Weakly.h"

namespace brindlow {
namespace {

TEST(Once, RunsOnlyTheFirstCall) {
    int calls = 0;
    // Adding instead of assigning exposes a second run: calls would be 7, not 2.
    Once<void(int)> done = [&](int n) { calls += n; };

    done(2);
    done(5);

    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(done);
}

TEST(Once, CanOwnAnotherCompletion) {
    int seen = 0;
    Once<void(int)> inner = [&](int n) { seen = n; };
    Once<void()> outer = [inner = std::move(inner)]() mutable { inner(7); };

    outer();

    EXPECT_EQ(seen, 7);
}

TEST(Weakly, DoesNothingOnceTheOwnerIsGone) {
    struct Owner {
        int* calls;
    };
    int calls = 0;
    auto owner = std::make_shared<Owner>(Owner{&calls});
    auto action = weakly(owner, [](Owner& o) { ++*o.calls; });

    action();
    owner.reset();
    action();

    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace brindlow
