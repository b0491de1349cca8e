/*
 * Describes a pretend running program and records what it is asked to launch, without starting
 * anything.
 */
#pragma once

#include <string>
#include <vector>

#include "SimLog.h"
#include "platform/Process.h"

namespace brindlow::sim {

class SimProcess final : public Process {
public:
    explicit SimProcess(SimLog& log) : log_(log) {}

    std::int64_t pid() const override { return id; }
    std::string executablePath() const override { return executable; }
    // Only the program's own path can start, compared as an exact string, so a test that changes
    // executable changes the answer too.
    bool canStart(const std::string& program) const override { return programThere && program == executable; }
    bool launch(const std::string& program, const std::vector<std::string>& arguments) override {
        // Recorded whatever the result, so a launch that reports failure still appears in
        // launches.
        launches.push_back(Launch{program, arguments});
        log_.add("process.launch " + program);
        return launchSucceeds;
    }

    struct Launch {
        std::string executable;
        std::vector<std::string> arguments;
    };

    std::int64_t id = 4242;
    std::string executable = "/opt/Brindlow/bin/brindlow";
    // False once the program file is gone (an uninstall removed it).
    bool programThere = true;
    bool launchSucceeds = true;
    std::vector<Launch> launches;

private:
    SimLog& log_;
};

}  // namespace brindlow::sim
