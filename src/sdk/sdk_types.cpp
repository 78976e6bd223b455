/*
 * Turns five of the SDK layer's enumerations into text, with one ToString overload for each,
 * picked at compile time by the argument's type. Each overload is a switch that returns the
 * enumerator's own spelling, and a value that matches no case falls out of the switch and comes
 * back as its decimal number. The functions share no state, so they can be called in any order. A
 * new enumerator needs its case here as well as its line in the header, or it will print as a
 * number.
 */
#include "sdk/sdk_types.h"

namespace game {

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// at a member added without a case. The strings are written out by hand, so renaming an enumerator
// does not change the text returned for it.
std::string ToString(AppChannel v) {
    switch (v) {
        case AppChannel::Zub:
            return "Zub";
        case AppChannel::Google:
            return "Google";
        case AppChannel::IOSInland:
            return "IOSInland";
        case AppChannel::IOSOverseas:
            return "IOSOverseas";
        case AppChannel::ByteDanceMiniGame:
            return "ByteDanceMiniGame";
        case AppChannel::Test:
            return "Test";
        case AppChannel::WeChat:
            return "WeChat";
        case AppChannel::ByteDanceMiniGameIOS:
            return "ByteDanceMiniGameIOS";
        case AppChannel::OppoMini:
            return "OppoMini";
        case AppChannel::VivoMini:
            return "VivoMini";
        case AppChannel::QYBGoogle:
            return "QYBGoogle";
        case AppChannel::WeChat_KWP:
            return "WeChat_KWP";
        case AppChannel::Vivo_KWP:
            return "Vivo_KWP";
        case AppChannel::Oppo_KWP:
            return "Oppo_KWP";
        case AppChannel::WeChat_ZSDK:
            return "WeChat_ZSDK";
        case AppChannel::Vivo_ZSDK:
            return "Vivo_ZSDK";
        case AppChannel::Oppo_ZSDK:
            return "Oppo_ZSDK";
        case AppChannel::Douyin_ZSDK_Android:
            return "Douyin_ZSDK_Android";
        case AppChannel::Douyin_ZSDK_IOS:
            return "Douyin_ZSDK_IOS";
        case AppChannel::IOS_TOLM_China:
            return "IOS_TOLM_China";
        case AppChannel::IOS_TOLM_Sea:
            return "IOS_TOLM_Sea";
        case AppChannel::Android_Light:
            return "Android_Light";
        case AppChannel::Kuaishou_ZSDK_Android:
            return "Kuaishou_ZSDK_Android";
        case AppChannel::Huawei_ZSDK:
            return "Huawei_ZSDK";
    }
    // Reached for a number cast to AppChannel that has no member: 0 gives "0" and 25 gives "25".
    // Such a cast is well defined because an enum class has int as its underlying type unless
    // another is named.
    return std::to_string(static_cast<int>(v));
}

// Base is 0, so a value-initialised BuildType prints "Base" and not a number.
std::string ToString(BuildType v) {
    switch (v) {
        case BuildType::Base:
            return "Base";
        case BuildType::Alpha:
            return "Alpha";
        case BuildType::Beta:
            return "Beta";
        case BuildType::RC:
            return "RC";
        case BuildType::Release:
            return "Release";
    }
    // The members run from 0 to 4, so a cast 5 comes out as "5".
    return std::to_string(static_cast<int>(v));
}

// The numbers behind these names have gaps, so the fallback after the switch matters more here
// than for the dense enumerations. The text is the name only; a caller that needs the number has
// to cast the value itself.
std::string ToString(ChannelName v) {
    switch (v) {
        // Unknown is a real member with the value -1, so it prints as "Unknown"; other negative
        // values print as numbers.
        case ChannelName::Unknown:
            return "Unknown";
        case ChannelName::Orvandi:
            return "Orvandi";
        case ChannelName::UC:
            return "UC";
        // An identifier cannot start with a digit, hence the leading underscore. It is kept in the
        // text, so anything comparing with this result must expect "_360" and not "360".
        case ChannelName::_360:
            return "_360";
        case ChannelName::Baidu:
            return "Baidu";
        case ChannelName::XiaoMi:
            return "XiaoMi";
        case ChannelName::_4399:
            return "_4399";
        case ChannelName::Oppo:
            return "Oppo";
        case ChannelName::Vivo:
            return "Vivo";
        case ChannelName::Huawei:
            return "Huawei";
        case ChannelName::Meizu:
            return "Meizu";
        case ChannelName::YingYongBao:
            return "YingYongBao";
        case ChannelName::XiaoQi:
            return "XiaoQi";
        case ChannelName::Nubia:
            return "Nubia";
        case ChannelName::UCSingle:
            return "UCSingle";
        case ChannelName::KuaiShou:
            return "KuaiShou";
        // Spelling and case differ between related members: "HuaWei_Sea" here but "Huawei" above.
        // A case-sensitive search for one form misses the other.
        case ChannelName::HuaWei_Sea:
            return "HuaWei_Sea";
        case ChannelName::YiJiaEPSDK:
            return "YiJiaEPSDK";
        case ChannelName::_233LeYuan:
            return "_233LeYuan";
        case ChannelName::GuangGaoQuDao:
            return "GuangGaoQuDao";
        case ChannelName::TapTap:
            return "TapTap";
        case ChannelName::BanHaoZhuanYong:
            return "BanHaoZhuanYong";
        case ChannelName::DouYinFaXingRen_AD:
            return "DouYinFaXingRen_AD";
        case ChannelName::HaoYouKuaiBao_AD:
            return "HaoYouKuaiBao_AD";
        case ChannelName::KuaiShou_AD:
            return "KuaiShou_AD";
        case ChannelName::JvLiang_AD:
            return "JvLiang_AD";
        case ChannelName::Sigmob_AD:
            return "Sigmob_AD";
        case ChannelName::Mintegral_AD:
            return "Mintegral_AD";
        case ChannelName::MoMoYu_AD:
            return "MoMoYu_AD";
        case ChannelName::KuKuPao_AD:
            return "KuKuPao_AD";
        case ChannelName::_233_AD:
            return "_233_AD";
        case ChannelName::KuaiShou_EPSDK:
            return "KuaiShou_EPSDK";
        case ChannelName::JinRiTouTiao_EPSDK:
            return "JinRiTouTiao_EPSDK";
        case ChannelName::Sigmob_EPSDK:
            return "Sigmob_EPSDK";
        case ChannelName::Mintegral_EPSDK:
            return "Mintegral_EPSDK";
        case ChannelName::Tencent_EPSDK:
            return "Tencent_EPSDK";
        case ChannelName::_7723_EPSDK:
            return "_7723_EPSDK";
        // The suffix is part of the name and tells members apart: 2018 gives "_7723_AD" while 2017
        // gives "_7723_EPSDK".
        case ChannelName::_7723_AD:
            return "_7723_AD";
        case ChannelName::_4399_AD:
            return "_4399_AD";
        case ChannelName::TapTap_EPSDK:
            return "TapTap_EPSDK";
        case ChannelName::MoMoYu_EPSDK:
            return "MoMoYu_EPSDK";
        case ChannelName::HaoYouKuaiBao_EPSDK:
            return "HaoYouKuaiBao_EPSDK";
        case ChannelName::YingYongHui_EPSDK:
            return "YingYongHui_EPSDK";
        case ChannelName::KuKuPao_EPSDK:
            return "KuKuPao_EPSDK";
        case ChannelName::DouYinFaXingRen_EPSDK:
            return "DouYinFaXingRen_EPSDK";
        case ChannelName::_233_EPSDK:
            return "_233_EPSDK";
        case ChannelName::HuaWeiYingYong:
            return "HuaWeiYingYong";
        case ChannelName::TapTap_AD:
            return "TapTap_AD";
        case ChannelName::DouYinZhiBo_Unite:
            return "DouYinZhiBo_Unite";
        case ChannelName::BaiZeHuDong:
            return "BaiZeHuDong";
        case ChannelName::MiGu_EPSDK:
            return "MiGu_EPSDK";
        case ChannelName::Ohayoo_AD:
            return "Ohayoo_AD";
        case ChannelName::Honor_Sea:
            return "Honor_Sea";
        case ChannelName::BiliBili:
            return "BiliBili";
        case ChannelName::MoMoYu_Unite:
            return "MoMoYu_Unite";
        case ChannelName::WuFanYouXiTing:
            return "WuFanYouXiTing";
    }
    // A number between the members ends here: 1002 lies between UC (1001) and _360 (1003) and
    // gives "1002", so an unlisted sub-channel still leaves a usable trace in the text.
    return std::to_string(static_cast<int>(v));
}

// The text repeats the enumerators exactly, including the capital K in "UnKnown" and the singular
// "Window"; ChannelName's counterpart is spelled "Unknown".
std::string ToString(DeviceType v) {
    switch (v) {
        case DeviceType::UnKnown:
            return "UnKnown";
        case DeviceType::Window:
            return "Window";
        case DeviceType::Android:
            return "Android";
        case DeviceType::Ios:
            return "Ios";
        case DeviceType::Mac:
            return "Mac";
        case DeviceType::Devtools:
            return "Devtools";
    }
    // Values outside 0 to 5 end here, so 6 gives "6" and not "UnKnown".
    return std::to_string(static_cast<int>(v));
}

// Only the enumerator is translated; nothing here asks the device for its connection.
std::string ToString(NetworkType v) {
    switch (v) {
        case NetworkType::WIFI:
            return "WIFI";
        // The generation names keep their underscore too, so the text is "_5G" and not "5G".
        case NetworkType::_5G:
            return "_5G";
        case NetworkType::_4G:
            return "_4G";
        case NetworkType::_3G:
            return "_3G";
        case NetworkType::_2G:
            return "_2G";
        case NetworkType::NO:
            return "NO";
        case NetworkType::UnKnown:
            return "UnKnown";
    }
    // The members run from 0 to 6; 7 gives "7", which stays distinct from the "UnKnown" member.
    return std::to_string(static_cast<int>(v));
}

}  // namespace game
