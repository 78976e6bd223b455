/*
 * Mixes game sounds by assigning sources to a fixed set of device voices and working out their
 * volumes from a tree of groups. StartVoice and ReleaseVoice keep voices_, busy_ and the source's
 * own voice_ in step, while the Push methods send changed settings to voices already playing.
 * OnInput drives it over time: it advances positions, ends or loops sounds, starts delayed ones
 * and frees abandoned voices. Without an open device this bookkeeping still runs, so sounds keep
 * their timing.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/audio/detail/audio_device.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/time.h"

namespace engine {

namespace {
// Walks up through the parents, so a group nested under a music group counts as music too; null
// does not.
bool InMusicGroup(const AudioMixerGroup* g) {
    for (; g; g = g->parent)
        if (g->music) return true;
    return false;
}
}  // namespace

AudioMixer::AudioMixer() {
    // Master has to exist before LoadLayout, which hangs the other groups beneath it.
    groups_.push_back(std::make_unique<AudioMixerGroup>());
    groups_.back()->name = "Master";
    LoadLayout();
    deviceOpen_ = detail::AudioDevice::Instance().Open();
    // Starts the clock here so that the first OnInput does not count the time before the mixer
    // existed.
    lastRealtime_ = Engine::Current().time().realtime;
}

AudioMixer::~AudioMixer() {
    for (int i = 0; i < kVoices; ++i)
        if (busy_[i]) detail::AudioDevice::Instance().Stop(i);
    // Sources can outlive the mixer, so they are left stopped and without a voice number.
    for (auto& ref : tracked_)
        if (AudioSource* s = ref.get()) {
            s->state_ = AudioSource::State::Stopped;
            s->voice_ = -1;
        }
}

AudioMixer& AudioMixer::Current() {
    return Engine::Current().GetSystem<AudioMixer>();
}

void AudioMixer::LoadLayout() {
    auto layout = Resources::LoadJson("audio/mixer.json");
    bool loaded = false;
    if (layout && layout->is_object() && (*layout)["groups"].is_array()) {
        for (const auto& g : (*layout)["groups"]) {
            if (!g.is_object() || !g.value("name", nlohmann::json()).is_string()) continue;
            std::string name = g["name"].get<std::string>();
            if (name == "Master") continue;
            if (FindGroup(name)) {
                Log::Warningf("audio: mixer group \"{}\" is listed twice", name);
                continue;
            }
            AudioMixerGroup* parent = master();
            if (auto p = g.find("parent"); p != g.end() && p->is_string()) {
                // Finds only groups added so far, so a parent must be listed before its children;
                // otherwise the child goes under Master.
                parent = FindGroup(p->get<std::string>());
                if (!parent) {
                    Log::Warningf("audio: mixer group \"{}\" has an unknown parent", name);
                    parent = master();
                }
            }
            std::string parameter;
            if (auto p = g.find("parameter"); p != g.end() && p->is_string())
                parameter = p->get<std::string>();
            bool music = g.value("music", false);
            AddGroup(name, parent, parameter, music);
            loaded = true;
        }
    }
    // The built-in groups appear only when the layout added none; a single usable entry is enough
    // to replace them.
    if (!loaded) {
        AddGroup("Music", master(), "MusicVolume", true);
        AddGroup("Engine", master(), "EngineVolume");
        AddGroup("Effects", master(), "EffectsVolume");
        AddGroup("UI", master());
    }
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
    for (auto& g : groups_)
        if (g->name == name) return g.get();
    return nullptr;
}

AudioMixerGroup* AudioMixer::AddGroup(std::string name, AudioMixerGroup* parent,
                                      std::string parameter, bool music) {
    // Each group has its own allocation, so parent pointers and returned pointers stay valid when
    // groups_ grows.
    auto g = std::make_unique<AudioMixerGroup>();
    g->name = std::move(name);
    g->parent = parent ? parent : master();
    g->parameter = std::move(parameter);
    g->music = music;
    groups_.push_back(std::move(g));
    return groups_.back().get();
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
    for (auto& g : groups_)
        if (!g->parameter.empty() && g->parameter == parameter) {
            // clamp would pass NaN through, so any non-finite value, even positive infinity,
            // becomes the minimum.
            if (!std::isfinite(decibels)) decibels = kMinDecibels;
            g->decibels = std::clamp(decibels, kMinDecibels, kMaxDecibels);
            PushAllGains();
            return true;
        }
    Log::Warningf("audio: no mixer parameter \"{}\"", parameter);
    return false;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const {
    for (auto& g : groups_)
        if (!g->parameter.empty() && g->parameter == parameter) {
            decibels = g->decibels;
            return true;
        }
    return false;
}

float AudioMixer::DecibelsToGain(float decibels) {
    // 0 dB gives 1, and -20 dB gives 0.1.
    return std::pow(10.0f, decibels / 20.0f);
}

float AudioMixer::GroupGain(const AudioMixerGroup* group) const {
    if (!group) group = master();
    float gain = 1;
    // Multiplying gains adds decibels: a group at -20 dB under a Master at -20 dB gives 0.1 * 0.1
    // = 0.01.
    for (const AudioMixerGroup* g = group; g; g = g->parent) gain *= DecibelsToGain(g->decibels);
    return gain;
}

void AudioMixer::SetListenerVolume(float volume) {
    listenerVolume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    PushAllGains();
}

int AudioMixer::activeVoices() const {
    return int(std::count_if(voices_.begin(), voices_.end(),
                             [](const Ref<AudioSource>& r) { return bool(r); }));
}

int AudioMixer::VoiceOf(const AudioSource* source) const {
    return source && source->state_ == AudioSource::State::Playing ? source->voice_ : -1;
}

void AudioMixer::Track(AudioSource* source) {
    for (auto& r : tracked_)
        if (r.get() == source) return;
    tracked_.emplace_back(source);
}

bool AudioMixer::StartVoice(AudioSource* s) {
    int voice = -1;
    // The first kMusicVoices slots are reserved for music, so effects cannot crowd it out; effects
    // search only the slots after them.
    if (InMusicGroup(s->group_))
        for (int i = 0; i < kMusicVoices && voice < 0; ++i)
            if (!voices_[i]) voice = i;
    for (int i = kMusicVoices; i < kVoices && voice < 0; ++i)
        if (!voices_[i]) voice = i;
    // Music takes an effects voice only when both of its own are busy.
    if (voice < 0) {
        // The flag limits this to one warning instead of one for every dropped sound.
        if (!droppedLogged_) {
            Log::Warningf("audio: all {} voices are busy; \"{}\" is dropped", kVoices,
                          s->clip_ ? s->clip_->name() : "");
            droppedLogged_ = true;
        }
        // A dropped sound is not queued: it counts as stopped, and OnInput then forgets it.
        s->state_ = AudioSource::State::Stopped;
        return false;
    }
    voices_[voice] = s;
    busy_[voice] = true;
    s->voice_ = voice;
    s->state_ = AudioSource::State::Playing;
    s->position_ = 0;
    // Keeps the started clip alive and separate from clip_, so OnInput measures the clip that is
    // really sounding.
    s->playingClip_ = s->clip_;
    if (deviceOpen_)
        detail::AudioDevice::Instance().Start(voice, s->playingClip_, 0, s->loop_,
                                              s->effectiveGain(), s->pitch_);
    return true;
}

void AudioMixer::ReleaseVoice(AudioSource* s) {
    // The slot must still belong to this source, or an outdated number would silence another one.
    // A second call finds -1 and does nothing to the device.
    if (s->voice_ >= 0 && s->voice_ < kVoices && voices_[s->voice_] == s) {
        if (deviceOpen_) detail::AudioDevice::Instance().Stop(s->voice_);
        voices_[s->voice_].Reset();
        busy_[s->voice_] = false;
    }
    s->voice_ = -1;
    s->playingClip_.reset();
}

void AudioMixer::PushGain(AudioSource* s) {
    if (deviceOpen_ && s->state_ == AudioSource::State::Playing && s->voice_ >= 0)
        detail::AudioDevice::Instance().SetGain(s->voice_, s->effectiveGain());
}

void AudioMixer::PushPitch(AudioSource* s) {
    if (deviceOpen_ && s->state_ == AudioSource::State::Playing && s->voice_ >= 0)
        detail::AudioDevice::Instance().SetPitch(s->voice_, s->pitch_);
}

void AudioMixer::PushAllGains() {
    for (auto& r : voices_)
        if (AudioSource* s = r.get()) PushGain(s);
}

void AudioMixer::OnInput() {
    // Playback follows real time, while delayed starts below compare startAt_ with game time.
    const double now = Engine::Current().time().realtime;
    const double realDelta = std::max(0.0, now - lastRealtime_);
    lastRealtime_ = now;
    const double gameNow = Engine::Current().time().time;

    // Walks a copy because stopping or starting a source may change tracked_, which would
    // invalidate the iteration.
    auto snapshot = tracked_;
    for (auto& ref : snapshot) {
        AudioSource* s = ref.get();
        if (!s) continue;
        if (s->state_ == AudioSource::State::Playing) {
            // Pitch scales progress through the clip: 0.02 seconds at pitch 2 advance it by 0.04.
            s->position_ += realDelta * s->pitch_;
            double length = s->playingClip_ ? s->playingClip_->length() : 0;
            if (s->position_ + 1e-6 >= length) {
                // The overshoot is kept, so position 2.3 in a 2 second loop becomes 0.3. A clip of
                // zero length stops even when looping, since fmod by zero gives NaN.
                if (s->loop_ && length > 0)
                    s->position_ = std::fmod(s->position_, length);
                else
                    s->Stop();
            }
        } else if (s->state_ == AudioSource::State::Waiting && gameNow + 1e-6 >= s->startAt_) {
            StartVoice(s);
        }
    }
    // Voices of sources destroyed while sounding.
    for (int i = 0; i < kVoices; ++i)
        if (busy_[i] && !voices_[i]) {
            // busy_ outlasts the reference, which is how a voice whose source has vanished is
            // recognized and silenced.
            if (deviceOpen_) detail::AudioDevice::Instance().Stop(i);
            busy_[i] = false;
        }
    // Runs last, so sources stopped in this pass leave at once; waiting and playing ones stay.
    std::erase_if(tracked_, [](const Ref<AudioSource>& r) {
        return !r || r->state_ == AudioSource::State::Stopped;
    });
}

float AudioListener::volume() {
    return AudioMixer::Current().listenerVolume();
}

void AudioListener::SetVolume(float volume) {
    AudioMixer::Current().SetListenerVolume(volume);
}

}  // namespace engine
