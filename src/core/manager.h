#pragma once
// Base of the manager components: one class-wide instance per manager type,
// stored by the derived manager itself when it initialises. The handle reads
// empty once that component is gone.
#include "engine/object.h"

namespace game {

template <class T>
class Manager : public engine::Component {
  public:
    static T* instance() { return instance_.get(); }
    static void SetInstance(T* manager) { instance_ = manager; }

  protected:
    static inline engine::Ref<T> instance_;
};

}  // namespace game
