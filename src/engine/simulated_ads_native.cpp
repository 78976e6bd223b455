/*
 * Keeps at most one simulated ad in overlay_. Open fills that slot, Tick supplies the clock and
 * watches Escape, and End empties it and sends the answers. Kinds that get no overlay are answered
 * as shown at once.
 */
#include "engine/simulated_ads_native.h"

#include <SDL.h>

#include "engine/log.h"

namespace engine {

void SimulatedAdsNative::ShowAd(int kind) {
    if (kind == kInterstitial || kind == kSplash) {
        Open(kind);
        return;
    }
    AnswerAd(kind, kShowSuccess);
}

void SimulatedAdsNative::ShowRewardedVideo() {
    Open(kVideo);
}

void SimulatedAdsNative::Open(int kind) {
    if (overlay_) {
        AnswerAd(kind, kShowFailed, "another ad is on screen");
        return;
    }
    // now_ is the time of the last Tick, so an ad opened at 10.0 ends on the first Tick at 13.0 or
    // later.
    overlay_ = Overlay{kind, now_, now_ + kPlaySeconds};
    AnswerAd(kind, kShowSuccess);
    // Drawn by the overlay layer once there is one; until then the log shows it.
    Log::Infof("[{}] {} on screen for {} s (Escape closes it)", name(),
               kind == kVideo ? "rewarded video" : "interstitial", kPlaySeconds);
}

void SimulatedAdsNative::End(bool completed) {
    int kind = overlay_->kind;
    // Cleared before the answers go out, so the slot is already free if one leads to a new ad.
    overlay_.reset();
    Log::Infof("[{}] ad {}", name(), completed ? "played to its end" : "closed early");
    if (kind == kVideo) Answer(7, completed ? "1" : "0");
    AnswerAd(kind, kClose);
}

void SimulatedAdsNative::CloseAd() {
    if (overlay_) End(false);
}

void SimulatedAdsNative::Tick(double realtime) {
    now_ = realtime;
    bool escapeDown = false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        const Uint8* keys = SDL_GetKeyboardState(nullptr);
        escapeDown = keys && keys[SDL_SCANCODE_ESCAPE];
    }
    bool pressed = escapeDown && !escapeWasDown_;
    // Tracked without an ad too, so a key held since before the ad opened does not close it.
    escapeWasDown_ = escapeDown;
    if (!overlay_) return;
    if (pressed)
        End(false);
    else if (now_ >= overlay_->endsAt)
        End(true);
}

}  // namespace engine
