/*
 * Keeps a click listener on the element's button while the component is enabled, and sends
 * impression, click and success through ReportState, which can only rewrite the second label.
 */
#include "online/state_event.h"

// button.h needs the graphic complete
#include "engine/ui/graphic.h"

#include "engine/ui/button.h"
#include "sdk/ads_manager.h"

namespace game {

void StateEvent::OnEnable() {
    if (stateEventImpression) ReportState(EventState::impression);
    if (!stateEventLogClick || clickListener_ >= 0) return;
    if (auto* b = gameObject()->GetComponent<engine::Button>()) {
        engine::Ref<StateEvent> self(this);
        clickButton_ = b;
        clickListener_ = b->onClick.AddListener([self] {
            if (StateEvent* s = self.get()) s->ReportState(EventState::click);
        });
    }
}

void StateEvent::OnDisable() {
    StopListening();
}

void StateEvent::OnDestroy() {
    StopListening();
}

void StateEvent::StopListening() {
    // Disabling and then destroying both arrive here; the reset to -1 turns the second call into a
    // no-op.
    if (clickListener_ < 0) return;
    if (engine::Button* b = clickButton_.get()) b->onClick.RemoveListener(clickListener_);
    clickListener_ = -1;
    clickButton_ = nullptr;
}

void StateEvent::ReportState(EventState) {
    // With a count of 1 the label stays; from 2 on it changes.
    if (second == "NOADS2_1" && AdsManager::GetShowPopCount() > 1) second = "NOADS2_2";
}

}  // namespace game
