/*
 * Builds the whole menu tree once and connects it to the rest of the game. BuildMenu creates the
 * MenuController, then the side panels, the screens, the dimmer, the top bar and the flying icons,
 * storing in the controller the references it works with. RegisterMenuScene registers that builder
 * and fills static function objects through which the profile, the loading screen, the cloud
 * restore and each battle reach the screens without knowing them. These callbacks look up their
 * screen when they are called, not when they are stored, so they can be filled before the menu
 * exists.
 */
#include "app/menu_scene.h"

#include <string>

#include "app/main_manager.h"
#include "battle/tank_game.h"
#include "battle/theme.h"
#include "core/loading_screen.h"
#include "core/player_data_manager.h"
#include "core/tank_prefs.h"
#include "core/version_manager.h"
#include "engine/log.h"
#include "engine/render/art.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/localized_text.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "online/cloud_save_popups.h"
#include "online/leaderboard_popup.h"
#include "online/mailbox_popup.h"
#include "online/social_layout.h"
#include "online/social_popups.h"
#include "screens/booster_popup.h"
#include "screens/chest_popup.h"
#include "screens/classic_mode_menu.h"
#include "screens/event_match_end.h"
#include "screens/event_menu.h"
#include "screens/event_popups.h"
#include "screens/game_end_menu.h"
#include "screens/game_menu.h"
#include "screens/garage_menu.h"
#include "screens/main_menu.h"
#include "screens/new_card_popup.h"
#include "screens/out_of_currency_popup.h"
#include "screens/pause_menu.h"
#include "screens/quit_dialog_popup.h"
#include "screens/revive_popup.h"
#include "screens/reward_calendar_popup.h"
#include "screens/settings_menu.h"
#include "screens/shop_menu.h"
#include "screens/shop_popups.h"
#include "screens/side_menu.h"
#include "sdk/iap_manager.h"
#include "ui/animated_currency_controller.h"
#include "ui/audio_manager.h"
#include "ui/audio_map.h"
#include "ui/count_text.h"
#include "ui/country_code.h"
#include "ui/loading_screen_view.h"
#include "ui/menu_builders.h"
#include "ui/menu_controller.h"
#include "ui/music_manager.h"
#include "ui/small_popups.h"
#include "ui/tank_localization_params.h"

namespace game {

using engine::Color;
using engine::TextAnchor;
using engine::UiNode;
namespace anchor = engine::anchor;

namespace {

using menu::kInk;
using menu::MakeScreen;
using menu::PopupPanel;
using menu::PopupSettings;
using menu::Spr;
using menu::Term;

// Both layers have canvases of their own with orders far above the 0 of the main canvas. The
// flying icons come one step above the top bar, so they pass over the counters.
constexpr int kTopBarOrder = 1000000;
constexpr int kFlyingOrder = 1000001;

// Fills the controller's top-bar references as it goes. The bar spans the full width and is 110
// units high; a counter 64 high placed 22 below the top edge leaves 24 units free beneath it.
void BuildTopBar(UiNode canvas, MenuController* mc) {
    UiNode bar = canvas.AddCanvas("TopBar", kTopBarOrder);
    bar.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Pos(0, 0);
    bar.rect()->SetSizeDelta({0, 110});
    UiNode bg = bar.AddImage("Background", Spr("menu_top_strip")).Stretch().RaycastTarget(false);
    mc->topMenuBg = bg.object();

    // Builds one currency counter and writes its parts through the given pointers. The pivot is
    // the top right corner, so x is where the right edge lies: gems at -30 and 260 wide reach to
    // -290, and coins start at -310, which leaves a gap of 20.
    auto counter = [&](const char* name, const char* icon, float x, engine::Ref<CountText>* text,
                       engine::Ref<engine::Image>* image, engine::Ref<engine::GameObject>* target,
                       engine::Ref<engine::Button>* buy) {
        UiNode g =
            bar.AddPanel(name).Anchor(anchor::TopRight).Pivot({1, 1}).Pos(x, -22).Size(260, 64);
        g.AddImage("Back", Spr("menu_counter_back")).Stretch().RaycastTarget(false);
        UiNode img = g.AddImage("Icon", Spr(icon)).Anchor(anchor::Left).Pos(8, 0).Size(72, 72);
        *image = img.Get<engine::Image>();
        *target = img.object();
        // The side margins leave room for the icon on the left and the buy button on the right.
        UiNode t = g.AddText("Count", "0", 36)
                       .Stretch(78, 0, 60, 0)
                       .Align(TextAnchor::MiddleCenter)
                       .Bold();
        *text = t.object()->AddComponent<CountText>();
        // A null pointer gives a counter without a plus button; both calls below pass one.
        if (buy) {
            UiNode b = g.AddButton("Buy", {}, Spr("menu_plus"))
                           .Anchor(anchor::Right)
                           .Pos(-30, 0)
                           .Size(56, 56);
            *buy = b.Get<engine::Button>();
        }
    };
    counter("Gems", "gem", -30, &mc->topTotalGemsText, &mc->topTotalGemsImage,
            &mc->topTotalGemsTarget, &mc->topBuyGemsButton);
    counter("Coins", "coin", -310, &mc->topTotalCoinsText, &mc->topTotalCoinsImage,
            &mc->topTotalCoinsTarget, &mc->topBuyCoinsButton);

    UiNode chests =
        bar.AddPanel("Chests").Anchor(anchor::TopLeft).Pivot({0, 1}).Pos(150, -22).Size(200, 64);
    chests.AddImage("Back", Spr("menu_counter_back")).Stretch().RaycastTarget(false);
    chests.AddImage("Icon", Spr("chest_common")).Anchor(anchor::Left).Pos(10, 0).Size(80, 70);
    UiNode ct = chests.AddText("Count", "0", 36)
                    .Stretch(90, 0, 10, 0)
                    .Align(TextAnchor::MiddleCenter)
                    .Bold();
    mc->topTotalChestsText = ct.object()->AddComponent<CountText>();
    // The whole chest counter is the button: it is stretched over the panel and fully transparent,
    // so the icon and the number show through.
    UiNode chestButton = chests.AddButton("Buy").Stretch().Color(Color::clear());
    mc->topBuyChestsButton = chestButton.Get<engine::Button>();
    mc->topTotalChestsContainer = chests.object();

    UiNode exitHolder =
        bar.AddPanel("Exit").Anchor(anchor::TopLeft).Pivot({0, 1}).Pos(24, -12).Size(88, 88);
    UiNode exit = exitHolder.AddButton("ExitButton", {}, Spr("menu_exit")).Stretch();
    mc->exitButton = exit.Get<engine::Button>();

    UiNode sub =
        bar.AddPanel("SubInfo").Anchor(anchor::Top).Pivot({0.5f, 1}).Pos(0, -22).Size(300, 64);
    sub.AddImage("Back", Spr("menu_counter_back")).Stretch().RaycastTarget(false);
    UiNode vip = Term(sub, "Vip", "Subscriber", 34)
                     .Anchor(anchor::Left)
                     .Pivot({0, 0.5f})
                     .Pos(16, 0)
                     .Size(120, 60);
    mc->topSubVipText = vip.Get<engine::Label>();
    UiNode status = sub.AddText("Status", "", 28)
                        .Anchor(anchor::Right)
                        .Pivot({1, 0.5f})
                        .Pos(-16, 0)
                        .Size(150, 60)
                        .Align(TextAnchor::MiddleRight);
    mc->topSubStatusText = status.Get<engine::Label>();
    UiNode manage = sub.AddButton("Manage").Stretch().Color(Color::clear());
    mc->topSubManageButton = manage.Get<engine::Button>();
    mc->topSubInfoContainer = sub.object();
    // The subscriber panel starts hidden. The controller keeps the container, so that it can be
    // shown later together with its texts and its button.
    sub.Active(false);
}

// The layer takes no raycasts, and neither do its icons, so a flight across the screen does not
// swallow clicks meant for the buttons below.
void BuildFlyingLayer(UiNode canvas) {
    UiNode layer = canvas.AddCanvas("FlyingCurrency", kFlyingOrder);
    layer.RaycastTarget(false);
    auto* acc = layer.object()->AddComponent<AnimatedCurrencyController>();
    acc->coinSprite = Spr("coin");
    acc->gemSprite = Spr("gem");
    acc->silverStarSprite = Spr("star");
    acc->goldenStarSprite = Spr("star");
    // The sixteen icons are created up front and hidden, and the controller gets them as a ready
    // pool instead of creating objects for each flight.
    for (int i = 0; i < 16; ++i) {
        UiNode img = layer.AddImage("Icon" + std::to_string(i))
                         .Anchor(anchor::BottomLeft)
                         .Size(64, 64)
                         .RaycastTarget(false);
        acc->animatedCurrencyImages.push_back(img.Get<engine::Image>());
        img.Active(false);
    }
}

// Coins and gems each have a header and a text, and both pairs lie at the same positions. One pair
// has to be hidden whenever the other is shown, or they overlap.
OutOfCurrencyPopup* BuildOutOfCurrency(UiNode container) {
    MenuSettings s = PopupSettings();
    s.showTopCurrencies = true;
    // Starts as an empty node; MakeScreen fills it with the new screen, under which the panel is
    // then built.
    UiNode screen(nullptr);
    auto* p = MakeScreen<OutOfCurrencyPopup>(container, "OutOfCurrencyPopup", s, &screen);
    // Title and text are null because the panel's usual single pair is replaced by the two pairs
    // below.
    UiNode panel = PopupPanel(screen, nullptr, nullptr, &p->okButton);
    p->outOfCoinsHeader = Term(panel, "CoinsHeader", "OutOfCoinsTitle", 44)
                              .Anchor(anchor::Top)
                              .Pos(0, -52)
                              .Size(640, 80)
                              .TextColor(kInk)
                              .object();
    p->outOfCoinsText = Term(panel, "CoinsText", "OutOfCoinsText", 32)
                            .Pos(0, 20)
                            .Size(600, 160)
                            .TextColor(kInk)
                            .object();
    p->outOfGemsHeader = Term(panel, "GemsHeader", "OutOfGemsTitle", 44)
                             .Anchor(anchor::Top)
                             .Pos(0, -52)
                             .Size(640, 80)
                             .TextColor(kInk)
                             .object();
    p->outOfGemsText = Term(panel, "GemsText", "OutOfGemsText", 32)
                           .Pos(0, 20)
                           .Size(600, 160)
                           .TextColor(kInk)
                           .object();
    // The currency icons are children of their headers, so hiding a header hides its icon too.
    UiNode(p->outOfCoinsHeader.get())
        .AddImage("Coin", Spr("coin"))
        .Anchor(anchor::Left)
        .Pos(40, 0)
        .Size(64, 64)
        .RaycastTarget(false);
    UiNode(p->outOfGemsHeader.get())
        .AddImage("Gem", Spr("gem"))
        .Anchor(anchor::Left)
        .Pos(40, 0)
        .Size(64, 64)
        .RaycastTarget(false);
    UiNode ok(p->okButton->gameObject());
    (void)ok;
    return p;
}

// Builds a popup that has a title, a text and one button. The type is chosen by the function
// pointer, so the same code serves popups that differ in class alone; MakePopup below supplies a
// function of the matching shape.
void SimplePopup(UiNode container, const char* name, const char* title, const char* text,
                 MenuScreen* (*make)(UiNode, const char*, UiNode*)) {
    UiNode screen(nullptr);
    make(container, name, &screen);
    engine::Ref<engine::Button> ok;
    PopupPanel(screen, title, text, &ok);
    // This closes whichever menu is newest rather than this popup by name, which is the same thing
    // as long as the popup is on top when its button is pressed.
    ok->onClick.AddListener([] { MenuController::HideNewestMenu(); });
}

template <class T>
MenuScreen* MakePopup(UiNode container, const char* name, UiNode* out) {
    return MakeScreen<T>(container, name, PopupSettings(), out);
}

// The shop behind every way into it: the top bar's buy buttons, the
// garage and the side menus, the loading screen, the out-of-currency popup.
void ConnectShop() {
    // Callers hand over a plain number, so that they need not know the shop's Section type. The
    // check relies on Coins being the last enumerator: a section added after it would be refused
    // here until the bound is moved.
    auto atSection = [](int section) {
        if (section < 0 || section > static_cast<int>(ShopMenu::Section::Coins)) {
            engine::Log::Warningf("shop: no section {}", section);
            return;
        }
        ShopMenu::ScrollToSection(static_cast<ShopMenu::Section>(section));
    };
    MenuController::openShopSection = atSection;
    LoadingScreen::ShowShopSection = atSection;
    MenuController::openSubscriptionManage = [] {
        MenuController::ShowMenu<SubscriptionManagePopup>();
    };
    // Leads from the popup to the shop at the currency that ran short. The chest and daily offer
    // sections are hidden on request, before the scrolling, so that the target is sought in the
    // list as the player will see it.
    OutOfCurrencyPopup::openShopAt = [](CurrencyType currency, bool hideChestSections) {
        // Shown again so that it comes above the screen that ran short.
        MenuController::HideMenu<ShopMenu>();
        ShopMenu* shop = MenuController::ShowMenu<ShopMenu>();
        if (shop && hideChestSections) {
            shop->HideSection(ShopMenu::Section::Chests);
            shop->HideSection(ShopMenu::Section::DailyOffers);
        }
        ShopMenu::ScrollToCurrency(currency);
    };
    // Both the product and the popup may be null. In either case nothing is filled in.
    GarageMenu::showBundlePopup = [](const Product* product) {
        if (!product) return;
        if (auto* popup = MenuController::ShowMenu<BundlePopup>()) popup->SetIAP(*product);
    };
    ShopMenu::showChestProbabilities = [] { MenuController::ShowMenu<ChestProbabilityPopup>(); };
    // Chests bought or claimed in the shop open in the chest popup, which
    // returns to the shop's chests when it closes.
    ShopMenu::openChest = [](Rarity rarity, std::function<void()> onComplete) {
        // The last argument marks the shop as the place to return to; the mailbox passes false for
        // the same call.
        ChestPopup::QueueAndOpen(rarity, std::move(onComplete), true);
        return true;  // a chest that could not be shown stays queued
    };
    // Takes a pointer so that one function serves both callers below. They capture it by value,
    // because they are stored in static members and outlive this function; a captured reference
    // would dangle.
    auto showReveal = [](const Tank* tank) {
        if (!tank) return;
        if (auto* reveal = MenuController::ShowMenu<NewCardPopup>()) reveal->Init(*tank);
    };
    ShopMenu::showNewTank = [showReveal](const Tank& tank) { showReveal(&tank); };
    // Bundles name a tank by its index in the configuration. An index outside the list shows
    // nothing instead of reading past its end.
    BundlePopup::showNewTank = [showReveal](int tankIndex) {
        const auto& tanks = PlayerDataManager::Config().tanks;
        if (tankIndex >= 0 && tankIndex < static_cast<int>(tanks.size()))
            showReveal(&tanks[static_cast<size_t>(tankIndex)]);
    };
    // The instance alone does not answer the question, because the shop is built once and stays in
    // the tree while hidden. Being active in the hierarchy is what counts as open.
    ChestPopup::isShopActive = [] {
        ShopMenu* shop = ShopMenu::instance();
        return shop && shop->gameObject()->activeInHierarchy();
    };
    ChestPopup::showShopChests = [] { ShopMenu::ScrollToSection(ShopMenu::Section::Chests); };
    ChestPopup::isBlockingPopupShown = [] {
        return MenuController::IsShown<SubscriptionOfferPopup>() ||
               MenuController::IsShown<SubscribedPopup>();
    };
    OutOfCurrencyPopup::isChestPopupActive = [] {
        ChestPopup* chest = ChestPopup::instance();
        return chest && chest->gameObject()->activeInHierarchy();
    };
    // The reason passed in is dropped: the player gets the same popup for each failure.
    IAPManager::ShowPurchaseFailed = [](const std::string&) {
        MenuController::ShowMenu<PurchaseFailedPopup>();
    };
}

}  // namespace

// The order matters in places: the controller has to exist before anything is stored in it, and
// the container before the screens that are parented to it. The returned controller belongs to the
// object tree, not to the caller.
MenuController* BuildMenu() {
    // The root is created with false and switched on at the very end, once the tree is complete
    // and the controller's references are set.
    auto* root = engine::GameObject::Create("Menu", nullptr, false);
    auto* mc = root->AddComponent<MenuController>();
    root->AddComponent<TankLocalizationParams>();
    UiNode canvas = UiNode::CreateCanvas("MenuCanvas", 0, {1920, 1080}, 1, root);
    canvas.Activate(true);
    mc->mainCanvas = canvas.Get<engine::Canvas>();

    UiNode bg = canvas.AddImage("Background", Spr("menu_bg")).Stretch().RaycastTarget(false);
    bg.Active(false);
    mc->bg = bg.object();
    // Both side panels are strips of zero width, one along the left edge and one along the right,
    // stretched over the full height. Their contents are placed relative to that edge, whatever
    // the window's width.
    UiNode side = canvas.AddPanel("SideMenu").Anchors({0, 0}, {0, 1}).Group();
    side.rect()->SetSizeDelta({0, 0});
    side.Active(false);
    mc->sideMenu = side.object();
    UiNode other = canvas.AddPanel("OtherMenu").Anchors({1, 0}, {1, 1});
    other.rect()->SetSizeDelta({0, 0});
    other.Active(false);
    mc->otherMenu = other.object();
    // The call receives nothing but the controller, so both side panels are stored there first.
    BuildSideMenus(mc);

    UiNode container = canvas.AddPanel("Screens").Stretch();
    mc->menuContainer = container.object();
    BuildMainMenu(container);
    BuildGarageMenu(container);
    BuildClassicModeMenu(container);
    BuildBoosterPopup(container);
    BuildRewardCalendarPopup(container);
    BuildOutOfCurrency(container);
    BuildChestPopup(container);
    BuildNewCardPopup(container);
    BuildShopMenu(container);
    BuildShopPopups(container);
    // Just stores callbacks, so it may run before the screens further down have been built.
    ConnectShop();
    BuildGameMenu(container);
    BuildGameEndMenu(container);
    BuildRevivePopup(container);
    BuildPauseMenu(container);
    BuildEventMenu(container);
    BuildEventInfoPopup(container);
    BuildUnclaimedRewardsPopup(container);
    BuildVersionUpdatePopup(container);
    BuildSettingsMenu(container);
    SimplePopup(container, "ConnectionErrorPopup", "ConnectionErrorTitle", "ConnectionErrorText",
                &MakePopup<ConnectionErrorPopup>);
    SimplePopup(container, "DiskFullPopup", "DiskFullTitle", "DiskFullText",
                &MakePopup<DiskFullPopup>);
    SimplePopup(container, "InfoPopup", "InfoTitle", "InfoText", &MakePopup<InfoPopup>);
    {
        UiNode hidden(nullptr);
        MakeScreen<NeedToBeOnlinePopup>(container, "NeedToBeOnlinePopup", PopupSettings(), &hidden);
    }
    {
        UiNode screen(nullptr);
        auto* facebook =
            MakeScreen<FacebookPopup>(container, "FacebookPopup", PopupSettings(), &screen);
        engine::Ref<engine::Button> proceed;
        PopupPanel(screen, "FacebookTitle", "FacebookText", &proceed);
        facebook->proceedButton = proceed;
        // The popup keeps a reference to this button as well, but the listener is attached here,
        // and pressing it closes the newest menu.
        proceed->onClick.AddListener([] { MenuController::HideNewestMenu(); });
        UiNode gameCenter(nullptr);
        MakeScreen<GameCenterPopup>(container, "GameCenterPopup", PopupSettings(), &gameCenter);
    }
    BuildLeaderboardPopup(container);
    BuildMailboxPopup(container);
    BuildCloudSavePopup(container);
    BuildCloudBackupPopup(container);

    // A canvas of its own lets the dimmer be ordered apart from the screens. It begins at order 0
    // and hidden.
    UiNode dimmer = canvas.AddCanvas("PopupDimmer", 0);
    dimmer.object()->AddComponent<engine::Image>();
    dimmer.Active(false);
    mc->popupDimmer = dimmer.object();

    BuildTopBar(canvas, mc);
    BuildFlyingLayer(canvas);
    mc->unknownFlag = Spr("flag_unknown");
    // Emptied first, so the list holds one entry for each country code and no leftovers.
    mc->flags.clear();
    for (std::string_view code : kCountryCodes) {
        // Spr takes a C string, and a string_view does not promise a terminating zero, hence the
        // std::string. A code \"xx\" asks for the sprite \"flag_xx\".
        const std::string name = "flag_" + std::string(code);
        mc->flags.push_back({std::string(code), Spr(name.c_str())});
    }
    // If the sprite is missing, the default picture is left unset instead of reading a texture
    // through a null pointer.
    if (auto s = Spr("menu_profile_default")) mc->defaultProfilePicture = s->texture();

    root->SetActive(true);
    return mc;
}

// main calls this before it loads the first scene. The builder waits until \"Menu\" is loaded,
// while the function objects below are filled at once.
void RegisterMenuScene() {
    engine::SceneManager::Register("Menu", [](engine::Scene&) {
        BuildMenu();
        CreateLoadingScreenView();
    });
    auto hideByName = [](const char* name) { MenuController::HideMenuByName(name); };
    MainManager::HideMenuByName = hideByName;
    LoadingScreen::HideMenuByName = hideByName;
    // MainManager's start-up coroutine polls this to learn when the store and the ads may start.
    MainManager::IsMainMenuActive = [] { return MenuController::IsShown<MainMenu>(); };
    PlayerDataManager::ShowOutOfCurrencyPopup = [](CurrencyType currency, int amount) {
        if (auto* p = MenuController::ShowMenu<OutOfCurrencyPopup>())
            p->SetCurrency(currency, amount);
    };
    PlayerDataManager::IsCloudSaveMenuOpen = [] {
        // Asked before the menu is built, the answer is no. Afterwards the main menu, the shop,
        // the settings and the garage count as places where the cloud save menu is open.
        if (!MenuController::instance() || !MenuController::GetMenu<MainMenu>()) return false;
        return MenuController::IsShown<MainMenu>() || MenuController::IsShownOf<ShopMenu>() ||
               MenuController::IsShownOf<SettingsMenu>() || MenuController::IsShown<GarageMenu>();
    };
    // Reports whether the popup could really be shown, so the caller can tell a warning that was
    // given from one that was not.
    TankPrefs::ShowDiskFullPopup = [] {
        return MenuController::ShowMenu<DiskFullPopup>() != nullptr;
    };
    // Hands out a pointer to the main menu's own object, not a copy. It is null without a menu or
    // custom info, and it should be read at once rather than kept.
    Theme::CustomInfoSource = []() -> const CustomInfo* {
        auto* mm = MainMenu::instance();
        return mm && mm->customInfo ? &*mm->customInfo : nullptr;
    };
    VersionManager::ShowWhatsNewPopup = [] { MenuController::ShowMenuOf<WhatsNewPopup>(); };
    // The cloud restore gets its view of the battle and the menu through these links: it can ask
    // whether a battle object exists, read and set the running flag, and switch screens.
    auto& cloud = CloudRestore::links;
    cloud.battleExists = [] { return TankGame::instance.get() != nullptr; };
    cloud.matchRunning = [] { return TankGame::Running; };
    cloud.setMatchRunning = [](bool running) { TankGame::Running = running; };
    cloud.hideBattleScreens = [] {
        MenuController::HideMenu<PauseMenu>();
        MenuController::HideMenu<GameMenu>();
    };
    cloud.showMainMenu = [] { MenuController::ShowMenu<MainMenu>(); };
    cloud.updatePlayMenu = [] {
        if (MainMenu* menu = MainMenu::instance()) menu->UpdatePlayMenu(true);
    };
    // The desktop has no platform leaderboard view: the game's own shows
    // instead (the button is hidden and needs a signed-in player anyway).
    SideMenu::showPlatformLeaderboards = [] { MenuController::ShowMenu<LeaderboardPopup>(); };
    // A chest from the mailbox has no completion callback, and false keeps the popup from going
    // back to the shop.
    MailboxPopup::openChest = [](Rarity rarity) {
        ChestPopup::QueueAndOpen(rarity, nullptr, false);
    };
    MailboxPopup::hideMailboxAlert = [] {
        if (SideMenu* side = SideMenu::instance())
            if (side->mailboxAlert) side->mailboxAlert->SetActive(false);
    };

    // Every battle, as it wakes, gets the menu scene's seams and its in-battle
    // screen as the listener of its events.
    TankGame::SetBinder([](TankGame& game) {
        // These are members of the one battle being bound, unlike the static seams above, so the
        // binder has to fill them again for each new battle.
        auto& battle = game.screens;
        battle.menuControllerReady = [] { return MenuController::instance() != nullptr; };
        battle.hideMainMenu = [] { MenuController::HideMenu<MainMenu>(); };
        battle.addStarsFromGameMode = [](GameMode mode, int count) {
            // Without a main menu the stars are not passed on from here.
            if (MainMenu* menu = MainMenu::instance()) menu->AddStarsFromGameMode(mode, count);
        };
        battle.crossFadeToGame = [](float time, bool stop) {
            MusicManager::CrossFadeToGame(time, stop);
        };
        battle.crossFadeToMenu = [](float time, bool stop) {
            MusicManager::CrossFadeToMenu(time, stop);
        };
        battle.setMusicTo = [](float decibels) { AudioManager::SetMusicTo(decibels); };
        battle.playClipAt = [](const std::string& name, engine::Vector3 position, float delay) {
            // With no AudioMap instance the clip is still requested, with a null mixer group.
            AudioMap* map = AudioMap::instance();
            AudioMap::PlayClipAt(name, position, map ? map->effectsMixerGroup() : nullptr, delay);
        };
        // These three take the battle itself, so that the in-battle, end-of-match and event
        // screens are tied to this battle and not to an earlier one.
        RegisterGameMenuSeams(game);
        RegisterGameEndMenuSeams(game);
        RegisterEventMatchSeams(game);
    });
}

}  // namespace game
