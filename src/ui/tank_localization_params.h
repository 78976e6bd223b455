#pragma once
// Fills the social platform's name into translated texts ("SOCIAL_PLATFORM")
// while active, and a language button that applies its language.
#include <string>

#include "engine/localization.h"
#include "engine/object.h"

namespace game {

class TankLocalizationParams : public engine::Component, public engine::LocalizationParamsSource {
  public:
    // "Google Play Games" for "SOCIAL_PLATFORM", the text "null" for anything
    // else (a label's own parameters are consulted before this source).
    static std::string GetParameterValue(std::string_view param);
    bool GetParameterValue(std::string_view name, std::string& value) override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

// Beside a language button: applies that button's language.
class TankSetLanguage : public engine::Component {
  public:
    TankSetLanguage() = default;
    explicit TankSetLanguage(std::string lang) : language(std::move(lang)) {}
    std::string language;
    // Nothing is quit; bound to the button's click.
    void ApplyLanguageAndQuit();
};

}  // namespace game
