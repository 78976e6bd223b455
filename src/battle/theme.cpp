/*
 * Shows the two configured custom ad slots when the theme is enabled and hides them by remembered
 * name on disabling, so a configuration change in between does not matter.
 */
#include "battle/theme.h"

#include "sdk/ads_manager.h"
#include "sdk/tarvok_ad_manager.h"

namespace game {

void Theme::OnEnable() {
    const CustomInfo* info = CustomInfoSource ? CustomInfoSource() : nullptr;
    if (!info) return;
    TarvokAdManager* ads = TarvokAdManager::Instance();
    ads->ShowCustom(info->LeftName, info->LeftX, info->LeftY);
    ads->ShowCustom(info->RightName, info->RightX, info->RightY);
    shownSlots_ = {info->LeftName, info->RightName};
}

void Theme::OnDisable() {
    // Empty when OnEnable found no configuration.
    if (shownSlots_.empty()) return;
    TarvokAdManager* ads = TarvokAdManager::Instance();
    for (const auto& name : shownSlots_) ads->HideCustom(name);
    shownSlots_.clear();
}

}  // namespace game
