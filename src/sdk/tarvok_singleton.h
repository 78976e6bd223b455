#pragma once
// How the publisher's managers are found: the known instance, else the first
// in the loaded scenes (which should not happen, hence the warning), else a
// new object kept across scene loads.
#include <string>

#include "core/type_name.h"
#include "engine/object.h"
#include "sdk/tlog.h"

namespace game {

template <class T>
T* FindOrCreateTarvokInstance(engine::Ref<T>& known) {
    if (known) return known.get();
    if (T* found = engine::GameObject::FindObjectOfType<T>()) {
        TLog::LogWarning("A " + TypeName<T>() +
                         " object already exists in this scene - you should never have more than "
                         "one per scene!");
        known = found;
        return found;
    }
    auto* obj = engine::GameObject::Create(TypeName<T>());
    engine::GameObject::DontDestroyOnLoad(obj);
    known = obj->template AddComponent<T>();
    return known.get();
}

}  // namespace game
