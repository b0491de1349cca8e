/*
 * Drives a simulated page's script dialogs, file choosers and capture requests, then checks both
 * what the main window shows and what the page hears back. Each dialog or chooser call yields a
 * pair: panel.taken says whether the view took the request, and answer counts the replies in times
 * and holds the reply in value. A sheet waits in window().sheets until pressButton or choose ends
 * it, and only then is the page answered. The loops share one window, so every case must end its
 * own sheets before the next one counts them.
 */
#include <gtest/gtest.h>

#include "web/MainViewFixture.h"

namespace brindlow::test {
namespace {

using PagePanels = MainView;

// The order is part of what is tested: index 0 is OK and index 1 is Cancel, and the button numbers
// in the case tables rely on that.
const std::vector<std::string> okCancel = {"OK", "Cancel"};

// The empty button list leaves the window to its default button, which is still pressed as index
// 0. The answer must stay open while the sheet is up, and counting replies instead of testing a
// flag also catches a second one.
TEST_F(PagePanels, AlertIsASheetWithTheDefaultButtonAndAnswersWhenItEnds) {
    auto [panel, answer] = page().alert("Saved.", sim::subFrame("https", "elsewhere.example.org"));
    EXPECT_TRUE(panel.taken);
    ASSERT_EQ(window().sheets.size(), 1U);
    EXPECT_EQ(window().sheets[0].alert.message, "Saved.");
    EXPECT_TRUE(window().sheets[0].alert.buttons.empty());
    EXPECT_FALSE(answer->answered);

    window().pressButton(0);
    EXPECT_EQ(answer->times, 1);
}

// The button is an index into the sheet's button list, and nullopt stands for a sheet dismissed
// with no button pressed. The leave-page test uses the same type, with Leave at index 0 and Stay
// at index 1.
struct ConfirmCase {
    const char* name;
    std::optional<std::size_t> button;
    bool answer;
};

TEST_F(PagePanels, ConfirmIsTrueOnlyForOK) {
    const ConfirmCase cases[] = {
        {"OK (Return)", 0, true},
        {"Cancel", 1, false},
        {"dismissed (Escape)", std::nullopt, false},
    };
    for (const auto& c : cases) {
        auto [panel, answer] = page().confirm("Delete?");
        EXPECT_TRUE(panel.taken) << c.name;
        ASSERT_EQ(window().sheets.size(), 1U) << c.name;
        EXPECT_EQ(window().sheets[0].alert.message, "Delete?") << c.name;
        EXPECT_EQ(window().sheets[0].alert.buttons, okCancel) << c.name;
        // Ending the sheet also has to take it off the list, or the next case would find two
        // sheets and stop at the size check.
        window().pressButton(c.button);
        EXPECT_EQ(answer->times, 1) << c.name;
        EXPECT_EQ(answer->value, c.answer) << c.name;
    }
}

// Only index 0 answers true. Staying and dismissing both answer false, so Escape can never throw
// away the user's changes.
TEST_F(PagePanels, LeavingAPageThatAsksIsASheetThatLeavesOnlyOnLeave) {
    const ConfirmCase cases[] = {
        {"Leave (Return)", 0, true},
        {"Stay", 1, false},
        {"dismissed (Escape)", std::nullopt, false},
    };
    for (const auto& c : cases) {
        auto [panel, answer] = page().beforeUnload(sim::mainFrame("https", "app.example.com"));
        EXPECT_TRUE(panel.taken) << c.name;
        ASSERT_EQ(window().sheets.size(), 1U) << c.name;
        EXPECT_EQ(window().sheets[0].alert.message, "Leave this page?") << c.name;
        EXPECT_EQ(window().sheets[0].alert.informative, "Changes you made may not be saved.") << c.name;
        EXPECT_EQ(window().sheets[0].alert.buttons, (std::vector<std::string>{"Leave", "Stay"})) << c.name;
        EXPECT_FALSE(answer->answered) << c.name;
        window().pressButton(c.button);
        EXPECT_EQ(answer->times, 1) << c.name;
        EXPECT_EQ(answer->value, c.answer) << c.name;
    }
}

// The empty optionals differ in meaning. No defaultText means the page offered none and the field
// starts empty, no typed means the field is left as shown, and no answer means the page gets
// nothing, which is distinct from getting empty text.
struct PromptCase {
    const char* name;
    std::optional<std::string> defaultText;
    std::string shownText;
    std::optional<std::size_t> button;
    std::optional<std::string> typed;
    std::optional<std::string> answer;
};

// OK answers whatever the field holds at that moment: "Draft" if untouched, "Final" once that is
// typed over it. In the Cancel case "Final" is typed too, yet the answer is none, so typed text
// must not leak out through the other button.
TEST_F(PagePanels, PromptAnswersTheFieldOnOKAndNoneOtherwise) {
    const PromptCase cases[] = {
        {"default text kept", "Draft", "Draft", 0, std::nullopt, "Draft"},
        {"typed text", "Draft", "Draft", 0, "Final", "Final"},
        {"empty field on OK is empty text", std::nullopt, "", 0, std::nullopt, ""},
        {"Cancel", "Draft", "Draft", 1, "Final", std::nullopt},
        {"dismissed", std::nullopt, "", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto [panel, answer] = page().prompt("Name?", c.defaultText);
        EXPECT_TRUE(panel.taken) << c.name;
        ASSERT_EQ(window().sheets.size(), 1U) << c.name;
        // This refers into the sheet list, so it has to be read before pressButton ends the sheet.
        const TextPromptSheet& sheet = window().sheets[0].prompt;
        EXPECT_EQ(sheet.message, "Name?") << c.name;
        EXPECT_EQ(sheet.text, c.shownText) << c.name;
        EXPECT_EQ(sheet.fieldWidth, 320) << c.name;
        EXPECT_EQ(sheet.fieldHeight, 24) << c.name;
        EXPECT_EQ(sheet.buttons, okCancel) << c.name;
        window().pressButton(c.button, c.typed);
        EXPECT_EQ(answer->times, 1) << c.name;
        EXPECT_EQ(answer->value, c.answer) << c.name;
    }
}

struct AskerCase {
    const char* name;
    FrameInfo frame;
    std::string title;
};

// A subframe goes untitled only when scheme, host and port all fit the app's own origins. The host
// acme.example.net is therefore named once it comes over http or on port 8443, and the port
// appears in the title. A subframe with no origin has no host to name and gets fixed wording
// instead.
TEST_F(PagePanels, ADialogOfAnotherSiteNamesItAndTheAppsOwnAreUntitled) {
    const AskerCase cases[] = {
        {"the main frame", sim::mainFrame("https", "acme.example.net"), ""},
        {"the built-in page", sim::mainFrame("", ""), ""},
        {"a frame of a company site", sim::subFrame("https", "acme.example.net"), ""},
        {"a frame of the home origin", sim::subFrame("https", "app.example.com"), ""},
        {"a frame of another site", sim::subFrame("https", "foreign.example.test"), "foreign.example.test says"},
        {"a company host on a port", sim::subFrame("https", "acme.example.net", 8443), "acme.example.net:8443 says"},
        {"a company host over http", sim::subFrame("http", "acme.example.net"), "acme.example.net says"},
        {"a frame without an origin", sim::subFrame("", ""), "An embedded page says"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto alerted = page().alert("Your session ended. Confirm it's you.", c.frame);
        auto confirmed = page().confirm("Confirm it's you?", c.frame);
        auto prompted = page().prompt("Password", std::nullopt, c.frame);
        // All three dialogs are open together and are listed in the order they were asked for:
        // alert, confirm, prompt. The indices below depend on that order.
        ASSERT_EQ(window().sheets.size(), 3U);
        EXPECT_EQ(window().sheets[0].alert.title, c.title);
        EXPECT_EQ(window().sheets[0].alert.message, "Your session ended. Confirm it's you.");
        EXPECT_EQ(window().sheets[1].alert.title, c.title);
        EXPECT_EQ(window().sheets[2].prompt.title, c.title);
        EXPECT_EQ(window().sheets[2].prompt.message, "Password");
        // Each call ends one sheet, so three calls empty the list for the next case. The counts
        // that follow show that every dialog got exactly one answer of its own.
        for (int i = 0; i < 3; ++i) window().pressButton(std::nullopt);
        EXPECT_EQ(alerted.second->times, 1);
        EXPECT_EQ(confirmed.second->times, 1);
        EXPECT_EQ(prompted.second->times, 1);
    }
    // A page's dialog is a sheet of its own, never the owner's confirmation.
    EXPECT_TRUE(sim.ownerConfirmation.shown.empty());
}

// In asked the first flag is multiple and the second is directories. The expected panel lists
// multiple, directories and files in that order.
struct ChooserCase {
    const char* name;
    OpenPanelParameters asked;
    OpenPanel panel;
};

// Files can be chosen exactly when the page did not ask for directories, so {true, true} gives a
// panel for several directories and no files. The multiple flag passes through unchanged either
// way.
TEST_F(PagePanels, FileChooserFollowsThePagesMultipleAndDirectoryFlags) {
    const ChooserCase cases[] = {
        {"one file", {false, false}, {false, false, true}},
        {"several files", {true, false}, {true, false, true}},
        {"a directory picks directories only", {false, true}, {false, true, false}},
        {"several directories", {true, true}, {true, true, false}},
    };
    for (const auto& c : cases) {
        auto [panel, answer] = page().chooseFiles(c.asked);
        EXPECT_TRUE(panel.taken) << c.name;
        ASSERT_EQ(window().sheets.size(), 1U) << c.name;
        const OpenPanel& shown = window().sheets[0].panel;
        EXPECT_EQ(shown.allowsMultipleSelection, c.panel.allowsMultipleSelection) << c.name;
        EXPECT_EQ(shown.canChooseDirectories, c.panel.canChooseDirectories) << c.name;
        EXPECT_EQ(shown.canChooseFiles, c.panel.canChooseFiles) << c.name;
        window().choose(std::vector<std::string>{"/home/agent/a.txt"});
        EXPECT_EQ(answer->times, 1) << c.name;
        EXPECT_EQ(answer->value, std::optional<std::vector<std::string>>({"/home/agent/a.txt"})) << c.name;
    }
}

// Cancelling must still answer once, with no value rather than an empty list, so that the page's
// request does not stay open.
TEST_F(PagePanels, CancelledFileChooserAnswersNone) {
    auto [panel, answer] = page().chooseFiles({true, false});
    window().choose(std::nullopt);
    EXPECT_EQ(answer->times, 1);
    EXPECT_FALSE(answer->value.has_value());
}

TEST_F(PagePanels, SheetsGoToTheMainWindowEvenWhenItIsHidden) {
    // Hiding the window first shows that the sheet is neither refused nor held back for want of a
    // visible window.
    window().orderOut();
    auto [panel, answer] = page().confirm("Leave?");
    EXPECT_TRUE(panel.taken);
    EXPECT_EQ(window().sheets.size(), 1U);
}

// Goes through five capture types for each of three frames, fifteen requests in all, including
// display and device information. The app's own home page is refused just like a foreign frame.
TEST_F(PagePanels, CameraAndMicrophoneAreAlwaysDeniedWithoutAPrompt) {
    for (const auto type : {MediaCaptureType::camera, MediaCaptureType::microphone, MediaCaptureType::cameraAndMicrophone,
                            MediaCaptureType::display, MediaCaptureType::deviceInfo}) {
        for (const auto& frame : {sim::mainFrame("https", "app.example.com"), sim::subFrame("https", "acme.example.net"),
                                  sim::subFrame("https", "elsewhere.example.org")}) {
            const auto answer = page().askMediaCapture(frame.securityOrigin, frame, type);
            // No button is pressed before this check, so the denial has to arrive without any
            // sheet being ended.
            EXPECT_EQ(answer->times, 1);
            EXPECT_EQ(answer->value, PermissionDecision::deny);
        }
    }
    EXPECT_TRUE(window().sheets.empty());
}

}  // namespace
}  // namespace brindlow::test
