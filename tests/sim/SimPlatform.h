/*
 * Builds the simulated services and hands them to the core as one Platform. They share one log, so
 * calls to different services can be compared as a single sequence. Those given the loop share its
 * queue too, so advancing it delivers their answers along with the timers.
 */
#pragma once

#include "SimApplication.h"
#include "SimBackgroundQueue.h"
#include "SimCookieStore.h"
#include "SimCrypto.h"
#include "SimDeviceKeys.h"
#include "SimFiles.h"
#include "SimHttp.h"
#include "SimKeepAwake.h"
#include "SimKeystore.h"
#include "SimLog.h"
#include "SimLoginItem.h"
#include "SimLoop.h"
#include "SimNotificationCentre.h"
#include "SimOwnerConfirmation.h"
#include "SimPasteboard.h"
#include "SimProcess.h"
#include "SimRandom.h"
#include "SimUrlOpener.h"
#include "SimUserDefaults.h"
#include "SimWebEngine.h"
#include "platform/Platform.h"

namespace brindlow::sim {

// Every simulated service, wired into one Platform for the core.
struct SimPlatform {
    SimPlatform() = default;
    // Services hold references to their sibling members, so a copy would still point into the
    // original.
    SimPlatform(const SimPlatform&) = delete;
    SimPlatform& operator=(const SimPlatform&) = delete;

    // Members are built in declaration order and destroyed in reverse. The log and the loop come
    // first because later members take references to them, and app must stay ahead of
    // notifications.
    SimLog log;
    SimLoop loop;
    SimApplication app{log};
    SimWebEngine engine{log};
    SimCookieStore cookies{loop, log};
    SimHttp http{loop, log};
    SimNotificationCentre notifications{loop, log, app};
    SimUserDefaults defaults{log};
    SimUrlOpener opener{log};
    SimPasteboard pasteboard;
    SimFiles files{log};
    SimProcess process{log};
    SimLoginItem loginItem{log};
    SimKeepAwake keepAwake;
    SimRandom random;
    SimCrypto crypto;
    SimKeystore keystore;
    SimDeviceKeys deviceKeys;
    SimBackgroundQueue background{loop};
    SimOwnerConfirmation ownerConfirmation{log};

    // The loop is passed three times because it serves as clock, timers and main queue.
    Platform platform{loop,          loop,     loop,       app,        engine,    cookies,    http,   notifications, defaults,
                      opener,        pasteboard, files,    process,    loginItem, keepAwake,  random, crypto,        keystore,
                      deviceKeys,    background, ownerConfirmation};
};

}  // namespace brindlow::sim
