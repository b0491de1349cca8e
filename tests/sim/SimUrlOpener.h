/*
 * Records the addresses and files the core asks to open or reveal, and answers from fields the
 * test sets.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "SimLog.h"
#include "platform/UrlOpener.h"

namespace brindlow::sim {

class SimUrlOpener final : public UrlOpener {
public:
    explicit SimUrlOpener(SimLog& log) : log_(log) {}

    void open(const Url& url) override {
        opened.push_back(url);
        log_.add("opener.open " + url.absoluteString());
    }
    // Answers at once: opened unless `opensFiles` is false (no application for the file).
    void openFile(const std::string& path, Once<void(bool opened)> done) override {
        openedFiles.push_back(path);
        log_.add("opener.openFile " + path);
        // Runs inside openFile, not through a queue, so the callback finishes before the caller's
        // next statement. The path is recorded and logged first, so the callback can already see
        // both.
        done(opensFiles);
    }
    void revealFile(const std::string& path) override {
        revealed.push_back(path);
        log_.add("opener.revealFile " + path);
    }
    // Gives the same name for every address.
    std::optional<std::string> applicationName(const Url&) const override { return browserName; }

    std::optional<std::string> browserName = std::string("Example");
    bool opensFiles = true;
    std::vector<Url> opened;
    std::vector<std::string> openedFiles;
    std::vector<std::string> revealed;

private:
    SimLog& log_;
};

}  // namespace brindlow::sim
