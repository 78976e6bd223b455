#pragma once
// The screen stack of the menu scene: every screen and popup is shown,
// layered and hidden here. Each change re-applies the display settings of
// the screen now on top (its order above the others, the dimmer behind it,
// the background, side menus and top bar, and whether lower screens stay
// visible). The back key closes the newest screen unless a screen took it
// over, and the main menu is shown whenever the stack is empty.
//
// The controller also owns the top bar and a few display operations the
// screens share (flying coins and gems into the bar, country flags, profile
// pictures, the subscriber label's gradient). Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/game_types.h"
#include "engine/event.h"
#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "ui/menu_base.h"

namespace engine {
class Button;
class Canvas;
class CanvasGroup;
class Image;
class RawImage;
class Sprite;
class Label;
class Texture;
}  // namespace engine

namespace game {

class CountText;

class MenuController : public engine::Component {
  public:
    using OnBackButtonPress = std::function<void()>;

    struct VisibleMenu {
        engine::Ref<engine::GameObject> gameObject;
        engine::Ref<MenuScreen> menu;
        // The screen's own settings, while the screen exists.
        MenuSettings* menuSettings() const { return menu ? &menu->settings : nullptr; }
    };

    static MenuController* instance() { return instance_.get(); }

    // ---- back key. The override is one action owned by whoever set it: a
    // screen clears it only while it still holds its own, so a screen that
    // took the key over is not robbed of it by one hidden beneath it.
    static void SetBackButtonOverride(OnBackButtonPress action, const void* owner);
    static void ClearBackButtonOverride(const void* owner);
    static bool HasBackButtonOverride() { return bool(backOverride_); }
    static const void* BackButtonOverrideOwner() { return backOverrideOwner_; }
    // Used only while exactly one screen is stacked; add with an owner key.
    static inline engine::Event<void()> backButtonFallbackAction;

    // ---- scene references (filled by the menu scene's builder)
    engine::Ref<engine::GameObject> menuContainer;
    engine::Ref<engine::Canvas> mainCanvas;
    engine::Ref<engine::GameObject> popupDimmer;
    engine::Ref<engine::GameObject> bg;
    engine::Ref<engine::GameObject> sideMenu;
    engine::Ref<engine::GameObject> otherMenu;

    // top bar
    engine::Ref<engine::GameObject> topMenuBg;
    engine::Ref<CountText> topTotalCoinsText;
    engine::Ref<engine::Image> topTotalCoinsImage;
    engine::Ref<engine::GameObject> topTotalCoinsTarget;
    engine::Ref<engine::Button> topBuyCoinsButton;
    engine::Ref<CountText> topTotalGemsText;
    engine::Ref<engine::Image> topTotalGemsImage;
    engine::Ref<engine::GameObject> topTotalGemsTarget;
    engine::Ref<engine::Button> topBuyGemsButton;
    engine::Ref<engine::GameObject> topTotalChestsContainer;
    engine::Ref<CountText> topTotalChestsText;
    engine::Ref<engine::Button> topBuyChestsButton;
    engine::Ref<engine::Button> exitButton;
    engine::Ref<engine::GameObject> topSubInfoContainer;
    engine::Ref<engine::Label> topSubStatusText;
    engine::Ref<engine::Label> topSubVipText;
    engine::Ref<engine::Button> topSubManageButton;

    // country flags, indexed by CountryCode
    struct Flag {
        std::string name;
        std::shared_ptr<engine::Sprite> sprite;
    };
    std::vector<Flag> flags;
    std::shared_ptr<engine::Sprite> unknownFlag;
    std::shared_ptr<engine::Texture> defaultProfilePicture;

    std::vector<VisibleMenu> visibleMenus;

    static engine::Canvas* MainCanvas();

    // ---- the stack
    template <class T>
    static T* GetMenu();
    template <class T>
    static T* ShowMenu();
    template <class T>
    static T* HideMenu();
    static void HideNewestMenu();
    // Shows or hides the screen of class T where the caller only declares T
    // (a screen of another file, or one not built yet): the screen's builder
    // registers it (RegisterMenu). False when no screen of T is registered.
    template <class T>
    static bool ShowMenuOf();
    template <class T>
    static bool HideMenuOf();
    // IsShown<T> for such a T; false when no screen of T is registered.
    template <class T>
    static bool IsShownOf();
    // Hides the screen whose object has that name ("GarageMenu"), for the
    // layers below the screens, which cannot name a screen's class; unknown
    // names do nothing.
    static void HideMenuByName(std::string_view name);
    static int32_t GetHighestSortingOrder();
    static void ApplyNewestMenuSettings();
    // Runs `action` after `seconds` of game time (stands still at time scale 0).
    static void Delay(float seconds, std::function<void()> action);
    // Whether the screen of class T is on the stack and active.
    template <class T>
    static bool IsShown();

    // The back key's work (the frame step calls it when Escape goes down).
    static void HandleBackButton();

    // ---- top bar
    static void SetTopMenu(bool currenciesEnabled, bool currencyButtonsEnabled,
                           bool exitButtonEnabled, bool subContainerEnabled, bool bgEnabled,
                           bool chestsEnabled);
    static void UpdateTopMenu();
    static void UpdateSubscriptionStatus();
    static void SetActiveCurrencyButtons(bool active);
    static engine::Vector3 TotalCoinsPositionViewport();
    static engine::Vector3 TotalGemsPositionViewport();
    // Flies `amount` from the screen point `from` (pixels) into the bar, one
    // icon per `stackSize`; the counter ticks as each icon lands.
    static void AnimateCurrency(CurrencyType currency, int amount, engine::Vector3 from,
                                int stackSize);
    static void AnimateVipGradient(engine::Label* label, engine::Component* runner);
    static void SetCountryFlag(std::string_view countryCode, engine::Image* image);
    // A routine for the caller to start: the social network's picture of that
    // id on `image`, or the default picture for an empty id. Only a plain id
    // (letters, digits, '.', '_', '-'; not "." or "..") is ever requested.
    static engine::Routine SetFacebookProfilePhoto(std::string facebookId,
                                                   engine::Ref<engine::RawImage> image);
    static bool IsSafeProfileId(std::string_view id);
    // The picture's address, empty when there is no service address set or
    // the id is not plain.
    static std::string ProfilePictureUrl(std::string_view id);
    // The shop at a section (the buy buttons); the shop fills this.
    static inline std::function<void(int section)> openShopSection;
    // The subscription management popup; its owner fills this.
    static inline std::function<void()> openSubscriptionManage;
    // The home screen (the main menu) sits above the stack and fills these
    // when it wakes: ShowHome opens it when the stack has run empty, and
    // RefreshHome updates its play panel, if it is up, whenever a screen
    // comes to the top.
    static inline std::function<void()> ShowHome;
    static inline std::function<void()> RefreshHome;

    // Registers the screen of class T for ShowMenuOf<Key> and HideMenuOf<Key>
    // (Key is T unless a stand-in takes the place of a screen not built yet).
    template <class Key, class T = Key>
    static void RegisterMenu();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Clears the class-wide state (tests start afresh).
    static void ResetForTests();

  private:
    // Tells screen classes apart by a per-class address, which needs only the
    // class's declaration.
    template <class T>
    struct Key {
        static constexpr char id = 0;
    };
    struct Registered {
        std::function<bool()> show, hide, shown;
    };
    static MenuScreen* FindIn(engine::GameObject* root, bool (*match)(MenuScreen*));
    static void BindHooks(MenuScreen* screen);
    static bool Push(MenuScreen* screen);
    static void Remove(MenuScreen* screen);
    // Forgets the entries of screens that were destroyed.
    static void DropDestroyed();
    static engine::Routine DelayRoutine(float seconds, std::function<void()> action);
    static engine::Routine VipGradientRoutine(engine::Ref<engine::Label> label);

    static inline engine::Ref<MenuController> instance_;
    static inline OnBackButtonPress backOverride_;
    static inline const void* backOverrideOwner_ = nullptr;
    static inline std::unordered_map<const void*, Registered> registered_;
};

template <class T>
T* MenuController::GetMenu() {
    if (T* t = MenuBase<T>::instance()) {
        // A screen that stored itself before its first lookup still gets its hooks.
        if (!t->settings.onEnter) BindHooks(t);
        return t;
    }
    auto* mc = instance();
    if (!mc || !mc->menuContainer) return nullptr;
    T* t = mc->menuContainer->GetComponentInChildren<T>(true);
    if (!t) return nullptr;
    BindHooks(t);
    MenuBase<T>::SetInstance(t);
    return t;
}

template <class T>
T* MenuController::ShowMenu() {
    T* t = GetMenu<T>();
    if (!t) return nullptr;
    if (t->gameObject()->activeInHierarchy()) return t;
    if (!instance()) return nullptr;
    return Push(t) ? t : nullptr;
}

template <class T>
T* MenuController::HideMenu() {
    T* t = GetMenu<T>();
    if (!t) return nullptr;
    Remove(t);
    return t;
}

template <class T>
bool MenuController::IsShown() {
    T* t = GetMenu<T>();
    if (!t || !t->gameObject()->activeInHierarchy() || !instance()) return false;
    for (auto& v : instance()->visibleMenus)
        if (v.menu == t) return true;
    return false;
}

template <class Key, class T>
void MenuController::RegisterMenu() {
    registered_[&MenuController::Key<Key>::id] =
        Registered{[] { return ShowMenu<T>() != nullptr; }, [] { return HideMenu<T>() != nullptr; },
                   [] { return IsShown<T>(); }};
}

template <class T>
bool MenuController::ShowMenuOf() {
    auto it = registered_.find(&Key<T>::id);
    return it != registered_.end() && it->second.show();
}

template <class T>
bool MenuController::HideMenuOf() {
    auto it = registered_.find(&Key<T>::id);
    return it != registered_.end() && it->second.hide();
}

template <class T>
bool MenuController::IsShownOf() {
    auto it = registered_.find(&Key<T>::id);
    return it != registered_.end() && it->second.shown();
}

}  // namespace game
