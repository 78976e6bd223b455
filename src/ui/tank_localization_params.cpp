/*
 * Registers the component as a source of text parameters while it is enabled, and switches the
 * language on request.
 */
#include "ui/tank_localization_params.h"

namespace game {

std::string TankLocalizationParams::GetParameterValue(std::string_view param) {
    if (param == "SOCIAL_PLATFORM") return "Google Play Games";
    return "null";
}

bool TankLocalizationParams::GetParameterValue(std::string_view name, std::string& value) {
    value = GetParameterValue(name);
    // Reports every name as found, so an unknown one yields the text "null".
    return true;
}

void TankLocalizationParams::OnEnable() {
    if (engine::Localization::HasParameterSource(this)) return;
    engine::Localization::AddParameterSource(this);
    // Texts are localized again only after the source is added, so they can pick up its value.
    engine::Localization::LocalizeAll(true);
}

void TankLocalizationParams::OnDisable() {
    engine::Localization::RemoveParameterSource(this);
}

void TankLocalizationParams::OnDestroy() {
    engine::Localization::RemoveParameterSource(this);
}

void TankSetLanguage::ApplyLanguageAndQuit() {
    if (!language.empty()) engine::Localization::SetLanguage(language);
}

}  // namespace game
