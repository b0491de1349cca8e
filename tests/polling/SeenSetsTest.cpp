// A server that lists new notice keys or website-chat ids without end: every set that remembers what
// was announced stays within its bound, keeps every id of the latest reply, and nothing is announced
// twice.
#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "PollingHarness.h"

namespace brindlow::test {
namespace {

enum class Kind { notices, websiteChats };
enum class Mode { singleSite, acrossCompanies };

struct Flood {
    const char* name;
    Mode mode;
    Kind kind;
    std::size_t companies;  // across companies: how many the reply lists, each flooding alike
    std::size_t perReply;   // new ids in each reply, per company
    // Whether new ids are announced; a server that never moves the mail cursor, or lists website
    // chats without a tag, has them only recorded.
    bool announced;
    std::size_t kept;  // how many each set may hold besides the ids of the latest reply
};

void PrintTo(const Flood& flood, std::ostream* out) { *out << flood.name; }

class SeenSets : public PollingTest, public ::testing::WithParamInterface<Flood> {
protected:
    SeenSets() {
        if (GetParam().mode == Mode::acrossCompanies) show("https://acme.example.net/mail/");
        tick();
    }

    // The ids of reply `round` for one company.
    static std::vector<std::string> ids(int round, std::size_t company, std::size_t count) {
        std::vector<std::string> made;
        for (std::size_t n = 0; n < count; ++n)
            made.push_back("r" + std::to_string(round) + "-c" + std::to_string(company) + "-" + std::to_string(n));
        return made;
    }

    std::string items(const std::vector<std::string>& listed) const {
        const Flood& flood = GetParam();
        std::string json;
        for (const std::string& id : listed) {
            if (!json.empty()) json += ',';
            if (flood.kind == Kind::notices)
                json += R"({"key": ")" + id + "\"}";
            else
                json += R"({"id": ")" + id + "\"" + (flood.announced ? R"(, "tag": ")" + id + "\"" : "") + "}";
        }
        return "[" + json + "]";
    }

    // Answers one pass of polling whose reply lists these ids (by company) and starts the next pass.
    void reply(const std::vector<std::vector<std::string>>& listed) {
        const Flood& flood = GetParam();
        const std::string next = flood.announced ? R"("next": 20, )" : "";
        if (flood.mode == Mode::singleSite) {
            const std::string list = items(listed.at(0));
            const bool listsNotices = flood.kind == Kind::notices;
            answer(home + "api/new-mail", ok(listsNotices ? "{" + next + R"("notices": )" + list + "}" : "{}"));
            answer(home + "a/chat/api/news", ok("{}"));
            answer(home + "a/customers/api/news", ok(listsNotices ? "{}" : R"({"items": )" + list + "}"));
            if (sim.http.answer(ok("{}"), home + "a/customers/api/summary")) sim.loop.runPosted();
        } else {
            std::string companies;
            for (std::size_t c = 0; c < listed.size(); ++c) {
                const std::string list = items(listed[c]);
                const std::string section = flood.kind == Kind::notices
                                                ? R"("mail": {"state": "ok", )" + next + R"("notices": )" + list + "}"
                                                : R"("website": {"state": "ok", "items": )" + list + "}";
                companies += std::string(c == 0 ? "" : ",") + R"({"id": "c)" + std::to_string(c) +
                             R"(", "host": "company)" + std::to_string(c) + R"(", "state": "ok", )" + section + "}";
            }
            answer(notices, ok(R"({"companies": [)" + companies + "]}"));
        }
        tick();
    }

    // The size of the company's set, and whether it holds every id listed.
    std::size_t seenSize(std::size_t company) const {
        const Flood& flood = GetParam();
        if (flood.mode == Mode::singleSite)
            return flood.kind == Kind::notices ? poller->singleSite().told.size() : poller->singleSite().websiteSeen.value().size();
        const Company& record = poller->acrossState().across.at("c" + std::to_string(company));
        return flood.kind == Kind::notices ? record.told.size() : record.websiteSeen.value().size();
    }
    bool seenAll(std::size_t company, const std::vector<std::string>& listed) const {
        const Flood& flood = GetParam();
        return std::all_of(listed.begin(), listed.end(), [&](const std::string& id) {
            if (flood.mode == Mode::singleSite) {
                return flood.kind == Kind::notices ? poller->singleSite().told.contains(id)
                                                   : poller->singleSite().websiteSeen.value().contains(id);
            }
            const Company& record = poller->acrossState().across.at("c" + std::to_string(company));
            return flood.kind == Kind::notices ? record.told.contains(id) : record.websiteSeen.value().contains(id);
        });
    }
};

TEST_P(SeenSets, StayWithinTheirBoundKeepTheLatestIdsAndAnnounceEachOnce) {
    const Flood& flood = GetParam();
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::vector<std::string>> listed;
        for (std::size_t c = 0; c < flood.companies; ++c) listed.push_back(ids(round, c, flood.perReply));
        const std::size_t postedBefore = posted().size();
        // The first reply only records; every later one announces each new id once.
        const std::size_t announced = flood.announced && round > 0 ? flood.companies * flood.perReply : 0;
        reply(listed);
        EXPECT_EQ(posted().size() - postedBefore, announced);
        for (std::size_t c = 0; c < flood.companies; ++c) {
            ASSERT_LE(seenSize(c), std::max(flood.kept, flood.perReply)) << "company " << c;
            ASSERT_TRUE(seenAll(c, listed[c])) << "an id of the latest reply was forgotten, company " << c;
        }
        reply(listed);
        EXPECT_EQ(posted().size() - postedBefore, announced) << "the same reply again announced something";
    }
}

// Per company, what a set may hold besides the latest ids: 10 000 notice keys and 500 website-chat
// ids, less once the reply lists so many companies that all of them together would pass 100 000 keys
// or 50 000 chat ids.
INSTANTIATE_TEST_SUITE_P(
    Floods, SeenSets,
    ::testing::Values(
        Flood{"NoticeKeysOfOneSite", Mode::singleSite, Kind::notices, 1, 3'000, true, 10'000},
        Flood{"MoreNoticeKeysThanKeptInEachReply", Mode::singleSite, Kind::notices, 1, 12'000, false, 10'000},
        Flood{"WebsiteChatsOfOneSite", Mode::singleSite, Kind::websiteChats, 1, 300, true, 500},
        Flood{"NoticeKeysOfOneCompany", Mode::acrossCompanies, Kind::notices, 1, 3'000, true, 10'000},
        Flood{"WebsiteChatsOfOneCompany", Mode::acrossCompanies, Kind::websiteChats, 1, 300, true, 500},
        Flood{"NoticeKeysOfAThousandCompanies", Mode::acrossCompanies, Kind::notices, 1'000, 25, false, 100},
        Flood{"WebsiteChatsOfAThousandCompanies", Mode::acrossCompanies, Kind::websiteChats, 1'000, 25, false, 50}),
    [](const ::testing::TestParamInfo<Flood>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace brindlow::test
