#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SimLog.h"
#include "platform/Window.h"

namespace brindlow {
class WebView;
}

namespace brindlow::sim {

// A window that records what the core does with it; the test plays the user (close button, sheets).
class SimWindow final : public Window {
public:
    SimWindow(SimLog& log, WindowSpec spec, WebView& content);

    void setDelegate(std::weak_ptr<WindowDelegate> delegate) override;
    void makeKeyAndOrderFront() override;
    void orderOut() override;
    bool isVisible() const override { return visible; }
    bool isKey() const override { return key; }
    void setTitle(const std::string& title) override;
    std::string title() const override { return currentTitle; }
    void performClose() override;
    void close() override;
    bool hasSheet() const override { return !sheets.empty(); }
    void showAlert(const AlertSheet& alert, Once<void(std::optional<std::size_t> button)> done) override;
    void showTextPrompt(const TextPromptSheet& prompt,
                        Once<void(std::optional<std::size_t> button, std::string text)> done) override;
    void showOpenPanel(const OpenPanel& panel, Once<void(std::optional<std::vector<std::string>>)> done) override;
    void showBanner(const WindowBanner& banner, Once<void(std::size_t button)> done) override;

    WindowSpec spec;
    WebView* content;
    bool visible = false;
    bool key = false;
    bool closed = false;
    std::string currentTitle;
    std::vector<std::string> titles;  // every title set, in order

    // Sheets up, oldest first.
    struct Sheet {
        enum class Kind { alert, prompt, openPanel } kind = Kind::alert;
        AlertSheet alert;
        TextPromptSheet prompt;
        OpenPanel panel;
        Once<void(std::optional<std::size_t>)> alertDone;
        Once<void(std::optional<std::size_t>, std::string)> promptDone;
        Once<void(std::optional<std::vector<std::string>>)> panelDone;
    };
    std::deque<Sheet> sheets;
    // The banner up, if any.
    std::optional<WindowBanner> banner;

    // The user presses the close button; true when the window closed.
    bool userCloses();
    // The user ends the oldest sheet.
    // For a prompt, `typed` replaces what the field holds.
    bool pressButton(std::optional<std::size_t> button, std::optional<std::string> typed = std::nullopt);
    bool choose(std::optional<std::vector<std::string>> paths);
    // The user chooses a button of the banner; false when none is up.
    bool pressBannerButton(std::size_t button);

    std::shared_ptr<WindowDelegate> delegate() const { return delegate_.lock(); }
    // Expires when this window is destroyed.
    std::weak_ptr<int> lifetime() const { return alive_; }

private:
    SimLog& log_;
    std::weak_ptr<WindowDelegate> delegate_;
    Once<void(std::size_t)> bannerDone_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace brindlow::sim
