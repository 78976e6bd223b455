/*
 * Passes a screenshot's path to the current engine's RenderSystem as a request, writing nothing
 * itself.
 */
#include "engine/render/screen_capture.h"

#include "engine/engine.h"
#include "engine/render/render_system.h"

namespace engine {

void ScreenCapture::CaptureScreenshot(const std::filesystem::path& path) {
    Engine::Current().GetSystem<RenderSystem>().RequestCapture(path);
}

}  // namespace engine
