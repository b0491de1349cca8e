/*
 * Runs swtpm as a child process on a loopback port, with its state in a temporary folder. The
 * constructor picks folder and port and starts the process, and start then polls the port until it
 * accepts. A pid_ above zero stands for a child that has not been reaped yet. Folder and port
 * outlast kill, so start brings the same TPM back at the same address; the destructor removes the
 * folder.
 */
#include "owner/SoftwareTpm.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// POSIX has the program declare this itself. It hands the test's environment on to swtpm.
extern char** environ;

namespace brindlow::test {

namespace {

// A port nobody listens on now, with the one above it (swtpm's control port) free as well.
int freePortPair() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int probe = socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, so bind lets the system choose a free one, which getsockname then
        // reports.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        const int port = ntohs(address.sin_port);
        close(probe);
        const int next = socket(AF_INET, SOCK_STREAM, 0);
        address.sin_port = htons(static_cast<std::uint16_t>(port + 1));
        // The range test has to come first: 65535 + 1 cut to 16 bits is 0, and binding port 0
        // succeeds without saying anything about a port above.
        const bool free = port < 65535 && bind(next, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(next);
        if (free) return port;
    }
    // 0 means that no pair was found; the constructor and start both check for it.
    return 0;
}

bool accepts(int port) {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return connected;
}

}  // namespace

SoftwareTpm::SoftwareTpm() {
    char folder[] = "/tmp/brindlow-swtpm-XXXXXX";
    // mkdtemp writes the chosen name into the array. If it fails, state_ stays empty, port_ stays
    // 0 and running() is false.
    if (!mkdtemp(folder)) return;
    state_ = folder;
    port_ = freePortPair();
    if (port_ != 0) start();
}

bool SoftwareTpm::start() {
    if (pid_ > 0 || port_ == 0) return false;
    // The control channel takes the port above the TPM's own. The flags let swtpm serve commands
    // without an init over that channel and have it do the TPM's startup itself.
    std::vector<std::string> args = {"swtpm",
                                     "socket",
                                     "--tpm2",
                                     "--tpmstate",
                                     "dir=" + state_.string(),
                                     "--server",
                                     "type=tcp,bindaddr=127.0.0.1,port=" + std::to_string(port_),
                                     "--ctrl",
                                     "type=tcp,bindaddr=127.0.0.1,port=" + std::to_string(port_ + 1),
                                     "--flags",
                                     "not-need-init,startup-clear"};
    // The pointers lead into the strings of args, so args must not change from here on. The list
    // has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "swtpm", nullptr, nullptr, argv.data(), environ) != 0) return false;
    pid_ = pid;
    // Waits about 5 seconds at most: 200 tries, 25 ms apart.
    for (int wait = 0; wait < 200; ++wait) {
        if (accepts(port_)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// SIGKILL also ends a process that pause has stopped. waitpid makes sure it is gone before start
// uses the port again, and pid_ = 0 is what lets start run.
void SoftwareTpm::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
}

void SoftwareTpm::pause() {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

bool SoftwareTpm::holdsUnreadCommand() const {
    // Lines of "sl local rem st tx_queue:rx_queue ...", addresses and queues in hex: the TPM's end of a
    // connection is the one whose local port is the TPM's.
    std::ifstream table("/proc/net/tcp");
    std::string line;
    // The first line holds the column titles.
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        // For example, "0100007F:1F90" has port 0x1F90, which is 8080, and queues of
        // "00000000:0000000A" have 10 bytes waiting to be read.
        const auto colon = local.find(':');
        const auto split = queues.find(':');
        if (colon == std::string::npos || split == std::string::npos) continue;
        if (std::stoi(local.substr(colon + 1), nullptr, 16) == port_ && std::stoul(queues.substr(split + 1), nullptr, 16) > 0)
            return true;
    }
    return false;
}

SoftwareTpm::~SoftwareTpm() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    // Comes after waitpid, so the process no longer writes to the folder. The path is empty when
    // no folder was made.
    if (!state_.empty()) std::filesystem::remove_all(state_);
}

std::string SoftwareTpm::tcti() const { return "swtpm:host=127.0.0.1,port=" + std::to_string(port_); }

}  // namespace brindlow::test
