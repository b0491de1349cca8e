/*
 * Builds the Linux adapters from the settings and gathers them into the one Platform that the core
 * is given.
 */
#include "platform/gtk/GtkPlatform.h"

#include "platform/gtk/ExecutablePath.h"
#include "platform/gtk/PamPasswordCheck.h"

namespace brindlow::gtk {

// Members are made in the order the header declares them, not the order written here: loop_ and
// network_ come before the adapters that take them, and platform_ last. loop_ is passed three
// times because it is the clock, the timers and the main queue.
GtkPlatform::GtkPlatform(const GtkPlatformSettings& settings, DesktopApplication& app, const GpuDrawing& drawing)
    : app_(app),
      network_(settings.appId, settings.network),
      engine_(network_, settings.webApp, &drawing, settings.mockCaptureDevices),
      cookies_(network_.get(), loop_),
      http_(loop_, network_),
      notifications_(loop_, app_, settings.appId),
      defaults_(KeyFileUserDefaults::standardPath()),
      process_(gtk::executablePath()),
      loginItem_(AutostartLoginItem::standardPath(settings.appId), gtk::executablePath()),
      keepAwake_(app_.get()),
      deviceKeys_("/dev/tpmrm0"),
      background_(loop_),
      ownerConfirmation_(pamService),
      platform_{loop_,      loop_,  loop_,      app_,      engine_,     cookies_, http_,   notifications_, defaults_,
                opener_,    pasteboard_, files_, process_, loginItem_, keepAwake_, random_, crypto_,        keystore_,
                deviceKeys_, background_, ownerConfirmation_} {}

}  // namespace brindlow::gtk
