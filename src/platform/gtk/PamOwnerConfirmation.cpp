#include "platform/gtk/PamOwnerConfirmation.h"

#include <gtk/gtk.h>

#include <cstring>
#include <memory>
#include <utility>

#include "platform/gtk/DesktopWindow.h"
#include "platform/gtk/PamPasswordCheck.h"

namespace brindlow::gtk {

namespace {

// One dialog and the answer it owes. Its signal handlers share it; whichever way the dialog ends (a
// button, Return, Escape, the close button, its window going away), `done` is answered exactly once.
struct PasswordDialog {
    GtkWindow* window = nullptr;  // null once destroyed
    GtkWidget* entry = nullptr;
    GtkWidget* confirmButton = nullptr;
    GtkWidget* cancelButton = nullptr;
    BackgroundQueue* background = nullptr;
    std::string service;
    Once<void(bool)> done;
    bool checking = false;

    void answer(bool confirmed) {
        if (!done) return;
        auto owed = std::move(done);
        if (window) {
            // The entry lets go of the focus first, so its cursor stops before the window goes.
            gtk_window_set_focus(window, nullptr);
            gtk_window_destroy(window);
        }
        owed(confirmed);
    }

    void cancel() {
        if (!checking) answer(false);
    }

    // Takes the password out of the entry (which wipes its own copy) and checks it off the main loop.
    void check(const std::shared_ptr<PasswordDialog>& self) {
        if (checking || !done) return;
        const char* typed = gtk_editable_get_text(GTK_EDITABLE(entry));
        SecretBytes password(std::span(reinterpret_cast<const std::uint8_t*>(typed), typed ? std::strlen(typed) : 0));
        gtk_editable_set_text(GTK_EDITABLE(entry), "");
        checking = true;
        for (GtkWidget* widget : {entry, confirmButton, cancelButton}) gtk_widget_set_sensitive(widget, FALSE);
        runInBackground(
            *background,
            [service = service, password = std::move(password)] { return pamAccepts(service, sessionOwner(), password); },
            [self](bool accepted) { self->answer(accepted); });
    }
};

using Shared = std::shared_ptr<PasswordDialog>;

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

PamOwnerConfirmation::PamOwnerConfirmation(BackgroundQueue& background, std::string service)
    : background_(background), service_(std::move(service)) {}

void PamOwnerConfirmation::confirm(Window& window, const std::string& reason, Once<void(bool)> done) {
    auto dialog = std::make_shared<PasswordDialog>();
    dialog->background = &background_;
    dialog->service = service_;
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
    // Closing the dialog cancels it, except while the password is being checked.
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
