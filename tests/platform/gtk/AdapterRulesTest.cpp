/*
 * Checks the rules the GTK adapter applies to plain values: origins and addresses, page messages,
 * menu keys, the autostart entry, quarantine marks, notifications and startup settings. Many tests
 * run a table of named cases through one function, so a new rule often means a new row. The
 * autostart entry and the engine's blocking rules are read back with the GLib and JSON parsers,
 * which tests what they mean to a reader. The state that can outlive a test is what
 * installSettings sets, which isLocal then reads.
 */
#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "main/StartupSettings.h"
#include "platform/gtk/AutostartLoginItem.h"
#include "platform/gtk/ContentFilters.h"
#include "platform/gtk/LocalFiles.h"
#include "platform/gtk/MenuBar.h"
#include "platform/gtk/NotifyCall.h"
#include "platform/gtk/Owned.h"
#include "platform/gtk/PageMessageAdmission.h"
#include "platform/gtk/PageMessageWire.h"
#include "platform/gtk/WebAppAddresses.h"
#include "platform/gtk/extension/SerialisedOrigin.h"
#include "site/Classification.h"

namespace brindlow::gtk {
namespace {

TEST(SerialisedOrigin, SplitsWhatTheEngineWritesAndRefusesTheRest) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<OriginParts> parts;
    };
    const std::vector<Case> cases{
        {"https without port", "https://acme.example.net", OriginParts{"https", "acme.example.net", 0}},
        {"http with port", "http://127.0.0.1:8080", OriginParts{"http", "127.0.0.1", 8080}},
        {"IPv6 literal with port", "http://[::1]:8080", OriginParts{"http", "[::1]", 8080}},
        {"IPv6 literal alone", "https://[::1]", OriginParts{"https", "[::1]", 0}},
        {"file origin", "file://", OriginParts{"file", "", 0}},
        {"opaque origin", "null", std::nullopt},
        {"empty port", "https://acme.example.net:", std::nullopt},
        {"port zero", "https://acme.example.net:0", std::nullopt},
        {"port too large", "https://acme.example.net:65536", std::nullopt},
        {"port with sign", "https://acme.example.net:+80", std::nullopt},
        {"path after host", "https://acme.example.net/", std::nullopt},
        {"user information", "https://me@acme.example.net", std::nullopt},
        {"no scheme", "://acme.example.net", std::nullopt},
        {"scheme with space", "ht tp://acme.example.net", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(splitOrigin(c.text), c.parts) << c.name;
}

TEST(DoorPatterns, EveryDoorAsTheEngineWritesItIsMatchedAndNoOtherPageOfTheApp) {
    const WebAppAddresses webApp{Url::parse("https://app.example.com/"), "example.net"};
    // The patterns work on the address as text, while webApp.door gets the parsed Url, so the two
    // columns can differ. "%6Cogin" decodes to "login" and counts as a door, but the patterns miss
    // it. "/DOOR/login" goes the other way: a pattern matches it, though the app does not count it
    // as a door.
    const DoorPatterns doors(webApp);
    struct Case {
        const char* name;
        const char* uri;
        bool door;     // a door by the app's rules
        bool matched;  // stopped in a nested frame by the engine's rules
    };
    const std::vector<Case> cases{
        {"sign-in page", "https://example.net/door/login", true, true},
        {"sign-in page with its query", "https://example.net/door/login?company=0123456789abcdef", true, true},
        {"sign-in page with a trailing slash", "https://example.net/door/login/", true, true},
        {"sign-out page at home", "https://app.example.com/door/sign-out", true, true},
        {"sign-out page of a company", "https://acme.example.net/door/sign-out?next=/", true, true},
        {"sign-out page of the bare domain, trailing slash", "https://example.net/door/sign-out/", true, true},
        {"connect page of a company", "https://acme.example.net/connect/mailbox?to=/mail/42", true, true},
        {"connect page at home", "https://app.example.com/connect/x", true, true},
        {"connect page under an app section", "https://example.net/a/chat/connect/x", true, true},
        {"sign-in page percent-encoded: no match, so it goes nowhere", "https://example.net/door/%6Cogin", true, false},
        {"sign-out page with a doubled slash: no match", "https://acme.example.net//door/sign-out", false, false},
        {"a path the app does not treat as a door may match", "https://example.net/DOOR/login", false, true},
        {"home page", "https://app.example.com/", false, false},
        {"company inbox", "https://acme.example.net/mail/", false, false},
        {"door path on another site", "https://elsewhere.example.org/door/sign-out", false, false},
        {"door path on a look-alike host", "https://example.net.elsewhere.example.org/door/login", false, false},
        {"call page", "https://acme.example.net/call/0123456789abcdef/room-1", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(webApp.door(Url::parse(c.uri)), c.door) << c.name;
        EXPECT_EQ(doors.match(c.uri), c.matched) << c.name;
    }
}

// The extension and the UI process tell the app's own addresses by WebAppAddresses, the core by
// isLocal: both apply one rule, so they answer alike.
TEST(WebAppAddresses, OwnsWhatTheCoreCallsLocal) {
    // isLocal takes no site or domain and reads the installed settings, so they must be in place
    // before the loop. webApp is built from the same two values, so a different answer can only
    // come from a different rule.
    installSettings(Settings{.site = *Url::parse("https://app.example.com/"),
                             .appDomain = "example.net",
                             .newestMac = std::nullopt,
                             .macDownload = std::nullopt,
                             .attachments = "/tmp/brindlow-test/Attachments",
                             .appId = "test.brindlow.Desktop",
                             .keychainService = "test.brindlow",
                             .buildNumber = ""});
    const Settings& installed = settings();
    const WebAppAddresses webApp{installed.site, installed.appDomain};
    struct Case {
        const char* name;
        const char* url;  // null: absent
        bool own;
    };
    // Ownership needs https, no written port and the host spelled as in the settings; even 443,
    // the https default, is refused when written out. A company host needs a dot before the
    // domain: "acme.example.net" ends in ".example.net", "acmeexample.net" does not.
    const std::vector<Case> cases{
        {"absent", nullptr, false},
        {"home origin", "https://app.example.com/inbox?x=1", true},
        {"home origin, no path", "https://app.example.com", true},
        {"home host in capitals", "https://APP.example.com/", false},
        {"bare company-site domain", "https://example.net/", true},
        {"company site", "https://acme.example.net/mail/7", true},
        {"a host two labels down the domain", "https://a.acme.example.net/", true},
        {"home host over http", "http://app.example.com/", false},
        {"home host with its port written", "https://app.example.com:443/", false},
        {"company site with a port", "https://acme.example.net:444/", false},
        {"company site over http", "http://acme.example.net/", false},
        {"sibling of home", "https://evil.example.com/", false},
        {"domain as a suffix of another", "https://acmeexample.net/", false},
        {"domain as a label of another", "https://example.net.evil.org/", false},
        {"mail address", "mailto:agent@example.net", false},
        {"about page", "about:blank", false},
    };
    for (const Case& c : cases) {
        const std::optional<Url> url = c.url ? Url::parse(c.url) : std::nullopt;
        // A null url is the absent case. The others must parse, or a typing slip in the table
        // would pass as "not own".
        if (c.url) {
            ASSERT_TRUE(url) << c.name;
        }
        EXPECT_EQ(isLocal(url), c.own) << c.name;
        EXPECT_EQ(webApp.owns(url), c.own) << c.name;
    }
    // Without a home address that parsed (the extension's init data), the company sites remain.
    const WebAppAddresses withoutHome{std::nullopt, "example.net"};
    EXPECT_TRUE(withoutHome.owns(Url::parse("https://acme.example.net/")));
    EXPECT_FALSE(withoutHome.owns(Url::parse("https://app.example.com/")));
}

TEST(NestedDocumentRules, BlockChildFrameDocumentsOfEachPattern) {
    // The rules come as JSON text, one for each pattern in the order given. Parsing it back shows
    // that the backslash in the first pattern was escaped for JSON and is still there for the
    // regular expression.
    const auto rules = nlohmann::json::parse(nestedDocumentRules({"^https://example\\.net/door/login$", ".*"}));
    ASSERT_EQ(rules.size(), 2U);
    EXPECT_EQ(rules[0]["trigger"]["url-filter"], "^https://example\\.net/door/login$");
    EXPECT_EQ(rules[1]["trigger"]["url-filter"], ".*");
    for (const auto& rule : rules) {
        // child-frame keeps the rule off pages opened in the main frame, and document keeps it off
        // images, scripts and other loads within a page.
        EXPECT_EQ(rule["trigger"]["load-context"], nlohmann::json::array({"child-frame"}));
        EXPECT_EQ(rule["trigger"]["resource-type"], nlohmann::json::array({"document"}));
        EXPECT_EQ(rule["action"]["type"], "block");
    }
}

TEST(PageMessageAdmission, EachHandlerHearsItsFramesAndNothingTooLarge) {
    const WebAppAddresses webApp{Url::parse("https://app.example.com/"), "example.net"};
    // Empty parts stand for a page without an origin. That is a reason to refuse under appFrames,
    // but a condition under builtInPage, which also wants the main frame.
    const OriginParts none{};
    const OriginParts company{"https", "acme.example.net", 0};
    const OriginParts outside{"https", "elsewhere.example.org", 0};
    struct Case {
        const char* name;
        MessageSenders senders;
        bool mainFrame;
        OriginParts origin;
        std::size_t bytes;
        bool admitted;
    };
    // The size limit is inclusive: pageMessageMostBytes passes and one byte more does not. It
    // binds anyFrame too, shown with 30U << 20U, which is 30 times 1,048,576 bytes.
    const std::vector<Case> cases{
        {"app frame, nested", MessageSenders::appFrames, false, company, 10, true},
        {"app frame, home origin", MessageSenders::appFrames, true, {"https", "app.example.com", 0}, 10, true},
        {"app frame of another site", MessageSenders::appFrames, false, outside, 10, false},
        {"app frame over http", MessageSenders::appFrames, true, {"http", "acme.example.net", 0}, 10, false},
        {"app frame with a port", MessageSenders::appFrames, true, {"https", "acme.example.net", 8443}, 10, false},
        {"app frame without an origin", MessageSenders::appFrames, true, none, 10, false},
        {"built-in page", MessageSenders::builtInPage, true, none, 10, true},
        {"built-in page rule, nested frame", MessageSenders::builtInPage, false, none, 10, false},
        {"built-in page rule, a web page", MessageSenders::builtInPage, true, company, 10, false},
        {"any frame", MessageSenders::anyFrame, false, outside, 10, true},
        {"exactly as large as may be", MessageSenders::appFrames, false, company, wire::pageMessageMostBytes, true},
        {"one byte too large", MessageSenders::appFrames, false, company, wire::pageMessageMostBytes + 1, false},
        {"too large for any frame", MessageSenders::anyFrame, true, company, 30U << 20U, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(admitsPageMessage(c.senders, c.mainFrame, c.origin, c.bytes, webApp), c.admitted) << c.name;
    EXPECT_FALSE(admitsPageMessage(MessageSenders::appFrames, true, company, 10, WebAppAddresses{}))
        << "with no home address, nothing is the app's";
}

TEST(MenuAccelerators, CommandIsPrimaryAndOddKeysGetTheirNames) {
    struct Case {
        const char* name;
        std::string key;
        std::uint32_t modifiers;
        std::vector<std::string> accelerators;
    };
    // Modifiers are bits joined with |, so the order in the text is fixed by acceleratorsFor:
    // Primary, Shift, Alt. Signs go by key name, so "," becomes "comma". Plus gets three
    // accelerators and minus two, to cover the other keys that serve for them, and an empty key
    // gives an empty list.
    const std::vector<Case> cases{
        {"letter", "r", Modifier::command, {"<Primary>r"}},
        {"shifted letter", "o", Modifier::command | Modifier::shift, {"<Primary><Shift>o"}},
        {"three modifiers", "v", Modifier::command | Modifier::option | Modifier::shift, {"<Primary><Shift><Alt>v"}},
        {"comma", ",", Modifier::command, {"<Primary>comma"}},
        {"plus also on the equals key and keypad", "+", Modifier::command,
         {"<Primary>plus", "<Primary>equal", "<Primary>KP_Add"}},
        {"minus also on the keypad", "-", Modifier::command, {"<Primary>minus", "<Primary>KP_Subtract"}},
        {"no key", "", Modifier::command, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(acceleratorsFor(c.key, c.modifiers), c.accelerators) << c.name;
}

TEST(AutostartEntry, ExecNamesTheExecutableExactlyWhateverItsCharacters) {
    const std::string executable = "/opt/my apps/\"quoted\" $HOME `x` back\\slash/brindlow";
    const std::string text = autostartEntry(executable);
    auto file = Ref<GKeyFile>::adopt(g_key_file_new());
    ASSERT_TRUE(g_key_file_load_from_data(file.get(), text.c_str(), text.size(), G_KEY_FILE_NONE, nullptr));
    // Reading undoes two layers in turn: g_key_file_get_string removes the escapes of the key
    // file, and the shell parser below removes the quoting of the argument. With a layer missing
    // from the entry, the blanks, quotes or backslash in the path would split or change it.
    const std::string exec = takeString(g_key_file_get_string(file.get(), "Desktop Entry", "Exec", nullptr));
    // The desktop-entry quoting rules are the shell's double-quote rules for these characters.
    int argc = 0;
    char** argv = nullptr;
    ASSERT_TRUE(g_shell_parse_argv(exec.c_str(), &argc, &argv, nullptr));
    // Takes over argv at once, so it is freed even when the next ASSERT_EQ returns early.
    GStrvPtr owned(argv);
    ASSERT_EQ(argc, 1);
    EXPECT_EQ(std::string(argv[0]), executable);
    // TryExec holds the bare path without argument quoting, so reading the key file is enough to
    // get it back.
    EXPECT_EQ(takeString(g_key_file_get_string(file.get(), "Desktop Entry", "TryExec", nullptr)), executable);
}

TEST(AutostartEntry, PercentSignsAreNotFieldCodes) {
    // In Exec a percent sign starts a field code such as %f, and "%%" stands for the sign itself.
    // "100%" is therefore written "100%%", inside the double quotes around the argument.
    EXPECT_EQ(execArgument("/opt/100%/brindlow"), "\"/opt/100%%/brindlow\"");
}

TEST(QuarantineText, RoundTripsEveryField) {
    Quarantine quarantine{Quarantine::Type::emailAttachment, "Brindlow", "com.example.Brindlow", Instant{1700000000.5},
                          "https://acme.example.net/part/1"};
    // The origin is passed in beside the text, so it has to be the same one for the values to be
    // equal. The time 1700000000.5 shows that parts of a second survive; a half is exact in
    // binary, so an exact comparison works.
    EXPECT_EQ(quarantineFromText(quarantineText(quarantine), quarantine.origin), quarantine);
}

TEST(QuarantineText, MarksOfAnotherShapeReadAsNone) {
    // After the text that is no JSON and the list, each row spoils the type of one field: a number
    // for type, null for agentName, a list for the identifier, text for the time. The result must
    // be none, not an exception from the JSON library.
    const char* const texts[] = {
        "not json",
        R"(["emailAttachment"])",
        R"({"type":1,"agentName":"Brindlow","agentBundleIdentifier":"com.example.Brindlow","timeStamp":1})",
        R"({"type":"webDownload","agentName":null,"agentBundleIdentifier":"com.example.Brindlow","timeStamp":1})",
        R"({"type":"webDownload","agentName":"Brindlow","agentBundleIdentifier":[],"timeStamp":1})",
        R"({"type":"webDownload","agentName":"Brindlow","agentBundleIdentifier":"com.example.Brindlow","timeStamp":"1"})",
    };
    for (const char* text : texts) EXPECT_EQ(quarantineFromText(text, std::nullopt), std::nullopt) << text;
}

TEST(NotifyArguments, SubtitleLeadsTheBodyAndSoundFollowsThePresentation) {
    NotificationRequest request;
    request.identifier = "mail-1";
    request.title = "New mail";
    request.subtitle = "Acme";
    request.body = "Hello";
    request.sound = true;
    const std::uint32_t all = Presentation::banner | Presentation::list | Presentation::sound;

    // 7 is the id of the notification to replace and is passed through unchanged; in the protocol
    // 0 replaces nothing.
    const NotifyCall call = notifyCall(request, "com.example.Brindlow", 7, all, false);
    EXPECT_EQ(call.appName, "Brindlow");
    EXPECT_EQ(call.replacesId, 7u);
    EXPECT_EQ(call.summary, "New mail");
    EXPECT_EQ(call.body, "Acme\nHello");
    // Actions come as pairs of id and label. "default" is the id for a click on the notification
    // itself.
    EXPECT_EQ(call.actions, (std::vector<std::string>{"default", "Open"}));
    EXPECT_EQ(std::get<std::string>(call.hints.at("desktop-entry")), "com.example.Brindlow");
    EXPECT_EQ(std::get<std::string>(call.hints.at("sound-name")), "message-new-instant");
    EXPECT_EQ(call.hints.count("suppress-sound"), 0u);

    // The request still asks for sound, but the presentation lacks the sound bit. The call must
    // then carry suppress-sound as well as leave out sound-name, since a server may play a sound
    // of its own.
    const NotifyCall quiet = notifyCall(request, "com.example.Brindlow", 0, Presentation::banner, false);
    EXPECT_TRUE(std::get<bool>(quiet.hints.at("suppress-sound")));
    EXPECT_EQ(quiet.hints.count("sound-name"), 0u);

    // The line break belongs only between two texts. With either one empty it must not be left
    // over at the start or end.
    request.subtitle.clear();
    EXPECT_EQ(notifyCall(request, "id.x", 0, all, false).body, "Hello");
    request.subtitle = "Acme";
    request.body.clear();
    EXPECT_EQ(notifyCall(request, "id.x", 0, all, false).body, "Acme");
}

TEST(NotifyArguments, ServerTextsShowAsWrittenOnServersThatReadTheBodyAsMarkup) {
    NotificationRequest request;
    request.title = "Sam <sam@porter.example.test> & Co";
    request.subtitle = "<b>Offer</b> & more";
    // The "&amp;" here is part of the text as written. For a markup server its ampersand is
    // escaped again to "&amp;amp;", so that "&amp;" is what the reader sees.
    request.body = "Prices < 5 € > &amp; today";
    const std::uint32_t all = Presentation::banner | Presentation::list | Presentation::sound;
    struct Case {
        const char* name;
        bool bodyMarkup;
        std::string body;
    };
    const std::vector<Case> cases{
        {"markup server", true, "&lt;b&gt;Offer&lt;/b&gt; &amp; more\nPrices &lt; 5 € &gt; &amp;amp; today"},
        {"plain server", false, "<b>Offer</b> & more\nPrices < 5 € > &amp; today"},
    };
    for (const Case& c : cases) {
        const NotifyCall call = notifyCall(request, "com.example.Brindlow", 0, all, c.bodyMarkup);
        EXPECT_EQ(call.body, c.body) << c.name;
        // The summary is plain text in the protocol, on every server.
        EXPECT_EQ(call.summary, "Sam <sam@porter.example.test> & Co") << c.name;
    }
}

TEST(StartupSettings, AddressesThatDoNotParseOrNoCachesStopTheStart) {
    const BuildTexts good{"https://app.example.com/", "example.net", "https://www.example.org/download/linux.json",
                          "https://www.example.org/download/brindlow_amd64.deb", "com.example.Brindlow",
                          "com.example.Brindlow.identity", "", "1.2.0"};
    // startupSettings returns either Settings or a text, and the text means that the start stops.
    // The bad variants below copy good and change one value, so only that value can be the cause.
    const auto settings = startupSettings(good, std::string("/home/u/.cache"));
    ASSERT_TRUE(std::holds_alternative<Settings>(settings));
    EXPECT_EQ(std::get<Settings>(settings).attachments, "/home/u/.cache/Brindlow/Attachments");
    EXPECT_EQ(std::get<Settings>(settings).checkEvery, 5.0);

    BuildTexts badSite = good;
    badSite.site = "app example";
    EXPECT_TRUE(std::holds_alternative<std::string>(startupSettings(badSite, std::string("/c"))));
    BuildTexts badManifest = good;
    badManifest.newestMac = "download/linux.json";
    EXPECT_TRUE(std::holds_alternative<std::string>(startupSettings(badManifest, std::string("/c"))));
    // A manifest address needs an installer address beside it; the reverse case, in the next test,
    // is accepted.
    BuildTexts manifestWithoutInstaller = good;
    manifestWithoutInstaller.macDownload = "";
    EXPECT_TRUE(std::holds_alternative<std::string>(startupSettings(manifestWithoutInstaller, std::string("/c"))));
    EXPECT_TRUE(std::holds_alternative<std::string>(startupSettings(good, std::nullopt)));
    // A relative caches path is refused like a missing one. The attachments path is built on it
    // and would otherwise depend on the working directory.
    EXPECT_TRUE(std::holds_alternative<std::string>(startupSettings(good, std::string("relative"))));
}

TEST(StartupSettings, AnEmptyManifestAddressMeansNoUpdateCheck) {
    struct Case {
        const char* name;
        std::string installer;
    };
    // An empty manifest address leaves newestMac empty instead of stopping the start, whether or
    // not an installer address is given.
    const Case cases[] = {{"installer left empty too", ""},
                          {"installer kept", "https://www.example.org/download/brindlow_amd64.deb"}};
    for (const Case& c : cases) {
        const BuildTexts texts{"https://app.example.com/", "example.net", "", c.installer, "com.example.Brindlow",
                               "com.example.Brindlow.identity", "202401020304", "1.2.0"};
        const auto settings = startupSettings(texts, std::string("/c"));
        ASSERT_TRUE(std::holds_alternative<Settings>(settings)) << c.name;
        EXPECT_FALSE(std::get<Settings>(settings).newestMac) << c.name;
    }
}

TEST(StartupSettings, TheShownVersionHasTheBuildNumberWhenThereIsOne) {
    // An empty build number gives the version alone, without empty brackets after it.
    BuildTexts texts{"https://app.example.com/", "example.net", "", "", "com.example.Brindlow", "service", "", "1.2.0"};
    EXPECT_EQ(shownVersion(texts), "1.2.0");
    texts.buildNumber = "202401020304";
    EXPECT_EQ(shownVersion(texts), "1.2.0 (build 202401020304)");
}

}  // namespace
}  // namespace brindlow::gtk
