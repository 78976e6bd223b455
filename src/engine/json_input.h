#pragma once
// Reading JSON that comes from outside the program: files in the data folder
// and the assets, server answers, messages from the native side. The parser
// itself does not recurse, but writing, copying and comparing a value do, so
// a value nested deeper than its reader can use is refused while it is read:
// it never exists in memory to overflow the stack later.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace engine {

// The value of `text`, or a discarded value (is_discarded()) when it is not
// JSON or holds objects and arrays nested more than `maxDepth` deep (a
// top-level object is depth 1; 0 allows no object or array at all). `error`,
// when given, says why.
template <class Json = nlohmann::json>
Json ParseBoundedJson(std::string_view text, int maxDepth, std::string* error = nullptr,
                      bool ignoreComments = false) {
    bool tooDeep = false;
    typename Json::parser_callback_t limit =
        [&tooDeep, maxDepth](int depth, typename Json::parse_event_t event, Json&) {
            // `depth` counts the containers around this one.
            if ((event == Json::parse_event_t::object_start ||
                 event == Json::parse_event_t::array_start) &&
                depth >= maxDepth) {
                tooDeep = true;
                return false;
            }
            return true;
        };
    Json value = Json::parse(text.begin(), text.end(), limit, false, ignoreComments);
    if (tooDeep) {
        if (error)
            *error = "nested deeper than " + std::to_string(maxDepth) +
                     (maxDepth == 1 ? " level" : " levels");
        return Json(Json::value_t::discarded);
    }
    if (value.is_discarded() && error) {
        *error = "not valid JSON";
        try {
            [[maybe_unused]] Json again =
                Json::parse(text.begin(), text.end(), nullptr, true, ignoreComments);
        } catch (const std::exception& e) {
            *error = std::string("not valid JSON: ") + e.what();
        }
    }
    return value;
}

}  // namespace engine
