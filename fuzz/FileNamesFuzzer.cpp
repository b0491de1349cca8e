#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "downloads/FileNames.h"

namespace {

using namespace brindlow;

// One plain, visible name in its folder: no separator or NUL, not hidden, UTF-8, short enough for
// the engine's side file, and a name cleaning leaves as it is.
void checkPlain(const std::string& name) {
    FUZZ_CHECK(!name.empty());
    FUZZ_CHECK(name.find('/') == std::string::npos);
    FUZZ_CHECK(name.find('\0') == std::string::npos);
    FUZZ_CHECK(name.front() != '.');
    FUZZ_CHECK(fuzz::validUtf8(name));
    FUZZ_CHECK(name.size() <= longestFileName);
    FUZZ_CHECK(fileNameFor(name) == name);
    const auto address = fileAddress("/home/agent/Downloads/" + name);
    FUZZ_CHECK(address && address->path() == "/home/agent/Downloads/" + name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view suggested(reinterpret_cast<const char*>(data), size);
    const std::string name = fileNameFor(suggested);
    checkPlain(name);

    // The names tried when that one is taken: each as plain, each another name. (The first may be
    // the name itself: one at the length limit that already ends in " 2" numbers to itself, and
    // the next try differs.)
    std::string previous;
    for (const std::uint64_t n : {std::uint64_t{2}, std::uint64_t{3}, std::uint64_t{10}, std::uint64_t{999},
                                  std::uint64_t{1000}, UINT64_MAX}) {
        const std::string numbered = numberedName(name, n);
        checkPlain(numbered);
        FUZZ_CHECK(numbered != previous);
        FUZZ_CHECK(numbered.find(" " + std::to_string(n)) != std::string::npos);
        previous = numbered;
    }
    return 0;
}
