#pragma once
// The boot scene's component: readies the asset system, initialises the
// publisher SDK and logs in through it (retrying a bounded number of times),
// then replaces the boot scene with "Loading".
#include "engine/object.h"

namespace game {

class ZeltoInit : public engine::Component {
  public:
    static constexpr int MAX_RETRY_TIME = 3;
    // The SDK start-up has ended: log-in succeeded, or every retry failed.
    static inline bool IsLogin = false;

    int retryTime = 0;
    bool isAssetInit = false;

    void Awake() override;

  private:
    void InitSdk();
    void Retry();
    static engine::Routine LoadLoadingScene(ZeltoInit* self);
};

}  // namespace game
