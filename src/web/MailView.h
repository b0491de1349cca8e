#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Menu.h"
#include "platform/Pasteboard.h"
#include "platform/WebView.h"

namespace brindlow {

class AppDelegate;

// The main web view: the platform's web view plus the id of the email under the pointer, which
// the context menu offers to copy.
class MailView final : public WebView {
public:
    MailView(std::unique_ptr<WebView> page, Pasteboard& pasteboard, std::weak_ptr<AppDelegate> owner);

    // The id of the email the page says is under the pointer; set by the "emailFrame" message.
    std::string overEmail;

    // Items to put above the engine's own in the context menu about to open.
    std::vector<MenuItem> willOpenMenu();
    void copyEmailId();

    // The engine's view this one wraps; delegate callbacks name it.
    WebView& page() { return *page_; }
    const WebView& page() const { return *page_; }

    void setNavigationDelegate(std::weak_ptr<NavigationDelegate> delegate) override {
        page_->setNavigationDelegate(std::move(delegate));
    }
    void setUIDelegate(std::weak_ptr<UIDelegate> delegate) override { page_->setUIDelegate(std::move(delegate)); }
    void setAllowsBackForwardGestures(bool on) override { page_->setAllowsBackForwardGestures(on); }
    void load(const WebRequest& request) override { page_->load(request); }
    void loadHTMLString(const std::string& html) override { page_->loadHTMLString(html); }
    void reload() override { page_->reload(); }
    void stopLoading() override { page_->stopLoading(); }
    std::optional<Url> url() const override { return page_->url(); }
    std::optional<std::string> title() const override { return page_->title(); }
    std::unique_ptr<Observation> observeTitle(std::function<void(std::optional<std::string>)> changed) override {
        return page_->observeTitle(std::move(changed));
    }
    double pageZoom() const override { return page_->pageZoom(); }
    void setPageZoom(double zoom) override { page_->setPageZoom(zoom); }
    void evaluateJavaScript(const std::string& script) override { page_->evaluateJavaScript(script); }
    void startDownload(const WebRequest& request, Once<void(std::shared_ptr<Download>)> started) override {
        page_->startDownload(request, std::move(started));
    }
    void removeAllScriptMessageHandlers() override { page_->removeAllScriptMessageHandlers(); }

private:
    std::unique_ptr<WebView> page_;
    Pasteboard& pasteboard_;
    std::weak_ptr<AppDelegate> owner_;
};

}  // namespace brindlow
