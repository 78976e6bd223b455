#pragma once
// The bridge to the device's native code: commands go out as calls of named
// methods (an int code and a text), flags and values come back from typed
// queries, and the native side answers later with text messages addressed to
// a scene object by name and a method of it.
//
// Messages are queued and delivered in the input phase of the next frame, on
// the main thread, to every component of the named active object that is a
// MessageReceiver. A message for an object that does not exist is dropped
// with one log line (its text is never logged).
//
// On the desktop there is no native SDK. The bridge starts with one of two
// stand-ins, chosen by the developer setting "dev.simulatedAds": without it
// no ad network is present (DesktopNative), with it the stand-in answers as
// a device with ads would (SimulatedAdsNative).
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/engine.h"

namespace engine {

// Mixed into a component that takes messages sent to its object by name.
class MessageReceiver {
  public:
    virtual ~MessageReceiver() = default;
    virtual void OnMessage(std::string_view method, const std::string& text) = 0;
};

// The native side of the bridge. Calls come on the main thread.
class NativePlatform {
  public:
    using Sender = std::function<void(std::string object, std::string method, std::string text)>;

    virtual ~NativePlatform() = default;
    virtual std::string_view name() const = 0;

    // A command: the method with an int code and a text. False when the
    // method is unknown to this side (the caller reports it).
    virtual bool Call(std::string_view method, int code, const std::string& text) = 0;
    // A method with one text argument.
    virtual bool Call(std::string_view method, const std::string& text) = 0;
    // Typed queries; nothing when the method is unknown to this side.
    virtual std::optional<bool> QueryBool(std::string_view method) = 0;
    virtual std::optional<int> QueryInt(std::string_view method) = 0;
    virtual std::optional<int64_t> QueryLong(std::string_view method) = 0;

    // Once per frame, input phase; `realtime` is the engine's real seconds.
    virtual void Tick(double realtime) {}

    // Set by the bridge: where answers go.
    void SetSender(Sender sender) { sender_ = std::move(sender); }

  protected:
    void Send(std::string object, std::string method, std::string text) const {
        if (sender_) sender_(std::move(object), std::move(method), std::move(text));
    }

  private:
    Sender sender_;
};

class NativeBridge : public System {
  public:
    NativeBridge();
    ~NativeBridge() override;

    // The current engine's bridge (made on first use).
    static NativeBridge& Current();

    bool Call(std::string_view method, int code, const std::string& text);
    bool Call(std::string_view method, const std::string& text);
    std::optional<bool> QueryBool(std::string_view method);
    std::optional<int> QueryInt(std::string_view method);
    std::optional<int64_t> QueryLong(std::string_view method);

    // Queues a message for the object's receivers (next input phase).
    void SendMessage(std::string object, std::string method, std::string text);
    // Delivers what is queued now (main thread).
    void DeliverMessages();

    NativePlatform& platform() { return *platform_; }
    // Replaces the native side (tests, or a device build).
    void SetPlatform(std::unique_ptr<NativePlatform> platform);

    void OnInput() override;

  private:
    struct Message {
        std::string object, method, text;
    };
    std::unique_ptr<NativePlatform> platform_;
    std::deque<Message> queue_;
};

}  // namespace engine
