#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "downloads/Downloads.h"
#include "sim/SimDownload.h"
#include "sim/SimPlatform.h"
#include "sim/TestSettings.h"

namespace brindlow::test {
namespace {

// What the downloads ask of the rest of the shell: downloads started in the main web view, scripts
// run in its page.
class RecordingDownloadsShell final : public Downloads::Shell {
public:
    void startDownload(const WebRequest& request, Once<void(std::shared_ptr<Download>)> started) override {
        requests.push_back(request);
        starts.push_back(std::move(started));
    }
    void runInPage(const std::string& script) override { scripts.push_back(script); }

    std::vector<WebRequest> requests;
    std::vector<Once<void(std::shared_ptr<Download>)>> starts;
    std::vector<std::string> scripts;
};

class DownloadsTest : public ::testing::Test {
protected:
    DownloadsTest() { sim::installTestSettings(); }

    sim::SimPlatform sim;
    RecordingDownloadsShell shell;
    std::shared_ptr<Downloads> downloads = std::make_shared<Downloads>(shell);
};

TEST_F(DownloadsTest, AnAttachmentPartIsFetchedOnceWithDownloadOne) {
    const std::string part = "https://acme.example.net/mail/41/part/2?n=1";
    downloads->fetch(*Url::parse(part));

    ASSERT_EQ(shell.requests.size(), 1U);
    EXPECT_EQ(shell.requests[0].url.absoluteString(), part + "&download=1");
    EXPECT_EQ(shell.requests[0].timeout, 60);
    EXPECT_EQ(shell.requests[0].cachePolicy, CachePolicy::useProtocol);

    auto download = sim::SimDownload::make(Url::parse(part + "&download=1"));
    shell.starts[0](download);
    EXPECT_EQ(download->delegate(), std::static_pointer_cast<DownloadDelegate>(downloads));
    ASSERT_EQ(downloads->fetching.count(part), 1U);
    EXPECT_EQ(downloads->fetching[part], download);
    EXPECT_EQ(downloads->openWhenDone[download->identity()], part);

    // A second click while the first download runs starts nothing new.
    downloads->fetch(*Url::parse(part));
    EXPECT_EQ(shell.requests.size(), 1U);
    EXPECT_EQ(downloads->fetching.size(), 1U);
    EXPECT_EQ(downloads->openWhenDone.size(), 1U);
}

TEST_F(DownloadsTest, ADownloadStartedAfterItsOwnerIsGoneIsLeftAlone) {
    downloads->fetch(*Url::parse("https://acme.example.net/mail/41/part/2"));
    downloads.reset();
    auto download = sim::SimDownload::make();
    shell.starts[0](download);
    EXPECT_FALSE(download->hasDelegate());
}

TEST_F(DownloadsTest, AResponseTurnedDownloadGetsTheDownloadsAsDelegate) {
    auto download = sim::SimDownload::make(Url::parse("https://acme.example.net/files/a.pdf"));
    downloads->took(download);
    EXPECT_EQ(download->delegate(), std::static_pointer_cast<DownloadDelegate>(downloads));
}

}  // namespace
}  // namespace brindlow::test
