/*
 * Switches the popup between its coin and gem wording and passes OK on to the shop through static
 * hooks that other code fills.
 */
#include "screens/out_of_currency_popup.h"

#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "ui/menu_controller.h"

namespace game {

void OutOfCurrencyPopup::SetCurrency(CurrencyType c, int n) {
    currency = c;
    count = n;
    // Any other currency makes both flags false and hides all four objects.
    bool coins = c == CurrencyType::Coins, gems = c == CurrencyType::Gems;
    if (outOfCoinsHeader) outOfCoinsHeader->SetActive(coins);
    if (outOfCoinsText) outOfCoinsText->SetActive(coins);
    if (outOfGemsHeader) outOfGemsHeader->SetActive(gems);
    if (outOfGemsText) outOfGemsText->SetActive(gems);
}

void OutOfCurrencyPopup::OnOk() {
    // An unset hook counts as no chest popup, so openShopAt gets false.
    bool overChest = isChestPopupActive && isChestPopupActive();
    if (openShopAt)
        openShopAt(currency, overChest);
    else
        engine::Log::Warning("OutOfCurrencyPopup: no shop to open");
    MenuController::HideMenu<OutOfCurrencyPopup>();
}

void OutOfCurrencyPopup::Start() {
    if (okButton) okButton->onClick.AddListener([this] { OnOk(); });
}

}  // namespace game
