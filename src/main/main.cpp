// The Linux entry point: settings from the build, the GTK platform, the controller, the main loop.
#include <glib.h>

#include <cstdio>
#include <memory>

#include "BuildSettings.h"
#include "app/AppDelegate.h"
#include "main/StartupSettings.h"
#include "platform/gtk/GtkPlatform.h"

namespace {

// The TPM's library and its OpenSSL provider read their settings from the environment, once, when
// first used: set before any thread starts. The provider goes to the kernel's resource manager and
// nowhere else (its default would also try a TPM simulator's port on this machine), and the TPM
// library prints nothing. What the user set in the environment stands.
void quietTpmOnTheResourceManager() {
    g_setenv("TPM2OPENSSL_TCTI", "device:/dev/tpmrm0", FALSE);
    g_setenv("TSS2_LOG", "all+none", FALSE);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace brindlow;
    quietTpmOnTheResourceManager();
    const BuildTexts texts{build::site,  build::appDomain,       build::newestMac,   build::macDownload,
                           build::appId, build::keychainService, build::buildNumber, build::version};
    const char* caches = g_get_user_cache_dir();
    auto settings = startupSettings(texts, caches ? std::optional<std::string>(caches) : std::nullopt);
    if (auto* reason = std::get_if<std::string>(&settings)) {
        std::fprintf(stderr, "Brindlow cannot start: %s.\n", reason->c_str());
        return 1;
    }
    const Settings& checked = std::get<Settings>(settings);
    const gtk::GtkPlatformSettings platformSettings{checked.appId,
                                                    {build::proxy, build::extraCa},
                                                    {checked.site, checked.appDomain},
                                                    build::mockCaptureDevices};
    Settings installed = std::get<Settings>(std::move(settings));
    installed.downloadStall = build::downloadStall;
    installSettings(std::move(installed));

    // The application alone decides whether this start runs or hands over to one running already;
    // only the start that runs makes the platform (the engine's processes with it) and the
    // controller. Destroyed in reverse: the controller, the platform, then the application.
    gtk::GpuDrawing drawing;
    gtk::DesktopApplication app(platformSettings.appId, shownVersion(texts), drawing);
    std::unique_ptr<gtk::GtkPlatform> platform;
    std::shared_ptr<AppDelegate> delegate;
    app.setLauncher([&] {
        platform = std::make_unique<gtk::GtkPlatform>(platformSettings, app, drawing);
        delegate = std::make_shared<AppDelegate>(platform->platform());
        app.setDelegate(delegate);
    });
    return app.run(argc, argv);
}
