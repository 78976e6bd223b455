/*
 * Builds the arena's widget tree and connects the battle to it. BuildArenaPanel and
 * BuildArenaNames create the widgets and store pointers to them in GameMenu, filling its vectors
 * in slot order, so that an index into a vector is also a slot number. RegisterArenaPanelSeams
 * puts captureless lambdas into game.screens; when the battle calls one, it looks up the current
 * GameMenu and updates the stored widgets. Without a menu a call changes nothing on screen, so the
 * battle need not know whether the screen exists.
 */
#include "screens/game_menu_arena_panel.h"

#include <string>

#include "battle/tank_game.h"
#include "core/variables.h"
#include "engine/mathf.h"
#include "engine/time.h"
#include "engine/tween/ease.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "screens/arena_player_hud.h"
#include "screens/game_menu.h"
#include "screens/game_menu_parts.h"
#include "ui/menu_builders.h"
#include "ui/menu_controller.h"

namespace game {

using engine::TextAnchor;
using engine::UiNode;
namespace anchor = engine::anchor;
using menu::Spr;
using menu::Term;

void BuildArenaPanel(GameMenu* gm, UiNode other) {
    UiNode arena = other.AddPanel("Arena").Stretch().Group();
    // ArenaIntroRoutine looks for a CanvasGroup on this very object and sets its alpha to 0, then
    // back to 1. Widgets that must stay visible during the introduction therefore cannot be placed
    // under it.
    gm->arenaContainer = arena.object();
    UiNode oneOnOne = arena.AddPanel("OneOnOne").Stretch();
    gm->hideDuringArenaMultiplayer = oneOnOne.object();
    for (int i = 0; i < 2; ++i) {
        engine::GameObject *bar = nullptr, *base = nullptr;
        // Index 0 is the player on the left and index 1 the opponent on the right. HUD, bar and
        // base are pushed together in each pass, so the three vectors stay parallel.
        gm->arenaPlayerHUDs.push_back(
            AddArenaHud(oneOnOne, i == 0 ? "Player" : "Opponent", i == 1, 560, 132, &bar, &base));
        gm->arenaPlayerHealthbar.push_back(bar);
        gm->arenaPlayerHealthbarBase.push_back(base);
    }
    UiNode multi = arena.AddPanel("TwoOnTwo").Stretch();
    gm->arenaMultiplayerContainer = multi.object();
    for (int i = 0; i < 4; ++i) {
        // Slots 0 and 1 stand on the left, 2 and 3 on the right.
        const bool right = i >= 2;
        ArenaPlayerHUD* hud = AddArenaHud(multi, ("Player" + std::to_string(i)).c_str(), right, 440,
                                          96, nullptr, nullptr);
        auto* rt = hud->gameObject()->GetComponent<engine::RectTransform>();
        // Keeps the x that AddArenaHud chose and stacks the two HUDs of a side: i % 2 gives y =
        // -28 for slots 0 and 2, and -136 for slots 1 and 3. The step of 108 leaves 12 units
        // between HUDs 96 high.
        rt->SetAnchoredPosition({rt->anchoredPosition().x, -28.0f - float(i % 2) * 108});
        gm->arenaMultiplayerHUDs.push_back(hud);
    }
    // Has its own switch besides the arena's: turning the arena container on still leaves the
    // 2-against-2 panel hidden.
    multi.Active(false);
    UiNode clock =
        arena.AddImage("Clock", Spr("gm_panel")).Anchor(anchor::Top).Pos(0, -70).Size(200, 84);
    // The clock is display only, so it must not take touches meant for what lies beneath it.
    clock.RaycastTarget(false);
    gm->arenaTimeText = clock.AddText("Time", "", 48)
                            .Stretch()
                            .Align(TextAnchor::MiddleCenter)
                            .Bold()
                            .Get<engine::Label>();
    UiNode sudden = Term(arena, "SuddenDeath", "SuddenDeath", 84)
                        .Pos(0, 220)
                        .Size(1000, 120)
                        .TextColor({1, 0.35f, 0.3f, 1});
    gm->suddenDeathText = sudden.Get<engine::Label>();
    // SuddenDeathBanner activates the label when it plays and deactivates it again at the end.
    sudden.Active(false);
    UiNode surrender = arena.AddButton("Surrender", {}, Spr("gm_surrender"))
                           .Anchor(anchor::TopLeft)
                           .Pivot({0, 1})
                           .Pos(32, -180)
                           .Size(96, 96);
    gm->arenaSurrenderButton = surrender.Get<engine::Button>();
    arena.Active(false);
}

void BuildArenaNames(GameMenu* gm, UiNode screen) {
    // The names slide by outside the arena panel's fade.
    UiNode names = screen.AddPanel("ArenaNames").Stretch();
    // Row 0 sits at y = 160 and row 1 at y = 50. These anchored positions are where the slides
    // come to rest, because AnimateTextIn reads the label's position as its goal.
    for (int i = 0; i < 2; ++i) {
        UiNode ally = names.AddText("Ally" + std::to_string(i), "", 64)
                          .Pos(-360, 160 - 110 * float(i))
                          .Size(900, 96)
                          .Align(TextAnchor::MiddleCenter)
                          .TextColor({0.6f, 0.85f, 1, 1})
                          .Bold();
        // Starts inactive; AnimateTextIn activates the label once it has moved it off to the
        // right.
        ally.Active(false);
        gm->arenaAllyNames.push_back(ally.Get<engine::Label>());
        UiNode opponent = names.AddText("Opponent" + std::to_string(i), "", 64)
                              .Pos(360, 160 - 110 * float(i))
                              .Size(900, 96)
                              .Align(TextAnchor::MiddleCenter)
                              .TextColor({1, 0.6f, 0.55f, 1})
                              .Bold();
        opponent.Active(false);
        gm->arenaOpponentNames.push_back(opponent.Get<engine::Label>());
    }
}

// ---------------------------------------------------------------- seams

namespace {

// kBannerGrow is a factor on the resting scale, so the banner starts ten times as large.
// kBannerTime is the length of each of its two phases, 1.4 seconds together.
constexpr float kBannerGrow = 10, kBannerTime = 0.7f;

GameMenu* Menu() {
    return MenuController::GetMenu<GameMenu>();
}

// The banner's scale from `from` to `to` over kBannerTime of real time.
engine::Routine ScaleBanner(engine::Ref<engine::Label> banner, engine::Vector3 from,
                            engine::Vector3 to, engine::Ease ease) {
    // The loop ends before t / kBannerTime reaches 1, so the last frame drawn is close to `to` but
    // not exactly on it. The caller has to set a scale that must be exact.
    for (float t = 0; t < kBannerTime; t += engine::Time::unscaledDeltaTime()) {
        // The label can be destroyed during the wait for the next frame, so it is checked again on
        // each pass.
        if (!banner) co_return;
        const float k = engine::Easing::Evaluate(ease, t / kBannerTime);
        banner->transform().SetLocalScale({engine::Mathf::LerpUnclamped(from.x, to.x, k),
                                           engine::Mathf::LerpUnclamped(from.y, to.y, k),
                                           engine::Mathf::LerpUnclamped(from.z, to.z, k)});
        co_await engine::NextFrame();
    }
}

engine::Routine SuddenDeathBanner(engine::Ref<engine::Label> banner) {
    if (!banner) co_return;
    // Has to be read before the scale is changed, as this is the value put back at the end.
    const engine::Vector3 rest = banner->transform().localScale();
    const engine::Vector3 start = rest * kBannerGrow;
    // Scaled up before activation, so that the banner is not seen at its resting size first.
    banner->transform().SetLocalScale(start);
    banner->gameObject()->SetActive(true);
    co_await ScaleBanner(banner, start, rest, engine::Ease::easeOutExpo);
    co_await ScaleBanner(banner, rest, {0, 0, 0}, engine::Ease::easeInExpo);
    if (!banner) co_return;
    // The second phase shrinks the banner to nearly nothing; without this the next showing would
    // read that as its resting scale.
    banner->transform().SetLocalScale(rest);
    banner->gameObject()->SetActive(false);
}

void FillHud(ArenaPlayerHUD* hud, const TankGame::ArenaSlot& slot, bool twoVsTwo) {
    if (!hud) return;
    // The photo is set by a coroutine started on the HUD, so the rest of the HUD is filled without
    // waiting for it.
    if (hud->profilePicture)
        hud->StartCoroutine(
            MenuController::SetFacebookProfilePhoto(slot.profileId, hud->profilePicture.get()));
    MenuController::SetCountryFlag(slot.countryCode, hud->flag.get());
    if (engine::Image* rank = hud->rank.get()) {
        const std::string sprite =
            Variables::instance() ? Variables::instance()->GetRankStats(slot.rating).inGameSprite
                                  : std::string();
        // An empty sprite name, as when there is no Variables instance, clears the picture instead
        // of looking up a sprite without a name.
        rank->SetSprite(sprite.empty() ? nullptr : Spr(sprite.c_str()));
        rank->SetNativeSize();
    }
    if (hud->nameText) hud->nameText->SetText(slot.name);
    // In the other modes the rating label is left to step 6 of ArenaIntroRoutine, which fills or
    // hides it.
    if (twoVsTwo && hud->ratingText) hud->ratingText->SetText(std::to_string(slot.rating));
    hud->IsVip = slot.isVip;
    // Clears the mark that showArenaKilled may have set on this HUD.
    if (hud->killedIcon) hud->killedIcon->SetActive(false);
}

}  // namespace

void RegisterArenaPanelSeams(TankGame& game) {
    auto& battle = game.screens;
    battle.showArenaSlots = [](GameMode mode, const std::vector<TankGame::ArenaSlot>& slots) {
        GameMenu* menu = Menu();
        if (!menu) return;
        const bool twoVsTwo = mode == GameMode::Arena2v2;
        const auto& huds = twoVsTwo ? menu->arenaMultiplayerHUDs : menu->arenaPlayerHUDs;
        // Stops at the shorter of the two lists: surplus slots are dropped, and surplus HUDs keep
        // what they showed.
        for (size_t i = 0; i < slots.size() && i < huds.size(); ++i)
            FillHud(huds[i].get(), slots[i], twoVsTwo);
    };
    battle.showArenaKilled = [](int id) {
        GameMenu* menu = Menu();
        // The id indexes the four 2-against-2 HUDs. Negative ids are refused before the cast to
        // size_t, which would turn them into huge numbers.
        if (!menu || id < 0 || size_t(id) >= menu->arenaMultiplayerHUDs.size()) return;
        if (ArenaPlayerHUD* hud = menu->arenaMultiplayerHUDs[size_t(id)].get())
            hud::SetActive(hud->killedIcon, true);
    };
    battle.setArenaClock = [](int seconds, bool red) {
        GameMenu* menu = Menu();
        if (!menu || !menu->arenaTimeText) return;
        menu->arenaTimeText->SetColor(red ? engine::Color{1, 0.3f, 0.25f, 1}
                                          : engine::Color::white());
        menu->arenaTimeText->SetText(std::to_string(seconds));
    };
    battle.suddenDeathBanner = []() -> engine::Routine {
        GameMenu* menu = Menu();
        // This lambda is not itself a coroutine: it either passes on the banner's routine or
        // returns an empty one when there is nothing to show.
        if (!menu || !menu->suddenDeathText) return {};
        return SuddenDeathBanner(menu->suddenDeathText);
    };
    battle.showSurrenderButton = [] {
        GameMenu* menu = Menu();
        if (menu && menu->arenaSurrenderButton)
            menu->arenaSurrenderButton->gameObject()->SetActive(true);
    };
}

}  // namespace game
