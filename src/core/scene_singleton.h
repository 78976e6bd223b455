#pragma once
// A component that exists once: Instance() finds the active one in the loaded
// scenes or, failing that, makes an object for it. When a second one is
// created it removes itself (the component, not its object): the first one
// found wins.
#include "core/type_name.h"
#include "engine/log.h"
#include "engine/object.h"

namespace game {

template <class T>
class SceneSingleton : public engine::Component {
  public:
    static T* Instance() {
        if (!instance_) {
            instance_ = engine::GameObject::FindObjectOfType<T>();
            if (!instance_) {
                engine::Log::Error(TypeName<T>() + "is nothing");
                auto* obj = engine::GameObject::Create(TypeName<T>());
                instance_ = obj->template AddComponent<T>();
            }
        }
        return instance_.get();
    }

    // Derived classes that override Awake call this first.
    void Awake() override { CheckInstance(); }

    bool CheckInstance() {
        if (Instance() == static_cast<T*>(this)) return true;
        engine::GameObject::Destroy(static_cast<engine::Component*>(this));
        return false;
    }

  protected:
    static inline engine::Ref<T> instance_;
};

}  // namespace game
