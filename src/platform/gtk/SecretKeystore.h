#pragma once

#include <libsecret/secret.h>

#include "platform/Keystore.h"
#include "platform/gtk/Ref.h"

namespace brindlow::gtk {

// Items of the Secret Service (the desktop keyring), found by exactly their "service" and "account"
// attributes, holding binary secrets; new items go into the default collection. A locked item is
// unlocked the way the keyring asks the user to; a refused unlock, a locked or missing keyring, or
// an error reads as unreadable, never as no item.
class SecretKeystore final : public Keystore {
public:
    SecretKeystore();

    KeystoreValue read(const KeystoreItem& item) const override;
    bool add(const KeystoreItem& item, std::span<const std::uint8_t> secret) override;
    void remove(const KeystoreItem& item) override;

private:
    Ref<SecretSchema> schema_;
};

}  // namespace brindlow::gtk
