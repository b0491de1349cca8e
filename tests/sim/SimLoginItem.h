/*
 * Holds a login-item status that the core changes by registering and unregistering, and that a
 * test can also set directly. Calls are logged, and the attempts to change the status are counted.
 */
#pragma once

#include "SimLog.h"
#include "platform/LoginItem.h"

namespace brindlow::sim {

// The login-item service: registering succeeds (to `statusAfterRegister`) unless told to fail.
class SimLoginItem final : public LoginItem {
public:
    explicit SimLoginItem(SimLog& log) : log_(log) {}

    LoginItemStatus status() const override {
        log_.add("loginItem.status");
        return current;
    }
    bool registerApp() override {
        // Counted and logged before the outcome is decided, so failed attempts show up too. A
        // failure leaves the current status as it was.
        ++registers;
        log_.add("loginItem.register");
        if (!registerSucceeds) return false;
        current = statusAfterRegister;
        return true;
    }
    bool unregisterApp() override {
        ++unregisters;
        log_.add("loginItem.unregister");
        if (!unregisterSucceeds) return false;
        current = LoginItemStatus::notRegistered;
        return true;
    }

    LoginItemStatus current = LoginItemStatus::notRegistered;
    LoginItemStatus statusAfterRegister = LoginItemStatus::enabled;
    bool registerSucceeds = true;
    bool unregisterSucceeds = true;
    int registers = 0;
    int unregisters = 0;

private:
    SimLog& log_;
};

}  // namespace brindlow::sim
