#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "downloads/Downloads.h"
#include "downloads/FileNames.h"
#include "sim/SimDownload.h"
#include "sim/SimPlatform.h"
#include "support/SimulatedShellTest.h"
#include "web/NodeScript.h"

namespace brindlow::test {
namespace {

constexpr const char* cache = "/home/agent/.cache/Brindlow/Attachments";
constexpr const char* userDownloads = "/home/agent/Downloads";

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

// The detail of a "file-download" event script, as the page would receive it.
nlohmann::json detailOf(const std::string& script) {
    const std::string open = "{ detail: ";
    const auto begin = script.find(open);
    const auto end = script.find(" })); } catch");
    if (begin == std::string::npos || end == std::string::npos) return nullptr;
    return nlohmann::json::parse(script.substr(begin + open.size(), end - begin - open.size()));
}

class DownloadsTest : public SimulatedShellTest {
protected:

    // An attachment the page opened, started by the engine; none of its events are kept.
    std::shared_ptr<sim::SimDownload> attachment(const std::string& part) {
        downloads->fetch(*Url::parse(part));
        auto download = sim::SimDownload::make(Url::parse(part + "?download=1"));
        shell.starts.back()(download);
        shell.scripts.clear();
        return download;
    }
    // A response of the main view that became a download.
    std::shared_ptr<sim::SimDownload> plain(const std::string& source) {
        auto download = sim::SimDownload::make(Url::parse(source));
        downloads->took(download);
        return download;
    }
    std::optional<std::string> destination(const std::shared_ptr<sim::SimDownload>& download,
                                           const std::string& suggested) {
        auto answer = download->askDestination(suggested);
        EXPECT_EQ(answer->times, 1) << "the destination is answered exactly once";
        return answer->value;
    }
    std::vector<nlohmann::json> events() const {
        std::vector<nlohmann::json> all;
        for (const auto& script : shell.scripts) all.push_back(detailOf(script));
        return all;
    }
    // The progress timers ever scheduled, and how many of them still run: those that tick each
    // second (the stall watch looks less often).
    std::size_t progressTimers() const {
        return static_cast<std::size_t>(std::ranges::count_if(sim.loop.scheduled(), [](const auto& t) { return t.interval == 1.0; }));
    }
    std::size_t liveProgressTimers() const {
        return static_cast<std::size_t>(
            std::ranges::count_if(sim.loop.scheduled(), [](const auto& t) { return t.interval == 1.0 && t.live; }));
    }

    RecordingDownloadsShell shell;
    std::shared_ptr<Downloads> downloads = std::make_shared<Downloads>(sim.platform, shell);
};

// ---- Starting ----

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
    ASSERT_TRUE(downloads->fetching(part));
    EXPECT_EQ(downloads->fetching(part), download);
    EXPECT_EQ(downloads->openWhenDone(download->identity()), part);

    // A second click while the first download runs starts nothing new.
    downloads->fetch(*Url::parse(part));
    EXPECT_EQ(shell.requests.size(), 1U);
    EXPECT_EQ(downloads->fetchingCount(), 1U);
    EXPECT_EQ(downloads->held(), 1U);
}

TEST_F(DownloadsTest, ADownloadStartedAfterItsOwnerIsGoneIsLeftAlone) {
    downloads->fetch(*Url::parse("https://acme.example.net/mail/41/part/2"));
    downloads.reset();
    auto download = sim::SimDownload::make();
    shell.starts[0](download);
    EXPECT_FALSE(download->hasDelegate());
}

TEST_F(DownloadsTest, AnAttachmentTheEngineCouldNotStartFailsAndCanBeAskedForAgain) {
    const std::string part = "https://acme.example.net/mail/41/part/2";
    downloads->fetch(*Url::parse(part));
    shell.starts[0](nullptr);
    EXPECT_EQ(events(), std::vector<nlohmann::json>({{{"stage", "start"}}, {{"stage", "failed"}}}));
    EXPECT_EQ(downloads->fetchingCount(), 0U);
    EXPECT_FALSE(downloads->progressRuns());

    downloads->fetch(*Url::parse(part));
    EXPECT_EQ(shell.requests.size(), 2U);
}

TEST_F(DownloadsTest, AResponseTurnedDownloadGetsTheDownloadsAsDelegateAndNoEntries) {
    auto download = plain("https://acme.example.net/files/a.pdf");
    EXPECT_EQ(download->delegate(), std::static_pointer_cast<DownloadDelegate>(downloads));
    EXPECT_FALSE(downloads->openWhenDone(download->identity()));
    EXPECT_EQ(downloads->fetchingCount(), 0U);
}

// ---- Destination and naming ----

TEST_F(DownloadsTest, APlainDownloadLandsInTheDownloadsFolderUnderItsOwnName) {
    auto download = plain("https://acme.example.net/files/invoice.pdf");
    EXPECT_EQ(destination(download, "invoice.pdf"), std::string(userDownloads) + "/invoice.pdf");
    EXPECT_EQ(downloads->landed(download->identity()), std::string(userDownloads) + "/invoice.pdf");
    EXPECT_EQ(downloads->fileName(download->identity()), "invoice.pdf");
    EXPECT_TRUE(sim.files.files.contains(std::string(userDownloads) + "/invoice.pdf"))
        << "the engine gets a file of ours to write over, never a free path someone else could take";
}

TEST_F(DownloadsTest, ADownloadsFolderThatIsMissingIsMade) {
    sim.files.downloads = "/home/agent/Fresh/Downloads";
    auto download = plain("https://acme.example.net/files/a.txt");
    EXPECT_EQ(destination(download, "a.txt"), "/home/agent/Fresh/Downloads/a.txt");
    EXPECT_TRUE(sim.files.folders.contains("/home/agent/Fresh/Downloads"));
}

TEST_F(DownloadsTest, ATakenNameGetsTheFirstFreeNumber) {
    struct Case {
        const char* name;
        std::vector<std::string> there;  // files in the Downloads folder
        std::vector<std::string> folders;
        std::string suggested;
        std::string lands;
    };
    const Case cases[] = {
        {"two taken", {"report.pdf", "report 2.pdf"}, {}, "report.pdf", "report 3.pdf"},
        {"no extension", {"README"}, {}, "README", "README 2"},
        {"only the last extension counts", {"archive.tar.gz"}, {}, "archive.tar.gz", "archive.tar 2.gz"},
        {"a folder counts as taken", {}, {"notes.txt"}, "notes.txt", "notes 2.txt"},
        {"an empty name is an attachment", {}, {}, "", "attachment"},
        {"a second empty name", {"attachment"}, {}, "", "attachment 2"},
        {"a free name is kept", {"other.pdf"}, {}, "report.pdf", "report.pdf"},
        {"the engine's file of another download beside the name", {"report.pdf.wkdownload"}, {}, "report.pdf",
         "report 2.pdf"},
        {"the engine's older file beside the name", {"report.pdf.wkdownload~"}, {}, "report.pdf", "report 2.pdf"},
        {"side files beside the next name too", {"report.pdf", "report 2.pdf.wkdownload"}, {}, "report.pdf",
         "report 3.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim.files.files.clear();
        sim.files.folders.clear();
        for (const auto& f : c.there) sim.files.addFile(std::string(userDownloads) + "/" + f);
        for (const auto& f : c.folders) sim.files.createDirectories(std::string(userDownloads) + "/" + f);

        auto download = plain("https://acme.example.net/files/x");
        EXPECT_EQ(destination(download, c.suggested), std::string(userDownloads) + "/" + c.lands);
        EXPECT_EQ(downloads->fileName(download->identity()), c.suggested.empty() ? "attachment" : c.suggested)
            << "the name taken has no number";
        for (const auto& f : c.there) EXPECT_TRUE(sim.files.files.contains(std::string(userDownloads) + "/" + f));
    }
}

TEST_F(DownloadsTest, TwoDownloadsOfOneNameAtOnceGetTwoFiles) {
    auto first = plain("https://acme.example.net/files/invoice.pdf");
    auto second = plain("https://acme.example.net/files/invoice.pdf");
    EXPECT_EQ(destination(first, "invoice.pdf"), std::string(userDownloads) + "/invoice.pdf");
    EXPECT_EQ(destination(second, "invoice.pdf"), std::string(userDownloads) + "/invoice 2.pdf");
}

TEST_F(DownloadsTest, AnAttachmentLandsInAFolderOfItsOwnWithoutNumber) {
    auto first = attachment("https://acme.example.net/mail/41/part/2");
    auto second = attachment("https://acme.example.net/mail/42/part/2");
    const auto a = destination(first, "quote.pdf");
    const auto b = destination(second, "quote.pdf");

    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, std::string(cache) + "/00000000-0000-4000-8000-000000000001/quote.pdf");
    EXPECT_EQ(*b, std::string(cache) + "/00000000-0000-4000-8000-000000000002/quote.pdf");
    EXPECT_EQ(downloads->openWhenDone(first->identity()), *a) << "the attachment's address is replaced by its file";
    EXPECT_EQ(downloads->landed(second->identity()), *b);
}

TEST_F(DownloadsTest, ADestinationThatCannotBeWrittenCancelsTheDownload) {
    sim.files.canCreate = false;
    auto download = attachment("https://acme.example.net/mail/41/part/2");
    EXPECT_EQ(destination(download, "quote.pdf"), std::nullopt);
    EXPECT_FALSE(downloads->landed(download->identity()));
    EXPECT_TRUE(sim.files.files.empty());

    download->fail();  // the engine ends a cancelled download as failed
    EXPECT_EQ(events(), std::vector<nlohmann::json>({{{"stage", "failed"}, {"name", "quote.pdf"}}}));
}

TEST_F(DownloadsTest, WhereNoFileCanBeMadeTheAttachmentsFolderGoesButTheUsersFolderStays) {
    sim.files.canCreateFiles = false;
    auto download = attachment("https://acme.example.net/mail/41/part/2");
    EXPECT_EQ(destination(download, "quote.pdf"), std::nullopt);
    for (const auto& folder : sim.files.folders) EXPECT_FALSE(folder.starts_with(std::string(cache) + "/")) << folder;

    sim.files.folders.insert(userDownloads);
    EXPECT_EQ(destination(plain("https://acme.example.net/files/a.pdf"), "a.pdf"), std::nullopt);
    EXPECT_TRUE(sim.files.folders.contains(userDownloads));
}

TEST_F(DownloadsTest, BadSuggestedNamesLandAsOnePlainFileInTheFolder) {
    struct Case {
        const char* name;
        std::string suggested;
        std::string lands;
    };
    const Case cases[] = {
        {"a path", "../../.bashrc", "_.._.bashrc"},
        {"the parent", "..", "attachment"},
        {"a hidden name", ".profile", "profile"},
        {"a backslash path", "..\\win\\a.exe", "_win_a.exe"},
        {"control characters", "a\nb\tc\x7f.pdf", "a_b_c_.pdf"},
        {"a right-to-left override", "invoice\u202Egpj.exe", "invoice_gpj.exe"},
        {"the name of another download's side file", "report.pdf.wkdownload", "report.pdf_wkdownload"},
        {"the name of another download's older side file", "report.pdf.wkdownload~", "report.pdf_wkdownload~"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto download = plain("https://acme.example.net/files/x");
        const auto path = destination(download, c.suggested);
        ASSERT_TRUE(path);
        EXPECT_EQ(*path, std::string(userDownloads) + "/" + c.lands);
    }
}

TEST_F(DownloadsTest, ANameThatIsARunningDownloadsSideFileLandsUnderAnotherName) {
    auto running = plain("https://acme.example.net/files/offer.pdf");
    const auto first = destination(running, "offer.pdf");
    ASSERT_TRUE(first);
    sim.files.addFile(*first + ".wkdownload");  // where the engine writes that download

    // Were it given that file, the first download's failure would take the second's file with it.
    auto second = plain("https://acme.example.net/files/x");
    EXPECT_EQ(destination(second, "offer.pdf.wkdownload"), std::string(userDownloads) + "/offer.pdf_wkdownload");
    EXPECT_EQ(downloads->fileName(second->identity()), "offer.pdf_wkdownload");
}

TEST_F(DownloadsTest, TheNameSearchEndsAfterAThousandNames) {
    sim.files.addFile(std::string(userDownloads) + "/scan.pdf");
    for (int n = 2; n <= 999; ++n) sim.files.addFile(std::string(userDownloads) + "/scan " + std::to_string(n) + ".pdf");
    EXPECT_EQ(destination(plain("https://acme.example.net/files/scan.pdf"), "scan.pdf"),
              std::string(userDownloads) + "/scan 1000.pdf");

    const std::size_t files = sim.files.files.size();
    auto download = plain("https://acme.example.net/files/scan.pdf");
    EXPECT_EQ(destination(download, "scan.pdf"), std::nullopt) << "the thousand-and-first name is not tried";
    EXPECT_EQ(sim.files.files.size(), files);
    EXPECT_FALSE(downloads->landed(download->identity()).has_value());
}

// ---- Marking ----

TEST_F(DownloadsTest, MarkingSaysWhereAFileCameFromAndWhetherItIsAMailAttachment) {
    struct Case {
        const char* name;
        std::optional<Url> source;
        Quarantine::Type type;
        std::optional<std::string> origin;
    };
    const Case cases[] = {
        {"an attachment part", Url::parse("https://acme.example.net/mail/part/7"), Quarantine::Type::emailAttachment,
         "https://acme.example.net/mail/part/7"},
        {"part in the middle", Url::parse("https://acme.example.net/x/part/7/a.pdf?download=1"),
         Quarantine::Type::emailAttachment, "https://acme.example.net/x/part/7/a.pdf?download=1"},
        {"no part", Url::parse("https://acme.example.net/files/partial.pdf"), Quarantine::Type::webDownload,
         "https://acme.example.net/files/partial.pdf"},
        {"part only in the query", Url::parse("https://acme.example.net/files/a?p=/part/"),
         Quarantine::Type::webDownload, "https://acme.example.net/files/a?p=/part/"},
        {"a user and password stay off the disk", Url::parse("https://agent:s3cret@acme.example.net:8443/files/a.pdf"),
         Quarantine::Type::webDownload, "https://acme.example.net:8443/files/a.pdf"},
        {"a user alone too", Url::parse("https://agent@acme.example.net/files/a.pdf?x=@"),
         Quarantine::Type::webDownload, "https://acme.example.net/files/a.pdf?x=@"},
        {"the fragment too", Url::parse("https://acme.example.net/files/a.pdf?x=1#token=abc"),
         Quarantine::Type::webDownload, "https://acme.example.net/files/a.pdf?x=1"},
        {"no source", std::nullopt, Quarantine::Type::webDownload, std::nullopt},
    };
    const std::string file = std::string(userDownloads) + "/a.pdf";
    sim.files.addFile(file);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(!c.origin || c.source) << "the case's address parses";
        EXPECT_TRUE(downloads->markDownloaded(file, c.source));
        const auto marks = sim.files.quarantine(file);
        ASSERT_TRUE(marks);
        EXPECT_EQ(marks->type, c.type);
        EXPECT_EQ(marks->agentName, "Brindlow");
        EXPECT_EQ(marks->agentBundleIdentifier, "com.example.Brindlow");
        EXPECT_EQ(marks->timeStamp, sim.loop.now());
        EXPECT_EQ(marks->origin, c.origin);
    }
}

TEST_F(DownloadsTest, MarkingFailsWhereTheFileSystemCannotHoldTheMarks) {
    const std::string file = std::string(userDownloads) + "/a.pdf";
    sim.files.addFile(file);
    sim.files.canQuarantine = false;
    EXPECT_FALSE(downloads->markDownloaded(file, Url::parse("https://acme.example.net/mail/part/7")));
    EXPECT_FALSE(downloads->markDownloaded(std::string(userDownloads) + "/gone.pdf", std::nullopt));
}

// ---- Page events ----

TEST_F(DownloadsTest, TheStartEventIsExactlyTheStageInEveryWindowOfThePage) {
    BRINDLOW_REQUIRE_NODE();
    downloads->fetch(*Url::parse("https://acme.example.net/mail/41/part/2"));
    ASSERT_EQ(shell.scripts.size(), 1U);
    EXPECT_EQ(test::eventsInFramePage(shell.scripts[0]),
              R"(top:file-download:{"stage":"start"}:1 one:file-download:{"stage":"start"}:2 )"
              R"(two:file-download:{"stage":"start"}:4)");
}

TEST_F(DownloadsTest, EventsCarryTheNameAndTheTruncatedPercentOnlyWhenTheSizeIsKnown) {
    struct Case {
        const char* name;
        std::int64_t total;
        double fraction;
        std::optional<int> percent;
    };
    const Case cases[] = {
        {"99.9 % is 99", 1000, 0.999, 99},
        {"done is 100", 1000, 1.0, 100},
        {"nothing yet", 1000, 0.0, 0},
        {"one byte counts as a size", 1, 0.5, 50},
        {"no length", -1, 0.5, std::nullopt},
        {"zero length", 0, 0.5, std::nullopt},
    };
    auto download = attachment("https://acme.example.net/mail/41/part/2");
    destination(download, "quote.pdf");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shell.scripts.clear();
        download->total = c.total;
        download->fraction = c.fraction;
        downloads->tellPage(DownloadStage::progress, download);
        nlohmann::json expected = {{"stage", "progress"}, {"name", "quote.pdf"}};
        if (c.percent) expected["percent"] = *c.percent;
        EXPECT_EQ(events(), std::vector<nlohmann::json>({expected}));
    }
}

TEST_F(DownloadsTest, ANameTheServerChoseReachesThePageAsJsonText) {
    auto download = attachment("https://acme.example.net/mail/41/part/2");
    destination(download, "\"}); alert(1); ({\".pdf");
    downloads->tellPage(DownloadStage::progress, download);
    EXPECT_EQ(events(), std::vector<nlohmann::json>({{{"stage", "progress"}, {"name", "\"}); alert(1); ({\".pdf"}}}));
}

TEST_F(DownloadsTest, TheProgressTimerTellsEveryRunningAttachmentEachSecond) {
    auto first = attachment("https://acme.example.net/mail/41/part/2");
    auto second = attachment("https://acme.example.net/mail/42/part/3");
    destination(first, "a.pdf");
    first->total = 200;
    first->fraction = 0.25;

    sim.loop.advance(0.9);
    EXPECT_TRUE(shell.scripts.empty());
    sim.loop.advance(0.1);
    EXPECT_EQ(events(), std::vector<nlohmann::json>({
                            {{"stage", "progress"}, {"name", "a.pdf"}, {"percent", 25}},
                            {{"stage", "progress"}, {"name", ""}},  // its file is not chosen yet
                        }));
    shell.scripts.clear();
    sim.loop.advance(1);
    EXPECT_EQ(shell.scripts.size(), 2U);
}

TEST_F(DownloadsTest, TheSameAttachmentAskedForAgainGetsAgainWithTheRunningOne) {
    const std::string part = "https://acme.example.net/mail/41/part/2";
    auto download = attachment(part);
    destination(download, "quote.pdf");
    download->total = 10;
    download->fraction = 0.5;

    downloads->fetch(*Url::parse(part));
    EXPECT_EQ(events(), std::vector<nlohmann::json>({{{"stage", "again"}, {"name", "quote.pdf"}, {"percent", 50}}}));
    EXPECT_EQ(shell.requests.size(), 1U);
}

// ---- Completion ----

TEST_F(DownloadsTest, AFinishedAttachmentSaysDoneAndLeavesNoEntries) {
    auto download = attachment("https://acme.example.net/mail/41/part/2");
    const auto path = destination(download, "notes.pdf");
    download->total = 10;
    download->fraction = 1;
    download->finish();

    EXPECT_EQ(events(), std::vector<nlohmann::json>({{{"stage", "done"}, {"name", "notes.pdf"}, {"percent", 100}}}));
    EXPECT_EQ(downloads->held(), 0U) << "nothing of it is held";
    EXPECT_EQ(downloads->fetchingCount(), 0U);
    EXPECT_TRUE(sim.files.quarantine(*path)) << "a finished file is marked";
}

TEST_F(DownloadsTest, AFinishedAttachmentOpensOnlyWhenItOpensByItselfAndWasMarked) {
    struct Case {
        const char* name;
        std::string file;
        bool marks;
        bool opened;
    };
    const Case cases[] = {
        {"a marked document opens", "notes.pdf", true, true},
        {"case does not matter", "Scan.JPG", true, true},
        {"an archive is shown", "data.zip", true, false},
        {"no extension is shown", "README", true, false},
        {"an unmarked document is shown", "notes.pdf", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim.opener.openedFiles.clear();
        sim.opener.revealed.clear();
        sim.files.canQuarantine = c.marks;
        auto download = attachment("https://acme.example.net/mail/41/part/" + c.file);
        const auto path = destination(download, c.file);
        ASSERT_TRUE(path);
        download->finish();
        EXPECT_EQ(sim.opener.openedFiles, c.opened ? std::vector<std::string>{*path} : std::vector<std::string>{});
        EXPECT_EQ(sim.opener.revealed, c.opened ? std::vector<std::string>{} : std::vector<std::string>{*path});
    }
}

TEST_F(DownloadsTest, ADocumentNoApplicationOpensIsShownInstead) {
    sim.opener.opensFiles = false;
    auto download = attachment("https://acme.example.net/mail/41/part/voice.mp3");
    const auto path = destination(download, "voice.mp3");
    ASSERT_TRUE(path);
    download->finish();
    EXPECT_EQ(sim.opener.openedFiles, std::vector<std::string>{*path});
    EXPECT_EQ(sim.opener.revealed, std::vector<std::string>{*path});
    EXPECT_EQ(events(), std::vector<nlohmann::json>({{{"stage", "done"}, {"name", "voice.mp3"}}}));
}

TEST_F(DownloadsTest, AFinishedPlainDownloadIsOnlyMarked) {
    auto download = plain("https://acme.example.net/files/notes.pdf");
    const auto path = destination(download, "notes.pdf");
    download->finish();

    ASSERT_TRUE(path);
    const auto marks = sim.files.quarantine(*path);
    ASSERT_TRUE(marks);
    EXPECT_EQ(marks->type, Quarantine::Type::webDownload);
    EXPECT_TRUE(shell.scripts.empty());
    EXPECT_TRUE(sim.opener.openedFiles.empty());
    EXPECT_TRUE(sim.opener.revealed.empty());
    EXPECT_EQ(downloads->held(), 0U) << "nothing of it is held";
    EXPECT_TRUE(sim.files.files.contains(*path)) << "plain downloads stay";
}

TEST_F(DownloadsTest, AFailedAttachmentSaysFailedAndLeavesNothing) {
    auto download = attachment("https://acme.example.net/mail/41/part/2");
    const auto path = destination(download, "quote.pdf");
    download->fail();

    EXPECT_EQ(events(), std::vector<nlohmann::json>({{{"stage", "failed"}, {"name", "quote.pdf"}}}));
    EXPECT_EQ(downloads->held(), 0U) << "nothing of it is held";
    EXPECT_EQ(downloads->fetchingCount(), 0U);
    EXPECT_FALSE(sim.files.exists(std::string(cache) + "/00000000-0000-4000-8000-000000000001"))
        << "the attachment's own folder goes";
    EXPECT_TRUE(sim.opener.revealed.empty());
    ASSERT_TRUE(path);
    EXPECT_FALSE(sim.files.quarantine(*path));
}

TEST_F(DownloadsTest, AFailedPlainDownloadTellsNobody) {
    auto download = plain("https://acme.example.net/files/a.zip");
    destination(download, "a.zip");
    download->fail();
    EXPECT_TRUE(shell.scripts.empty());
    EXPECT_EQ(downloads->held(), 0U) << "nothing of it is held";
    EXPECT_TRUE(sim.files.folders.contains(userDownloads)) << "the Downloads folder is never removed";
}

TEST_F(DownloadsTest, AFailedPlainDownloadTakesAwayOnlyItsOwnEmptyFile) {
    struct Case {
        const char* name;
        std::optional<std::uint64_t> meanwhile;  // another file put in its place, of that size
        std::uint64_t written;                   // what the engine wrote into it
        bool stays;
    };
    const Case cases[] = {
        {"the empty file made for it goes", std::nullopt, 0, false},
        {"a file the engine wrote into stays", std::nullopt, 4096, true},
        {"an empty file put in its place stays", 0, 0, true},
        {"a file put in its place stays", 10, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim.files.files.clear();
        auto download = plain("https://acme.example.net/files/report.zip");
        const auto path = destination(download, "report.zip");
        ASSERT_TRUE(path);
        if (c.meanwhile) sim.files.addFile(*path, *c.meanwhile);
        if (c.written > 0) sim.files.sizes[*path] = c.written;
        download->fail();
        EXPECT_EQ(sim.files.exists(*path), c.stays);
        EXPECT_TRUE(sim.files.folders.contains(userDownloads));
    }
}

TEST_F(DownloadsTest, AFailedPlainDownloadTakesAwayTheEnginesHalfWrittenSideFiles) {
    // As the engine leaves them when its network process dies in the middle of the download.
    for (const std::string_view ending : sideFileEndings) {
        SCOPED_TRACE(ending);
        sim.files.files.clear();
        auto download = plain("https://acme.example.net/files/report.zip");
        const auto path = destination(download, "report.zip");
        ASSERT_TRUE(path);
        sim.files.addFile(*path + std::string(ending), 8192);
        download->fail();
        EXPECT_FALSE(sim.files.exists(*path + std::string(ending)));
        EXPECT_FALSE(sim.files.exists(*path));
        EXPECT_TRUE(sim.files.folders.contains(userDownloads));
    }
}

TEST_F(DownloadsTest, AfterAFailedPlainDownloadTheNextTryTakesThePlainName) {
    auto failed = plain("https://acme.example.net/files/report.zip");
    EXPECT_EQ(destination(failed, "report.zip"), std::string(userDownloads) + "/report.zip");
    failed->fail();
    EXPECT_EQ(destination(plain("https://acme.example.net/files/report.zip"), "report.zip"),
              std::string(userDownloads) + "/report.zip");
}

TEST_F(DownloadsTest, AnAttachmentCanBeAskedForAgainOnceItEnded) {
    const std::string part = "https://acme.example.net/mail/41/part/2";
    attachment(part)->fail();
    shell.scripts.clear();
    downloads->fetch(*Url::parse(part));
    EXPECT_EQ(shell.requests.size(), 2U);
    EXPECT_EQ(events(), std::vector<nlohmann::json>({{{"stage", "start"}}}));
}

// ---- The progress timer ----

TEST_F(DownloadsTest, TheProgressTimerRunsOnlyWhileAttachmentsRun) {
    auto first = attachment("https://acme.example.net/mail/41/part/2");
    attachment("https://acme.example.net/mail/42/part/2")->finish();
    ASSERT_EQ(progressTimers(), 1U) << "one timer for every attachment";
    EXPECT_EQ(sim.loop.scheduled()[0].interval, 1.0);
    EXPECT_TRUE(sim.loop.scheduled()[0].repeats);

    first->finish();
    EXPECT_EQ(sim.loop.liveTimers(), 1U) << "it stops at its next firing, not before";
    shell.scripts.clear();
    sim.loop.advance(1);
    EXPECT_EQ(sim.loop.liveTimers(), 0U);
    EXPECT_FALSE(downloads->progressRuns());
    EXPECT_TRUE(shell.scripts.empty());

    attachment("https://acme.example.net/mail/43/part/2");
    EXPECT_EQ(progressTimers(), 2U) << "the next attachment makes a new timer";
    EXPECT_EQ(liveProgressTimers(), 1U);
}

TEST_F(DownloadsTest, APlainDownloadStartsNoProgressTimer) {
    plain("https://acme.example.net/files/a.zip");
    EXPECT_EQ(progressTimers(), 0U);
    EXPECT_FALSE(downloads->progressRuns());
}

TEST_F(DownloadsTest, TheTimerDoesNothingOnceTheDownloadsAreGone) {
    attachment("https://acme.example.net/mail/41/part/2");
    downloads.reset();
    sim.loop.advance(5);
    EXPECT_TRUE(shell.scripts.empty());
    EXPECT_EQ(sim.loop.liveTimers(), 0U);
}

// ---- Stalls ----

TEST_F(DownloadsTest, AnAttachmentThatReceivesNothingForAMinuteFailsAndLeavesNothing) {
    auto download = attachment("https://acme.example.net/mail/41/part/2");
    const auto path = destination(download, "quote.pdf");
    ASSERT_TRUE(path);
    download->received = 4096;  // then nothing more
    sim.loop.advance(5);
    shell.scripts.clear();

    sim.loop.advance(59.9);
    EXPECT_FALSE(download->cancelled);
    sim.loop.advance(0.1);
    EXPECT_TRUE(download->cancelled) << "a minute after its last byte was seen";
    std::vector<nlohmann::json> failed;
    for (const auto& e : events())
        if (e["stage"] != "progress") failed.push_back(e);
    EXPECT_EQ(failed, std::vector<nlohmann::json>({{{"stage", "failed"}, {"name", "quote.pdf"}}}));
    EXPECT_FALSE(sim.files.exists(parentFolder(*path))) << "the attachment's own folder goes";
    EXPECT_EQ(downloads->fetchingCount(), 0U);
    EXPECT_EQ(downloads->held(), 0U) << "nothing of it is held";

    shell.scripts.clear();
    download->finish();  // whatever the engine says afterwards comes to nothing
    download->fail();
    EXPECT_TRUE(shell.scripts.empty());
    EXPECT_TRUE(sim.opener.revealed.empty());
    sim.loop.advance(1);
    EXPECT_EQ(sim.loop.liveTimers(), 0U) << "no timer runs on for it";
}

TEST_F(DownloadsTest, ADownloadThatKeepsReceivingNeverStalls) {
    struct Case {
        const char* name;
        bool attachment;
    };
    for (const Case c : {Case{"an attachment", true}, Case{"a plain download", false}}) {
        SCOPED_TRACE(c.name);
        auto download = c.attachment ? attachment("https://acme.example.net/mail/41/part/2")
                                     : plain("https://acme.example.net/files/big.iso");
        destination(download, "big.iso");
        for (int minute = 0; minute < 10; ++minute) {
            sim.loop.advance(55);
            download->received += 1;  // a trickle, but something
        }
        EXPECT_FALSE(download->cancelled);
        download->finish();
    }
}

TEST_F(DownloadsTest, AStalledPlainDownloadFailsAndTakesAwayItsEmptyFile) {
    auto download = plain("https://acme.example.net/files/big.iso");
    const auto path = destination(download, "big.iso");
    ASSERT_TRUE(path);
    sim.loop.advance(60);
    EXPECT_TRUE(download->cancelled);
    EXPECT_FALSE(sim.files.exists(*path));
    EXPECT_EQ(downloads->held(), 0U) << "nothing of it is held";
    EXPECT_TRUE(shell.scripts.empty()) << "a plain download tells the page nothing";
    EXPECT_EQ(sim.loop.liveTimers(), 0U);
}

TEST_F(DownloadsTest, OneWatchLooksAtEveryRunningDownloadAndStopsWithTheLast) {
    auto a = plain("https://acme.example.net/files/a.zip");
    auto b = plain("https://acme.example.net/files/b.zip");
    EXPECT_EQ(sim.loop.liveTimers(), 1U);
    a->finish();
    EXPECT_EQ(sim.loop.liveTimers(), 1U);
    b->fail();
    EXPECT_EQ(sim.loop.liveTimers(), 0U);
}

}  // namespace
}  // namespace brindlow::test
