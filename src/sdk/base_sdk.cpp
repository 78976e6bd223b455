/*
 * Generates the default body of each operation in the table and holds the helpers that the longer
 * defaults delegate to. A call on an adapter that does not override a row lands in a generated
 * BaseSdk method, which either runs its short body in place or hands over to a Default... helper
 * below. Some helpers call back into virtual operations such as GetIp, HttpGet and
 * GetAndroidAssetsFiles, so an adapter that overrides one of those also changes the results built
 * on it. The only state used here is the HTTP client, created on first need and then reused.
 */
#include "sdk/base_sdk.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "engine/application.h"
#include "engine/credentials.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/screen.h"
#include "engine/system_info.h"
#include "sdk/http_api.h"
#include "sdk/toast_gui.h"
#include "sdk/zelto_http_client.h"
#include "sdk/zelto_sdk.h"

namespace game {
namespace {

void Note(const std::string& line) {
    ZeltoSdk::Log("[BaseSdk] " + line);
}

const char* LevelName(EventLevel level) {
    static const char* names[] = {"Level_0", "Level_1", "Level_2", "Level_3", "Level_4", "Level_5",
                                  "Level_6", "Level_7", "Level_8", "Level_9", "Level_10"};
    int i = static_cast<int>(level);
    // The range test runs before the array is read, so a level cast from an outside integer, such
    // as 11 or -1, gives "Level_?" instead of reading past the table.
    return i >= 0 && i <= 10 ? names[i] : "Level_?";
}

void NoteEvent(const char* operation, const std::string& eventName, const KVItems& items,
               EventLevel level) {
    Note(fmt::format("{} 空实现！ eventName:{} items:{} level:{}", operation, eventName,
                     items.ToJson(), LevelName(level)));
}

// The device id shows in logs by its first characters only.
std::string MaskId(const std::string& id) {
    return engine::MaskCredential(id);
}

// Header names only: their values may carry tokens.
std::string HeaderNames(const engine::HttpHeaders& header) {
    std::string out = "[";
    // The separator goes before every name but the first: headers A and B give "[A, B]", and no
    // headers give "[]".
    for (size_t i = 0; i < header.size(); ++i) out += (i ? ", " : "") + header[i].first;
    return out + "]";
}

}  // namespace

const char* CsBool(bool value) {
    return value ? "True" : "False";
}

// Each body sits in parentheses in the table so that its commas and semicolons pass as one macro
// argument; this strips the parentheses again.
#define ZELTO_UNPAREN(...) __VA_ARGS__
#define ZELTO_DEFINE_DEFAULT(ret, name, params, args, fwd, body) \
    ret BaseSdk::name params {                                   \
        ZELTO_UNPAREN body                                       \
    }
// The expansion must stay below Note, NoteEvent and CsBool, since the pasted bodies call them.
ZELTO_BASE_SDK_OPERATIONS(ZELTO_DEFINE_DEFAULT)
#undef ZELTO_DEFINE_DEFAULT

ZeltoHttpClient* BaseSdk::HttpClient() {
    // The member keeps the reference, so callers only borrow the returned pointer. Marking the
    // object persistent keeps it across scene loads.
    if (!httpClient_) {
        httpClient_ = ZeltoHttpClient::CreateInstance();
        engine::GameObject::DontDestroyOnLoad(httpClient_->gameObject());
    }
    return httpClient_.get();
}

DeviceType BaseSdk::DefaultGetDeviceType() {
    DeviceType type = DeviceType::UnKnown;
    switch (engine::Application::platform()) {
        case engine::RuntimePlatform::IPhonePlayer:
            type = DeviceType::Ios;
            break;
        case engine::RuntimePlatform::Android:
            type = DeviceType::Android;
            break;
        default:
            break;
    }
    Note("GetDeviceType result：" + ToString(type));
    return type;
}

// Only the offline case is told apart, and it returns without a log line; a reachable network of
// whatever kind is reported as UnKnown.
NetworkType BaseSdk::DefaultGetNetworkType() {
    if (!engine::SystemInfo::internetReachable()) return NetworkType::NO;
    Note("GetNetworkType result：" + ToString(NetworkType::UnKnown));
    return NetworkType::UnKnown;
}

// The operation name only labels the log line, which shows the masked id; the caller gets the full
// one.
std::string BaseSdk::DefaultDeviceId(const char* operation) {
    std::string id = engine::SystemInfo::deviceUniqueIdentifier();
    Note(std::string(operation) + " result：" + MaskId(id));
    return id;
}

engine::Vector2 BaseSdk::DefaultScreenSize() {
    engine::Vector2 size{static_cast<float>(engine::Screen::width()),
                         static_cast<float>(engine::Screen::height())};
    Note(fmt::format("GetMiniGameScreenSize result:({:.1f}, {:.1f})", size.x, size.y));
    return size;
}

engine::Rect BaseSdk::DefaultGetSafeArea() {
    // A desktop window has no notch: the whole screen is safe.
    engine::Rect area{0, 0, static_cast<float>(engine::Screen::width()),
                      static_cast<float>(engine::Screen::height())};
    Note(fmt::format("GetSafeArea=(x:{:.2f}, y:{:.2f}, width:{:.2f}, height:{:.2f})", area.x,
                     area.y, area.width, area.height));
    return area;
}

DeviceInfo BaseSdk::DefaultGetDeviceInfo() {
    std::string id = engine::SystemInfo::deviceUniqueIdentifier();
    Note("GetDeviceInfo GAID默认取SystemInfo.deviceUniqueIdentifier:" + MaskId(id));
    return DeviceInfo{id};
}

void BaseSdk::DefaultHttpGet(const std::string& url, ActionOf<const HttpGetSuccessResult&> success,
                             ActionOf<std::string> fail, const engine::HttpHeaders& header,
                             int timeOut) {
    Note(fmt::format("HttpGet url:{} header:{}", url, HeaderNames(header)));
    HttpClient()->Get(url, std::move(success), std::move(fail), header, timeOut);
}

void BaseSdk::DefaultHttpPost(const std::string& url, const std::string& data,
                              ActionOf<const HttpPostSuccessResult&> success,
                              ActionOf<std::string> fail, const engine::HttpHeaders& header,
                              int timeOut) {
    Note(fmt::format("HttpPost url:{} data:<{} bytes>  header:{}", url, data.size(),
                     HeaderNames(header)));
    HttpClient()->Post(url, data, std::move(success), std::move(fail), header, timeOut);
}

int BaseSdk::DefaultShowToast(const std::string& text, float duration) {
    Note(fmt::format("ShowToast text:{} duration:{}", text, duration));
    return ToastGUI::Instance()->ShowToast(text, duration);
}

bool BaseSdk::DefaultIsSeaApp() {
    bool flag = CommonTool::IsSeaApp();
    Note(fmt::format("IsSeaApp flag = {}", CsBool(flag)));
    return flag;
}

void BaseSdk::DefaultGetNTP(ActionOf<int64_t> success, ActionOf<std::string> fail) {
    Note("GetNTP");
    HttpApi::GetNTP(std::move(success), std::move(fail));
}

void BaseSdk::DefaultGetIp(ActionOf<std::string> success, ActionOf<std::string> fail) {
    Note("GetIp");
    // An empty reply still counts as success and is delivered as the loopback address, while a
    // failure passes through unchanged.
    HttpApi::GetIp([success](std::string ip) { RunAction(success, ip.empty() ? "127.0.0.1" : ip); },
                   std::move(fail));
}

void BaseSdk::DefaultGetArea(ActionOf<const AreaData&> success, ActionOf<std::string> fail) {
    Note("GetArea");
    // The lookup receives its IP and HTTP steps as callables that go through this adapter's
    // virtuals. They capture this, so the adapter has to outlive the request.
    HttpApi::GetArea(
        IsSeaApp(), [this](auto ok, auto no) { GetIp(std::move(ok), std::move(no)); },
        [this](const std::string& url, auto ok, auto no) {
            HttpGet(url, std::move(ok), std::move(no), {}, 60);
        },
        std::move(success), std::move(fail));
}

std::vector<std::string> BaseSdk::DefaultAndroidAssetsFiles(const std::string& dir) {
    // Packaged Android assets exist only on Android.
    return {};
}

std::vector<std::string> BaseSdk::DefaultAndroidBundleFiles() {
    // The set drops duplicate names and returns them sorted. With the base GetAndroidAssetsFiles
    // the list is empty.
    std::set<std::string> names;
    for (const std::string& file : GetAndroidAssetsFiles("aa/Android")) {
        // For "aa/Android/x.bundle" the last slash is at 10, so the name starts at 11. Without a
        // slash, npos + 1 wraps to 0 and the whole string is kept.
        std::string name = file.substr(file.find_last_of('/') + 1);
        // The length test comes first because size() - 7 would wrap around on a shorter name and
        // make compare throw.
        if (name.size() >= 7 && name.compare(name.size() - 7, 7, ".bundle") == 0)
            names.insert(name);
    }
    return {names.begin(), names.end()};
}

}  // namespace game
