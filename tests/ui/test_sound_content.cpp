// The game's own sounds: every name of the sound map has clips, and every
// clip and music track, written out as a WAV file under the build folder
// (sound_preview/) for listening, is audible, unclipped, of a sensible length,
// and, when it loops, joins its end to its start without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "support/engine_fixture.h"
#include "ui/audio_map.h"
#include "ui/music_manager.h"

namespace {

using game::AudioMap;

void WriteWav(const std::filesystem::path& path, const engine::AudioClip& clip) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = uint32_t(clip.samples()) * 2;
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(uint32_t(clip.frequency()));
    u32(uint32_t(clip.frequency()) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (float s : clip.data())
        u16(uint16_t(int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767))));
}

struct Kind {
    float minSeconds, maxSeconds;
    bool loops;
};

void CheckClip(const engine::AudioClip& clip, Kind kind) {
    SCOPED_TRACE(clip.name());
    const auto& d = clip.data();
    ASSERT_FALSE(d.empty());
    double peak = 0, energy = 0, maxStep = 0;
    int clipped = 0;
    for (size_t i = 0; i < d.size(); ++i) {
        peak = std::max(peak, double(std::fabs(d[i])));
        energy += double(d[i]) * d[i];
        if (std::fabs(d[i]) >= 0.999f) ++clipped;
        if (i > 0) maxStep = std::max(maxStep, double(std::fabs(d[i] - d[i - 1])));
    }
    const double rms = std::sqrt(energy / double(d.size()));
    EXPECT_GE(peak, 0.2);
    EXPECT_GE(rms, 0.01);
    EXPECT_EQ(clipped, 0);
    EXPECT_GE(clip.length(), kind.minSeconds);
    EXPECT_LE(clip.length(), kind.maxSeconds);
    if (kind.loops) {
        // The seam may jump no more than the sound already does inside.
        EXPECT_LE(std::fabs(d.back() - d.front()), maxStep + 1e-4);
    } else {
        // Sounds end faded out, so a cut-off voice does not click.
        EXPECT_LT(std::fabs(d.back()), 0.05);
    }
}

class SoundContentTest : public testsupport::EngineTest {};

TEST_F(SoundContentTest, EverySoundNameHasAudibleCleanClips) {
    std::vector<std::string> problems;
    auto doc = nlohmann::json::parse(
        std::ifstream(engine::Paths::AssetsDir() / "audio" / "audio_map.json"));
    auto map = AudioMap::FromJson(doc, &problems);
    EXPECT_TRUE(problems.empty()) << problems.front();

    const std::filesystem::path preview = "sound_preview";
    std::filesystem::create_directories(preview);
    std::set<std::string> written;
    for (std::string_view name : AudioMap::kSoundNames) {
        SCOPED_TRACE(name);
        const AudioMap::ClipList* list = map->GetList(name);
        ASSERT_NE(list, nullptr);
        ASSERT_FALSE(list->empty());
        for (const auto& entry : *list) {
            ASSERT_TRUE(entry.audioClip);
            EXPECT_GT(entry.volume, 0);
            CheckClip(*entry.audioClip,
                      entry.loopingSound ? Kind{0.25f, 5, true} : Kind{0.02f, 10, false});
            WriteWav(preview / (entry.audioClip->name() + ".wav"), *entry.audioClip);
            written.insert(entry.audioClip->name());
        }
    }
    // The logo's letters play the variants by index; sounds heard many times
    // in a row change a little each time.
    EXPECT_GE(map->GetList("logoHit")->size(), 3u);
    for (const char* often :
         {"tankShellHitsGround", "tankHit", "tankPartHitsAnything", "tankExplodes",
          "playerTankFiring", "smallTankFiring", "machineGunTankFiring", "machineGunMiss",
          "scoreroll", "coinroll", "gemroll", "progressBarTick", "buttonPress", "bodyThud",
          "coinDeparture", "gemCollect", "starCollect", "starCollected", "cardReveal"})
        EXPECT_GE(map->GetList(often)->size(), 3u) << often;
    // The sounds whose length callers wait for are single, fixed pieces.
    for (const char* timed : {"promotion", "tankLevelUp", "newTankReveal"})
        EXPECT_GE(map->GetList(timed)->front().audioClip->length(), 1.0f) << timed;

    for (const char* track : {"musicMenu", "musicBattle", "musicBoss", "musicBossEnd"}) {
        auto clip = engine::AudioClip::Load(track);
        ASSERT_TRUE(clip) << track;
        CheckClip(*clip, std::string_view(track) == "musicBossEnd" ? Kind{2, 15, false}
                                                                   : Kind{15, 120, true});
        // Music loops and ends in silence at both ends.
        EXPECT_LT(std::fabs(clip->data().front()), 0.01) << track;
        EXPECT_LT(std::fabs(clip->data().back()), 0.01) << track;
        WriteWav(preview / (std::string(track) + ".wav"), *clip);
        written.insert(track);
    }
    // The engine loops the vehicles' own sources carry.
    for (const char* loop : {"tankEngine", "walkerEngine"}) {
        auto clip = engine::AudioClip::Load(loop);
        ASSERT_TRUE(clip) << loop;
        CheckClip(*clip, Kind{0.25f, 5, true});
        WriteWav(preview / (std::string(loop) + ".wav"), *clip);
        written.insert(loop);
    }
    for (const auto& name : written)
        EXPECT_TRUE(std::filesystem::exists(preview / (name + ".wav")));
}

TEST_F(SoundContentTest, TheGameMusicObjectCarriesItsTracks) {
    auto* manager = game::MusicManager::Create();
    ASSERT_EQ(game::MusicManager::instance(), manager);
    auto* menu = game::MusicManager::menuSource.source.get();
    auto* battle = game::MusicManager::gameSource.source.get();
    ASSERT_TRUE(menu && battle);
    EXPECT_EQ(menu->clip()->name(), "musicMenu");
    EXPECT_EQ(manager->gameMusic->name(), "musicBattle");
    EXPECT_EQ(manager->bossMusic->name(), "musicBoss");
    EXPECT_EQ(manager->bossEndMusic->name(), "musicBossEnd");
    EXPECT_GT(game::MusicManager::menuSource.volume, 0);
    EXPECT_GT(game::MusicManager::gameSource.volume, 0);
    auto* music = engine::AudioMixer::Current().FindGroup("Music");
    EXPECT_EQ(menu->outputAudioMixerGroup(), music);
    EXPECT_EQ(battle->outputAudioMixerGroup(), music);
    game::MusicManager::CrossFadeToMenu(3, true);
    Frames(200);
    EXPECT_TRUE(menu->isPlaying());
    EXPECT_FLOAT_EQ(menu->volume(), game::MusicManager::menuSource.volume);
}

}  // namespace
