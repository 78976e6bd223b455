#pragma once
// Tells the player a purchase failed for lack of coins or gems and offers
// the way to the shop. Callers show it, then call SetCurrency.
#include <functional>

#include "core/game_types.h"
#include "engine/object.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace game {

class OutOfCurrencyPopup : public MenuBase<OutOfCurrencyPopup> {
  public:
    engine::Ref<engine::Button> okButton;
    engine::Ref<engine::GameObject> outOfCoinsHeader;
    engine::Ref<engine::GameObject> outOfCoinsText;
    engine::Ref<engine::GameObject> outOfGemsHeader;
    engine::Ref<engine::GameObject> outOfGemsText;

    CurrencyType currency = CurrencyType::Coins;
    int count = 0;

    // The shop's side of the OK button: hide it, drop its chest and offer
    // sections when `hideChestSections`, show it on top at the currency's
    // packs. The shop fills this; unset, OK only closes the popup.
    static inline std::function<void(CurrencyType currency, bool hideChestSections)> openShopAt;
    // Whether the chest popup is active (its owner fills this).
    static inline std::function<bool()> isChestPopupActive;

    void SetCurrency(CurrencyType currency, int count);
    // The OK button's work.
    void OnOk();
    void Start() override;
};

}  // namespace game
