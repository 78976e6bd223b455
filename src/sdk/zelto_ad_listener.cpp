/*
 * Keeps one result handler per ad kind for the whole program and turns each outcome into a log
 * line prefixed with the handler's name, then the matching event, with adapters and subscribers
 * meeting on the same object through the accessors.
 */
#include "sdk/zelto_ad_listener.h"

#include "sdk/zelto_sdk.h"

namespace game {

void ADResultHandler::InvokeOnShowSuccess() {
    ZeltoSdk::Log(name_ + " OnShowSuccess");
    OnShowSuccess.Invoke();
}

void ADResultHandler::InvokeOnShowFail() {
    ZeltoSdk::Log(name_ + " OnShowFail");
    OnShowFail.Invoke();
}

void ADResultHandler::InvokeOnAdClicked() {
    ZeltoSdk::Log(name_ + " OnAdClicked");
    OnAdClicked.Invoke();
}

void ADResultHandler::InvokeOnAdClosed() {
    ZeltoSdk::Log(name_ + " OnAdClosed");
    OnAdClosed.Invoke();
}

ADResultHandler& ZeltoADListener::BannerHandler() {
    // Built on first use and kept until the program exits, so the reference stays valid for late
    // callbacks.
    static ADResultHandler h("BannerHandler");
    return h;
}
ADResultHandler& ZeltoADListener::VideoHandler() {
    static ADResultHandler h("VideoHandler");
    return h;
}
ADResultHandler& ZeltoADListener::InterHandler() {
    static ADResultHandler h("InterHandler");
    return h;
}
ADResultHandler& ZeltoADListener::BigNativeHandler() {
    static ADResultHandler h("BigNativeHandler");
    return h;
}
ADResultHandler& ZeltoADListener::FloatIconHandler() {
    static ADResultHandler h("FloatIconHandler");
    return h;
}

}  // namespace game
