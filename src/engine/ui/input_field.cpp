/*
 * Edits a line of text at a caret counted in characters, while the string itself is cut and joined
 * at byte offsets. Changes to the text end in Changed, which restarts the blink, passes text and
 * caret to the label through Refresh and only then raises onValueChanged. Focus goes together with
 * the UI system's selection: activating selects the object, and deselecting, disabling or Return
 * ends the edit. The editing methods rely on caret_ lying between 0 and length().
 */
#include "engine/ui/input_field.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/time.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_system.h"
#include "engine/unicode.h"

namespace engine {

namespace {
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}
int CountChars(std::string_view s) {
    int n = 0;
    for (unsigned char c : s)
        if (!IsContinuation(c)) ++n;
    return n;
}
// The first `count` characters of well-formed UTF-8.
std::string_view Prefix(std::string_view s, int count) {
    size_t i = 0;
    int seen = 0;
    while (i < s.size()) {
        if (!IsContinuation(static_cast<unsigned char>(s[i]))) {
            // Stops at the lead byte of the next character, so the last one taken keeps all its
            // bytes: a count of 1 on "éa" gives two bytes.
            if (seen == count) break;
            ++seen;
        }
        ++i;
    }
    return s.substr(0, i);
}
}  // namespace

std::string InputField::Clean(std::string_view text) {
    std::string clean = Unicode::SanitizeUtf8(text);
    // Going byte by byte splits no character, since after sanitizing the bytes of longer
    // characters are all 0x80 or above.
    std::erase_if(clean, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    return clean;
}

int InputField::length() const {
    return CountChars(text_);
}

size_t InputField::ByteOffset(int index) const {
    return Prefix(text_, index).size();
}

void InputField::SetCharacterLimit(int limit) {
    characterLimit_ = std::max(0, limit);
    // SetText does the cutting and the notifying. It works on a cleaned copy, so a view of text_
    // itself can be passed.
    if (characterLimit_ > 0 && length() > characterLimit_) SetText(text_);
}

void InputField::SetCaretPosition(int position) {
    caret_ = std::clamp(position, 0, length());
    blink_ = 0;
    Refresh();
}

void InputField::SetText(std::string_view text) {
    std::string clean = Clean(text);
    if (characterLimit_ > 0) clean = std::string(Prefix(clean, characterLimit_));
    // Must be compared before the move below takes the contents of clean.
    bool changed = clean != text_;
    text_ = std::move(clean);
    caret_ = std::clamp(caret_, 0, length());
    Changed(changed);
}

void InputField::SetTextWithoutNotify(std::string_view text) {
    std::string clean = Clean(text);
    if (characterLimit_ > 0) clean = std::string(Prefix(clean, characterLimit_));
    text_ = std::move(clean);
    caret_ = std::clamp(caret_, 0, length());
    Changed(false);
}

void InputField::Insert(std::string_view utf8) {
    std::string add = Clean(utf8);
    if (characterLimit_ > 0) {
        // With a limit of 10 and 8 characters present, an insert of 5 keeps its first 2.
        int room = characterLimit_ - length();
        if (room <= 0) return;
        add = std::string(Prefix(add, room));
    }
    if (add.empty()) return;
    text_.insert(ByteOffset(caret_), add);
    caret_ += CountChars(add);
    Changed(true);
}

void InputField::Backspace() {
    if (caret_ == 0) return;
    // Both offsets are taken before the erase. For "aé" with the caret at 2 they are 1 and 3, so
    // both bytes of the last character go.
    size_t from = ByteOffset(caret_ - 1), to = ByteOffset(caret_);
    text_.erase(from, to - from);
    --caret_;
    Changed(true);
}

void InputField::Delete() {
    if (caret_ >= length()) return;
    size_t from = ByteOffset(caret_), to = ByteOffset(caret_ + 1);
    text_.erase(from, to - from);
    Changed(true);
}

void InputField::MoveCaret(int by) {
    SetCaretPosition(caret_ + by);
}

void InputField::Changed(bool notify) {
    blink_ = 0;
    Refresh();
    if (notify) onValueChanged.Invoke(text_);
}

void InputField::Refresh() {
    if (Label* t = textComponent_.get()) {
        t->SetText(text_);
        // The caret blinks: half a second on, half off.
        t->SetCaret(focused_ && blink_ < 0.5f ? caret_ : -1);
    }
    if (Graphic* p = placeholder_.get()) p->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    focused_ = true;
    caret_ = length();
    blink_ = 0;
    // Asking first avoids selecting again an object that is already selected.
    if (auto* ui = UISystem::Find(); ui && ui->selected() != gameObject())
        ui->SetSelected(gameObject());
    Refresh();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the selection is dropped: if that leads back here through OnDeselect, the
    // inner call returns at once and onEndEdit fires a single time.
    focused_ = false;
    Refresh();
    if (auto* ui = UISystem::Find(); ui && ui->selected() == gameObject()) ui->SetSelected(nullptr);
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData&) {
    if (!focused_) ActivateInputField();
}

void InputField::OnDeselect() {
    DeactivateInputField();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
}

void InputField::Update() {
    if (!focused_) return;
    // A field that stops being interactable during an edit gives up focus before it reads more
    // input.
    if (!IsInteractable()) {
        DeactivateInputField();
        return;
    }
    const std::string& typed = Input::inputString();
    if (!typed.empty()) Insert(typed);
    if (Input::GetKeyDown(KeyCode::Backspace)) Backspace();
    if (Input::GetKeyDown(KeyCode::Delete)) Delete();
    if (Input::GetKeyDown(KeyCode::LeftArrow)) MoveCaret(-1);
    if (Input::GetKeyDown(KeyCode::RightArrow)) MoveCaret(1);
    if (Input::GetKeyDown(KeyCode::Home)) SetCaretPosition(0);
    if (Input::GetKeyDown(KeyCode::End)) SetCaretPosition(length());
    if (Input::GetKeyDown(KeyCode::Return)) {
        DeactivateInputField();
        return;
    }
    float before = blink_;
    blink_ += Time::unscaledDeltaTime();
    if (blink_ >= 1) blink_ -= 1;
    // Refreshes only when the blink crosses a half: 0.49 + 0.02 hides the caret, 0.99 + 0.02 wraps
    // to 0.01 and shows it.
    if ((before < 0.5f) != (blink_ < 0.5f)) Refresh();
}

}  // namespace engine
