#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Window.h"
#include "platform/gtk/Ref.h"
#include "platform/gtk/SignalConnection.h"

namespace brindlow::gtk {

class DesktopApplication;

// A GtkApplicationWindow behind the core's Window contract. Closing only hides it; the GTK window
// is destroyed with this object.
class DesktopWindow final : public Window {
public:
    DesktopWindow(DesktopApplication& app, const WindowSpec& spec, GtkWidget* content);
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;
    ~DesktopWindow() override;

    GtkWindow* get() const { return window_.get(); }
    // Stores the frame under the autosave name, if the window has one.
    void saveFrame() const;

    void setDelegate(std::weak_ptr<WindowDelegate> delegate) override { delegate_ = std::move(delegate); }
    void makeKeyAndOrderFront() override;
    void orderOut() override;
    bool isVisible() const override;
    bool isKey() const override;
    void setTitle(const std::string& title) override;
    std::string title() const override;
    void performClose() override;
    void close() override;
    // A sheet waiting for its hidden window to be shown is attached all the same.
    bool hasSheet() const override { return sheetUp_ || !waitingSheets_.empty(); }
    void showAlert(const AlertSheet& alert, Once<void(std::optional<std::size_t> button)> done) override;
    void showTextPrompt(const TextPromptSheet& prompt,
                        Once<void(std::optional<std::size_t> button, std::string text)> done) override;
    void showOpenPanel(const OpenPanel& panel, Once<void(std::optional<std::vector<std::string>>)> done) override;
    void showBanner(const WindowBanner& banner, Once<void(std::size_t button)> done) override;

private:
    struct Lifeline {
        DesktopWindow* window;
    };

    static gboolean onCloseRequest(GtkWindow* window, gpointer self);
    static void onChanged(GObject* window, GParamSpec* property, gpointer self);

    void willClose();
    // Sheets come one at a time; later ones wait for the one that is up. A sheet belongs to its
    // window: it shows only while the window does, and waits while the window is hidden.
    void queueSheet(std::function<void()> show);
    void showNextSheet();
    void presentSheet(GtkWidget* dialog);
    void sheetEnded();
    // `title`, when given, names who asks: the window's title and the dialog's heading, above the message.
    GtkWidget* messageDialog(const std::string& title, const std::string& message, const std::string& informative,
                             const std::vector<std::string>& buttons);
    void removeBanner();
    void bannerChosen(std::size_t button);

    DesktopApplication& app_;
    Ref<GtkWindow> window_;
    std::shared_ptr<Lifeline> lifeline_;
    std::weak_ptr<WindowDelegate> delegate_;
    std::optional<std::string> autosaveName_;
    std::deque<std::function<void()>> waitingSheets_;
    bool sheetUp_ = false;
    GtkBox* frame_ = nullptr;      // the window's child: the banner, if any, above the content
    GtkWidget* banner_ = nullptr;  // owned by the window's widget tree
    Once<void(std::size_t)> bannerDone_;
    GtkWidget* sheet_ = nullptr;  // the dialog of the sheet that is up; it destroys itself when it ends
    std::vector<SignalConnection> connections_;
};

}  // namespace brindlow::gtk
