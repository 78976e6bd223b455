#pragma once
// The hub: the first screen after start-up and the one every match returns
// to. It holds the four play buttons, the two progress chests and the video
// chest, the adventure stage label and logos and the weekly event panel; it
// flies the stars earned in the last match into the chests and offers the
// reward calendar when it gains the top of the stack.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/game_types.h"
#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "sdk/ads_manager.h"
#include "sdk/tarvok_video.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
class CanvasGroup;
class GameObject;
class Image;
class LocalizedText;
class ParticleSystem;
class Label;
class GridLayoutGroup;
class RectTransform;
class Sprite;
class UiNode;
}  // namespace engine

namespace game {

class CountText;
struct EventStatusResponse;

// A play button of the hub (no behaviour of its own).
struct GameModeButton {
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Label> scoreText;
    engine::Ref<engine::Image> glow;
    engine::Ref<engine::ParticleSystem> sparkleParticles;
    engine::Ref<engine::GameObject> starFlightStart;
};

// What the hub shows of a progress chest: its button with the next chest's
// picture, the bar and counter, the full look and where flying stars land.
struct ProgressChestView {
    ChestProgressionType type = ChestProgressionType::Pvp;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Image> image;
    engine::Ref<CountText> counter;
    engine::Ref<engine::Image> fill;
    engine::Ref<engine::GameObject> progressBar;   // hidden once full
    engine::Ref<engine::GameObject> progressFull;  // shown once full
    engine::Ref<engine::GameObject> openableIcon;  // shown once full
    engine::Ref<engine::Label> openableText;       // chests ready
    engine::Ref<engine::GameObject> starAnimationTarget;
    // A full chest draws the eye: a sheen sweeps across it and it shakes,
    // each again every few seconds (game time), on the hub's routines.
    engine::Ref<engine::GameObject> openableSheen;
    engine::Vector2 sheenOriginalPosition{-200, 25};
    float sheenAnimationInterval = 5;
    float shakeAnimationTime = 1;
    float shakeAnimationInterval = 5;
    engine::Ref<engine::Component> host;
    bool openable = false;

    // The bar at `fill` (0..1); full at 1 or more.
    void SetProgress(float fill);
    void SetOpenable(bool value);
    // Puts the sheen back and starts both effects (they end at once unless full).
    void StartEffects();

  private:
    static engine::Routine OpenableSheenAnimation(ProgressChestView* self);
    static engine::Routine OpenableShakeAnimation(ProgressChestView* self);
    engine::Coroutine sheenRoutine_, shakeRoutine_;
};

// The free video chest: always openable and labelled free; while shown it
// sweeps a sheen across itself and shakes, each again every few seconds.
// Whether it is shown at all is the hub's call, by the day's videos left.
class VideoChestButton : public engine::Component {
  public:
    float sheenAnimationInterval = 5;
    float shakeAnimationTime = 1;
    float shakeAnimationInterval = 5;
    bool openable = true;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::GameObject> openableSheen;
    engine::Ref<engine::Label> timeText;
    engine::Vector2 sheenOriginalPosition{-200, 25};

    void SetOpenable(bool value);
    void OnEnable() override;
    void FixedUpdate() override;

  private:
    static engine::Routine OpenableSheenAnimation(engine::Ref<VideoChestButton> self);
    static engine::Routine OpenableShakeAnimation(engine::Ref<VideoChestButton> self);
};

class MainMenu : public MenuBase<MainMenu> {
  public:
    struct MinMaxFloat {
        float min, max;
    };
    // One fadeable element of the adventure button.
    struct RectOpacityContainer {
        engine::Ref<engine::RectTransform> rect;
        std::vector<engine::Ref<engine::Image>> images;
        engine::Ref<engine::Label> text;
    };
    struct EventRewardIcon {
        int type = 0;  // a RewardType
        std::shared_ptr<engine::Sprite> icon;
    };

    engine::Vector3 ContainerScalingMin{0.9f, 0.9f, 1};
    engine::Vector3 ContainerScalingMax{1, 1, 1};
    MinMaxFloat CellWidthLimits{185, 188};
    MinMaxFloat CellSpacingLimits{0, 10};

    engine::Ref<engine::GridLayoutGroup> buttonLayoutGroup;
    GameModeButton play1V1Button, play2V2Button, playAdventureButton, classicModeButton;
    std::vector<engine::Ref<engine::GameObject>> adventureThemeLogos;
    engine::Ref<engine::LocalizedText> adventureStageText;
    ProgressChestView pvpChest, adventureChest;
    engine::Ref<engine::GameObject> videoChest;
    engine::Ref<engine::Button> videoChestButton;
    engine::Ref<VideoChestButton> videoChestView;

    // ---- the weekly event panel
    engine::Ref<engine::CanvasGroup> eventActiveContainer;
    engine::Ref<engine::CanvasGroup> eventInactiveContainer;
    engine::Ref<engine::RectTransform> eventLockContainer;
    engine::Ref<engine::RectTransform> lockBoltTransform;
    engine::Ref<engine::Button> eventMainButton;
    engine::Ref<engine::Button> eventInactiveButton;
    std::vector<engine::Ref<engine::Button>> eventInfoButtons;
    engine::Ref<engine::GameObject> eventTimerContainer;
    engine::Ref<engine::Label> eventTimerHeader;
    engine::Ref<engine::Label> eventTimerText;
    engine::Ref<engine::GameObject> eventStatsContainer;
    std::vector<engine::Ref<engine::Image>> eventLossCounters;
    engine::Ref<engine::Label> eventWinCount;
    engine::Ref<engine::Button> leaderboardButton;
    engine::Ref<engine::GameObject> eventLoadingContainer;
    engine::Ref<engine::Label> eventNameText;
    engine::Ref<engine::Image> eventRewardImage;
    std::vector<EventRewardIcon> eventRewardIcons;
    std::shared_ptr<engine::Sprite> defeatedSprite, undefeatedSprite;

    std::array<int, 6> starsToAddPerGameMode{};
    // Current shake offset of the screen container.
    engine::Vector2 cameraShake{};
    int adventureLogoLevel = 0;
    std::optional<CustomInfo> customInfo;

    // ---- seams to screens that come with their own work; unset: logged
    static inline std::function<void()> showQuitDialog;
    // The running event's wins and losses, from the event screen's run state.
    struct EventRun {
        int highestWins = 0;
        int currentLosses = 0;
    };
    static inline std::function<EventRun()> eventRunState;

    void UpdatePlayMenu(bool updateChests);
    // A full progress chest: its points come off the track and its chest
    // opens; a chest that is not full opens nothing.
    void OpenProgressChest(ChestProgressionType type);
    // The free chest after a rewarded video; anything but a watched video
    // opens nothing and leaves the day's count alone.
    void OpenVideoChest();
    void OnVideoChestAnswer(TarvokVideoStatus status);
    void AddStarsFromGameMode(GameMode mode, int count);
    bool HaveStarsToAdd() const;
    void ShowQuitDialog();
    bool calendarOfferedThisActivation() const { return rewardCalendarShown_; }

    // The logo (0), stage text (1) and score (2) of the adventure button; a
    // negative level means the selected adventure level.
    std::array<RectOpacityContainer, 3> GetAdventureButtonElements(int level) const;

    // ---- the event panel
    void SetEventActive(bool active);
    // With a game server: asks for this week's event (not forced), then for
    // its data and the player's run; the answers unlock the panel.
    void RequestEventStatus();
    void HandleEventStatus(const EventStatusResponse& response);
    void HandleEventData();
    // Removes and schedules the event's start and end reminders (when event
    // data is held and its times are known).
    static void ScheduleEventNotifications();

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
    // Which widgets a mode's star plays on.
    struct StarTrack {
        GameModeButton* button;
        ProgressChestView* chest;
        bool silver;
    };
    std::optional<StarTrack> TrackOf(int mode);
    void RequestCustomInfo();
    void ApplyChest(ProgressChestView& view);
    void PlayArena(GameMode mode, int aiCount);
    void OnEventButton();
    void HandleEventName();
    void OpenEvent();
    void OnStarArrived(ProgressChestView* chest, int* shownCount, int tickCount);
    engine::Vector3 ViewportOf(engine::GameObject* obj) const;

    static engine::Routine AddStars(MainMenu* self);
    static engine::Routine FadeElementOut(RectOpacityContainer element, float delay,
                                          float duration);
    static engine::Routine AnimateFadeMapChange(MainMenu* self);
    static engine::Routine CameraShakeRoutine(MainMenu* self);
    static engine::Routine EventTimerRoutine(MainMenu* self);
    static engine::Routine EventUnlockRoutine(MainMenu* self);

    bool rewardCalendarShown_ = false;
    bool queuedChestsOpened_ = false;
    bool wired_ = false;
};

// Builds the hub under the screen container (the menu scene calls it).
MainMenu* BuildMainMenu(engine::UiNode container);

}  // namespace game
