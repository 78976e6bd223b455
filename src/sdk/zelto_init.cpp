/*
 * Runs two start-up jobs side by side, the asset system and the SDK log-in, and joins them in a
 * coroutine. Awake starts both; InitSdk chains initialisation into Login, and a failure of either
 * goes to Retry, which begins again from initialisation. Success leads to LoadLoadingScene, which
 * holds back the scene change until isAssetInit is set.
 */
#include "sdk/zelto_init.h"

#include "engine/log.h"
#include "engine/scene.h"
#include "sdk/zelto_sdk.h"

namespace game {

void ZeltoInit::Awake() {
    retryTime = 0;
    IsLogin = false;
    isAssetInit = false;
    // Callbacks hold a Ref and test it, as an answer may find the component gone.
    engine::Ref<ZeltoInit> self(this);
    engine::AssetSystem::InitializeAsync().OnCompleted([self] {
        engine::Log::Info("asset system ready");
        if (self) self->isAssetInit = true;
    });
    InitSdk();
}

void ZeltoInit::InitSdk() {
    BaseSdk* sdk = ZeltoSdk::Instance()->_sdk();
    if (!sdk) {
        // Nothing can log in without a channel adapter: say so rather than
        // leave the player on a blank boot screen with no clue.
        engine::Log::Error("zyq log the SDK facade has no channel adapter; start-up cannot log in");
        return;
    }
    engine::Ref<ZeltoInit> self(this);
    sdk->InitSdk(
        [self]() {
            if (!self) return;
            engine::Log::Info("sdk初始化成功");
            BaseSdk* adapter = ZeltoSdk::Instance()->_sdk();
            adapter->Login(
                [self]() {
                    if (!self) return;
                    engine::Log::Info("登录成功");
                    IsLogin = true;
                    self->StopAllCoroutines();
                    self->StartCoroutine(LoadLoadingScene(self.get()));
                },
                [self]() {
                    if (!self) return;
                    engine::Log::Info("登录失败");
                    self->Retry();
                });
        },
        [self]() {
            if (!self) return;
            engine::Log::Info("sdk初始化失败");
            self->Retry();
        });
}

void ZeltoInit::Retry() {
    // The test precedes the increment, so counts 0, 1, 2 and 3 each start another attempt: five in
    // all, and the fifth failure ends the log-in.
    if (retryTime <= MAX_RETRY_TIME) {
        ++retryTime;
        InitSdk();
        return;
    }
    IsLogin = true;
    engine::Log::Info("尝试重登失败，请检查网络连接");
}

engine::Routine ZeltoInit::LoadLoadingScene(ZeltoInit* self) {
    while (!self->isAssetInit) co_await engine::NextFrame();
    auto op = engine::SceneManager::LoadSceneAsync("Loading", engine::LoadSceneMode::Single, 100);
    co_await op;
}

}  // namespace game
