/*
 * Holds the battle still while the menu is shown and lets the player resume, switch the sound or
 * leave for the main menu. OnEnable silences the game audio and stops the clock, Update keeps it
 * stopped, and OnDisable undoes both, so every way of closing the menu must pass through
 * OnDisable. ReturnToMainMenu ends the match and reloads before the main menu appears.
 */
#include "screens/pause_menu.h"

#include <algorithm>

#include "battle/tank_game.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "engine/time.h"
#include "engine/tween/ease.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "online/tank_analytics.h"
#include "screens/game_menu.h"
#include "screens/main_menu.h"
#include "ui/audio_manager.h"
#include "ui/menu_builders.h"
#include "ui/menu_controller.h"
#include "ui/music_manager.h"

namespace game {

void PauseMenu::Awake() {
    SetInstance(this);
}

void PauseMenu::Start() {
    if (resumeButton) resumeButton->onClick.AddListener([] { MenuController::HideNewestMenu(); });
    if (pauseSoundToggleButton)
        pauseSoundToggleButton->onClick.AddListener([] { AudioManager::ToggleSound(); });
    if (pauseBackToMainButton)
        pauseBackToMainButton->onClick.AddListener([this] { ReturnToMainMenu(); });
}

void PauseMenu::OnEnable() {
    SetInstance(this);
    AudioManager::SetGameAudioTo(AudioManager::kSilentDecibels);
    engine::Time::SetTimeScale(0);
    ShowSoundIcon();
    if (panel) StartCoroutine(PopIn(panel));
}

void PauseMenu::Update() {
    // Nothing else may set the battle going while the menu is up.
    engine::Time::SetTimeScale(0);
    // Read every frame, so the icon follows the toggle button without its listener having to
    // refresh it.
    ShowSoundIcon();
}

void PauseMenu::OnDisable() {
    AudioManager::SetGameAudioTo(AudioManager::kNormalDecibels);
    // Sets normal speed outright; whatever scale was in force before the pause is not remembered.
    engine::Time::SetTimeScale(1);
    // A hide in the middle of PopIn would otherwise leave the panel at a partial size.
    if (panel) panel->transform().SetLocalScale({1, 1, 1});
}

void PauseMenu::ShowSoundIcon() {
    if (pauseSoundToggleImage)
        pauseSoundToggleImage->SetSprite(AudioManager::IsSoundOn() ? soundOnImage : soundOffImage);
}

engine::Routine PauseMenu::PopIn(engine::Ref<engine::RectTransform> panel) {
    // Real time: the game's clock stands still under this menu.
    for (float t = 0; t < kPopInSeconds; t += engine::Time::unscaledDeltaTime()) {
        if (!panel) co_return;
        const float c = engine::Easing::Evaluate(engine::Ease::easeOutBack, t / kPopInSeconds);
        // Maps the curve from 0..1 to kPopInFrom..1. easeOutBack briefly goes above 1, so the
        // panel swells past full size before settling.
        const float s = kPopInFrom + (1 - kPopInFrom) * c;
        panel->transform().SetLocalScale({s, s, 1});
        co_await engine::NextFrame();
    }
    // The loop ends without drawing its final point, so the exact full size is set here.
    if (panel) panel->transform().SetLocalScale({1, 1, 1});
}

void PauseMenu::ReturnToMainMenu() {
    PlayerDataManager::SelectedGameMode = GameMode::Adventure;
    TankGame::Running = false;
    // Hiding this menu is also what restores the clock and the game audio, through OnDisable,
    // ahead of the reload.
    MenuController::HideMenu<PauseMenu>();
    MenuController::HideMenu<GameMenu>();
    if (PlayerDataManager::IsFirstTimeUser) TankAnalytics::FirstLevelResigned();
    // Without a running match the reload leaves the battle behind.
    LoadingScreen::ReloadGame([] {
        MenuController::ShowMenu<MainMenu>();
        MusicManager::CrossFadeToMenu(3, true);
    });
}

// ---------------------------------------------------------------- layout

PauseMenu* BuildPauseMenu(engine::UiNode container) {
    using engine::TextAnchor;
    using engine::UiNode;
    namespace anchor = engine::anchor;
    using menu::Spr;
    using menu::Term;

    UiNode screen(nullptr);
    auto* p = menu::MakeScreen<PauseMenu>(container, "PauseMenu", menu::PopupSettings(), &screen);
    UiNode panel = screen.AddImage("Panel", Spr("menu_popup_panel")).Size(720, 480);
    p->panel = panel.rect();
    Term(panel, "Title", "Paused", 56)
        .Anchor(anchor::Top)
        .Pos(0, -64)
        .Size(640, 90)
        .TextColor(menu::kInk);

    // Three buttons of 160 with two gaps of 48 take 576 of the 640 width, so a fourth would not
    // fit at this size.
    UiNode row = panel.AddPanel("Buttons").Pos(0, -50).Size(640, 170).HorizontalLayout(
        48, {}, TextAnchor::MiddleCenter);
    auto button = [&](const char* name, const char* back, const char* icon, const char* term) {
        UiNode b = row.AddButton(name, {}, Spr(back)).Size(160, 160);
        // The icon takes no raycasts, so a tap on it reaches the button beneath.
        UiNode img = b.AddImage("Icon", Spr(icon)).Size(88, 88).RaycastTarget(false);
        // The name under the button.
        Term(b, "Label", term, 30)
            .Anchor(anchor::Bottom)
            .Pos(0, -30)
            .Size(200, 44)
            .TextColor(menu::kInk);
        // The icon image is returned too because the sound button swaps its sprite later; the
        // other two callers keep only the button.
        return std::pair{b.Get<engine::Button>(), img.Get<engine::Image>()};
    };
    p->pauseBackToMainButton = button("Home", "menu_button_small", "pause_icon_home", "Home").first;
    auto [sound, soundImage] = button("Sound", "menu_button_small", "pause_icon_sound_on", "Sound");
    p->pauseSoundToggleButton = sound;
    p->pauseSoundToggleImage = soundImage;
    p->resumeButton = button("Resume", "menu_button_green", "pause_icon_resume", "Resume").first;
    // ShowSoundIcon chooses between these two sprites.
    p->soundOnImage = Spr("pause_icon_sound_on");
    p->soundOffImage = Spr("pause_icon_sound_off");
    return p;
}

}  // namespace game
