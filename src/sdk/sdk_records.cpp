/*
 * Turns server text into the SDK's records through a depth-bounded JSON parse, and reports
 * unusable text as an empty optional instead of throwing.
 */
#include "sdk/sdk_records.h"

#include "engine/json_input.h"

namespace game {
namespace {
// A look-up answer is one flat object; other server answers nest a little.
constexpr int kAreaDataDepth = 2;
constexpr int kAnswerDepth = 16;

// Leaves out untouched when the key is missing, null or of another kind, so defaults survive.
// Nothing is converted between kinds: the string "5" does not fill a number, while 3.7 read into
// an integer becomes 3.
template <class T>
void ReadField(const nlohmann::json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) out = it->template get<std::string>();
    } else {
        if (it->is_number()) out = it->template get<T>();
    }
}

}  // namespace

// "{}" gives a record of defaults, while "[]" or broken text gives nothing.
std::optional<AreaData> AreaDataFromJson(const std::string& text) {
    auto j = engine::ParseBoundedJson(text, kAreaDataDepth);
    if (!j.is_object()) return std::nullopt;
    AreaData a;
    ReadField(j, "country", a.country);
    ReadField(j, "short_name", a.short_name);
    ReadField(j, "province", a.province);
    ReadField(j, "city", a.city);
    ReadField(j, "area", a.area);
    ReadField(j, "isp", a.isp);
    ReadField(j, "net", a.net);
    ReadField(j, "ip", a.ip);
    ReadField(j, "code", a.code);
    ReadField(j, "desc", a.desc);
    return a;
}

std::string ShareAppSuccessResult::GetVideoId() const {
    // The key is checked first because operator[] on a const JSON object must not be given a
    // missing key.
    if (!Data.is_object() || !Data.contains("videoId")) return "";
    const auto& v = Data["videoId"];
    // A string is returned without quotes; other values become JSON text, so 42 gives "42" and
    // null gives "null".
    return v.is_string() ? v.get<std::string>() : v.dump();
}

std::optional<nlohmann::json> QVRApiResponse::ReadBodyAs() const {
    auto j = engine::ParseBoundedJson(result.Data, kAnswerDepth);
    // Only a failed parse gives nothing; a body of null is valid JSON and comes back as a null
    // value. The status code is not looked at here.
    if (j.is_discarded()) return std::nullopt;
    return j;
}

}  // namespace game
