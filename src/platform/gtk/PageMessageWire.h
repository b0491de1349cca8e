#pragma once

// What the web process extension and the UI process say to each other about page messages.
// Both sides include this header, so the formats live in one place.
namespace brindlow::gtk::wire {

// Extension user data: the handler names to install, each with whether it answers; then the home
// address and the company-site domain, which tell the app's own addresses from outside ones.
inline constexpr const char* userDataType = "(a(sb)ss)";

// One page message, sent from the web process to its view.
inline constexpr const char* pageMessageName = "brindlow.page-message";
// handler name, body as JSON, is main frame, the frame's address, origin protocol, origin host,
// origin port (0: none)
inline constexpr const char* pageMessageType = "(ssbsssq)";

// The main frame was about to load this outside address; the extension stopped the request before
// it left, and the view decides where the address goes instead.
inline constexpr const char* outsideMainFrameName = "brindlow.outside-main-frame";
inline constexpr const char* outsideMainFrameType = "(s)";

// The answer to a handler with reply: true and the value as JSON, or false and an error message.
inline constexpr const char* replyType = "(bs)";

}  // namespace brindlow::gtk::wire
