#pragma once

#include <optional>
#include <string>

#include "platform/HeaderFields.h"
#include "platform/WebRequest.h"

namespace brindlow::gtk {

// A POST with a form body as the engine can send it from a web view: a page of ours, loaded with
// the request's origin as its base, whose form posts the fields in order and submits itself while
// it loads (so the answer replaces it in the history). The engine sets the form's Content-Type
// itself; the request's other headers are marks that the web process extension adds to that one
// request.
struct FormPostPage {
    std::string html;
    std::string base;  // the request's origin + "/"
    HeaderFields marks;
};

// The page for request; none unless the request is a POST of an application/x-www-form-urlencoded
// body whose every name and value the engine's form encoding writes back unchanged (letters,
// digits, "*", "-", ".", "_"), so the server gets exactly the body given.
std::optional<FormPostPage> formPostPage(const WebRequest& request);

// Overwrites text in place (it held a form's values) before it is freed.
void cleanse(std::string& text);

}  // namespace brindlow::gtk
