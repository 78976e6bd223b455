// Music: start-up of the two sources, cross-fades on real time (also while
// the game is paused), interrupted cross-fades, the boss tracks and a second
// manager.
#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/object.h"
#include "engine/time.h"
#include "support/engine_fixture.h"
#include "ui/music_manager.h"

namespace {

using engine::AudioSource;
using engine::GameObject;
using game::MusicManager;

// The tests drive the manager through its static calls and read the result from the two sources.
// menu and game are plain pointers to what its static slots hold, so they are valid only while the
// built object lives.
class MusicManagerTest : public testsupport::EngineTest {
  protected:
    // The engine comes up first because Build needs it. The slots are read after Build, since they
    // are filled when the manager wakes up.
    void SetUp() override {
        EngineTest::SetUp();
        manager = Build("Music");
        menu = MusicManager::menuSource.source.get();
        game = MusicManager::gameSource.source.get();
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(game, nullptr);
    }
    // The manager as the scene holds it: the menu track on the first source
    // (nominal 0.8), the battle source second (nominal 0.5).
    MusicManager* Build(const char* name) {
        // Created inactive, so that the manager does not wake before both sources and the three
        // clips are in place; SetActive(true) at the end starts it.
        auto* obj = GameObject::Create(name, nullptr, false);
        auto* group = engine::AudioMixer::Current().FindGroup("Music");
        auto* a = obj->AddComponent<AudioSource>(audiotest::Tone("menuTrack", 20));
        a->SetVolume(0.8f);
        a->SetLoop(true);
        a->SetOutputAudioMixerGroup(group);
        auto* b = obj->AddComponent<AudioSource>(audiotest::Tone("battleTrack", 20));
        b->SetVolume(0.5f);
        b->SetLoop(true);
        b->SetOutputAudioMixerGroup(group);
        auto* m = obj->AddComponent<MusicManager>();
        m->gameMusic = audiotest::Tone("battleTrack", 20);
        m->bossMusic = audiotest::Tone("bossTrack", 15);
        m->bossEndMusic = audiotest::Tone("bossEndTrack", 2);
        obj->SetActive(true);
        return m;
    }
    // Turns seconds into whole frames of 1/60 s. Adding 0.5 rounds instead of cutting off: 1.9 s
    // gives 114 frames and 0.2 s gives 12.
    void Seconds(double s) { Frames(int(s * 60 + 0.5)); }

    MusicManager* manager = nullptr;
    AudioSource* menu = nullptr;
    AudioSource* game = nullptr;
};

// Start-up moves the volume set on a source into its slot and leaves the source itself at 0. The
// slot's value is the upper end of later fades, so losing it would leave the music silent.
TEST_F(MusicManagerTest, StartsSilentWithTheNominalVolumesKept) {
    EXPECT_EQ(MusicManager::instance(), manager);
    EXPECT_FLOAT_EQ(MusicManager::menuSource.volume, 0.8f);
    EXPECT_FLOAT_EQ(MusicManager::gameSource.volume, 0.5f);
    EXPECT_FLOAT_EQ(menu->volume(), 0);
    EXPECT_FLOAT_EQ(game->volume(), 0);
    EXPECT_FALSE(menu->isPlaying());
    EXPECT_FALSE(game->isPlaying());
}

TEST_F(MusicManagerTest, CrossFadeToMenuEndsWithTheBattleStopped) {
    // A fade of zero length is complete after one frame, which gives the battle-only state that
    // the real fade starts from.
    MusicManager::CrossFadeToGame(0, true);
    Frames(1);
    ASSERT_TRUE(game->isPlaying());
    EXPECT_EQ(game->clip()->name(), "battleTrack");
    EXPECT_FLOAT_EQ(game->volume(), 0.5f);
    EXPECT_FALSE(menu->isPlaying());

    MusicManager::CrossFadeToMenu(3, true);
    EXPECT_TRUE(menu->isPlaying());
    Frames(1);
    EXPECT_LT(menu->time(), 0.05f);  // from the start of the track
    // Half of the 3 s fade: 0.5 falls to 0.25 while 0.8 is reached halfway at 0.4. The one frame
    // run before adds at most 0.8 / 180, well inside the tolerance.
    Seconds(1.5);
    EXPECT_NEAR(game->volume(), 0.25f, 0.02f);
    EXPECT_NEAR(menu->volume(), 0.4f, 0.03f);
    Seconds(1.5);
    // With these two the fade has had 183 frames for its 180, so rounding cannot leave it just
    // short of the end.
    Frames(2);
    EXPECT_FLOAT_EQ(game->volume(), 0);
    EXPECT_FALSE(game->isPlaying());
    EXPECT_FLOAT_EQ(menu->volume(), 0.8f);
    EXPECT_TRUE(menu->isPlaying());
    EXPECT_FALSE(MusicManager::gameSource.fadeRoutine.IsRunning());
    EXPECT_EQ(manager->targetSource.get(), menu);
    EXPECT_FLOAT_EQ(manager->targetToVolume, 0.8f);
}

TEST_F(MusicManagerTest, CrossFadeFinishesOnRealTimeWhileTheGameIsPaused) {
    // With game time stopped, a fade measured on it would never move. The check that time() is
    // still 0 shows that the three seconds passed on the real clock only.
    engine::Time::SetTimeScale(0);
    MusicManager::CrossFadeToGame(3, true);
    Seconds(3);
    Frames(2);
    EXPECT_FLOAT_EQ(game->volume(), 0.5f);
    EXPECT_FALSE(menu->isPlaying());
    EXPECT_FLOAT_EQ(engine::Time::time(), 0);
    engine::Time::SetTimeScale(1);
}

TEST_F(MusicManagerTest, AnInterruptingCrossFadeStartsFromTheFixedEnds) {
    MusicManager::CrossFadeToMenu(0, true);
    Frames(1);
    MusicManager::CrossFadeToGame(3, true);
    // One third of the way: the menu has 2/3 of 0.8 left, about 0.53, and the battle source has
    // 1/3 of 0.5, about 0.17.
    Seconds(1);
    EXPECT_NEAR(menu->volume(), 0.8f * 2 / 3, 0.03f);
    EXPECT_NEAR(game->volume(), 0.5f / 3, 0.02f);

    // Back to the menu 1 s in: the battle source jumps to its nominal volume
    // and fades from there; the menu starts again from 0 and from its start.
    MusicManager::CrossFadeToMenu(3, true);
    // No frame has run since the call, so the call itself must set both starting volumes.
    EXPECT_FLOAT_EQ(game->volume(), 0.5f);
    EXPECT_FLOAT_EQ(menu->volume(), 0);
    Frames(1);
    EXPECT_LT(menu->time(), 0.05f);
    Seconds(1.5);
    EXPECT_NEAR(game->volume(), 0.25f, 0.02f);
    EXPECT_NEAR(menu->volume(), 0.4f, 0.03f);
    // Together with the 91 frames before, this makes 187, past the 180 of the second fade.
    Seconds(1.6);
    EXPECT_FALSE(game->isPlaying());
    EXPECT_FLOAT_EQ(menu->volume(), 0.8f);
}

TEST_F(MusicManagerTest, BossEndPlaysOnceThenTheBattleTrackLoops) {
    MusicManager::CrossFadeToGame(0, true);
    Frames(1);
    MusicManager::SetToBossMusic();
    EXPECT_EQ(game->clip()->name(), "bossTrack");
    EXPECT_TRUE(game->loop());
    EXPECT_FLOAT_EQ(game->volume(), 0.5f);

    // At a quarter speed a wait on game time would hold the 2 s clip for 8 s. It is still there at
    // 1.9 s and gone at 2.1 s, so the routine waits on real time.
    engine::Time::SetTimeScale(0.25f);  // the slow motion of the kill
    engine::Coroutine routine = MusicManager::StartBossEndMusicRoutine();
    EXPECT_TRUE(routine.IsRunning());
    EXPECT_EQ(game->clip()->name(), "bossEndTrack");
    EXPECT_FALSE(game->loop());
    Seconds(1.9);
    EXPECT_EQ(game->clip()->name(), "bossEndTrack");
    Seconds(0.2);
    EXPECT_FALSE(routine.IsRunning());
    EXPECT_EQ(game->clip()->name(), "battleTrack");
    EXPECT_TRUE(game->loop());
    EXPECT_TRUE(game->isPlaying());
    // Longer than the 20 s battle tone, so a source that is still playing must have looped.
    Seconds(30);
    EXPECT_TRUE(game->isPlaying());
    engine::Time::SetTimeScale(1);

    // A caller may cut it short and go back to the boss track.
    routine = MusicManager::StartBossEndMusicRoutine();
    // Stopped halfway through the 2 s clip. The two seconds after it pass the moment at which a
    // routine still running would have put the battle track in.
    Seconds(1);
    manager->StopCoroutine(routine);
    MusicManager::SetToBossMusic();
    Seconds(2);
    EXPECT_EQ(game->clip()->name(), "bossTrack");
}

TEST_F(MusicManagerTest, ASecondManagerRemovesItselfAndTheFirstPlaysOn) {
    MusicManager::CrossFadeToMenu(0, true);
    Frames(1);
    // The Ref turns false once its object is destroyed. It is checked a frame later, since the
    // removal need not be complete when Build returns.
    engine::Ref<GameObject> second(Build("Music (copy)")->gameObject());
    Frames(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(MusicManager::instance(), manager);
    EXPECT_EQ(MusicManager::menuSource.source.get(), menu);
    EXPECT_TRUE(menu->isPlaying());
    EXPECT_FLOAT_EQ(menu->volume(), 0.8f);
}

}  // namespace
