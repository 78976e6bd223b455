#pragma once
// The device's social platform: the local user's sign-in, leaderboard scores
// and achievement progress. On the desktop there is no such platform: the
// local user is never signed in, a sign-in request never completes and
// reports go nowhere. Answers, where a platform gives them, arrive on the
// main thread; the desktop never answers.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/engine.h"

namespace engine {

class SocialPlatform {
  public:
    using Done = std::function<void(bool success)>;
    virtual ~SocialPlatform() = default;

    virtual bool IsSignedIn() const = 0;
    // The signed-in user's display name; empty when nobody is signed in.
    virtual std::string LocalUserName() const = 0;
    // Asks the platform to sign the local user in; `done` runs when it answers.
    virtual void Authenticate(Done done) = 0;
    virtual void ReportScore(int64_t score, std::string_view leaderboardId, Done done) = 0;
    // `progress` in percent; 100 completes the achievement.
    virtual void ReportProgress(std::string_view achievementId, double progress, Done done) = 0;
};

class DesktopSocialPlatform final : public SocialPlatform {
  public:
    bool IsSignedIn() const override { return false; }
    std::string LocalUserName() const override { return {}; }
    void Authenticate(Done) override {}
    void ReportScore(int64_t, std::string_view, Done) override {}
    void ReportProgress(std::string_view, double, Done) override {}
};

// The current engine's social platform, made on first use (the desktop one).
class Social final : public System {
  public:
    Social() : platform_(std::make_unique<DesktopSocialPlatform>()) {}

    static SocialPlatform& Platform();
    // Replaces the current engine's platform; nullptr restores the desktop one.
    static void SetPlatform(std::unique_ptr<SocialPlatform> platform);

  private:
    std::unique_ptr<SocialPlatform> platform_;
};

}  // namespace engine
