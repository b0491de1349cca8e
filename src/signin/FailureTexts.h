#pragma once

namespace brindlow::FailureTexts {

// What the "Couldn't sign in" alert says went wrong.
inline constexpr const char* couldNotStart = "Brindlow couldn't start a secure sign-in. Please try again.";
inline constexpr const char* couldNotOpen = "Brindlow couldn't open that sign-in link. Please try again.";

}  // namespace brindlow::FailureTexts
