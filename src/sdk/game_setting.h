/*
 * Holds a channel and an analytics choice, independent of each other, which the predicates compare
 * afresh on each call.
 */
#pragma once
// The scene's choice of how the second SDK reaches the native side.
#include "core/scene_singleton.h"

namespace game {

class GameSetting : public SceneSingleton<GameSetting> {
  public:
    // NoAd is a channel of its own, not a flag beside one, so IsAndroid is false while it is
    // chosen.
    enum class ChannelType { Android = 0, Ios = 1, WeiXin = 2, TiKTok = 3, NoAd = 4 };
    enum class AnalyticsType { NoAnalytics = 0, GravityEngine = 1 };

    explicit GameSetting(ChannelType channel = ChannelType::Android,
                         AnalyticsType analytics = AnalyticsType::NoAnalytics)
        : appChannelType(channel), analyticsType(analytics) {}

    bool IsAndroid() const { return appChannelType == ChannelType::Android; }
    bool IsIos() const { return appChannelType == ChannelType::Ios; }
    bool IsWeiXin() const { return appChannelType == ChannelType::WeiXin; }
    bool IsTiKTok() const { return appChannelType == ChannelType::TiKTok; }
    bool IsNoAd() const { return appChannelType == ChannelType::NoAd; }
    bool isGravityEngine() const { return analyticsType == AnalyticsType::GravityEngine; }

    // Public and mutable: assigning a new value changes the predicates' answers from the next call
    // on.
    ChannelType appChannelType;
    AnalyticsType analyticsType;
};

}  // namespace game
