/*
 * Checks how the choice between GPU and software drawing is made. A table feeds drawingFor a
 * render node flag and a GL renderer name, and a temporary folder is passed to hasRenderNode in
 * place of a device folder. The last test initialises GTK, asks the display for its renderer name
 * and expects isSoftwareGl to recognise it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/GpuDrawing.h"

namespace brindlow::gtk {
namespace {

TEST(GpuDrawing, SoftwareWithoutARenderNodeOrWithASoftwareGl) {
    struct Case {
        const char* name;
        bool renderNode;
        std::optional<std::string> glRenderer;
        Drawing expected;
    };
    // Without a render node the name does not matter. With one, an unknown name still means gpu,
    // and a match on "LLVM" would be too wide: the radeonsi name holds it and must give gpu.
    const std::vector<Case> cases{
        {"no render node", false, std::nullopt, Drawing::software},
        {"no render node, a GPU's name anyway", false, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", Drawing::software},
        {"Mesa llvmpipe", true, "llvmpipe (LLVM 15.0.6, 256 bits)", Drawing::software},
        {"Mesa softpipe", true, "softpipe", Drawing::software},
        {"classic swrast", true, "Mesa DRI swrast", Drawing::software},
        {"a vendor's software rasteriser", true, "Software Rasterizer", Drawing::software},
        {"Intel", true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", Drawing::gpu},
        {"AMD, whose name holds 'LLVM'", true, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", Drawing::gpu},
        {"virtual machine with 3D", true, "virgl (AMD Radeon RX 6600)", Drawing::gpu},
        {"GL could not be asked", true, std::nullopt, Drawing::gpu},
    };
    for (const Case& c : cases) EXPECT_EQ(drawingFor(c.renderNode, c.glRenderer), c.expected) << c.name;
}

TEST(GpuDrawing, ARenderNodeIsARenderDeviceInTheFolder) {
    // The process id in the name keeps runs at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("brindlow-dri-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    EXPECT_FALSE(hasRenderNode(folder.string())) << "empty folder";
    // The temporary stream closes at the end of the statement, so the file is there for the next
    // check.
    std::ofstream(folder / "card0").put('\0');
    EXPECT_FALSE(hasRenderNode(folder.string())) << "a display card only (no rendering for this user)";
    std::ofstream(folder / "renderD128").put('\0');
    EXPECT_TRUE(hasRenderNode(folder.string()));
    EXPECT_FALSE(hasRenderNode((folder / "missing").string())) << "no device folder at all";
    std::filesystem::remove_all(folder);
}

// The virtual display draws GL with Mesa's llvmpipe: what a machine without a GPU reports.
TEST(GpuDrawingOnADisplay, TheVirtualDisplaysGlIsSoftware) {
    ASSERT_TRUE(gtk_init_check());
    const std::optional<std::string> renderer = glRendererName(gdk_display_get_default());
    // Stops the test here, since the next line reads the optional's value.
    ASSERT_TRUE(renderer.has_value()) << "GL did not start on the virtual display";
    EXPECT_TRUE(isSoftwareGl(*renderer)) << *renderer;
}

}  // namespace
}  // namespace brindlow::gtk
