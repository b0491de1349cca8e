/*
 * Plays the owner on the real confirmation dialog, by finding its widgets and clicking them, with
 * PAM services answering behind it. A password typed here goes to a check that runs beside the
 * main loop, and its outcome comes back through that loop, so the tests turn it with runUntil
 * until an answer lands. Special services that hang or answer late show that the dialog stays
 * usable and that an abandoned check does no harm. Tests that need the sealed session skip without
 * it; the queue test at the end runs anywhere.
 */
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "owner/OwnerSession.h"
#include "platform/gtk/GLibMainQueue.h"
#include "platform/gtk/OpenSslDeviceKeys.h"
#include "platform/gtk/PamOwnerConfirmation.h"
#include "platform/gtk/PamPasswordCheck.h"
#include "platform/gtk/Ref.h"
#include "platform/gtk/WorkerBackgroundQueue.h"

namespace brindlow::test {
namespace {

// Turns the main loop until the condition holds or the time is up, and gives whether it holds. The
// loop is turned without blocking, so the deadline is noticed even when no event arrives; the
// condition is asked once more at the end, in case the last turn fulfilled it.
template <typename Done>
bool runUntil(Done done, int seconds = 30) {
    const gint64 deadline = g_get_monotonic_time() + gint64{seconds} * G_USEC_PER_SEC;
    while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
    return done();
}

// The length is passed along, so a nul inside the text becomes part of the secret instead of
// ending it.
SecretBytes secret(const std::string& text) {
    return SecretBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A window of no kind the dialog knows: it shows on its own.
class AnyWindow final : public Window {
public:
    void setDelegate(std::weak_ptr<WindowDelegate>) override {}
    void makeKeyAndOrderFront() override {}
    void orderOut() override {}
    bool isVisible() const override { return true; }
    bool isKey() const override { return true; }
    void setTitle(const std::string&) override {}
    std::string title() const override { return ""; }
    void performClose() override {}
    void close() override {}
    bool hasSheet() const override { return false; }
    void showAlert(const AlertSheet&, Once<void(std::optional<std::size_t>)>) override {}
    void showTextPrompt(const TextPromptSheet&, Once<void(std::optional<std::size_t>, std::string)>) override {}
    void showOpenPanel(const OpenPanel&, Once<void(std::optional<std::vector<std::string>>)>) override {}
    void showBanner(const WindowBanner&, Once<void(std::size_t)>) override {}
};

// Searches depth first and leaves out `under` itself. Without a label the first widget of the type
// is taken; with one, only buttons and labels can match. The pointer is borrowed from the widget
// tree, and null means nothing was found.
GtkWidget* find(GtkWidget* under, GType type, const char* label = nullptr) {
    for (GtkWidget* child = gtk_widget_get_first_child(under); child; child = gtk_widget_get_next_sibling(child)) {
        if (G_TYPE_CHECK_INSTANCE_TYPE(child, type) &&
            (!label || (GTK_IS_BUTTON(child) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(child)), label) == 0) ||
             (GTK_IS_LABEL(child) && g_strcmp0(gtk_label_get_text(GTK_LABEL(child)), label) == 0)))
            return child;
        if (GtkWidget* found = find(child, type, label)) return found;
    }
    return nullptr;
}

GtkWidget* dialogShown() {
    // The dialog is known by its title alone, so changing the title in the program means changing
    // it here. A hidden or closed one counts as not shown.
    GListModel* toplevels = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
        auto* window = static_cast<GtkWidget*>(g_list_model_get_item(toplevels, i));
        g_object_unref(window);  // the list keeps it
        if (g_strcmp0(gtk_window_get_title(GTK_WINDOW(window)), "Confirm it's you") == 0 &&
            gtk_widget_get_visible(window))
            return window;
    }
    return nullptr;
}

// A label of the dialog showing exactly this text.
bool says(GtkWidget* dialog, const char* text) {
    // A label can hold its text while hidden, and then the owner would not see it.
    GtkWidget* shown = find(dialog, GTK_TYPE_LABEL, text);
    return shown && gtk_widget_get_visible(shown);
}

class OwnerDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping or failing in SetUp keeps the test body from running. The members below are
        // built before this, so they are made outside the session too.
        BRINDLOW_REQUIRE_OWNER_SESSION();
        ASSERT_TRUE(gtk_init_check()) << "no display";
    }

    // Shows the dialog of `asking`; the answer lands in the returned value, shared with the
    // confirmation, which may answer after the test has moved on.
    std::shared_ptr<std::optional<bool>> show(gtk::PamOwnerConfirmation& asking) {
        auto answered = std::make_shared<std::optional<bool>>();
        asking.confirm(window, "set up this computer to confirm it's you",
                       [answered](bool confirmed) {
                           EXPECT_FALSE(answered->has_value()) << "answered twice";
                           *answered = confirmed;
                       });
        return answered;
    }

    // Shows the dialog, lets `act` play the owner on it, and gives what the confirmation answered.
    template <typename Act>
    std::optional<bool> ask(Act act) {
        // The dialog is up as soon as confirm returns, so it is looked for without turning the
        // loop.
        auto answered = show(confirmation);
        GtkWidget* dialog = dialogShown();
        EXPECT_TRUE(dialog);
        if (!dialog) return std::nullopt;
        // The purpose given in show() is set after "Brindlow is trying to" to make the sentence.
        EXPECT_TRUE(find(dialog, GTK_TYPE_LABEL, "Brindlow is trying to set up this computer to confirm it's you."));
        act(dialog);
        runUntil([&] { return answered->has_value(); });
        EXPECT_FALSE(dialogShown());
        // Still empty if no answer came in time, which equals neither true nor false, so the
        // caller's comparison fails either way.
        return *answered;
    }
    static void typeAndConfirm(GtkWidget* dialog, const std::string& password) {
        // Held, since a try that fails at once closes the dialog.
        const auto entry = gtk::Ref<GtkWidget>::retain(find(dialog, GTK_TYPE_PASSWORD_ENTRY));
        ASSERT_TRUE(entry);
        gtk_editable_set_text(GTK_EDITABLE(entry.get()), password.c_str());
        // Emitting the signal runs its handlers before returning, so what the click does at once
        // can be checked right after it.
        g_signal_emit_by_name(find(dialog, GTK_TYPE_BUTTON, "Confirm"), "clicked");
        // The entry is emptied as soon as the password is taken for the check.
        EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry.get())), "");
    }
    // Types a wrong password, and sees the dialog stay, say so and take the next try.
    static void typeWrong(GtkWidget* dialog, const std::string& password) {
        typeAndConfirm(dialog, password);
        // The verdict comes from the check by way of the main loop, so the message needs the loop
        // to turn.
        EXPECT_TRUE(runUntil([&] { return says(dialog, "Sorry, that didn't work. Try again."); }));
        // The same dialog, not a new one that replaced it, and its entry must accept typing again.
        EXPECT_EQ(dialogShown(), dialog);
        EXPECT_TRUE(gtk_widget_get_sensitive(find(dialog, GTK_TYPE_PASSWORD_ENTRY)));
    }
    static void cancel(GtkWidget* dialog) { g_signal_emit_by_name(find(dialog, GTK_TYPE_BUTTON, "Cancel"), "clicked"); }

    gtk::GLibMainQueue loop;
    // Refers to the loop, so the loop has to be declared first: it is then built earlier and
    // destroyed later.
    gtk::WorkerBackgroundQueue background{loop};
    gtk::PamOwnerConfirmation confirmation{gtk::pamService};
    AnyWindow window;
};

TEST_F(OwnerDialog, TheRightPasswordConfirms) {
    EXPECT_EQ(ask([](GtkWidget* dialog) { typeAndConfirm(dialog, ownerPassword()); }), true);
}

TEST_F(OwnerDialog, AWrongPasswordSaysSoInPlaceAndTheNextTryCounts) {
    EXPECT_EQ(ask([](GtkWidget* dialog) {
                  typeWrong(dialog, ownerPassword() + "x");
                  typeAndConfirm(dialog, ownerPassword());
              }),
              true);
}

TEST_F(OwnerDialog, ThreeWrongPasswordsDoNot) {
    EXPECT_EQ(ask([](GtkWidget* dialog) {
                  typeWrong(dialog, ownerPassword() + "x");
                  // An empty password uses up a try like any other wrong one.
                  typeWrong(dialog, "");
                  // Not typeWrong: the third failure ends the dialog, so there is no message to
                  // wait for and no entry to come back.
                  typeAndConfirm(dialog, "x" + ownerPassword());
              }),
              false);
}

TEST_F(OwnerDialog, CancellingOrClosingDoesNot) {
    EXPECT_EQ(ask([](GtkWidget* dialog) { g_signal_emit_by_name(find(dialog, GTK_TYPE_BUTTON, "Cancel"), "clicked"); }),
              false);
    // The same confirmation object is asked a second time, so a cancelled dialog must not block
    // the next.
    EXPECT_EQ(ask([](GtkWidget* dialog) { gtk_window_close(GTK_WINDOW(dialog)); }), false);
}

// The service "brindlow-hangs" says "Place your finger on the reader" and never returns, as a
// fingerprint or network module may.
TEST_F(OwnerDialog, WhilePamHangsItSaysWhatTheModuleSaysCancelStillAnswersAndNothingElseWaits) {
    gtk::PamOwnerConfirmation hanging("brindlow-hangs");
    auto answered = show(hanging);
    GtkWidget* dialog = dialogShown();
    ASSERT_TRUE(dialog);
    typeAndConfirm(dialog, ownerPassword());
    ASSERT_TRUE(runUntil([&] { return says(dialog, "Place your finger on the reader"); }));
    // While the check runs the password cannot be changed, but the way out stays open.
    EXPECT_FALSE(gtk_widget_get_sensitive(find(dialog, GTK_TYPE_PASSWORD_ENTRY)));
    EXPECT_TRUE(gtk_widget_get_sensitive(find(dialog, GTK_TYPE_BUTTON, "Cancel")));

    cancel(dialog);
    EXPECT_TRUE(runUntil([&] { return answered->has_value(); }));
    EXPECT_EQ(*answered, false);
    EXPECT_FALSE(dialogShown());
    // Cancelling answers the asker but cannot stop a call stuck inside PAM, so the check still
    // counts as running.
    EXPECT_EQ(*hanging.checksRunning(), 1);

    // The key work and the next confirmation go on while that check hangs.
    gtk::OpenSslDeviceKeys keys("/nonexistent/tpm");
    std::optional<bool> signedIt;
    // If the hung check sat on this queue, the work would wait behind it and runUntil would give
    // up.
    runInBackground(
        background,
        [&keys] {
            const auto scalar = keys.makeSoftwareKey();
            return scalar && keys.softwareSignature(*scalar, std::vector<std::uint8_t>{1, 2, 3});
        },
        [&signedIt](bool done) { signedIt = done; });
    EXPECT_TRUE(runUntil([&] { return signedIt.has_value(); }));
    EXPECT_EQ(signedIt, true);
    EXPECT_EQ(ask([](GtkWidget* next) { typeAndConfirm(next, ownerPassword()); }), true);
}

TEST_F(OwnerDialog, ACheckPastTheTimeLimitIsNotConfirmed) {
    // The limit is one second and nobody cancels, so the answer can only come from the time
    // running out.
    gtk::PamOwnerConfirmation hanging("brindlow-hangs", std::chrono::seconds(1));
    auto answered = show(hanging);
    GtkWidget* dialog = dialogShown();
    ASSERT_TRUE(dialog);
    typeAndConfirm(dialog, ownerPassword());
    EXPECT_TRUE(runUntil([&] { return answered->has_value(); }));
    EXPECT_EQ(*answered, false);
    EXPECT_FALSE(dialogShown());
}

TEST_F(OwnerDialog, OnlyAFewHungChecksAreLeftRunningThenTriesFailAtOnce) {
    gtk::PamOwnerConfirmation hanging("brindlow-hangs");
    const auto tryOnce = [&] {
        auto answered = show(hanging);
        GtkWidget* dialog = dialogShown();
        EXPECT_TRUE(dialog);
        if (dialog) typeAndConfirm(dialog, ownerPassword());
        // A refused try answers during the click and closes the dialog, so the pointer must not be
        // used after that. Cancel is only for a try whose check hangs.
        if (dialog && !answered->has_value()) cancel(dialog);
        EXPECT_TRUE(runUntil([&] { return answered->has_value(); }));
        EXPECT_EQ(*answered, false);
    };
    for (int hung = 1; hung <= 4; ++hung) {
        tryOnce();
        // Each cancelled try leaves its check behind, so the count climbs by one a round up to
        // four.
        EXPECT_EQ(*hanging.checksRunning(), hung);
    }
    // The fifth try is refused before it starts a check.
    tryOnce();
    EXPECT_EQ(*hanging.checksRunning(), 4);
}

// "brindlow-slow" answers a second later, when the dialog and the confirmation it came from are gone.
TEST_F(OwnerDialog, ALateAnswerFindsNothingToTouch) {
    // Held by pointer so that it can be destroyed while its check is still running.
    auto slow = std::make_unique<gtk::PamOwnerConfirmation>("brindlow-slow");
    // Fetched now because the count is read again after the confirmation is gone; this handle has
    // to outlive it.
    const auto running = slow->checksRunning();
    auto answered = show(*slow);
    GtkWidget* dialog = dialogShown();
    ASSERT_TRUE(dialog);
    typeAndConfirm(dialog, ownerPassword());
    EXPECT_EQ(*running, 1);
    cancel(dialog);
    // Cancel answers within the click, without a turn of the loop.
    EXPECT_EQ(*answered, false);
    slow.reset();

    // The count falls to zero when the slow service has returned, so only then can its late result
    // be waiting in the loop.
    EXPECT_TRUE(runUntil([&] { return *running == 0; }));
    // What the check posted on its way out runs, and finds no dialog.
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    // Still the answer from Cancel. A second call would also trip the "answered twice" check in
    // show().
    EXPECT_EQ(*answered, false);
}

TEST(PamCheck, AcceptsOnlyTheOwnersPasswordForTheOwner) {
    BRINDLOW_REQUIRE_OWNER_SESSION();
    const std::string owner = gtk::sessionOwner();
    ASSERT_FALSE(owner.empty());
    EXPECT_TRUE(gtk::pamAccepts(gtk::pamService, owner, secret(ownerPassword())));
    // A trailing space must not be trimmed away, and below, the right password must not open
    // another account.
    EXPECT_FALSE(gtk::pamAccepts(gtk::pamService, owner, secret(ownerPassword() + " ")));
    EXPECT_FALSE(gtk::pamAccepts(gtk::pamService, owner, secret("")));
    EXPECT_FALSE(gtk::pamAccepts(gtk::pamService, owner + "-someone-else", secret(ownerPassword())));
    // PAM passes passwords as C strings, which end at the first nul. Cut there, this one would
    // equal the right password and be accepted, so it has to be refused as a whole.
    std::string withNul = ownerPassword();
    withNul.push_back('\0');
    EXPECT_FALSE(gtk::pamAccepts(gtk::pamService, owner, secret(withNul)));
}

TEST(WorkerBackgroundQueue, RunsWorkOffTheMainThreadInOrderAndHopsBack) {
    gtk::GLibMainQueue loop;
    gtk::WorkerBackgroundQueue queue{loop};
    const auto main = std::this_thread::get_id();
    std::vector<std::string> seen;
    // Written by the worker without a lock. That holds only because the queue runs one job at a
    // time and the vector is read after the last result is back.
    std::vector<bool> offMain;
    for (int i = 0; i < 3; ++i)
        runInBackground(
            queue, [i, main, &offMain] {
                offMain.push_back(std::this_thread::get_id() != main);
                return i;
            },
            [&seen, main](int done) { seen.push_back(std::to_string(done) + (std::this_thread::get_id() == main ? " main" : " other")); });
    // The results are delivered by the main loop, so without turning it none would arrive.
    EXPECT_TRUE(runUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"0 main", "1 main", "2 main"}));
    EXPECT_EQ(offMain, (std::vector<bool>{true, true, true}));
}

}  // namespace
}  // namespace brindlow::test
