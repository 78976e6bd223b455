/*
 * Keeps the tree of game objects: their placement, activation, components and destruction. Each
 * object is owned by one list, its parent's children or its scene's roots, and moving it means
 * taking it out of one list and putting it into another. World matrices are computed on demand and
 * cached until marked stale. Activation walks the tree from parents to children and runs component
 * hooks, which may change the tree while it is being walked, so the walks use weak references and
 * check the state again after hooks. Destruction requests are queued, and the flush runs the hooks
 * before it frees anything.
 */
#include "engine/object.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "engine/detail/engine_internals.h"
#include "engine/log.h"
#include "engine/ui/rect_transform.h"

namespace engine {

using detail::In;

// ---------------------------------------------------------------- Transform

Transform::Affine Transform::Affine::operator*(const Affine& o) const {
    // The right operand is applied first: a point goes through `o`, then through this matrix. x
    // becomes a*x + c*y + tx and y becomes b*x + d*y + ty.
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Rect Transform::Affine::Bounds(const Rect& r) const {
    // All four corners are needed because a turn can make any of them the extreme. A 2 by 1
    // rectangle at the origin, turned by 90 degrees, gives x -1, y 0, width 1, height 2.
    const Vector2 c[4] = {Apply({r.x, r.y}), Apply({r.x + r.width, r.y}),
                          Apply({r.x + r.width, r.y + r.height}), Apply({r.x, r.y + r.height})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vector2& p : c) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Transform::Affine Transform::Affine::Inverse() const {
    float det = a * d - b * c;
    // A scale of zero flattens the plane and has no inverse, so a default Affine is returned
    // instead of dividing by almost nothing.
    if (std::fabs(det) < 1e-12f) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The offset is the original one sent through the inverted 2x2 part and negated: scale 2 with
    // offset 10 inverts to scale 0.5 with offset -5.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

void Transform::MakeLocalMatrix() const {
    // Sine and cosine are kept for the last angle, so moving or scaling an object does not compute
    // them again.
    if (localRotation_ != turnedFor_) {
        float r = localRotation_ * 0.017453292519943295f;
        cos_ = std::cos(r);
        sin_ = std::sin(r);
        turnedFor_ = localRotation_;
    }
    const float cs = cos_, sn = sin_;
    // Scale comes before rotation. With 90 degrees and scale (2, 3) the x axis maps to (0, 2) and
    // the y axis to (-3, 0).
    local_ = {cs * localScale_.x, sn * localScale_.x, -sn * localScale_.y,
              cs * localScale_.y, localPosition_.x,   localPosition_.y};
    localStale_ = false;
}

Transform::World Transform::Climb() const {
    // Ancestors first, top down: a stale ancestor above a kept matrix would
    // stop MarkStale before it reaches this one.
    GameObject* parent = owner_->parent_;
    if (parent && parent->transform_.worldStale_) parent->transform_.Climb();
    World w{LocalMatrix(), localPosition_.z};
    // Each ancestor's matrix goes on the left, so the innermost transform is applied first. Depth
    // is simply added up and ignores scale.
    for (GameObject* p = parent; p; p = p->parent_) {
        const Transform& t = p->transform_;
        w.m = t.LocalMatrix() * w.m;
        w.z += t.localPosition_.z;
    }
    world_ = w.m;
    worldZ_ = w.z;
    worldStale_ = false;
    return w;
}

// Relies on the rule that everything below a stale transform is stale too, which lets the walk
// skip children already marked. Repeated moves without a read in between therefore stop at the
// first level.
void Transform::MarkStale() {
    worldStale_ = true;
    for (auto& c : owner_->children_)
        if (!c->transform_.worldStale_) c->transform_.MarkStale();
}

Vector3 Transform::position() const {
    if (!worldStale_) return {world_.tx, world_.ty, worldZ_};
    World w = Climb();
    return {w.m.tx, w.m.ty, w.z};
}

void Transform::SetPosition(Vector3 p) {
    GameObject* parent = owner_->parent_;
    if (!parent) {
        SetLocalPosition(p);
        return;
    }
    // The parent's inverse turns the world point into the parent's space; z is additive, so
    // subtracting is enough.
    Vector2 local = parent->transform_.LocalToWorld().Inverse().Apply({p.x, p.y});
    SetLocalPosition({local.x, local.y, p.z - parent->transform_.position().z});
}

// Summed from the local angles rather than read from the matrix, so full turns are kept: 270 under
// a parent at 180 gives 450.
float Transform::rotation() const {
    float r = localRotation_;
    for (GameObject* p = owner_->parent_; p; p = p->parent_) r += p->transform_.localRotation_;
    return r;
}

void Transform::SetRotation(float degrees) {
    SetLocalRotation(owner_->parent_ ? degrees - owner_->parent_->transform_.rotation() : degrees);
}

// A product per axis that ignores rotation. Under a turned parent with uneven scale it differs
// from the scale found in the world matrix.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (GameObject* p = owner_->parent_; p; p = p->parent_) {
        s.x *= p->transform_.localScale_.x;
        s.y *= p->transform_.localScale_.y;
        s.z *= p->transform_.localScale_.z;
    }
    return s;
}

Vector2 Transform::right() const {
    float r = rotation() * 0.017453292519943295f;
    return {std::cos(r), std::sin(r)};
}

Vector2 Transform::up() const {
    float r = rotation() * 0.017453292519943295f;
    return {-std::sin(r), std::cos(r)};
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector2 w = LocalToWorld().Apply({local.x, local.y});
    return {w.x, w.y, position().z + local.z};
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector2 l = LocalToWorld().Inverse().Apply({world.x, world.y});
    return {l.x, l.y, world.z - position().z};
}

// Applies rotation alone, so the length is kept; TransformVector also applies scale, and neither
// applies the offset.
Vector2 Transform::TransformDirection(Vector2 v) const {
    float r = rotation() * 0.017453292519943295f;
    float cs = std::cos(r), sn = std::sin(r);
    return {v.x * cs - v.y * sn, v.x * sn + v.y * cs};
}

Vector2 Transform::InverseTransformDirection(Vector2 v) const {
    float r = -rotation() * 0.017453292519943295f;
    float cs = std::cos(r), sn = std::sin(r);
    return {v.x * cs - v.y * sn, v.x * sn + v.y * cs};
}

Vector2 Transform::TransformVector(Vector2 v) const {
    Affine m = LocalToWorld();
    return {m.a * v.x + m.c * v.y, m.b * v.x + m.d * v.y};
}

Transform* Transform::parent() const {
    return owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    owner_->SetParent(parent ? parent->owner_ : nullptr, worldPositionStays);
}

int Transform::childCount() const {
    return static_cast<int>(owner_->children_.size());
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return &owner_->children_[static_cast<size_t>(index)]->transform_;
}

// Walks one path part per level and takes the first child of that name, active or not. "a/b" needs
// a child "a" that has a child "b"; a trailing slash is ignored, and an empty path finds nothing.
Transform* Transform::Find(std::string_view path) const {
    const GameObject* cur = owner_;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return cur == owner_ ? nullptr : const_cast<Transform*>(&cur->transform_);
}

Transform* Transform::root() const {
    GameObject* o = owner_;
    while (o->parent_) o = o->parent_;
    return &o->transform_;
}

// The walk starts at this object itself, so a transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* other) const {
    for (const GameObject* o = owner_; o; o = o->parent_)
        if (&o->transform_ == other) return true;
    return false;
}

namespace {
// The list that owns `o`. The public accessors are const, hence the casts; callers that reorder it
// must keep each pointer in exactly one list.
std::vector<std::unique_ptr<GameObject>>& Siblings(GameObject* o) {
    if (o->parent())
        return const_cast<std::vector<std::unique_ptr<GameObject>>&>(o->parent()->children());
    return const_cast<std::vector<std::unique_ptr<GameObject>>&>(o->scene()->roots());
}
}  // namespace

int Transform::GetSiblingIndex() const {
    auto& list = Siblings(owner_);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == owner_) return static_cast<int>(i);
    return -1;
}

// `index` is the position after the move, since the insert follows the erase: in A B C D, moving A
// to 2 leaves B C D and then gives B C A D. Values out of range are clamped.
void Transform::SetSiblingIndex(int index) {
    auto& list = Siblings(owner_);
    int cur = GetSiblingIndex();
    if (cur < 0) return;
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (owner_->touchesUi()) ++detail::treeVersion;
    auto item = std::move(list[static_cast<size_t>(cur)]);
    list.erase(list.begin() + cur);
    list.insert(list.begin() + index, std::move(item));
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(static_cast<int>(Siblings(owner_).size()) - 1);
}
void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

// --------------------------------------------------------------- GameObject

GameObject::GameObject(std::string name, Scene* scene)
    : name_(std::move(name)), transform_(this), scene_(scene) {}

GameObject::~GameObject() {
    // Children and components go without hooks here: the hooks ran in
    // DestroyNow, or the engine is being torn down.
    if (touchesUi()) ++detail::treeVersion;
    children_.clear();
    components_.clear();
}

// The returned pointer does not own the object; the parent's or scene's list does. Without a
// parent it goes to the roots of the current target scene.
GameObject* GameObject::Create(std::string name, GameObject* parent, bool active) {
    Scene* scene = parent ? parent->scene_ : &detail::TargetScene();
    std::unique_ptr<GameObject> obj(new GameObject(std::move(name), scene));
    GameObject* raw = obj.get();
    if (parent && parent->uiNode_) ++detail::treeVersion;
    raw->activeSelf_ = active;
    // Set directly instead of through ActivateTree, because a new object has no components whose
    // hooks could run.
    raw->activeInHierarchy_ = active && (!parent || parent->activeInHierarchy_);
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(std::move(obj));
    } else {
        scene->roots_.push_back(std::move(obj));
    }
    return raw;
}

Scene* GameObject::scene() const {
    return scene_;
}

bool GameObject::IsDetached(const Component* c) {
    return c->destroyed_;
}

namespace {
void Awaken(Component* c) {
    c->Awake();
}
}  // namespace

// Records whether the component counts as enabled and keeps the hook lists in step. Callers switch
// it before running OnEnable or OnDisable, so a hook that toggles the component again sees the new
// state.
void Component::SetSeen(bool seen) {
    enableSeen_ = seen;
    if (!registered_) return;
    // One that cannot run leaves the hook lists until it can.
    if (seen)
        In().PutBack(this);
    else
        In().SetAside(this);
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    raw->typeIndex_ = detail::ComponentTypeIndex(typeid(*raw));
    if (!uiNode_ && detail::ComponentCast<RectTransform>(raw)) uiNode_ = true;
    if (touchesUi()) ++detail::treeVersion;
    components_.push_back(std::move(c));
    // On an inactive object the component is only stored; ActivateTree wakes it when the object
    // first becomes active.
    if (!activeInHierarchy_) return;
    // Set before the hook, so an activation triggered from inside Awake does not wake the
    // component a second time.
    raw->awoken_ = true;
    In().Register(raw);
    Awaken(raw);
    // Awake may have disabled or destroyed the component, deactivated the object or already led to
    // OnEnable, so everything is checked again.
    if (raw->enabled_ && activeInHierarchy_ && !raw->enableSeen_ && !raw->destroyed_) {
        raw->SetSeen(true);
        raw->OnEnable();
        if (!raw->started_ && !raw->startQueued_) {
            raw->startQueued_ = true;
            In().startQueue.emplace_back(raw);
        }
    }
    // Register came before Awake, so a component that did not end up enabled is taken out of the
    // hook lists here.
    if (!raw->enableSeen_) raw->SetSeen(false);
}

void GameObject::ActivateTree() {
    // Set before any hook, so a component attached by a hook is woken by AttachComponent; the
    // snapshot below does not contain it.
    activeInHierarchy_ = true;
    std::vector<Component*> comps;
    comps.reserve(components_.size());
    for (auto& c : components_) comps.push_back(c.get());
    // Hooks can destroy components or grow the list. A Ref turns null when its target is gone,
    // while an iterator over components_ could dangle.
    std::vector<Ref<Component>> refs(comps.begin(), comps.end());
    for (auto& ref : refs) {
        if (!activeInHierarchy_) return;  // a hook deactivated us again
        Component* c = ref.get();
        if (!c || c->destroyed_) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            In().Register(c);
            Awaken(c);
        }
        if (c->enabled_ && activeInHierarchy_ && !c->enableSeen_ && !c->destroyed_) {
            c->SetSeen(true);
            c->OnEnable();
            if (!c->started_ && !c->startQueued_) {
                c->startQueued_ = true;
                In().startQueue.emplace_back(c);
            }
        }
        if (!c->enableSeen_) c->SetSeen(false);
    }
    std::vector<Ref<GameObject>> kids;
    for (auto& k : children_) kids.emplace_back(k.get());
    for (auto& ref : kids) {
        if (!activeInHierarchy_) return;
        GameObject* k = ref.get();
        // A hook of an earlier sibling may have moved, switched off or already activated this
        // child, so its state is read only now.
        if (k && k->parent_ == this && k->activeSelf_ && !k->activeInHierarchy_) k->ActivateTree();
    }
}

// The mirror of ActivateTree: own components first, then children. OnDisable reaches just the
// components that had been enabled, and their coroutines end for good rather than pausing.
void GameObject::DeactivateTree() {
    activeInHierarchy_ = false;
    std::vector<Ref<Component>> refs;
    for (auto& c : components_) refs.emplace_back(c.get());
    for (auto& ref : refs) {
        Component* c = ref.get();
        if (!c || !c->enableSeen_) continue;
        c->SetSeen(false);
        c->OnDisable();
        c->StopAllCoroutines();
    }
    std::vector<Ref<GameObject>> kids;
    for (auto& k : children_) kids.emplace_back(k.get());
    for (auto& ref : kids) {
        GameObject* k = ref.get();
        if (k && k->parent_ == this && k->activeInHierarchy_) k->DeactivateTree();
    }
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (touchesUi()) ++detail::treeVersion;
    // Under an inactive parent only activeSelf_ changes and no hook runs; the stored value takes
    // effect when the parent is activated.
    bool parentActive = !parent_ || parent_->activeInHierarchy_;
    bool now = active && parentActive;
    if (now == activeInHierarchy_) return;
    if (now)
        ActivateTree();
    else
        DeactivateTree();
}

// Hands ownership to the caller but leaves parent_ and scene_ as they were, so the caller must set
// them. Answers null if the object is not in its list.
std::unique_ptr<GameObject> GameObject::Detach() {
    if (touchesUi()) ++detail::treeVersion;
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    // From the back: tear-downs go newest first.
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i].get() == this) {
            auto owned = std::move(list[i]);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return owned;
        }
    }
    return nullptr;
}

// Sets the link and the owner only; scene, pose and activation are left to SetParent. A negative
// or too large index appends.
void GameObject::Adopt(std::unique_ptr<GameObject> child, int index) {
    child->parent_ = this;
    if (child->touchesUi()) ++detail::treeVersion;
    auto pos = index < 0 || index > static_cast<int>(children_.size()) ? children_.end()
                                                                       : children_.begin() + index;
    children_.insert(pos, std::move(child));
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // Making an object a child of its own descendant would cut the loop off from the scene and
    // leave upward walks without an end.
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) {
            Log::Error("SetParent: an object cannot become a child of its own descendant");
            return;
        }
    // Read before detaching, because the world pose depends on the old ancestors.
    Vector3 pos = transform_.position();
    float rot = transform_.rotation();
    Vector3 scale = transform_.lossyScale();
    auto owned = Detach();
    if (!owned) return;
    transform_.Moved();
    Scene* targetScene = newParent ? newParent->scene_ : scene_;
    if (newParent) {
        newParent->Adopt(std::move(owned));
    } else {
        parent_ = nullptr;
        targetScene->roots_.push_back(std::move(owned));
    }
    // Move the subtree into the new parent's scene.
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->scene_ = targetScene;
        for (auto& c : o->children_) stack.push_back(c.get());
    }
    if (worldPositionStays) {
        transform_.SetPosition(pos);
        transform_.SetRotation(rot);
        Vector3 ps = parent_ ? parent_->transform_.lossyScale() : Vector3{1, 1, 1};
        // Local scale is world scale divided by the parent's: 6 under a parent of 2 gives 3. With
        // a parent scale near zero the world value is kept as it is.
        auto safe = [](float a, float b) { return std::fabs(b) < 1e-12f ? a : a / b; };
        transform_.SetLocalScale({safe(scale.x, ps.x), safe(scale.y, ps.y), safe(scale.z, ps.z)});
    }
    // Hooks run last, when links, scene and pose are all settled.
    bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    if (now != activeInHierarchy_) {
        if (now)
            ActivateTree();
        else
            DeactivateTree();
    }
}

// A plain name is searched through whole active trees, while a path must start with the name of a
// root object. If one root of that name lacks the rest of the path, the next is tried.
GameObject* GameObject::Find(std::string_view nameOrPath) {
    std::string_view first = nameOrPath.substr(0, nameOrPath.find('/'));
    bool isPath = first.size() != nameOrPath.size();
    for (Scene* s : SceneManager::LoadedScenesIncludingPersistent()) {
        for (auto& root : s->roots_) {
            if (!root->activeInHierarchy_) continue;
            if (isPath) {
                if (root->name_ != first) continue;
                Transform* t = root->transform_.Find(nameOrPath.substr(first.size() + 1));
                if (t && t->gameObject()->activeInHierarchy_) return t->gameObject();
                continue;
            }
            std::vector<GameObject*> stack{root.get()};
            while (!stack.empty()) {
                GameObject* o = stack.back();
                stack.pop_back();
                if (!o->activeInHierarchy_) continue;
                if (o->name_ == nameOrPath) return o;
                // Pushed in reverse so the first child is popped first; the search visits parents
                // before children, in sibling order.
                for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
                    stack.push_back(it->get());
            }
        }
    }
    return nullptr;
}

void GameObject::Destroy(GameObject* obj) {
    if (!obj || obj->markedForDestroy_) return;
    // Prevents a second queue entry. The object remains in the tree, with its hooks still to run,
    // until FlushDestroyQueue.
    obj->markedForDestroy_ = true;
    In().destroyObjects.emplace_back(obj);
}

void GameObject::Destroy(Component* c) {
    if (!c || c->destroyed_ || c->detached_) return;
    c->detached_ = true;
    In().destroyComponents.emplace_back(c);
}

void GameObject::Destroy(GameObject* obj, float seconds) {
    if (!obj) return;
    if (seconds <= 0) {
        Destroy(obj);
        return;
    }
    // The object is not marked yet, so it can still be destroyed earlier; the Ref is then null
    // when the time comes.
    In().delayedDestroy.push_back({Ref<GameObject>(obj), Engine::Current().time().time + seconds});
}

void GameObject::DontDestroyOnLoad(GameObject* obj) {
    // Moves the whole tree, since a child cannot live in another scene than its root.
    if (!obj) return;
    while (obj->parent_) obj = obj->parent_;
    auto& in = In();
    if (!in.persistent) {
        in.persistent = std::make_unique<Scene>("DontDestroyOnLoad", 0);
        in.persistent->loaded_ = true;
    }
    if (obj->scene_ == in.persistent.get()) return;
    auto owned = obj->Detach();
    if (!owned) return;
    std::vector<GameObject*> stack{obj};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->scene_ = in.persistent.get();
        for (auto& c : o->children_) stack.push_back(c.get());
    }
    in.persistent->roots_.push_back(std::move(owned));
}

// ---------------------------------------------------------------- Component

Component::~Component() {
    // The engine may already be gone during shutdown, so it is asked for without assuming it
    // exists.
    if (registered_)
        if (Engine* e = Engine::TryCurrent()) e->internals().Unregister(this);
    // A Coroutine handle held elsewhere can outlive the component; clearing the owner keeps it
    // from pointing at freed memory.
    for (auto& r : routines_) {
        r->stopped = true;
        r->owner = nullptr;
    }
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (gameObject_ && gameObject_->touchesUi()) ++detail::treeVersion;
    // While the object is inactive only the flag is stored; ActivateTree reads it later.
    if (!gameObject_ || !gameObject_->activeInHierarchy_ || destroyed_) return;
    if (enabled) {
        if (!enableSeen_) {
            SetSeen(true);
            OnEnable();
            if (!started_ && !startQueued_) {
                startQueued_ = true;
                In().startQueue.emplace_back(this);
            }
        }
    } else if (enableSeen_) {
        SetSeen(false);
        OnDisable();
        StopAllCoroutines();
    }
}

Coroutine Component::StartCoroutine(Routine routine) {
    if (!routine) return {};
    if (!isActiveAndEnabled() || destroyed_) {
        Log::Errorf("Coroutine couldn't be started because the game object '{}' is inactive!",
                    gameObject_ ? gameObject_->name() : std::string("?"));
        return {};
    }
    auto state = std::make_shared<RoutineState>();
    state->handle = routine.Release();
    state->handle.promise().state = state;
    state->owner = this;
    // Recorded before the first resume, so a routine that calls StopAllCoroutines during that run
    // finds itself in the list.
    routines_.push_back(state);
    detail::ResumeRoutine(state);
    return Coroutine(state);
}

void Component::StopCoroutine(const Coroutine& handle) {
    // An empty handle, or one that belongs to another component, is ignored.
    if (handle.State() && handle.State()->owner == this) detail::StopRoutine(handle.State());
}

void Component::StopAllCoroutines() {
    // Iterates over a copy, so the loop stays valid if stopping a routine changes routines_.
    auto snapshot = routines_;
    for (auto& r : snapshot) detail::StopRoutine(r);
}

namespace {
// Both parameters are taken by value because the coroutine frame must keep them alive across the
// wait.
Routine InvokeRoutine(std::function<void()> action, float seconds) {
    co_await WaitForSeconds(seconds);
    action();
}
}  // namespace

// Being a coroutine, the delayed call is dropped when the component is disabled, its object
// deactivated or either destroyed before the time is up.
void Component::Invoke(std::function<void()> action, float seconds) {
    StartCoroutine(InvokeRoutine(std::move(action), seconds));
}

// ------------------------------------------------------------ destruction

namespace detail {

// Raised when UI-related objects or components are added, removed, reordered or switched, so
// comparing it with a saved value shows that the tree changed.
uint64_t treeVersion = 0;

int32_t ComponentTypeIndex(const std::type_info& type) {
    static std::unordered_map<std::type_index, int32_t> indices;
    // The size is taken before the insert, so types are numbered 0, 1, 2 in order of first use,
    // and a known type keeps its number.
    auto [it, added] = indices.try_emplace(type, static_cast<int32_t>(indices.size()));
    return it->second;
}

namespace {
// Children first, in reverse. Index loops re-read the lists, since hooks may
// add to them.
void TeardownHooks(GameObject* obj) {
    for (size_t i = obj->children().size(); i-- > 0;) {
        // A hook may have removed siblings, leaving this index past the end.
        if (i >= obj->children().size()) continue;
        TeardownHooks(obj->children()[i].get());
    }
    for (size_t i = 0; i < obj->components().size(); ++i)
        DestroyComponentNow(obj->components()[i].get());
}
}  // namespace

// Runs the final hooks but does not free the component. OnDestroy reaches only components that
// were woken.
void DestroyComponentNow(Component* c) {
    if (c->destroyed_) return;
    if (c->enableSeen_) {
        c->SetSeen(false);
        c->OnDisable();
    }
    if (!c->routines_.empty()) c->StopAllCoroutines();
    if (c->awoken_) c->OnDestroy();
    // OnDestroy may itself start coroutines, since destroyed_ is not set yet; they are stopped
    // here.
    if (!c->routines_.empty()) c->StopAllCoroutines();
    c->destroyed_ = true;
    if (c->gameObject_ && c->gameObject_->touchesUi()) ++treeVersion;
    if (c->registered_) In().Unregister(c);
}

void DestroyNow(GameObject* obj) {
    obj->markedForDestroy_ = true;
    Ref<GameObject> ref(obj);
    TeardownHooks(obj);
    // A hook may already have freed the object, in which case there is nothing left to detach.
    if (!ref) return;
    auto owned = obj->Detach();
    owned.reset();
}

void FlushDestroyQueue() {
    auto& in = In();
    // Hooks can queue further destructions, which the next round handles. The limit stops hooks
    // that keep queuing without end; what remains stays queued for a later call.
    for (int guard = 0; guard < 64 && (!in.destroyObjects.empty() || !in.destroyComponents.empty());
         ++guard) {
        // The batch is moved out so that requests made by hooks go into an empty queue and do not
        // disturb this loop.
        auto comps = std::move(in.destroyComponents);
        in.destroyComponents.clear();
        for (auto& ref : comps) {
            Component* c = ref.get();
            if (!c) continue;
            GameObject* owner = c->gameObject();
            DestroyComponentNow(c);
            auto& list = const_cast<std::vector<std::unique_ptr<Component>>&>(owner->components());
            std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        // Hooks first for every object, then one pass over each sibling list
        // frees them, so destroying many objects stays linear.
        auto objs = std::move(in.destroyObjects);
        in.destroyObjects.clear();
        std::vector<GameObject*> doomed;
        for (auto& ref : objs) {
            GameObject* o = ref.get();
            if (!o) continue;
            // When a parent and its child are both queued, the child's hooks still run once,
            // because DestroyComponentNow skips components already destroyed.
            TeardownHooks(o);
            // Kept only if the hooks have not freed the object meanwhile.
            if (ref) doomed.push_back(o);
        }
        std::vector<std::vector<std::unique_ptr<GameObject>>*> lists;
        std::unordered_set<const void*> seen;
        for (GameObject* o : doomed) o->pendingFree_ = true;
        for (GameObject* o : doomed) {
            // One whose ancestor goes too is freed with it; its sibling list
            // is gone by the time the lists below are walked.
            bool withAncestor = false;
            for (const GameObject* p = o->parent(); p && !withAncestor; p = p->parent())
                withAncestor = p->pendingFree_;
            if (withAncestor) continue;
            auto* list =
                o->parent()
                    ? &const_cast<std::vector<std::unique_ptr<GameObject>>&>(
                          o->parent()->children())
                    : &const_cast<std::vector<std::unique_ptr<GameObject>>&>(o->scene()->roots());
            // Many doomed siblings share one list, which is walked a single time.
            if (seen.insert(list).second) lists.push_back(list);
        }
        for (auto* list : lists) {
            // Move the doomed out first: their destructors must not run while
            // the list is being rearranged.
            std::vector<std::unique_ptr<GameObject>> graveyard;
            // Stable, so the survivors keep their sibling order: A x B y, with x and y doomed,
            // leaves A B. The doomed are freed when `graveyard` goes out of scope, after the
            // erase.
            auto keep = std::stable_partition(list->begin(), list->end(),
                                              [](auto& p) { return !p->pendingFree_; });
            for (auto it = keep; it != list->end(); ++it) graveyard.push_back(std::move(*it));
            list->erase(keep, list->end());
        }
    }
}

}  // namespace detail

}  // namespace engine
