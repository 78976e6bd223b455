/*
 * Checks the audio engine in three layers: sources playing through the mixer, a single voice
 * rendered into a buffer, and recipes turned into samples and cached. The source tests step frames
 * of a tenth of a second, so play positions, delays and fades can be worked out exactly. The
 * mixer, listener volume, time scale, clip cache and command line are shared state, so tests that
 * alter them depend on the order of their calls. The cache tests empty the in-memory clips before
 * each load that has to reach the disk or the recipe again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_synth.h"
#include "engine/audio/detail/audio_device.h"
#include "engine/command_line.h"
#include "engine/disk_cache.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/tween/tween.h"
#include "support/engine_fixture.h"

using engine::AudioClip;
using engine::AudioListener;
using engine::AudioMixer;
using engine::AudioSource;
using engine::AudioSynth;
using engine::GameObject;

namespace {

// A constant signal of 0.5. At the default rate one sample lasts a millisecond, so a quarter of a
// second takes just 250 samples.
std::shared_ptr<const AudioClip> Tone(float seconds, int rate = 1000) {
    return std::make_shared<AudioClip>("tone", std::vector<float>(size_t(seconds * rate), 0.5f),
                                       rate);
}

class AudioTest : public testsupport::EngineTest {
  protected:
    AudioSource* NewSource(std::shared_ptr<const AudioClip> clip, const char* group = nullptr) {
        auto* s = GameObject::Create("sound")->AddComponent<AudioSource>(std::move(clip));
        // Without a group name the source keeps no group assignment, and no group parameter is set
        // for it.
        if (group) s->SetOutputAudioMixerGroup(mixer().FindGroup(group));
        return s;
    }
    AudioMixer& mixer() { return AudioMixer::Current(); }
    // Advances n frames of 0.1 s each, so Tenths(4) is 0.4 s of game time at time scale 1.
    void Tenths(int n) { Frames(n, 0.1); }
};

}  // namespace

TEST_F(AudioTest, GroupGainsFollowTheirDecibelParameters) {
    struct Case {
        float db;
        float gain;
    };
    // The gain is 10^(dB / 20): -20 gives 0.1 and -80 gives 0.0001. The tolerance below is scaled
    // by the gain, so the quietest case is checked as strictly as the loudest.
    const Case cases[] = {{0, 1}, {-6, 0.501187f}, {-20, 0.1f}, {-80, 1e-4f}, {6, 1.995262f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(AudioMixer::DecibelsToGain(c.db), c.gain, c.gain * 1e-5f) << c.db;
        ASSERT_TRUE(mixer().SetFloat("MusicVolume", c.db));
        EXPECT_NEAR(mixer().GroupGain(mixer().FindGroup("Music")), c.gain, c.gain * 1e-5f);
    }
    // Each parameter drives its own group only; UI has none.
    ASSERT_TRUE(mixer().SetFloat("MusicVolume", -20));
    ASSERT_TRUE(mixer().SetFloat("EngineVolume", -80));
    EXPECT_EQ(mixer().GroupGain(mixer().FindGroup("Effects")), 1.0f);
    EXPECT_NEAR(mixer().GroupGain(mixer().FindGroup("Engine")), 1e-4f, 1e-9f);
    EXPECT_EQ(mixer().GroupGain(mixer().FindGroup("UI")), 1.0f);
    float db = 0;
    EXPECT_TRUE(mixer().GetFloat("MusicVolume", db));
    EXPECT_EQ(db, -20);
    // Out-of-range levels are held at the ends; unknown names change nothing.
    mixer().SetFloat("EffectsVolume", -300);
    mixer().GetFloat("EffectsVolume", db);
    EXPECT_EQ(db, AudioMixer::kMinDecibels);
    // The capture has to exist before the failing calls, since it is what their messages are read
    // from.
    engine::LogCapture log;
    // Parameter names are case-sensitive: this differs from "MusicVolume" only in its first
    // letter.
    EXPECT_FALSE(mixer().SetFloat("musicVolume", 0));
    EXPECT_FALSE(mixer().GetFloat("UIVolume", db));
    EXPECT_TRUE(log.Contains("musicVolume"));
}

TEST_F(AudioTest, ListenerVolumeScalesEverySource) {
    // Under the tests' dummy driver the output really opens, so the voices
    // below run through the device path too.
    if (const char* d = std::getenv("SDL_AUDIODRIVER"); d && std::string(d) == "dummy") {
        EXPECT_TRUE(mixer().deviceOpen());
    }
    auto* music = NewSource(Tone(1), "Music");
    auto* effect = NewSource(Tone(1), "Effects");
    music->SetVolume(0.5f);
    mixer().SetFloat("MusicVolume", -20);
    music->Play();
    effect->Play();
    // Source volume 0.5 times group gain 0.1 (-20 dB) times listener volume 1.
    EXPECT_NEAR(music->effectiveGain(), 0.05f, 1e-6f);
    EXPECT_EQ(effect->effectiveGain(), 1.0f);
    AudioListener::SetVolume(0);
    EXPECT_EQ(music->effectiveGain(), 0.0f);
    EXPECT_EQ(effect->effectiveGain(), 0.0f);
    // Off is not stopped: the sounds go on and come back with the listener.
    EXPECT_TRUE(music->isPlaying());
    AudioListener::SetVolume(1);
    EXPECT_EQ(effect->effectiveGain(), 1.0f);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
}

TEST_F(AudioTest, DelayedPlayWaitsOnTheGameClockThenPlaysToItsEnd) {
    auto* s = NewSource(Tone(0.5f), "Effects");
    s->PlayDelayed(0.4f);
    // A source counts as playing while it is still waiting for its delay, so isPlaying alone does
    // not mean that it can be heard.
    EXPECT_TRUE(s->isPlaying());
    EXPECT_TRUE(s->isWaiting());
    Tenths(3);
    EXPECT_TRUE(s->isWaiting());
    // Waiting takes up no voice; one is assigned when the delay runs out.
    EXPECT_EQ(mixer().VoiceOf(s), -1);
    Tenths(1);  // 0.4 s
    EXPECT_FALSE(s->isWaiting());
    EXPECT_GE(mixer().VoiceOf(s), 0);
    Tenths(4);
    EXPECT_TRUE(s->isPlaying());
    // The sound starts at the end of the frame that completes the delay, so exactly the four
    // frames since then have been played.
    EXPECT_NEAR(s->time(), 0.4f, 1e-4f);
    Tenths(1);  // 0.5 s of sound
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(mixer().activeVoices(), 0);

    // A paused game holds the delayed start; a sounding voice runs on.
    auto* held = NewSource(Tone(0.5f));
    auto* running = NewSource(Tone(0.3f));
    held->PlayDelayed(0.2f);
    running->Play();
    // At scale 0 the delay stops counting while the 0.3 s tone plays out during the five tenths.
    // The 0.2 s delay is still whole when the scale returns to 1.
    engine::Time::SetTimeScale(0);
    Tenths(5);
    EXPECT_TRUE(held->isWaiting());
    EXPECT_FALSE(running->isPlaying());
    engine::Time::SetTimeScale(1);
    Tenths(2);
    EXPECT_FALSE(held->isWaiting());
}

TEST_F(AudioTest, PitchLoopStopAndLifetime) {
    auto* fast = NewSource(Tone(1));
    fast->SetPitch(2);
    fast->Play();
    Tenths(4);
    // Pitch 2 reads the clip twice as fast: 0.4 s of frames moves 0.8 s into it, and the fifth
    // frame reaches the end at 1 s.
    EXPECT_NEAR(fast->time(), 0.8f, 1e-4f);
    Tenths(1);
    EXPECT_FALSE(fast->isPlaying());

    auto* looping = NewSource(Tone(0.25f));
    looping->SetLoop(true);
    looping->Play();
    // One second covers the 0.25 s clip four times, so the position must have wrapped instead of
    // growing past the length.
    Tenths(10);
    EXPECT_TRUE(looping->isPlaying());
    EXPECT_LT(looping->time(), 0.25f);
    // Playing again restarts from the start.
    looping->Play();
    EXPECT_EQ(looping->time(), 0.0f);
    looping->Stop();
    EXPECT_FALSE(looping->isPlaying());

    // Disabling or destroying a source frees its voice.
    auto* a = NewSource(Tone(5));
    auto* b = NewSource(Tone(5));
    a->Play();
    b->Play();
    EXPECT_EQ(mixer().activeVoices(), 2);
    a->gameObject()->SetActive(false);
    // Deactivating the object stops the sound at once, without waiting for a frame.
    EXPECT_FALSE(a->isPlaying());
    GameObject::Destroy(b->gameObject());
    // The voices are counted after a frame, so that a destruction carried out only at the end of
    // the frame is included.
    Tenths(1);
    EXPECT_EQ(mixer().activeVoices(), 0);
    // A disabled source refuses to play; no clip plays nothing.
    engine::LogCapture log;
    a->Play();
    EXPECT_FALSE(a->isPlaying());
    EXPECT_TRUE(log.Contains("disabled"));
    auto* empty = NewSource(nullptr);
    empty->Play();
    EXPECT_FALSE(empty->isPlaying());
}

TEST_F(AudioTest, TwoMusicVoicesCrossFadeWhileEffectsFillTheRest) {
    std::vector<AudioSource*> effects;
    // Takes every effects voice with tones far longer than the test, so none becomes free by
    // itself.
    for (int i = 0; i < AudioMixer::kEffectVoices; ++i) {
        effects.push_back(NewSource(Tone(10), "Effects"));
        effects.back()->Play();
    }
    engine::LogCapture log;
    auto* extra = NewSource(Tone(10), "Effects");
    extra->Play();
    EXPECT_FALSE(extra->isPlaying());  // dropped: every effects voice is busy
    EXPECT_TRUE(log.Contains("busy"));

    // Music still finds voices although the effects are full: the indices below kMusicVoices are
    // kept for it, and two are needed for a cross-fade.
    auto* menu = NewSource(Tone(10), "Music");
    auto* game = NewSource(Tone(10), "Music");
    menu->Play();
    // Silenced before Play so that the new track is not heard at full volume before its fade
    // starts.
    game->SetVolume(0);
    game->Play();
    EXPECT_LT(mixer().VoiceOf(menu), AudioMixer::kMusicVoices);
    EXPECT_LT(mixer().VoiceOf(game), AudioMixer::kMusicVoices);
    EXPECT_NE(mixer().VoiceOf(menu), mixer().VoiceOf(game));

    // A three-second cross-fade on real time, with the game paused.
    engine::Time::SetTimeScale(0);
    // The fade runs on unscaled time, as the time scale of 0 would otherwise freeze it. Stopping
    // the old track on completion matters because a silent source would still hold its music
    // voice.
    engine::Tween::Value(menu, 1, 0, 3, [menu](float v) { menu->SetVolume(v); })
        .SetUseUnscaledTime()
        .OnComplete([menu] { menu->Stop(); });
    engine::Tween::Value(game, 0, 1, 3, [game](float v) {
        game->SetVolume(v);
    }).SetUseUnscaledTime();
    Tenths(15);
    // 15 tenths are half of the three seconds, so both tracks stand at 0.5.
    EXPECT_NEAR(menu->effectiveGain(), 0.5f, 1e-4f);
    EXPECT_NEAR(game->effectiveGain(), 0.5f, 1e-4f);
    Tenths(15);
    EXPECT_FALSE(menu->isPlaying());
    EXPECT_TRUE(game->isPlaying());
    EXPECT_EQ(game->effectiveGain(), 1.0f);
}

TEST(AudioVoice, RendersAtItsPitchAndGain) {
    // A ramp 0, 1, 2, ... at 100 Hz read at 200 Hz output: half steps, interpolated.
    std::vector<float> ramp(10);
    for (int i = 0; i < 10; ++i) ramp[i] = float(i);
    engine::detail::VoiceSlot v;
    v.clip = std::make_shared<AudioClip>("ramp", ramp, 100);
    v.gain = 0.5f;
    v.pitch = 1;
    float out[8];
    // Four frames of two channels fill all eight floats. Each frame advances by pitch * 100 / 200
    // = 0.5 source samples, so the frames read positions 0, 0.5, 1 and 1.5.
    engine::detail::RenderVoice(v, out, 4, 2, 200);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[2], 0.25f);  // sample 0.5 x gain
    EXPECT_FLOAT_EQ(out[3], 0.25f);  // both output channels
    EXPECT_FLOAT_EQ(out[6], 0.75f);
    v.pitch = 4;  // now two source samples per output frame
    // The voice keeps its position between calls: the first call ended at 2. With a step of 2
    // these frames read samples 2 and 4, halved by the gain to 1 and 2.
    engine::detail::RenderVoice(v, out, 2, 1, 200);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 2.0f);
    // Past the end there is silence.
    engine::detail::RenderVoice(v, out, 8, 1, 200);
    // This call starts at 6 and leaves the ten samples after two frames. The slot still held 0.75
    // from the first call, so silence has to be written, not merely skipped.
    EXPECT_FLOAT_EQ(out[7], 0.0f);
}

TEST(AudioSynth, SameRecipeSameSamples) {
    auto recipe = nlohmann::json::parse(R"({
        "duration": 0.2, "seed": 9,
        "layers": [
            {"wave": "noise", "filter": {"type": "lowpass", "cutoff": 3000, "cutoffEnd": 200}},
            {"wave": "square", "frequency": 220, "frequencyEnd": 880, "duty": 0.3, "volume": 0.5}
        ]})");
    auto a = AudioSynth::Render(recipe);
    auto b = AudioSynth::Render(recipe);
    ASSERT_TRUE(a.ok()) << a.error;
    // 0.2 s at the default rate of 44100 samples per second.
    EXPECT_EQ(a.samples.size(), 8820u);
    EXPECT_EQ(a.samples, b.samples);
    // The noise layer depends on the seed, so another seed must give other samples while the same
    // one repeats them exactly.
    recipe["seed"] = 10;
    EXPECT_NE(AudioSynth::Render(recipe).samples, a.samples);
}

TEST(AudioSynth, ShapesFollowTheRecipe) {
    // A 100 Hz sine over 0.1 s: ten periods, twenty sign changes; the
    // envelope starts at silence and the release ends there.
    auto sine = AudioSynth::Render(nlohmann::json::parse(R"({
        "sampleRate": 8000, "layers": [{"frequency": 100, "duration": 0.1,
        "envelope": {"attack": 0.01, "release": 0.02}}]})"));
    ASSERT_TRUE(sine.ok()) << sine.error;
    // No overall duration is given, so the length comes from the layer: 0.1 s * 8000 = 800
    // samples.
    ASSERT_EQ(sine.samples.size(), 800u);
    int changes = 0;
    for (size_t i = 1; i < sine.samples.size(); ++i)
        if ((sine.samples[i - 1] < 0) != (sine.samples[i] < 0)) ++changes;
    // Two sign changes per period; one more or less is allowed for the zeros at the ends.
    EXPECT_NEAR(changes, 20, 1);
    EXPECT_EQ(sine.samples.front(), 0.0f);
    EXPECT_LT(std::fabs(sine.samples.back()), 0.01f);
    float peak = 0;
    for (float s : sine.samples) peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, 1.0f, 0.01f);

    // Notes place their sound; silence between them.
    auto notes = AudioSynth::Render(nlohmann::json::parse(R"({
        "sampleRate": 8000, "duration": 0.3, "layers": [{"wave": "square",
        "notes": [[0, 0.1, 200], [0.2, 0.1, 400]]}]})"));
    ASSERT_TRUE(notes.ok());
    // Notes are start, length and frequency. Sample 1200 is at 0.15 s, between the first note's
    // end at 0.1 and the second's start at 0.2; samples 400 and 2000 lie inside the notes.
    EXPECT_EQ(notes.samples[1200], 0.0f);
    EXPECT_NE(notes.samples[400], 0.0f);
    EXPECT_NE(notes.samples[2000], 0.0f);
}

TEST(AudioSynth, BadRecipesAreRefusedWithAReason) {
    const char* bad[] = {
        R"([])",
        R"({"layers": []})",
        R"({"layers": [{"wave": "pulse", "duration": 1}]})",
        R"({"layers": [{"frequency": -5, "duration": 1}]})",
        R"({"layers": [{"frequency": 30000, "duration": 1}]})",
        R"({"layers": [{"duration": 1, "filter": {"type": "notch"}}]})",
        R"({"layers": [{"volume": "loud", "duration": 1}]})",
        R"({"layers": [{"wave": "sine"}]})",
        R"({"duration": 100000, "layers": [{}]})",
        R"({"layers": [{"notes": [[0, 1]]}]})",
    };
    // Every text is valid JSON, so parsing succeeds and the refusal has to come from Render. 30000
    // Hz, for example, is more than half the default sample rate, and the last note has only two
    // of its three values.
    for (const char* text : bad) {
        auto r = AudioSynth::Render(nlohmann::json::parse(text));
        EXPECT_FALSE(r.ok()) << text;
        EXPECT_TRUE(r.samples.empty()) << text;
    }
}

TEST_F(AudioTest, ShippedRecipesLoadAndNamesStayInTheirFolder) {
    auto dir = engine::Paths::AssetsDir() / "audio" / "clips";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        auto name = entry.path().stem().string();
        auto clip = AudioClip::Load(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_GT(clip->length(), 0.0f) << name;
        // Compares the pointers, not the samples: a second load must return the same clip object.
        EXPECT_EQ(AudioClip::Load(name), clip);  // kept, not rendered again
        ++count;
    }
    // With an empty folder the loop above would check nothing and still pass.
    EXPECT_GE(count, 1);
    engine::LogCapture log;
    EXPECT_FALSE(AudioClip::Load("../mixer"));
    EXPECT_FALSE(AudioClip::Load("no_such_clip"));
    // Each refused name must log exactly one line.
    EXPECT_EQ(log.Lines().size(), 2u);
}

namespace {

// Ends a test with the cache folder and the command line as they were.
struct CacheFolder {
    // Members are destroyed after the destructor body, so the cache has stopped using this folder
    // before the TempDir object goes.
    testsupport::TempDir dir;
    CacheFolder() {
        engine::DiskCache::SetDir(dir.path());
        // Clips kept in memory by earlier tests would otherwise be returned without touching the
        // new folder.
        AudioClip::ClearCache();
    }
    ~CacheFolder() {
        engine::DiskCache::SetDir({});
        AudioClip::ClearCache();
        engine::CommandLine::SetCurrent({});
    }
    std::vector<std::filesystem::path> Files() const {
        std::vector<std::filesystem::path> out;
        for (auto& e : std::filesystem::directory_iterator(dir.path())) out.push_back(e.path());
        return out;
    }
};

// A clip read back from the disk cache is the clip the recipe renders; a
// damaged or cut-short file is rendered again and rewritten.
TEST(AudioClipCache, CachedClipEqualsAFreshOneAndDamageIsRebuilt) {
    CacheFolder cache;
    auto path = engine::Paths::AssetsDir() / "audio" / "clips" / "bodyThud.json";
    auto recipe = nlohmann::json::parse(*engine::Files::Read(path));
    // The reference clip is rendered straight from the recipe, so the cached copies are not merely
    // compared with each other.
    auto fresh = AudioClip::FromRecipe("bodyThud", recipe);
    ASSERT_NE(fresh, nullptr);

    auto first = AudioClip::Load("bodyThud");
    ASSERT_NE(first, nullptr);
    auto files = cache.Files();
    ASSERT_EQ(files.size(), 1u);
    for (const char* damage : {"flip", "cut"}) {
        // Forces the next load to read the file. On the second pass that is the file rewritten
        // after the first damage, so the repair is checked as well.
        AudioClip::ClearCache();
        auto fromDisk = AudioClip::Load("bodyThud");
        ASSERT_NE(fromDisk, nullptr);
        EXPECT_EQ(fromDisk->data(), fresh->data()) << damage;
        EXPECT_EQ(fromDisk->frequency(), fresh->frequency());
        std::string bytes = *engine::Files::Read(files[0]);
        // Flipping one bit keeps the size, so only a check of the contents can notice it; cutting
        // three bytes changes the length instead.
        if (std::string(damage) == "flip")
            bytes[bytes.size() / 2] ^= 0x40;
        else
            bytes.resize(bytes.size() - 3);
        // WriteAtomic returns something that tests true on failure, hence ASSERT_FALSE.
        ASSERT_FALSE(engine::Files::WriteAtomic(files[0], bytes));
        // Without this the intact clip in memory would be returned and the damaged file never
        // read.
        AudioClip::ClearCache();
        auto rebuilt = AudioClip::Load("bodyThud");
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_EQ(rebuilt->data(), fresh->data()) << damage;
    }
    // The rewritten file is whole again.
    std::string bytes = *engine::Files::Read(files[0]);
    EXPECT_GT(bytes.size(), fresh->data().size() * sizeof(float));
}

// Headless, a clip is measured but never rendered: the same length, no samples.
TEST(AudioClipCache, HeadlessClipsKeepTheirLengthWithoutSamples) {
    CacheFolder cache;
    auto full = AudioClip::Load("bodyThud");
    ASSERT_NE(full, nullptr);
    // The full clip must leave memory before the switch to headless, or the next load would return
    // it with its samples.
    AudioClip::ClearCache();
    engine::CommandLine cl;
    cl.headless = true;
    engine::CommandLine::SetCurrent(cl);
    auto silent = AudioClip::Load("bodyThud");
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(silent->samples(), 0);
    // The length cannot be derived from the sample count here, since that is 0.
    EXPECT_FLOAT_EQ(silent->length(), full->length());
}

// Exponential pitch and cutoff sweeps end where the recipe says: a rising
// sine crosses zero ever more often, and the last stretch runs at the end
// frequency.
TEST(AudioSynth, ExponentialSweepReachesItsEndFrequency) {
    auto r = AudioSynth::Render(nlohmann::json::parse(R"({
        "duration": 2, "layers": [{"wave": "sine", "frequency": 200, "frequencyEnd": 3200,
        "envelope": {"attack": 0, "release": 0}}]})"));
    ASSERT_TRUE(r.ok()) << r.error;
    // Estimates the frequency in a time window: a sine changes sign twice per period, so the count
    // is divided by twice the window's length. Over 0.02 s one change is worth 25 Hz, which is why
    // the tolerances are 30 and 60.
    auto crossings = [&](double from, double to) {
        size_t a = size_t(from * r.sampleRate), b = size_t(to * r.sampleRate);
        int n = 0;
        // Starting at a + 1 keeps the look back at i - 1 inside the window, and stopping before b
        // lets the window end exactly at the clip's end.
        for (size_t i = a + 1; i < b; ++i) n += (r.samples[i - 1] < 0) != (r.samples[i] < 0);
        return n / (2 * (to - from));
    };
    // 200 * 16^t: 200 Hz at the start, 800 Hz halfway, 3200 Hz at the end.
    EXPECT_NEAR(crossings(0, 0.02), 200 * std::pow(16.0, 0.005), 30);
    // The windows are compared with the frequency at their middle. For the first that is 0.01 s,
    // or 0.005 of the two-second sweep, which gives the exponent 0.005; the last mirrors it from
    // the end.
    EXPECT_NEAR(crossings(0.99, 1.01), 800, 30);
    EXPECT_NEAR(crossings(1.98, 2.0), 3200 * std::pow(16.0, -0.005), 60);
}

}  // namespace
