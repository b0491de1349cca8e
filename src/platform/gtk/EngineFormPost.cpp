// A POST with a body in an EngineWebView. The engine's load_request cannot carry a body, so the view
// loads a page of ours with the request's origin as its base, whose form posts the fields and submits
// itself at once; the engine sends that POST from the main frame, so the answer's cookies and
// redirects take effect in the view. The request's other header fields go to the web process
// extension just before the POST is let go, and it adds them to that one request (and takes them off
// the requests after its redirects); unless the web process confirms it has them, the POST is not
// sent. The page's own load is not reported: the view's start of navigation is the POST's. The POST
// is known by its policy question (a form submission, POST, to the address), never by the order of
// load events: those of the page and of the load it replaced may arrive around it in any order.
#include <libsoup/soup.h>

#include "platform/gtk/EngineWebView.h"
#include "platform/gtk/FormPostPage.h"
#include "platform/gtk/PageMessageWire.h"

namespace brindlow::gtk {

namespace {

using Decision = std::shared_ptr<AnswerOnce<Ref<WebKitPolicyDecision>>>;

struct Marking {
    Decision decision;
};

void onMarked(GObject* view, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<Marking> marking(static_cast<Marking*>(data));
    // Unmarked (the extension is missing or the page went away), the POST would leave as a request
    // other than the one asked for, so it does not leave at all: no load starts, and whoever waits
    // for that start (the sign-in's watchdog) sees it never came.
    const auto reply =
        Ref<WebKitUserMessage>::adopt(webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, nullptr));
    marking->decision->answer(reply ? webkit_policy_decision_use : webkit_policy_decision_ignore);
}

}  // namespace

void EngineWebView::loadFormPost(const WebRequest& request) {
    formPost_.reset();
    std::optional<FormPostPage> page = formPostPage(request);
    // A body the engine cannot send exactly as given is not sent at all.
    if (!page) return;
    webkit_web_view_load_html(view_.get(), page->html.c_str(), page->base.c_str());
    cleanse(page->html);
    formPost_ = FormPost{request.url.absoluteString(), std::move(page->marks), request.timeout, false};
    armTimeout(request.timeout);
}

bool EngineWebView::isFormPost(WebKitNavigationAction* action) const {
    if (!formPost_ || formPost_->let) return false;
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    return request && webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED &&
           g_strcmp0(webkit_uri_request_get_http_method(request), "POST") == 0 &&
           formPost_->address == webkit_uri_request_get_uri(request);
}

void EngineWebView::letFormPost(ActionPolicy policy, Decision decision) {
    if (policy != ActionPolicy::allow || !formPost_) {
        formPost_.reset();
        decision->answer(policy == ActionPolicy::download ? webkit_policy_decision_download : webkit_policy_decision_ignore);
        return;
    }
    formPost_->let = true;
    // The POST's own time-out, whatever the page's load and the one it replaced did to the last one.
    armTimeout(formPost_->timeout);
    GVariantBuilder fields;
    g_variant_builder_init(&fields, G_VARIANT_TYPE("a(ss)"));
    for (const auto& [name, value] : formPost_->marks) g_variant_builder_add(&fields, "(ss)", name.c_str(), value.c_str());
    // It leaves only once the web process has its marks.
    webkit_web_view_send_message_to_page(
        view_.get(),
        webkit_user_message_new(wire::markFormPostName,
                                g_variant_new(wire::markFormPostType, formPost_->address.c_str(), &fields)),
        nullptr, onMarked, std::make_unique<Marking>(Marking{std::move(decision)}).release());
}

}  // namespace brindlow::gtk
