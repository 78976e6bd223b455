#pragma once
// The second SDK's toast: a panel with one text. Show may be called from
// any thread; the work is handed to the main thread. The panel hides again
// after kShowSeconds of real time.
//
// Without a panel of its own it builds one (a ToastView low on the screen);
// `toastText` keeps the text last shown, which is also written to the log.
#include <functional>
#include <string>

#include "core/scene_singleton.h"
#include "engine/object.h"
#include "sdk/toast_view.h"

namespace game {

class ToastMgr : public SceneSingleton<ToastMgr> {
  public:
    static constexpr float kShowSeconds = 2.0f;
    static constexpr int kSortingOrder = 30000;
    static constexpr int kFontSize = 40;

    explicit ToastMgr(engine::GameObject* panel = nullptr) : panel(panel) {}

    void Awake() override;
    void Update() override;

    // `callBack` is not used.
    void Show(const std::string& mess, std::function<void()> callBack);

    bool isShowing() const { return showing_; }
    ToastView* view() const { return view_.get(); }

    std::string toastText;
    engine::Ref<engine::GameObject> panel;

  private:
    void ShowInView(const std::string& mess);

    engine::Ref<ToastView> view_;
    bool showing_ = false;
    float hideAt_ = 0;
};

}  // namespace game
