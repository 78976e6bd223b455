/*
 * Passes commands and queries straight through to one platform object, and carries the platform's
 * answers back to scene objects through a queue. An answer sent during a call is only stored; the
 * receivers see it when OnInput next delivers. The queue has no lock, so sending and delivering
 * belong on the same thread.
 */
#include "engine/native_bridge.h"

#include "engine/log.h"
#include "engine/native_desktop.h"
#include "engine/object.h"
#include "engine/settings.h"
#include "engine/simulated_ads_native.h"
#include "engine/time.h"

namespace engine {

NativeBridge::NativeBridge() {
    // The setting is read once, at construction; later changes need SetPlatform to take effect.
    if (Settings::GetBool("dev.simulatedAds", false))
        SetPlatform(std::make_unique<SimulatedAdsNative>());
    else
        SetPlatform(std::make_unique<DesktopNative>());
}

NativeBridge::~NativeBridge() = default;

NativeBridge& NativeBridge::Current() {
    return Engine::Current().GetSystem<NativeBridge>();
}

void NativeBridge::SetPlatform(std::unique_ptr<NativePlatform> platform) {
    // The platform must not be null, as it is used at once. The old one is destroyed here, but
    // messages it already queued are still delivered.
    platform_ = std::move(platform);
    platform_->SetSender([this](std::string object, std::string method, std::string text) {
        SendMessage(std::move(object), std::move(method), std::move(text));
    });
    Log::Infof("native bridge: {}", platform_->name());
}

bool NativeBridge::Call(std::string_view method, int code, const std::string& text) {
    return platform_->Call(method, code, text);
}

bool NativeBridge::Call(std::string_view method, const std::string& text) {
    return platform_->Call(method, text);
}

std::optional<bool> NativeBridge::QueryBool(std::string_view method) {
    return platform_->QueryBool(method);
}

std::optional<int> NativeBridge::QueryInt(std::string_view method) {
    return platform_->QueryInt(method);
}

std::optional<int64_t> NativeBridge::QueryLong(std::string_view method) {
    return platform_->QueryLong(method);
}

void NativeBridge::SendMessage(std::string object, std::string method, std::string text) {
    queue_.push_back({std::move(object), std::move(method), std::move(text)});
}

void NativeBridge::DeliverMessages() {
    // Messages sent while delivering wait for the next pass.
    auto batch = std::move(queue_);
    // A moved-from deque has unspecified contents, so it is emptied explicitly before receivers
    // can add to it.
    queue_.clear();
    for (auto& m : batch) {
        GameObject* target = GameObject::Find(m.object);
        if (!target) {
            Log::Warningf("native bridge: no object \"{}\" for {} ({} bytes dropped)", m.object,
                          m.method, m.text.size());
            continue;
        }
        bool taken = false;
        for (auto* c : target->GetComponents<Component>()) {
            // The active check runs just before each call, so a component disabled by an earlier
            // receiver of the same message is skipped.
            if (auto* r = dynamic_cast<MessageReceiver*>(c); r && c->isActiveAndEnabled()) {
                r->OnMessage(m.method, m.text);
                taken = true;
            }
        }
        // Also reached when the object has receivers but none of them is active and enabled.
        if (!taken)
            Log::Warningf("native bridge: \"{}\" has no receiver for {}", m.object, m.method);
    }
}

void NativeBridge::OnInput() {
    // Ticking before delivery lets answers sent during the tick arrive in this same frame.
    platform_->Tick(Time::realtimeSinceStartup());
    DeliverMessages();
}

}  // namespace engine
