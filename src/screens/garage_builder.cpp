// The garage's layout and its preview world: the camera, one backdrop per
// level, the slider with a platform, a floor and a preview body per garage
// position, and the panels over it (stats and card on the left, skins and
// booster on the right, Play and the level-up controls in the middle).
#include <algorithm>
#include <array>
#include <string>

#include "battle/level_blueprint.h"
#include "core/player_data_manager.h"
#include "core/variables.h"
#include "engine/log.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "engine/ui/rect_transform.h"
#include "screens/garage_menu.h"
#include "ui/menu_builders.h"
#include "ui/ui_helpers.h"
#include "vehicles/tank_container.h"
#include "vehicles/vehicle_builder.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using engine::UiNode;
using engine::Vector2;
using engine::Vector3;
namespace anchor = engine::anchor;
using menu::Spr;
using menu::Term;

namespace {

// The preview world sits far below any battle, so no other camera sees it.
constexpr Vector3 kWorldOrigin{0, -400, 0};
// Half the height of the view: the camera sees 6.4 units from bottom to top, and 3.2 * 16 / 9,
// about 5.7, to either side at 16:9.
constexpr float kCameraSize = 3.2f;
// Height of the floor's upper surface relative to the slider. The platforms, the collider, the
// backdrop's ground and the standing height of the bodies are all derived from it.
constexpr float kFloorTop = -0.62f;
// A little more than the 5.7 units seen to either side at 16:9, so the ground reaches past the
// edges of the view.
constexpr float kViewHalfWidth = 6.2f;
constexpr int kCameraDepth = 50;

const Color kPanelText{0.96f, 0.95f, 0.9f, 1};
const Color kDim{0.75f, 0.78f, 0.82f, 1};

// The battle's background camera shows half of 12 units times 9/16 high; the
// level backdrops are drawn at the garage camera's scale of that view.
constexpr float kBackdropScale = kCameraSize / 6.75f;

// The position and scale are local to the parent, so under a scaled backdrop root they are in that
// root's larger units. The sprite goes to the Background layer; a caller that wants another one
// sets it afterwards.
engine::SpriteRenderer* WorldSprite(GameObject* parent, const std::string& name,
                                    const std::string& sprite, Vector3 at, Vector2 scale,
                                    int order) {
    auto* o = GameObject::Create(name, parent);
    o->transform().SetLocalPosition(at);
    o->transform().SetLocalScale({scale.x, scale.y, 1});
    auto* r = o->AddComponent<engine::SpriteRenderer>();
    r->SetSprite(Spr(sprite.c_str()));
    r->SetSortingLayerName("Background");
    r->SetSortingOrder(order);
    return r;
}

// A level's sky and hill layers as its battle shows them, and its ground
// under the garage floor.
GameObject* BuildBackdrop(GameObject* parent, int level) {
    auto* root = GameObject::Create("Background" + std::to_string(level), parent);
    root->transform().SetLocalScale({kBackdropScale, kBackdropScale, 1});
    auto* group = root->AddComponent<engine::SortingGroup>();
    group->SetSortingLayerName("Background");
    // Backdrops are numbered from 0 here, while the blueprints are asked for by a number starting
    // at 1.
    const LevelBlueprint& look = LevelBlueprint::ForLevel(level + 1);
    const Vector3 origin = root->transform().position();
    for (const auto& layer : look.layers) {
        // This is a world position built from the root's own, so the root's scale does not reach
        // it and the layer's offset is scaled by hand. An offset of 4 units becomes about 1.9.
        Vector3 at =
            origin + Vector3{layer.position.x, layer.position.y, layer.position.z} * kBackdropScale;
        LevelBlueprint::BuildLayer(layer, root, at);
    }
    // A level without a ground sprite simply gets no ground.
    if (auto ground = Spr(look.ground.sprite.c_str())) {
        // Pixels over pixels per unit give the tile's size in units: 256 pixels at 100 per unit
        // are 2.56. The loop below advances by tileW, so the sprite's width has to be above zero.
        const float tileW = ground->rect().width / ground->pixelsPerUnit();
        const float tileH = ground->rect().height / ground->pixelsPerUnit();
        // The tiles are children of the scaled root, so garage units are divided by the scale
        // first: -0.62 + 0.15 = -0.47 becomes about -0.99, which the root's scale turns back into
        // -0.47.
        const float top = (kFloorTop + 0.15f) / kBackdropScale;
        // In the root's units the half view is about 13.1. One more tile is added on either side
        // so that the row does not end inside the view.
        const float halfSpan = kViewHalfWidth / kBackdropScale + tileW;
        for (float x = -halfSpan; x <= halfSpan; x += tileW) {
            // Tiles overlap a little, so no seam shows between them.
            auto* r = WorldSprite(root, "Ground", look.ground.sprite, {x, top - tileH / 2, 0},
                                  {1.04f, 1}, 1000);
            r->SetColor(look.ground.tint);
            r->SetSortingLayerName("Default");
        }
    }
    return root;
}

engine::Button* IconButton(UiNode parent, const char* name, const char* sprite) {
    UiNode b = parent.AddButton(name, {}, Spr(sprite));
    return b.Get<engine::Button>();
}

// A caption over a translated term on a button.
UiNode ButtonTerm(UiNode button, const char* term, int size) {
    return Term(button, "Label", term, size).TextColor(kPanelText);
}

// One stat row: icon, caption, and a bar that slides in from the left inside its frame.
engine::Image* StatRow(UiNode panel, const char* name, const char* icon, const char* term, float y,
                       const char* fill) {
    // The row starts at 236, to the right of the card, which ends at 24 + 190 = 214. It is 300
    // wide and so ends at 536 in the 560 wide panel.
    UiNode row =
        panel.AddPanel(name).Anchor(anchor::TopLeft).Pivot({0, 1}).Pos(236, y).Size(300, 70);
    row.AddImage("Icon", Spr(icon))
        .Anchor(anchor::Left)
        .Pos(22, -4)
        .Size(44, 44)
        .RaycastTarget(false);
    Term(row, "Caption", term, 22)
        .Anchor(anchor::TopLeft)
        .Pivot({0, 1})
        .Pos(56, 2)
        .Size(200, 28)
        .Align(TextAnchor::MiddleLeft)
        .TextColor(kDim);
    UiNode frame = row.AddImage("Frame", Spr("garage_bar_back"))
                       .Anchor(anchor::BottomLeft)
                       .Pivot({0, 0})
                       .Pos(56, 4)
                       .Size(236, 30)
                       .RaycastTarget(false);
    // The mask hides whatever part of the bar lies outside the frame's inner area, so a value is
    // shown by moving the bar and not by cutting its image.
    UiNode clip = frame.AddPanel("Clip").Stretch(3, 3, 3, 3).Mask();
    // The bar hangs by its right edge from the clip's left edge, so at x 0 it is wholly hidden.
    // Moved to x 115 it shows half of its 230 units, and at 230 it fills the clip.
    UiNode bar = clip.AddImage("Bar", Spr(fill))
                     .Anchors({0, 0}, {0, 1})
                     .Pivot({1, 0.5f})
                     .Pos(0, 0)
                     .RaycastTarget(false);
    // The width is the frame's 236 less 3 on both sides. The height of 0 is added to the stretched
    // anchors and so means the full height of the clip.
    bar.rect()->SetSizeDelta({230, 0});
    return bar.Get<engine::Image>();
}

// Builds one skin slot in the customize panel and stores its widgets in the PaintItem it returns.
// Slots are 150 apart and 140 wide: indices 0 to 2 start at 24, 174 and 324, and the last ends at
// 464. The booster slot starts at 640 - 22 - 140 = 478, so a fourth skin would not fit beside it.
PaintItem* SkinSlot(UiNode parent, int index) {
    UiNode slot = parent.AddPanel("Skin" + std::to_string(index))
                      .Anchor(anchor::TopLeft)
                      .Pivot({0, 1})
                      .Pos(24 + static_cast<float>(index) * 150, -62)
                      .Size(140, 200);
    auto* item = slot.object()->AddComponent<PaintItem>();
    // The whole back of the slot is the select button. The images laid over it turn their raycasts
    // off, so that a press on them still reaches it.
    UiNode back = slot.AddButton("Set", {}, Spr("garage_slot_back")).Stretch(0, 0, 0, 0);
    item->setButton = back.Get<engine::Button>();
    UiNode frame = slot.AddImage("Frame", Spr("garage_slot_frame"))
                       .Stretch(-6, -6, -6, -6)
                       .RaycastTarget(false);
    item->frame = frame.Get<engine::Image>();
    UiNode preview =
        slot.AddImage("Preview").Anchor(anchor::Top).Pos(0, -58).Size(124, 84).RaycastTarget(false);
    item->previewImage = preview.Get<engine::Image>();
    UiNode name = slot.AddText("Name", "", 20)
                      .Anchor(anchor::Top)
                      .Pos(0, -118)
                      .Size(136, 28)
                      .Align(TextAnchor::MiddleCenter)
                      .Bold()
                      .TextColor(kPanelText);
    item->nameText = name.Get<engine::Label>();
    // The tick and the padlock share the same corner and both are left active here, so only one of
    // them should be shown at a time.
    UiNode ok = slot.AddImage("Ok", Spr("garage_ok"))
                    .Anchor(anchor::TopRight)
                    .Pos(-18, -18)
                    .Size(40, 40)
                    .RaycastTarget(false);
    item->okImage = ok.Get<engine::Image>();
    UiNode lock = slot.AddImage("Lock", Spr("garage_slot_lock"))
                      .Anchor(anchor::TopRight)
                      .Pos(-18, -18)
                      .Size(36, 42)
                      .RaycastTarget(false);
    item->lockImage = lock.Get<engine::Image>();
    // Unlike the images above, this is a button of its own and takes the presses on its area
    // instead of the slot's back. Its coin lets them through.
    UiNode buy = slot.AddButton("Buy", {}, Spr("garage_button_yellow"))
                     .Anchor(anchor::Bottom)
                     .Pos(0, 26)
                     .Size(128, 48);
    item->buyButton = buy.Get<engine::Button>();
    buy.AddImage("Coin", Spr("coin"))
        .Anchor(anchor::Left)
        .Pos(22, 0)
        .Size(32, 32)
        .RaycastTarget(false);
    UiNode price = buy.AddText("Price", "0", 24)
                       .Stretch(38, 0, 6, 0)
                       .Align(TextAnchor::MiddleCenter)
                       .Bold()
                       .TextColor(menu::kInk);
    item->priceText = price.Get<engine::Label>();
    return item;
}

// A wide action button: icon, a caption term and a value label.
engine::Button* ActionButton(UiNode parent, const char* name, const char* sprite, const char* icon,
                             const char* term, engine::Ref<engine::Label>* value, float x,
                             float y) {
    UiNode b =
        parent.AddButton(name, {}, Spr(sprite)).Anchor(anchor::Bottom).Pos(x, y).Size(380, 130);
    // ButtonTerm names the caption node "Label". BuildGarageMenu looks it up by that name on the
    // Play and Upgrade buttons, so a rename has to be made in both places.
    UiNode caption = ButtonTerm(b, term, 36).Anchor(anchor::Top).Pos(0, -38).Size(360, 48);
    (void)caption;
    // With a value the icon moves 60 to the left to leave room for the number; without one it sits
    // in the middle. A null icon leaves it out.
    if (icon)
        b.AddImage("Icon", Spr(icon))
            .Anchor(anchor::Bottom)
            .Pos(value ? -60 : 0, 38)
            .Size(48, 48)
            .RaycastTarget(false);
    // The value label is made only when the caller passes somewhere to store it, so value also
    // serves as the switch between the two layouts.
    if (value) {
        UiNode v = b.AddText("Value", "", 34)
                       .Anchor(anchor::Bottom)
                       .Pos(24, 38)
                       .Size(180, 48)
                       .Align(TextAnchor::MiddleCenter)
                       .Bold()
                       .TextColor(kPanelText);
        *value = v.Get<engine::Label>();
    }
    return b.Get<engine::Button>();
}

// Keeps the garage's bottom row apart on a window narrower than 16:9: the
// stats and skins panels shrink toward their corners so that the middle
// column (Play, level up) stands clear of both, and the name plate steps
// below the top bar's counters when they would reach it.
class GarageLayoutFit : public engine::Component {
  public:
    // The screen gives the width to fit into; the other three are the widgets that get scaled or
    // moved.
    engine::Ref<engine::RectTransform> screen, left, right, plate;

    void OnEnable() override { Fit(); }
    void LateUpdate() override { Fit(); }

  private:
    // These repeat sizes used in BuildGarageMenu and have to change with them: half of the 380
    // wide action buttons, the panels' offset of 28, the 640 wide customize panel, and half of the
    // 620 wide name plate with its height of -96.
    static constexpr float kMiddleHalf = 190;  // half the middle column
    static constexpr float kGap = 16;
    static constexpr float kMargin = 28;
    static constexpr float kWidestPanel = 640;
    static constexpr float kPlateHalf = 310;
    static constexpr float kCountersWidth = 600;  // the top bar's coin and gem counters
    static constexpr float kPlateY = -96, kPlateLowY = -150;

    void Fit() {
        // The component is added before its four references are assigned, so a call that comes
        // earlier has nothing to work on. LateUpdate makes up for it and also follows later
        // changes of the window's size.
        if (!screen || !left || !right || !plate) return;
        const float width = screen->rect().width;
        // At a width of 1920 the room is 960 - 190 - 16 - 28 = 726, more than the widest panel, so
        // the scale stays 1. At 1440 it is 486, and 486 / 640 gives about 0.76. The scale stops at
        // 0.5, which is reached at a width of 1108.
        const float room = width / 2 - kMiddleHalf - kGap - kMargin;
        const float s = std::clamp(room / kWidestPanel, 0.5f, 1.0f);
        // Both panels have their pivot in their screen corner, so scaling pulls them toward it and
        // their margins stay as they are.
        left->transform().SetLocalScale({s, s, 1});
        right->transform().SetLocalScale({s, s, 1});
        // Compares the right edge of the centred plate, plus the gap, with the left edge of the
        // counters. At 1920 that is 1286 against 1320 and the plate stays up; at 1800 it is 1226
        // against 1200 and it steps down. The change comes at a width of 1852.
        const bool crowded = width / 2 + kPlateHalf + kGap > width - kCountersWidth;
        plate->SetAnchoredPosition({0, crowded ? kPlateLowY : kPlateY});
    }
};

}  // namespace

// Makes the preview row match the configured tank order: it clears the old bodies and platforms,
// recentres the floor, then builds a platform and a body for each position and widens the scroll
// content. It returns early when the number of previews already equals the number of tanks, so
// calling it again is cheap. Only the count is compared, not the order.
void GarageMenu::EnsurePreviews() {
    if (!tankSlider) return;
    const Variables& config = PlayerDataManager::Config();
    const int n = static_cast<int>(config.tankOrder.size());
    if (previewCount() == n) return;
    for (auto& t : tanks)
        if (t) GameObject::Destroy(t->gameObject());
    tanks.clear();
    flash_.clear();
    // The platforms are not kept in a list, so they are found by the name given to them below. The
    // floor is left in place and reused.
    for (auto* child : tankSlider->GetComponentsInChildren<engine::SpriteRenderer>(true))
        if (child->gameObject()->name() == "Platform") GameObject::Destroy(child->gameObject());

    auto* floor = tankSlider->transform().Find("Floor");
    if (floor) {
        // Under the whole row of previews, from the first to the last and a
        // margin past both: a body beyond its end falls out of sight.
        Vector3 at = floor->localPosition();
        // Bodies stand at -tankOffset * i - tankCameraOffset, so the middle of the row is at half
        // the last index. With 5 tanks, an offset of 10 and no camera offset they run from 0 to
        // -40 and the floor is centred at -20.
        at.x = -tankOffset * static_cast<float>(std::max(n - 1, 0)) * 0.5f - tankCameraOffset;
        floor->SetLocalPosition(at);
        // In the same example the box is 5 * 10 + 40 = 90 wide and reaches 25 units past the first
        // and last body. abs allows for a row that runs either way, and max keeps a usable floor
        // when there are no tanks.
        if (auto* box = floor->gameObject()->GetComponent<engine::BoxCollider2D>())
            box->SetSize({std::max(n, 1) * std::abs(tankOffset) + 40, 1});
    }
    const Vector3 sliderAt = tankSlider->transform().position();
    const float sliderX = tankSlider->transform().localPosition().x;
    VehicleBuilder::Options options;
    options.layer = "GarageTank";
    for (int i = 0; i < n; ++i) {
        const float localX = -tankOffset * static_cast<float>(i) - tankCameraOffset;
        WorldSprite(tankSlider.get(), "Platform", "garage_platform",
                    {localX, kFloorTop - 0.2f, 0.5f}, {1, 1}, 10);
        // A position without a tank leaves v null, which the cast below passes on as null, so it
        // is handled together with a vehicle of the wrong kind.
        const Tank* tank = PlayerDataManager::GetGarageTank(i);
        Vehicle* v =
            tank ? VehicleBuilder::Instantiate(tank->vehicleTemplate, tankSlider.get(),
                                               sliderAt + Vector3{localX - sliderX, 0, 0}, options)
                 : nullptr;
        auto* preview = dynamic_cast<TankContainer*>(v);
        // An empty entry is stored instead of skipping the position, so that an index into tanks
        // stays the garage position. A vehicle that is not a TankContainer is destroyed, since
        // nothing would refer to it.
        if (!preview) {
            engine::Log::Warningf("GarageMenu: no preview body for garage position {}", i);
            if (v) GameObject::Destroy(v->gameObject());
            tanks.emplace_back();
            continue;
        }
        preview->SetStats(tank->progression.minStep);
        // No health to watch in the garage.
        for (auto* part : {preview->healthBar.get(), preview->healthBarBase.get()})
            if (part) part->SetActive(false);
        // Stand the body on the floor: its lowest drawn point on the floor's top.
        float lowest = 1e9f;
        // The health bar is switched off before this search, which does not ask for inactive
        // parts, so that the bar does not count as the lowest point.
        for (auto* r : preview->GetComponentsInChildren<engine::SpriteRenderer>()) {
            engine::Rect b;
            if (r->WorldBounds(b)) lowest = std::min(lowest, b.y);
        }
        // lowest still holds its huge starting value if no renderer had bounds; the body then
        // stays where it was created.
        if (lowest < 1e8f) {
            Vector3 p = preview->transform().position();
            // With the slider at -400 the floor's top is at -400.62. A body whose lowest point is
            // at -401.5 is raised by 0.88 and another 0.02, so it starts just above the collider
            // and does not overlap it.
            p.y += (sliderAt.y + kFloorTop) - lowest + 0.02f;
            preview->transform().SetPosition(p);
        }
        tanks.emplace_back(preview);
    }
    // flash_ runs parallel to tanks, so it gets the same length, empty positions included, and
    // starts from fresh values.
    flash_.assign(tanks.size(), Glow{});
    if (tankScrollRect)
        if (auto* content = tankScrollRect->content()) {
            // The content is one viewport wide per tank: 5 tanks in a viewport of 1100 make 5500.
            // The lower limits of 1 keep the width above zero when the viewport has no size yet or
            // the list is empty.
            float w = tankScrollRect->viewport() ? tankScrollRect->viewport()->rect().width : 1100;
            content->SetSizeDelta({std::max(w, 1.0f) * static_cast<float>(std::max(n, 1)), 0});
        }
}

// Builds the whole garage screen and returns its menu: first the preview world, which is a
// separate object tree and not part of the UI, then the carousel and the panels over it. Widgets
// are stored in the menu's fields as they are made, and Wire runs last, once those fields are set.
// The preview bodies are not made here; EnsurePreviews adds them under the slider.
GarageMenu* BuildGarageMenu(UiNode container) {
    MenuSettings s;
    s.hidePrev = true;
    s.showTopCurrencies = true;
    s.showTopCurrencyButtons = true;
    UiNode screen(nullptr);
    auto* g = menu::MakeScreen<GarageMenu>(container, "GarageMenu", s, &screen);
    // Set before the panels are built, because the booster slot below takes its first icon from
    // this field.
    g->defaultBoosterIcon = Spr("garage_booster_default");

    // ---- the preview world
    auto* world = GameObject::Create("GarageContainer", nullptr, false);
    world->transform().SetPosition(kWorldOrigin);
    g->garageContainer = world;
    auto* cameraObject = GameObject::Create("GarageCamera", world);
    cameraObject->transform().SetLocalPosition({0, 0, -10});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->SetOrthographicSize(kCameraSize);
    camera->SetDepth(kCameraDepth);
    camera->SetBackgroundColor({0.62f, 0.8f, 0.88f, 1});
    const Variables& config = PlayerDataManager::Config();
    // At least one backdrop is built, even when the configuration lists no levels.
    const int levels = std::max(static_cast<int>(config.levels.size()), 1);
    for (int i = 0; i < levels; ++i) {
        GameObject* b = BuildBackdrop(world, i);
        // Only the first backdrop starts active; they all lie at the same place.
        b->SetActive(i == 0);
        g->garageBackgrounds.push_back(b);
    }
    auto* slider = GameObject::Create("TankSlider", world);
    g->tankSlider = slider;
    // EnsurePreviews finds this object by the name "Floor" to move and resize it.
    auto* floor = GameObject::Create("Floor", slider);
    floor->SetLayer(engine::LayerMask::NameToLayer("Ground"));
    // The box is 1 unit high and centred on the object, so half a unit below kFloorTop puts its
    // upper surface exactly at kFloorTop.
    floor->transform().SetLocalPosition({0, kFloorTop - 0.5f, 0});
    // A kinematic body is not moved by gravity or by hits, so the floor holds still under the
    // tanks.
    floor->AddComponent<engine::Rigidbody2D>(engine::RigidbodyType2D::Kinematic);
    // A grippy floor: a shot's kick rocks the body rather than sliding it away.
    engine::Collider2DDef grip;
    grip.friction = 6;
    // The width of 200 is only a start; EnsurePreviews sets it to suit the number of tanks.
    floor->AddComponent<engine::BoxCollider2D>(Vector2{200, 1}, grip);
    auto* sparkles = GameObject::Create("Sparkles", world);
    sparkles->transform().SetLocalPosition({0, 0.2f, -1});
    auto* ps = sparkles->AddComponent<engine::ParticleSystem>();
    // The burst neither starts by itself nor repeats, so it needs a call to play it. At 60 a
    // second for 0.8 seconds it gives about 48 particles, the last of them gone within 1.8
    // seconds.
    ps->main().playOnAwake = false;
    ps->main().loop = false;
    ps->main().duration = 0.8f;
    ps->main().startLifetime = {0.5f, 1.0f};
    ps->main().startSpeed = {0.6f, 2.2f};
    ps->main().startSize = {0.06f, 0.16f};
    ps->main().startColor = {1, 0.95f, 0.6f, 1};
    ps->main().startColor2 = {1, 1, 1, 1};
    ps->emission().rateOverTime = 60;
    ps->shape().shapeType = engine::ParticleShapeType::Circle;
    ps->shape().radius = 1.6f;
    ps->SetSortingLayerName("Foreground");
    g->sparkleParticles = ps;

    // ---- the carousel: an invisible strip the player drags
    UiNode carousel = screen.AddPanel("Carousel").Pos(0, 120).Size(1100, 520);
    auto* scroll = carousel.object()->AddComponent<CustomScrollRect>();
    scroll->horizontal = true;
    scroll->vertical = false;
    // A fully transparent image draws nothing, but it gives the strip a graphic that the pointer
    // can hit.
    carousel.object()->AddComponent<engine::Image>()->SetColor(Color::clear());
    UiNode viewport = carousel.AddPanel("Viewport").Stretch().Mask();
    UiNode content = viewport.AddPanel("Content").Anchors({0, 0}, {0, 1}).Pivot({0, 1}).Pos(0, 0);
    // A starting width for a single tank; EnsurePreviews widens it once the number of tanks is
    // known.
    content.rect()->SetSizeDelta({1100, 0});
    scroll->SetViewport(viewport.rect());
    scroll->SetContent(content.rect());
    g->tankScrollRect = scroll;

    // ---- header: the tank's name
    UiNode plate = screen.AddImage("NamePlate", Spr("garage_name_plate"))
                       .Anchor(anchor::Top)
                       .Pos(0, -96)
                       .Size(620, 96)
                       .RaycastTarget(false);
    UiNode name = plate.AddText("TankName", "", 54)
                      .Stretch(0, 4, 0, 0)
                      .Align(TextAnchor::MiddleCenter)
                      .Bold()
                      .TextColor(kPanelText);
    g->tankNameText = name.Get<engine::Label>();

    UiNode exitHolder =
        screen.AddPanel("Exit").Anchor(anchor::TopLeft).Pivot({0, 1}).Pos(24, -12).Size(88, 88);
    g->ExitButton = IconButton(exitHolder, "ExitButton", "menu_exit");
    // Makes the button fill its 88 by 88 holder, which alone carries the position and size.
    UiNode(g->ExitButton->gameObject()).Stretch();

    // The arrows differ only in name, sprite and side. The TouchAreaButton sits on the same node
    // as the button and the image it refers to.
    auto arrow = [&](const char* nodeName, const char* sprite, float x) {
        UiNode b = screen.AddButton(nodeName, {}, Spr(sprite)).Pos(x, 150).Size(110, 150);
        auto* t = b.object()->AddComponent<TouchAreaButton>();
        t->button = b.Get<engine::Button>();
        t->buttonBackground = b.Get<engine::Image>();
        return t;
    };
    g->prevTankButton = arrow("PrevTank", "garage_arrow_left", -680);
    g->nextTankButton = arrow("NextTank", "garage_arrow_right", 680);

    // ---- padlock over a locked tank
    UiNode locked = screen.AddPanel("Locked").Pos(0, 305).Size(240, 300).Scale(0.8f);
    locked.AddImage("Halo", Spr("garage_lock_halo"))
        .Pos(0, -10)
        .Size(300, 300)
        .RaycastTarget(false);
    // The bolt is a node of its own, added before the body. It spans -20 to 100 and the body -125
    // to 25, so they overlap by 45 units and the lock looks closed without a gap.
    UiNode bolt = locked.AddImage("Bolt", Spr("garage_lock_bolt"))
                      .Anchor(anchor::Center)
                      .Pos(0, 40)
                      .Size(130, 120)
                      .RaycastTarget(false);
    g->lockBolt = bolt.rect();
    locked.AddImage("Body", Spr("garage_lock_body"))
        .Anchor(anchor::Center)
        .Pos(0, -50)
        .Size(180, 150)
        .RaycastTarget(false);
    // Hidden until a locked tank is to be shown.
    locked.Active(false);
    g->lockedContainer = locked.object();

    // ---- left panel: card and stats
    UiNode left = screen.AddImage("StatsPanel", Spr("garage_panel"))
                      .Anchor(anchor::BottomLeft)
                      .Pivot({0, 0})
                      .Pos(28, 28)
                      .Size(560, 320);
    UiNode card = left.AddImage("TankCard", Spr("garage_card_back"))
                      .Anchor(anchor::TopLeft)
                      .Pivot({0, 1})
                      .Pos(24, -24)
                      .Size(190, 230)
                      .RaycastTarget(false);
    UiNode cardImage = card.AddImage("Image").Stretch(6, 6, 6, 6).RaycastTarget(false);
    g->tankCard.image = cardImage.Get<engine::Image>();
    // The card ends 254 below the panel's top, and this bar, 40 high and 22 above the bottom of
    // the 320 high panel, starts at 258. That leaves 4 units between them.
    UiNode cardBar = left.AddImage("CardBar", Spr("garage_bar_back"))
                         .Anchor(anchor::BottomLeft)
                         .Pivot({0, 0})
                         .Pos(24, 22)
                         .Size(190, 40)
                         .RaycastTarget(false);
    UiNode cardFill =
        cardBar.AddImage("Fill", Spr("garage_bar_cards")).Stretch(3, 3, 3, 3).RaycastTarget(false);
    // The fill starts empty, to match the "0/0" placeholder.
    cardFill.Fill(engine::Image::FillMethod::Horizontal, 0);
    g->tankCard.fill = cardFill.Get<engine::Image>();
    UiNode cardCount = cardBar.AddText("Count", "0/0", 24)
                           .Stretch()
                           .Align(TextAnchor::MiddleCenter)
                           .Bold()
                           .TextColor(kPanelText);
    g->tankCard.countText = cardCount.Get<engine::Label>();
    UiNode level = card.AddText("Level", "", 24)
                       .Anchor(anchor::Bottom)
                       .Pos(0, 38)
                       .Size(180, 30)
                       .Align(TextAnchor::MiddleCenter)
                       .Bold()
                       .TextColor(kPanelText);
    g->tankCard.levelText = level.Get<engine::Label>();
    // The three rows are 94 apart and 70 high, so the last one ends at 212 + 70 = 282, inside the
    // panel's 320.
    g->armorProgressionSlider =
        StatRow(left, "Armor", "garage_icon_armor", "StatArmor", -24, "garage_bar_armor");
    g->gunProgressionSlider =
        StatRow(left, "Gun", "garage_icon_gun", "StatGun", -118, "garage_bar_gun");
    g->engineProgressionSlider =
        StatRow(left, "Engine", "garage_icon_engine", "StatEngine", -212, "garage_bar_engine");

    // ---- right panel: skins and booster
    UiNode right = screen.AddImage("CustomizePanel", Spr("garage_panel"))
                       .Anchor(anchor::BottomRight)
                       .Pivot({1, 0})
                       .Pos(-28, 28)
                       .Size(640, 320);
    {
        // The reference sizes used by this component are those of the panels built here, so
        // changing a panel's width means checking its constants as well.
        auto* fit = screen.object()->AddComponent<GarageLayoutFit>();
        fit->screen = screen.rect();
        fit->left = left.rect();
        fit->right = right.rect();
        fit->plate = plate.rect();
    }
    Term(right, "SkinsTitle", "Skins", 26)
        .Anchor(anchor::TopLeft)
        .Pivot({0, 1})
        .Pos(24, -14)
        .Size(440, 40)
        .Align(TextAnchor::MiddleLeft)
        .TextColor(kDim);

    // Exactly three slots are made, and the width of the panel is planned for that number.
    for (int i = 0; i < 3; ++i) g->paintItems.push_back(SkinSlot(right, i));
    UiNode booster = right.AddButton("Booster", {}, Spr("garage_slot_back"))
                         .Anchor(anchor::TopRight)
                         .Pivot({1, 1})
                         .Pos(-22, -62)
                         .Size(140, 200);
    g->openBoosterPopupButton = booster.Get<engine::Button>();
    // The caption goes with the slot: a locked tank shows neither.
    Term(booster, "Title", "Booster", 26)
        .Anchor(anchor::Top)
        .Pos(0, 28)
        .Size(150, 40)
        .TextColor(kDim);
    UiNode boosterIcon = booster.AddImage("Icon", g->defaultBoosterIcon)
                             .Pos(0, 10)
                             .Size(110, 140)
                             .RaycastTarget(false);
    g->garageBoosterIcon = boosterIcon.Get<engine::Image>();
    UiNode up = booster.AddImage("UpgradeMark", Spr("garage_mark_up"))
                    .Anchor(anchor::TopRight)
                    .Pos(-12, -12)
                    .Size(44, 44)
                    .RaycastTarget(false);
    g->garageBoosterUpgradeAvailableIcon = up.Get<engine::Image>();
    UiNode fresh = booster.AddImage("NewMark", Spr("garage_mark_new"))
                       .Anchor(anchor::TopLeft)
                       .Pos(12, -12)
                       .Size(44, 44)
                       .RaycastTarget(false);
    g->garageBoosterNewAvailableIcon = fresh.Get<engine::Image>();

    // ---- middle column: Play, unlock and level-up
    g->playButton =
        ActionButton(screen, "Play", "menu_button_green", nullptr, "Play", nullptr, 0, 100);
    // Play is taller than the other action buttons: centred at 100 it spans 25 to 175, still below
    // the level-up button, which starts at 268 - 65 = 203.
    UiNode(g->playButton->gameObject()).Size(380, 150);
    // ActionButton puts the caption near the top to leave room for an icon and a value. Play has
    // neither, so its caption is centred and enlarged.
    UiNode(g->playButton->gameObject()->transform().Find("Label")->gameObject())
        .Anchor(anchor::Center)
        .Pos(0, 0)
        .Size(360, 120)
        .FontSize(64);
    // Both unlock buttons take the same place as Play and start active here, so which of the three
    // shows has to be decided by switching the others off.
    g->unlockButton = ActionButton(screen, "Unlock", "garage_button_purple", "gem", "Unlock",
                                   &g->unlockPriceText, 0, 100);
    g->unlockVideoButton = ActionButton(screen, "UnlockVideo", "garage_button_blue",
                                        "garage_icon_video", "UnlockFree", nullptr, 0, 100);
    g->upgradeButton = ActionButton(screen, "Upgrade", "garage_button_yellow", "coin", "LevelUp",
                                    &g->upgradePriceText, 0, 268);
    // The caption is the translated "LevelUp" the refresh writes.
    g->levelUpText = UiNode(g->upgradeButton->gameObject()->transform().Find("Label")->gameObject())
                         .Get<engine::Label>();
    // A LocalizedText left on the label could write its fixed term over the text set by the
    // refresh.
    if (auto* lt = g->levelUpText->gameObject()->GetComponent<engine::LocalizedText>())
        GameObject::Destroy(lt);
    g->levelUpText->SetColor(menu::kInk);
    UiNode(g->upgradePriceText->gameObject()).TextColor(menu::kInk);

    // The group lies exactly where the Upgrade button is, so the two are alternatives. Its buttons
    // are centred at 65 in a height of 130 and cover the group completely.
    UiNode videoGroup =
        screen.AddPanel("VideoLevelUp").Anchor(anchor::Bottom).Pos(0, 268).Size(380, 130);
    g->videoLevelUpGroup = videoGroup.object();
    g->getCardVideoAd = ActionButton(videoGroup, "Video", "garage_button_blue", "garage_icon_video",
                                     "LevelUpFree", nullptr, 0, 65);
    // The gray twin has the same place, icon and caption as the blue one; switching between them
    // changes the look without altering the button itself.
    g->getCardVideoAdGray = ActionButton(videoGroup, "VideoGray", "garage_button_gray",
                                         "garage_icon_video", "LevelUpFree", nullptr, 0, 65);
    UiNode remaining = videoGroup.AddText("Remaining", "", 22)
                           .Anchor(anchor::Top)
                           .Pos(0, 22)
                           .Size(380, 30)
                           .Align(TextAnchor::MiddleCenter)
                           .Bold()
                           .TextColor(kPanelText);
    g->GetCardAdRemainingTimesText = remaining.Get<engine::Label>();

    // Both hints lie in the row of the level-up button and overlap it, and are returned as plain
    // objects so that they can be switched on and off.
    auto hint = [&](const char* nodeName, const char* term) {
        UiNode h = screen.AddImage(nodeName, Spr("garage_hint"))
                       .Anchor(anchor::Bottom)
                       .Pos(0, 262)
                       .Size(520, 84)
                       .RaycastTarget(false);
        Term(h, "Text", term, 25).Stretch(16, 0, 16, 0).TextColor(kPanelText);
        return h.object();
    };
    g->upgradeHelperContainer = hint("UpgradeHint", "CollectCardsHint");
    g->unlockHelperContainer = hint("UnlockHint", "UnlockHint");
    // The right edge is at -278 + 62 = -216, which leaves 26 units to the action buttons' left
    // edge at -190.
    UiNode shop = screen.AddButton("GotoShop", {}, Spr("garage_button_shop"))
                      .Anchor(anchor::Bottom)
                      .Pos(-278, 100)
                      .Size(124, 124);
    g->GotoShopButton = shop.Get<engine::Button>();
    ButtonTerm(shop, "Shop", 22).Anchor(anchor::Bottom).Pos(0, 22).Size(128, 30);

    // The world is switched off after it is complete, so its camera does not draw until the garage
    // is opened.
    world->SetActive(false);
    g->Wire();
    return g;
}

}  // namespace game
