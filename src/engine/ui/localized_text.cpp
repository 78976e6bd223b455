/*
 * Keeps a label's text in step with its term and parameters. Each setter stores its value and then
 * runs OnLocalize, which looks the text up and writes it to the Label on the same object. Enabled
 * bindings sit in one shared list, which LocalizeAll walks to translate them again.
 */
#include "engine/ui/localized_text.h"

#include <algorithm>
#include <vector>

#include "engine/ui/label.h"

namespace engine {

namespace {
std::vector<Ref<LocalizedText>>& Live() {
    static std::vector<Ref<LocalizedText>> live;
    return live;
}
}  // namespace

void LocalizedText::SetTerm(std::string_view term) {
    term_ = std::string(term);
    OnLocalize();
}

void LocalizedText::SetParameter(std::string_view name, std::string_view value) {
    params_[std::string(name)] = std::string(value);
    OnLocalize();
}

void LocalizedText::ClearParameters() {
    params_.clear();
    OnLocalize();
}

std::string LocalizedText::Translation() const {
    if (term_.empty()) return {};
    return Localization::Get(term_, params_);
}

void LocalizedText::OnLocalize(bool force) {
    if (!isActiveAndEnabled() || term_.empty()) return;
    auto* label = gameObject()->GetComponent<Label>();
    if (!label) return;
    std::string text = Translation();
    // Without force, a label that already shows this text is left alone.
    if (force || text != label->text()) label->SetText(text);
}

void LocalizedText::OnEnable() {
    auto& live = Live();
    std::erase_if(live, [](const Ref<LocalizedText>& r) { return !r; });
    if (std::find(live.begin(), live.end(), this) == live.end()) live.emplace_back(this);
    OnLocalize();
}

void LocalizedText::OnDisable() {
    std::erase_if(Live(), [this](const Ref<LocalizedText>& r) { return !r || r.get() == this; });
}

void LocalizedText::LocalizeAll(bool force) {
    // Walks a copy, because OnEnable and OnDisable edit the live list and a change during the loop
    // would invalidate its iterators.
    auto snapshot = Live();
    for (auto& ref : snapshot)
        if (LocalizedText* t = ref.get()) t->OnLocalize(force);
}

}  // namespace engine
