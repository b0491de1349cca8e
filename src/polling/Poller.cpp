#include "polling/Poller.h"

#include "base/Settings.h"

namespace brindlow {

Poller::Poller(Platform& platform, Shell& shell) : platform_(platform), shell_(shell), single_(settings().site) {}

}  // namespace brindlow
