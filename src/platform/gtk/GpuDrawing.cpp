/*
 * Chooses between GPU and software drawing and remembers the answer. decide looks for a render
 * node first, asks GL for its renderer's name only if there is one, and lets drawingFor weigh
 * both. For software it also sets GSK_RENDERER, which GTK reads when it makes a renderer, so the
 * call has to come before the first window is drawn.
 */
#include "platform/gtk/GpuDrawing.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/gtk/Owned.h"
#include "platform/gtk/Ref.h"

namespace brindlow::gtk {

bool isSoftwareGl(std::string_view glRenderer) {
    std::string lower(glRenderer);
    // Taking unsigned char matters: tolower is undefined for the negative values a plain char can
    // hold.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    static constexpr std::array<std::string_view, 4> software{"llvmpipe", "softpipe", "swrast", "software rasterizer"};
    return std::any_of(software.begin(), software.end(),
                       [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

Drawing drawingFor(bool renderNode, const std::optional<std::string>& glRenderer) {
    if (!renderNode) return Drawing::software;
    return glRenderer && isSoftwareGl(*glRenderer) ? Drawing::software : Drawing::gpu;
}

bool hasRenderNode(const std::string& deviceFolder) {
    std::error_code error;
    // A missing or unreadable folder sets error instead of throwing and gives an empty range, so
    // the answer is false.
    for (const auto& entry : std::filesystem::directory_iterator(deviceFolder, error)) {
        if (entry.path().filename().string().starts_with("renderD")) return true;
    }
    return false;
}

std::optional<std::string> glRendererName(GdkDisplay* display) {
    if (!display) return std::nullopt;
    GErrorPtr notMade;
    const auto context = Ref<GdkGLContext>::adopt(gdk_display_create_gl_context(display, notMade.out()));
    GErrorPtr notRealised;
    if (!context || !gdk_gl_context_realize(context.get(), notRealised.out())) return std::nullopt;
    // glGetString answers only for a current context, so the name is read, and copied, between
    // making the context current and clearing it.
    gdk_gl_context_make_current(context.get());
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::optional<std::string> found = name ? std::optional<std::string>(name) : std::nullopt;
    gdk_gl_context_clear_current();
    return found;
}

void GpuDrawing::decide(GdkDisplay* display) {
    if (drawing_) return;
    // Only a render node makes asking GL worth its start-up time.
    const bool renderNode = hasRenderNode(deviceFolder_);
    drawing_ = drawingFor(renderNode, renderNode ? glRendererName(display) : std::nullopt);
    if (*drawing_ == Drawing::software) g_setenv("GSK_RENDERER", "cairo", FALSE);
}

}  // namespace brindlow::gtk
