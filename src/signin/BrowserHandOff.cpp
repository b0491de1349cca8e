/*
 * Signs the user in through a browser outside the main view. signIn makes a random verifier, keeps
 * it in pendingSignIn_ and puts only its SHA-256 challenge into the start address, which it opens
 * while the main view shows a waiting page. waitingSays carries out what that page asks, and
 * signInFailed offers a retry that leads back to signIn.
 */
#include <utility>

#include "base/Settings.h"
#include "platform/Weakly.h"
#include "signin/FailureTexts.h"
#include "signin/SignIn.h"
#include "site/SiteDoor.h"

namespace brindlow {

namespace {

// 32 bytes make 44 base64 characters, one of them padding, so the verifier text has 43.
constexpr std::size_t verifierBytes = 32;
constexpr std::string_view browserSuffix = " Browser";

// The span points into text, so it must not outlive that string.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::string SignIn::base64URL(const Crypto& crypto, std::span<const std::uint8_t> data) {
    std::string text = crypto.base64(data);
    std::string url;
    // With room for the whole text the string never moves while growing, which would leave parts
    // of a secret in freed memory.
    url.reserve(text.size());
    // For example, "ab+/cQ==" becomes "ab-_cQ".
    for (const char c : text) {
        if (c == '+')
            url += '-';
        else if (c == '/')
            url += '_';
        else if (c != '=')
            url += c;
    }
    // The padded text tells as much as the result: of a verifier, it is a secret too.
    wipe(text);
    return url;
}

void SignIn::signIn(const Url& url) {
    if (preparingSignIn_) return;
    auto random = platform_.random.secureBytes(verifierBytes);
    if (!random || random->size() != verifierBytes) {
        signInFailed(FailureTexts::couldNotStart, url);
        return;
    }
    Secret verifier(base64URL(platform_.crypto, *random));
    wipe(*random);
    // The hash covers the base64 text, not the raw bytes, because that text is the verifier.
    const auto digest = platform_.crypto.sha256(bytesOf(verifier.text()));
    std::string challenge = base64URL(platform_.crypto, digest);

    preparingSignIn_ = true;
    platform_.cookies.getAllCookies(weakly(
        shared_from_this(), [url, verifier = std::move(verifier), challenge = std::move(challenge)](
                                SignIn& self, std::vector<Cookie> list) mutable {
            // Lowered before anything can fail, or the guard in signIn would turn away the retry.
            self.preparingSignIn_ = false;
            const Settings& s = settings();
            auto start = SiteDoor::loginURL(url, s.site, list, challenge, s.appDomain, self.platform_.clock.now());
            if (!start) {
                self.signInFailed(FailureTexts::couldNotOpen, url);
                return;
            }
            // Replaces the pending sign-in of an earlier try, together with its verifier.
            self.pendingSignIn_ = PendingSignIn{*start, std::move(verifier)};
            self.redeemAt_ = SiteDoor::inApp(url, s.appDomain) ? Url::parse("https://" + s.appDomain + "/").value_or(s.site) : s.site;
            self.platform_.opener.open(*start);
            self.shell_.showInMainView(SiteDoor::waitingPage(self.browserName(*start)));
        }));
}

std::optional<std::string> SignIn::browserName(const Url& url) const {
    std::optional<std::string> name = platform_.opener.applicationName(url);
    if (!name) return std::nullopt;
    // "Some Browser" becomes "Some"; a name that is nothing but the suffix ends up empty and
    // counts as none.
    if (name->ends_with(browserSuffix)) name->resize(name->size() - browserSuffix.size());
    if (name->empty()) return std::nullopt;
    return name;
}

void SignIn::waitingSays(const ScriptMessage& message) {
    if (!message.frameInfo.isMainFrame) return;
    const std::optional<Url> shown = shell_.shownAddress();
    // Messages count only while the main view is at about:blank; from a loaded site they are
    // ignored.
    if (!shown || shown->absoluteString() != "about:blank") return;
    if (!pendingSignIn_) return;
    // get_ref throws on a value of another type, so this test has to come first.
    if (!message.body.is_string()) return;
    const auto& what = message.body.get_ref<const std::string&>();
    if (what == "open") {
        platform_.opener.open(pendingSignIn_->start);
    } else if (what == "copy") {
        platform_.pasteboard.setString(pendingSignIn_->start.absoluteString());
    } else if (what == "cancel") {
        pendingSignIn_.reset();
        shell_.loadInMainView(WebRequest(settings().site));
    }
}

void SignIn::signInFailed(const std::string& message, const Url& retrying) {
    shell_.showWindow();
    // The waiting page, if it shows, gives way to the web app.
    shell_.reloadMainView();
    Window* window = shell_.mainWindow();
    if (!window) return;
    window->showAlert(AlertSheet{"Couldn't sign in", message, {"Try again", "Cancel"}},
                      weakly(shared_from_this(), [retrying](SignIn& self, std::optional<std::size_t> button) {
                          // Button 0 is "Try again"; "Cancel" and an absent answer do nothing
                          // more.
                          if (button == 0U) self.signIn(retrying);
                      }));
}

}  // namespace brindlow
