/*
 * Sends HTTP requests through one libsoup session and posts the reply to each on the main queue.
 * An InFlight travels as callback data: release() hands it to the asynchronous call, and the
 * callback takes it back into a unique_ptr. Without a body limit the whole body arrives at once in
 * onReplied; with one, onSent checks the headers, then readMore and onRead alternate until the
 * body ends or passes the limit. Both paths end in deliver.
 */
#include "platform/gtk/SoupHttpClient.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

#include "platform/gtk/MainLoopSource.h"
#include "platform/gtk/Owned.h"

namespace brindlow::gtk {

// Owned by the client and held weakly by its requests, so one that finishes after the client finds
// it expired. The pointers in the set hold no reference; deliver takes each out before the request
// lets go of its cancellable.
struct SoupHttpClient::State {
    std::set<GCancellable*> inFlight;
};

struct SoupHttpClient::InFlight {
    // Used even after the client is gone, so the queue must outlive the requests and not just the
    // client.
    MainQueue* mainQueue = nullptr;
    std::weak_ptr<State> state;
    Ref<SoupMessage> message;
    Ref<GCancellable> cancellable;
    Once<void(HttpReply)> done;
    MainLoopSource timeout;
    // A timeout and the client's destructor both cancel through the same cancellable; this flag
    // tells them apart in failure.
    bool timedOut = false;
    // Only for a request with a body limit: the body as read so far.
    std::size_t limit = 0;
    Ref<GInputStream> stream;
    std::string body;
};

namespace {
constexpr gsize readPiece = 16 * 1024;
}  // namespace

std::unique_ptr<HttpClient> SoupHttpClientFactory::makeEphemeral() {
    return std::make_unique<SoupHttpClient>(mainQueue_, network_);
}

SoupHttpClient::SoupHttpClient(MainQueue& mainQueue, const NetworkSession& network)
    : mainQueue_(mainQueue), state_(std::make_shared<State>()) {
    // A new session has neither cookie jar nor cache: nothing is stored between requests.
    session_ = Ref<SoupSession>::adopt(soup_session_new());
    // An empty proxy leaves the session on its default resolver. Otherwise the given proxy serves
    // every address, since no hosts to ignore are passed.
    if (!network.proxy().empty()) {
        auto resolver = Ref<GProxyResolver>::adopt(g_simple_proxy_resolver_new(network.proxy().c_str(), nullptr));
        soup_session_set_proxy_resolver(session_.get(), resolver.get());
    }
    if (network.extraAuthority().present())
        soup_session_set_tls_database(session_.get(), network.extraAuthority().database());
}

SoupHttpClient::~SoupHttpClient() {
    // The loop walks a copy, because the set goes with state_. Cancelling only makes the pending
    // call fail; its callback still runs later and delivers the reply.
    const auto inFlight = state_->inFlight;
    state_.reset();
    for (GCancellable* cancellable : inFlight) g_cancellable_cancel(cancellable);
}

void SoupHttpClient::send(const HttpRequest& request, Once<void(HttpReply)> done) {
    // Null when the address can't be parsed. No InFlight exists yet, so the reply is posted
    // straight from here.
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
        // g_bytes_new copies the body, so the caller's request need not outlive this call.
        auto bytes = Ref<GBytes>::adopt(g_bytes_new(request.body->data(), request.body->size()));
        soup_message_set_request_body_from_bytes(message, nullptr, bytes.get());
    }
    if (!request.followsRedirects) soup_message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
    // The time covers the whole request, body included, since only deliver stops it. Seconds
    // become whole milliseconds: 2.5 gives 2500. Zero or less sets no timer. The raw pointer holds
    // because the timer belongs to the call it points to.
    if (request.timeout > 0)
        call->timeout.after(std::chrono::milliseconds(std::lround(request.timeout * 1000)), [call = call.get()] {
            call->timedOut = true;
            g_cancellable_cancel(call->cancellable.get());
        });

    state_->inFlight.insert(call->cancellable.get());
    // Fetched before the calls below, whose arguments may be evaluated in any order: after
    // call.release(), call is null.
    GCancellable* cancellable = call->cancellable.get();
    if (request.maximumBodySize) {
        call->limit = *request.maximumBodySize;
        soup_session_send_async(session_.get(), message, G_PRIORITY_DEFAULT, cancellable, onSent, call.release());
        return;
    }
    soup_session_send_and_read_async(session_.get(), message, G_PRIORITY_DEFAULT, cancellable, onReplied,
                                     call.release());
}

void SoupHttpClient::onSent(GObject* session, GAsyncResult* result, gpointer data) {
    std::unique_ptr<InFlight> call(static_cast<InFlight*>(data));
    GErrorPtr error;
    call->stream = Ref<GInputStream>::adopt(soup_session_send_finish(SOUP_SESSION(session), result, error.out()));
    if (!call->stream) {
        // Built before the call is moved away, since failure reads its timedOut flag.
        auto reply = failure(*call, error.get());
        deliver(std::move(call), std::move(reply));
        return;
    }
    // The stream gives the body decoded (the session's content decoder is on by default), so the limit
    // counts what the body swells to; a length announced for an encoded body says nothing about that.
    SoupMessageHeaders* headers = soup_message_get_response_headers(call->message.get());
    // Refuses early when a plain length already exceeds the limit: with a limit of 1000, a length
    // of 5000 is turned down unread and 1000 goes on. Chunked or encoded bodies are counted as
    // they arrive.
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH &&
        !soup_message_headers_get_one(headers, "Content-Encoding") &&
        soup_message_headers_get_content_length(headers) > static_cast<goffset>(call->limit)) {
        deliver(std::move(call), HttpReply{std::nullopt, std::nullopt, "body too large"});
        return;
    }
    readMore(std::move(call));
}

// Takes over the call and starts one read. With a limit of 20000 it asks for 16384 bytes first
// and, if all came, for 20000 - 16384 + 1 = 3617 next. The subtraction can't wrap, because onRead
// comes back here only while the body is within the limit.
void SoupHttpClient::readMore(std::unique_ptr<InFlight> call) {
    // One byte past the limit is enough to know the body is too large.
    const gsize room = std::min<gsize>(readPiece, call->limit - call->body.size() + 1);
    GInputStream* stream = call->stream.get();
    GCancellable* cancellable = call->cancellable.get();
    g_input_stream_read_bytes_async(stream, room, G_PRIORITY_DEFAULT, cancellable, onRead, call.release());
}

void SoupHttpClient::onRead(GObject* stream, GAsyncResult* result, gpointer data) {
    std::unique_ptr<InFlight> call(static_cast<InFlight*>(data));
    GErrorPtr error;
    auto piece = Ref<GBytes>::adopt(g_input_stream_read_bytes_finish(G_INPUT_STREAM(stream), result, error.out()));
    if (!piece) {
        auto reply = failure(*call, error.get());
        deliver(std::move(call), std::move(reply));
        return;
    }
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(piece.get(), &size));
    // An empty piece is the end of the stream. An HTTP error such as 404 also ends here, as a
    // reply with status and body; only transport failures carry an error text.
    if (size == 0) {
        HttpReply reply{static_cast<int>(soup_message_get_status(call->message.get())), std::move(call->body),
                        std::nullopt};
        deliver(std::move(call), std::move(reply));
        return;
    }
    call->body.append(bytes, size);
    // A body of exactly the limit passes. The next read then has room for one byte, and brings
    // either the end or the byte too many.
    if (call->body.size() > call->limit) {
        deliver(std::move(call), HttpReply{std::nullopt, std::nullopt, "body too large"});
        return;
    }
    readMore(std::move(call));
}

// The timeout is looked at first, because the error itself would only speak of a cancelled
// operation.
HttpReply SoupHttpClient::failure(const InFlight& call, const GError* error) {
    return HttpReply{std::nullopt, std::nullopt,
                     call.timedOut ? std::string("timed out") : std::string(error ? error->message : "failed")};
}

// Ends a request: the call is destroyed on return, so the callback and the reply move into the
// posted task, which refers to nothing of it.
void SoupHttpClient::deliver(std::unique_ptr<InFlight> call, HttpReply reply) {
    call->timeout.stop();
    if (auto state = call->state.lock()) state->inFlight.erase(call->cancellable.get());
    // A body left unread is not waited for: the connection goes with the stream.
    if (call->stream) g_cancellable_cancel(call->cancellable.get());
    MainQueue* mainQueue = call->mainQueue;
    mainQueue->post([done = std::move(call->done), reply = std::move(reply)]() mutable { done(std::move(reply)); });
}

void SoupHttpClient::onReplied(GObject* session, GAsyncResult* result, gpointer data) {
    std::unique_ptr<InFlight> call(static_cast<InFlight*>(data));
    GErrorPtr error;
    auto body = Ref<GBytes>::adopt(soup_session_send_and_read_finish(SOUP_SESSION(session), result, error.out()));
    HttpReply reply;
    if (body) {
        reply.status = static_cast<int>(soup_message_get_status(call->message.get()));
        gsize size = 0;
        const auto* data_ = static_cast<const char*>(g_bytes_get_data(body.get(), &size));
        // GBytes may give a null pointer for an empty body, which std::string must not be given.
        reply.body = std::string(data_ ? data_ : "", size);
    } else {
        reply = failure(*call, error.get());
    }
    deliver(std::move(call), std::move(reply));
}

}  // namespace brindlow::gtk
