/*
 * Turns a JSON recipe into mono samples in two stages: the recipe is parsed and range-checked into
 * layers, then the notes of each layer are added into one shared buffer. A note runs an oscillator
 * through an optional filter and an envelope while its pitch and cutoff sweep. A layer's notes
 * draw on the same noise generator, so their order in the list affects the result. A refused
 * recipe is thrown as RecipeError from wherever the fault is found, and Render turns it into the
 * error text.
 */
#include "engine/audio/audio_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include <fmt/format.h>

namespace engine {

namespace {

constexpr double kTwoPi = 6.283185307179586;

enum class Wave { Sine, Square, Triangle, Saw, Noise };
enum class Sweep { Linear, Exponential };
enum class FilterType { None, LowPass, HighPass, BandPass };

// Times are in seconds, sustain is a level. The release is counted back from the note's end and
// not added after it, so it never lengthens a note.
struct Envelope {
    double attack = 0.005, decay = 0, sustain = 1, release = 0.01;
};

// The cutoff moves from cutoff to cutoffEnd, in Hz, by a constant ratio, whatever sweep the layer
// uses for its pitch.
struct Filter {
    FilterType type = FilterType::None;
    double cutoff = 1000, cutoffEnd = 1000, q = 0.7071;
};

// The start counts from the layer's start, not from the clip's.
struct Note {
    double start = 0, duration = 0, frequency = 440;
};

// With notes, the two frequencies only give the sweep ratio: 440 to 220 makes each note fall by an
// octave from its own pitch. The layer's duration is not used then either.
struct Layer {
    Wave wave = Wave::Sine;
    double frequency = 440, frequencyEnd = 440;
    Sweep sweep = Sweep::Exponential;
    double duty = 0.5;
    double volume = 1;
    double start = 0;
    // Unset means the layer runs to the end of the clip.
    std::optional<double> duration;
    Envelope envelope;
    Filter filter;
    std::vector<Note> notes;  // empty: one note over the layer
};

// The reason the recipe is refused, thrown while parsing.
struct RecipeError {
    std::string what;
};

// Only a missing key takes the fallback; one that is present with another type, even null, refuses
// the recipe.
double Number(const nlohmann::json& obj, const char* key, double fallback, double min, double max) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (!it->is_number()) throw RecipeError{fmt::format("\"{}\" must be a number", key)};
    double v = it->get<double>();
    if (!std::isfinite(v) || v < min || v > max)
        throw RecipeError{fmt::format("\"{}\" = {} is outside [{}, {}]", key, v, min, max)};
    return v;
}

std::string Text(const nlohmann::json& obj, const char* key, const char* fallback) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (!it->is_string()) throw RecipeError{fmt::format("\"{}\" must be a text", key)};
    return it->get<std::string>();
}

Layer ParseLayer(const nlohmann::json& j, double nyquist) {
    if (!j.is_object()) throw RecipeError{"a layer must be an object"};
    Layer l;
    std::string wave = Text(j, "wave", "sine");
    if (wave == "sine")
        l.wave = Wave::Sine;
    else if (wave == "square")
        l.wave = Wave::Square;
    else if (wave == "triangle")
        l.wave = Wave::Triangle;
    else if (wave == "saw")
        l.wave = Wave::Saw;
    else if (wave == "noise")
        l.wave = Wave::Noise;
    else
        throw RecipeError{fmt::format("unknown wave \"{}\"", wave)};
    // The sample rate is at least 8000, so nyquist is at least 4000 and the defaults of 440 here
    // and 1000 for the cutoff are always in range.
    l.frequency = Number(j, "frequency", 440, 1, nyquist);
    // Falls back to the start frequency, so a layer holds its pitch unless an end is given.
    l.frequencyEnd = Number(j, "frequencyEnd", l.frequency, 1, nyquist);
    std::string sweep = Text(j, "sweep", "exponential");
    if (sweep == "linear")
        l.sweep = Sweep::Linear;
    else if (sweep == "exponential")
        l.sweep = Sweep::Exponential;
    else
        throw RecipeError{fmt::format("unknown sweep \"{}\"", sweep)};
    l.duty = Number(j, "duty", 0.5, 0.01, 0.99);
    l.volume = Number(j, "volume", 1, 0, 4);
    l.start = Number(j, "start", 0, 0, AudioSynth::kMaxDuration);
    // Asked for only when present, so that a missing duration stays unset and is not mistaken for
    // a length of 0.
    if (j.contains("duration")) l.duration = Number(j, "duration", 0, 0, AudioSynth::kMaxDuration);
    if (auto it = j.find("envelope"); it != j.end()) {
        if (!it->is_object()) throw RecipeError{"\"envelope\" must be an object"};
        l.envelope.attack = Number(*it, "attack", l.envelope.attack, 0, 60);
        l.envelope.decay = Number(*it, "decay", l.envelope.decay, 0, 60);
        l.envelope.sustain = Number(*it, "sustain", l.envelope.sustain, 0, 1);
        l.envelope.release = Number(*it, "release", l.envelope.release, 0, 60);
    }
    if (auto it = j.find("filter"); it != j.end()) {
        if (!it->is_object()) throw RecipeError{"\"filter\" must be an object"};
        std::string type = Text(*it, "type", "lowpass");
        if (type == "lowpass")
            l.filter.type = FilterType::LowPass;
        else if (type == "highpass")
            l.filter.type = FilterType::HighPass;
        else if (type == "bandpass")
            l.filter.type = FilterType::BandPass;
        else
            throw RecipeError{fmt::format("unknown filter \"{}\"", type)};
        // Staying below nyquist (21609 Hz at a rate of 44100) keeps the sine in Biquad::Set above
        // zero, and with it alpha, which the filter needs to be stable.
        l.filter.cutoff = Number(*it, "cutoff", 1000, 10, nyquist * 0.98);
        l.filter.cutoffEnd = Number(*it, "cutoffEnd", l.filter.cutoff, 10, nyquist * 0.98);
        l.filter.q = Number(*it, "q", 0.7071, 0.1, 30);
    }
    if (auto it = j.find("notes"); it != j.end()) {
        if (!it->is_array()) throw RecipeError{"\"notes\" must be a list"};
        for (const auto& n : *it) {
            if (!n.is_array() || n.size() != 3 || !n[0].is_number() || !n[1].is_number() ||
                !n[2].is_number())
                throw RecipeError{"a note is [start, duration, frequency]"};
            Note note{n[0].get<double>(), n[1].get<double>(), n[2].get<double>()};
            // Notes do not pass through Number, so their ranges are checked here. The tests are
            // written as negated "in range" checks because NaN fails every comparison and is
            // refused this way.
            if (!(note.start >= 0 && note.start <= AudioSynth::kMaxDuration) ||
                !(note.duration >= 0 && note.duration <= AudioSynth::kMaxDuration) ||
                !(note.frequency >= 1 && note.frequency <= nyquist))
                throw RecipeError{"a note's start, duration or frequency is out of range"};
            l.notes.push_back(note);
        }
    }
    return l;
}

// Small, fast and the same everywhere: xorshift32.
struct Noise {
    uint32_t state;
    // A state of zero would stay zero forever under the shifts and xors, so a zero seed is
    // replaced.
    explicit Noise(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state onto -1 to 1: 2147483648, the middle, gives 0.
        return float(state) / 2147483648.0f - 1.0f;
    }
};

// A biquad from the usual audio-EQ cookbook formulas.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    // The last two inputs and outputs. Set leaves them alone, so the cutoff can be refreshed in
    // mid-note without restarting the filter.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void Set(FilterType type, double cutoff, double q, double rate) {
        // The cutoff as an angle per sample: 11025 Hz at a rate of 44100 gives a quarter turn,
        // where the cosine is 0.
        double w = kTwoPi * cutoff / rate;
        double cw = std::cos(w), alpha = std::sin(w) / (2 * q);
        double a0 = 1 + alpha;
        switch (type) {
            case FilterType::LowPass:
                b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2;
                break;
            case FilterType::HighPass:
                b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2;
                break;
            case FilterType::BandPass:
                b0 = alpha, b1 = 0, b2 = -alpha;
                break;
            case FilterType::None:
                b0 = a0, b1 = 0, b2 = 0;
                break;
        }
        a1 = -2 * cw;
        a2 = 1 - alpha;
        // Scaled so that the output's own coefficient is 1, which is why Process has no a0.
        b0 /= a0, b1 /= a0, b2 /= a0, a1 /= a0, a2 /= a0;
    }
    double Process(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value has to move on first, or both slots would end up holding the newest one.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// Level at time t of a note of the given length. With attack 0.005, no decay, sustain 1, release
// 0.01 and length 0.1, the level is 0.5 at t = 0.0025, 1 in the middle and 0.5 again at t = 0.095.
// A zero attack or decay makes its branch unreachable, so neither is ever divided by.
double EnvelopeAt(const Envelope& e, double t, double length) {
    double level;
    if (t < e.attack)
        level = t / e.attack;
    else if (t < e.attack + e.decay)
        level = 1 - (1 - e.sustain) * (t - e.attack) / e.decay;
    else
        level = e.sustain;
    double untilEnd = length - t;
    // Multiplies whatever level was reached, so a note too short to finish its attack or decay
    // still fades to nothing.
    if (e.release > 0 && untilEnd < e.release) level *= std::max(0.0, untilEnd / e.release);
    return level;
}

// Phase is the place within one cycle, from 0 up to but not including 1. The triangle climbs from
// -1 to 1 at phase 0.5 and falls back; a square with duty 0.25 is high for the first quarter.
// Noise ignores the phase, so a layer's frequency does not change its sound.
double WaveAt(Wave w, double phase, double duty, Noise& noise) {
    switch (w) {
        case Wave::Sine:
            return std::sin(kTwoPi * phase);
        case Wave::Square:
            return phase < duty ? 1.0 : -1.0;
        case Wave::Triangle:
            return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
        case Wave::Saw:
            return 2 * phase - 1;
        case Wave::Noise:
            return noise.Next();
    }
    return 0;
}

// Adds one note of a layer into `out`, starting at sample `first`.
void RenderNote(const Layer& l, double f0, double f1, double length, size_t first, double rate,
                Noise& noise, std::vector<float>& out) {
    // Made anew for each note, so nothing of the previous note rings on into this one.
    Biquad filter;
    const size_t count = size_t(std::llround(length * rate));
    double phase = 0;
    // Exponential sweeps advance by one ratio a sample (a running product,
    // not a pow per sample); the cutoff does the same every 16 samples.
    const double perSample = length > 0 ? 1.0 / (length * rate) : 0;
    // From 440 to 880 over 0.5 s at 44100 this is the 22050th root of 2, so the running product
    // reaches 880 just as the note ends. A note of no length gets the exponent 0 and a ratio of 1.
    const double step = std::pow(f1 / f0, perSample);
    double expF = f0;
    const Filter& fl = l.filter;
    const double cutoffStep = std::pow(fl.cutoffEnd / fl.cutoff, 16 * perSample);
    double cutoff = fl.cutoff;
    // The second test cuts notes that run past the clip's end and skips those that start beyond
    // it.
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        double t = double(i) / rate;
        double u = length > 0 ? t / length : 0;
        double f = l.sweep == Sweep::Linear ? f0 + (f1 - f0) * u : expF;
        expF *= step;
        double s = WaveAt(l.wave, phase, l.duty, noise);
        // Adding up f / rate, instead of multiplying f by the time, keeps the wave continuous
        // while the pitch sweeps. 441 Hz at 44100 adds 0.01 a sample, so a cycle takes 100
        // samples.
        phase += f / rate;
        phase -= std::floor(phase);
        if (l.filter.type != FilterType::None) {
            // Cutoff sweeps are smooth enough refreshed every 16 samples.
            if (i % 16 == 0) {
                // Also runs at i = 0, so the coefficients are in place before the first sample is
                // filtered.
                filter.Set(fl.type, cutoff, fl.q, rate);
                cutoff *= cutoffStep;
            }
            s = filter.Process(s);
        }
        // Added, not assigned, since layers and overlapping notes share the buffer. The envelope
        // comes after the filter, so the filter's ringing is faded as well.
        out[first + i] += float(s * EnvelopeAt(l.envelope, t, length) * l.volume);
    }
}

}  // namespace

// Parsing always covers the whole recipe, so a call without samples refuses the same recipes as a
// full render.
AudioSynth::Result AudioSynth::Render(const nlohmann::json& recipe, bool samples) {
    Result r;
    try {
        if (!recipe.is_object()) throw RecipeError{"a recipe must be an object"};
        r.sampleRate = int(Number(recipe, "sampleRate", kDefaultSampleRate, 8000, 96000));
        const double rate = r.sampleRate;
        const double nyquist = rate / 2;
        const double gain = Number(recipe, "gain", 1, 0, 16);
        const auto seed = uint32_t(Number(recipe, "seed", 1, 0, 4294967295.0));
        auto layersIt = recipe.find("layers");
        if (layersIt == recipe.end() || !layersIt->is_array() || layersIt->empty())
            throw RecipeError{"\"layers\" must be a non-empty list"};
        std::vector<Layer> layers;
        for (const auto& j : *layersIt) layers.push_back(ParseLayer(j, nyquist));

        // The clip lasts as given, else until the last layer or note ends.
        double end = 0;
        // A layer with neither notes nor a duration adds nothing here, as it takes its length from
        // the clip. If all layers are like that, the recipe must give a duration or it is refused
        // below.
        for (const auto& l : layers) {
            if (!l.notes.empty()) {
                for (const auto& n : l.notes) end = std::max(end, l.start + n.start + n.duration);
            } else if (l.duration) {
                end = std::max(end, l.start + *l.duration);
            }
        }
        double duration = Number(recipe, "duration", end, 0, kMaxDuration);
        if (duration <= 0) throw RecipeError{"the clip has no length"};
        r.frames = size_t(std::llround(duration * rate));
        if (!samples) return r;
        r.samples.assign(r.frames, 0.0f);

        for (size_t li = 0; li < layers.size(); ++li) {
            const Layer& l = layers[li];
            // The layer's index goes into the seed, so noise layers differ from each other, and
            // appending a layer leaves the noise of the earlier ones as it was. The product wraps
            // at 32 bits.
            Noise noise(seed * 2654435761u + uint32_t(li) + 1);
            // Applied to each note's own frequency, so all notes of the layer sweep by the same
            // interval.
            double ratio = l.frequencyEnd / l.frequency;
            if (l.notes.empty()) {
                double length = l.duration ? *l.duration : std::max(0.0, duration - l.start);
                RenderNote(l, l.frequency, l.frequencyEnd, length,
                           size_t(std::llround(l.start * rate)), rate, noise, r.samples);
            } else {
                for (const auto& n : l.notes)
                    RenderNote(l, n.frequency, n.frequency * ratio, n.duration,
                               size_t(std::llround((l.start + n.start) * rate)), rate, noise,
                               r.samples);
            }
        }
        // Limited only after summing and gain: two layers that meet at 1.0 each make 2.0 and are
        // cut to 1.0, while a gain of 0.5 keeps them whole.
        for (float& s : r.samples) s = std::clamp(float(s * gain), -1.0f, 1.0f);
    } catch (const RecipeError& e) {
        r.samples.clear();
        r.error = e.what;
    } catch (const nlohmann::json::exception& e) {
        r.samples.clear();
        r.error = e.what();
    }
    return r;
}

}  // namespace engine
