/*
 * Builds the sign-in waiting page by joining three fixed pieces of HTML, with the browser's name
 * placed in the two gaps between them. The name is escaped once, before both uses. The page's
 * buttons do no work of their own: each posts a word, cancel, open or copy, to the signIn message
 * handler, and the script then changes only the copy button's label.
 */
#include "site/WaitingPage.h"

namespace brindlow::SiteDoor {

namespace {

// The custom delimiter is needed because the markup itself holds a parenthesis followed by a
// quote, as after say('cancel'), which would end a plain raw string. The piece stops inside a
// paragraph, so the name lands in element text.
constexpr std::string_view pageStart = R"page(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Sign in · Brindlow</title>
<style>
:root {
  color-scheme: light dark;
  --ink: #1b1240;
  --muted: #6d6589;
  --line: #e5dfe8;
  --plane: #f7f3f1;
  --accent: #2e129e;
  --accent-ink: #f7f3f1;
}
@media (prefers-color-scheme: dark) {
  :root {
    --ink: #f7f3f1;
    --muted: #9a93b5;
    --line: #2f2848;
    --plane: #100c1e;
    --accent: #b0a3ff;
    --accent-ink: #160b47;
  }
}
body {
  margin: 0;
  min-height: 100vh;
  display: grid;
  place-items: center;
  background: var(--plane);
  color: var(--ink);
  font: 16px/1.5 system-ui, -apple-system, sans-serif;
  -webkit-user-select: none;
}
main {
  width: 100%;
  max-width: 400px;
  padding: 40px 20px;
  text-align: center;
}
h1 {
  font-size: 24px;
  margin: 0 0 6px;
}
p {
  color: var(--muted);
  margin: 0 0 24px;
}
.dots {
  display: flex;
  flex-direction: row;
  gap: 8px;
  justify-content: center;
  margin-bottom: 18px;
}
.dots i {
  width: 11px;
  height: 11px;
  border-radius: 50%;
  animation: hop 1s ease-in-out infinite;
}
@keyframes hop {
  0%, 60%, 100% { transform: none; opacity: .5; }
  30% { transform: translateY(-7px); opacity: 1; }
}
@media (prefers-reduced-motion: reduce) {
  .dots i { animation: none; }
}
button {
  display: block;
  width: 100%;
  font: inherit;
  font-weight: 600;
  padding: 12px 14px;
  border-radius: 10px;
  cursor: pointer;
  margin: 0 0 10px;
  border: 1px solid var(--line);
  background: none;
  color: var(--ink);
}
button.go {
  border: none;
  background: var(--accent);
  color: var(--accent-ink);
}
.back {
  position: fixed;
  top: 14px;
  left: 14px;
  width: auto;
  margin: 0;
  border: none;
  padding: 6px 10px;
  font-weight: 500;
  color: var(--muted);
}
.back:hover {
  color: var(--ink);
}
</style>
</head>
<body>
<button class="back" onclick="say('cancel')">‹ Back</button>
<main>
<div class="dots" aria-hidden="true"><i style="background: #2d7ff9"></i><i style="background: #ff9500; animation-delay: .15s"></i><i style="background: #8fbf1f; animation-delay: .3s"></i><i style="background: #e93cac; animation-delay: .45s"></i></div>
<h1>Continue in your browser</h1>
<p>We opened the sign-in page in )page";

constexpr std::string_view pageMiddle = R"page(. Finish there and Brindlow opens right here.</p>
<button class="go" onclick="say('open')">Open )page";

// Each copy click restarts the two-second label timer: clicks at 0 and 1.5 seconds restore the
// text at 3.5, not at 2. The timer is kept on the function object so the next call can find it.
constexpr std::string_view pageEnd = R"page( again</button>
<button id="copy" onclick="say('copy')">Copy link for another browser</button>
</main>
<script>
function say(what) {
  webkit.messageHandlers.signIn.postMessage(what);
  if (what !== "copy") return;
  var copy = document.getElementById("copy");
  copy.textContent = "Link copied";
  if (say.timer) clearTimeout(say.timer);
  say.timer = setTimeout(function () { copy.textContent = "Copy link for another browser"; }, 2000);
}
</script>
</body>
</html>
)page";

}  // namespace

// Makes one pass over the input, so an ampersand it writes is not escaped again within the same
// call. Bytes of multi-byte UTF-8 characters match no case and pass unchanged.
std::string escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string waitingPage(const std::optional<std::string>& browser)
{
    const std::string name = browser ? escaped(*browser) : std::string("your browser");
    std::string page;
    // Counts the name after escaping, and twice: "A&B" grows to 7 bytes, so 14 are added.
    page.reserve(pageStart.size() + pageMiddle.size() + pageEnd.size() + 2 * name.size());
    page.append(pageStart).append(name).append(pageMiddle).append(name).append(pageEnd);
    return page;
}

}  // namespace brindlow::SiteDoor
