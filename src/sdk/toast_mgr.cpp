#include "sdk/toast_mgr.h"

#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/time.h"

namespace game {

void ToastMgr::Awake() {
    if (!CheckInstance()) return;
    engine::MainThread::Ensure();
}

void ToastMgr::Show(const std::string& mess, std::function<void()> callBack) {
    engine::Ref<ToastMgr> self(this);
    engine::MainThread::Post([self, mess] {
        ToastMgr* t = self.get();
        if (!t) return;
        if (t->panel) t->panel->SetActive(true);
        t->toastText = mess;
        t->showing_ = true;
        t->hideAt_ = engine::Time::realtimeSinceStartup() + kShowSeconds;
        engine::Log::Info("[ToastMgr] " + mess);
    });
}

void ToastMgr::Update() {
    if (!showing_ || engine::Time::realtimeSinceStartup() < hideAt_) return;
    showing_ = false;
    if (panel) panel->SetActive(false);
}

}  // namespace game
