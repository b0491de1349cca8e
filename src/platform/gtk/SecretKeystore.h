#pragma once

#include <libsecret/secret.h>

#include <string>

#include "platform/Keystore.h"
#include "platform/gtk/Ref.h"

namespace brindlow::gtk {

// Items of the Secret Service (the desktop keyring) under the shell's service name, one per
// account, with binary secrets. Never asks to unlock: a locked or missing keyring reads as no item.
class SecretKeystore final : public Keystore {
public:
    explicit SecretKeystore(std::string service);
    SecretKeystore(const SecretKeystore&) = delete;
    SecretKeystore& operator=(const SecretKeystore&) = delete;

    std::optional<std::vector<std::uint8_t>> read(const std::string& account) const override;
    bool add(const std::string& account, const std::vector<std::uint8_t>& secret) override;
    void remove(const std::string& account) override;

private:
    std::string service_;
    Ref<SecretSchema> schema_;
};

}  // namespace brindlow::gtk
