#include "screens/name_change_popup.h"

#include "engine/ui/graphic.h"  // the button needs it whole

#include "core/player_data_manager.h"
#include "core/player_name.h"
#include "core/tank_prefs.h"
#include "engine/localization.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "online/profanity_filter.h"
#include "ui/menu_controller.h"

namespace game {

namespace {
// The cleaned text cut to `max` characters (the cleaning itself cuts at 16).
std::string CleanTo(std::string_view input, int max) {
    std::string cleaned = PlayerName::Clean(input);
    int characters = 0;
    for (size_t i = 0; i < cleaned.size(); ++i) {
        if ((static_cast<unsigned char>(cleaned[i]) & 0xC0) == 0x80) continue;
        if (++characters > max) {
            cleaned.resize(i);
            break;
        }
    }
    return cleaned;
}
}  // namespace

void NameChangePopup::ShowOkFor(std::string_view cleaned) {
    const int n = PlayerName::Length(cleaned);
    const bool valid = n >= nameChangeLengthMin && n <= nameChangeLengthMax;
    if (nameChangeOkButton) nameChangeOkButton->gameObject()->SetActive(valid);
    if (nameChangeOkButtonDisabled) nameChangeOkButtonDisabled->gameObject()->SetActive(!valid);
}

void NameChangePopup::OnNameChangeInputChanged(std::string_view input) {
    std::string cleaned = CleanTo(input, nameChangeLengthMax);
    // Forbidden characters never stay in the field, nor more than the maximum.
    if (nameChangeField && nameChangeField->text() != cleaned)
        nameChangeField->SetTextWithoutNotify(cleaned);
    ShowOkFor(cleaned);
}

void NameChangePopup::OnOk() {
    if (!nameChangeField) return;
    std::string name = CleanTo(nameChangeField->text(), nameChangeLengthMax);
    const int n = PlayerName::Length(name);
    if (name.empty() || n < nameChangeLengthMin || n > nameChangeLengthMax) return;
    if (!ProfanityFilter::Find(name)) {
        TankPrefs::SetString(PlayerName::kKey, name);
        TankPrefs::Save();
        PlayerDataManager::SaveToCloudOnNextInterval = true;
        MenuController::HideMenu<NameChangePopup>();
        return;
    }
    keepTypedText_ = true;
    MenuController::HideMenu<NameChangePopup>();
    if (auto* popup = MenuController::ShowMenu<NameNotAllowedPopup>())
        popup->SetName(ProfanityFilter::Filter(name, U'*'));
}

void NameChangePopup::Start() {
    if (nameChangeField)
        nameChangeField->onValueChanged.AddListener(
            [this](const std::string& text) { OnNameChangeInputChanged(text); });
}

void NameChangePopup::OnEnable() {
    SetInstance(this);
    if (keepTypedText_) {
        // Back from the not-allowed popup: the player edits what was typed.
        keepTypedText_ = false;
    } else {
        const std::string current = PlayerName::Get();
        if (!current.empty()) {
            if (nameChangePlaceholder) nameChangePlaceholder->SetText(current);
            if (nameChangeField) nameChangeField->SetTextWithoutNotify(current);
        } else if (nameChangePlaceholder) {
            nameChangePlaceholder->SetText(engine::Localization::Get("NameChangePlaceholder"));
        }
    }
    ShowOkFor(nameChangeField ? nameChangeField->text() : std::string());
    // The keyboard goes to the field at once; there is nothing else to type into.
    if (nameChangeField) nameChangeField->ActivateInputField();
    if (nameChangeOkButton) {
        nameChangeOkButton->onClick.RemoveAllListeners();
        nameChangeOkButton->onClick.AddListener([this] { OnOk(); });
    }
}

void NameNotAllowedPopup::SetName(std::string_view name) {
    if (textComponent) textComponent->SetParameter("NAME", name);
}

void NameNotAllowedPopup::Start() {
    if (okButton)
        okButton->onClick.AddListener([] { MenuController::HideMenu<NameNotAllowedPopup>(); });
}

void NameNotAllowedPopup::OnEnable() {
    SetInstance(this);
    MenuController::SetBackButtonOverride([] { MenuController::HideMenu<NameNotAllowedPopup>(); },
                                          this);
}

void NameNotAllowedPopup::OnDisable() {
    MenuController::ClearBackButtonOverride(this);
    // Either way out leads back to the name, still holding the typed text
    // (not while the whole menu is going away).
    auto* mc = MenuController::instance();
    if (mc && mc->gameObject()->activeInHierarchy()) MenuController::ShowMenu<NameChangePopup>();
}

}  // namespace game
