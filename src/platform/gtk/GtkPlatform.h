#pragma once

#include <string>

#include "platform/Platform.h"
#include "platform/gtk/AutostartLoginItem.h"
#include "platform/gtk/DesktopApplication.h"
#include "platform/gtk/DesktopNotificationCentre.h"
#include "platform/gtk/DesktopPasteboard.h"
#include "platform/gtk/DesktopUrlOpener.h"
#include "platform/gtk/EngineCookieStore.h"
#include "platform/gtk/EngineWebEngine.h"
#include "platform/gtk/GLibMainQueue.h"
#include "platform/gtk/GpuDrawing.h"
#include "platform/gtk/KeyFileUserDefaults.h"
#include "platform/gtk/LocalFiles.h"
#include "platform/gtk/LocalProcess.h"
#include "platform/gtk/NetworkSession.h"
#include "platform/gtk/OpenSslDeviceKeys.h"
#include "platform/gtk/PamOwnerConfirmation.h"
#include "platform/gtk/SecretKeystore.h"
#include "platform/gtk/SessionKeepAwake.h"
#include "platform/gtk/SoupHttpClient.h"
#include "platform/gtk/SystemCrypto.h"
#include "platform/gtk/SystemRandom.h"
#include "platform/gtk/WorkerBackgroundQueue.h"

namespace brindlow::gtk {

// What the Linux platform takes from the build settings. The adapters read nothing else.
struct GtkPlatformSettings {
    std::string appId;
    NetworkSettings network;
    WebAppAddresses webApp;
    // Test builds only: call views get the engine's fake camera and microphone.
    bool mockCaptureDevices = false;
};

// Every platform service of the Linux desktop, made once the application knows it is the instance
// that runs, and kept for the run. Each adapter is named after the contract it implements, led by
// how it does it.
class GtkPlatform {
public:
    // `drawing` is decided before, and the application outlives the platform.
    GtkPlatform(const GtkPlatformSettings& settings, DesktopApplication& app, const GpuDrawing& drawing);
    GtkPlatform(const GtkPlatform&) = delete;
    GtkPlatform& operator=(const GtkPlatform&) = delete;

    Platform& platform() { return platform_; }
    DesktopApplication& application() { return app_; }

private:
    GLibMainQueue loop_;
    DesktopApplication& app_;
    NetworkSession network_;
    EngineWebEngine engine_;
    EngineCookieStore cookies_;
    SoupHttpClientFactory http_;
    DesktopNotificationCentre notifications_;
    KeyFileUserDefaults defaults_;
    DesktopUrlOpener opener_;
    DesktopPasteboard pasteboard_;
    LocalFiles files_;
    LocalProcess process_;
    AutostartLoginItem loginItem_;
    SessionKeepAwake keepAwake_;
    SystemRandom random_;
    SystemCrypto crypto_;
    SecretKeystore keystore_;
    OpenSslDeviceKeys deviceKeys_;
    // After the services its work uses, so that it is gone (its worker joined) before they are.
    WorkerBackgroundQueue background_;
    PamOwnerConfirmation ownerConfirmation_;
    Platform platform_;
};

}  // namespace brindlow::gtk
