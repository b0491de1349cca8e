#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <string>
#include <vector>

#include "platform/gtk/LocalProcess.h"
#include "platform/gtk/LocalFiles.h"
#include "platform/gtk/Owned.h"

namespace brindlow::gtk {
namespace {

// Whether a restart could start the program again: only while its file is there and may be run.
TEST(LocalProcess, CanStartOnlyAProgramThatIsStillThere) {
    const std::string folder = takeString(g_dir_make_tmp("brindlow-process-XXXXXX", nullptr));
    ASSERT_FALSE(folder.empty());
    const std::string program = folder + "/brindlow";
    const std::string notRunnable = folder + "/plain";
    ASSERT_TRUE(g_file_set_contents(program.c_str(), "#!/bin/sh\n", -1, nullptr));
    ASSERT_TRUE(g_file_set_contents(notRunnable.c_str(), "#!/bin/sh\n", -1, nullptr));
    ASSERT_EQ(g_chmod(program.c_str(), 0755), 0);
    ASSERT_EQ(g_chmod(notRunnable.c_str(), 0644), 0);
    const LocalProcess process(program);

    struct Case {
        const char* name;
        std::string path;
        bool canStart;
    };
    const std::vector<Case> cases{
        {"the program", program, true},
        {"a file that may not be run", notRunnable, false},
        {"a folder", folder, false},
        {"a relative path", "brindlow", false},
        {"nothing", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(process.canStart(c.path), c.canStart) << c.name;

    // An uninstall removes it while the process runs on.
    ASSERT_EQ(g_unlink(program.c_str()), 0);
    EXPECT_FALSE(process.canStart(process.executablePath()));
    LocalFiles().removeTree(folder);
}

}  // namespace
}  // namespace brindlow::gtk
