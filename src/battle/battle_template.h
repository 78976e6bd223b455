#pragma once
// Marks a template object of the battle scene (the coin, the sparkles, the
// health pack) and makes its copies. Objects cannot be copied as such, so
// the template keeps the builder it was made with and every copy is built
// afresh by it.
#include <functional>
#include <string>

#include "engine/math_types.h"
#include "engine/object.h"

namespace game {

class BattleTemplate : public engine::Component {
  public:
    // Builds one object tree under `parent`, its root inactive.
    using Builder = std::function<engine::GameObject*(engine::GameObject* parent)>;

    explicit BattleTemplate(Builder builder) : build(std::move(builder)) {}
    Builder build;

    // The template itself: built once under `parent`, renamed and left inactive.
    static engine::GameObject* Make(std::string name, engine::GameObject* parent,
                                    const Builder& builder);
    // An active copy under `parent` at `localPosition`; null when `templ`
    // carries no builder or the builder makes nothing.
    static engine::GameObject* Copy(engine::GameObject* templ, engine::GameObject* parent,
                                    engine::Vector3 localPosition);
};

}  // namespace game
