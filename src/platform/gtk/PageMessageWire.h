#pragma once

#include <cstddef>

// What the web process extension and the UI process say to each other about page messages, frames'
// window and dialog requests, stopped loads and marked form posts. Both sides include this header, so the formats live in one place.
namespace brindlow::gtk::wire {

// Extension user data: the handler names to install, each with whether it answers and which frames it
// hears (MessageSenders, as a number); then the home address and the company-site domain, which tell
// the app's own addresses from outside ones, and the secret that marks the main-frame loads the
// extension stopped.
inline constexpr const char* userDataType = "(a(sby)sss)";

// The largest page message body, as JSON, that either side lets through. The largest the web app
// sends is a "mailSounded" list of mail ids, which the shell reads 50 of at most (about 1 KiB); the
// rest are an email id, a word or a challenge of a few hundred bytes. 64 KiB leaves room for a page
// that sends more ids than are read, and costs well under a millisecond to parse.
inline constexpr std::size_t pageMessageMostBytes = 64 * 1024;

// One page message, sent from the web process to its view.
inline constexpr const char* pageMessageName = "brindlow.page-message";
// handler name, body as JSON, is main frame, the frame's address, origin protocol, origin host,
// origin port (0: none)
inline constexpr const char* pageMessageType = "(ssbsssq)";

// A main-frame load of an outside address, or of the app's sign-in or connect page, stopped by the
// extension before the request left: its address becomes
// "brindlow-stopped:<secret>:<escaped original address>", a scheme the UI process serves itself,
// answering with a cancel and deciding where the original address goes.
inline constexpr const char* stoppedScheme = "brindlow-stopped";
// The same for a main-frame request that follows a redirect, which the extension cancels instead
// (a redirect may not change the scheme): the view hears its address.
inline constexpr const char* stoppedRedirectName = "brindlow.stopped-redirect";
inline constexpr const char* stoppedRedirectType = "(s)";

// A link was activated (clicked, or a click dispatched by script) in a frame: its address, whether
// that frame is the main frame, and the frame's origin (protocol, host, port or 0). Sent before the
// navigation it causes reaches the view, so the view knows which frame a link navigation is for.
inline constexpr const char* linkActivatedName = "brindlow.link-activated";
inline constexpr const char* linkActivatedType = "(sbssq)";

// A frame called window.open: the address it asked for, resolved as the engine resolves it, whether
// that frame is the main frame, and its origin (protocol, host, port or 0). Sent just before the
// engine's own new-window request, so the view knows which frame a request without a user gesture
// comes from. An address longer than a page message may be is not reported.
inline constexpr const char* windowOpenName = "brindlow.window-open";
inline constexpr const char* windowOpenType = "(sbssq)";

// A frame is about to show a page dialog: its kind (0 alert, 1 confirm, 2 prompt), its message, and
// the frame as above. Sent just before the engine's own dialog request, which names no frame. A
// message longer than a page message may be is not reported.
inline constexpr const char* pageDialogName = "brindlow.page-dialog";
inline constexpr const char* pageDialogType = "(ysbssq)";

// The main frame's request for the app's sign-out page is leaving (it goes: signing out is the main
// frame's to do; the view ends the calls). Its address.
inline constexpr const char* signingOutName = "brindlow.signing-out";
inline constexpr const char* signingOutType = "(s)";

// The answer to a handler with reply: true and the value as JSON, or false and an error message.
inline constexpr const char* replyType = "(bs)";

// Sent by the view to its page just before it lets a form POST of its own page go: the main frame's
// next document request, if it is a POST to this address, gets these header fields, which are taken
// off again from the requests that follow its redirects. Answered (empty) once in place.
// address, header fields (name, value)
inline constexpr const char* markFormPostName = "brindlow.mark-form-post";
inline constexpr const char* markFormPostType = "(sa(ss))";

}  // namespace brindlow::gtk::wire
