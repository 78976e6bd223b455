/*
 * Names backend error codes and picks an event's name by language.
 */
#include "core/backend_records.h"

#include <array>

namespace game {

std::string BackendErrorName(BackendError error) {
    // Indexed by the numeric code, so the order must follow BackendError.
    static constexpr std::array<std::string_view, 9> names = {
        "Ok",           "UnknownError",     "RequestNeedsAuthentication",
        "InvalidToken", "NoChallengeFound", "Exception",
        "DataNotFound", "ServerBusy",       "InvalidRequest"};
    auto i = static_cast<int>(error);
    // Codes such as -1 or 9 fall through to their digits.
    if (i >= 0 && i < static_cast<int>(names.size())) return std::string(names[i]);
    return std::to_string(i);
}

std::string ChallengeEvent::GetLocalizedName(std::string_view languageCode) const {
    if (languageCode.empty()) languageCode = "en";
    std::string result;
    // Runs to the end, so later duplicates win.
    for (const auto& t : eventName)
        if (t.lang == languageCode) result = t.trans;
    return result;
}

}  // namespace game
