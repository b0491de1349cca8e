#pragma once

#include <filesystem>
#include <string>

namespace brindlow::test {

// A software TPM (swtpm) with a state of its own, started for a test and ended by its PID with it:
// a computer's TPM as the tpm2 provider sees it.
class SoftwareTpm {
public:
    SoftwareTpm();
    SoftwareTpm(const SoftwareTpm&) = delete;
    SoftwareTpm& operator=(const SoftwareTpm&) = delete;
    ~SoftwareTpm();

    bool running() const { return pid_ > 0; }
    // What TPM2OPENSSL_TCTI names to reach it.
    std::string tcti() const;

    // Ends it at once, as a crash would; its state stays.
    void kill();
    // Stops it (SIGSTOP): connections and commands are taken by the system and never answered.
    void pause();
    // True while a command sent to it lies unread (its connection's receive queue, /proc/net/tcp).
    bool holdsUnreadCommand() const;
    // Starts it again with its state, on the same port; true when it accepts connections.
    bool start();

private:
    std::filesystem::path state_;
    int port_ = 0;
    int pid_ = 0;
};

}  // namespace brindlow::test
