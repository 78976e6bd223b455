// Outside JSON is refused when it nests deeper than its reader allows, at any
// size and without recursion; the settings and preferences files use it.
#include "engine/json_input.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/settings.h"
#include "support/engine_fixture.h"

namespace {

// Depth n gives 2n characters of balanced, valid JSON, so the nesting limit is the sole ground for
// refusal: Arrays(3) is "[[[]]]".
std::string Arrays(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// {"k":{"k":...}} left open: refused before the end is reached.
std::string Objects(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "{\"k\":";
    return s;
}

// Runs each text through both value types, the default one with a reason string and ordered_json
// without one, and both must agree on whether it reads.
TEST(BoundedJson, RefusesNestingDeeperThanAllowedAndNothingElse) {
    struct Case {
        std::string text;
        int maxDepth;
        bool read;
        const char* why;  // when refused
    };
    // Depth counts open containers. A bare 42 opens none and passes limit 0; {"a":[1]} opens two,
    // so limit 1 refuses it and limit 2 reads it.
    const Case cases[] = {
        {"42", 0, true, ""},
        {"[]", 0, false, "nested deeper than 0 levels"},
        {R"({"a":1,"b":"x"})", 1, true, ""},
        {R"({"a":[1]})", 1, false, "nested deeper than 1 level"},
        {R"({"a":[1]})", 2, true, ""},
        {Arrays(16), 16, true, ""},
        {Arrays(17), 16, false, "nested deeper than 16 levels"},
        {Arrays(100000), 16, false, "nested deeper than 16 levels"},
        {Objects(100000), 16, false, "nested deeper than 16 levels"},
        {"[[1,2],[3,[4]]]", 3, true, ""},
        {"[[1,2],[3,[4]]]", 2, false, "nested deeper than 2 levels"},
        {R"({"a":)", 4, false, "not valid JSON: "},
        {"", 4, false, "not valid JSON: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        std::string why;
        auto value = engine::ParseBoundedJson(c.text, c.maxDepth, &why);
        EXPECT_EQ(!value.is_discarded(), c.read);
        if (!c.read) {
            // rfind from position 0 matches at the start alone, so the parser's own wording may
            // follow "not valid JSON: ".
            EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
        }
        auto ordered = engine::ParseBoundedJson<nlohmann::ordered_json>(c.text, c.maxDepth);
        EXPECT_EQ(!ordered.is_discarded(), c.read);
    }
    // Comments make the text invalid unless the fourth argument is true.
    EXPECT_FALSE(engine::ParseBoundedJson("// note\n{\"a\":1}", 1).is_object());
    EXPECT_TRUE(engine::ParseBoundedJson("// note\n{\"a\":1}", 1, nullptr, true).is_object());
}

using OutsideFiles = testsupport::EngineTest;

TEST_F(OutsideFiles, ADeepUserSettingsFileIsIgnoredAndADeepPrefsFileSetAside) {
    {
        // Both files must be complete before Load and Reload read them; each temporary stream
        // closes at the end of its statement. The arrays sit inside the outer object, so they pass
        // the limit of 1 at the first bracket.
        std::ofstream(dataDir() / "settings.json") << R"({"net.ntpHost":)" << Arrays(100000) << "}";
        std::ofstream(dataDir() / "prefs.json") << R"({"audioOn":)" << Arrays(100000) << "}";
    }
    engine::LogCapture log;
    engine::Settings::Load();
    EXPECT_EQ(engine::Settings::GetString("net.ntpHost", "x"), "");
    EXPECT_EQ(log.Count("settings.json is unreadable (nested deeper than 1 level); ignored"), 1);

    engine::Prefs::Reload();
    // The caller's fallback comes back because nothing was taken from the refused file.
    EXPECT_EQ(engine::Prefs::GetInt("audioOn", 5), 5);
    EXPECT_EQ(log.Count("prefs.json is unreadable (nested deeper than 1 level)"), 1);
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "prefs.json.bad"));
    // With the bad file moved to prefs.json.bad, the store works on and can be saved.
    engine::Prefs::SetInt("audioOn", 1);
    EXPECT_TRUE(engine::Prefs::Save()) << "the writer never sees the deep value";
}

}  // namespace
