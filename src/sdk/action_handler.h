#pragma once
// Holds one action so that only the first of several answers gets through.
#include <functional>

namespace game {

template <class... T>
class ActionHandler {
  public:
    ActionHandler() = default;
    explicit ActionHandler(std::function<void(T...)> complete) : Complete(std::move(complete)) {}

    // Runs the action when set; forgets it first when `clear` is true, so
    // the action may replace or clear this handler safely.
    void Invoke(bool clear, T... args) {
        if (!Complete) return;
        auto action = Complete;
        if (clear) Complete = nullptr;
        action(args...);
    }
    void Clear() { Complete = nullptr; }

    std::function<void(T...)> Complete;
};

}  // namespace game
