// The sound map: exact names, variant choice, one-shot lifetimes, sounds that
// go with the battle scene, fades after a start, and a map read from JSON.
#include <gtest/gtest.h>

#include <map>

#include "audio_test_support.h"
#include "battle/tank_game.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "support/engine_fixture.h"
#include "ui/audio_map.h"

namespace {

using audiotest::Entry;
using engine::AudioSource;
using engine::GameObject;
using engine::Ref;
using game::AudioMap;

// Stands in for the screen stack's controller.
struct Host : engine::Component {};

// The map member becomes the current instance before a test body runs, so the static play calls
// find the lists that the test puts in it. Its destructor clears the instance again.
class AudioMapTest : public testsupport::EngineTest {
  protected:
    audiotest::ScopedMap map;
};

TEST_F(AudioMapTest, NamesMatchExactlyAndAbsentOnesLogClipNull) {
    map->SetList("logoHit", {Entry("logoHit", 0.2)});
    engine::LogCapture log;

    EXPECT_EQ(AudioMap::PlayClipAt("logohit", {}, nullptr, 0), nullptr);
    EXPECT_EQ(AudioMap::PlayClipAt("LogoHit", {}, nullptr, 0), nullptr);
    EXPECT_EQ(AudioMap::PlayClipAt("coinroll", {}, nullptr, 0), nullptr);  // no list at all
    // Each failed call logs once, whether the name is unknown in that spelling or is a known sound
    // without a list.
    EXPECT_EQ(log.Count("CLIP NULL"), 3);
    // A failed call must not leave an empty sound object behind in the scene.
    EXPECT_EQ(GameObject::Find("logoHit"), nullptr);

    AudioSource* source = AudioMap::PlayClipAt("logoHit", {1, 2, 0}, map->uiMixerGroup(), 0);
    ASSERT_NE(source, nullptr);
    // The count is unchanged, so a call that succeeds logs no missing clip.
    EXPECT_EQ(log.Count("CLIP NULL"), 3);
    EXPECT_EQ(source->gameObject()->name(), "logoHit");
    EXPECT_FLOAT_EQ(source->transform().position().x, 1);
    EXPECT_EQ(source->outputAudioMixerGroup(), map->uiMixerGroup());
    EXPECT_TRUE(source->isPlaying());
    // A name outside the game's sounds cannot be given a list.
    EXPECT_FALSE(map->SetList("logohit", {Entry("x", 0.1)}));
}

TEST_F(AudioMapTest, EmptyListCountsAsAbsent) {
    map->SetList("tankHit", {});
    engine::LogCapture log;
    // The lookup gives no entry for an empty list, exactly as for a list that was not set, so
    // callers have one case to handle instead of two.
    EXPECT_FALSE((*map)["tankHit"].has_value());
    EXPECT_EQ(AudioMap::PlayClipAt("tankHit", {}, nullptr, 0), nullptr);
    EXPECT_TRUE(log.Contains("CLIP NULL"));
}

TEST_F(AudioMapTest, VariantsAreChosenWithEqualChance) {
    map->SetList("tankHit", {Entry("hitA", 0.1), Entry("hitB", 0.1), Entry("hitC", 0.1)});
    map->SetList("death", {Entry("deathOnly", 0.1)});
    // A fixed seed makes the draws repeatable, so the spread checked below cannot fail by chance
    // from run to run.
    engine::Random::InitState(1234);
    std::map<std::string, int> seen;
    // The three clips have different names, so the name of the drawn clip shows which variant was
    // chosen.
    for (int i = 0; i < 3000; ++i) ++seen[(*map)["tankHit"]->audioClip->name()];
    ASSERT_EQ(seen.size(), 3u);
    // 3000 draws over three variants give 1000 each on average, with a standard deviation of about
    // 26. A margin of 120 passes an even choice easily and still catches one that favours a
    // variant.
    for (auto& [name, count] : seen) EXPECT_NEAR(count, 1000, 120) << name;
    for (int i = 0; i < 50; ++i) EXPECT_EQ((*map)["death"]->audioClip->name(), "deathOnly");
}

TEST_F(AudioMapTest, DelayedOneShotStartsLateAndLivesDelayPlusLength) {
    // Clip of 0.5 s asked for with a 0.4 s delay: it waits, sounds to its
    // end, and its object is gone 0.9 s after the call.
    map->SetList("buttonPress", {Entry("press", 0.5, 0.7f)});
    AudioSource* raw = AudioMap::PlayClipAt("buttonPress", {}, nullptr, 0.4f);
    ASSERT_NE(raw, nullptr);
    // The references turn false once their object is destroyed. The raw pointer would dangle after
    // the one-shot removes itself, so everything after this point goes through them.
    Ref<AudioSource> source(raw);
    Ref<GameObject> obj(raw->gameObject());
    EXPECT_FLOAT_EQ(raw->volume(), 0.7f);
    EXPECT_FALSE(raw->loop());

    Frames(20);  // 0.33 s
    ASSERT_TRUE(source);
    // The object exists from the moment of the call, and a delayed source reports that it is
    // waiting until its 0.4 s are over.
    EXPECT_TRUE(source->isWaiting());
    Frames(10);  // 0.5 s
    EXPECT_FALSE(source->isWaiting());
    EXPECT_TRUE(source->isPlaying());
    Frames(21);  // 0.85 s
    // At 0.85 s the sound has played for 0.45 s of its 0.5 s. An object whose lifetime left out
    // the delay would have gone at 0.5 s and cut the sound short.
    ASSERT_TRUE(obj);
    EXPECT_TRUE(source->isPlaying());
    Frames(5);  // 0.93 s
    EXPECT_FALSE(obj);
}

TEST_F(AudioMapTest, LoopingSoundStaysUntilItsCallerRemovesIt) {
    map->SetList("flamerFiring", {Entry("flame", 0.3, 1, true)});
    Ref<AudioSource> source(AudioMap::PlayClipAt("flamerFiring", {}, nullptr, 0));
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->loop());
    // Five seconds, more than sixteen lengths of the 0.3 s clip, so removal after one length would
    // show.
    Frames(300);
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->isPlaying());
    GameObject::Destroy(source->gameObject());
    // Destruction takes effect at the end of a frame, so one frame has to pass before the
    // reference is empty.
    Frames(1);
    EXPECT_FALSE(source);
}

TEST_F(AudioMapTest, BattleSoundsGoWithTheBattleScene) {
    map->SetList("tankExplodes", {Entry("boom", 5.0)});
    // Registering a scene gives a name and the function that fills it. The object with TankGame is
    // what marks a battle as running.
    engine::SceneManager::Register("Game", [](engine::Scene&) {
        GameObject::Create("TankGame")->AddComponent<game::TankGame>();
    });
    engine::SceneManager::Register("Menu", [](engine::Scene&) { GameObject::Create("Menu"); });
    engine::SceneManager::LoadScene("Menu");
    // Loaded beside the menu, so that a scene remains when the battle is unloaded.
    engine::SceneManager::LoadScene("Game", engine::LoadSceneMode::Additive);
    ASSERT_TRUE(game::TankGame::instance);

    Ref<AudioSource> source(AudioMap::PlayClipAt("tankExplodes", {}, nullptr, 0));
    ASSERT_TRUE(source);
    // This parent link is what ties the sound to the battle: unloading the scene destroys the
    // TankGame object and its children with it.
    EXPECT_EQ(source->transform().parent(), &game::TankGame::instance->transform());
    Frames(30);
    ASSERT_TRUE(source);
    engine::SceneManager::UnloadSceneAsync("Game");
    // The unload is asynchronous, so it is given frames to finish.
    Frames(2);
    EXPECT_FALSE(source);  // 4.5 s of its sound were left

    // Outside a battle a sound belongs to no battle.
    Ref<AudioSource> menu(AudioMap::PlayClipAt("tankExplodes", {}, nullptr, 0));
    ASSERT_TRUE(menu);
    // The battle's instance is gone by now, so the same call makes a sound without a parent, and
    // no later unload of a battle can cut it off.
    EXPECT_EQ(menu->transform().parent(), nullptr);
}

TEST_F(AudioMapTest, PlayAndFadeOutFadesAfterItsStartOnTheHost) {
    auto entry = Entry("burn", 2.0, 0.8f);
    auto* host = GameObject::Create("MenuController")->AddComponent<Host>();
    // The fade runs as a coroutine on the component this function returns, not on the source being
    // faded.
    AudioMap::RoutineHost = [host] { return host; };
    auto* camera = GameObject::Create("Camera")->AddComponent<AudioSource>();
    AudioMap::PlayAndFadeOut(entry, camera, 1.0f);
    EXPECT_TRUE(camera->isPlaying());
    EXPECT_FLOAT_EQ(camera->volume(), 0.8f);
    Frames(30);  // 0.5 s: not fading yet
    EXPECT_FLOAT_EQ(camera->volume(), 0.8f);
    Frames(60);  // 1.5 s: half way down
    // The fade runs from about 1.0 s to 2.0 s, so 1.5 s is its middle: 0.8 / 2 = 0.4. One frame
    // takes off about 0.013, and the tolerance covers two.
    EXPECT_NEAR(camera->volume(), 0.4f, 0.03f);
    Frames(40);
    EXPECT_FLOAT_EQ(camera->volume(), 0);
    // The function holds a plain pointer to this test's host and is static, so it has to be
    // cleared before the host goes away.
    AudioMap::RoutineHost = nullptr;

    // The fade stops quietly when its source is removed.
    auto* other = GameObject::Create("Other")->AddComponent<AudioSource>();
    AudioMap::PlayAndFadeOut(entry, other, 0.2f);
    Frames(20);
    GameObject::Destroy(other->gameObject());
    // There is nothing left to check here. The test passes if these frames run with the source
    // already destroyed.
    Frames(60);
}

TEST_F(AudioMapTest, PlayClipPutsTheEntryOnTheSource) {
    auto* source = GameObject::Create("Tank")->AddComponent<AudioSource>();
    AudioMap::PlayClip(Entry("burning", 1.0, 0.3f, true), source);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->loop());
    EXPECT_FLOAT_EQ(source->volume(), 0.3f);
    EXPECT_EQ(source->clip()->name(), "burning");
    engine::LogCapture log;
    AudioMap::PlayClip(std::nullopt, source);
    EXPECT_TRUE(log.Contains("CLIP NULL"));
    // A missing entry is logged and leaves the source as it was, with its former clip still set.
    EXPECT_EQ(source->clip()->name(), "burning");
}

TEST_F(AudioMapTest, MapFromJsonKeepsWhatIsUsableAndNamesTheRest) {
    auto doc = nlohmann::json::parse(R"({
        "uiMixerGroup": "UI",
        "sounds": [
            { "name": "buttonPress", "clips": [ { "clip": "sample_click", "volume": 0.5 } ] },
            { "name": "buttonpress", "clips": [ { "clip": "sample_click" } ] },
            { "name": "buttonPress", "clips": [ { "clip": "sample_coin" } ] },
            { "name": "coinroll", "clips": [ { "clip": "no_such_clip" },
                                             { "clip": "sample_coin", "volume": 3, "loop": "yes" } ] },
            { "name": "death", "clips": [ { "clip": "../settings" } ] }
        ]
    })");
    std::vector<std::string> problems;
    auto loaded = AudioMap::FromJson(doc, &problems);
    // The six are the misspelt name, the second list for buttonPress, the clip that does not
    // exist, the volume of 3, the loop that is not a boolean, and the clip name that is a path.
    EXPECT_EQ(problems.size(), 6u);
    ASSERT_NE(loaded->GetList("buttonPress"), nullptr);
    ASSERT_EQ(loaded->GetList("buttonPress")->size(), 1u);
    // The first list for a name stays, and a later one for the same name does not replace it.
    EXPECT_EQ(loaded->GetList("buttonPress")->front().audioClip->name(), "sample_click");
    EXPECT_FLOAT_EQ(loaded->GetList("buttonPress")->front().volume, 0.5f);
    // A bad clip is dropped without its list, and a bad field is dropped without its clip: the
    // coin sample stays, with volume 1 and no loop.
    ASSERT_EQ(loaded->GetList("coinroll")->size(), 1u);
    EXPECT_FLOAT_EQ(loaded->GetList("coinroll")->front().volume, 1.0f);
    EXPECT_FALSE(loaded->GetList("coinroll")->front().loopingSound);
    EXPECT_FALSE((*loaded)["death"].has_value());
    // The document names no effects group, so the map falls back to the mixer group called
    // Effects.
    EXPECT_EQ(loaded->effectsMixerGroup(), engine::AudioMixer::Current().FindGroup("Effects"));

    std::vector<std::string> more;
    auto broken = AudioMap::FromJson(nlohmann::json::array(), &more);
    EXPECT_EQ(more.size(), 1u);
    // A document of the wrong kind gives one problem and an empty map that can still be asked for
    // sounds, not a null one.
    EXPECT_FALSE((*broken)["buttonPress"].has_value());
}

}  // namespace
