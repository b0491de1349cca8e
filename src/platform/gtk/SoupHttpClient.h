#pragma once

#include <libsoup/soup.h>

#include <memory>

#include "platform/HttpClient.h"
#include "platform/MainQueue.h"
#include "platform/gtk/NetworkSession.h"
#include "platform/gtk/Ref.h"

namespace brindlow::gtk {

// Background HTTP on libsoup 3: a session without cookie jar or cache, with the build's proxy and
// extra CA, its replies handed over on the main queue.
class SoupHttpClientFactory final : public HttpClientFactory {
public:
    SoupHttpClientFactory(MainQueue& mainQueue, const NetworkSession& network)
        : mainQueue_(mainQueue), network_(network) {}
    std::unique_ptr<HttpClient> makeEphemeral() override;

private:
    MainQueue& mainQueue_;
    const NetworkSession& network_;
};

class SoupHttpClient final : public HttpClient {
public:
    SoupHttpClient(MainQueue& mainQueue, const NetworkSession& network);
    SoupHttpClient(const SoupHttpClient&) = delete;
    SoupHttpClient& operator=(const SoupHttpClient&) = delete;
    // Requests still in flight are cancelled; each still gets its one reply.
    ~SoupHttpClient() override;

    void send(const HttpRequest& request, Once<void(HttpReply)> done) override;

private:
    struct InFlight;
    struct State;
    static void onReplied(GObject* session, GAsyncResult* result, gpointer call);
    // A reply whose body is read piece by piece, up to the request's limit.
    static void onSent(GObject* session, GAsyncResult* result, gpointer call);
    static void readMore(std::unique_ptr<InFlight> call);
    static void onRead(GObject* stream, GAsyncResult* result, gpointer call);
    static void deliver(std::unique_ptr<InFlight> call, HttpReply reply);
    static HttpReply failure(const InFlight& call, const GError* error);

    MainQueue& mainQueue_;
    Ref<SoupSession> session_;
    std::shared_ptr<State> state_;
};

}  // namespace brindlow::gtk
