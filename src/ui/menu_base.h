#pragma once
// Base of every screen and popup. A screen sits once under the menu
// container, inactive until the screen stack shows it; its root object
// carries a canvas (its drawing order) and a canvas group (alpha, touch).
#include <functional>

#include "engine/math_types.h"
#include "engine/object.h"

namespace game {

// How a screen wants the stack to look while it is on top.
struct MenuSettings {
    using OnMenuChange = std::function<void()>;
    // Bound to the screen's OnEnter / OnLeave at its first lookup.
    OnMenuChange onEnter;
    OnMenuChange onLeave;
    bool useDimmer = false;
    bool useBg = false;
    bool hidePrev = false;
    bool hideOnlyPrev = false;
    bool showTopCurrencies = false;
    bool showTopCurrencyButtons = false;
    bool showTopChests = false;
    bool showTopExitButton = false;
    bool showTopSubInfo = false;
    bool showTopBackground = false;
    bool showSideMenu = false;
    bool dimSideMenu = false;
    bool pixelPerfect = true;
    engine::Color dimmerColor{0, 0, 0, 0.63529414f};
};

// The part of a screen the stack works with, whatever its class.
class MenuScreen : public engine::Component {
  public:
    MenuSettings settings;
    // The screen became the top of the stack.
    virtual void OnEnter() {}
    // It stopped being the top, or was hidden.
    virtual void OnLeave() {}
};

template <class T>
class MenuBase : public MenuScreen {
  public:
    // The screen of this class once looked up (or once it stored itself).
    static T* instance() { return instance_.get(); }
    static void SetInstance(T* t) { instance_ = t; }

  private:
    static inline engine::Ref<T> instance_;
};

}  // namespace game
