#pragma once
// The panel of one arena player, filled by the battle when a PvP match starts:
// picture, flag, rank, name, in Arena2v2 the rating, and the mark shown when
// that player's tank dies in Arena2v2.
#include "engine/object.h"
#include "engine/ui/ui_builder.h"

namespace engine {
class Image;
class Label;
class RawImage;
}  // namespace engine

namespace game {

class ArenaPlayerHUD : public engine::Component {
  public:
    engine::Ref<engine::Label> nameText;
    engine::Ref<engine::Label> ratingText;
    engine::Ref<engine::RawImage> profilePicture;
    engine::Ref<engine::Image> flag;
    engine::Ref<engine::Image> rank;
    engine::Ref<engine::GameObject> killedIcon;
    bool IsVip = false;
};

// Builds one panel under `parent`, on the right-hand side when `right`. With
// `bar` and `barBase` given it also gets a health bar, whose fill and frame
// are handed back for the battle to bind.
ArenaPlayerHUD* AddArenaHud(engine::UiNode parent, const char* name, bool right, float width,
                            float height, engine::GameObject** bar, engine::GameObject** barBase);

}  // namespace game
