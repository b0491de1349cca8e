#include "platform/gtk/SoupHttpClient.h"

#include <cmath>
#include <set>

#include "platform/gtk/Owned.h"

namespace brindlow::gtk {

struct SoupHttpClient::State {
    std::set<GCancellable*> inFlight;
};

struct SoupHttpClient::InFlight {
    MainQueue* mainQueue = nullptr;
    std::weak_ptr<State> state;
    Ref<SoupMessage> message;
    Ref<GCancellable> cancellable;
    Once<void(HttpReply)> done;
    guint timeout = 0;
    bool timedOut = false;
};

std::unique_ptr<HttpClient> SoupHttpClientFactory::makeEphemeral() {
    return std::make_unique<SoupHttpClient>(mainQueue_, network_);
}

SoupHttpClient::SoupHttpClient(MainQueue& mainQueue, const NetworkSession& network)
    : mainQueue_(mainQueue), state_(std::make_shared<State>()) {
    // A new session has neither cookie jar nor cache: nothing is stored between requests.
    session_ = Ref<SoupSession>::adopt(soup_session_new());
    if (!network.proxy().empty()) {
        auto resolver = Ref<GProxyResolver>::adopt(g_simple_proxy_resolver_new(network.proxy().c_str(), nullptr));
        soup_session_set_proxy_resolver(session_.get(), resolver.get());
    }
    if (network.extraAuthority().present())
        soup_session_set_tls_database(session_.get(), network.extraAuthority().database());
}

SoupHttpClient::~SoupHttpClient() {
    const auto inFlight = state_->inFlight;
    state_.reset();
    for (GCancellable* cancellable : inFlight) g_cancellable_cancel(cancellable);
}

void SoupHttpClient::send(const HttpRequest& request, Once<void(HttpReply)> done) {
    SoupMessage* message = soup_message_new(request.method.c_str(), request.url.absoluteString().c_str());
    if (!message) {
        mainQueue_.post([done = std::move(done)]() mutable { done(HttpReply{std::nullopt, std::nullopt, "bad address"}); });
        return;
    }
    auto call = std::make_unique<InFlight>();
    call->mainQueue = &mainQueue_;
    call->state = state_;
    call->message = Ref<SoupMessage>::adopt(message);
    call->cancellable = Ref<GCancellable>::adopt(g_cancellable_new());
    call->done = std::move(done);

    SoupMessageHeaders* headers = soup_message_get_request_headers(message);
    for (const auto& [name, value] : request.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    if (request.body) {
        auto bytes = Ref<GBytes>::adopt(g_bytes_new(request.body->data(), request.body->size()));
        soup_message_set_request_body_from_bytes(message, nullptr, bytes.get());
    }
    if (!request.followsRedirects) soup_message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
    if (request.timeout > 0)
        call->timeout = g_timeout_add(static_cast<guint>(std::lround(request.timeout * 1000)), onTimeout, call.get());

    state_->inFlight.insert(call->cancellable.get());
    GCancellable* cancellable = call->cancellable.get();
    soup_session_send_and_read_async(session_.get(), message, G_PRIORITY_DEFAULT, cancellable, onReplied,
                                     call.release());
}

gboolean SoupHttpClient::onTimeout(gpointer data) {
    auto* call = static_cast<InFlight*>(data);
    call->timeout = 0;
    call->timedOut = true;
    g_cancellable_cancel(call->cancellable.get());
    return G_SOURCE_REMOVE;
}

void SoupHttpClient::onReplied(GObject* session, GAsyncResult* result, gpointer data) {
    std::unique_ptr<InFlight> call(static_cast<InFlight*>(data));
    if (call->timeout != 0) g_source_remove(call->timeout);
    if (auto state = call->state.lock()) state->inFlight.erase(call->cancellable.get());

    GErrorOut error;
    auto body = Ref<GBytes>::adopt(soup_session_send_and_read_finish(SOUP_SESSION(session), result, error.out()));
    HttpReply reply;
    if (body) {
        reply.status = static_cast<int>(soup_message_get_status(call->message.get()));
        gsize size = 0;
        const auto* data_ = static_cast<const char*>(g_bytes_get_data(body.get(), &size));
        reply.body = std::string(data_ ? data_ : "", size);
    } else {
        reply.error = call->timedOut ? std::string("timed out") : std::string(error ? error.get()->message : "failed");
    }
    MainQueue* mainQueue = call->mainQueue;
    mainQueue->post([done = std::move(call->done), reply = std::move(reply)]() mutable { done(std::move(reply)); });
}

}  // namespace brindlow::gtk
