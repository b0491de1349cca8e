/*
 * Hands each request a scripted reply or parks it until the test answers. Clients are thin
 * forwarders, so requests from all of them share one script and one record. A reply is checked
 * against the request's body limit and then posted to the main queue, so the callback runs when
 * that queue is run and not inside send or answer.
 */
#include "SimHttp.h"

namespace brindlow::sim {

class SimHttp::Client final : public HttpClient {
public:
    explicit Client(SimHttp& http) : http_(http) {}
    void send(const HttpRequest& request, Once<void(HttpReply)> done) override { http_.send(request, std::move(done)); }

private:
    // A reference to the factory, which must outlive the clients it makes.
    SimHttp& http_;
};

std::unique_ptr<HttpClient> SimHttp::makeEphemeral() {
    ++clientsMade;
    log_.add("http.makeEphemeral");
    return std::make_unique<Client>(*this);
}

void SimHttp::replyTo(const std::string& url, HttpReply reply) { byUrl_[url].push_back(std::move(reply)); }

void SimHttp::replyNext(HttpReply reply) { inOrder_.push_back(std::move(reply)); }

namespace {
// A body past the request's limit fails the way the real client fails it.
HttpReply limited(const HttpRequest& request, HttpReply reply) {
    // The limit is inclusive: with a maximum of 10, a body of 10 bytes passes and one of 11
    // becomes a failure without status or body.
    if (request.maximumBodySize && reply.body && reply.body->size() > *request.maximumBodySize)
        return HttpReply{std::nullopt, std::nullopt, std::string("body too large")};
    return reply;
}
}  // namespace

void SimHttp::send(const HttpRequest& request, Once<void(HttpReply)> done) {
    requests.push_back(request);
    log_.add("http.send " + request.method + " " + request.url.absoluteString());
    auto own = byUrl_.find(request.url.absoluteString());
    // Used-up queues stay in the map, so finding the address is not enough. Once its own replies
    // are gone, a request falls through to the replies given in order.
    if (own != byUrl_.end() && !own->second.empty()) {
        auto reply = limited(request, std::move(own->second.front()));
        own->second.pop_front();
        queue_.post([reply = std::move(reply), done = std::move(done)]() mutable { done(std::move(reply)); });
    } else if (!inOrder_.empty()) {
        auto reply = limited(request, std::move(inOrder_.front()));
        inOrder_.pop_front();
        queue_.post([reply = std::move(reply), done = std::move(done)]() mutable { done(std::move(reply)); });
    } else {
        waiting_.push_back(Waiting{request, std::move(done)});
    }
}

bool SimHttp::answer(HttpReply reply, const std::string& prefix) {
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
        if (it->request.url.absoluteString().starts_with(prefix)) {
            // The callback and the limit check both need the waiting entry, so they come before
            // the erase that destroys it.
            auto done = std::move(it->done);
            reply = limited(it->request, std::move(reply));
            waiting_.erase(it);
            queue_.post([reply = std::move(reply), done = std::move(done)]() mutable { done(std::move(reply)); });
            return true;
        }
    }
    return false;
}

}  // namespace brindlow::sim
