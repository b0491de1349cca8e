#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "sim/SimPlatform.h"

namespace brindlow::test {

// Addresses of the test settings (home https://app.example.com/, company-site domain example.net).
inline const std::string home = "https://app.example.com/";
inline const std::string notices = "https://example.net/api/notices";

// The controller with its main web view and window on the simulated platform, as the launch leaves
// them, with no timer running: the tests call tick() themselves.
class PollingTest : public ::testing::Test {
protected:
    PollingTest();
    ~PollingTest() override;

    // The page the main web view shows; an empty text shows nothing.
    void show(const std::string& url);
    // One pass of the poll loop, with the cookie reads it starts.
    void tick();
    // Answers the oldest waiting request whose address starts with `prefix` and runs its handling.
    void answer(const std::string& prefix, HttpReply reply);
    // The application frontmost with its window visible, or neither.
    void lookAt(bool on);
    // Moves the virtual clock forward.
    void advance(Seconds by);

    // Addresses of the requests sent so far, in order.
    std::vector<std::string> sent() const;
    const HttpRequest& lastRequest() const { return sim.http.requests.back(); }
    std::vector<std::string> scripts() const { return view->scripts; }
    const std::vector<NotificationRequest>& posted() const { return sim.notifications.added; }

    sim::SimPlatform sim;
    std::shared_ptr<AppDelegate> app;
    sim::SimWebView* view = nullptr;
    sim::SimWindow* window = nullptr;
};

HttpReply ok(const std::string& body);
HttpReply status(int code, const std::string& body = "{}");

}  // namespace brindlow::test
