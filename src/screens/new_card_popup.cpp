/*
 * Plays the full-screen tank reveal on parts that BuildNewCardPopup creates once. A caller shows
 * the menu and then calls Init, which picks the picture, texts and colours, shrinks the parts to
 * nothing and starts AnimationRoutine. That routine staggers a Grow for the picture, the name and
 * the line below, and FinishAnimation puts them in their end state. Update turns a tap into either
 * an early finish or a hide, depending on animationDone. OnDisable completes a reveal still
 * running, restores the backdrop and notifies the chest popup.
 */
#include "screens/new_card_popup.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "core/player_data_manager.h"
#include "core/variables.h"
#include "engine/input/input.h"
#include "engine/localization.h"
#include "engine/log.h"
#include "engine/render/art.h"
#include "engine/time.h"
#include "engine/tween/ease.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "screens/chest_popup.h"
#include "screens/garage_menu.h"
#include "screens/reward_burst.h"
#include "ui/audio_manager.h"
#include "ui/display_effects.h"
#include "ui/menu_builders.h"
#include "ui/menu_controller.h"
#include "ui/show.h"

namespace game {

using engine::Color;
using engine::Vector2;

namespace {

constexpr float kStep = 0.33f;
// Serves both as the length of the fade and as the delay between one part's start and the next, so
// changing it alters both.
constexpr float kFade = 0.1f;

engine::RectTransform* RectOf(const engine::Ref<engine::Label>& label) {
    return label ? label->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
}

void SetScale(engine::Component* c, float s) {
    if (c) c->transform().SetLocalScale({s, s, 1});
}

// The tank number of an id such as "tank7"; 0 when it is not one.
int TankNumber(const std::string& id) {
    // "tank7" gives 7, and so does a bare "7". "tank", "tank7b", "tank-3" and a number too large
    // for int all give 0, so a result is never negative and can index a vector.
    std::string_view digits(id);
    if (digits.starts_with("tank")) digits.remove_prefix(4);
    int n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc{} || end != digits.data() + digits.size() || n < 0) return 0;
    return n;
}

float EaseIn(float t, float duration) {
    // The clamp holds the curve at its end once t passes the duration.
    return engine::Easing::Evaluate(engine::Ease::easeInExpo, std::min(t / duration, 1.0f));
}

}  // namespace

bool RevealTapped() {
    using engine::Input;
    return Input::pointerUp() || Input::GetKeyDown(engine::KeyCode::Space) ||
           Input::GetKeyDown(engine::KeyCode::Return) ||
           Input::GetButtonDown(engine::GamepadButton::A);
}

void NewCardPopup::Init(const Collectible& card) {
    // Update ignores taps during this frame.
    shownFrame_ = engine::Time::frameCount();
    if (card.cardType == CardType::TankCard) {
        const int number = TankNumber(card.id);
        if (number >= static_cast<int>(tankImageContainers.size()))
            engine::Log::Warningf("NewCardPopup: no picture of tank \"{}\"", card.id);
        // Goes through all the holders, not just the wanted one, so the picture of an earlier
        // reveal is switched off. Slots without a tank are empty and skipped.
        for (int i = 0; i < static_cast<int>(tankImageContainers.size()); ++i) {
            const auto& holder = tankImageContainers[i];
            if (!holder) continue;
            holder->SetActive(i == number);
            if (i == number) cardImage = holder->GetComponent<engine::Image>();
        }
    }
    animationDone = false;
    SetScale(cardImage.get(), 0);
    // Saves where the label belongs before moving it to the centre of its anchor, from where Grow
    // brings it back. The label must be at its resting place when Init runs, or the moved position
    // would be saved as the original; FinishAnimation restores it for the next reveal.
    auto place = [](const engine::Ref<engine::Label>& label, Vector2& original,
                    const std::string& text) {
        auto* rt = RectOf(label);
        if (!rt) return;
        original = rt->anchoredPosition();
        SetScale(label.get(), 0);
        rt->SetAnchoredPosition({0, 0});
        label->SetText(text);
    };
    place(headerText, headerOriginalPos, engine::Localization::Get(card.name));
    place(footerText, footerOriginalPos, engine::Localization::Get("UnlockedNewTank"));
    // The first entry of the card's rarity wins. Without a match the backdrop keeps its colour and
    // the shine is not switched on.
    for (const BackgroundOptions& o : backgroundOptions) {
        if (o.rarity != card.rarity) continue;
        if (backgroundImage) backgroundImage->SetColor(o.background);
        Show(shine, true);
        if (shine) shine->SetColor(o.shine);
        break;
    }
    if (shineParticles) shineParticles->Play();
    StartCoroutine(AnimationRoutine(this));
}

void NewCardPopup::FinishAnimation() {
    // Stops the Grow routines first, so none can overwrite the end state set below.
    // AnimationRoutine also ends through here, as its last step.
    StopAllCoroutines();
    if (cardImage) {
        SetScale(cardImage.get(), 1);
        cardImage->SetColor(Color::white());
    }
    auto settle = [](const engine::Ref<engine::Label>& label, Vector2 original) {
        auto* rt = RectOf(label);
        if (!rt) return;
        rt->SetAnchoredPosition(original);
        SetScale(label.get(), 1);
        label->SetColor(Color::white());
    };
    settle(headerText, headerOriginalPos);
    settle(footerText, footerOriginalPos);
    animationDone = true;
}

engine::Routine NewCardPopup::Grow(engine::Ref<engine::Graphic> part, Vector2 to, bool move) {
    engine::RectTransform* rt =
        part ? part->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    // The values are applied before the time check, so the last pass draws the part at exactly
    // full size and position. The part is tested again after every wait because it may be gone by
    // then.
    for (float t = 0;; t += engine::Time::deltaTime()) {
        if (!part) co_return;
        const float done = std::min(t, kStep);
        SetScale(part.get(), EaseIn(done, kStep));
        // The fade ends well before the growth: at 0.1 s the part is opaque, but only about 30%
        // through its 0.33 s of growing.
        part->SetColor({1, 1, 1, EaseIn(std::min(t, kFade), kFade)});
        if (move && rt) rt->SetAnchoredPosition(Vector2::Lerp({0, 0}, to, EaseIn(done, kStep)));
        if (t >= kStep) co_return;
        co_await engine::NextFrame();
    }
}

engine::Routine NewCardPopup::AnimationRoutine(engine::Ref<NewCardPopup> self) {
    if (auto* mc = MenuController::instance())
        mc->StartCoroutine(AudioManager::FadeMusicForSound("newTankReveal"));
    // The picture, then the name, then the line under it, each starting
    // while the one before still grows.
    self->StartCoroutine(Grow(self->cardImage.get(), {}, false));
    co_await engine::WaitForSeconds(kFade);
    if (!self) co_return;
    self->StartCoroutine(Grow(self->headerText.get(), self->headerOriginalPos, true));
    co_await engine::WaitForSeconds(kFade);
    if (!self) co_return;
    self->StartCoroutine(Grow(self->footerText.get(), self->footerOriginalPos, true));
    // The starts fall at about 0, 0.1 and 0.2 s, so waiting one full step more lets the footer
    // finish at about 0.53 s.
    co_await engine::WaitForSeconds(kStep);
    if (self) self->FinishAnimation();
}

void NewCardPopup::Update() {
    if (engine::Time::frameCount() == shownFrame_ || !RevealTapped()) return;
    // FinishAnimation sets animationDone, so a tap that cuts the animation short leaves the popup
    // open and the following one hides it.
    if (animationDone)
        MenuController::HideMenu<NewCardPopup>();
    else
        FinishAnimation();
}

void NewCardPopup::OnDisable() {
    // Until BuildNewCardPopup has set wired_, a disable is not the end of a reveal and must not
    // reach the chest.
    if (!wired_) return;
    if (!animationDone) FinishAnimation();
    if (backgroundImage) backgroundImage->SetColor(defaultBackground);
    Show(shine, false);
    // Comes last, so the labels and colours are already at rest if the chest goes on to another
    // reveal.
    if (ChestPopup* chest = MenuController::GetMenu<ChestPopup>()) chest->OnNewCardRewarded();
}

// ---- layout

NewCardPopup* BuildNewCardPopup(engine::UiNode container) {
    using engine::TextAnchor;
    using engine::UiNode;
    namespace anchor = engine::anchor;
    MenuSettings s;
    s.useDimmer = true;
    s.dimmerColor = {0, 0, 0, 0.8f};
    UiNode screen(nullptr);
    auto* p = menu::MakeScreen<NewCardPopup>(container, "NewCardPopup", s, &screen);
    UiNode bg = screen.AddImage("Background", menu::Spr("reveal_backdrop")).Stretch();
    p->backgroundImage = bg.Get<engine::Image>();
    UiNode shine = screen.AddImage("Shine", menu::Spr("reveal_rays")).Pos(0, 40).Size(1300, 1300);
    shine.RaycastTarget(false).Active(false);
    shine.object()->AddComponent<ConstantRotation>()->rotation = 12;
    p->shine = shine.Get<engine::Image>();
    p->shineParticles = BuildRewardBurst(screen, "Sparkles", {1, 0.95f, 0.7f, 1}, 18);
    // Init looks these up by rarity: the first colour tints the backdrop, the second the rays,
    // whose alpha rises from 0.16 to 0.28.
    p->backgroundOptions = {
        {Rarity::Lite, {0.36f, 0.42f, 0.5f, 1}, {1, 1, 1, 0.16f}},
        {Rarity::Common, {0.24f, 0.46f, 0.3f, 1}, {0.85f, 1, 0.8f, 0.2f}},
        {Rarity::Rare, {0.2f, 0.34f, 0.62f, 1}, {0.75f, 0.88f, 1, 0.24f}},
        {Rarity::Epic, {0.4f, 0.22f, 0.58f, 1}, {1, 0.85f, 0.5f, 0.28f}},
    };
    p->defaultBackground = Color::white();
    const Variables& config = PlayerDataManager::Config();
    UiNode pictures = screen.AddPanel("Tanks").Pos(0, 60).Size(760, 520);
    int highest = -1;
    for (const Tank& t : config.tanks) highest = std::max(highest, TankNumber(t.id));
    // Sized by the highest number, not by the count, since Init indexes by tank number. Tanks 1, 2
    // and 7 give 8 slots, with 0 and 3 to 6 left empty; no tanks at all give -1 + 1 = 0 slots.
    p->tankImageContainers.assign(static_cast<size_t>(highest + 1), {});
    for (const Tank& t : config.tanks) {
        const int n = TankNumber(t.id);
        // The first skin's preview stands for the tank; one without skins falls back to its card
        // picture.
        std::string sprite = t.tankSkins.empty() ? t.card : t.tankSkins[0].uiPreview;
        UiNode img =
            pictures.AddImage("Tank" + std::to_string(n), menu::Spr(sprite.c_str())).Stretch();
        // Stays hidden until Init activates the holder with the card's number.
        img.RaycastTarget(false).Active(false);
        p->tankImageContainers[static_cast<size_t>(n)] = img.object();
    }
    UiNode header = screen.AddText("Header", "", 96)
                        .Anchor(anchor::Top)
                        .Pos(0, -150)
                        .Size(1400, 130)
                        .Align(TextAnchor::MiddleCenter)
                        .Bold()
                        .RaycastTarget(false);
    p->headerText = header.Get<engine::Label>();
    UiNode footer = screen.AddText("Footer", "", 56)
                        .Anchor(anchor::Bottom)
                        .Pos(0, 170)
                        .Size(1400, 90)
                        .Align(TextAnchor::MiddleCenter)
                        .Bold()
                        .BestFit(28, 56)
                        .RaycastTarget(false);
    p->footerText = footer.Get<engine::Label>();
    p->wired_ = true;
    // The garage's unlock reveals its tank here too.
    GarageMenu::showNewTankPopup = [](const Tank& tank) {
        if (NewCardPopup* reveal = MenuController::ShowMenu<NewCardPopup>()) reveal->Init(tank);
    };
    return p;
}

}  // namespace game
