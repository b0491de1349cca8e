// The adapters on a network session (the HTTP client, the cookie store) run in an executable of
// their own: a session keeps data under the user's folders, which main() points into a temporary
// folder before anything else.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/gtk/LocalFiles.h"
#include "platform/gtk/Owned.h"

int main(int argc, char** argv) {
    const std::string home = brindlow::gtk::takeString(g_dir_make_tmp("brindlow-session-test-XXXXXX", nullptr));
    g_setenv("XDG_DATA_HOME", (home + "/data").c_str(), TRUE);
    g_setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), TRUE);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    brindlow::gtk::LocalFiles().removeTree(home);
    return result;
}
