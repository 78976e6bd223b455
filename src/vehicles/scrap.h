#pragma once
// One wreck piece: hidden in the living unit, released and flung when it dies,
// then faded out so wrecks do not pile up. Each release counts the piece in
// the battle's live count; disabling a released piece uncounts it.
#include "engine/object.h"

namespace engine {
class Collider2D;
class Rigidbody2D;
class SpriteRenderer;
}  // namespace engine

namespace game {

enum class ScrapMode {
    Normal = 0,           // fade after a wait
    FadeOnCollision = 1,  // fade at the first touch
    FadeImmediate = 2,    // fade at once
};

class Scrap : public engine::Component {
  public:
    // Template fields; `sprite` may be missing.
    engine::Ref<engine::Rigidbody2D> body;
    engine::Ref<engine::Collider2D> collider2d;
    engine::Ref<engine::SpriteRenderer> sprite;

    bool IsActive() const { return isActive_; }
    bool IsFadingOut() const { return isFadingOut_; }

    // Releases the piece: counts it, then fades it as the mode says.
    void SetActive(ScrapMode fade);
    // Nothing while already fading or never released.
    void FadeOut(ScrapMode fade);

    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnDisable() override;

  private:
    static engine::Routine FadeOutRoutine(Scrap* self, bool immediate);

    bool isActive_ = false;
    bool isFadingOut_ = false;
};

}  // namespace game
