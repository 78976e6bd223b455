#pragma once
// A one-line text entry: UTF-8 text with a caret counted in characters (code
// points), an optional character limit and a placeholder shown while empty.
// It takes the keyboard while selected (clicked); typed text, Backspace,
// Delete, the arrows, Home and End edit it, Return ends the edit.
//
// Text is always well-formed UTF-8 without control characters: invalid bytes
// become U+FFFD, line breaks and other controls are dropped.
#include <string>
#include <string_view>

#include "engine/ui/label.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Label;
class Graphic;

class InputField : public Selectable, public IPointerClickHandler, public IDeselectHandler {
  public:
    const std::string& text() const { return text_; }
    // Replaces the text (cleaned and cut to the limit); fires onValueChanged
    // when it changed. The caret keeps its place where it can.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);

    // 0: no limit.
    int characterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int limit);
    // In characters, 0 (before the first) to length().
    int caretPosition() const { return caret_; }
    void SetCaretPosition(int position);
    // In characters.
    int length() const;

    Label* textComponent() const { return textComponent_.get(); }
    void SetTextComponent(Label* t) { textComponent_ = t; }
    Graphic* placeholder() const { return placeholder_.get(); }
    void SetPlaceholder(Graphic* g) { placeholder_ = g; }

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    // Editing at the caret.
    void Insert(std::string_view utf8);
    void Backspace();
    void Delete();
    void MoveCaret(int by);

    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    void OnPointerClick(PointerEventData& e) override;
    void OnDeselect() override;
    void Update() override;
    void OnDisable() override;

  private:
    void Changed(bool notify);
    void Refresh();
    static std::string Clean(std::string_view text);
    // Byte offset of the character at `index`.
    size_t ByteOffset(int index) const;

    std::string text_;
    int caret_ = 0;
    int characterLimit_ = 0;
    bool focused_ = false;
    float blink_ = 0;
    Ref<Label> textComponent_;
    Ref<Graphic> placeholder_;
};

}  // namespace engine
