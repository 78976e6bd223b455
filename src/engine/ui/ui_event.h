#pragma once
// A listener list for UI controls (a button's onClick, an input field's
// onValueChanged). Listeners run in the order added, over a snapshot.
#include <functional>

#include "engine/event.h"

namespace engine {

template <class... A>
class UiEvent {
  public:
    int AddListener(std::function<void(A...)> fn) { return event_.Add(std::move(fn)); }
    void RemoveListener(int id) { event_.Remove(id); }
    void RemoveAllListeners() { event_.Clear(); }
    void Invoke(A... args) const { event_.Invoke(args...); }
    int listenerCount() const { return int(event_.Count()); }

  private:
    Event<void(A...)> event_;
};

}  // namespace engine
