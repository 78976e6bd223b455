/*
 * Runs the revive offer after a lost life as a coroutine that polls the battle once a frame. Offer
 * hides the in-battle display, shows the popup, binds the gem and video buttons to the current
 * battle and counts down. The buttons answer only through two flags on the battle: ReviveTried
 * ends the offer, and ReviveUsed says the revive was won. Closing the popup sets ReviveTried as
 * well, so declining and running out of time need no path of their own. The builder at the end
 * lays out the popup and wires just the back button, which needs no battle.
 */
#include "screens/revive_popup.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/tank_game.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/variables.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/label.h"
#include "online/tank_analytics.h"
#include "screens/game_menu.h"
#include "screens/out_of_currency_popup.h"
#include "sdk/ads_manager.h"
#include "sdk/tarvok_ad_manager.h"
#include "ui/audio_map.h"
#include "ui/menu_builders.h"
#include "ui/menu_controller.h"
#include "ui/music_manager.h"
#include "vehicles/tank_container.h"

namespace game {

// Used here only as the template argument of IsShownOf.
class ShopMenu;

namespace {

// Falls back from the battle's own values to the shared ones and then to built-in defaults, so
// callers need no null check. The defaults are static because a reference to them is returned.
const Variables& Vars(const TankGame* game) {
    static const Variables defaults;
    if (game) return game->Vars();
    if (const Variables* v = Variables::instance()) return *v;
    return defaults;
}

// The player is buying gems: the countdown waits at its start meanwhile.
bool BuyingGems() {
    // The popup object can exist while hidden, so its instance alone proves nothing; it has to be
    // active.
    if (OutOfCurrencyPopup* p = OutOfCurrencyPopup::instance())
        if (p->gameObject()->activeInHierarchy()) return true;
    return MenuController::IsShownOf<ShopMenu>();
}

// Hides by alpha and leaves the screen object active, since Offer runs on that screen. A missing
// screen or canvas group is passed over.
void SetAlpha(GameMenu* screen, float alpha) {
    if (!screen) return;
    if (auto* group = screen->gameObject()->GetComponent<engine::CanvasGroup>())
        group->SetAlpha(alpha);
}

}  // namespace

void RevivePopup::Awake() {
    SetInstance(this);
}

void RevivePopup::OnEnable() {
    SetInstance(this);
    if (reviveCoinsText)
        reviveCoinsText->SetText(std::to_string(Vars(TankGame::instance.get()).reviveCost));
    // Without a video to watch the offer shows only what can be paid.
    if (reviveAdsButton)
        reviveAdsButton->gameObject()->SetActive(
            AdsManager::VideoAdAvailable(VideoAdPlacement::Revive));
}

// Ends the offer whichever way the popup went down: the countdown loop in Offer stops on
// ReviveTried. ReviveUsed is left alone, so a paid revive stays won and a plain close counts as a
// decline.
void RevivePopup::OnDisable() {
    if (TankGame* game = TankGame::instance.get()) game->ReviveTried = true;
}

void RevivePopup::PayWithGems(engine::Ref<TankGame> game) {
    TankGame* battle = game.get();
    // One revive per match, however often the button is pressed.
    if (!battle || battle->ReviveTried) return;
    // The same lookup as for the price label, so the player pays what the popup shows as long as
    // the values stay unchanged.
    const int cost = Vars(battle).reviveCost;
    if (PlayerDataManager::TakeGems(cost)) {
        TankPrefs::Save();
        battle->ReviveTried = true;
        battle->ReviveUsed = true;
        MenuController::HideMenu<RevivePopup>();
        TankAnalytics::BoughtWithPremiumCurrency("revive", "revive", cost);
        return;
    }
    // The payment was refused, so ReviveTried stays false and the offer remains open. With this
    // popup up BuyingGems is true, which sends the countdown back to its start.
    if (auto* popup = MenuController::ShowMenu<OutOfCurrencyPopup>())
        popup->SetCurrency(CurrencyType::Gems, cost);
}

void RevivePopup::WatchVideo(engine::Ref<TankGame> game) {
    if (!game || game->ReviveTried) return;
    // Blocks a second request while the first video is pending. The next Offer turns the button on
    // again.
    if (reviveAdsButton) reviveAdsButton->SetInteractable(false);
    // The callback holds the battle by Ref and not this popup, so it can be called after the popup
    // is gone.
    TarvokAdManager::Instance()->ShowVideo(
        [game](TarvokVideoStatus status) {
            // An answer for a battle that is gone changes nothing.
            TankGame* battle = game.get();
            if (!battle) return;
            // ReviveTried is read before it is set below: a success that arrives once the offer
            // has ended wins nothing. Any other status still spends the try.
            if (status == TarvokVideoStatus::SUCCESS && !battle->ReviveTried)
                battle->ReviveUsed = true;
            battle->ReviveTried = true;
            MenuController::HideMenu<RevivePopup>();
        },
        TarvokVideoPlace(kVideoPlace, kVideoShowPlace, kVideoShowPlace));
}

// The parameters are taken by value and live in the coroutine's frame. Screen, battle and popup
// can each vanish during a wait, so their Refs are tested again after it.
engine::Routine RevivePopup::Offer(engine::Ref<GameMenu> screen, engine::Ref<TankGame> game) {
    // 1 (an Adventure boss was killed)
    TankContainer* player = game ? game->playerTankContainer.get() : nullptr;
    // A living player means there is no life to buy back. This leaves before the display is
    // hidden, so nothing has to be restored.
    if (player && player->CurrentHealth > 0) {
        MusicManager::SetToBossEndMusic();
        co_return;
    }
    // 2
    SetAlpha(screen.get(), 0);
    // 3
    if (game && !game->ReviveTried) {
        // 4
        RevivePopup* popup = MenuController::ShowMenu<RevivePopup>();
        // Marking the try as spent without setting ReviveUsed makes a missing popup count as a
        // decline.
        if (!popup) {
            engine::Log::Warning("RevivePopup: no revive popup to show; the life is lost");
            game->ReviveTried = true;
        } else {
            engine::Ref<RevivePopup> self(popup);
            // The popup outlives a single offer, so listeners from an earlier one are dropped
            // first. Otherwise one press would also run the old handlers with their old battle.
            if (popup->reviveCoinsButton) {
                popup->reviveCoinsButton->onClick.RemoveAllListeners();
                popup->reviveCoinsButton->onClick.AddListener([self, game] {
                    if (RevivePopup* p = self.get()) p->PayWithGems(game);
                });
            }
            if (popup->reviveAdsButton) {
                // WatchVideo may have switched it off during an earlier offer.
                popup->reviveAdsButton->SetInteractable(true);
                popup->reviveAdsButton->onClick.RemoveAllListeners();
                popup->reviveAdsButton->onClick.AddListener([self, game] {
                    if (RevivePopup* p = self.get()) p->WatchVideo(game);
                });
            }
            // A last offer that ended on a dark blink must not hide this one's seconds.
            if (popup->reviveSecondsText) popup->reviveSecondsText->SetEnabled(true);

            // 5
            const float reviveTime = Vars(game.get()).reviveTime;
            // t is the time used up so far. blinkTimer is the time since the digits last switched,
            // and blink is the state they take at the next switch, so the first switch turns them
            // off.
            float t = 0, blinkTimer = 0;
            bool blink = false;
            while (game && !game->ReviveTried && t <= reviveTime) {
                // a
                if (RevivePopup* p = self.get(); p && p->reviveSecondsText)
                    p->reviveSecondsText->SetText(std::to_string(int(std::floor(reviveTime - t))));
                // b
                if (BuyingGems()) {
                    // Restarts the time instead of pausing it, so the player comes back from
                    // buying to a full countdown. The continue also skips the sound and the
                    // blinking.
                    t = 0;
                    co_await engine::NextFrame();
                    continue;
                }
                // c
                AudioMap* map = AudioMap::instance();
                // Played once a pass, so about once a second, together with the new number.
                AudioMap::PlayClipAt(map, "countdown", engine::Vector3{},
                                     map ? map->uiMixerGroup() : nullptr, 0);
                // Time spent in this pass. The inner loop works frame by frame for the blinking
                // and leaves early once the offer is decided or the time is up; otherwise the
                // outer loop writes the next number, rounded down: 8.98 seconds left reads 8.
                float second = 0;
                // d
                do {
                    const float left = reviveTime - t;
                    if (left < kBlinkFrom) {
                        // The digits switch faster as time runs out: about every 0.4 s with 4 s
                        // left, every 0.2 s with 2 s left, and every 0.1 s within the last second.
                        // A full off and on takes two switches.
                        if (blinkTimer > std::max(kBlinkFactor, kBlinkFactor * left)) {
                            if (RevivePopup* p = self.get(); p && p->reviveSecondsText)
                                p->reviveSecondsText->SetEnabled(blink);
                            blinkTimer = 0;
                            blink = !blink;
                        }
                        blinkTimer += engine::Time::deltaTime();
                    }
                    t += engine::Time::deltaTime();
                    co_await engine::NextFrame();
                    second += engine::Time::deltaTime();
                } while (second <= 1 && game && !game->ReviveTried && t <= reviveTime);
            }
            // 6
            MenuController::HideMenu<RevivePopup>();
            if (RevivePopup* p = self.get(); p && p->reviveSecondsText)
                p->reviveSecondsText->SetEnabled(true);
        }
    }
    // 7
    if (!game || game->ReviveTried)
        while (AdsManager::ShowingAd) co_await engine::NextFrame();
    // 8
    if (game && game->AllLivesUsed) co_await engine::WaitForSecondsRealtime(kLastLifeWait);
    // Reached on each path that hid the display, including the one where no popup could be shown.
    SetAlpha(screen.get(), 1);
}

// ---------------------------------------------------------------- layout

RevivePopup* BuildRevivePopup(engine::UiNode container) {
    using engine::TextAnchor;
    using engine::UiNode;
    namespace anchor = engine::anchor;
    using menu::Spr;
    using menu::Term;

    MenuSettings s = menu::PopupSettings();
    s.showTopCurrencies = true;  // the gems the price is paid from
    UiNode screen(nullptr);
    auto* p = menu::MakeScreen<RevivePopup>(container, "RevivePopup", s, &screen);
    UiNode panel = screen.AddImage("Panel", Spr("menu_popup_panel")).Size(720, 560);
    Term(panel, "Title", "ReviveTitle", 48)
        .Anchor(anchor::Top)
        .Pos(0, -56)
        .Size(640, 80)
        .TextColor(menu::kInk);

    UiNode ring = panel.AddImage("Ring", Spr("revive_ring")).Pos(0, 60).Size(180, 180);
    ring.RaycastTarget(false);
    // Empty until Offer writes the first number.
    p->reviveSecondsText = ring.AddText("Seconds", "", 96)
                               .Stretch()
                               .Align(TextAnchor::MiddleCenter)
                               .Bold()
                               .Get<engine::Label>();

    // The gem price on the left, the video on the right; alone, the gems sit
    // in the middle (the row closes up).
    UiNode row = panel.AddPanel("Buttons")
                     .Anchor(anchor::Bottom)
                     .Pos(0, 100)
                     .Size(640, 110)
                     .HorizontalLayout(40, {}, TextAnchor::MiddleCenter);
    UiNode gems = row.AddButton("Gems", {}, Spr("menu_button_green")).Size(260, 104);
    gems.AddImage("Gem", Spr("gem"))
        .Anchor(anchor::Left)
        .Pos(56, 4)
        .Size(64, 64)
        .RaycastTarget(false);
    // Filled in OnEnable, so a changed price shows at the next opening. The 110 inset keeps the
    // text clear of the gem icon.
    p->reviveCoinsText = gems.AddText("Price", "", 48)
                             .Stretch(110, 8, 16, 0)
                             .Align(TextAnchor::MiddleCenter)
                             .Bold()
                             .Get<engine::Label>();
    // No listener here: Offer adds it, because the press has to know its battle.
    p->reviveCoinsButton = gems.Get<engine::Button>();
    UiNode video = row.AddButton("Video", {}, Spr("gameend_button_video")).Size(260, 104);
    video.AddImage("Icon", Spr("gameend_video_icon"))
        .Anchor(anchor::Left)
        .Pos(60, 4)
        .Size(72, 54)
        .RaycastTarget(false);
    Term(video, "Label", "ReviveFree", 40).Stretch(110, 8, 16, 0);
    p->reviveAdsButton = video.Get<engine::Button>();

    UiNode back = panel.AddButton("Back", {}, Spr("menu_exit"))
                      .Anchor(anchor::TopRight)
                      .Pos(-20, -20)
                      .Size(72, 72);
    // Wired once for the popup's whole life; Offer leaves this button's listeners alone.
    p->reviveBackButton = back.Get<engine::Button>();
    // Closing the popup declines the offer.
    p->reviveBackButton->onClick.AddListener([] { MenuController::HideMenu<RevivePopup>(); });
    return p;
}

}  // namespace game
