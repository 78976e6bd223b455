#include "ui/play_on_collision.h"

#include "engine/physics/collider2d.h"
#include "engine/physics/collision2d.h"
#include "engine/physics/layer_mask.h"
#include "engine/time.h"
#include "ui/audio_map.h"

namespace game {

void PlayOnCollision::OnCollisionEnter2D(const engine::Collision2D& collision) {
    // Contacts still arrive while the component is switched off.
    if (!enabled()) return;
    if (engine::Time::time() < nextTime) return;
    if (!collision.collider) return;
    static const int ground = engine::LayerMask::NameToLayer("Ground");
    if (ground < 0 || collision.collider->gameObject()->layer() != ground) return;
    // The battle plays through the same sound map asset it references.
    AudioMap* map = AudioMap::instance();
    AudioMap::PlayClipAt(map, audioName, transform().position(),
                         map ? map->effectsMixerGroup() : nullptr, 0);
    nextTime = engine::Time::time() + timeLimit;
}

}  // namespace game
