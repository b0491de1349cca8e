#pragma once

#include "platform/Application.h"
#include "platform/BackgroundQueue.h"
#include "platform/Clock.h"
#include "platform/CookieStore.h"
#include "platform/DeviceKeys.h"
#include "platform/Crypto.h"
#include "platform/Files.h"
#include "platform/HttpClient.h"
#include "platform/KeepAwake.h"
#include "platform/Keystore.h"
#include "platform/LoginItem.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCentre.h"
#include "platform/OwnerConfirmation.h"
#include "platform/Pasteboard.h"
#include "platform/Process.h"
#include "platform/Random.h"
#include "platform/Timer.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"
#include "platform/WebEngine.h"

namespace brindlow {

// Every platform service the core uses. The entry point wires the real ones; tests wire the
// simulation. The services outlive everything made with them.
struct Platform {
    Clock& clock;
    Timers& timers;
    MainQueue& mainQueue;
    Application& app;
    WebEngine& web;
    CookieStore& cookies;
    HttpClientFactory& http;
    NotificationCentre& notifications;
    UserDefaults& defaults;
    UrlOpener& opener;
    Pasteboard& pasteboard;
    Files& files;
    Process& process;
    LoginItem& loginItem;
    KeepAwake& keepAwake;
    Random& random;
    Crypto& crypto;
    Keystore& keystore;
    DeviceKeys& deviceKeys;
    BackgroundQueue& background;
    OwnerConfirmation& ownerConfirmation;
};

}  // namespace brindlow
