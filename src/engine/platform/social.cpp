/*
 * Keeps one platform per engine that is never null, so callers use Platform() without a check,
 * even after SetPlatform(nullptr).
 */
#include "engine/platform/social.h"

namespace engine {

SocialPlatform& Social::Platform() {
    return *Engine::Current().GetSystem<Social>().platform_;
}

void Social::SetPlatform(std::unique_ptr<SocialPlatform> platform) {
    auto& self = Engine::Current().GetSystem<Social>();
    self.platform_ = platform ? std::move(platform) : std::make_unique<DesktopSocialPlatform>();
}

}  // namespace engine
