/*
 * Builds player cards and writes a match's records onto them. PlayerCard creates the nodes and
 * returns their references in a GameOverPlayerInfo; FillPlayerCards then pairs cards and records
 * by index, so the order of the two lists decides who appears where. A card built without a rating
 * leaves that reference empty, and SetText skips it.
 */
#include "screens/game_end_player_cards.h"

#include "engine/log.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "screens/game_end_menu_parts.h"
#include "ui/menu_builders.h"

namespace game {

using engine::TextAnchor;
using engine::UiNode;
namespace anchor = engine::anchor;
using results::Deco;
using results::kGold;
using results::SetActive;
using results::SetText;

void GameEndMenu::FillPlayerCards(std::vector<GameOverPlayerInfo>& cards,
                                  const std::vector<ArenaGameOverStats>& stats, bool withRating) {
    // Surplus records are logged and dropped: three records for two cards fill two. With fewer
    // records than cards, the cards past the last record are left untouched.
    if (stats.size() > cards.size())
        engine::Log::Errorf("GameEndMenu: {} player records for {} cards", stats.size(),
                            cards.size());
    for (size_t i = 0; i < stats.size() && i < cards.size(); ++i) {
        const ArenaGameOverStats& s = stats[i];
        GameOverPlayerInfo& c = cards[i];
        if (c.profileImage) {
            // Switched both ways, because a card hidden for one match must come back when the next
            // record has a picture.
            SetActive(c.profileImage, s.profileTexture != nullptr);
            if (s.profileTexture) c.profileImage->SetTexture(s.profileTexture);
        }
        // Flag and rank are assigned even when the record holds none, so an earlier match's
        // sprites are not kept.
        if (c.flagImage) c.flagImage->SetSprite(s.flagSprite);
        if (c.rankImage) c.rankImage->SetSprite(s.rankSprite);
        SetText(c.nameText, s.name);
        if (withRating) SetText(c.ratingText, s.rating);
    }
}

GameEndMenu::GameOverPlayerInfo PlayerCard(UiNode parent, const std::string& name, float x, float y,
                                           float width, bool withRating) {
    GameEndMenu::GameOverPlayerInfo c;
    UiNode card = Deco(parent, name.c_str(), "gameend_card").Pos(x, y).Size(width, 150);
    c.container = card.object();
    UiNode picture = card.AddRawImage("Profile", nullptr)
                         .Anchor(anchor::Left)
                         .Pos(75, 0)
                         .Size(110, 110)
                         .RaycastTarget(false);
    c.profileImage = picture.Get<engine::RawImage>();
    c.rankImage = Deco(card, "Rank", "arena_recruit_small")
                      .Anchor(anchor::Left)
                      .Pos(150, -36)
                      .Size(56, 56)
                      .Get<engine::Image>();
    c.flagImage = Deco(card, "Flag", "flag_unknown")
                      .Anchor(anchor::TopRight)
                      .Pos(-44, -34)
                      .Size(54, 36)
                      .Get<engine::Image>();
    // The name starts 140 from the left, past the picture, and its width leaves 90 on the right
    // for the flag. On a 500 wide card it runs from 140 to 410, and the flag begins at 429.
    c.nameText = card.AddText("Name", "", 36)
                     .Anchor(anchor::Left)
                     .Pivot({0, 0.5f})
                     .Pos(140, 24)
                     .Size(width - 230, 50)
                     .Align(TextAnchor::MiddleLeft)
                     .BestFit(20, 36)
                     .Bold()
                     .Get<engine::Label>();
    // Starts at 186, just right of the rank emblem, which ends at 178. It sits below the flag, so
    // it may reach further right than the name.
    if (withRating)
        c.ratingText = card.AddText("Rating", "", 30)
                           .Anchor(anchor::Left)
                           .Pivot({0, 0.5f})
                           .Pos(186, -36)
                           .Size(width - 230, 44)
                           .Align(TextAnchor::MiddleLeft)
                           .TextColor(kGold)
                           .Get<engine::Label>();
    return c;
}

}  // namespace game
