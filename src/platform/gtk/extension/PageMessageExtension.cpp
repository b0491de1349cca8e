// Runs inside every web process of the shell. It gives each frame its own
// `window.webkit.messageHandlers.<name>.postMessage(body)` and forwards each call to the view,
// stamped with the engine's own knowledge of the sending frame: whether it is the main frame and
// its security origin, read in an isolated world the page cannot reach; a message too large, or from
// a frame its handler does not hear, goes nowhere. It tells the view which frame is about to open a
// window or show a dialog, which the engine's own requests do not say (see watchRequests). It also
// keeps camera and microphone requests to the top frame, the one frame the view can name when the
// engine asks, stops the main frame's requests for outside addresses and for the app's sign-in and
// connect pages before they leave (see onSendRequest), and adds the view's marks to the one form
// POST of its own page they are for (see markFormPost).
#include <webkit/webkit-web-process-extension.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gtk/Owned.h"
#include "platform/gtk/PageMessageAdmission.h"
#include "platform/gtk/PageMessageWire.h"
#include "platform/gtk/Ref.h"
#include "platform/gtk/SignalConnection.h"
#include "platform/gtk/WebAppAddresses.h"
#include "platform/gtk/extension/SerialisedOrigin.h"

namespace brindlow::gtk {
namespace {

// The isolated world's global that names the document a postMessage function was made for.
constexpr const char* documentTokenName = "brindlowDocument";

struct Handler {
    std::string name;
    bool withReply = false;
    MessageSenders senders = MessageSenders::anyFrame;
};

// Lives as long as the extension object, which lives as long as the web process.
struct ExtensionState {
    WebKitWebProcessExtension* extension = nullptr;  // owns this state
    std::vector<Handler> handlers;
    WebAppAddresses webApp;
    std::string secret;
    SignalConnection pageCreated;
    std::vector<SignalConnection> requests;
    Ref<WebKitScriptWorld> lookout;  // isolated world for truthful reads
    double lastToken = 0;
    SignalConnection cleared;
};

// What one installed postMessage function knows about the frame that owns it.
struct Binding {
    ExtensionState* state = nullptr;
    guint64 pageId = 0;
    GWeakRef frame{};
    Handler handler;
    double token = 0;

    Binding() = default;
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;
    ~Binding() { g_weak_ref_clear(&frame); }
};

struct PendingReply {
    Ref<JSCValue> resolve;
    Ref<JSCValue> reject;
};

struct SentMessage {
    std::string handler;
    std::string body;
    bool isMainFrame = false;
    std::string frameUri;
    OriginParts origin;
};

void destroyBinding(gpointer data) {
    std::unique_ptr<Binding> binding(static_cast<Binding*>(data));
}

void destroyState(gpointer data) {
    std::unique_ptr<ExtensionState> state(static_cast<ExtensionState*>(data));
}

// The shell's own pages (the waiting page, the error page) are loaded from a string into the main
// frame: no base address, so the engine shows "about:blank" with an opaque origin. Such a document
// is attributed as having no web origin; an opaque origin anywhere else (sandboxed frames, data:
// documents) stays unattributable.
bool isBuiltInDocument(WebKitFrame* frame) {
    const char* uri = webkit_frame_get_uri(frame);
    return webkit_frame_is_main_frame(frame) && uri && std::string_view(uri) == "about:blank";
}

// The frame's security origin and document token as its isolated world sees them. Absent when the
// function outlived the document it was made for (another page in that frame now), or when the
// origin is opaque outside a built-in document: such a message cannot be attributed and is dropped.
std::optional<OriginParts> trueOrigin(const ExtensionState& state, double documentToken, WebKitFrame* frame) {
    auto lookout = Ref<JSCContext>::adopt(webkit_frame_get_js_context_for_script_world(frame, state.lookout.get()));
    if (!lookout) return std::nullopt;
    auto token = Ref<JSCValue>::adopt(jsc_context_get_value(lookout.get(), documentTokenName));
    if (!token || !jsc_value_is_number(token.get()) || jsc_value_to_double(token.get()) != documentToken)
        return std::nullopt;
    auto origin = Ref<JSCValue>::adopt(jsc_context_evaluate(lookout.get(), "self.origin", -1));
    if (!origin || !jsc_value_is_string(origin.get())) return std::nullopt;
    const std::string serialised = takeString(jsc_value_to_string(origin.get()));
    if (serialised == "null" && isBuiltInDocument(frame)) return OriginParts{};
    return splitOrigin(serialised);
}

void onReply(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingReply> pending(static_cast<PendingReply*>(data));
    GErrorPtr error;
    auto reply = Ref<WebKitUserMessage>::adopt(
        webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, error.out()));
    // A message the view dropped gets no answer: the page's promise stays pending.
    if (!reply) return;
    GVariant* parameters = webkit_user_message_get_parameters(reply.get());
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(wire::replyType))) return;
    gboolean ok = FALSE;
    const char* text = nullptr;
    g_variant_get(parameters, "(b&s)", &ok, &text);

    JSCContext* context = jsc_value_get_context(pending->resolve.get());
    Ref<JSCValue> argument;
    if (ok) {
        argument = Ref<JSCValue>::adopt(jsc_value_new_from_json(context, text));
        if (!argument) argument = Ref<JSCValue>::adopt(jsc_value_new_undefined(context));
    } else {
        auto errorType = Ref<JSCValue>::adopt(jsc_context_get_value(context, "Error"));
        if (errorType && jsc_value_is_constructor(errorType.get()))
            argument = Ref<JSCValue>::adopt(jsc_value_constructor_call(errorType.get(), G_TYPE_STRING, text, G_TYPE_NONE));
        if (!argument) argument = Ref<JSCValue>::adopt(jsc_value_new_string(context, text));
    }
    JSCValue* settle = ok ? pending->resolve.get() : pending->reject.get();
    auto ignored = Ref<JSCValue>::adopt(jsc_value_function_call(settle, JSC_TYPE_VALUE, argument.get(), G_TYPE_NONE));
    jsc_context_clear_exception(context);
}

void capturePromise(JSCValue* resolve, JSCValue* reject, gpointer data) {
    auto* pending = static_cast<PendingReply*>(data);
    pending->resolve = Ref<JSCValue>::retain(resolve);
    pending->reject = Ref<JSCValue>::retain(reject);
}

WebKitUserMessage* pageMessage(const SentMessage& m) {
    return webkit_user_message_new(wire::pageMessageName,
                                   wire::writePageMessage(PageMessage{m.handler, m.body, m.isMainFrame, m.frameUri,
                                                                      m.origin.protocol, m.origin.host, m.origin.port}));
}

JSCValue* onPostMessage(JSCValue* body, gpointer data) {
    auto& binding = *static_cast<Binding*>(data);
    JSCContext* context = jsc_value_get_context(body);
    auto nothing = [&] {
        // A dropped message to a handler with reply leaves its promise pending, like one the view ignores.
        if (binding.handler.withReply) {
            PendingReply unused;
            return jsc_value_new_promise(context, capturePromise, &unused);
        }
        return jsc_value_new_undefined(context);
    };

    auto frame = Ref<WebKitFrame>::adopt(static_cast<WebKitFrame*>(g_weak_ref_get(&binding.frame)));
    WebKitWebPage* page =
        webkit_web_process_extension_get_page(binding.state->extension, binding.pageId);
    if (!frame || !page) return nothing();

    std::optional<OriginParts> origin = trueOrigin(*binding.state, binding.token, frame.get());
    const bool isMainFrame = webkit_frame_is_main_frame(frame.get()) != FALSE;
    if (!origin || !admitsPageMessage(binding.handler.senders, isMainFrame, *origin, 0, binding.state->webApp))
        return nothing();

    // JSON as the engine writes it: undefined and functions have none and travel as null.
    std::string json = takeString(jsc_value_to_json(body, 0));
    if (jsc_context_get_exception(context)) return jsc_value_new_undefined(context);
    if (json.empty()) json = "null";
    if (json.size() > wire::pageMessageMostBytes) return nothing();

    const char* frameUri = webkit_frame_get_uri(frame.get());
    SentMessage message{binding.handler.name, std::move(json), isMainFrame, frameUri ? frameUri : "", std::move(*origin)};
    if (!binding.handler.withReply) {
        webkit_web_page_send_message_to_view(page, pageMessage(message), nullptr, nullptr, nullptr);
        return jsc_value_new_undefined(context);
    }
    auto pending = std::make_unique<PendingReply>();
    JSCValue* promise = jsc_value_new_promise(context, capturePromise, pending.get());
    webkit_web_page_send_message_to_view(page, pageMessage(message), nullptr, onReply, pending.release());
    return promise;
}

JSCValue* postMessageFunction(JSCContext* context, std::unique_ptr<Binding> binding) {
    return jsc_value_new_function(context, "postMessage", G_CALLBACK(onPostMessage), binding.release(),
                                  destroyBinding, JSC_TYPE_VALUE, 1, JSC_TYPE_VALUE);
}

// The engine does not say which frame asks for camera or microphone, so only the top frame's own
// document may ask: nested frames are refused here, and the top frame's functions refuse to work
// for another frame's media devices. Runs before any script of the page.
constexpr const char* mediaGuard = R"((function (topFrame) {
  const apply = Reflect.apply;
  const refuse = () => Promise.reject(new DOMException('Camera and microphone are for the top frame only', 'NotAllowedError'));
  const guard = (proto, name, own) => {
    const original = proto && Object.getOwnPropertyDescriptor(proto, name);
    if (!original || typeof original.value !== 'function') return;
    const value = topFrame ? function (...args) { return this === own() ? apply(original.value, this, args) : refuse(); } : refuse;
    Object.defineProperty(proto, name, { value, writable: false, configurable: false, enumerable: original.enumerable });
  };
  const devices = typeof navigator !== 'undefined' ? navigator.mediaDevices : undefined;
  if (typeof MediaDevices !== 'undefined')
    for (const name of ['getUserMedia', 'getDisplayMedia']) guard(MediaDevices.prototype, name, () => devices);
  if (typeof Navigator !== 'undefined')
    for (const name of ['getUserMedia', 'webkitGetUserMedia']) guard(Navigator.prototype, name, () => navigator);
}))";

void guardMediaCapture(JSCContext* context, WebKitFrame* frame) {
    auto guard = Ref<JSCValue>::adopt(jsc_context_evaluate(context, mediaGuard, -1));
    if (guard && jsc_value_is_function(guard.get())) {
        auto ignored = Ref<JSCValue>::adopt(jsc_value_function_call(
            guard.get(), G_TYPE_BOOLEAN, webkit_frame_is_main_frame(frame), G_TYPE_NONE));
    }
    jsc_context_clear_exception(context);
}

// Reports every link activation of the frame, in the capture phase on its window, before any
// listener of the page can run; from the isolated world, where the page cannot reach it.
constexpr const char* linkWatch =
    "addEventListener('click', (event) => {\n"
    "  const link = event.target && event.target.closest ? event.target.closest('a[href], area[href]') : null;\n"
    "  if (link) brindlowLinkActivated(String(link.href));\n"
    "}, true);";

// What a function made for one frame knows about that frame: its page, the frame itself and, where
// it matters, the document it was made for (see documentTokenName).
struct FrameRef {
    ExtensionState* state = nullptr;
    guint64 pageId = 0;
    GWeakRef frame{};
    double token = 0;

    FrameRef() = default;
    FrameRef(const FrameRef&) = delete;
    FrameRef& operator=(const FrameRef&) = delete;
    ~FrameRef() { g_weak_ref_clear(&frame); }
};

void destroyFrameRef(gpointer data) {
    std::unique_ptr<FrameRef> ref(static_cast<FrameRef*>(data));
}

void onLinkActivated(const char* href, gpointer data) {
    auto& ref = *static_cast<FrameRef*>(data);
    auto frame = Ref<WebKitFrame>::adopt(static_cast<WebKitFrame*>(g_weak_ref_get(&ref.frame)));
    WebKitWebPage* page = webkit_web_process_extension_get_page(ref.state->extension, ref.pageId);
    if (!frame || !page || !href) return;
    // Called from the isolated world, whose view of the origin the page cannot change.
    OriginParts origin;
    if (JSCContext* lookout = jsc_context_get_current()) {
        auto value = Ref<JSCValue>::adopt(jsc_context_evaluate(lookout, "self.origin", -1));
        if (value && jsc_value_is_string(value.get()))
            origin = splitOrigin(takeString(jsc_value_to_string(value.get()))).value_or(OriginParts{});
    }
    webkit_web_page_send_message_to_view(
        page,
        webkit_user_message_new(wire::linkActivatedName,
                                g_variant_new(wire::linkActivatedType, href, webkit_frame_is_main_frame(frame.get()),
                                              origin.protocol.c_str(), origin.host.c_str(),
                                              static_cast<guint16>(origin.port))),
        nullptr, nullptr, nullptr);
}

void watchLinks(JSCContext* lookout, ExtensionState* state, WebKitWebPage* page, WebKitFrame* frame) {
    auto ref = std::make_unique<FrameRef>();
    ref->state = state;
    ref->pageId = webkit_web_page_get_id(page);
    g_weak_ref_init(&ref->frame, frame);
    auto report = Ref<JSCValue>::adopt(jsc_value_new_function(lookout, "brindlowLinkActivated", G_CALLBACK(onLinkActivated),
                                                              ref.release(), destroyFrameRef, G_TYPE_NONE, 1, G_TYPE_STRING));
    jsc_context_set_value(lookout, "brindlowLinkActivated", report.get());
    auto ignored = Ref<JSCValue>::adopt(jsc_context_evaluate(lookout, linkWatch, -1));
    jsc_context_clear_exception(lookout);
}

// Sends a report about the watched frame's current document, stamped with what the engine knows of
// it; nothing when the document has changed since the function was made, or the text is too long.
void reportFrame(FrameRef& watch, const char* name, const std::string& text,
                 const std::function<GVariant*(gboolean, const OriginParts&)>& parameters) {
    auto frame = Ref<WebKitFrame>::adopt(static_cast<WebKitFrame*>(g_weak_ref_get(&watch.frame)));
    WebKitWebPage* page = webkit_web_process_extension_get_page(watch.state->extension, watch.pageId);
    if (!frame || !page || text.size() > wire::pageMessageMostBytes) return;
    const std::optional<OriginParts> origin = trueOrigin(*watch.state, watch.token, frame.get());
    if (!origin) return;
    webkit_web_page_send_message_to_view(
        page, webkit_user_message_new(name, parameters(webkit_frame_is_main_frame(frame.get()), *origin)), nullptr,
        nullptr, nullptr);
}

void onWindowOpen(const char* address, gpointer data) {
    const std::string asked = address ? address : "";
    reportFrame(*static_cast<FrameRef*>(data), wire::windowOpenName, asked, [&](gboolean main, const OriginParts& o) {
        return g_variant_new(wire::windowOpenType, asked.c_str(), main, o.protocol.c_str(), o.host.c_str(),
                             static_cast<guint16>(o.port));
    });
}

void onPageDialog(int kind, const char* message, gpointer data) {
    const std::string said = message ? message : "";
    reportFrame(*static_cast<FrameRef*>(data), wire::pageDialogName, said, [&](gboolean main, const OriginParts& o) {
        return g_variant_new(wire::pageDialogType, static_cast<guchar>(kind), said.c_str(), main, o.protocol.c_str(),
                             o.host.c_str(), static_cast<guint16>(o.port));
    });
}

// Wraps the frame's window.open, alert, confirm and prompt, before any script of the page runs, so
// that each call first tells the view which frame makes it: the engine's own requests that follow
// (a new window, a dialog) name no frame. The view trusts a report only to say that a frame asked;
// a call that gets around its wrapper simply comes unreported, and an unreported request counts as
// one of an unknown frame of another site. A frame made later (a blank iframe) gets its own wrappers
// when its window is first used. Converts the arguments once, so what is reported is what is asked.
constexpr const char* requestWatch = R"((function (opened, asking) {
  const apply = Reflect.apply;
  const define = Object.defineProperty;
  const Address = URL;
  const baseOf = Object.getOwnPropertyDescriptor(Node.prototype, 'baseURI').get;
  const doc = document;
  const text = (value) => (value === undefined ? '' : String(value));
  const resolved = (address) => {
    if (address === '') return 'about:blank';
    try { return new Address(address, apply(baseOf, doc, [])).href; } catch (e) { return ''; }
  };
  const wrap = (name, wrapper) => {
    if (typeof window[name] === 'function') define(window, name, { value: wrapper, writable: true, configurable: true, enumerable: true });
  };
  const open = window.open;
  wrap('open', function (address, ...rest) {
    const asked = text(address);
    opened(resolved(asked));
    return apply(open, this, [asked, ...rest]);
  });
  [['alert', 0], ['confirm', 1], ['prompt', 2]].forEach(([name, kind]) => {
    const original = window[name];
    wrap(name, function (message, ...rest) {
      const said = text(message);
      asking(kind, said);
      return apply(original, this, [said, ...rest]);
    });
  });
}))";

void watchRequests(JSCContext* context, ExtensionState* state, WebKitWebPage* page, WebKitFrame* frame, double token) {
    auto make = [&] {
        auto watch = std::make_unique<FrameRef>();
        watch->state = state;
        watch->pageId = webkit_web_page_get_id(page);
        g_weak_ref_init(&watch->frame, frame);
        watch->token = token;
        return watch.release();
    };
    auto opened = Ref<JSCValue>::adopt(jsc_value_new_function(context, nullptr, G_CALLBACK(onWindowOpen), make(),
                                                              destroyFrameRef, G_TYPE_NONE, 1, G_TYPE_STRING));
    auto asking = Ref<JSCValue>::adopt(jsc_value_new_function(context, nullptr, G_CALLBACK(onPageDialog), make(),
                                                              destroyFrameRef, G_TYPE_NONE, 2, G_TYPE_INT,
                                                              G_TYPE_STRING));
    auto install = Ref<JSCValue>::adopt(jsc_context_evaluate(context, requestWatch, -1));
    if (install && jsc_value_is_function(install.get())) {
        auto ignored = Ref<JSCValue>::adopt(
            jsc_value_function_call(install.get(), JSC_TYPE_VALUE, opened.get(), JSC_TYPE_VALUE, asking.get(), G_TYPE_NONE));
    }
    jsc_context_clear_exception(context);
}

void onWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer data) {
    auto* state = static_cast<ExtensionState*>(data);
    auto context = Ref<JSCContext>::adopt(webkit_frame_get_js_context_for_script_world(frame, world));
    auto lookout = Ref<JSCContext>::adopt(webkit_frame_get_js_context_for_script_world(frame, state->lookout.get()));
    if (!context || !lookout) return;
    guardMediaCapture(context.get(), frame);
    watchLinks(lookout.get(), state, page, frame);

    // Marks this document in the isolated world, so a function kept past a navigation of its
    // frame cannot speak for the frame's next document.
    const double token = ++state->lastToken;
    auto tokenValue = Ref<JSCValue>::adopt(jsc_value_new_number(lookout.get(), token));
    jsc_context_set_value(lookout.get(), documentTokenName, tokenValue.get());
    watchRequests(context.get(), state, page, frame, token);
    if (state->handlers.empty()) return;

    auto handlers = Ref<JSCValue>::adopt(jsc_value_new_object(context.get(), nullptr, nullptr));
    for (const Handler& handler : state->handlers) {
        auto binding = std::make_unique<Binding>();
        binding->state = state;
        binding->pageId = webkit_web_page_get_id(page);
        g_weak_ref_init(&binding->frame, frame);
        binding->handler = handler;
        binding->token = token;
        auto function = Ref<JSCValue>::adopt(postMessageFunction(context.get(), std::move(binding)));
        auto port = Ref<JSCValue>::adopt(jsc_value_new_object(context.get(), nullptr, nullptr));
        jsc_value_object_set_property(port.get(), "postMessage", function.get());
        jsc_value_object_set_property(handlers.get(), handler.name.c_str(), port.get());
    }
    auto webkitObject = Ref<JSCValue>::adopt(jsc_value_new_object(context.get(), nullptr, nullptr));
    jsc_value_object_set_property(webkitObject.get(), "messageHandlers", handlers.get());
    jsc_context_set_value(context.get(), "webkit", webkitObject.get());
}

void readUserData(GVariant* userData, ExtensionState& state) {
    if (!userData || !g_variant_is_of_type(userData, G_VARIANT_TYPE(wire::userDataType))) return;
    GVariantIter* iter = nullptr;
    const char* site = nullptr;
    const char* appDomain = nullptr;
    const char* secret = nullptr;
    g_variant_get(userData, "(a(sby)&s&s&s)", &iter, &site, &appDomain, &secret);
    const auto handlers = Ref<GVariantIter>::adopt(iter);
    const char* name = nullptr;
    gboolean withReply = FALSE;
    guchar senders = 0;
    while (g_variant_iter_next(handlers.get(), "(&sby)", &name, &withReply, &senders)) {
        // A handler of a rule this extension does not know is not installed: it hears nobody.
        if (senders > static_cast<guchar>(MessageSenders::builtInPage)) continue;
        state.handlers.push_back({name, withReply != FALSE, static_cast<MessageSenders>(senders)});
    }
    state.webApp = WebAppAddresses{Url::parse(site), appDomain};
    state.secret = secret;
}

// The main frame's document request is the one whose address the page has taken as its own: the
// engine sets the page's address when the main frame starts a load, before the request goes out.
bool isMainFrameDocument(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse* redirected) {
    const char* pageUri = webkit_web_page_get_uri(page);
    if (!pageUri) return false;
    if (g_strcmp0(webkit_uri_request_get_uri(request), pageUri) == 0) return true;
    return redirected && g_strcmp0(webkit_uri_response_get_uri(redirected), pageUri) == 0;
}

// The header fields one form POST of the view's own page is to carry (see wire::markFormPostName):
// armed by the view, used up by the main frame's next document request, whatever it is.
struct FormPostMark {
    struct Armed {
        std::string address;
        std::vector<std::pair<std::string, std::string>> fields;
    };
    std::optional<Armed> armed;
    std::vector<std::string> sent;  // names added to the last document request
};

constexpr const char* formPostMarkKey = "brindlow-form-post-mark";

FormPostMark& formPostMark(WebKitWebPage* page) {
    if (auto* mark = static_cast<FormPostMark*>(g_object_get_data(G_OBJECT(page), formPostMarkKey))) return *mark;
    auto mark = std::make_unique<FormPostMark>();
    FormPostMark& made = *mark;
    g_object_set_data_full(G_OBJECT(page), formPostMarkKey, mark.release(),
                           [](gpointer data) { std::unique_ptr<FormPostMark> owned(static_cast<FormPostMark*>(data)); });
    return made;
}

gboolean onPageMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
    if (g_strcmp0(webkit_user_message_get_name(message), wire::markFormPostName) != 0) return FALSE;
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(wire::markFormPostType))) return FALSE;
    const char* address = nullptr;
    GVariantIter* iter = nullptr;
    g_variant_get(parameters, "(&sa(ss))", &address, &iter);
    const auto fields = Ref<GVariantIter>::adopt(iter);
    FormPostMark::Armed armed{address, {}};
    const char* name = nullptr;
    const char* value = nullptr;
    while (g_variant_iter_next(fields.get(), "(&s&s)", &name, &value)) armed.fields.emplace_back(name, value);
    formPostMark(page).armed = std::move(armed);
    webkit_user_message_send_reply(message, webkit_user_message_new(wire::markFormPostName, nullptr));
    return TRUE;
}

// Adds the armed fields to the one request they are for, and takes them off every request that
// follows its redirects, onto which the engine copies them.
void markFormPost(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse* redirected) {
    auto* mark = static_cast<FormPostMark*>(g_object_get_data(G_OBJECT(page), formPostMarkKey));
    if (!mark) return;
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    if (redirected) {
        if (headers)
            for (const std::string& name : mark->sent) soup_message_headers_remove(headers, name.c_str());
        return;
    }
    if (!isMainFrameDocument(page, request, nullptr)) return;
    mark->sent.clear();
    const auto armed = std::exchange(mark->armed, std::nullopt);
    if (!armed || !headers || g_strcmp0(webkit_uri_request_get_uri(request), armed->address.c_str()) != 0 ||
        g_strcmp0(webkit_uri_request_get_http_method(request), "POST") != 0)
        return;
    for (const auto& [name, value] : armed->fields) {
        soup_message_headers_replace(headers, name.c_str(), value.c_str());
        mark->sent.push_back(name);
    }
}

// An outside http(s) address, and the app's sign-in and connect pages, never reach the network from
// the main frame: the request is turned into one for the UI process's own scheme, which fails it as
// cancelled (the page stays where it was) and lets the view decide what follows (the browser, a
// sign-in). The main frame's request for the app's sign-out page goes, and the view hears of it: it
// ends the calls. Iframes are not stopped here (the view keeps them from the app's doors).
gboolean onSendRequest(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse* redirected, gpointer data) {
    const auto& state = *static_cast<ExtensionState*>(data);
    markFormPost(page, request, redirected);
    if (!state.webApp.site || state.secret.empty() || !isMainFrameDocument(page, request, redirected)) return FALSE;
    const char* uri = webkit_uri_request_get_uri(request);
    const std::optional<Url> url = uri ? Url::parse(uri) : std::nullopt;
    if (!url || (url->scheme() != "http" && url->scheme() != "https")) return FALSE;
    if (state.webApp.door(url) && SiteDoor::signsOut(url)) {
        webkit_web_page_send_message_to_view(
            page, webkit_user_message_new(wire::signingOutName, g_variant_new(wire::signingOutType, uri)), nullptr,
            nullptr, nullptr);
        return FALSE;
    }
    if (state.webApp.owns(url) && !state.webApp.door(url)) return FALSE;
    // A redirect may not turn into another scheme (the load would fail as an error, not a cancel):
    // the request is cancelled here and the view hears of it.
    if (redirected) {
        webkit_web_page_send_message_to_view(
            page, webkit_user_message_new(wire::stoppedRedirectName, g_variant_new(wire::stoppedRedirectType, uri)),
            nullptr, nullptr, nullptr);
        return TRUE;
    }
    const std::string stopped = std::string(wire::stoppedScheme) + ":" + state.secret + ":" +
                                takeString(g_uri_escape_string(uri, nullptr, FALSE));
    webkit_uri_request_set_uri(request, stopped.c_str());
    return FALSE;
}

void onPageCreated(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer data) {
    auto* state = static_cast<ExtensionState*>(data);
    state->requests.emplace_back(page, "send-request", G_CALLBACK(onSendRequest), state);
    state->requests.emplace_back(page, "user-message-received", G_CALLBACK(onPageMessage), state);
}

}  // namespace
}  // namespace brindlow::gtk

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize_with_user_data(
    WebKitWebProcessExtension* extension, const GVariant* userData) {
    using namespace brindlow::gtk;
    auto state = std::make_unique<ExtensionState>();
    state->extension = extension;
    readUserData(const_cast<GVariant*>(userData), *state);
    state->pageCreated = SignalConnection(extension, "page-created", G_CALLBACK(onPageCreated), state.get());
    state->lookout = Ref<WebKitScriptWorld>::adopt(webkit_script_world_new_with_name("brindlow-lookout"));
    state->cleared = SignalConnection(webkit_script_world_get_default(), "window-object-cleared",
                                      G_CALLBACK(onWindowObjectCleared), state.get());
    g_object_set_data_full(G_OBJECT(extension), "brindlow-page-messages", state.release(), destroyState);
}
