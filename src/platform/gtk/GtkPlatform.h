#pragma once

#include <string>

#include "platform/Platform.h"
#include "platform/gtk/AutostartLoginItem.h"
#include "platform/gtk/Clipboard.h"
#include "platform/gtk/DesktopApplication.h"
#include "platform/gtk/DesktopNotifications.h"
#include "platform/gtk/EngineCookies.h"
#include "platform/gtk/EngineFactory.h"
#include "platform/gtk/KeyFileDefaults.h"
#include "platform/gtk/LocalFiles.h"
#include "platform/gtk/LocalProcess.h"
#include "platform/gtk/MainLoop.h"
#include "platform/gtk/NetworkSession.h"
#include "platform/gtk/SecretKeystore.h"
#include "platform/gtk/SessionInhibitor.h"
#include "platform/gtk/SoupHttp.h"
#include "platform/gtk/SystemCrypto.h"
#include "platform/gtk/SystemOpener.h"

namespace brindlow::gtk {

struct GtkPlatformSettings {
    std::string appId;
    std::string keychainService;
    NetworkSettings network;
};

// Every platform service of the Linux desktop, made once by the entry point and kept for the run.
class GtkPlatform {
public:
    explicit GtkPlatform(const GtkPlatformSettings& settings);
    GtkPlatform(const GtkPlatform&) = delete;
    GtkPlatform& operator=(const GtkPlatform&) = delete;

    Platform& platform() { return platform_; }
    DesktopApplication& application() { return app_; }

private:
    MainLoop loop_;
    DesktopApplication app_;
    NetworkSession network_;
    EngineFactory engine_;
    EngineCookies cookies_;
    SoupHttpClientFactory http_;
    DesktopNotifications notifications_;
    KeyFileDefaults defaults_;
    SystemOpener opener_;
    Clipboard pasteboard_;
    LocalFiles files_;
    LocalProcess process_;
    AutostartLoginItem loginItem_;
    SessionInhibitor keepAwake_;
    SystemRandom random_;
    SystemCrypto crypto_;
    SecretKeystore keystore_;
    Platform platform_;
};

}  // namespace brindlow::gtk
