/*
 * Runs one GTK application window: its saved frame, its closing, a queue of sheets and a banner
 * above the content. A sheet is queued as a function that builds its dialog when run; one runs at
 * a time, while the window is visible, and the end of a sheet or a change in the window starts the
 * next. A response destroys the dialog, answers the caller and then frees the turn. An answer may
 * destroy the window, so dialog and banner callbacks reach it through a weak pointer to the
 * lifeline, whose window pointer the destructor clears.
 */
#include "platform/gtk/DesktopWindow.h"

#include <algorithm>

#include "platform/gtk/DesktopApplication.h"
#include "platform/gtk/Owned.h"
#include "platform/gtk/WindowFrames.h"

namespace brindlow::gtk {

namespace {

// The GTK dialog of one sheet with the completion it owes; the completion goes unanswered (and the
// caller's default applies) if the dialog is destroyed with its window.
template <typename Done>
struct SheetCall {
    Done done;
    // Gets the call as an argument instead of capturing it, since this function is itself stored
    // in the call.
    std::function<void(SheetCall&, int response, GtkWidget* dialog)> finish;
};

// Hands the call to the signal connection, which deletes it when the dialog goes. GLib holds the
// closure while its handler runs, so `c` stays valid even after finish has destroyed the dialog.
template <typename Call>
void connectResponse(GtkWidget* dialog, std::unique_ptr<Call> call) {
    g_signal_connect_data(
        dialog, "response",
        G_CALLBACK(+[](GtkDialog* d, int response, gpointer data) {
            auto& c = *static_cast<Call*>(data);
            c.finish(c, response, GTK_WIDGET(d));
        }),
        call.release(), [](gpointer data, GClosure*) { std::unique_ptr<Call> owned(static_cast<Call*>(data)); },
        GConnectFlags{});
}

// Buttons are added with their index as response id, while GTK's own ids are negative: 1 means
// button 1, but GTK_RESPONSE_DELETE_EVENT (-4), sent when the dialog is closed without a button,
// means none.
std::optional<std::size_t> buttonOf(int response) {
    if (response < 0) return std::nullopt;
    return static_cast<std::size_t>(response);
}

}  // namespace

DesktopWindow::DesktopWindow(DesktopApplication& app, const WindowSpec& spec, GtkWidget* content)
    : app_(app),
      window_(Ref<GtkWindow>::retain(GTK_WINDOW(gtk_application_window_new(app.get())))),
      lifeline_(std::make_shared<Lifeline>(Lifeline{this})),
      autosaveName_(spec.frameAutosaveName) {
    GtkWindow* w = window_.get();
    // GTK 4 shows the application's menu bar in a window only when asked (and leaves it out by
    // itself where the desktop shows menus of its own): without it no menu shows anywhere.
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(w), TRUE);
    gtk_window_set_title(w, spec.title.c_str());
    gtk_window_set_default_size(w, static_cast<int>(spec.contentSize.width), static_cast<int>(spec.contentSize.height));
    gtk_widget_set_size_request(GTK_WIDGET(w), static_cast<int>(spec.minimumSize.width),
                                static_cast<int>(spec.minimumSize.height));
    gtk_window_set_hide_on_close(w, FALSE);
    if (autosaveName_) {
        if (const auto frame = WindowFrames::standard().load(*autosaveName_)) {
            // The saved size never undercuts the minimum: a saved 300 by 900 with a minimum of 400
            // by 600 opens at 400 by 900.
            gtk_window_set_default_size(w, std::max(frame->width, static_cast<int>(spec.minimumSize.width)),
                                        std::max(frame->height, static_cast<int>(spec.minimumSize.height)));
            if (frame->maximized) gtk_window_maximize(w);
        }
    }
    // The content sits in a box from the start, where a banner can go above it later: a web view
    // moved to another parent once shown stops drawing.
    GtkWidget* frame = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    frame_ = GTK_BOX(frame);
    gtk_window_set_child(w, frame);
    if (content) {
        // Content another window holds leaves it first (it sits in that window's box); the view
        // keeps its own reference, so the removal does not end it.
        if (GtkWidget* parent = gtk_widget_get_parent(content)) {
            if (GTK_IS_WINDOW(parent))
                gtk_window_set_child(GTK_WINDOW(parent), nullptr);
            else if (GTK_IS_BOX(parent))
                gtk_box_remove(GTK_BOX(parent), content);
        }
        // The content asks for spare height and a banner does not, so a banner keeps its natural
        // height and the content gets the rest.
        gtk_widget_set_vexpand(content, TRUE);
        gtk_widget_set_hexpand(content, TRUE);
        gtk_box_append(frame_, content);
    }
    // Connected after the setup above, so setting the title or maximizing does not call onChanged
    // while the window is still being built.
    connections_.emplace_back(w, "close-request", G_CALLBACK(onCloseRequest), this);
    connections_.emplace_back(w, "notify::title", G_CALLBACK(onChanged), this);
    connections_.emplace_back(w, "notify::visible", G_CALLBACK(onChanged), this);
    connections_.emplace_back(w, "notify::is-active", G_CALLBACK(onChanged), this);
    app_.windowAdded(this);
}

DesktopWindow::~DesktopWindow() {
    // Weak pointers to the lifeline can still be locked until the members are destroyed, so this
    // null is what tells a late sheet or banner callback that the window is gone.
    lifeline_->window = nullptr;
    app_.windowRemoved(this);
    // Goes before gtk_window_destroy, whose own property changes would otherwise call back into an
    // object being torn down. The frame is saved while there is still a window to ask.
    connections_.clear();
    saveFrame();
    gtk_window_destroy(window_.get());
}

void DesktopWindow::saveFrame() const {
    if (!autosaveName_) return;
    WindowFrame frame;
    frame.maximized = gtk_window_is_maximized(window_.get());
    // GTK 4 keeps the default size up to date as the user resizes and leaves it at the unmaximized
    // size while maximized. Size and flag are therefore stored separately, and a window restored
    // as maximized can still go back to its earlier size. A dimension that is zero or less is
    // unset, and then nothing is stored.
    gtk_window_get_default_size(window_.get(), &frame.width, &frame.height);
    if (frame.width > 0 && frame.height > 0) WindowFrames::standard().save(*autosaveName_, frame);
}

void DesktopWindow::makeKeyAndOrderFront() {
    // With the token of what the user acted on, the desktop lets the window come to the front.
    if (const auto token = app_.takeActivationToken()) gtk_window_set_startup_id(window_.get(), token->c_str());
    gtk_window_present(window_.get());
}

// Unlike willClose(), this tells the delegate nothing. Hiding changes the visible property, so
// onChanged hides a sheet that is up as well.
void DesktopWindow::orderOut() {
    saveFrame();
    gtk_widget_set_visible(GTK_WIDGET(window_.get()), FALSE);
}

bool DesktopWindow::isVisible() const {
    return gtk_widget_get_visible(GTK_WIDGET(window_.get()));
}

bool DesktopWindow::isKey() const {
    return gtk_window_is_active(window_.get());
}

void DesktopWindow::setTitle(const std::string& title) {
    gtk_window_set_title(window_.get(), title.c_str());
}

std::string DesktopWindow::title() const {
    const char* text = gtk_window_get_title(window_.get());
    return text ? text : "";
}

// Goes the way of the user's own close button: GTK emits close-request, and in onCloseRequest the
// delegate can refuse.
void DesktopWindow::performClose() {
    gtk_window_close(window_.get());
}

// Does not ask windowShouldClose, so the delegate cannot refuse, though it still hears
// windowWillClose.
void DesktopWindow::close() {
    willClose();
}

gboolean DesktopWindow::onCloseRequest(GtkWindow*, gpointer self) {
    auto* me = static_cast<DesktopWindow*>(self);
    // windowShouldClose may destroy this window. The lifeline is taken beforehand and only
    // watched, so after that call the window is reached through it and `me` is not used again.
    // Without a delegate the window simply closes.
    std::weak_ptr<Lifeline> life = me->lifeline_;
    auto delegate = me->delegate_.lock();
    if (delegate && !delegate->windowShouldClose(*me)) return TRUE;
    if (auto alive = life.lock(); alive && alive->window) alive->window->willClose();
    // Never destroyed by GTK: the window lives as long as its owner.
    return TRUE;
}

void DesktopWindow::willClose() {
    saveFrame();
    gtk_widget_set_visible(GTK_WIDGET(window_.get()), FALSE);
    // Comes last because the delegate may destroy this window here; no member may be touched
    // afterwards. The local shared pointer keeps the delegate alive during its own call.
    if (auto delegate = delegate_.lock()) delegate->windowWillClose(*this);
}

void DesktopWindow::onChanged(GObject*, GParamSpec*, gpointer self) {
    auto* me = static_cast<DesktopWindow*>(self);
    me->app_.windowChanged(me);
    const bool visible = me->isVisible();
    // The dialog is a window of its own, so its visibility is made to follow this one. A change of
    // title or focus usually finds the two equal and leaves the dialog alone.
    if (me->sheet_ && gtk_widget_get_visible(me->sheet_) != visible) {
        if (visible)
            gtk_window_present(GTK_WINDOW(me->sheet_));
        else
            gtk_widget_set_visible(me->sheet_, FALSE);
    }
    // Picks up a sheet that was queued while the window was hidden. For other changes
    // showNextSheet returns by itself if a sheet is up or none waits.
    me->showNextSheet();
}

void DesktopWindow::queueSheet(std::function<void()> show) {
    waitingSheets_.push_back(std::move(show));
    showNextSheet();
}

void DesktopWindow::showNextSheet() {
    if (sheetUp_ || waitingSheets_.empty() || !isVisible()) return;
    // The function leaves the queue and the flag is set before it runs: presenting a dialog can
    // change this window's focus and so come back here through onChanged, which must then find the
    // turn taken.
    auto show = std::move(waitingSheets_.front());
    waitingSheets_.pop_front();
    sheetUp_ = true;
    show();
}

void DesktopWindow::presentSheet(GtkWidget* dialog) {
    sheet_ = dialog;
    gtk_window_present(GTK_WINDOW(dialog));
}

// Runs after the caller was answered. A sheet queued from within that answer still found sheetUp_
// set, so it went behind those already waiting, and the front of the queue comes next.
void DesktopWindow::sheetEnded() {
    sheetUp_ = false;
    sheet_ = nullptr;
    showNextSheet();
}

GtkWidget* DesktopWindow::messageDialog(const std::string& title, const std::string& message,
                                        const std::string& informative, const std::vector<std::string>& buttons) {
    // With title A, message B and informative text C, the heading is A and the text below it is B,
    // a blank line, then C. Without a title the heading is B and the text below is C.
    const std::string& heading = title.empty() ? message : title;
    std::string secondary = title.empty() ? informative : message;
    if (!title.empty() && !informative.empty()) secondary += "\n\n" + informative;
    // Both texts are passed as arguments to "%s", so a percent sign in them is shown as it stands.
    GtkWidget* dialog = gtk_message_dialog_new(window_.get(),
                                               static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s", heading.c_str());
    if (!title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    if (!secondary.empty())
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", secondary.c_str());
    // Response ids are indices into this list, whatever order the buttons are added in: for Save
    // and Cancel, Cancel goes in as 1 and then Save as 0. With no labels given, the single OK
    // button answers 0.
    const std::vector<std::string> labels = buttons.empty() ? std::vector<std::string>{"OK"} : buttons;
    // The first button is the default; on this desktop it sits rightmost, so buttons go in from the last.
    for (std::size_t i = labels.size(); i-- > 0;)
        gtk_dialog_add_button(GTK_DIALOG(dialog), labels[i].c_str(), static_cast<int>(i));
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);
    return dialog;
}

void DesktopWindow::showAlert(const AlertSheet& alert, Once<void(std::optional<std::size_t> button)> done) {
    using Call = SheetCall<Once<void(std::optional<std::size_t>)>>;
    // The queue's std::function must be copyable, so the completion is held through a shared
    // pointer. It moves into the dialog's own call once the sheet is shown; a sheet still waiting
    // when the window is destroyed goes with the queue.
    auto call = std::make_shared<Call>();
    call->done = std::move(done);
    queueSheet([this, alert, call]() mutable {
        GtkWidget* dialog = messageDialog(alert.title, alert.message, alert.informative, alert.buttons);
        auto owned = std::make_unique<Call>(std::move(*call));
        std::weak_ptr<Lifeline> life = lifeline_;
        owned->finish = [life](Call& c, int response, GtkWidget* d) {
            gtk_window_destroy(GTK_WINDOW(d));
            c.done(buttonOf(response));
            // Looked up only now, because the answer just given may have destroyed the window.
            if (auto alive = life.lock(); alive && alive->window) alive->window->sheetEnded();
        };
        connectResponse(dialog, std::move(owned));
        presentSheet(dialog);
    });
}

void DesktopWindow::showTextPrompt(const TextPromptSheet& prompt,
                                   Once<void(std::optional<std::size_t> button, std::string text)> done) {
    using Call = SheetCall<Once<void(std::optional<std::size_t>, std::string)>>;
    auto call = std::make_shared<Call>();
    call->done = std::move(done);
    queueSheet([this, prompt, call]() mutable {
        GtkWidget* dialog = messageDialog(prompt.title, prompt.message, "", prompt.buttons);
        GtkWidget* entry = gtk_entry_new();
        gtk_editable_set_text(GTK_EDITABLE(entry), prompt.text.c_str());
        // Enter in the field acts as the default button, which is response 0.
        gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
        gtk_widget_set_size_request(entry, static_cast<int>(prompt.fieldWidth), -1);
        gtk_box_append(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))), entry);
        auto owned = std::make_unique<Call>(std::move(*call));
        std::weak_ptr<Lifeline> life = lifeline_;
        owned->finish = [life, entry](Call& c, int response, GtkWidget* d) {
            // Read before the dialog is destroyed, since the entry goes with it. The text is
            // handed over whatever the response, so the caller must look at the button to tell
            // whether it was confirmed.
            std::string text = gtk_editable_get_text(GTK_EDITABLE(entry));
            gtk_window_destroy(GTK_WINDOW(d));
            c.done(buttonOf(response), std::move(text));
            if (auto alive = life.lock(); alive && alive->window) alive->window->sheetEnded();
        };
        connectResponse(dialog, std::move(owned));
        gtk_window_set_focus(GTK_WINDOW(dialog), entry);
        presentSheet(dialog);
    });
}

void DesktopWindow::showOpenPanel(const OpenPanel& panel, Once<void(std::optional<std::vector<std::string>>)> done) {
    using Call = SheetCall<Once<void(std::optional<std::vector<std::string>>)>>;
    auto call = std::make_shared<Call>();
    call->done = std::move(done);
    queueSheet([this, panel, call]() mutable {
        // This chooser picks either files or folders in one dialog. Folders are offered only when
        // files are not allowed; a panel that allows both gets the file chooser.
        const bool folders = panel.canChooseDirectories && !panel.canChooseFiles;
        GtkWidget* dialog = gtk_file_chooser_dialog_new(
            nullptr, window_.get(), folders ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
            "Cancel", GTK_RESPONSE_CANCEL, "Open", GTK_RESPONSE_ACCEPT, nullptr);
        gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
        gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
        gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), panel.allowsMultipleSelection);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
        auto owned = std::make_unique<Call>(std::move(*call));
        std::weak_ptr<Lifeline> life = lifeline_;
        owned->finish = [life](Call& c, int response, GtkWidget* d) {
            // Stays empty unless Open was chosen. Locations without a local path are skipped, and
            // if that leaves nothing the answer is the same as for Cancel, so the caller never
            // gets an empty list.
            std::optional<std::vector<std::string>> paths;
            if (response == GTK_RESPONSE_ACCEPT) {
                paths.emplace();
                auto files = Ref<GListModel>::adopt(gtk_file_chooser_get_files(GTK_FILE_CHOOSER(d)));
                const guint count = files ? g_list_model_get_n_items(files.get()) : 0;
                for (guint i = 0; i < count; ++i) {
                    auto file = Ref<GFile>::adopt(G_FILE(g_list_model_get_item(files.get(), i)));
                    std::string path = takeString(g_file_get_path(file.get()));
                    if (!path.empty()) paths->push_back(std::move(path));
                }
                if (paths->empty()) paths.reset();
            }
            gtk_window_destroy(GTK_WINDOW(d));
            c.done(std::move(paths));
            if (auto alive = life.lock(); alive && alive->window) alive->window->sheetEnded();
        };
        connectResponse(dialog, std::move(owned));
        presentSheet(dialog);
    });
}

}  // namespace brindlow::gtk

namespace brindlow::gtk {

namespace {

// What a banner button does when clicked: tells its window, if that still exists, which it was.
struct BannerButton {
    std::function<void()> chosen;
};

// A mnemonic on the label's first letter (Alt and that letter), as dialog buttons have here.
std::string mnemonic(const std::string& label) {
    // Underscores in the label are doubled so that GTK shows them instead of taking them as marks:
    // "save_as" becomes "_save__as". Going byte by byte is fine for UTF-8, where an underscore's
    // byte never occurs inside a longer character.
    std::string text = "_";
    for (const char c : label) text += c == '_' ? std::string("__") : std::string(1, c);
    return text;
}

}  // namespace

void DesktopWindow::showBanner(const WindowBanner& banner, Once<void(std::size_t button)> done) {
    // There is one banner at a time: the previous one goes, and its completion is dropped without
    // a button being reported.
    removeBanner();
    GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_widget_add_css_class(bar, "toolbar");
    gtk_widget_set_margin_start(bar, 12);
    gtk_widget_set_margin_end(bar, 12);
    gtk_widget_set_margin_top(bar, 6);
    gtk_widget_set_margin_bottom(bar, 6);

    GtkWidget* texts = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_hexpand(texts, TRUE);
    gtk_widget_set_valign(texts, GTK_ALIGN_CENTER);
    GtkWidget* message = gtk_label_new(banner.message.c_str());
    gtk_widget_add_css_class(message, "heading");
    gtk_label_set_xalign(GTK_LABEL(message), 0);
    gtk_label_set_wrap(GTK_LABEL(message), TRUE);
    gtk_box_append(GTK_BOX(texts), message);
    if (!banner.informative.empty()) {
        GtkWidget* informative = gtk_label_new(banner.informative.c_str());
        gtk_label_set_xalign(GTK_LABEL(informative), 0);
        gtk_label_set_wrap(GTK_LABEL(informative), TRUE);
        gtk_box_append(GTK_BOX(texts), informative);
    }
    gtk_box_append(GTK_BOX(bar), texts);

    std::weak_ptr<Lifeline> life = lifeline_;
    for (std::size_t i = 0; i < banner.buttons.size(); ++i) {
        GtkWidget* button = gtk_button_new_with_mnemonic(mnemonic(banner.buttons[i]).c_str());
        gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
        if (i == 0) gtk_widget_add_css_class(button, "suggested-action");
        // Each button carries its own index, the value `done` receives. The connection owns this
        // object and frees it with the button; a click that removes the banner does so from inside
        // the handler, while GLib still holds the closure.
        auto target = std::make_unique<BannerButton>(BannerButton{[life, i] {
            if (auto alive = life.lock(); alive && alive->window) alive->window->bannerChosen(i);
        }});
        g_signal_connect_data(
            button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) { static_cast<BannerButton*>(data)->chosen(); }),
            target.release(), [](gpointer data, GClosure*) { std::unique_ptr<BannerButton> owned(static_cast<BannerButton*>(data)); },
            GConnectFlags{});
        gtk_box_append(GTK_BOX(bar), button);
    }
    gtk_box_prepend(frame_, bar);
    banner_ = bar;
    bannerDone_ = std::move(done);
}

void DesktopWindow::removeBanner() {
    bannerDone_ = {};
    if (!banner_) return;
    if (GtkWidget* parent = gtk_widget_get_parent(banner_); parent && GTK_IS_BOX(parent))
        gtk_box_remove(GTK_BOX(parent), banner_);
    // The widget tree owned the bar, so after the removal this pointer must not be used again.
    banner_ = nullptr;
}

void DesktopWindow::bannerChosen(std::size_t button) {
    // Moved out first because removeBanner() clears bannerDone_. It is called last, when the old
    // banner is gone, so the answer may show a new banner or destroy the window.
    auto done = std::move(bannerDone_);
    removeBanner();
    done(button);
}

}  // namespace brindlow::gtk
