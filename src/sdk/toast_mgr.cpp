/*
 * Queues each toast for the main thread, where it is laid out, shown and given a hide time that
 * Update checks. A later toast replaces the text and restarts the wait.
 */
#include "sdk/toast_mgr.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/screen.h"
#include "engine/time.h"

namespace game {

void ToastMgr::Awake() {
    if (!CheckInstance()) return;
    engine::MainThread::Ensure();
    // With a panel supplied from outside, view_ stays empty and ShowInView does nothing; the panel
    // is still switched on and off.
    if (!panel) {
        view_ = ToastView::Create(gameObject(), kSortingOrder);
        panel = view_->gameObject();
    }
}

void ToastMgr::Show(const std::string& mess, std::function<void()> callBack) {
    // The queued work holds a Ref because the component may be gone by the time it runs; the null
    // test then drops the toast.
    engine::Ref<ToastMgr> self(this);
    engine::MainThread::Post([self, mess] {
        ToastMgr* t = self.get();
        if (!t) return;
        if (t->panel) t->panel->SetActive(true);
        t->toastText = mess;
        t->ShowInView(mess);
        t->showing_ = true;
        t->hideAt_ = engine::Time::realtimeSinceStartup() + kShowSeconds;
        engine::Log::Info("[ToastMgr] " + mess);
    });
}

void ToastMgr::ShowInView(const std::string& mess) {
    if (!view_) return;
    // One line wide enough for the text, centred a fifth up the screen.
    const float screenW = static_cast<float>(engine::Screen::width());
    const float screenH = static_cast<float>(engine::Screen::height());
    engine::Vector2 text = ToastView::Measure(mess, kFontSize);
    // On a screen 1000 wide the text gets at most 820, so the box with its 80 of padding stays
    // within 900.
    text.x = std::min(text.x, 0.9f * screenW - 80);
    const engine::Vector2 box{text.x + 80, text.y + 44};
    const engine::Vector2 centre{screenW / 2, screenH / 5};
    view_->Show(mess, kFontSize, {centre.x - box.x / 2, centre.y - box.y / 2, box.x, box.y},
                {centre.x - text.x / 2, centre.y - text.y / 2, text.x, text.y});
}

void ToastMgr::Update() {
    if (!showing_ || engine::Time::realtimeSinceStartup() < hideAt_) return;
    showing_ = false;
    if (panel) panel->SetActive(false);
}

}  // namespace game
