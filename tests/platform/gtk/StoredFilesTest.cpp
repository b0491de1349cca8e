/*
 * Checks code that keeps its state in files, and code that reads paths and lengths, against a real
 * file system. Where a test touches the disk it makes its own TempFolder and hands paths inside it
 * to the code under test, so tests share no state and need no order. Starting conditions are built
 * with plain GLib and POSIX calls, and results are often read back the same way, so a class is not
 * merely compared with itself. Steps the rest of a test depends on are asserted and end it on
 * failure; the other checks let it go on and report more.
 */
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "platform/gtk/AutostartLoginItem.h"
#include "platform/gtk/EngineDownload.h"
#include "platform/gtk/ExecutablePath.h"
#include "platform/gtk/KeyFileUserDefaults.h"
#include "platform/gtk/LocalFiles.h"
#include "platform/gtk/Owned.h"
#include "platform/gtk/Ref.h"
#include "platform/gtk/WindowFrames.h"
#include "UnderCi.h"

namespace brindlow::gtk {
namespace {

// A fresh folder for one test, removed with everything in it afterwards.
class TempFolder {
public:
    // GLib replaces the six X with characters that make the name unique, so tests running side by
    // side do not meet in one folder.
    TempFolder() : path_(takeString(g_dir_make_tmp("brindlow-gtk-XXXXXX", nullptr))) {}
    // Links inside the folder are removed as links, which a test below checks, so a test may link
    // to things elsewhere. The result is ignored.
    ~TempFolder() { LocalFiles().removeTree(path_); }
    // Only joins the path and creates nothing. The name may hold slashes, and then the parent
    // folders are missing until the test or the code under test makes them.
    std::string file(const char* name) const { return takeString(g_build_filename(path_.c_str(), name, nullptr)); }

private:
    std::string path_;
};

TEST(KeyFileUserDefaults, ValuesKeepTheirTypeAndSurviveARestart) {
    TempFolder folder;
    // Neither "config" nor "brindlow" exists yet, so the first write has to make both folders.
    const std::string path = folder.file("config/brindlow/defaults.ini");
    {
        // This object is gone at the end of the block, so what the next one reads can only have
        // come from the file.
        KeyFileUserDefaults defaults(path);
        defaults.setBoolean("loginAsked", true);
        defaults.setNumber("swapWait", 15.5);
        // A line break, an equals sign and brackets all mean something in a key file, so this text
        // comes back whole only if it is escaped on the way in.
        defaults.setString("ownerKey", "line one\nline two = [x]");
    }
    KeyFileUserDefaults again(path);
    EXPECT_EQ(again.boolean("loginAsked"), true);
    EXPECT_EQ(again.number("swapWait"), 15.5);
    EXPECT_EQ(again.string("ownerKey"), "line one\nline two = [x]");
    // Reading a value as another type gives nothing, not a conversion: the stored true is not
    // handed out as a text, nor 15.5 as a boolean. A key that was not set gives nothing either.
    EXPECT_EQ(again.string("loginAsked"), std::nullopt);
    EXPECT_EQ(again.boolean("swapWait"), std::nullopt);
    EXPECT_EQ(again.number("updateToldFor"), std::nullopt);

    // Setting a key again replaces its type along with its value, so the old number must not
    // linger under the same name.
    again.setString("swapWait", "now a text");
    EXPECT_EQ(again.number("swapWait"), std::nullopt);
    // A third object reads the file while the second is still alive, so the write must have
    // reached the disk by itself and not wait for a destructor.
    EXPECT_EQ(KeyFileUserDefaults(path).string("swapWait"), "now a text");
}

TEST(WindowFrames, SizeAndMaximizedComeBackByName) {
    TempFolder folder;
    WindowFrames frames(folder.file("state/windows.ini"));
    // Nothing was saved yet and the file does not exist: that is no frame, not an error.
    EXPECT_EQ(frames.load("Brindlow"), std::nullopt);
    frames.save("Brindlow", WindowFrame{1000, 700, true});
    frames.save("Other", WindowFrame{500, 400, false});
    EXPECT_EQ(frames.load("Brindlow"), (WindowFrame{1000, 700, true}));
    EXPECT_EQ(frames.load("Other"), (WindowFrame{500, 400, false}));
    // A width of 0 is no usable window. The test does not care whether saving or loading drops it,
    // only that it does not come back.
    frames.save("Broken", WindowFrame{0, 700, false});
    EXPECT_EQ(frames.load("Broken"), std::nullopt);
}

TEST(AutostartLoginItem, RegisteringTwiceAndUnregisteringTwiceAreHarmless) {
    TempFolder folder;
    // The "autostart" folder does not exist yet, so the first registration has to make it.
    AutostartLoginItem item(folder.file("autostart/com.example.Brindlow.desktop"), "/usr/bin/brindlow");
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    EXPECT_TRUE(item.registerApp());
    EXPECT_TRUE(item.registerApp());
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    EXPECT_TRUE(item.unregisterApp());
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    // With no entry left, unregistering still counts as success, since the wanted state is already
    // reached.
    EXPECT_TRUE(item.unregisterApp());
}

// The status comes from the entry's content, not from the file being there. Hidden=true outweighs
// everything else; a missing switch leaves the entry on; a switch that is present must read
// exactly true, so "no" counts as off.
TEST(AutostartLoginItem, TheStatusIsWhatTheSessionWillDoWithTheEntry) {
    struct Case {
        const char* name;
        const char* extra;
        LoginItemStatus status;
    };
    const Case cases[] = {
        {"plain entry", "", LoginItemStatus::enabled},
        {"marked hidden", "Hidden=true\n", LoginItemStatus::notRegistered},
        {"switched off by the desktop's settings", "X-GNOME-Autostart-enabled=false\n", LoginItemStatus::notRegistered},
        {"switched on", "X-GNOME-Autostart-enabled=true\n", LoginItemStatus::enabled},
        {"a value the session does not read as true", "X-GNOME-Autostart-enabled=no\n", LoginItemStatus::notRegistered},
        {"hidden though switched on", "Hidden=true\nX-GNOME-Autostart-enabled=true\n", LoginItemStatus::notRegistered},
        {"not hidden", "Hidden=false\n", LoginItemStatus::enabled},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so no case can read the entry of the one before.
        TempFolder folder;
        const std::string path = folder.file("entry.desktop");
        const std::string text = std::string("[Desktop Entry]\nType=Application\nName=Brindlow\nExec=brindlow\n") + c.extra;
        // A length of -1 lets GLib measure the text up to its closing nul; that suits text, not
        // binary data.
        ASSERT_TRUE(g_file_set_contents(path.c_str(), text.c_str(), -1, nullptr)) << c.name;
        EXPECT_EQ(AutostartLoginItem(path, "/usr/bin/brindlow").status(), c.status) << c.name;
    }
}

TEST(AutostartLoginItem, TurningOnAnEntryTheDesktopSwitchedOffTurnsItOn) {
    TempFolder folder;
    const std::string path = folder.file("autostart/com.example.Brindlow.desktop");
    AutostartLoginItem item(path, "/usr/bin/brindlow");
    ASSERT_TRUE(item.registerApp());
    std::string text = autostartEntry("/usr/bin/brindlow");
    // 30 is the length of "X-GNOME-Autostart-enabled=true". Should the entry stop holding that
    // line, find gives npos and replace throws, so the test cannot pass without having switched
    // anything off.
    text.replace(text.find("X-GNOME-Autostart-enabled=true"), 30, "X-GNOME-Autostart-enabled=false");
    ASSERT_TRUE(g_file_set_contents(path.c_str(), text.c_str(), -1, nullptr));
    ASSERT_EQ(item.status(), LoginItemStatus::notRegistered);
    // The file is already there, so registering must look at what it says and write it again;
    // stopping at "it exists" would leave the entry off.
    EXPECT_TRUE(item.registerApp());
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
}

// Makes the parent folders, the file and its permissions, and gives false at the first step that
// fails. The mode is set last because a search of the PATH passes over files that may not be
// executed.
bool writeProgram(const std::string& path) {
    const std::string folder = takeString(g_path_get_dirname(path.c_str()));
    return g_mkdir_with_parents(folder.c_str(), 0755) == 0 && g_file_set_contents(path.c_str(), "#!/bin/sh\n", -1, nullptr) &&
           g_chmod(path.c_str(), 0755) == 0;
}

// The bare name is used only if the first program of that name on the PATH is this same file;
// otherwise the entry gets the full path. A bare name that led to another program would start the
// wrong one at login.
TEST(AutostartLoginItem, TheEntryNamesTheProgramWhereThePathFindsThisVeryExecutable) {
    TempFolder folder;
    const std::string installed = folder.file("usr/bin/brindlow");
    const std::string other = folder.file("opt/bin/brindlow");
    const std::string link = folder.file("link/brindlow");
    ASSERT_TRUE(writeProgram(installed));
    ASSERT_TRUE(writeProgram(other));
    ASSERT_EQ(g_mkdir_with_parents(folder.file("link").c_str(), 0755), 0);
    // The link has another path but leads to the same file, so comparing the two paths as text
    // would not be enough.
    ASSERT_EQ(symlink(installed.c_str(), link.c_str()), 0);
    ASSERT_EQ(g_mkdir_with_parents(folder.file("empty").c_str(), 0755), 0);
    struct Case {
        const char* name;
        std::string searchPath;
        std::string program;
    };
    const Case cases[] = {
        {"first on the PATH", folder.file("empty") + ":" + folder.file("usr/bin"), "brindlow"},
        {"on the PATH through a link", folder.file("link"), "brindlow"},
        {"another program of the name comes first", folder.file("opt/bin") + ":" + folder.file("usr/bin"), installed},
        {"not on the PATH", folder.file("empty") + ":/nonexistent", installed},
        {"a relative PATH entry is no place to start from", "usr/bin", installed},
        {"no PATH", "", installed},
    };
    // The search path is passed in, so the cases leave the PATH of the test process alone.
    for (const Case& c : cases) EXPECT_EQ(autostartProgram(installed, c.searchPath), c.program) << c.name;
}

// A session ignores a desktop entry whose TryExec program cannot be found, so an entry left behind
// by a removed program does no more than lie there.
TEST(AutostartLoginItem, AnEntryByNameStartsThatNameAndIsSkippedOnceItIsGone) {
    const std::string text = autostartEntry("brindlow");
    auto file = Ref<GKeyFile>::adopt(g_key_file_new());
    // Parsing the text with GLib also shows that it is a well-formed key file, which comparing
    // strings would not.
    ASSERT_TRUE(g_key_file_load_from_data(file.get(), text.c_str(), text.size(), G_KEY_FILE_NONE, nullptr));
    EXPECT_EQ(takeString(g_key_file_get_string(file.get(), "Desktop Entry", "Exec", nullptr)), "brindlow");
    EXPECT_EQ(takeString(g_key_file_get_string(file.get(), "Desktop Entry", "TryExec", nullptr)), "brindlow");
}

// Copies a binary through memory. The size is passed on explicitly because a program holds nul
// bytes, and a length of -1 would cut the copy at the first one.
bool copyProgram(const std::string& from, const std::string& to) {
    gchar* bytes = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(from.c_str(), &bytes, &size, nullptr)) return false;
    const std::string owned(bytes, size);
    g_free(bytes);
    return g_file_set_contents(to.c_str(), owned.data(), static_cast<gssize>(size), nullptr) && g_chmod(to.c_str(), 0755) == 0;
}

TEST(ExecutablePath, AfterAnUpgradeReplacedTheRunningBinaryItIsTheNewOneAtThePath) {
    TempFolder folder;
    const std::string binary = folder.file("brindlow");
    // A copy of a program that simply waits: it can be replaced while it runs without touching the
    // system's own.
    ASSERT_TRUE(copyProgram("/bin/sleep", binary));
    const char* argv[] = {binary.c_str(), "30", nullptr};
    GPid pid = 0;
    // The child is not reaped by GLib, so its pid stays ours until waitpid below. The call reports
    // a failed exec, so once it succeeds the link in /proc already names the copy.
    ASSERT_TRUE(g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                              &pid, nullptr));
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    EXPECT_EQ(executableBehind(link), binary);

    // As a package manager does it: the new file is renamed over the old one.
    const std::string upgraded = folder.file("brindlow.new");
    ASSERT_TRUE(copyProgram("/bin/sleep", upgraded));
    // The path now leads to the new file while the process keeps running the old one, which has no
    // name left. The kernel then adds " (deleted)" to the link, as the next line makes sure before
    // the code under test is asked.
    ASSERT_EQ(g_rename(upgraded.c_str(), binary.c_str()), 0);
    EXPECT_EQ(takeString(g_file_read_link(link.c_str(), nullptr)), binary + " (deleted)");
    EXPECT_EQ(executableBehind(link), binary);

    // The program would wait for up to 30 seconds; it is ended and collected here so that no
    // process stays behind.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    g_spawn_close_pid(pid);
}

// The kernel's suffix can also be part of a real name. Here the file the link names exists, so
// cutting the suffix on sight would give a path with nothing there.
TEST(ExecutablePath, ABinaryNamedWithTheSuffixKeepsItsName) {
    TempFolder folder;
    const std::string binary = folder.file("brindlow (deleted)");
    ASSERT_TRUE(g_file_set_contents(binary.c_str(), "#!/bin/sh\n", -1, nullptr));
    const std::string link = folder.file("exe");
    ASSERT_EQ(symlink(binary.c_str(), link.c_str()), 0);
    EXPECT_EQ(executableBehind(link), binary);
    // A link that cannot be read gives an empty path.
    EXPECT_EQ(executableBehind(folder.file("no-link")), "");
}

TEST(LocalFiles, RemoveTreeTakesFoldersButNotWhatLinksPointTo) {
    TempFolder folder;
    LocalFiles files;
    const std::string outside = folder.file("outside");
    ASSERT_TRUE(files.createDirectories(outside));
    ASSERT_TRUE(g_file_set_contents(folder.file("outside/keep.txt").c_str(), "keep", -1, nullptr));
    const std::string tree = folder.file("tree/a/b");
    ASSERT_TRUE(files.createDirectories(tree));
    ASSERT_TRUE(g_file_set_contents(folder.file("tree/a/b/file.txt").c_str(), "x", -1, nullptr));
    // Were this link followed, removing the tree would empty the folder outside it, and keep.txt
    // would be gone.
    ASSERT_EQ(symlink(outside.c_str(), folder.file("tree/link").c_str()), 0);

    EXPECT_TRUE(files.removeTree(folder.file("tree")));
    EXPECT_FALSE(files.exists(folder.file("tree")));
    EXPECT_TRUE(files.exists(folder.file("outside/keep.txt")));
    // False both for a tree that is already gone and for a relative path, whose meaning would hang
    // on the working folder.
    EXPECT_FALSE(files.removeTree(folder.file("tree")));
    EXPECT_FALSE(files.removeTree("relative/path"));
}

TEST(LocalFiles, QuarantineIsReadBackOrFailsCleanly) {
    TempFolder folder;
    LocalFiles files;
    const std::string path = folder.file("file.pdf");
    ASSERT_TRUE(g_file_set_contents(path.c_str(), "%PDF", -1, nullptr));
    const Quarantine quarantine{Quarantine::Type::webDownload, "Brindlow", "com.example.Brindlow", Instant{1.0},
                                "https://acme.example.net/file.pdf"};
    // Some file systems have no user attributes: then it is a failure, not a crash. Under CI the round
    // trip must run, so a folder without them fails there.
    if (!files.setQuarantine(path, quarantine)) {
        // FAIL leaves the test, so the skip below is reached only outside CI.
        if (test::underCi()) FAIL() << "no extended attributes in the temporary folder; give CI one that has them";
        GTEST_SKIP() << "no extended attributes here";
    }
    // The whole value is compared, so every part of it has to survive the trip.
    EXPECT_EQ(files.quarantine(path), quarantine);
    // A missing file is a failure to write and nothing to read; no file is made and no empty
    // quarantine is made up.
    EXPECT_FALSE(files.setQuarantine(folder.file("missing"), quarantine));
    EXPECT_EQ(files.quarantine(folder.file("missing")), std::nullopt);
}

TEST(LocalFiles, ANewFileIsMadeOnlyWhereNothingIs) {
    TempFolder folder;
    LocalFiles files;
    const std::string path = folder.file("report.pdf");
    EXPECT_EQ(files.createNewFile(path).outcome, NewFile::Outcome::made);
    EXPECT_TRUE(files.exists(path));
    // Taken even though the file is the one just made: a second call never reuses it.
    EXPECT_EQ(files.createNewFile(path).outcome, NewFile::Outcome::taken);

    ASSERT_TRUE(g_file_set_contents(folder.file("target.txt").c_str(), "the user's", -1, nullptr));
    ASSERT_EQ(symlink(folder.file("target.txt").c_str(), folder.file("link.txt").c_str()), 0);
    // A check that follows links would find nothing here, and creating through the link would make
    // "nowhere". The name itself is in use, which is what counts.
    ASSERT_EQ(symlink(folder.file("nowhere").c_str(), folder.file("dangling.txt").c_str()), 0);
    EXPECT_EQ(files.createNewFile(folder.file("link.txt")).outcome, NewFile::Outcome::taken);
    EXPECT_EQ(files.createNewFile(folder.file("dangling.txt")).outcome, NewFile::Outcome::taken);
    EXPECT_FALSE(files.exists(folder.file("nowhere"))) << "a dangling link is not followed";
    gchar* text = nullptr;
    // Reading the target shows that the attempt through the link neither emptied nor changed it.
    ASSERT_TRUE(g_file_get_contents(folder.file("target.txt").c_str(), &text, nullptr, nullptr));
    EXPECT_STREQ(GCharPtr(text).get(), "the user's");

    ASSERT_TRUE(files.createDirectories(folder.file("a folder")));
    EXPECT_EQ(files.createNewFile(folder.file("a folder")).outcome, NewFile::Outcome::taken);
    // A missing parent, or a file where a folder should be, is failed and not taken: another name
    // in the same place would fare no better.
    EXPECT_EQ(files.createNewFile(folder.file("missing/report.pdf")).outcome, NewFile::Outcome::failed);
    EXPECT_EQ(files.createNewFile(folder.file("report.pdf/inside")).outcome, NewFile::Outcome::failed);
}

TEST(LocalFiles, OnlyTheEmptyFileMadeIsRemovedAgain) {
    TempFolder folder;
    LocalFiles files;
    const std::string path = folder.file("report.zip");
    const struct {
        const char* name;
        // Runs between making the file and removing it, and stands for what others may do to the
        // path in that time.
        std::function<void()> meanwhile;
        bool removed;
    } cases[] = {
        {"still the empty file made", [] {}, true},
        {"written into", [&] { std::ofstream(path, std::ios::app) << "data"; }, false},
        // Saved beside it and moved over it, as programs save: a file of its own, though empty too.
        {"another empty file in its place", [&] {
             ASSERT_TRUE(g_file_set_contents(folder.file("other").c_str(), "", 0, nullptr));
             // The rename puts a different file under the same name, so being empty is not enough:
             // the identity from createNewFile has to decide.
             ASSERT_EQ(g_rename(folder.file("other").c_str(), path.c_str()), 0);
         }, false},
        {"a link in its place", [&] {
             ASSERT_EQ(g_unlink(path.c_str()), 0);
             ASSERT_EQ(symlink(folder.file("elsewhere").c_str(), path.c_str()), 0);
         }, false},
        {"a folder in its place", [&] {
             ASSERT_EQ(g_unlink(path.c_str()), 0);
             ASSERT_TRUE(files.createDirectories(path));
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases that refuse the removal leave a file, a link or a folder at the path, and
        // createNewFile would then answer taken. On the first round there is nothing to remove.
        files.removeTree(path);
        const NewFile made = files.createNewFile(path);
        ASSERT_EQ(made.outcome, NewFile::Outcome::made);
        c.meanwhile();
        EXPECT_EQ(files.removeEmptyFile(path, made.identity), c.removed);
        // The link of one case points to nothing, so asking whether the path exists may miss it;
        // the link itself is asked for as well.
        EXPECT_EQ(files.exists(path) || g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK), !c.removed);
    }
    EXPECT_FALSE(files.removeEmptyFile(folder.file("missing"), FileIdentity{}));
}

TEST(EngineDownload, TheAnnouncedLengthTellsACutOffBodyEvenWhenItCameEncoded) {
    // The announced length counts encoded bytes, the received one decoded bytes, so an encoded
    // body may fall short by gzip's overhead alone. For 100,000,000 bytes that is 1526 stored
    // blocks at 5 bytes, 7630, plus 18 for header and trailer. 65574 against 65536 lacks 38 bytes
    // and is whole; against 32767 it lacks 32807 and is cut.
    const struct {
        const char* name;
        // 0 stands for no announced length, and then no body can be called cut.
        std::uint64_t announced;
        std::uint64_t received;
        bool encoded;
        bool cut;
    } cases[] = {
        {"a whole plain body", 65536, 65536, false, false},
        {"a plain body cut short", 65536, 30000, false, true},
        {"one byte short", 65536, 65535, false, true},
        {"no length announced", 0, 30000, false, false},
        {"no length, encoded", 0, 30000, true, false},
        {"a whole incompressible body grows a little in gzip", 65574, 65536, true, false},
        {"a whole compressible body shrinks", 189, 72000, true, false},
        {"an incompressible body cut half-way", 65574, 32767, true, true},
        {"a large body grown by gzip's stored blocks", 100'000'000 + 7'630 + 18, 100'000'000, true, false},
        {"a compressible body cut short cannot be told", 189, 28135, true, false},
        {"an empty encoded body", 20, 0, true, false},
    };
    for (const auto& c : cases) EXPECT_EQ(cutShort(c.announced, c.received, c.encoded), c.cut) << c.name;
}

TEST(EngineDownload, TheEngineWritesOnlyOverAnEmptyFileOfOursWithNothingBesideIt) {
    TempFolder folder;
    const std::string ours = folder.file("ours.pdf");
    ASSERT_TRUE(g_file_set_contents(ours.c_str(), "", 0, nullptr));
    EXPECT_TRUE(engineMayWrite(ours));

    ASSERT_TRUE(g_file_set_contents(folder.file("user.pdf").c_str(), "data", -1, nullptr));
    // The target is the very file accepted above, so the link alone makes the difference.
    ASSERT_EQ(symlink(ours.c_str(), folder.file("link.pdf").c_str()), 0);
    ASSERT_TRUE(LocalFiles().createDirectories(folder.file("folder.pdf")));
    // The file itself is empty and would be accepted; only the neighbour holding the user's text
    // turns the answer to no. The next pair does the same with a trailing "~".
    ASSERT_TRUE(g_file_set_contents(folder.file("beside.pdf").c_str(), "", 0, nullptr));
    ASSERT_TRUE(g_file_set_contents(folder.file("beside.pdf.wkdownload").c_str(), "the user's", -1, nullptr));
    ASSERT_TRUE(g_file_set_contents(folder.file("backup.pdf").c_str(), "", 0, nullptr));
    ASSERT_TRUE(g_file_set_contents(folder.file("backup.pdf.wkdownload~").c_str(), "the user's", -1, nullptr));
    const struct {
        const char* name;
        std::string path;
    } refused[] = {
        {"a file with data", folder.file("user.pdf")},
        {"a link to an empty file", folder.file("link.pdf")},
        {"a folder", folder.file("folder.pdf")},
        {"nothing there", folder.file("missing.pdf")},
        {"a relative path", "ours.pdf"},
        {"the engine's side file beside it", folder.file("beside.pdf")},
        {"the side file's backup beside it", folder.file("backup.pdf")},
    };
    for (const auto& c : refused) EXPECT_FALSE(engineMayWrite(c.path)) << c.name;
}

}  // namespace
}  // namespace brindlow::gtk
