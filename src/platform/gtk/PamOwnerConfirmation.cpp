#include "platform/gtk/PamOwnerConfirmation.h"

#include <gtk/gtk.h>

#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/gtk/DesktopWindow.h"
#include "platform/gtk/MainLoopSource.h"
#include "platform/gtk/Owned.h"
#include "platform/gtk/PamPasswordCheck.h"

namespace brindlow::gtk {

namespace {

// Tries one dialog gives before it answers "not confirmed", as sudo does.
constexpr int triesAllowed = 3;
// Checks that may run at once, hung ones included: past them a try fails at once rather than leave
// one more thread waiting on a module that does not return.
constexpr int checksAtOnce = 4;
// Of what the modules say during one check, this many messages, each cut to this many characters.
constexpr int messagesShown = 20;
constexpr glong messageLength = 300;

constexpr const char* wrongPassword = "Sorry, that didn't work. Try again.";

struct PasswordDialog;
using Shared = std::shared_ptr<PasswordDialog>;
using Weak = std::weak_ptr<PasswordDialog>;

// A module's message as the dialog shows it: valid UTF-8, one paragraph, not too long.
std::string shown(const std::string& text) {
    std::string valid = takeString(g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size())));
    while (!valid.empty() && g_ascii_isspace(valid.back())) valid.pop_back();
    if (g_utf8_strlen(valid.c_str(), -1) <= messageLength) return valid;
    return takeString(g_utf8_substring(valid.c_str(), 0, messageLength)) + "\u2026";
}

// One dialog and the answer it owes. Its signal handlers share it; the checks' threads and the time
// limit hold it weakly. Whichever way the dialog ends (a button, Return, Escape, the close button,
// its window going away, the time limit), `done` is answered exactly once.
struct PasswordDialog {
    GtkWindow* window = nullptr;  // null once destroyed
    GtkWidget* entry = nullptr;
    GtkWidget* confirmButton = nullptr;
    GtkWidget* cancelButton = nullptr;
    GtkWidget* note = nullptr;
    std::string service;
    std::chrono::milliseconds limit{};
    std::shared_ptr<std::atomic<int>> running;
    Once<void(bool)> done;
    int triesLeft = triesAllowed;
    // The try being checked: the word of an earlier one is dropped.
    unsigned attempt = 0;
    bool checking = false;
    MainLoopSource limitWatch;

    void answer(bool confirmed) {
        if (!done) return;
        auto owed = std::move(done);
        checking = false;
        limitWatch.stop();
        if (window) {
            // The entry lets go of the focus first, so its cursor stops before the window goes.
            gtk_window_set_focus(window, nullptr);
            gtk_window_destroy(window);
        }
        owed(confirmed);
    }

    // Always possible: a check still running is left to finish alone, and its answer is dropped.
    void cancel() { answer(false); }

    void check(const Shared& self);

    bool current(unsigned word) const { return done && checking && word == attempt; }

    void heard(unsigned word, const std::string& text) {
        if (current(word)) say(shown(text));
    }

    void checked(unsigned word, bool accepted) {
        if (!current(word)) return;
        checking = false;
        limitWatch.stop();
        if (accepted || --triesLeft <= 0) {
            answer(accepted);
            return;
        }
        setChecking(false);
        say(wrongPassword);
        gtk_widget_grab_focus(entry);
    }

    void tookTooLong(unsigned word) {
        if (!current(word)) return;
        answer(false);
    }

    void setChecking(bool on) {
        checking = on;
        // The entry gives up the focus before it goes insensitive; Escape still reaches the window.
        if (on && window) gtk_window_set_focus(window, nullptr);
        for (GtkWidget* widget : {entry, confirmButton}) gtk_widget_set_sensitive(widget, on ? FALSE : TRUE);
    }

    void say(const std::string& text) {
        gtk_label_set_text(GTK_LABEL(note), text.c_str());
        gtk_widget_set_visible(note, text.empty() ? FALSE : TRUE);
    }
};

// What a check's thread hands to the main loop: a module's message, or the answer.
struct Word {
    Weak dialog;
    unsigned attempt = 0;
    std::optional<bool> accepted;  // none: a message
    std::string message;
};

// Callable from any thread: GLib's default main context outlives every dialog and every owner, so
// a check that returns after both are gone finds nothing to touch but the weak pointer.
void post(Word word) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer data) -> gboolean {
            const auto& posted = *static_cast<Word*>(data);
            if (const Shared dialog = posted.dialog.lock()) {
                if (posted.accepted) {
                    dialog->checked(posted.attempt, *posted.accepted);
                } else {
                    dialog->heard(posted.attempt, posted.message);
                }
            }
            return G_SOURCE_REMOVE;
        },
        std::make_unique<Word>(std::move(word)).release(),
        +[](gpointer data) { std::unique_ptr<Word> owned(static_cast<Word*>(data)); });
}

// Everything one check needs, owned by its thread, which may outlive the dialog and its owner.
struct Check {
    std::string service;
    SecretBytes password;
    Weak dialog;
    unsigned attempt = 0;
    std::shared_ptr<std::atomic<int>> running;
};

void runCheck(Check check) {
    int messages = 0;
    // The user's name may come from a directory server: it is looked up here too, off the main loop.
    const bool accepted = pamAccepts(check.service, sessionOwner(), check.password, [&](const std::string& text) {
        if (messages++ < messagesShown) post(Word{check.dialog, check.attempt, std::nullopt, text});
    });
    post(Word{check.dialog, check.attempt, accepted, {}});
    check.running->fetch_sub(1);
}

// Takes the password out of the entry (which wipes its own copy) and checks it on a thread of its
// own, within the time limit.
void PasswordDialog::check(const Shared& self) {
    if (checking || !done) return;
    const char* typed = gtk_editable_get_text(GTK_EDITABLE(entry));
    SecretBytes password(std::span(reinterpret_cast<const std::uint8_t*>(typed), typed ? std::strlen(typed) : 0));
    gtk_editable_set_text(GTK_EDITABLE(entry), "");
    if (running->load() >= checksAtOnce) {
        answer(false);
        return;
    }
    ++attempt;
    say("");
    setChecking(true);
    running->fetch_add(1);
    try {
        std::thread(runCheck, Check{service, std::move(password), self, attempt, running}).detach();
    } catch (const std::system_error&) {
        running->fetch_sub(1);
        answer(false);
        return;
    }
    limitWatch.after(limit, [dialog = Weak(self), word = attempt] {
        if (const Shared watched = dialog.lock()) watched->tookTooLong(word);
    });
}

Shared& shared(gpointer data) { return *static_cast<Shared*>(data); }

// Connects a handler that holds the dialog's state for as long as the handler lives: the closure
// owns its copy of the pointer and hands it back when it goes.
void connect(gpointer instance, const char* signal, GCallback callback, const Shared& dialog) {
    g_signal_connect_data(instance, signal, callback, std::make_unique<Shared>(dialog).release(),
                          +[](gpointer data, GClosure*) { std::unique_ptr<Shared> owned(static_cast<Shared*>(data)); },
                          GConnectFlags{});
}

GtkWidget* label(const std::string& text, bool heading) {
    GtkWidget* widget = gtk_label_new(text.c_str());
    gtk_label_set_wrap(GTK_LABEL(widget), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(widget), 44);
    gtk_label_set_xalign(GTK_LABEL(widget), 0);
    if (heading) gtk_widget_add_css_class(widget, "heading");
    return widget;
}

}  // namespace

PamOwnerConfirmation::PamOwnerConfirmation(std::string service, std::chrono::milliseconds limit)
    : service_(std::move(service)), limit_(limit), running_(std::make_shared<std::atomic<int>>(0)) {}

void PamOwnerConfirmation::confirm(Window& window, const std::string& reason, Once<void(bool)> done) {
    auto dialog = std::make_shared<PasswordDialog>();
    dialog->service = service_;
    dialog->limit = limit_;
    dialog->running = running_;
    dialog->done = std::move(done);

    GtkWindow* shown = GTK_WINDOW(gtk_window_new());
    dialog->window = shown;
    gtk_window_set_title(shown, "Confirm it's you");
    // The app's own icon, which no page's dialog (a sheet of the main window) ever shows.
    if (GApplication* app = g_application_get_default())
        if (const char* id = g_application_get_application_id(app)) gtk_window_set_icon_name(shown, id);
    gtk_window_set_modal(shown, TRUE);
    gtk_window_set_resizable(shown, FALSE);
    if (auto* parent = dynamic_cast<DesktopWindow*>(&window)) {
        gtk_window_set_transient_for(shown, parent->get());
        gtk_window_set_destroy_with_parent(shown, TRUE);
    }

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_widget_set_margin_top(box, 18);
    gtk_widget_set_margin_bottom(box, 18);
    gtk_widget_set_margin_start(box, 18);
    gtk_widget_set_margin_end(box, 18);
    gtk_box_append(GTK_BOX(box), label("Brindlow is trying to " + reason + ".", true));
    gtk_box_append(GTK_BOX(box), label("Enter your login password to allow this.", false));
    dialog->entry = gtk_password_entry_new();
    gtk_accessible_update_property(GTK_ACCESSIBLE(dialog->entry), GTK_ACCESSIBLE_PROPERTY_LABEL, "Password", -1);
    gtk_box_append(GTK_BOX(box), dialog->entry);
    // What the modules say while they check, or that the password did not work.
    dialog->note = label("", false);
    gtk_widget_set_visible(dialog->note, FALSE);
    gtk_box_append(GTK_BOX(box), dialog->note);
    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_halign(buttons, GTK_ALIGN_END);
    dialog->cancelButton = gtk_button_new_with_label("Cancel");
    dialog->confirmButton = gtk_button_new_with_label("Confirm");
    gtk_widget_add_css_class(dialog->confirmButton, "suggested-action");
    gtk_box_append(GTK_BOX(buttons), dialog->cancelButton);
    gtk_box_append(GTK_BOX(buttons), dialog->confirmButton);
    gtk_box_append(GTK_BOX(box), buttons);
    gtk_window_set_child(shown, box);

    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_widget_add_controller(GTK_WIDGET(shown), keys);
    connect(keys, "key-pressed",
            G_CALLBACK(+[](GtkEventControllerKey*, guint key, guint, GdkModifierType, gpointer data) -> gboolean {
                if (key != GDK_KEY_Escape) return FALSE;
                shared(data)->cancel();
                return TRUE;
            }),
            dialog);
    connect(dialog->confirmButton, "clicked",
            G_CALLBACK(+[](GtkButton*, gpointer data) { shared(data)->check(shared(data)); }), dialog);
    connect(dialog->entry, "activate",
            G_CALLBACK(+[](GtkPasswordEntry*, gpointer data) { shared(data)->check(shared(data)); }), dialog);
    connect(dialog->cancelButton, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) { shared(data)->cancel(); }),
            dialog);
    // Closing the dialog cancels it, even while the password is being checked.
    connect(shown, "close-request", G_CALLBACK(+[](GtkWindow*, gpointer data) -> gboolean {
                shared(data)->cancel();
                return TRUE;
            }),
            dialog);
    connect(shown, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                shared(data)->window = nullptr;
                shared(data)->answer(false);
            }),
            dialog);
    gtk_window_present(shown);
    gtk_widget_grab_focus(dialog->entry);
}

}  // namespace brindlow::gtk
