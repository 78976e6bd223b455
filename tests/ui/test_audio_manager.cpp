// Sound control: the levels, the ducking timeline around an interface sound,
// fades on real time, and the sound switch.
#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "core/player_data_manager.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "support/engine_fixture.h"
#include "ui/audio_manager.h"

namespace {

using game::AudioManager;

// Carries no behaviour of its own. The fades are coroutines and need a live component to run on,
// which this gives them.
struct Host : engine::Component {};

// Each test starts with a fresh, empty sound map, since the map member installs itself when the
// fixture is built and is taken away when the fixture is destroyed. A test adds the lists it
// needs, starts coroutines on the host, steps frames to chosen moments and reads the mixer's
// parameters in decibels.
class AudioManagerTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        host = engine::GameObject::Create("MenuController")->AddComponent<Host>();
    }
    static float Level(const char* parameter) {
        // The start value is a level that none of these tests expects, so a read that fails cannot
        // pass for a real level. The check is EXPECT because ASSERT cannot be used in a function
        // that returns a value.
        float db = 99;
        EXPECT_TRUE(engine::AudioMixer::Current().GetFloat(parameter, db));
        return db;
    }
    // Runs whole frames of 1/60 s up to `seconds` after the start of the test.
    void RunTo(double seconds) {
        while (engine::Time::unscaledTime() + 1e-6 < seconds) Frames(1);
    }

    audiotest::ScopedMap map;
    Host* host = nullptr;
};

TEST_F(AudioManagerTest, LevelsGoToTheirParameters) {
    AudioManager::SetMusicTo(-7);
    // One call for game audio drives two mixer parameters, engine and effects, which is why both
    // are read after each change.
    AudioManager::SetGameAudioTo(-80);
    EXPECT_FLOAT_EQ(Level("MusicVolume"), -7);
    EXPECT_FLOAT_EQ(Level("EngineVolume"), -80);
    EXPECT_FLOAT_EQ(Level("EffectsVolume"), -80);
    AudioManager::SetGameAudioTo(0);
    EXPECT_FLOAT_EQ(Level("EngineVolume"), 0);
    EXPECT_FLOAT_EQ(Level("EffectsVolume"), 0);
}

TEST_F(AudioManagerTest, DuckingFollowsItsTimeline) {
    // A 2 s interface sound: music down to -20 dB over 0.5 s, game sounds at
    // -20 dB from then, back at 0 dB at 2.5 s, music back at 0 dB at 3.0 s.
    map->SetList("promotion", {audiotest::Entry("promotion", 2.0)});
    host->StartCoroutine(AudioManager::FadeMusicForSound("promotion"));
    RunTo(0.25);
    // Half of the 0.5 s fade to -20 dB gives -10 dB. One frame moves the level by 20 / 0.5 / 60,
    // about 0.67 dB, so the tolerance allows for a single frame.
    EXPECT_NEAR(Level("MusicVolume"), -10, 0.8);
    // Game sounds do not fade along with the music. They stay at 0 dB until the music is down and
    // then drop in one step.
    EXPECT_FLOAT_EQ(Level("EffectsVolume"), 0);
    // The two extra frames are slack, since a stage of the coroutine can end only on a frame.
    RunTo(0.5 + 2.0 / 60);
    EXPECT_FLOAT_EQ(Level("MusicVolume"), -20);
    EXPECT_FLOAT_EQ(Level("EngineVolume"), -20);
    EXPECT_FLOAT_EQ(Level("EffectsVolume"), -20);
    auto* sound = engine::GameObject::Find("promotion");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetComponent<engine::AudioSource>()->outputAudioMixerGroup(),
              map->uiMixerGroup());
    // Three frames before the sound ends at 2.5 s, so game sounds must still be held down.
    RunTo(2.45);
    EXPECT_FLOAT_EQ(Level("EffectsVolume"), -20);
    RunTo(2.5 + 3.0 / 60);
    EXPECT_FLOAT_EQ(Level("EngineVolume"), 0);
    EXPECT_FLOAT_EQ(Level("EffectsVolume"), 0);
    // Game sounds come back at once, but the music has had about three frames to rise, roughly 2
    // dB, and is still near -18 dB.
    EXPECT_LT(Level("MusicVolume"), -15);
    RunTo(2.75 + 1.0 / 60);
    EXPECT_NEAR(Level("MusicVolume"), -10, 0.8);
    RunTo(3.0 + 4.0 / 60);
    EXPECT_FLOAT_EQ(Level("MusicVolume"), 0);
}

// With no clip there is no length to wait for, so the fade down is followed directly by the way
// back up: about 0.5 s each way, over by 1.2 s. A missing sound must not leave the game quiet.
TEST_F(AudioManagerTest, DuckingAroundAnAbsentSoundStillRestoresTheLevels) {
    engine::LogCapture log;
    host->StartCoroutine(AudioManager::FadeMusicForSound("newTankReveal"));
    RunTo(0.5 + 2.0 / 60);
    EXPECT_TRUE(log.Contains("CLIP NULL"));
    RunTo(1.2);
    EXPECT_FLOAT_EQ(Level("MusicVolume"), 0);
    EXPECT_FLOAT_EQ(Level("EffectsVolume"), 0);
    EXPECT_FLOAT_EQ(Level("EngineVolume"), 0);
}

// Ducks are not counted. Each one restores the levels when its own sound ends, even if another is
// still running, so a change to one duck's ending shows up in the other.
TEST_F(AudioManagerTest, OverlappingDucksTheFirstToEndRestores) {
    map->SetList("promotion", {audiotest::Entry("promotion", 2.0)});
    map->SetList("tankLevelUp", {audiotest::Entry("tankLevelUp", 1.0)});
    host->StartCoroutine(AudioManager::FadeMusicForSound("promotion"));
    host->StartCoroutine(AudioManager::AllUpgradedSound());
    // The 1 s jingle ends at 0.5 + 1.0 = 1.5 s, while the promotion sounds until 2.5 s.
    RunTo(1.5 + 2.0 / 60);
    // The jingle's duck is over although the promotion still plays.
    EXPECT_FLOAT_EQ(Level("EffectsVolume"), 0);
    ASSERT_NE(engine::GameObject::Find("promotion"), nullptr);
    // Past the end of the longer duck as well, whose music is back at 3.0 s.
    RunTo(3.2);
    EXPECT_FLOAT_EQ(Level("MusicVolume"), 0);
    EXPECT_FLOAT_EQ(Level("EffectsVolume"), 0);
}

TEST_F(AudioManagerTest, MusicFadesOnRealTimeWhileThePauseHoldsTheGame) {
    engine::Time::SetTimeScale(0);
    AudioManager::SetMusicTo(-80);
    host->StartCoroutine(AudioManager::FadeMusicTo(0, 1.0f));
    RunTo(0.5 + 1.0 / 60);
    // Half way from -80 to 0 dB in one second. A frame is worth 80 / 60, about 1.3 dB, so the
    // tolerance covers one frame.
    EXPECT_NEAR(Level("MusicVolume"), -40, 2);
    RunTo(1.0 + 2.0 / 60);
    EXPECT_FLOAT_EQ(Level("MusicVolume"), 0);
    // Game time has not moved at all, so the fade cannot have been driven by it.
    EXPECT_FLOAT_EQ(engine::Time::time(), 0);
    engine::Time::SetTimeScale(1);
}

TEST_F(AudioManagerTest, SoundSwitchMirrorsTheListenerVolume) {
    EXPECT_FALSE(engine::Prefs::HasKey("audioOn"));
    EXPECT_TRUE(AudioManager::IsSoundOn());  // missing counts as on

    AudioManager::SetSoundOff();
    EXPECT_FALSE(AudioManager::IsSoundOn());
    // The default of -1 tells a stored 0 apart from a key that was not written.
    EXPECT_EQ(engine::Prefs::GetInt("audioOn", -1), 0);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0);
    // The switch is independent of the mixer levels.
    EXPECT_FLOAT_EQ(Level("MusicVolume"), 0);

    AudioManager::ToggleSound();
    EXPECT_TRUE(AudioManager::IsSoundOn());
    EXPECT_EQ(engine::Prefs::GetInt("audioOn", -1), 1);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1);
    AudioManager::ToggleSound();
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0);

    // Any value but 1 reads as off.
    engine::Prefs::SetInt("audioOn", 2);
    EXPECT_FALSE(AudioManager::IsSoundOn());
}

TEST_F(AudioManagerTest, TheProfileSwitchesSoundOnThroughTheManager) {
    // The hook is a static shared beyond this test, so its value is kept here and put back at the
    // end.
    auto saved = game::PlayerDataManager::SetSoundOn;
    AudioManager::SetSoundOff();
    AudioManager::Register();
    ASSERT_TRUE(game::PlayerDataManager::SetSoundOn);
    // The profile code reaches the sound switch through this hook. Calling it must change both the
    // listener volume and the stored setting, just as the manager's own switch does.
    game::PlayerDataManager::SetSoundOn();
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1);
    EXPECT_EQ(engine::Prefs::GetInt("audioOn", -1), 1);
    game::PlayerDataManager::SetSoundOn = saved;
}

}  // namespace
