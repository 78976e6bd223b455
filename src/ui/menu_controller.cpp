/*
 * Runs the stack of menu screens held in visibleMenus, whose last entry is the top. Push, Remove
 * and HideNewestMenu change the stack and hand over to ApplyNewestMenuSettings, which sets up the
 * display for the top screen and finally runs its enter hook. Static methods reach the live
 * controller through instance(), which Awake sets, and check for a missing one. Update drops
 * destroyed entries, then handles the back key, then opens the home screen if the stack is empty.
 * Coroutines carry the delays, the label gradient and the profile pictures.
 */
#include "ui/menu_controller.h"

#include <algorithm>
#include <cmath>

#include "core/player_data_manager.h"
#include "engine/input/input.h"
#include "engine/localization.h"
#include "engine/log.h"
#include "engine/net/http_client.h"
#include "engine/render/texture.h"
#include "engine/settings.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "ui/animated_currency_controller.h"
#include "ui/count_text.h"
#include "ui/country_code.h"

namespace game {

namespace {
void SetActive(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (obj) obj->SetActive(on);
}
template <class C>
void SetActiveOf(C* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}
template <class C>
void SetActiveOf(const engine::Ref<C>& c, bool on) {
    SetActiveOf(c.get(), on);
}
}  // namespace

engine::Canvas* MenuController::MainCanvas() {
    auto* mc = instance();
    return mc ? mc->mainCanvas.get() : nullptr;
}

void MenuController::SetBackButtonOverride(OnBackButtonPress action, const void* owner) {
    backOverride_ = std::move(action);
    // Tests the stored action, since the argument has been moved from. An empty action clears the
    // owner too, so no owner stays registered without an action.
    backOverrideOwner_ = backOverride_ ? owner : nullptr;
}

void MenuController::ClearBackButtonOverride(const void* owner) {
    if (backOverrideOwner_ != owner) return;
    backOverride_ = nullptr;
    backOverrideOwner_ = nullptr;
}

// Routes the settings' hooks to the screen's virtual OnEnter and OnLeave. A filled onEnter also
// marks the screen as bound: GetMenu and HideMenuByName call this only while it is empty.
void MenuController::BindHooks(MenuScreen* screen) {
    engine::Ref<MenuScreen> ref(screen);
    screen->settings.onEnter = [ref] {
        if (auto* s = ref.get()) s->OnEnter();
    };
    screen->settings.onLeave = [ref] {
        if (auto* s = ref.get()) s->OnLeave();
    };
}

// The old top's leave hook runs before the new screen is activated, and the new one's enter hook
// runs last, from ApplyNewestMenuSettings. Duplicates are not checked here: ShowMenu returns early
// for a screen already active in the hierarchy.
bool MenuController::Push(MenuScreen* screen) {
    auto* mc = instance();
    if (!mc) return false;
    if (!mc->visibleMenus.empty()) {
        auto& top = mc->visibleMenus.back();
        if (top.menuSettings() && top.menuSettings()->onLeave) top.menuSettings()->onLeave();
    }
    screen->gameObject()->SetActive(true);
    mc->visibleMenus.push_back({screen->gameObject(), screen});
    ApplyNewestMenuSettings();
    return true;
}

// Hides the screen even when it is not on the stack or there is no controller. The remaining top
// is then applied again, so its enter hook runs also when the removed screen lay beneath it.
void MenuController::Remove(MenuScreen* screen) {
    if (screen->settings.onLeave) screen->settings.onLeave();
    screen->gameObject()->SetActive(false);
    auto* mc = instance();
    if (!mc) return;
    auto& v = mc->visibleMenus;
    for (auto it = v.rbegin(); it != v.rend(); ++it) {
        if (it->gameObject == screen->gameObject()) {
            // A reverse iterator's base() is one past the element it refers to, so it is advanced
            // first. For the last of three entries, it.base() is end() and std::next(it).base() is
            // index 2.
            v.erase(std::next(it).base());
            break;
        }
    }
    ApplyNewestMenuSettings();
}

void MenuController::HideNewestMenu() {
    auto* mc = instance();
    if (!mc || mc->visibleMenus.empty()) return;
    // A copy, because the leave hook may push or remove screens and so invalidate a reference into
    // the vector.
    VisibleMenu top = mc->visibleMenus.back();
    if (top.menuSettings() && top.menuSettings()->onLeave) top.menuSettings()->onLeave();
    if (top.gameObject) top.gameObject->SetActive(false);
    // The hooks may have changed the stack; drop the entry we closed.
    auto& v = mc->visibleMenus;
    for (auto it = v.rbegin(); it != v.rend(); ++it) {
        if (it->gameObject == top.gameObject) {
            v.erase(std::next(it).base());
            break;
        }
    }
    AnimatedCurrencyController::CancelAllAnimations();
    ApplyNewestMenuSettings();
}

void MenuController::HideMenuByName(std::string_view name) {
    auto* mc = instance();
    if (!mc || !mc->menuContainer) return;
    // Looks at the container's direct children only; a child with the right name but no MenuScreen
    // is passed over.
    for (auto& child : mc->menuContainer->children())
        if (child->name() == name)
            if (auto* screen = child->GetComponent<MenuScreen>()) {
                // As HideMenu<T> would: its leave hook runs even on a first lookup.
                if (!screen->settings.onEnter) BindHooks(screen);
                Remove(screen);
                return;
            }
}

int32_t MenuController::GetHighestSortingOrder() {
    int32_t best = 0;
    if (auto* mc = instance()) {
        for (auto& v : mc->visibleMenus) {
            auto* c = v.gameObject ? v.gameObject->GetComponent<engine::Canvas>() : nullptr;
            if (c) best = std::max(best, c->sortingOrder());
        }
    }
    // Two above the highest order leaves the slot between free for the dimmer. With stacked
    // canvases at 5 and 7 the result is 9, and the dimmer takes 8. The top screen's own order is
    // part of the maximum.
    return best + 2;
}

// An entry goes when either reference has emptied. menuSettings() answers null for a lost screen,
// so ApplyNewestMenuSettings calls this before it dereferences the result.
void MenuController::DropDestroyed() {
    if (auto* mc = instance())
        std::erase_if(mc->visibleMenus,
                      [](const VisibleMenu& v) { return !v.menu || !v.gameObject; });
}

void MenuController::ApplyNewestMenuSettings() {
    DropDestroyed();
    auto* mc = instance();
    // An empty stack leaves the display as it was; Update calls ShowHome for that case.
    if (!mc || mc->visibleMenus.empty()) return;
    VisibleMenu top = mc->visibleMenus.back();
    const MenuSettings& s = *top.menuSettings();
    auto* canvas = top.gameObject->GetComponent<engine::Canvas>();
    int32_t order = GetHighestSortingOrder();
    if (canvas) {
        canvas->SetOverrideSorting(true);
        canvas->SetSortingOrder(order);
    }
    SetActive(mc->bg, s.useBg);
    SetActive(mc->sideMenu, s.showSideMenu);
    SetActive(mc->otherMenu, s.showSideMenu);
    if (mc->sideMenu) {
        if (auto* g = mc->sideMenu->GetComponent<engine::CanvasGroup>()) {
            // Enabled first, so that a side menu dimmed under the previous top works again when
            // this screen does not dim it.
            g->SetInteractable(true);
            if (s.dimSideMenu) g->SetInteractable(false);
        }
    }
    if (mc->popupDimmer) {
        mc->popupDimmer->SetActive(s.useDimmer);
        if (auto* dc = mc->popupDimmer->GetComponent<engine::Canvas>()) {
            dc->SetOverrideSorting(true);
            dc->SetSortingOrder((canvas ? canvas->sortingOrder() : order) - 1);
        }
        if (auto* img = mc->popupDimmer->GetComponent<engine::Image>())
            img->SetColor(s.dimmerColor);
    }
    SetTopMenu(s.showTopCurrencies, s.showTopCurrencyButtons, s.showTopExitButton, s.showTopSubInfo,
               s.showTopBackground, s.showTopChests);
    auto& v = mc->visibleMenus;
    // Lower screens lose touch, and their alpha only if the top asks for it. A screen hidden this
    // way gets its alpha back below, once it is the top itself.
    for (size_t i = 0; i + 1 < v.size(); ++i) {
        auto* g = v[i].gameObject ? v[i].gameObject->GetComponent<engine::CanvasGroup>() : nullptr;
        if (!g) continue;
        g->SetInteractable(false);
        if (s.hidePrev) g->SetAlpha(0);
    }
    // With A, B and C stacked, this hides B and leaves A's alpha alone. The size test also keeps
    // the unsigned subtraction from wrapping.
    if (s.hideOnlyPrev && v.size() >= 2) {
        if (auto* g = v[v.size() - 2].gameObject->GetComponent<engine::CanvasGroup>())
            g->SetAlpha(0);
    }
    if (auto* g = top.gameObject->GetComponent<engine::CanvasGroup>()) {
        g->SetInteractable(true);
        g->SetAlpha(1);
    }
    if (RefreshHome) RefreshHome();
    if (mc->mainCanvas) mc->mainCanvas->SetPixelPerfect(s.pixelPerfect);
    // Runs last because the hook may push or hide a screen, and that nested call applies its own
    // settings; a step placed after it would overwrite the newer top's display with this one's.
    if (s.onEnter) s.onEnter();
}

// The parameters are taken by value so that the coroutine's frame keeps them through the wait,
// when the caller's own may be gone.
engine::Routine MenuController::DelayRoutine(float seconds, std::function<void()> action) {
    co_await engine::WaitForSeconds(seconds);
    if (action) action();
}

void MenuController::Delay(float seconds, std::function<void()> action) {
    auto* mc = instance();
    if (!mc) return;
    mc->StartCoroutine(DelayRoutine(seconds, std::move(action)));
}

void MenuController::HandleBackButton() {
    auto* mc = instance();
    if (!mc) return;
    // An override comes first, whatever the stack holds. The fallback needs exactly one stacked
    // screen and a listener; otherwise the newest screen is closed, which does nothing on an empty
    // stack.
    if (backOverride_) {
        auto action = backOverride_;  // it may replace itself
        action();
    } else if (mc->visibleMenus.size() == 1 && backButtonFallbackAction.Count() > 0) {
        backButtonFallbackAction.Invoke();
    } else {
        HideNewestMenu();
    }
}

// ---- top bar

void MenuController::SetTopMenu(bool currenciesEnabled, bool currencyButtonsEnabled,
                                bool exitButtonEnabled, bool subContainerEnabled, bool bgEnabled,
                                bool chestsEnabled) {
    auto* mc = instance();
    if (!mc) return;
    if (currenciesEnabled) UpdateTopMenu();
    SetActiveOf(mc->topTotalCoinsText, currenciesEnabled);
    SetActiveOf(mc->topTotalCoinsImage, currenciesEnabled);
    SetActiveOf(mc->topTotalGemsText, currenciesEnabled);
    SetActiveOf(mc->topTotalGemsImage, currenciesEnabled);
    // A counter's group holds its back plate and its buy button too.
    for (const auto& t : {mc->topTotalCoinsText, mc->topTotalGemsText})
        if (engine::Transform* group = t ? t->transform().parent() : nullptr)
            group->gameObject()->SetActive(currenciesEnabled || currencyButtonsEnabled);
    if (mc->exitButton) {
        if (auto* p = mc->exitButton->gameObject()->transform().parent())
            p->gameObject()->SetActive(exitButtonEnabled);
    }
    SetActive(mc->topSubInfoContainer, subContainerEnabled);
    UpdateSubscriptionStatus();
    SetActiveCurrencyButtons(currencyButtonsEnabled);
    SetActive(mc->topTotalChestsContainer, chestsEnabled);
    SetActive(mc->topMenuBg, bgEnabled);
}

void MenuController::UpdateTopMenu() {
    auto* mc = instance();
    if (!mc) return;
    if (mc->topTotalCoinsText) mc->topTotalCoinsText->Init(PlayerDataManager::GetCoins(), 0);
    if (mc->topTotalGemsText) mc->topTotalGemsText->Init(PlayerDataManager::GetGems(), 0);
    if (mc->topTotalChestsText) {
        int chests = 0;
        for (auto t : {ChestProgressionType::Pvp, ChestProgressionType::Adventure}) {
            // Each track is floored before adding, so part chests never combine: 2.75 and 0.5 give
            // 2 + 0 = 2, and 0.6 on both gives 0.
            float r = PlayerDataManager::GetChestProgressPercentage(t);
            // An unconfigured track reads as no chest rather than a bogus count.
            if (std::isfinite(r) && r > 0) chests += int(std::floor(r));
        }
        mc->topTotalChestsText->Init(chests, 0);
    }
}

void MenuController::UpdateSubscriptionStatus() {
    auto* mc = instance();
    if (mc && mc->topSubStatusText)
        mc->topSubStatusText->SetText(engine::Localization::Get("Active"));
}

void MenuController::SetActiveCurrencyButtons(bool active) {
    auto* mc = instance();
    if (!mc) return;
    SetActiveOf(mc->topBuyGemsButton, active);
    SetActiveOf(mc->topBuyCoinsButton, active);
}

namespace {
// Turns a target's position into fractions of the canvas's pixel size: (960, 270) on 1920 x 1080
// gives (0.5, 0.25). The lower bound of 1 keeps a canvas without a size from causing a division by
// zero.
engine::Vector3 ViewportOf(engine::GameObject* target) {
    auto* canvas = MenuController::MainCanvas();
    if (!target || !canvas) return {};
    engine::Vector2 p;
    if (auto* rt = target->GetComponent<engine::RectTransform>())
        p = rt->position();
    else
        p = {target->transform().position().x, target->transform().position().y};
    float w = float(std::max(1, canvas->pixelWidth())),
          h = float(std::max(1, canvas->pixelHeight()));
    return {p.x / w, p.y / h, 0};
}
}  // namespace

engine::Vector3 MenuController::TotalCoinsPositionViewport() {
    auto* mc = instance();
    return ViewportOf(mc ? mc->topTotalCoinsTarget.get() : nullptr);
}

engine::Vector3 MenuController::TotalGemsPositionViewport() {
    auto* mc = instance();
    return ViewportOf(mc ? mc->topTotalGemsTarget.get() : nullptr);
}

// Scales `from` as ViewportOf does, so both ends of the flight share one coordinate system. A
// currency other than gems or coins does nothing.
void MenuController::AnimateCurrency(CurrencyType currency, int amount, engine::Vector3 from,
                                     int stackSize) {
    auto* mc = instance();
    auto* canvas = MainCanvas();
    if (!mc || !canvas) return;
    float w = float(std::max(1, canvas->pixelWidth())),
          h = float(std::max(1, canvas->pixelHeight()));
    engine::Vector3 fromViewport{from.x / w, from.y / h, 0};
    // The callbacks run as icons land, when the controller may be gone, so they hold a reference
    // they can test rather than the raw pointer.
    engine::Ref<MenuController> ref(mc);
    if (currency == CurrencyType::Gems) {
        AnimatedCurrencyController::AnimateGems(amount, fromViewport, TotalGemsPositionViewport(),
                                                stackSize, nullptr, [ref](int v) {
                                                    if (ref && ref->topTotalGemsText)
                                                        ref->topTotalGemsText->Tick(v);
                                                });
    } else if (currency == CurrencyType::Coins) {
        AnimatedCurrencyController::AnimateCoins(
            amount, fromViewport, TotalCoinsPositionViewport(), stackSize, nullptr,
            [ref](int v) {
                if (ref && ref->topTotalCoinsText) ref->topTotalCoinsText->Tick(v);
            },
            true);
    }
}

// Fades the four corner colours through two phases of one second each, over and over until the
// label or its gradient is gone. Halfway through phase 0, `a` is 0.5 and topLeft, going from G to
// W, has a green of about 0.78. Unscaled time keeps it moving at time scale 0.
engine::Routine MenuController::VipGradientRoutine(engine::Ref<engine::Label> label) {
    const engine::Color P{1, 1, 0.5529412f, 1}, W{1, 1, 1, 1}, G{1, 0.5529412f, 0.15294118f, 1};
    constexpr float kHalf = 1.0f;
    if (!label) co_return;
    auto* grad = label->gameObject()->GetComponent<engine::VertexGradient>();
    if (!grad) grad = label->gameObject()->AddComponent<engine::VertexGradient>();
    engine::Ref<engine::VertexGradient> g(grad);
    co_await engine::NextFrame();
    if (!label) co_return;
    label->SetResizeTextForBestFit(false);
    auto lerp = [](engine::Color a, engine::Color b, float t) {
        return engine::Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                             a.a + (b.a - a.a) * t};
    };
    for (;;) {
        for (int phase = 0; phase < 2; ++phase) {
            for (float t = 0; t < kHalf; t += engine::Time::unscaledDeltaTime()) {
                if (!label || !g) co_return;
                float a = t / kHalf;
                if (phase == 0) {
                    g->topLeft = lerp(G, W, a);
                    g->topRight = lerp(P, G, a);
                    g->bottomLeft = lerp(W, G, a);
                    g->bottomRight = lerp(G, W, a);
                } else {
                    g->topLeft = lerp(W, G, a);
                    g->topRight = lerp(G, W, a);
                    g->bottomLeft = lerp(G, P, a);
                    g->bottomRight = lerp(W, G, a);
                }
                co_await engine::NextFrame();
            }
        }
    }
}

void MenuController::AnimateVipGradient(engine::Label* label, engine::Component* runner) {
    if (!label || !runner) return;
    runner->StartCoroutine(VipGradientRoutine(engine::Ref<engine::Label>(label)));
}

void MenuController::SetCountryFlag(std::string_view countryCode, engine::Image* image) {
    auto* mc = instance();
    if (!image || !mc) return;
    // An empty code becomes -1, which fails the range test below and ends in unknownFlag, as does
    // an index past the flags or an entry without a sprite.
    int value = countryCode.empty() ? -1 : CountryCodeIndex(countryCode);
    if (value >= 0 && value < int(mc->flags.size()) && mc->flags[value].sprite)
        image->SetSprite(mc->flags[value].sprite);
    else
        image->SetSprite(mc->unknownFlag);
}

// The id becomes a path segment in ProfilePictureUrl, so "/", "?" and "%" are refused, as are "."
// and "..", which would be read as path steps. "user_1.b" passes and "a/b" fails.
bool MenuController::IsSafeProfileId(std::string_view id) {
    if (id.empty() || id.size() > 64 || id == "." || id == "..") return false;
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string MenuController::ProfilePictureUrl(std::string_view id) {
    if (!IsSafeProfileId(id)) return {};
    std::string base = engine::Settings::GetString("social.profilePictureBaseUrl", "");
    if (base.empty()) return {};
    // A base ending in "/v1" and the id 42 give "/v1/42/picture?type=square"; a base that already
    // ends in a slash gets no second one.
    if (base.back() != '/') base += '/';
    return base + engine::HttpClient::Escape(id) + "/picture?type=square";
}

// The default picture is set only for an empty or refused id. A missing service address, a failed
// request or a body that does not decode leaves the image as it was. The image is tested again
// after the wait, since it may be destroyed meanwhile.
engine::Routine MenuController::SetFacebookProfilePhoto(std::string facebookId,
                                                        engine::Ref<engine::RawImage> image) {
    if (facebookId.empty() || !IsSafeProfileId(facebookId)) {
        if (!facebookId.empty()) engine::Log::Warning("Profile picture: id refused");
        auto* mc = instance();
        if (image && mc) image->SetTexture(mc->defaultProfilePicture);
        co_return;
    }
    std::string url = ProfilePictureUrl(facebookId);
    if (url.empty()) co_return;
    engine::HttpRequest req;
    req.url = url;
    req.timeoutSeconds = 30;
    engine::HttpOperation op = engine::HttpClient::Send(req);
    while (!op.isDone()) co_await engine::NextFrame();
    const auto& res = op.response();
    if (!res.ok || !image) co_return;
    auto tex = engine::Texture::Decode(res.body, 1024, "profile:" + facebookId);
    if (!tex) co_return;
    image->SetTexture(tex);
    image->gameObject()->SetActive(true);
}

// ---- life cycle

void MenuController::Awake() {
    instance_ = this;
    visibleMenus.clear();
    // openShopSection is read at the click, not here, so the shop may fill it after this
    // controller wakes.
    auto shop = [](int section) {
        if (openShopSection)
            openShopSection(section);
        else
            engine::Log::Warning("MenuController: no shop to open");
    };
    if (topBuyGemsButton) topBuyGemsButton->onClick.AddListener([shop] { shop(4); });
    if (topBuyCoinsButton) topBuyCoinsButton->onClick.AddListener([shop] { shop(5); });
    if (topBuyChestsButton) topBuyChestsButton->onClick.AddListener([shop] { shop(3); });
}

void MenuController::Start() {
    if (exitButton) exitButton->onClick.AddListener([] { HideNewestMenu(); });
    if (topSubManageButton)
        topSubManageButton->onClick.AddListener([] {
            if (openSubscriptionManage) openSubscriptionManage();
        });
    if (topSubVipText) AnimateVipGradient(topSubVipText.get(), this);
}

void MenuController::Update() {
    // A screen destroyed while stacked leaves no entry behind for the steps below.
    DropDestroyed();
    // Escape, or a controller's B or Back button.
    if (engine::Input::backPressed()) HandleBackButton();
    // Follows the back key's work, so closing the last screen opens the home screen in the same
    // Update.
    if (visibleMenus.empty() && ShowHome) ShowHome();
}

// A controller that woke later has already replaced the instance, and the older one's destruction
// must not clear it.
void MenuController::OnDestroy() {
    if (instance_.get() == this) instance_.Reset();
}

// Afterwards ShowMenuOf, HideMenuOf and IsShownOf answer false until screens are registered again.
void MenuController::ResetForTests() {
    instance_.Reset();
    backOverride_ = nullptr;
    backOverrideOwner_ = nullptr;
    backButtonFallbackAction.Clear();
    registered_.clear();
    openShopSection = nullptr;
    openSubscriptionManage = nullptr;
}

}  // namespace game
