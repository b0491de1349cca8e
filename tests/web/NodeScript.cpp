/*
 * Runs page scripts in a node process, so that tests can check what a script does and not how it
 * is written. eventsInFramePage and pathsRoutedInPage put a small mock page around the scripts,
 * and runNode runs the whole program from a temporary file and collects its output through a pipe.
 * The result is absent when the pipe cannot be opened or node ends with a status other than zero.
 */
#include "web/NodeScript.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

namespace brindlow::test {

namespace {
struct PipeCloser {
    void operator()(FILE* f) const { pclose(f); }
};
}  // namespace

bool haveNode() { return std::system("command -v node >/dev/null 2>&1") == 0; }

std::optional<std::string> runNode(const std::string& script) {
    // The process id keeps test processes that run at the same time apart.
    const auto file = std::filesystem::temp_directory_path() /
                      ("brindlow-web-" + std::to_string(getpid()) + ".js");
    {
        // The inner scope closes the stream, which flushes the script to disk before node opens
        // the file.
        std::ofstream out(file, std::ios::binary);
        out << script;
    }
    std::string output;
    // Stays at -1 when popen fails, so that case also ends in an absent result.
    int status = -1;
    {
        std::unique_ptr<FILE, PipeCloser> pipe(popen(("node " + file.string() + " 2>/dev/null").c_str(), "r"));
        if (pipe) {
            std::array<char, 4096> buffer{};
            std::size_t n = 0;
            while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) output.append(buffer.data(), n);
            // release() gives up ownership first, so PipeCloser does not close the pipe again.
            status = pclose(pipe.release());
        }
    }
    std::filesystem::remove(file);
    if (status != 0) return std::nullopt;
    return output;
}

namespace {

// The serial goes up when an event is made, not when it is received, so an event made for the
// refusing frame leaves a gap in the numbers.
constexpr const char* framePage = R"(
const order = [];
let made = 0;
class Event { constructor(type) { this.type = type; this.serial = ++made; } }
class CustomEvent extends Event { constructor(type, init) { super(type); this.detail = init?.detail; } }
const frame = (name, refuses) => ({ dispatchEvent(e) {
  if (refuses) throw new Error('denied');
  order.push([name, e.type, ...(e.detail === undefined ? [] : [JSON.stringify(e.detail)]), e.serial].join(':'));
} });
const window = frame('top', false);
const frames = [frame('one', false), frame('other', true), frame('two', false)];
const document = { querySelectorAll(sel) { return sel === 'iframe' ? frames.map((w) => ({ contentWindow: w })) : []; } };
)";

}  // namespace

std::optional<std::string> eventsInFramePage(const std::string& script) {
    auto out = runNode(std::string(framePage) + script + ";\nconsole.log(order.join(' '));\n");
    if (out && out->ends_with('\n')) out->pop_back();
    return out;
}

std::optional<std::vector<std::string>> pathsRoutedInPage(const std::vector<std::string>& scripts,
                                                          const std::string& origin) {
    // Dumping the origin as JSON makes it a correctly quoted JavaScript string.
    std::string program = "const location = { origin: " + nlohmann::json(origin).dump() +
                          " };\n"
                          "const got = [];\n"
                          "function postMessage(data, target) {\n"
                          "  const routes = data && data.type === 'brindlow:go' && target === location.origin;\n"
                          "  got.push(routes ? data.path : 'unexpected: ' + JSON.stringify([data, target]));\n"
                          "}\n";
    for (const auto& script : scripts) program += script + ";\n";
    program += "process.stdout.write(JSON.stringify(got));\n";
    const auto out = runNode(program);
    if (!out) return std::nullopt;
    return nlohmann::json::parse(*out).get<std::vector<std::string>>();
}

}  // namespace brindlow::test
