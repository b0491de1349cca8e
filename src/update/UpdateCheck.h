#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/Platform.h"

namespace brindlow {

// The check for a newer build on the maker's site: a small manifest names the newest build; while
// it is newer than this one the "Update Brindlow…" menu item shows, and one notification per new
// build tells the user. Lives on the main loop; made with std::make_shared, since replies and
// notification completions hold it weakly.
class UpdateCheck final : public std::enable_shared_from_this<UpdateCheck> {
public:
    // What the update check needs from the rest of the shell.
    class Shell {
    public:
        virtual ~Shell() = default;
        // The shell's one background HTTP client.
        virtual HttpClient& http() = 0;
    };

    UpdateCheck(Platform& platform, Shell& shell);
    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;

    // Whether this build looks for updates at all: it has a manifest address and a build number.
    // Otherwise no request is ever sent and the menu item stays hidden.
    static bool checks();
    void checkUpdate();
    void getUpdate();

    // The "Update Brindlow…" menu item, hidden until a newer build is known.
    const std::shared_ptr<MenuItemHandle>& updateItem() const { return updateItem_; }
    void setUpdateItem(std::shared_ptr<MenuItemHandle> item) { updateItem_ = std::move(item); }

private:
    void manifestReplied(const HttpReply& reply);
    void offer(const std::string& build);

    Platform& platform_;
    Shell& shell_;
    std::shared_ptr<MenuItemHandle> updateItem_;
};

// The build a manifest reply offers: a 200 reply whose body is a JSON object with "build" a string
// of exactly 12 decimal digits. Absent for anything else.
std::optional<std::string> offeredBuild(const HttpReply& reply);

}  // namespace brindlow
