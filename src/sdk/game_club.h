#pragma once
// The mini-game platform's game-club button, placed at a marker of the menu
// canvas and shown only while the menus are on screen (not while loading,
// not during a match). Channels without such a button answer the inert one,
// so on the desktop showing and hiding it changes nothing.
#include <memory>

#include "engine/math_types.h"
#include "engine/object.h"

namespace game {

class IWeixinGameClubBtn;

// Converts a point into fractions of the area between two corner markers.
class CanvasFix : public engine::Component {
  public:
    engine::Ref<engine::GameObject> TopLeft, BottomRight;

    // x from TopLeft (0) to BottomRight (1); y from BottomRight (0) to
    // TopLeft (1); both clamped to [0, 1]. False without both markers.
    bool CaculateScale(engine::Vector2 point, float& scaleX, float& scaleY) const;
};

struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
};

class GameClub : public engine::Component {
  public:
    static constexpr float kButtonSize = 54;
    static constexpr const char* kButtonImage = "images/game_club_btn.png";

    // Class-wide: one button for the run.
    static inline std::shared_ptr<IWeixinGameClubBtn> weixinGameClubBtn;
    static inline engine::Vector2 Screen{};
    static inline ScreenRect rect{};

    static void Show();
    static void Hide();
    // The button, made on first use at `rect`.
    static IWeixinGameClubBtn* GetWeixinGameClubBtn();
    static void ResetForTests();

    void OnEnable() override;
    void OnDisable() override;

    // A world position of an object (a canvas element's rectangle, or its
    // transform).
    static engine::Vector2 PositionOf(const engine::GameObject& object);

  private:
    engine::Routine ShowWhenMenusUp();
};

}  // namespace game
