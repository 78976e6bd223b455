/*
 * Builds the coin counter and sends won coins flying from their place in the battle to its icon,
 * with the count ticked by a callback.
 */
#include "screens/game_menu_coin_counter.h"

#include <algorithm>

#include "battle/tank_game.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "screens/game_menu.h"
#include "ui/animated_currency_controller.h"
#include "ui/count_text.h"
#include "ui/menu_builders.h"
#include "ui/menu_controller.h"

namespace game {

using engine::TextAnchor;
using engine::UiNode;
using engine::Vector2;
using engine::Vector3;
namespace anchor = engine::anchor;
using menu::Spr;

Vector3 GameMenu::CoinPositionViewport() const {
    engine::Canvas* canvas = MenuController::MainCanvas();
    // With no icon or canvas the result is the viewport's origin, (0, 0, 0).
    if (!coinAnimationTarget || !canvas) return {};
    Vector2 p;
    if (auto* rt = coinAnimationTarget->GetComponent<engine::RectTransform>())
        p = rt->position();
    else
        p = {coinAnimationTarget->transform().position().x,
             coinAnimationTarget->transform().position().y};
    // Viewport coordinates are fractions of the canvas: x = 240 on a canvas 1920 wide gives 0.125.
    // The floor of 1 prevents a division by zero.
    const float w = float(std::max(1, canvas->pixelWidth()));
    const float h = float(std::max(1, canvas->pixelHeight()));
    return {p.x / w, p.y / h, 0};
}

void GameMenu::AnimateGameCoins(int count, engine::Transform* from) {
    // Zero and negative counts start no animation.
    if (count <= 0) return;
    // Where the coins were won, as the battle camera sees it; the middle of
    // the screen when there is no battle camera to ask.
    Vector3 fromViewport{0.5f, 0.5f, 0};
    TankGame* game = TankGame::instance.get();
    if (from && game && !game->ingameCameras.empty() && game->ingameCameras.front())
        fromViewport = game->ingameCameras.front()->WorldToViewportPoint(from->position());
    // The callback holds a Ref, since the counter may be destroyed while coins are still in
    // flight; later ticks are then ignored.
    engine::Ref<CountText> counter(coinsText);
    AnimatedCurrencyController::AnimateCoins(
        count, fromViewport, CoinPositionViewport(), 1, nullptr,
        [counter](int v) {
            if (counter) counter->Tick(v);
        },
        false);
}

void BuildCoinCounter(GameMenu* gm, UiNode row) {
    UiNode coins = row.AddImage("Coins", Spr("gm_panel")).Size(270, 84).RaycastTarget(false);
    gm->coinsContainer = coins.object();
    UiNode coinIcon = coins.AddImage("Icon", Spr("coin"))
                          .Anchor(anchor::Left)
                          .Pos(48, 0)
                          .Size(68, 68)
                          .RaycastTarget(false);
    gm->coinAnimationTarget = coinIcon.object();
    UiNode coinCount =
        coins.AddText("Count", "0", 44).Stretch(92, 0, 16, 0).Align(TextAnchor::MiddleLeft).Bold();
    // AnimateGameCoins ticks this component, so it must sit on the label's own object.
    gm->coinsText = coinCount.object()->AddComponent<CountText>();
}

}  // namespace game
