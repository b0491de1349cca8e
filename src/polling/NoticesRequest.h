#pragma once

#include <map>
#include <string>

#include "polling/Company.h"

namespace brindlow {

// The body of the notices request: {"after": {<company id>: {"chat", "mail", "wait"}}}, one member
// per record, each with the cursors the server needs to tell what is new.
std::string noticesBody(const std::map<std::string, Company>& across);

}  // namespace brindlow
