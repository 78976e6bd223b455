#pragma once
// Plain records the SDK layer's operations take and give.
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace game {

// What an HTTP GET hands to its success action.
struct HttpGetSuccessResult {
    std::string Data;                           // the body as text
    std::map<std::string, std::string> Header;  // response headers
    int64_t StatusCode = 0;
};

struct HttpPostSuccessResult {
    std::string Data;
    std::map<std::string, std::string> Header;
    int64_t StateCode = 0;
};

// Base of the SDK's server answers.
struct ZeltoRsp {
    std::string ret;
    std::string error;
    bool IsOK() const { return ret == "ok"; }
};

struct PayRsp : ZeltoRsp {
    bool success = false;
    std::string productId;
    std::string orderId;
};

struct DeviceInfo {
    std::string GAID;
};

struct AreaData {
    std::string country, short_name, province, city, area, isp, net, ip;
    int64_t code = 0;
    std::string desc;
};
// Reads an AreaData from a JSON object by field name; missing fields keep
// their defaults. Nothing when the text is not a JSON object.
std::optional<AreaData> AreaDataFromJson(const std::string& text);

struct ProductInfo {
    enum class Type { Consumable = 1, Subscription = 2 };  // "消耗类商品", "订阅类商品"
    Type type = Type::Consumable;
};

struct ArchiveKeyInfo {
    std::string key;
    int64_t version = 0;
};

struct CloudArchiveGetKeysResult {
    std::vector<ArchiveKeyInfo> KeyVersion;
};

struct CloudArchiveGetDateResult {
    std::string Key;
    int64_t Version = 0;
    std::string Content;
};

struct ShareAppSuccessResult {
    nlohmann::json Data = nlohmann::json::object();
    // The text form of Data["videoId"], or empty when absent.
    std::string GetVideoId() const;
};

// The answer of the platform's user service.
struct QVRApiResponse {
    HttpPostSuccessResult result;
    const std::string& BodyString() const { return result.Data; }
    int64_t StateCode() const { return result.StateCode; }
    bool IsSuccess() const { return result.StateCode == 200; }
    std::optional<nlohmann::json> ReadBodyAs() const;
};

struct QVRAddress {
    std::string ServiceBaseAddress, UserApiBaseAddress, ToolsApiBaseAddress;
};

struct QVRArchiveKeyData {
    std::string key;
    int64_t version = 0;
    std::string content;
    void Set(int64_t v, std::string c) {
        version = v;
        content = std::move(c);
    }
    QVRArchiveKeyData Clone() const { return *this; }
};

struct VideoRankItem {
    std::string videoId;
};

struct VideoRankRsp {
    std::optional<std::vector<VideoRankItem>> data;
    std::vector<VideoRankItem> GetRankData() const {
        return data ? *data : std::vector<VideoRankItem>{};
    }
};

// Records the defaults pass through unread; the channels that use them are
// not part of this game.
struct RankResponseInfo {
    std::string json;
};
struct RankDataRequest {
    std::string json;
};
struct UserRankData {
    std::string json;
};
struct ShareTaskInfo {
    std::string json;
};
struct MPushItem {
    std::string json;
};
struct SubsidyInfo {
    std::string json;
};
struct ImRankData {
    std::string json;
};

}  // namespace game
