// The game in each of its languages at 1280 x 720 and 1024 x 768 (and once
// at 21:9), headless
// under the scripted driver: a battle, its results, the hub, the garage and
// the settings with their popups. On each, every label on show must hold its
// text at the size it is drawn (best fit or wrapping), so that no
// translation is cut off. With TREADFIRE_SHOTS set, each picture is written
// there as <screen>_<language>_<size>.png for a person to look over.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/tank_game.h"
#include "core/loading_screen.h"
#include "engine/localization.h"
#include "engine/render/render_system.h"
#include "engine/render/text.h"
#include "engine/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "engine/ui/rect_transform.h"
#include "screens/game_end_menu.h"
#include "screens/garage_menu.h"
#include "screens/language_menu_popup.h"
#include "screens/main_menu.h"
#include "screens/name_change_popup.h"
#include "screens/quit_dialog_popup.h"
#include "screens/reward_calendar_popup.h"
#include "screens/settings_menu.h"
#include "support/boot_fixture.h"
#include "ui/menu_controller.h"

namespace {

using game::MenuController;
using game::TankGame;

struct Shot {
    const char* language;
    int width, height;
};

class LanguageGallery : public testsupport::GameTest, public ::testing::WithParamInterface<Shot> {
  protected:
    LanguageGallery() : GameTest(/*autoplay=*/true) {}
    void TearDown() override {
        GameTest::TearDown();
        engine::Localization::SetLanguage("English");
    }

    std::string Suffix() const {
        return std::string(GetParam().language) + "_" + std::to_string(GetParam().width) + "x" +
               std::to_string(GetParam().height);
    }

    // Draws one frame (saved when asked for), then checks every label on show.
    void Look(const std::string& screen) {
        const char* dir = std::getenv("TREADFIRE_SHOTS");
        std::filesystem::path out =
            dir && *dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(out);
        out /= screen + "_" + Suffix() + ".png";
        eng().GetSystem<engine::RenderSystem>().RequestCapture(out);
        Frames(1);
        EXPECT_TRUE(std::filesystem::exists(out)) << out;
        if (!dir || !*dir) std::filesystem::remove(out);
        ExpectTextFits(screen);
    }

    // A label fits when its text, laid out at the size it was drawn with
    // and wrapped to its width, takes no more than its rectangle, and no
    // word of it is wider than the rectangle.
    void ExpectTextFits(const std::string& screen) {
        std::vector<std::string> cut;
        for (const engine::GameObject* root : RootsOnShow()) {
            for (auto* text : root->GetComponentsInChildren<engine::LocalizedText>(false)) {
                auto* label = text->gameObject()->GetComponent<engine::Label>();
                if (!label || !label->enabled() || label->text().empty()) continue;
                if (engine::CanvasGroup::Combined(label->gameObject()).alpha <= 0.01f ||
                    label->color().a <= 0.01f)
                    continue;
                auto* rt = label->gameObject()->GetComponent<engine::RectTransform>();
                engine::Canvas* canvas = label->canvas();
                if (!rt || !canvas) continue;
                const float scale = canvas->scaleFactor();
                const engine::Rect r = rt->rect();
                const int px = std::max(1, int(std::lround(float(label->fontSizeUsed()) * scale)));
                const bool wrap = label->horizontalOverflow() == engine::HorizontalWrapMode::Wrap;
                engine::Vector2 need = engine::Text::Measure(
                    label->text(), px,
                    label->bold() ? engine::FontStyle::Bold : engine::FontStyle::Normal,
                    wrap ? std::max(1.0f, std::floor(r.width * scale)) : 0, label->lineSpacing());
                // A word wider than the box would be split in the middle.
                const float word = engine::Text::WidestWord(
                    label->text(), px,
                    label->bold() ? engine::FontStyle::Bold : engine::FontStyle::Normal);
                const bool tooWide = wrap && std::max(need.x, word) > r.width * scale + 1;
                const bool tooTall =
                    label->verticalOverflow() == engine::VerticalWrapMode::Truncate &&
                    need.y > r.height * scale + 1;
                if (tooWide || tooTall)
                    cut.push_back(text->term() + " \"" + label->text() + "\" needs " +
                                  std::to_string(int(need.x)) + "x" + std::to_string(int(need.y)) +
                                  " in " + std::to_string(int(r.width * scale)) + "x" +
                                  std::to_string(int(r.height * scale)));
            }
        }
        std::string list;
        for (const auto& c : cut) list += "\n  " + c;
        EXPECT_TRUE(cut.empty()) << screen << " in " << Suffix() << " cuts off:" << list;
    }

    static std::vector<const engine::GameObject*> RootsOnShow() {
        std::vector<const engine::GameObject*> roots;
        if (auto* mc = MenuController::instance()) roots.push_back(mc->gameObject());
        return roots;
    }
};

TEST_P(LanguageGallery, EveryScreenHoldsItsTexts) {
    const Shot& shot = GetParam();
    engine::Screen::SetSize(shot.width, shot.height);
    ASSERT_TRUE(engine::Localization::SetLanguage(shot.language));

    // The very first start goes straight into a battle.
    BootToMenus();
    ASSERT_TRUE(TankGame::Running);
    EXPECT_EQ(engine::Localization::CurrentLanguage(), shot.language);
    Frames(60 * 5);
    Look("battle");

    RunUntil([] { return MenuController::IsShown<game::GameEndMenu>(); }, 60 * 60 * 10);
    Frames(60 * 8);  // the results play out
    Look("results");

    auto* results = MenuController::GetMenu<game::GameEndMenu>();
    results->gameOverBackToMainButton->Press();
    // A rank gained shows the promotion first; the next press leaves.
    if (results->promotionContainer && results->promotionContainer->activeSelf()) {
        Frames(60 * 2);
        Look("promotion");
        results->gameOverBackToMainButton->Press();
    }
    RunUntil([] {
        return !TankGame::Running && !game::LoadingScreen::IsLoading() &&
               MenuController::IsShown<game::MainMenu>();
    });
    // The day's reward is offered first.
    RunUntil([] { return MenuController::IsShown<game::RewardCalendarPopup>(); }, 120);
    Frames(60);
    Look("calendar");
    MenuController::GetMenu<game::RewardCalendarPopup>()->dailyRewardOkButton->Press();
    RunUntil([] { return !MenuController::IsShown<game::RewardCalendarPopup>(); }, 300);
    Frames(60 * 3);
    Look("menu");

    auto* hub = MenuController::GetMenu<game::MainMenu>();
    hub->playAdventureButton.button->Press();
    RunUntil([] { return MenuController::IsShown<game::GarageMenu>(); }, 120);
    Frames(60 * 2);
    Look("garage");
    MenuController::HideMenu<game::GarageMenu>();
    Frames(2);

    ASSERT_NE(MenuController::ShowMenu<game::SettingsMenu>(), nullptr);
    Frames(10);
    Look("settings");
    MenuController::ShowMenu<game::LanguageMenuPopup>();
    Frames(10);
    Look("language");
    MenuController::HideMenu<game::LanguageMenuPopup>();
    MenuController::ShowMenu<game::NameChangePopup>();
    Frames(10);
    Look("name");
    MenuController::HideMenu<game::NameChangePopup>();
    if (auto* p = MenuController::ShowMenu<game::NameNotAllowedPopup>()) p->SetName("Big******Guy");
    Frames(10);
    Look("name_not_allowed");
    MenuController::HideMenu<game::NameNotAllowedPopup>();
    MenuController::HideMenu<game::NameChangePopup>();
    MenuController::HideMenu<game::SettingsMenu>();
    Frames(2);
    MenuController::ShowMenu<game::QuitDialogPopup>();
    Frames(10);
    Look("quit");
}

std::string Name(const ::testing::TestParamInfo<Shot>& info) {
    return std::string(info.param.language) + "_" + std::to_string(info.param.width) + "x" +
           std::to_string(info.param.height);
}

INSTANTIATE_TEST_SUITE_P(FourLanguagesTwoSizes, LanguageGallery,
                         ::testing::Values(Shot{"English", 1280, 720}, Shot{"English", 1024, 768},
                                           Shot{"German", 1280, 720}, Shot{"German", 1024, 768},
                                           Shot{"Russian", 1280, 720}, Shot{"Russian", 1024, 768},
                                           Shot{"ChineseSimplified", 1280, 720},
                                           Shot{"ChineseSimplified", 1024, 768}),
                         Name);

// And the longest of them on a 21:9 screen.
INSTANTIATE_TEST_SUITE_P(Wide, LanguageGallery, ::testing::Values(Shot{"Russian", 1680, 720}),
                         Name);

}  // namespace
