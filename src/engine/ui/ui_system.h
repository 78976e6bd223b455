#pragma once
// The UI system: keeps the canvases, lays them out, draws them over the world
// and routes the pointer to their elements.
//
// Each frame, at the start (input phase) and again when drawing, every canvas
// tree is walked top down: layout groups place their children, rectangles
// and transforms are brought up to date, canvas groups combine, controls get
// their state tint, and the graphics are listed in drawing order (tree
// order within a canvas; canvases by sorting order). Pointer events go to
// the top-most raycast target of that list (see event_data.h); a canvas
// group that does not block raycasts lets them through. A frame without a
// press, release or wheel only lays out at the start; the list is made when
// something asks for it.
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "engine/math_types.h"
#include "engine/object.h"
#include "engine/ui/event_data.h"

namespace engine {

class Canvas;
class CanvasGroup;
class Graphic;
class LayoutGroup;
class RectTransform;
class Selectable;

class UISystem : public System {
  public:
    UISystem();
    ~UISystem() override;

    // The current engine's UI system (made on first use), or null when none.
    static UISystem& Current();
    static UISystem* Find();

    void AddCanvas(Canvas* c);
    void RemoveCanvas(Canvas* c);
    uint64_t NextSequence() { return ++sequence_; }

    // Lays out every canvas now.
    void ForceUpdateCanvases() { Build(); }
    // The top-most raycast target at a screen point (after the last layout).
    GameObject* RaycastTop(Vector2 screen);
    // Whether the pointer, where it was at the start of this frame, is over a
    // raycast target (against this frame's list).
    bool IsPointerOverGameObject();

    // The selected control (keyboard focus), or null.
    GameObject* selected() const { return selected_.get(); }
    void SetSelected(GameObject* obj);

    // Pointer input; OnInput feeds these from the input state, tests may too.
    void PointerDown(Vector2 screen);
    void PointerMove(Vector2 screen);
    void PointerUp(Vector2 screen);
    void Scroll(Vector2 screen, Vector2 delta);

    void OnInput() override;
    // The walk's list holds graphics that may be destroyed at the frame's end.
    void OnFrameEnd() override { built_ = false; }

    // Stats of this frame's list: graphics listed, canvases drawn as units.
    int graphicCount();
    int unitCount() {
        EnsureBuilt();
        return int(units_.size());
    }

  private:
    struct WalkState {
        Transform::Affine matrix;
        Rect rect;
        float alpha = 1;
        bool interactable = true;
        bool blocks = true;
        bool clipped = false;
        Rect clip;
        bool pixelPerfect = false;
    };
    struct Item {
        Graphic* graphic;
        Transform::Affine matrix;
        Rect rect;
        float alpha;
        bool blocks;
        bool clipped;
        Rect clip;
        bool pixelPerfect;
    };
    struct Unit {
        Canvas* canvas;
        int32_t order;
        uint64_t sequence;
        float scaleFactor;
        WalkState start;
        std::vector<Item> items;
    };

    // What the walk needs of one object's components, found once per shape
    // of the trees (see detail::treeVersion) instead of by casts every walk.
    struct NodeInfo {
        RectTransform* rect = nullptr;
        Canvas* canvas = nullptr;
        LayoutGroup* layout = nullptr;
        bool mask = false;
        std::vector<CanvasGroup*> groups;  // enabled ones, in component order
        struct Leaf {
            Graphic* graphic;  // or else
            Selectable* selectable;
        };
        std::vector<Leaf> leaves;  // enabled ones, in component order
    };
    const NodeInfo& InfoOf(GameObject* obj) {
        const GameObject::UiSlot& slot = obj->uiSlot();
        if (slot.stamp == infoStamp_ && infoStamp_ != 0) return infos_[slot.index];
        return MakeInfo(obj);
    }
    const NodeInfo& MakeInfo(GameObject* obj);

    // Lays out every canvas; with `list`, also lists the graphics to draw and
    // to ray-cast (else the list is left to be made on demand).
    void Build(bool list = true);
    void EnsureBuilt() {
        if (!built_) Build();
    }
    void BuildUnit(Unit& unit);
    void Visit(GameObject* obj, const WalkState& parent, Unit& unit, bool isUnitRoot);
    void Draw();
    void SendDrag(bool begin, bool end);

    std::vector<Canvas*> canvases_;
    std::vector<Unit> units_;  // in drawing order after Build
    std::vector<Unit> pending_;
    // By the objects' UI slots; a deque, so what the walk holds stays put as it grows.
    std::deque<NodeInfo> infos_;
    uint64_t infoStamp_ = 0;  // unique to this system and this round of infos
    uint64_t infoVersion_ = ~uint64_t{0};
    std::vector<std::vector<Item>> spareItems_;  // last walk's lists, kept for their room
    std::vector<Item> TakeItems();
    bool walking_ = false;
    bool listing_ = true;  // whether the walk under way lists graphics
    uint64_t sequence_ = 0;
    std::shared_ptr<UISystem*> self_;  // read by the drawing overlay

    struct Pointer {
        bool down = false;
        Vector2 position;
        PointerEventData data;
        Ref<GameObject> press, drag;
    } pointer_;
    Ref<GameObject> selected_;
    Vector2 pointerAt_;  // at the start of this frame
    bool pointerOverUi_ = false;
    bool pointerOverKnown_ = false;
    bool built_ = false;  // units_ hold this frame's list
};

}  // namespace engine
