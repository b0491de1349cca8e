// Whether this machine draws with a GPU or in software, decided once at start-up.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindlow::gtk {

enum class Drawing { gpu, software };

// A software GL (Mesa's llvmpipe, softpipe, swrast) is the CPU pretending to be a GPU: it draws
// nothing better than the engine's and GTK's own software paths and costs far more memory.
bool isSoftwareGl(std::string_view glRenderer);

// No render node: no GPU this user can reach. A render node whose GL is software: the same. A GL
// that could not be asked about with a render node present counts as a GPU, which draws correctly
// either way.
Drawing drawingFor(bool hasRenderNode, const std::optional<std::string>& glRenderer);

// The GPU render nodes (renderD*) in a device folder.
bool hasRenderNode(const std::string& deviceFolder = "/dev/dri");

// The GL renderer's name on a display, from a throwaway context; none when GL cannot start there.
std::optional<std::string> glRendererName(GdkDisplay* display);

// Decides once, on the first call after GTK has opened its display, and before the first window
// draws: in software, GTK draws with cairo (unless the user chose a renderer in GSK_RENDERER) and
// every web view gets the engine's software path (`softwareOnly`).
class GpuDrawing {
public:
    explicit GpuDrawing(std::string deviceFolder = "/dev/dri") : deviceFolder_(std::move(deviceFolder)) {}
    void decide(GdkDisplay* display);
    bool softwareOnly() const { return drawing_ == Drawing::software; }

private:
    std::string deviceFolder_;
    std::optional<Drawing> drawing_;
};

}  // namespace brindlow::gtk
