#pragma once
// The object model: game objects in a tree, each with a transform and typed
// components, driven by the engine's life cycle.
//
// Life cycle of a component (all hooks run on the main thread):
//   Awake        once, when the component is added to an object that is active
//                in the hierarchy, or at that object's first activation.
//   OnEnable     after Awake, and whenever the component becomes enabled while
//                its object is active in the hierarchy (runs inside SetActive /
//                SetEnabled, synchronously).
//   Start        once, before the component's first FixedUpdate or Update.
//   FixedUpdate  every physics step, while active and enabled.
//   Update       every frame, while active and enabled.
//   LateUpdate   every frame after every Update, while active and enabled.
//   OnDisable    when the component or its object stops being active/enabled,
//                and before OnDestroy. Its routines are stopped right after.
//   OnDestroy    once, when the component or its object is destroyed (end of
//                frame), only if Awake ran.
// Activation walks parent first; destruction handles children first.
//
// Destroy() is deferred to the end of the frame and is safe to call twice. An
// object marked for destruction stays usable until then. Hold objects across
// frames only through Ref<T>, which reads empty once the object is gone.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/math_types.h"
#include "engine/routine.h"

namespace engine {

class Engine;
class Scene;
class GameObject;
class Component;
class Collider2D;
struct Collision2D;

namespace detail {
void DestroyNow(GameObject* obj);
void DestroyComponentNow(Component* c);
void FlushDestroyQueue();
// Casts an attached component to T (nullptr when it is not one): what
// dynamic_cast answers, remembered per concrete type, since the lookups run
// many times a frame and dynamic_cast compares type names on every miss.
template <class T>
T* ComponentCast(Component* c);
template <class T>
const T* ComponentCast(const Component* c) {
    return ComponentCast<T>(const_cast<Component*>(c));
}
}  // namespace detail

struct LifeToken {
    bool alive = true;
};

// Base of everything that can be destroyed and referred to weakly.
class Object {
  public:
    Object() : token_(std::make_shared<LifeToken>()) {}
    virtual ~Object() { token_->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<LifeToken>& Token() const { return token_; }

  private:
    std::shared_ptr<LifeToken> token_;
};

// A weak handle to an object or component. Reads as empty once the object is
// destroyed; never dangles.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT
    Ref(T* p)
        : ptr_(p), token_(p ? p->Token() : nullptr) {}  // NOLINT: handles convert like pointers
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}  // NOLINT

    T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void Reset() {
        ptr_ = nullptr;
        token_.reset();
    }

  private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> token_;
};

// Position, rotation (degrees, counter-clockwise, about z) and scale of an
// object relative to its parent. A negative x scale mirrors the subtree.
// Rotations compose without regard to scale, as in the original engine.
class Transform {
  public:
    explicit Transform(GameObject* owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return owner_; }

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) { Set(localPosition_, p); }
    float localRotation() const { return localRotation_; }  // degrees
    void SetLocalRotation(float degrees) { Set(localRotation_, degrees); }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) { Set(localScale_, s); }

    Vector3 position() const;
    void SetPosition(Vector3 p);
    float rotation() const;  // world angle in degrees
    void SetRotation(float degrees);
    Vector3 lossyScale() const;

    // Directions of the local axes in world space (unit length).
    Vector2 right() const;
    Vector2 up() const;

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector2 TransformDirection(Vector2 local) const;  // rotation only
    Vector2 InverseTransformDirection(Vector2 world) const;
    Vector2 TransformVector(Vector2 local) const;  // rotation and scale
    void Translate(Vector3 delta) { SetPosition(position() + delta); }
    void Rotate(float degrees) { Set(localRotation_, localRotation_ + degrees); }

    // Hierarchy, in transform terms.
    Transform* parent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    // Finds a descendant by name or by a path "a/b/c"; includes inactive ones.
    Transform* Find(std::string_view path) const;
    Transform* root() const;
    bool IsChildOf(const Transform* other) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    // The 2x3 affine matrix local -> world: [a c tx; b d ty].
    struct Affine {
        float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
        Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
        Affine operator*(const Affine& o) const;
        Affine Inverse() const;
        // The upright box around r's corners once mapped.
        Rect Bounds(const Rect& r) const;
    };
    Affine LocalToWorld() const { return worldStale_ ? Climb().m : world_; }

  private:
    friend class GameObject;
    struct World {
        Affine m;
        float z;
    };
    const Affine& LocalMatrix() const {
        if (localStale_) MakeLocalMatrix();
        return local_;
    }
    void MakeLocalMatrix() const;
    // Works out and keeps the world matrix and depth, multiplied from this
    // object up to the root (parent * (... * local)): a cached parent matrix
    // times the local one would round differently, and the game would not
    // play the same.
    World Climb() const;
    void Moved() {
        if (!worldStale_) MarkStale();
    }
    // Many writers put back the value already there (a body at rest, a
    // layout done again); only a change in the bits moves anything.
    template <class V>
    void Set(V& field, V value) {
        if (std::memcmp(&field, &value, sizeof(V)) == 0) return;
        field = value;
        localStale_ = true;
        Moved();
    }
    // Marks this object and its subtree stale; a stale object's subtree is
    // stale already, so the walk stops there.
    void MarkStale();

    GameObject* owner_;
    Vector3 localPosition_{};
    float localRotation_ = 0;
    Vector3 localScale_{1, 1, 1};
    // cos and sin of the local rotation they were worked out for: most
    // objects turn seldom, and every world position asks its ancestors'.
    mutable float turnedFor_ = 0, cos_ = 1, sin_ = 0;
    // The local matrix, while the local values it was made from stand.
    mutable Affine local_;
    mutable bool localStale_ = true;
    // The world matrix and z as Climb last kept them, while not stale.
    mutable Affine world_;
    mutable float worldZ_ = 0;
    mutable bool worldStale_ = true;
};

class GameObject final : public Object {
  public:
    // Makes an object under `parent` (or a root of the scene being built, else
    // of the active scene). An object made inactive gets its Awake calls at its
    // first activation; builders make roots inactive, fill them, then activate.
    static GameObject* Create(std::string name, GameObject* parent = nullptr, bool active = true);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Runs the subtree's OnEnable/OnDisable (and first Awake) inside the call.
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    Scene* scene() const;

    // Adds a component; the constructor arguments play the part of the
    // editor-filled fields, so they are in place before Awake.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        AttachComponent(std::move(owned));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = detail::ComponentCast<T>(c.get()); t && !IsDetached(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = detail::ComponentCast<T>(c.get()); t && !IsDetached(c.get()))
                out.push_back(t);
        return out;
    }
    // Calls f(T*) for each component GetComponents<T> would list, in order,
    // without building the list; f returns false to stop early.
    template <class T, class F>
    void ForEachComponent(F&& f) const {
        for (auto& c : components_)
            if (auto* t = detail::ComponentCast<T>(c.get()); t && !IsDetached(c.get()))
                if (!f(t)) return;
    }
    // Depth first, this object included.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : children_)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    bool IsMarkedForDestroy() const { return markedForDestroy_; }

    // Looks up an active object by name or by path ("a/b") in the loaded scenes.
    static GameObject* Find(std::string_view nameOrPath);
    // The first component of type T in the loaded scenes, roots in order, depth first.
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false);
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

    // Deferred destruction of an object (with its subtree) or a component.
    static void Destroy(GameObject* obj);
    static void Destroy(Component* component);
    // Destroys after `seconds` of game time.
    static void Destroy(GameObject* obj, float seconds);
    // Keeps a root object across scene loads.
    static void DontDestroyOnLoad(GameObject* obj);

    // Engine internal: whether a change to this object can change what the
    // UI walk finds (it is a UI element or a child of one).
    bool touchesUi() const { return uiNode_ || (parent_ && parent_->uiNode_); }
    // Engine internal: where the UI walk keeps what it found on this object
    // (valid while `stamp` is the walk's current one).
    struct UiSlot {
        uint64_t stamp = 0;
        uint32_t index = 0;
    };
    UiSlot& uiSlot() const { return uiSlot_; }

  private:
    friend class Engine;
    friend class Scene;
    friend class Component;
    friend class Transform;
    friend void detail::DestroyNow(GameObject*);
    friend void detail::FlushDestroyQueue();
    GameObject(std::string name, Scene* scene);

    void AttachComponent(std::unique_ptr<Component> c);
    static bool IsDetached(const Component* c);
    void UpdateActiveInHierarchy(bool parentActive);
    void ActivateTree();
    void DeactivateTree();
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        ForEachComponent<T>([&](T* t) {
            out.push_back(t);
            return true;
        });
        for (auto& child : children_) child->CollectInChildren<T>(out, includeInactive);
    }
    std::unique_ptr<GameObject> Detach();  // from parent or scene
    void Adopt(std::unique_ptr<GameObject> child, int index = -1);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool markedForDestroy_ = false;
    bool pendingFree_ = false;
    bool uiNode_ = false;  // has or had a RectTransform
    mutable UiSlot uiSlot_;
    Transform transform_;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Base of every behaviour. Override the hooks you need; each has an empty
// default. Hooks are public so builders and tests can reach them, but only the
// engine calls them.
class Component : public Object {
  public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const { return gameObject_->transform(); }
    const std::string& name() const { return gameObject_->name(); }

    bool enabled() const { return enabled_; }
    // Runs OnEnable/OnDisable inside the call when the object is active.
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const {
        return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
    }
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

    template <class T>
    T* GetComponent() const {
        return gameObject_->GetComponent<T>();
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return gameObject_->GetComponentInChildren<T>(includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        return gameObject_->GetComponentsInChildren<T>(includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        return gameObject_->GetComponentInParent<T>();
    }

    // Starts a routine owned by this component: its first step runs inside
    // this call. Refused (logged, empty handle) while the component is not
    // active and enabled. The routine stops when this component is disabled
    // or destroyed.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(const Coroutine& handle);
    void StopAllCoroutines();
    // Calls `action` after `seconds` of game time, on this component.
    void Invoke(std::function<void()> action, float seconds);

    // Engine internal: the routines this component owns.
    std::vector<std::shared_ptr<RoutineState>>& routineList() { return routines_; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { wantsFixedUpdate_ = false; }
    virtual void Update() { wantsUpdate_ = false; }
    virtual void LateUpdate() { wantsLateUpdate_ = false; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}
    // Physics callbacks, dispatched after the physics step that caused them.
    virtual void OnCollisionEnter2D(const Collision2D& collision) {}
    virtual void OnCollisionStay2D(const Collision2D& collision) {}
    virtual void OnCollisionExit2D(const Collision2D& collision) {}
    virtual void OnTriggerEnter2D(Collider2D* other) {}
    virtual void OnTriggerStay2D(Collider2D* other) {}
    virtual void OnTriggerExit2D(Collider2D* other) {}

  private:
    friend class GameObject;
    friend class Engine;
    friend void detail::DestroyComponentNow(Component*);
    friend void detail::FlushDestroyQueue();
    template <class T>
    friend T* detail::ComponentCast(Component* c);

    // Records whether OnEnable ran without OnDisable since, which is whether
    // the component can run.
    void SetSeen(bool seen);
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    bool detached_ = false;    // removed by Destroy(component) at the end of the frame
    bool enableSeen_ = false;  // OnEnable ran and OnDisable has not yet
    bool wantsUpdate_ = true;
    bool wantsFixedUpdate_ = true;
    bool wantsLateUpdate_ = true;
    bool registered_ = false;
    bool startQueued_ = false;
    // Index of the concrete type, given when the component is attached.
    int32_t typeIndex_ = -1;
    // Per hook, whether it is in the engine's list (see Engine::Internals).
    uint8_t hookState_[3] = {0, 0, 0};
    uint64_t wakeOrder_ = 0;  // when it was registered: the order of the hook lists
    std::vector<std::shared_ptr<RoutineState>> routines_;
};

namespace detail {

// The index of a concrete component type, the same for every component of it.
int32_t ComponentTypeIndex(const std::type_info& type);

template <class T>
struct CastOffsets {
    // Per concrete type index: how far T's part lies from the Component part,
    // kNo when the type is not a T, kUnknown until asked.
    static constexpr std::ptrdiff_t kUnknown = PTRDIFF_MIN, kNo = PTRDIFF_MIN + 1;
    static inline std::vector<std::ptrdiff_t> table;
};

template <class T>
T* ComponentCast(Component* c) {
    if constexpr (std::is_base_of_v<T, Component>) {
        return c;
    } else {
        if (!c) return nullptr;
        const int32_t index = c->typeIndex_;
        // Not attached yet (or being built): ask the language.
        if (index < 0) return dynamic_cast<T*>(c);
        using Table = CastOffsets<T>;
        auto& table = Table::table;
        const auto at = static_cast<size_t>(index);
        if (at >= table.size()) table.resize(at + 1, Table::kUnknown);
        std::ptrdiff_t offset = table[at];
        if (offset == Table::kUnknown) {
            T* t = dynamic_cast<T*>(c);
            offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : Table::kNo;
            table[at] = offset;
            return t;
        }
        if (offset == Table::kNo) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
    }
}

}  // namespace detail

}  // namespace engine

#include "engine/scene.h"

namespace engine {

template <class T>
T* GameObject::FindObjectOfType(bool includeInactive) {
    for (Scene* s : SceneManager::LoadedScenesIncludingPersistent())
        for (auto& root : s->roots())
            if (auto* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (Scene* s : SceneManager::LoadedScenesIncludingPersistent())
        for (auto& root : s->roots())
            for (auto* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

}  // namespace engine
