// Localization: named parameters, a label's own parameters before the global
// sources, switching language with every label re-translated and the choice
// kept in the preferences.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/files.h"
#include "engine/localization.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/ui/label.h"
#include "engine/ui/localized_text.h"
#include "engine/ui/ui_builder.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Answers one parameter; with `answersAll`, the text "null" for every other.
class Source : public LocalizationParamsSource {
  public:
    Source(std::string name, std::string value, bool answersAll = false)
        : name_(std::move(name)), value_(std::move(value)), all_(answersAll) {}
    // Returns whether it answered and leaves value untouched when it did not, so the next source
    // can be asked. The count rises for refused questions as well.
    bool GetParameterValue(std::string_view name, std::string& value) override {
        ++asked;
        if (name == name_)
            value = value_;
        else if (all_)
            value = "null";
        else
            return false;
        return true;
    }
    int asked = 0;

  private:
    std::string name_, value_;
    bool all_;
};

// Gives each test a temporary assets folder with two languages. Deutsch has no "Reward", which the
// missing-term test depends on.
class LocalizedLabelsTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Must be read before SetAssetsDir replaces it, or TearDown could not bring the usual
        // folder back.
        saved_ = Paths::AssetsDir();
        auto dir = assets_.path() / "i18n";
        std::filesystem::create_directories(dir);
        Write(dir / "English.json",
              R"({"Score": "Score: {[SCORE]}", "Reward": "{[AMOUNT]} coins on {[SOCIAL_PLATFORM]}",
                  "Free": "Free", "Day": "Day {[DAY_NUMBER]}"})");
        Write(dir / "Deutsch.json",
              R"({"Score": "Punkte: {[SCORE]}", "Free": "Gratis", "Day": "Tag {[DAY_NUMBER]}"})");
        Write(dir / "languages.json",
              R"([{"name": "English", "code": "en"}, {"name": "Deutsch", "code": "de"}])");
        Paths::SetAssetsDir(assets_.path());
        ASSERT_TRUE(Localization::SetLanguage("English"));
    }
    void TearDown() override {
        // The sources are members of the fixture and are registered by pointer, so they must be
        // out of the list before the fixture is destroyed. All three are removed whether or not
        // the test added them.
        for (auto* s : {&a_, &b_, &nullish_}) Localization::RemoveParameterSource(s);
        EngineTest::TearDown();
        // The folder goes back before the language is set, so English is chosen with the usual
        // assets in place and not the temporary ones.
        Paths::SetAssetsDir(saved_);
        Localization::SetLanguage("English");
    }
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    static void Write(const std::filesystem::path& p, const char* text) {
        std::ofstream(p) << text;
    }

    testsupport::TempDir assets_;
    std::filesystem::path saved_;
    Source a_{"SOCIAL_PLATFORM", "Arcade Net"};
    Source b_{"AMOUNT", "7"};
    // Answers the same name as a_, so the order of registration decides which platform is shown.
    Source nullish_{"SOCIAL_PLATFORM", "Google Play Games", true};
};

}  // namespace

// Tokens with no matching parameter, or with no closing part, stay as written. The text is read
// once from left to right: a value of {[Y]} is inserted but not filled in turn, even though Y is
// given.
TEST_F(LocalizedLabelsTest, NamedParametersAreFilled) {
    struct Case {
        const char* text;
        LocalizationParams params;
        const char* expected;
    };
    const Case cases[] = {
        {"Score: {[SCORE]}", {{"SCORE", "120"}}, "Score: 120"},
        {"{[A]}{[B]} and {[A]}", {{"A", "1"}, {"B", "2"}}, "12 and 1"},
        {"{[UNKNOWN]} stays", {}, "{[UNKNOWN]} stays"},
        {"a value is not read again: {[X]}",
         {{"X", "{[Y]}"}, {"Y", "no"}},
         "a value is not read again: {[Y]}"},
        {"unclosed {[X", {{"X", "1"}}, "unclosed {[X"},
        {"{[]} empty name", {{"", "e"}}, "e empty name"},
        {"braces {X} and [X] alone", {{"X", "1"}}, "braces {X} and [X] alone"},
        {"Ünïcödé {[N]} ✓", {{"N", "日本"}}, "Ünïcödé 日本 ✓"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Localization::ApplyParameters(c.text, c.params), c.expected) << c.text;
    // The same filling applied to a term's translation.
    EXPECT_EQ(Localization::Get("Score", {{"SCORE", "5"}}), "Score: 5");
}

// Follows "Reward" through the three levels: the caller's parameters, then the global sources in
// the order added, then the next source once the first is removed.
TEST_F(LocalizedLabelsTest, LabelParametersComeBeforeGlobalSources) {
    Localization::AddParameterSource(&nullish_);
    Localization::AddParameterSource(&a_);
    Localization::AddParameterSource(&b_);
    // If the second add were kept, one removal would leave an entry behind and HasParameterSource
    // below would still be true.
    Localization::AddParameterSource(&nullish_);  // once is enough
    // The first source that answers wins, even with "null"; the label's own
    // value is taken before any source is asked.
    EXPECT_EQ(Localization::Get("Reward", {}), "null coins on Google Play Games");
    // The plain lookup gives the translation as written.
    EXPECT_EQ(Localization::Get("Reward"), "{[AMOUNT]} coins on {[SOCIAL_PLATFORM]}");
    EXPECT_EQ(Localization::Get("Reward", {{"AMOUNT", "30"}}), "30 coins on Google Play Games");
    Localization::RemoveParameterSource(&nullish_);
    EXPECT_FALSE(Localization::HasParameterSource(&nullish_));
    nullish_.asked = 0;
    // a_ does not know AMOUNT and passes, b_ gives 7. The removed source is not asked at all, as
    // its count shows.
    EXPECT_EQ(Localization::Get("Reward", {}), "7 coins on Arcade Net");
    EXPECT_EQ(nullish_.asked, 0);

    // A label bound to a term shows it with its own parameters.
    UiNode canvas = UiNode::CreateCanvas("C").Activate();
    UiNode label = canvas.AddText("Reward", "");
    auto* loc = label.object()->AddComponent<LocalizedText>("Reward");
    auto* text = label.Get<Label>();
    // The label has its text as soon as the component is added, and SetParameter refreshes it at
    // once; no frame runs in between.
    EXPECT_EQ(text->text(), "7 coins on Arcade Net");
    loc->SetParameter("AMOUNT", "250");
    EXPECT_EQ(text->text(), "250 coins on Arcade Net");
}

TEST_F(LocalizedLabelsTest, SwitchingLanguageTranslatesEveryLabelAndIsKept) {
    UiNode canvas = UiNode::CreateCanvas("C").Activate();
    // Makes a label bound to the term and returns the Label, whose text the test reads before and
    // after the switch.
    auto bind = [&](const char* term) {
        UiNode n = canvas.AddText(term, "");
        n.object()->AddComponent<LocalizedText>(term);
        return n.Get<Label>();
    };
    Label* free = bind("Free");
    Label* day = bind("Day");
    day->gameObject()->GetComponent<LocalizedText>()->SetParameter("DAY_NUMBER", "3");
    Label* score = bind("Score");
    // An inactive label is translated when it shows.
    UiNode hidden = canvas.AddText("Hidden", "");
    // Switched off before the component is added, so the component first wakes under Deutsch and
    // must pick the language current at that moment.
    hidden.object()->SetActive(false);
    hidden.object()->AddComponent<LocalizedText>("Free");
    EXPECT_EQ(free->text(), "Free");
    EXPECT_EQ(day->text(), "Day 3");
    // No parameter and no source knows SCORE, so the token stays visible.
    EXPECT_EQ(score->text(), "Score: {[SCORE]}");

    ASSERT_TRUE(Localization::SetLanguage("Deutsch"));
    EXPECT_EQ(free->text(), "Gratis");
    // The label's own parameter outlasts the switch and fills the new translation.
    EXPECT_EQ(day->text(), "Tag 3");
    EXPECT_EQ(Localization::CurrentLanguageCode(), "de");
    hidden.object()->SetActive(true);
    EXPECT_EQ(hidden.Get<Label>()->text(), "Gratis");
    // The order is that of languages.json, not alphabetical.
    EXPECT_EQ(Localization::Languages(), (std::vector<std::string>{"English", "Deutsch"}));

    // The choice is in the preferences and comes back at the next start.
    EXPECT_EQ(Prefs::GetString("language"), "Deutsch");
    ASSERT_TRUE(Prefs::Save());
    Localization::SetLanguage("English");
    // SetLanguage stores its choice, so the line above replaced the kept value. It is put back by
    // hand to give RestoreLanguage something other than the current language to return to.
    Prefs::SetString("language", "Deutsch");
    EXPECT_TRUE(Localization::RestoreLanguage());
    EXPECT_EQ(Localization::CurrentLanguage(), "Deutsch");
    // A kept language that no longer exists leaves the current one.
    Prefs::SetString("language", "Klingon");
    EXPECT_FALSE(Localization::RestoreLanguage());
    EXPECT_EQ(Localization::CurrentLanguage(), "Deutsch");
}

TEST_F(LocalizedLabelsTest, MissingTermShowsItsKeyAndLogsOnce) {
    // Must exist before the first lookup, since the term is reported once and a later capture
    // would miss it.
    LogCapture log;
    UiNode canvas = UiNode::CreateCanvas("C").Activate();
    UiNode label = canvas.AddText("L", "");
    label.object()->AddComponent<LocalizedText>("NoSuchTerm");
    EXPECT_EQ(label.Get<Label>()->text(), "NoSuchTerm");
    // Translates the label again, and the direct Get asks a third time; the count still stays at
    // 1.
    Localization::LocalizeAll(true);
    EXPECT_EQ(Localization::Get("NoSuchTerm"), "NoSuchTerm");
    EXPECT_EQ(log.Count("NoSuchTerm"), 1);
    // Each language reports its own missing terms once.
    ASSERT_TRUE(Localization::SetLanguage("Deutsch"));
    // A term missing in Deutsch shows its key, not the English text. The second NoSuchTerm line
    // comes from the bound label, translated again by the switch.
    EXPECT_EQ(Localization::Get("Reward", {{"AMOUNT", "1"}}), "Reward");
    EXPECT_EQ(log.Count("NoSuchTerm"), 2);
}

// Numbers are given as text. In Russian the last two digits matter: 21 is "one" but 11 and 111 are
// "many", and 104 is "few" by its final 4. A minus sign is ignored, and fractions or text that is
// no number fall to "other".
TEST(LocalizationPlurals, EachLanguageCodeSortsNumbersIntoItsCategories) {
    struct Case {
        const char* number;
        const char* code;
        const char* category;
    } cases[] = {
        {"1", "en", "one"},    {"0", "en", "other"},   {"2", "de", "other"},
        {"-1", "de", "one"},   {"1.5", "en", "other"}, {"1", "ru", "one"},
        {"21", "ru", "one"},   {"11", "ru", "many"},   {"2", "ru", "few"},
        {"104", "ru", "few"},  {"12", "ru", "many"},   {"0", "ru", "many"},
        {"111", "ru", "many"}, {"1,5", "ru", "other"}, {"1", "zh-CN", "other"},
        {"x", "en", "other"},  {"", "ru", "other"},    {"1", "", "one"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Localization::PluralCategoryOf(c.number, c.code), c.category)
            << c.number << " in " << c.code;
    // The region part of the code does not change the rules: "ru-RU" sorts as "ru" does.
    EXPECT_EQ(Localization::PluralCategories("ru-RU"),
              (std::vector<std::string>{"one", "few", "many", "other"}));
    EXPECT_EQ(Localization::PluralCategories("zh-CN"), (std::vector<std::string>{"other"}));
}

// A plural token holds the parameter's name, then category:word pairs split by bars. For 3 in
// English the category is "other", giving "hours".
TEST_F(LocalizedLabelsTest, APluralTokenGivesTheWordForTheNumber) {
    struct Case {
        const char* text;
        const char* amount;
        const char* expected;
    } cases[] = {
        {"{[AMOUNT]} {[AMOUNT|one:hour|other:hours]}", "1", "1 hour"},
        {"{[AMOUNT]} {[AMOUNT|one:hour|other:hours]}", "3", "3 hours"},
        // A category the text does not list takes "other"; without "other", nothing.
        {"{[AMOUNT|one:a]}!", "3", "!"},
        {"{[AMOUNT|few:x|other:y]}", "1", "y"},
        {"{[AMOUNT|one:hour|other:hours]}", nullptr, "{[AMOUNT|one:hour|other:hours]}"},
    };
    for (const auto& c : cases) {
        LocalizationParams params;
        // A null amount leaves the parameters empty, so the whole token stays as written, words
        // included.
        if (c.amount) params["AMOUNT"] = c.amount;
        EXPECT_EQ(Localization::ApplyParameters(c.text, params), c.expected) << c.text;
    }
    // The current language's rules decide.
    ASSERT_TRUE(Localization::SetLanguage("Deutsch"));
    EXPECT_EQ(Localization::ApplyParameters("{[N|one:Tag|other:Tage]}", {{"N", "1"}}), "Tag");
    EXPECT_EQ(Localization::DisplayName("Deutsch"), "Deutsch");
    // A name that is not among the languages comes back unchanged.
    EXPECT_EQ(Localization::DisplayName("Klingon"), "Klingon");
}
