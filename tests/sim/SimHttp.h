#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SimLog.h"
#include "platform/HttpClient.h"
#include "platform/MainQueue.h"

namespace brindlow::sim {

// Scripted HTTP: replies queued per address or in order; a request without a scripted reply waits
// until the test answers it. Replies arrive on the main queue.
class SimHttp final : public HttpClientFactory {
public:
    SimHttp(MainQueue& queue, SimLog& log) : queue_(queue), log_(log) {}

    std::unique_ptr<HttpClient> makeEphemeral() override;

    static HttpReply ok(std::string body) { return HttpReply{200, std::move(body), std::nullopt}; }
    static HttpReply status(int code, std::string body = {}) { return HttpReply{code, std::move(body), std::nullopt}; }
    static HttpReply failure() { return HttpReply{std::nullopt, std::nullopt, std::string("offline")}; }

    // The next request for exactly this address gets this reply.
    void replyTo(const std::string& url, HttpReply reply);
    // The next request that has no reply of its own gets this one.
    void replyNext(HttpReply reply);

    // Answers the oldest waiting request (whose address starts with `prefix`); false when none waits.
    bool answer(HttpReply reply, const std::string& prefix = {});
    std::size_t waiting() const { return waiting_.size(); }

    int clientsMade = 0;
    std::vector<HttpRequest> requests;

private:
    class Client;
    struct Waiting {
        HttpRequest request;
        Once<void(HttpReply)> done;
    };

    void send(const HttpRequest& request, Once<void(HttpReply)> done);

    MainQueue& queue_;
    SimLog& log_;
    std::map<std::string, std::deque<HttpReply>> byUrl_;
    std::deque<HttpReply> inOrder_;
    std::deque<Waiting> waiting_;
};

}  // namespace brindlow::sim
