#pragma once
// A filled image that glides to its target fill (critically damped, game
// time), with images riding on the fill's edge.
#include <vector>

#include "engine/object.h"

namespace engine {
class Image;
}

namespace game {

class FillTarget : public engine::Component {
  public:
    float smoothTime = 0.25f;
    float fillTarget = 0;
    std::vector<engine::Ref<engine::Image>> moveImages;
    engine::Ref<engine::Image> image;
    float velocity = 0;

    // Target and fill at once.
    void Reset(float fill);

    void OnEnable() override;
    void Update() override;

  private:
    void PlaceRiders();
};

}  // namespace game
