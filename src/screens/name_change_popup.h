#pragma once
// The player-name popup: a text field that keeps only what a name may hold
// (letters, digits, '.', '_', '-'; at most 16 characters) as it is typed,
// and an OK button that is live only for 3 to 16 characters. A name with a
// word of the profanity filter is not stored: the not-allowed popup names
// it masked and brings the player back here with the text kept.
#include <string>
#include <string_view>

#include "engine/object.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
class InputField;
class Label;
class LocalizedText;
}  // namespace engine

namespace game {

class NameChangePopup : public MenuBase<NameChangePopup> {
  public:
    engine::Ref<engine::InputField> nameChangeField;
    engine::Ref<engine::Label> nameChangePlaceholder;
    engine::Ref<engine::Button> nameChangeOkButton;
    // The greyed twin shown while the name cannot be confirmed.
    engine::Ref<engine::Button> nameChangeOkButtonDisabled;
    // Not wired: the back key and the dimmer close the popup.
    engine::Ref<engine::Button> nameChangeBackButton;
    int nameChangeLengthMin = 3;
    int nameChangeLengthMax = 16;

    // The field's value-changed handler: cleans and cuts the text in place
    // and shows the OK button that fits its length.
    void OnNameChangeInputChanged(std::string_view input);
    // Stores the cleaned name when it is allowed, else shows why not.
    void OnOk();

    void Start() override;
    void OnEnable() override;

  private:
    void ShowOkFor(std::string_view cleaned);
    // Set while the not-allowed popup is up, so the typed text comes back.
    bool keepTypedText_ = false;
    friend class NameNotAllowedPopup;
};

class NameNotAllowedPopup : public MenuBase<NameNotAllowedPopup> {
  public:
    engine::Ref<engine::Button> okButton;
    // The message, whose translation carries the masked name as "NAME".
    engine::Ref<engine::LocalizedText> textComponent;

    void SetName(std::string_view name);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace game
