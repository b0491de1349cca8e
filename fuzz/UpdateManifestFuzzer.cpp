#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "sim/SimPlatform.h"
#include "sim/TestSettings.h"
#include "update/UpdateCheck.h"

namespace {

using namespace brindlow;

constexpr const char* manifest = "https://www.example.org/download/mac.json";

class SharedClient final : public UpdateCheck::Shell {
public:
    explicit SharedClient(HttpClientFactory& factory) : client_(factory.makeEphemeral()) {}
    HttpClient& http() override { return *client_; }

private:
    std::unique_ptr<HttpClient> client_;
};

// The build the manifest offers, read by the JSON library directly: a JSON object whose "build"
// is a string of twelve decimal digits.
std::optional<std::string> oracle(std::string_view body) {
    if (body.find('\0') != std::string_view::npos) return std::nullopt;
    const nlohmann::json read = nlohmann::json::parse(body, nullptr, false);
    if (read.is_discarded() || !read.is_object()) return std::nullopt;
    const auto build = read.find("build");
    if (build == read.end() || !build->is_string()) return std::nullopt;
    const auto& text = build->get_ref<const std::string&>();
    if (text.size() != 12 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sim::installTestSettings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> offered = offeredBuild(HttpReply{200, body, std::nullopt});
    FUZZ_CHECK(offered == oracle(body));
    // Only a 200 reply offers anything.
    FUZZ_CHECK(!offeredBuild(HttpReply{404, body, std::nullopt}));

    // The check itself, twice on the same manifest: the item shows exactly while the offered build
    // is newer than this one (202401020304), and one notification tells of it, once.
    sim::SimPlatform sim;
    SharedClient shell{sim.http};
    MenuItem hidden;
    hidden.hidden = true;
    auto item = std::make_shared<sim::SimMenuItem>(sim.log, hidden);
    auto check = std::make_shared<UpdateCheck>(sim.platform, shell);
    check->setUpdateItem(item);
    const bool newer = offered && *offered > settings().buildNumber;
    for (int pass = 0; pass < 2; ++pass) {
        sim.http.replyTo(manifest, sim::SimHttp::ok(body));
        check->checkUpdate();
        sim.loop.runPosted();
        FUZZ_CHECK(item->hidden() == !newer);
        FUZZ_CHECK(sim.notifications.added.size() == (newer ? 1U : 0U));
    }
    if (newer) FUZZ_CHECK(sim.notifications.added[0].userInfo.at("update") == *offered);
    return 0;
}
