#pragma once
// Fades and locks a whole subtree: alpha multiplies down the tree;
// interactable and blocksRaycasts hold for everything below unless a group
// lower down ignores its parents' groups.
#include "engine/object.h"

namespace engine {

class CanvasGroup : public Component {
  public:
    float alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = a < 0 ? 0 : (a > 1 ? 1 : a); }
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    // When false the subtree's graphics are not hit: pointers pass through.
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool on) { ignoreParentGroups_ = on; }

    // The groups above an object, combined (for one-off queries; the UI
    // system combines them as it walks).
    struct Effect {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect Combined(const GameObject* obj);

  private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

// Clips everything below it to its rectangle (axis-aligned on screen), for
// drawing and for pointers alike. Scroll views clip their content with it.
class RectMask2D : public Component {};

}  // namespace engine
