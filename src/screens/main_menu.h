#pragma once
// The hub: the first screen after start-up and the one every match returns
// to. It holds the four play buttons, the two progress chests and the video
// chest, the adventure stage label and logos, and offers the reward calendar
// when it gains the top of the stack.
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "core/game_types.h"
#include "engine/math_types.h"
#include "sdk/ads_manager.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
class GameObject;
class Image;
class LocalizedText;
class ParticleSystem;
class Label;
class GridLayoutGroup;
class UiNode;
}  // namespace engine

namespace game {

class CountText;

// A play button of the hub (no behaviour of its own).
struct GameModeButton {
    engine::Button* button = nullptr;
    engine::Label* scoreText = nullptr;
    engine::Image* glow = nullptr;
    engine::GameObject* starFlightStart = nullptr;
};

// What the hub shows of a progress chest.
struct ProgressChestView {
    engine::Button* button = nullptr;
    engine::Image* image = nullptr;
    CountText* counter = nullptr;
    engine::Image* fill = nullptr;
    bool openable = false;
};

class MainMenu : public MenuBase<MainMenu> {
  public:
    struct MinMaxFloat {
        float min, max;
    };
    engine::Vector3 ContainerScalingMin{0.9f, 0.9f, 1};
    engine::Vector3 ContainerScalingMax{1, 1, 1};
    MinMaxFloat CellWidthLimits{185, 188};
    MinMaxFloat CellSpacingLimits{0, 10};

    engine::GridLayoutGroup* buttonLayoutGroup = nullptr;
    GameModeButton play1V1Button, play2V2Button, playAdventureButton, classicModeButton;
    std::vector<engine::GameObject*> adventureThemeLogos;
    engine::LocalizedText* adventureStageText = nullptr;
    ProgressChestView pvpChest, adventureChest;
    engine::GameObject* videoChest = nullptr;
    engine::Button* videoChestButton = nullptr;

    std::array<int, 6> starsToAddPerGameMode{};
    int adventureLogoLevel = 0;
    std::optional<CustomInfo> customInfo;

    // ---- seams to screens that come with their own work; unset: logged
    // (the calendar: unset keeps its offer closed)
    static inline std::function<void()> showRewardCalendar;
    static inline std::function<void()> showQuitDialog;
    static inline std::function<void(ChestProgressionType)> openProgressChest;
    static inline std::function<void()> openVideoChest;

    void UpdatePlayMenu(bool updateChests);
    void AddStarsFromGameMode(GameMode mode, int count);
    bool HaveStarsToAdd() const;
    void ShowQuitDialog();
    bool calendarOfferedThisActivation() const { return rewardCalendarShown_; }

    // Grid fitting by screen aspect (width / height): scale, cell width, spacing.
    struct GridFit {
        engine::Vector3 scale;
        float cellWidth;
        float spacing;
    };
    GridFit FitForAspect(float aspect) const;
    // A chest's bar: progress over need, empty (and never openable) when the
    // track needs no points at all, since it then has no chest to give.
    static float ChestFill(int progress, int pointsNeeded);

    // Wires the buttons (the builder calls it once the fields are filled).
    void Wire();

    void OnEnter() override;
    void OnLeave() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

  private:
    void RequestCustomInfo();
    void ApplyChest(ProgressChestView& view, ChestProgressionType type);
    void PlayArena(GameMode mode, int aiCount);
    bool rewardCalendarShown_ = false;
    bool wired_ = false;
};

// Builds the hub under the screen container (the menu scene calls it).
MainMenu* BuildMainMenu(engine::UiNode container);

}  // namespace game
