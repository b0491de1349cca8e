// Script dialogs, file chooser, permissions, context menu and window requests of an EngineWebView.
#include "platform/gtk/AnswerOnce.h"
#include "platform/gtk/EngineWebView.h"

namespace brindlow::gtk {

namespace {

// No answer and an empty list both cancel the request, so the engine is never handed an empty
// selection.
void selectFiles(WebKitFileChooserRequest* request, const std::optional<std::vector<std::string>>& paths) {
    if (!paths || paths->empty()) {
        webkit_file_chooser_request_cancel(request);
        return;
    }
    std::vector<const char*> files;
    // The array only borrows the characters held by `paths`, which outlives this call; the null
    // added after them marks its end.
    for (const std::string& path : *paths) files.push_back(path.c_str());
    files.push_back(nullptr);
    webkit_file_chooser_request_select_files(request, files.data());
}

// The kind of a capture or device-list request; none for any other permission.
std::optional<MediaCaptureType> captureType(WebKitPermissionRequest* request) {
    // The order decides the result: device lists and display capture are settled before the audio
    // and video flags are read, so a display request is never reported as a camera or microphone
    // one.
    if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) return MediaCaptureType::deviceInfo;
    if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return std::nullopt;
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (webkit_user_media_permission_is_for_display_device(media)) return MediaCaptureType::display;
    const bool audio = webkit_user_media_permission_is_for_audio_device(media);
    const bool video = webkit_user_media_permission_is_for_video_device(media);
    if (audio && video) return MediaCaptureType::cameraAndMicrophone;
    if (video) return MediaCaptureType::camera;
    if (audio) return MediaCaptureType::microphone;
    // A media request with neither flag set ends up like any unsupported permission:
    // onPermissionRequest denies it.
    return std::nullopt;
}

// `run` is the heap copy made in contextItem and still belongs to the signal connection, so it is
// only borrowed here. An item without a function does nothing when chosen.
void runMenuItem(GSimpleAction*, GVariant*, gpointer run) {
    auto& action = *static_cast<std::function<void()>*>(run);
    if (action) action();
}

// GLib calls this when the connection's closure goes away. It takes back the ownership that
// contextItem released, so the function is freed exactly once, whether or not the item was chosen.
void dropMenuItem(gpointer run, GClosure*) {
    std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(run));
}

// The index keeps action names distinct within one menu: the item at index 2 becomes
// "brindlow-context-2", even if another item has the same title.
WebKitContextMenuItem* contextItem(const MenuItem& item, std::size_t index) {
    if (item.separator) return webkit_context_menu_item_new_separator();
    const std::string name = "brindlow-context-" + std::to_string(index);
    auto action = Ref<GSimpleAction>::adopt(g_simple_action_new(name.c_str(), nullptr));
    auto run = std::make_unique<std::function<void()>>(item.run);
    // From here the connection owns the function, with dropMenuItem as its destructor. The copy is
    // needed because the caller's list of items is gone by the time the user picks one.
    g_signal_connect_data(action.get(), "activate", G_CALLBACK(runMenuItem), run.release(), dropMenuItem,
                          GConnectFlags{});
    return webkit_context_menu_item_new_from_gaction(G_ACTION(action.get()), item.title.c_str(), nullptr);
}

}  // namespace

// Returning TRUE claims the dialog, which may then be answered later through `once`; FALSE leaves
// it to the engine's default handling.
gboolean EngineWebView::onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
    auto* me = static_cast<EngineWebView*>(self);
    auto delegate = me->uiDelegate_.lock();
    if (!delegate) return FALSE;
    const std::string message = webkit_script_dialog_get_message(dialog);
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    // The engine does not name the frame of a dialog; the web process extension did, just before.
    // Leaving a page asks in the shell's own words, whichever frame it was.
    const FrameInfo frame = type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM ? me->topFrame() : me->dialogFrame(type, message);
    // Closed with the core's answer, or with the engine's "no" when the answer is dropped. Held here
    // too, so a completion the delegate drops while declining cannot close the dialog.
    auto once = answerOnce(Ref<WebKitScriptDialog>::retain(dialog), webkit_script_dialog_close);
    bool taken = false;
    switch (type) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
        taken = delegate->runAlert(*me, message, frame, [once] { once->answer(webkit_script_dialog_close); });
        break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        taken = delegate->runConfirm(*me, message, frame, [once](bool confirmed) {
            once->answer([&](WebKitScriptDialog* d) {
                // The choice must be set before the close, because closing sends the response to
                // the page.
                webkit_script_dialog_confirm_set_confirmed(d, confirmed);
                webkit_script_dialog_close(d);
            });
        });
        break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT: {
        // The engine may give no default text, and building a string from a null pointer is
        // undefined, so null becomes an empty optional.
        const char* defaultText = webkit_script_dialog_prompt_get_default_text(dialog);
        taken = delegate->runPrompt(*me, message, defaultText ? std::optional<std::string>(defaultText) : std::nullopt,
                                    frame, [once](std::optional<std::string> text) {
                                        once->answer([&](WebKitScriptDialog* d) {
                                            // Without a text the dialog closes as cancelled. An
                                            // empty string is still set, so the page can tell an
                                            // empty entry from a cancelled prompt.
                                            if (text) webkit_script_dialog_prompt_set_text(d, text->c_str());
                                            webkit_script_dialog_close(d);
                                        });
                                    });
        break;
    }
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        taken = delegate->runBeforeUnloadConfirm(*me, frame, [once](bool leave) {
            once->answer([&](WebKitScriptDialog* d) {
                // A leave dialog takes its answer through the same setter as a confirm: true
                // leaves the page, false stays.
                webkit_script_dialog_confirm_set_confirmed(d, leave);
                webkit_script_dialog_close(d);
            });
        });
        break;
    }
    // When declined, the held answer is let go without closing the dialog, since returning FALSE
    // hands it on to the engine still open.
    if (!taken) once->release();
    return taken;
}

// Follows the same pattern as onScriptDialog: TRUE once the delegate has taken the request, FALSE
// to fall back to the engine's own chooser.
gboolean EngineWebView::onRunFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer self) {
    auto* me = static_cast<EngineWebView*>(self);
    auto delegate = me->uiDelegate_.lock();
    if (!delegate) return FALSE;
    OpenPanelParameters parameters;
    parameters.allowsMultipleSelection = webkit_file_chooser_request_get_select_multiple(request);
    // Cancelled when the answer is dropped.
    auto once = answerOnce(Ref<WebKitFileChooserRequest>::retain(request), webkit_file_chooser_request_cancel);
    const bool taken = delegate->runOpenPanel(*me, parameters, me->topFrame(),
                                              [once](std::optional<std::vector<std::string>> paths) {
                                                  once->answer([&](WebKitFileChooserRequest* r) { selectFiles(r, paths); });
                                              });
    if (!taken) once->release();
    return taken;
}

// Returns TRUE on every path, so the engine's default handling never decides. Unlike the dialogs,
// the delegate cannot decline: a request it drops is denied.
gboolean EngineWebView::onPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer self) {
    auto* me = static_cast<EngineWebView*>(self);
    auto delegate = me->uiDelegate_.lock();
    const auto type = captureType(request);
    // Refused at once, without asking the delegate: permissions other than capture or device
    // lists, a view with no delegate, and a view not configured for capture.
    if (!type || !delegate || !me->allowsMediaCapture_) {
        webkit_permission_request_deny(request);
        return TRUE;
    }
    // The web process extension lets only the top frame's own document ask, so the asker is the
    // top frame and its origin the view's.
    const FrameInfo frame = me->topFrame();
    // Denied when the answer is dropped.
    auto once = answerOnce(Ref<WebKitPermissionRequest>::retain(request), webkit_permission_request_deny);
    delegate->requestMediaCapture(*me, frame.securityOrigin, frame, *type, [once](PermissionDecision decision) {
        // Only an explicit grant allows; every other decision denies.
        once->answer(decision == PermissionDecision::grant ? webkit_permission_request_allow
                                                           : webkit_permission_request_deny);
    });
    return TRUE;
}

gboolean EngineWebView::onContextMenu(WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult*, gpointer self) {
    auto* me = static_cast<EngineWebView*>(self);
    auto delegate = me->uiDelegate_.lock();
    if (!delegate) return FALSE;
    const std::vector<MenuItem> items = delegate->contextMenuItems(*me);
    // Inserting at the item's own index puts the delegate's items first and in order: two items
    // take positions 0 and 1, and the engine's former first entry moves to 2.
    for (std::size_t i = 0; i < items.size(); ++i)
        webkit_context_menu_insert(menu, contextItem(items[i], i), static_cast<gint>(i));
    // FALSE lets the engine go on and show the menu with the added items.
    return FALSE;
}

FrameInfo EngineWebView::dialogFrame(WebKitScriptDialogType type, const std::string& message) {
    // The note is taken even when it does not match, so it can never be credited to a later
    // dialog. Both kind and message must agree; otherwise the caller gets a default FrameInfo
    // rather than a wrong frame.
    const std::optional<DialogAsk> asked = std::exchange(dialogAsk_, std::nullopt);
    if (asked && asked->kind == static_cast<guchar>(type) && asked->message == message) return asked->frame;
    return FrameInfo{};
}

// Returns null on every path, so the engine itself opens no window; the delegate is told what was
// asked and decides what happens.
GtkWidget* EngineWebView::onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    auto* me = static_cast<EngineWebView*>(self);
    auto delegate = me->uiDelegate_.lock();
    if (!delegate) return nullptr;
    NavigationAction asked;
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (uri) asked.url = Url::parse(uri);
    asked.linkActivated = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    asked.userGesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
    // The frame that asked, when the web process extension said so just before: its window.open, or
    // the link clicked in it. A form or anything else comes from a frame nobody can name.
    const std::optional<FrameInfo> opened = uri ? me->takeOpen(uri) : std::nullopt;
    // A noted window.open wins, and a link activation is looked up only when there is none.
    // Without an address neither is consulted and the source frame stays empty.
    asked.sourceFrame = opened ? opened : (uri ? me->takeActivation(uri, true) : std::nullopt);
    delegate->newWindowRequested(*me, asked);
    return nullptr;
}

void EngineWebView::onClose(WebKitWebView*, gpointer self) {
    auto* me = static_cast<EngineWebView*>(self);
    // Only passes the page's wish on; the view is not closed here.
    if (auto delegate = me->uiDelegate_.lock()) delegate->pageAskedToClose(*me);
}

}  // namespace brindlow::gtk
