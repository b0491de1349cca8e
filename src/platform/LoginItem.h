#pragma once

namespace brindlow {

enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

// Starting the application when the user logs in.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    virtual LoginItemStatus status() const = 0;
    // True on success.
    virtual bool registerApp() = 0;
    virtual bool unregisterApp() = 0;
};

}  // namespace brindlow
