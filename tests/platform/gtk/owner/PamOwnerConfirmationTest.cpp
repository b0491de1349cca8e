#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "owner/OwnerSession.h"
#include "platform/gtk/GLibMainQueue.h"
#include "platform/gtk/PamOwnerConfirmation.h"
#include "platform/gtk/PamPasswordCheck.h"
#include "platform/gtk/WorkerBackgroundQueue.h"

namespace brindlow::test {
namespace {

template <typename Done>
bool runUntil(Done done, int seconds = 30) {
    const gint64 deadline = g_get_monotonic_time() + gint64{seconds} * G_USEC_PER_SEC;
    while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
    return done();
}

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

class OwnerDialog : public ::testing::Test {
protected:
    void SetUp() override {
        BRINDLOW_REQUIRE_OWNER_SESSION();
        ASSERT_TRUE(gtk_init_check()) << "no display";
    }

    // Shows the dialog, lets `act` play the owner on it, and gives what the confirmation answered.
    template <typename Act>
    std::optional<bool> ask(Act act) {
        // Shared with the confirmation, which may still answer after a failed check returned early.
        auto answered = std::make_shared<std::optional<bool>>();
        confirmation.confirm(window, "set up this computer to confirm it's you",
                             [answered](bool confirmed) { *answered = confirmed; });
        GtkWidget* dialog = dialogShown();
        EXPECT_TRUE(dialog);
        if (!dialog) return std::nullopt;
        EXPECT_TRUE(find(dialog, GTK_TYPE_LABEL, "Brindlow is trying to set up this computer to confirm it's you."));
        act(dialog);
        runUntil([&] { return answered->has_value(); });
        EXPECT_FALSE(dialogShown());
        return *answered;
    }
    static void typeAndConfirm(GtkWidget* dialog, const std::string& password) {
        GtkWidget* entry = find(dialog, GTK_TYPE_PASSWORD_ENTRY);
        ASSERT_TRUE(entry);
        gtk_editable_set_text(GTK_EDITABLE(entry), password.c_str());
        g_signal_emit_by_name(find(dialog, GTK_TYPE_BUTTON, "Confirm"), "clicked");
        // The entry is emptied as soon as the password is taken for the check.
        EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry)), "");
    }

    gtk::GLibMainQueue loop;
    gtk::WorkerBackgroundQueue background{loop};
    gtk::PamOwnerConfirmation confirmation{background, gtk::pamService};
    AnyWindow window;
};

TEST_F(OwnerDialog, TheRightPasswordConfirms) {
    EXPECT_EQ(ask([](GtkWidget* dialog) { typeAndConfirm(dialog, ownerPassword()); }), true);
}

TEST_F(OwnerDialog, AWrongPasswordDoesNot) {
    EXPECT_EQ(ask([](GtkWidget* dialog) { typeAndConfirm(dialog, ownerPassword() + "x"); }), false);
    EXPECT_EQ(ask([](GtkWidget* dialog) { typeAndConfirm(dialog, ""); }), false);
}

TEST_F(OwnerDialog, CancellingOrClosingDoesNot) {
    EXPECT_EQ(ask([](GtkWidget* dialog) { g_signal_emit_by_name(find(dialog, GTK_TYPE_BUTTON, "Cancel"), "clicked"); }),
              false);
    EXPECT_EQ(ask([](GtkWidget* dialog) { gtk_window_close(GTK_WINDOW(dialog)); }), false);
}

TEST(PamCheck, AcceptsOnlyTheOwnersPasswordForTheOwner) {
    BRINDLOW_REQUIRE_OWNER_SESSION();
    const std::string owner = gtk::sessionOwner();
    ASSERT_FALSE(owner.empty());
    EXPECT_TRUE(gtk::pamAccepts(gtk::pamService, owner, secret(ownerPassword())));
    EXPECT_FALSE(gtk::pamAccepts(gtk::pamService, owner, secret(ownerPassword() + " ")));
    EXPECT_FALSE(gtk::pamAccepts(gtk::pamService, owner, secret("")));
    EXPECT_FALSE(gtk::pamAccepts(gtk::pamService, owner + "-someone-else", secret(ownerPassword())));
    std::string withNul = ownerPassword();
    withNul.push_back('\0');
    EXPECT_FALSE(gtk::pamAccepts(gtk::pamService, owner, secret(withNul)));
}

TEST(WorkerBackgroundQueue, RunsWorkOffTheMainThreadInOrderAndHopsBack) {
    gtk::GLibMainQueue loop;
    gtk::WorkerBackgroundQueue queue{loop};
    const auto main = std::this_thread::get_id();
    std::vector<std::string> seen;
    std::vector<bool> offMain;
    for (int i = 0; i < 3; ++i)
        runInBackground(
            queue, [i, main, &offMain] {
                offMain.push_back(std::this_thread::get_id() != main);
                return i;
            },
            [&seen, main](int done) { seen.push_back(std::to_string(done) + (std::this_thread::get_id() == main ? " main" : " other")); });
    EXPECT_TRUE(runUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"0 main", "1 main", "2 main"}));
    EXPECT_EQ(offMain, (std::vector<bool>{true, true, true}));
}

}  // namespace
}  // namespace brindlow::test
