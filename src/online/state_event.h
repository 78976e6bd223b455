#pragma once
// Marks a user-interface element whose impression, click and success
// states are reported. Reporting sends nothing; it only moves the no-ads
// offer's second label on once the ad popup has been shown more than once.
#include <string>

#include "engine/object.h"

namespace engine {
class Button;
}

namespace game {

enum class EventState { impression = 0, click = 1, success = 2 };

class StateEvent : public engine::Component {
  public:
    std::string first;
    std::string second;
    bool stateEventLogClick = false;
    bool stateEventImpression = false;
    bool stateSuccess = false;

    // Reports the impression when asked to, and listens to the element's
    // button while active when clicks are to be reported.
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The purchase behind the element went through.
    void OnSuccess() { ReportState(EventState::success); }
    void ReportState(EventState state);

  private:
    void StopListening();

    engine::Ref<engine::Button> clickButton_;
    int clickListener_ = -1;
};

}  // namespace game
