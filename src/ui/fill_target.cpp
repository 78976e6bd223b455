/*
 * Update feeds velocity back into SmoothDamp each frame and writes the fill, and PlaceRiders then
 * reads that fill to set the x of each image in moveImages.
 */
#include "ui/fill_target.h"

#include "engine/mathf.h"
#include "engine/time.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace game {

void FillTarget::OnEnable() {
    image = gameObject()->GetComponent<engine::Image>();
    if (image) fillTarget = image->fillAmount();
    PlaceRiders();
}

void FillTarget::Reset(float fill) {
    fillTarget = fill;
    // Speed left from the last glide would otherwise push the fill off the new value.
    velocity = 0;
    if (image) image->SetFillAmount(fill);
    PlaceRiders();
}

void FillTarget::Update() {
    if (!image) return;
    float f = engine::Mathf::SmoothDamp(image->fillAmount(), fillTarget, velocity, smoothTime,
                                        engine::Mathf::Infinity, engine::Time::deltaTime());
    image->SetFillAmount(f);
    PlaceRiders();
}

void FillTarget::PlaceRiders() {
    if (!image) return;
    float width = image->rectTransform()->rect().width;
    for (const auto& m : moveImages) {
        if (!m) continue;
        auto* rt = m->rectTransform();
        // At fill 0.25 on an image 400 wide, x becomes 100.
        rt->SetAnchoredPosition({image->fillAmount() * width, rt->anchoredPosition().y});
    }
}

}  // namespace game
