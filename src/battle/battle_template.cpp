/*
 * Makes inactive templates and active copies of them by running the same stored builder again, so
 * a copy takes over only the rotation and scale of its template, not other later changes.
 */
#include "battle/battle_template.h"

namespace game {

engine::GameObject* BattleTemplate::Make(std::string name, engine::GameObject* parent,
                                         const Builder& builder) {
    if (!builder) return nullptr;
    engine::GameObject* obj = builder(parent);
    if (!obj) return nullptr;
    obj->SetActive(false);
    obj->SetName(std::move(name));
    // Without this component Copy has no builder to run and returns null.
    obj->AddComponent<BattleTemplate>(builder);
    return obj;
}

engine::GameObject* BattleTemplate::Copy(engine::GameObject* templ, engine::GameObject* parent,
                                         engine::Vector3 localPosition) {
    if (!templ) return nullptr;
    auto* self = templ->GetComponent<BattleTemplate>();
    if (!self || !self->build) return nullptr;
    engine::GameObject* obj = self->build(parent);
    if (!obj) return nullptr;
    obj->transform().SetLocalPosition(localPosition);
    obj->transform().SetLocalRotation(templ->transform().localRotation());
    obj->transform().SetLocalScale(templ->transform().localScale());
    // Activated last, so the copy wakes already in place.
    obj->SetActive(true);
    return obj;
}

}  // namespace game
