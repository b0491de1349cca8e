#pragma once

#include <optional>
#include <string>

#include "base/Url.h"
#include "platform/Frame.h"

namespace brindlow {

// The address protocol + "://" + host + "/" of a frame's origin; absent for an origin with an
// explicit port or one that does not form an address.
std::optional<Url> originAddress(const SecurityOrigin& origin);

// True when a page message from this origin comes from the app's own pages (isLocal).
bool fromApp(const SecurityOrigin& origin);

// The site a frame's reports of sounded mail are about, as the announcers name it: a company's page
// on the bare company-site domain speaks for that company's own site (<company>.<appDomain>); any
// other frame for its origin's host.
std::string reportingHost(const FrameInfo& frame);

// True for the main frame of a document without a web origin: the shell's own built-in pages,
// loaded from a string without a base address. No page of any site can pass for one.
bool fromBuiltInPage(const FrameInfo& frame);

}  // namespace brindlow
