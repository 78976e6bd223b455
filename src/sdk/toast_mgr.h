#pragma once
// The second SDK's toast: a panel with one text. Show may be called from
// any thread; the work is handed to the main thread. The panel hides again
// after kShowSeconds of real time.
//
// `toastText` stands in for the panel's label until the UI toolkit exists:
// the text is kept there and written to the log when shown.
#include <functional>
#include <string>

#include "core/scene_singleton.h"
#include "engine/object.h"

namespace game {

class ToastMgr : public SceneSingleton<ToastMgr> {
  public:
    static constexpr float kShowSeconds = 2.0f;

    explicit ToastMgr(engine::GameObject* panel = nullptr) : panel(panel) {}

    void Awake() override;
    void Update() override;

    // `callBack` is not used.
    void Show(const std::string& mess, std::function<void()> callBack);

    bool isShowing() const { return showing_; }

    std::string toastText;
    engine::Ref<engine::GameObject> panel;

  private:
    bool showing_ = false;
    float hideAt_ = 0;
};

}  // namespace game
