/*
 * Gives the SDK layer its callback types, the helpers that run them only when set, and the
 * numbered enumerations for channels, builds, devices and networks. Values are written out where
 * they matter as numbers, and the ToString overloads turn five of the enumerations into text.
 */
#pragma once
// The enumerations and action types shared by the publisher SDK layer.
#include <functional>
#include <string>

namespace game {

using Action = std::function<void()>;
// The callback's parameter types are listed; ActionOf<int, bool> is std::function<void(int,
// bool)>.
template <class... T>
using ActionOf = std::function<void(T...)>;

// Runs an action when one is given.
inline void RunAction(const Action& a) {
    // Calling an empty std::function throws std::bad_function_call, so an unset action is skipped.
    if (a) a();
}
// Takes callbacks with arguments. F must be testable as a bool, so a capturing lambda has to be
// wrapped in a std::function first. A plain Action without arguments goes to the overload above.
template <class F, class... A>
void RunAction(const F& f, A&&... args) {
    if (f) f(std::forward<A>(args)...);
}

// The distribution channel a build is made for.
enum class AppChannel {
    // Numbering starts at 1, so a zero-initialised AppChannel matches no member and prints as "0".
    Zub = 1,
    Google = 2,
    IOSInland = 3,
    IOSOverseas = 4,
    ByteDanceMiniGame = 5,
    Test = 6,
    WeChat = 7,
    ByteDanceMiniGameIOS = 8,
    OppoMini = 9,
    VivoMini = 10,
    QYBGoogle = 11,
    WeChat_KWP = 12,
    Vivo_KWP = 13,
    Oppo_KWP = 14,
    WeChat_ZSDK = 15,
    Vivo_ZSDK = 16,
    Oppo_ZSDK = 17,
    Douyin_ZSDK_Android = 18,
    Douyin_ZSDK_IOS = 19,
    IOS_TOLM_China = 20,
    IOS_TOLM_Sea = 21,
    Android_Light = 22,
    Kuaishou_ZSDK_Android = 23,
    Huawei_ZSDK = 24,
};
// The member's name, or the number for a value without one.
std::string ToString(AppChannel channel);

enum class BuildType { Base = 0, Alpha = 1, Beta = 2, RC = 3, Release = 4 };
std::string ToString(BuildType type);

enum class BannerType { Bottom = 0, Top = 1 };

// The value is row * 3 + column, counted from the upper left: MiddleRight is 1 * 3 + 2 = 5.
enum class PivotType {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
};

// The sub-channel the native side reports.
enum class ChannelName {
    // The values are explicit and have gaps, so a member can be added without shifting the others.
    Unknown = -1,
    Orvandi = 1000,
    UC = 1001,
    _360 = 1003,
    Baidu = 1004,
    XiaoMi = 1005,
    _4399 = 1006,
    Oppo = 1007,
    Vivo = 1008,
    Huawei = 1012,
    Meizu = 1019,
    YingYongBao = 1041,
    XiaoQi = 1055,
    Nubia = 1131,
    UCSingle = 1137,
    KuaiShou = 1158,
    HuaWei_Sea = 1182,
    YiJiaEPSDK = 1199,
    _233LeYuan = 1208,
    GuangGaoQuDao = 1238,
    TapTap = 1239,
    BanHaoZhuanYong = 2000,
    DouYinFaXingRen_AD = 2003,
    HaoYouKuaiBao_AD = 2004,
    KuaiShou_AD = 2005,
    JvLiang_AD = 2006,
    Sigmob_AD = 2007,
    Mintegral_AD = 2008,
    MoMoYu_AD = 2009,
    KuKuPao_AD = 2010,
    _233_AD = 2011,
    KuaiShou_EPSDK = 2012,
    JinRiTouTiao_EPSDK = 2013,
    Sigmob_EPSDK = 2014,
    Mintegral_EPSDK = 2015,
    Tencent_EPSDK = 2016,
    _7723_EPSDK = 2017,
    _7723_AD = 2018,
    _4399_AD = 2019,
    TapTap_EPSDK = 2020,
    MoMoYu_EPSDK = 2021,
    HaoYouKuaiBao_EPSDK = 2022,
    YingYongHui_EPSDK = 2023,
    KuKuPao_EPSDK = 2024,
    DouYinFaXingRen_EPSDK = 2025,
    _233_EPSDK = 2026,
    HuaWeiYingYong = 2027,
    TapTap_AD = 2028,
    DouYinZhiBo_Unite = 2029,
    BaiZeHuDong = 2030,
    MiGu_EPSDK = 2034,
    Ohayoo_AD = 2035,
    Honor_Sea = 2037,
    BiliBili = 2038,
    MoMoYu_Unite = 2039,
    WuFanYouXiTing = 2046,
};
std::string ToString(ChannelName name);

enum class DeviceType { UnKnown = 0, Window = 1, Android = 2, Ios = 3, Mac = 4, Devtools = 5 };
std::string ToString(DeviceType type);

// Zero is WIFI here, so a zero-initialised value reads as connected; DeviceType has UnKnown at
// zero instead.
enum class NetworkType { WIFI = 0, _5G = 1, _4G = 2, _3G = 3, _2G = 4, NO = 5, UnKnown = 6 };
std::string ToString(NetworkType type);

// Members after Level_0 count up by one, so each value equals the number in its name; inserting
// one in the middle would break that.
enum class EventLevel {
    Level_0 = 0,
    Level_1,
    Level_2,
    Level_3,
    Level_4,
    Level_5,
    Level_6,
    Level_7,
    Level_8,
    Level_9,
    Level_10,
};

enum class CallBackCode { IntersOnClose = 0 };

// The kind of a patch ad; passed through to the channel.
enum class PatchAdType { Unknown = 0 };

}  // namespace game
