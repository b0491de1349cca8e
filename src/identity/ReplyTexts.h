#pragma once

namespace brindlow::replyTexts {

// What the page's "brindlowKey" promise is rejected with. The web app reads these texts, so they
// stay exactly as they are, the computer called a Mac included.
inline constexpr const char* notHere = "not here";
inline constexpr const char* badRequest = "bad request";
inline constexpr const char* notConfirmed = "Not confirmed. Try again.";
inline constexpr const char* notSetUp = "This Mac isn't set up yet. Ask an agent to open setup, then try again.";
inline constexpr const char* couldNotMake = "This Mac couldn't make its key. Try again.";

// The "kind" of every successful reply.
inline constexpr const char* kind = "mac";

}  // namespace brindlow::replyTexts
