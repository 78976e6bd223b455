#pragma once
// Shows or hides an optional part of a screen: a slot its layout may leave
// empty (or whose widget is gone) is skipped.
#include "engine/object.h"

namespace game {

inline void Show(engine::GameObject* obj, bool on) {
    if (obj) obj->SetActive(on);
}

template <class T>
void Show(T* component, bool on) {
    if (component) component->gameObject()->SetActive(on);
}

template <class T>
void Show(const engine::Ref<T>& handle, bool on) {
    Show(handle.get(), on);
}

}  // namespace game
