#pragma once
// Pointer events of the UI. The UI system sends them to components of the
// element under the pointer (and its ancestors) that implement the handler
// interfaces below. Positions are screen pixels, bottom-left origin.
//
// Routing:
//   press    the top-most raycast target under the pointer is hit; the first
//            object from it upwards with a down or click handler is pressed
//            (it gets OnPointerDown), the first with a drag handler is the
//            drag candidate.
//   drag     once the pointer has moved kDragThreshold pixels: OnBeginDrag,
//            then OnDrag per moved frame, OnEndDrag on release. A drag
//            taken by another object than the pressed one cancels the press
//            (OnPointerUp, no click).
//   release  OnPointerUp to the pressed object, then OnPointerClick when the
//            release is over the same click handler.
//   scroll   the mouse wheel goes to the first scroll handler up from the
//            element under the pointer.
// Whether a control acts is its own business: a button that is not
// interactable takes the click and does nothing, so what lies below a
// blocking element never sees it.
#include "engine/math_types.h"

namespace engine {

class GameObject;

struct PointerEventData {
    Vector2 position;
    Vector2 delta;  // since the last frame
    Vector2 pressPosition;
    Vector2 scrollDelta;
    GameObject* pointerPress = nullptr;  // valid during the call only
    GameObject* pointerDrag = nullptr;
    bool dragging = false;
    bool eligibleForClick = false;
};

constexpr float kDragThreshold = 10.0f;

class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IScrollHandler {
  public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};
// Told when the UI's selection (keyboard focus) moves off it.
class IDeselectHandler {
  public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

}  // namespace engine
