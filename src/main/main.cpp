// The Linux entry point: settings from the build, the GTK platform, the controller, the main loop.
#include <glib.h>

#include <cstdio>
#include <memory>

#include "BuildSettings.h"
#include "app/AppDelegate.h"
#include "main/StartupSettings.h"
#include "platform/gtk/GtkPlatform.h"

namespace {

// Without a GPU, GTK's GL renderer runs in software: measured on the stand-in page it costs about
// 100 MiB more (PSS of the whole tree) than the cairo renderer and draws nothing better. A choice the
// user made in the environment stands.
void preferSoftwareRendererWithoutGpu() {
    if (!g_getenv("GSK_RENDERER") && !g_file_test("/dev/dri", G_FILE_TEST_IS_DIR)) g_setenv("GSK_RENDERER", "cairo", FALSE);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace brindlow;
    preferSoftwareRendererWithoutGpu();
    const BuildTexts texts{build::site,  build::appDomain,       build::newestMac, build::macDownload,
                           build::appId, build::keychainService, build::buildNumber};
    const char* caches = g_get_user_cache_dir();
    auto settings = startupSettings(texts, caches ? std::optional<std::string>(caches) : std::nullopt);
    if (auto* reason = std::get_if<std::string>(&settings)) {
        std::fprintf(stderr, "Brindlow cannot start: %s.\n", reason->c_str());
        return 1;
    }
    const Settings& checked = std::get<Settings>(settings);
    const gtk::GtkPlatformSettings platformSettings{checked.appId, checked.keychainService,
                                                    {build::proxy, build::extraCa},
                                                    {checked.site, checked.appDomain}};
    installSettings(std::get<Settings>(std::move(settings)));

    gtk::GtkPlatform platform(platformSettings);
    auto delegate = std::make_shared<AppDelegate>(platform.platform());
    platform.application().setDelegate(delegate);
    return platform.application().run(argc, argv);
}
