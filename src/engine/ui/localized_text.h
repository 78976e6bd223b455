#pragma once
// Binds a text label to a term: the label shows the term's translation with
// its named parameters filled, this label's own parameters first (see
// localization.h), and is translated again whenever the language changes.
#include <string>
#include <string_view>

#include "engine/localization.h"
#include "engine/object.h"

namespace engine {

class Label;

class LocalizedText : public Component {
  public:
    LocalizedText() = default;
    explicit LocalizedText(std::string term) : term_(std::move(term)) {}

    const std::string& term() const { return term_; }
    void SetTerm(std::string_view term);
    const LocalizationParams& parameters() const { return params_; }
    void SetParameter(std::string_view name, std::string_view value);
    void ClearParameters();

    // Translates now (when enabled); the label on this object gets the text.
    void OnLocalize(bool force = true);
    // The text it shows (or would show).
    std::string Translation() const;

    void OnEnable() override;
    void OnDisable() override;

    // Every enabled binding, translated again.
    static void LocalizeAll(bool force);

  private:
    std::string term_;
    LocalizationParams params_;
};

}  // namespace engine
