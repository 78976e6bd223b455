#pragma once
#include "engine/application.h"
#include "engine/object.h"

namespace game {

// Deactivates its object on its first frame when running on `platform`.
class DisableOnPlatform : public engine::Component {
  public:
    explicit DisableOnPlatform(engine::RuntimePlatform p = engine::RuntimePlatform::Android)
        : platform(p) {}
    engine::RuntimePlatform platform;

    void Start() override {
        if (engine::Application::platform() == platform) gameObject()->SetActive(false);
    }
};

}  // namespace game
