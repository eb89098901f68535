#include "synth/SoundSynth.h"

#include "synth/WavFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <utility>

namespace orvia {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2.0 * Pi;
constexpr double Rate = SoundSynth::SampleRate;

// SplitMix64: the same numbers on every platform and standard library, which the standard
// distributions do not promise.
class Random {
public:
    explicit Random(std::uint64_t seed) : _state(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Range(double low, double high) { return low + (high - low) * Uniform(); }

private:
    std::uint64_t _state;
};

double Hz(double midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0); }

std::size_t FramesOf(double seconds) { return static_cast<std::size_t>(std::llround(std::max(seconds, 0.0) * Rate)); }

// 0 at x = 0 rising smoothly to 1 at x = 1: the edge of every envelope, so nothing starts or
// stops with a step.
// Envelopes ask for it on every frame of every note, so it comes from a table.
double Smooth(double x) {
    constexpr int Steps = 2048;
    static const std::array<double, Steps + 1> table = [] {
        std::array<double, Steps + 1> values{};
        for (int i = 0; i <= Steps; ++i) {
            values[i] = 0.5 - 0.5 * std::cos(Pi * i / Steps);
        }
        return values;
    }();
    const double position = std::clamp(x, 0.0, 1.0) * Steps;
    const int index = std::min(static_cast<int>(position), Steps - 1);
    const double fraction = position - index;
    return table[index] + (table[index + 1] - table[index]) * fraction;
}

// A sine oscillator as a rotating unit phasor: a complex multiply per sample instead of a sin().
// Over the few seconds a note lasts the rounding drift stays far below 16-bit resolution.
class Phasor {
public:
    explicit Phasor(double frequency = 0.0, double phase = 0.0)
        : _re(std::cos(phase)), _im(std::sin(phase)),
          _stepRe(std::cos(TwoPi * frequency / Rate)), _stepIm(std::sin(TwoPi * frequency / Rate)) {}

    double Next() {
        const double value = _im;
        const double re = _re * _stepRe - _im * _stepIm;
        _im = _re * _stepIm + _im * _stepRe;
        _re = re;
        return value;
    }

private:
    double _re;
    double _im;
    double _stepRe;
    double _stepIm;
};

// A partial of a note: a frequency ratio, a level and a decay time (0: no decay).
struct Partial {
    double Ratio;
    double Level;
    double Decay;
};

// Where a voice sits between the speakers, -1 (left) to 1 (right), at constant power.
void PanGains(double pan, double& left, double& right) {
    const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * Pi / 4.0;
    left = std::cos(angle);
    right = std::sin(angle);
}

enum class Placement { Clip, Loop };

// Mixes `length` frames of a mono voice, `sample(i)` giving frame i, into `out` from `start`.
template <typename SampleFunc>
void MixVoice(SampleBuffer& out, std::size_t start, std::size_t length, double pan, Placement placement,
              SampleFunc&& sample) {
    double left = 1.0;
    double right = 1.0;
    if (out.Channels() == 2) {
        PanGains(pan, left, right);
    }
    const std::size_t frames = out.Frames();
    if (frames == 0) {
        return;
    }
    const int channels = out.Channels();
    std::vector<float>& samples = out.Samples();
    // The write position walks on and, for a loop, wraps to the start instead of stopping.
    std::size_t frame = placement == Placement::Loop ? start % frames : start;
    for (std::size_t i = 0; i < length; ++i, ++frame) {
        if (frame >= frames) {
            if (placement == Placement::Clip) {
                return;
            }
            frame = 0;
        }
        const double value = sample(i);
        float* target = &samples[frame * channels];
        if (channels == 2) {
            target[0] += static_cast<float>(value * left);
            target[1] += static_cast<float>(value * right);
        } else {
            target[0] += static_cast<float>(value);
        }
    }
}

// A struck note made of decaying partials: the arpeggio, the bass, the bells. `length` seconds
// are rendered; the attack and the last tenth are smoothed so the note never clicks.
template <std::size_t PartialCount>
void AddStruck(SampleBuffer& out, double startSeconds, double frequency, double level,
               const std::array<Partial, PartialCount>& partials, double attack, double length, double pan,
               Placement placement) {
    std::array<Phasor, PartialCount> oscillators;
    std::array<double, PartialCount> levels{};
    std::array<double, PartialCount> decays{};
    for (std::size_t k = 0; k < PartialCount; ++k) {
        // Partials above the audible range would only fold back as noise.
        const double partialFrequency = frequency * partials[k].Ratio;
        const bool isAudible = partialFrequency < 16000.0;
        oscillators[k] = Phasor(partialFrequency);
        levels[k] = isAudible ? level * partials[k].Level : 0.0;
        decays[k] = partials[k].Decay > 0.0 ? std::exp(-1.0 / (partials[k].Decay * Rate)) : 1.0;
    }
    const std::size_t frames = FramesOf(length);
    const double attackFrames = std::max(1.0, attack * Rate);
    const double tailStart = static_cast<double>(frames) * 0.9;
    const double tailFrames = std::max(1.0, static_cast<double>(frames) - tailStart);
    MixVoice(out, FramesOf(startSeconds), frames, pan, placement, [&](std::size_t i) {
        double value = 0.0;
        for (std::size_t k = 0; k < PartialCount; ++k) {
            value += levels[k] * oscillators[k].Next();
            levels[k] *= decays[k];
        }
        const double t = static_cast<double>(i);
        if (t < attackFrames) {
            value *= Smooth(t / attackFrames);
        }
        if (t > tailStart) {
            value *= 1.0 - Smooth((t - tailStart) / tailFrames);
        }
        return value;
    });
}

// A soft held chord tone: two voices a few cents apart, spread left and right, with a slow swell,
// a slower release and a gentle tremolo, so chords breathe and melt into the next bar.
void AddPad(SampleBuffer& out, double startSeconds, double holdSeconds, double frequency, double level, double pan,
            Random& random) {
    constexpr double Attack = 0.7;
    constexpr double Release = 1.8;
    constexpr std::array<Partial, 3> Partials{{{1.0, 1.0, 0.0}, {2.0, 0.22, 0.0}, {3.0, 0.07, 0.0}}};
    const double length = holdSeconds + Release;
    const double holdFrames = holdSeconds * Rate;
    const double attackFrames = Attack * Rate;
    for (const double cents : {-5.0, 5.0}) {
        const double detuned = frequency * std::pow(2.0, cents / 1200.0);
        std::array<Phasor, 3> oscillators;
        for (std::size_t k = 0; k < Partials.size(); ++k) {
            oscillators[k] = Phasor(detuned * Partials[k].Ratio, random.Range(0.0, TwoPi));
        }
        Phasor tremolo(random.Range(0.15, 0.3), random.Range(0.0, TwoPi));
        const double voicePan = pan + (cents < 0.0 ? -0.35 : 0.35);
        MixVoice(out, FramesOf(startSeconds), FramesOf(length), voicePan, Placement::Loop, [&](std::size_t i) {
            double value = 0.0;
            for (std::size_t k = 0; k < Partials.size(); ++k) {
                value += Partials[k].Level * oscillators[k].Next();
            }
            const double t = static_cast<double>(i);
            double envelope = t < attackFrames ? Smooth(t / attackFrames) : 1.0;
            if (t > holdFrames) {
                envelope *= 1.0 - Smooth((t - holdFrames) / (Release * Rate));
            }
            return level * envelope * (1.0 + 0.08 * tremolo.Next()) * value;
        });
    }
}

constexpr std::array<Partial, 4> PluckPartials{{{1.0, 1.0, 0.75}, {2.0, 0.28, 0.42}, {3.0, 0.1, 0.28}, {4.0, 0.04, 0.2}}};
constexpr std::array<Partial, 3> BassPartials{{{1.0, 1.0, 1.2}, {2.0, 0.25, 0.6}, {3.0, 0.06, 0.4}}};
// Slightly inharmonic upper partials are what make a struck bar sound like a bell.
constexpr std::array<Partial, 4> BellPartials{{{1.0, 1.0, 1.0}, {2.0, 0.25, 0.5}, {2.76, 0.16, 0.4}, {5.4, 0.05, 0.18}}};

std::array<Partial, 4> Scaled(const std::array<Partial, 4>& partials, double decayScale) {
    std::array<Partial, 4> scaled = partials;
    for (Partial& partial : scaled) {
        partial.Decay *= decayScale;
    }
    return scaled;
}

// A feedback comb of a loop: y[n] = x[n] + feedback · lowpass(y[n − delay]), with the loop's
// end feeding its start. Two passes settle it: after the first, the state that wraps round is
// what the loop itself left there (the error is feedback^(frames / delay), far below a bit).
void CircularComb(const std::vector<double>& input, std::vector<double>& output, std::size_t delay, double feedback,
                  double damping) {
    const std::size_t frames = input.size();
    std::vector<double> line(frames, 0.0);
    double filtered = 0.0;
    for (std::size_t pass = 0; pass < 2; ++pass) {
        std::size_t from = frames - delay % frames;
        for (std::size_t i = 0; i < frames; ++i, ++from) {
            if (from == frames) {
                from = 0;
            }
            filtered = line[from] * (1.0 - damping) + filtered * damping;
            line[i] = input[i] + feedback * filtered;
        }
    }
    for (std::size_t i = 0; i < frames; ++i) {
        output[i] += line[i];
    }
}

// A Schroeder all-pass of a loop, settled the same way: it smears the combs' echoes into a wash.
void CircularAllPass(std::vector<double>& signal, std::size_t delay, double gain) {
    const std::size_t frames = signal.size();
    const std::vector<double> input = signal;
    std::vector<double> line(frames, 0.0);
    for (std::size_t pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < frames; ++i) {
            line[i] = input[i] + gain * line[(i + frames - delay) % frames];
        }
    }
    for (std::size_t i = 0; i < frames; ++i) {
        signal[i] = line[(i + frames - delay) % frames] - gain * input[i];
    }
}

double Rms(const std::vector<double>& signal) {
    double sum = 0.0;
    for (const double value : signal) {
        sum += value * value;
    }
    return signal.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(signal.size()));
}

// A small room for a loop (four damped combs and two all-passes per side, the classic recipe),
// mixed in at `level` times the loudness of the dry sound.
void AddRoom(SampleBuffer& music, double level) {
    const std::size_t frames = music.Frames();
    std::vector<double> mono(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        mono[i] = 0.5 * (music.At(i, 0) + music.At(i, 1));
    }
    constexpr std::array<std::size_t, 4> CombDelays{1557, 1617, 1491, 1422};
    constexpr std::size_t StereoSpread = 23;
    std::array<std::vector<double>, 2> wet;
    for (int channel = 0; channel < 2; ++channel) {
        wet[channel].assign(frames, 0.0);
        const std::size_t spread = channel == 0 ? 0 : StereoSpread;
        for (const std::size_t delay : CombDelays) {
            CircularComb(mono, wet[channel], delay + spread, 0.8, 0.3);
        }
        CircularAllPass(wet[channel], 556 + spread, 0.5);
        CircularAllPass(wet[channel], 441 + spread, 0.5);
    }
    const double dry = Rms(mono);
    const double room = 0.5 * (Rms(wet[0]) + Rms(wet[1]));
    const double gain = room > 0.0 ? level * dry / room : 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        for (int channel = 0; channel < 2; ++channel) {
            music.At(i, channel) += static_cast<float>(gain * wet[channel][i]);
        }
    }
}

// A ping-pong echo of a loop: what is sent comes back on the left after `delay`, then bounces
// right and left, a little softer and darker each time.
void AddPingPong(SampleBuffer& music, const SampleBuffer& send, std::size_t delay, double feedback, double level) {
    const std::size_t frames = music.Frames();
    std::vector<double> left(frames, 0.0);
    std::vector<double> right(frames, 0.0);
    constexpr double Damping = 0.35;
    double filteredLeft = 0.0;
    double filteredRight = 0.0;
    for (std::size_t pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < frames; ++i) {
            const std::size_t from = (i + frames - delay) % frames;
            const double input = 0.5 * (send.At(from, 0) + send.At(from, 1));
            filteredLeft = left[from] * (1.0 - Damping) + filteredLeft * Damping;
            filteredRight = right[from] * (1.0 - Damping) + filteredRight * Damping;
            left[i] = input + feedback * filteredRight;
            right[i] = feedback * filteredLeft;
        }
    }
    for (std::size_t i = 0; i < frames; ++i) {
        music.At(i, 0) += static_cast<float>(level * left[i]);
        music.At(i, 1) += static_cast<float>(level * right[i]);
    }
}

// Turns the loop so that it starts on its quietest frame just before the first downbeat. A loop
// joins itself seamlessly wherever it starts; starting near silence also lets it follow another
// clip without a click.
void StartOnAQuietFrame(SampleBuffer& music) {
    const std::size_t frames = music.Frames();
    const std::size_t window = std::min(FramesOf(0.05), frames);
    std::size_t best = 0;
    float quietest = std::numeric_limits<float>::max();
    for (std::size_t back = 0; back < window; ++back) {
        const std::size_t frame = (frames - back) % frames;
        const float loudness = std::fabs(music.At(frame, 0)) + std::fabs(music.At(frame, 1));
        if (loudness < quietest) {
            quietest = loudness;
            best = frame;
        }
    }
    music.Rotate(best);
}

// One chord per bar: the bass root (a MIDI note) and the chord's intervals above it.
struct Chord {
    int Root;
    std::vector<int> Intervals;
};

// A background piece: tempo, metre, one chord per bar and how the arpeggio walks the chords.
struct Song {
    double Bpm;
    int BeatsPerBar;
    int StepsPerBeat;
    std::vector<Chord> Bars;
    // Per step of a bar: an index into the chord's arpeggio notes, or -1 for a rest.
    std::vector<int> Arpeggio;
    // The beats of a bar on which the bass plays.
    std::vector<int> BassBeats;
    double ArpeggioDecay;
    // Chance per arpeggio note to leave it out, so the figure breathes instead of ticking.
    double RestChance;
    // Chance per beat of a high bell on a chord tone.
    double BellChance;
    std::uint64_t Seed;

    double BeatSeconds() const { return 60.0 / Bpm; }
    double BarSeconds() const { return BeatSeconds() * BeatsPerBar; }
    double Seconds() const { return BarSeconds() * static_cast<double>(Bars.size()); }
};

// The chord's tones as pad notes, folded into the octave and a half around middle C.
std::vector<int> PadNotes(const Chord& chord) {
    std::vector<int> notes;
    for (const int interval : chord.Intervals) {
        int note = chord.Root + interval;
        while (note < 55) {
            note += 12;
        }
        while (note > 74) {
            note -= 12;
        }
        notes.push_back(note);
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

// The arpeggio notes: the pad notes an octave up, and the lowest two again an octave higher.
std::vector<int> ArpeggioNotes(const std::vector<int>& padNotes) {
    std::vector<int> notes;
    for (const int note : padNotes) {
        notes.push_back(note + 12);
    }
    for (std::size_t i = 0; i < std::min<std::size_t>(2, padNotes.size()); ++i) {
        notes.push_back(padNotes[i] + 24);
    }
    return notes;
}

int BassNote(const Chord& chord) { return chord.Root > 52 ? chord.Root - 12 : chord.Root; }

// The song's first `barCount` bars (all of them when it has no more), rendered as a loop of
// their own.
SampleBuffer RenderSong(const Song& song, std::size_t barCount = std::numeric_limits<std::size_t>::max()) {
    Random random(song.Seed);
    barCount = std::min(barCount, song.Bars.size());
    const std::size_t frames = FramesOf(song.BarSeconds() * static_cast<double>(barCount));
    SampleBuffer music(frames, 2);
    SampleBuffer send(frames, 2);
    const double beat = song.BeatSeconds();
    const double step = beat / song.StepsPerBeat;

    for (std::size_t bar = 0; bar < barCount; ++bar) {
        const Chord& chord = song.Bars[bar];
        const double barStart = static_cast<double>(bar) * song.BarSeconds();
        const std::vector<int> pad = PadNotes(chord);
        for (std::size_t n = 0; n < pad.size(); ++n) {
            const double pan = -0.3 + 0.6 * static_cast<double>(n) / std::max<double>(1.0, pad.size() - 1.0);
            AddPad(music, barStart, song.BarSeconds(), Hz(pad[n]), 0.045, pan, random);
        }

        for (const int bassBeat : song.BassBeats) {
            const double length = song.BarSeconds() - bassBeat * beat + 0.6;
            AddStruck(music, barStart + bassBeat * beat, Hz(BassNote(chord)), bassBeat == 0 ? 0.2 : 0.14,
                      BassPartials, 0.012, length, 0.0, Placement::Loop);
        }

        const std::vector<int> arpeggio = ArpeggioNotes(pad);
        const auto pluck = Scaled(PluckPartials, song.ArpeggioDecay / PluckPartials[0].Decay);
        for (std::size_t s = 0; s < song.Arpeggio.size(); ++s) {
            const int index = song.Arpeggio[s];
            if (index < 0 || random.Uniform() < song.RestChance) {
                continue;
            }
            const int note = arpeggio[static_cast<std::size_t>(index) % arpeggio.size()];
            const double level = random.Range(0.8, 1.0) * (s == 0 ? 0.15 : 0.12);
            const double pan = s % 2 == 0 ? -0.25 : 0.25;
            const double start = barStart + static_cast<double>(s) * step;
            const double length = song.ArpeggioDecay * 6.0;
            AddStruck(music, start, Hz(note), level, pluck, 0.005, length, pan, Placement::Loop);
            AddStruck(send, start, Hz(note), level, pluck, 0.005, length, pan, Placement::Loop);
        }

        for (int b = 0; b < song.BeatsPerBar; ++b) {
            if (random.Uniform() >= song.BellChance) {
                continue;
            }
            const int note = pad[static_cast<std::size_t>(random.Next() % pad.size())] + 24;
            const double start = barStart + b * beat + step;
            const double pan = random.Range(-0.6, 0.6);
            const auto bell = Scaled(BellPartials, 1.4);
            AddStruck(music, start, Hz(note), 0.05, bell, 0.002, 8.0, pan, Placement::Loop);
            AddStruck(send, start, Hz(note), 0.05, bell, 0.002, 8.0, pan, Placement::Loop);
        }
    }

    AddPingPong(music, send, FramesOf(beat * 0.75), 0.4, 0.35);
    AddRoom(music, 0.4);
    StartOnAQuietFrame(music);
    music.NormalizeTo(SoundSynth::MusicPeak);
    return music;
}

const std::array<Song, SoundSynth::MusicLoopCount>& Songs() {
    static const std::array<Song, SoundSynth::MusicLoopCount> songs{{
        // Morning light: C major, unhurried eighths, 12 bars.
        {70.0, 4, 2,
         {{48, {0, 4, 7, 11}}, {45, {0, 3, 7, 10}}, {41, {0, 4, 7, 11}}, {43, {0, 4, 7, 9}},
          {48, {0, 4, 7, 11}}, {40, {0, 3, 7, 10}}, {41, {0, 4, 7, 11}}, {43, {0, 4, 7, 9}},
          {45, {0, 3, 7, 10}}, {41, {0, 4, 7, 11}}, {38, {0, 3, 7, 10}}, {43, {0, 5, 7, 10}}},
         {0, 2, 1, 3, 2, 4, 3, 1}, {0, 2}, 0.7, 0.1, 0.12, 1},
        // Slow waltz: D major in three, 16 bars.
        {63.0, 3, 2,
         {{50, {0, 4, 7, 11}}, {47, {0, 3, 7, 10}}, {43, {0, 4, 7, 11}}, {45, {0, 4, 7, 9}},
          {50, {0, 4, 7, 11}}, {42, {0, 3, 7, 10}}, {43, {0, 4, 7, 11}}, {45, {0, 5, 7, 10}},
          {47, {0, 3, 7, 10}}, {43, {0, 4, 7, 11}}, {40, {0, 3, 7, 10}}, {45, {0, 4, 7, 14}},
          {50, {0, 4, 7, 11}}, {43, {0, 4, 7, 11}}, {40, {0, 3, 7, 10}}, {45, {0, 5, 7, 10}}},
         {0, 2, 4, 3, 2, 1}, {0}, 0.9, 0.08, 0.08, 2},
        // Garden path: F major, a lighter figure with rests and more bells, 16 bars.
        {84.0, 4, 2,
         {{41, {0, 4, 7, 11}}, {38, {0, 3, 7, 10}}, {46, {0, 4, 7, 11}}, {48, {0, 4, 7, 9}},
          {41, {0, 4, 7, 11}}, {45, {0, 3, 7, 10}}, {46, {0, 4, 7, 11}}, {48, {0, 5, 7, 10}},
          {38, {0, 3, 7, 10}}, {46, {0, 4, 7, 11}}, {43, {0, 3, 7, 10}}, {48, {0, 4, 7, 9}},
          {41, {0, 4, 7, 11}}, {38, {0, 3, 7, 10}}, {43, {0, 3, 7, 10}}, {48, {0, 5, 7, 10}}},
         {0, 2, 4, 2, 3, -1, 1, -1}, {0, 2}, 0.6, 0.06, 0.2, 3},
    }};
    return songs;
}

// Ends an effect in silence: a smooth fade over its last `seconds`.
void FadeOutTail(SampleBuffer& clip, double seconds) {
    const std::size_t frames = clip.Frames();
    const std::size_t fade = std::min(FramesOf(seconds), frames);
    for (std::size_t i = 0; i < fade; ++i) {
        const std::size_t frame = frames - fade + i;
        const auto gain = static_cast<float>(1.0 - Smooth(static_cast<double>(i + 1) / static_cast<double>(fade)));
        for (int channel = 0; channel < clip.Channels(); ++channel) {
            clip.At(frame, channel) *= gain;
        }
    }
}

constexpr double ClickSeconds = 0.08;
constexpr double ChimeSeconds = 1.6;
constexpr double BuzzSeconds = 0.42;

}  // namespace

SampleBuffer SoundSynth::ButtonClick() {
    SampleBuffer clip(FramesOf(ClickSeconds), 1);
    Random random(11);
    // A wooden tick: a tone that drops from about 1.6 kHz to 900 Hz within a few milliseconds, a
    // faint overtone and a breath of filtered noise, all gone in a few tens of milliseconds.
    double phase = 0.0;
    double overtonePhase = 0.0;
    double noise = 0.0;
    for (std::size_t i = 0; i < clip.Frames(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double frequency = 900.0 + 700.0 * std::exp(-t / 0.006);
        phase += TwoPi * frequency / Rate;
        overtonePhase += TwoPi * frequency * 2.3 / Rate;
        noise += 0.3 * (random.Range(-1.0, 1.0) - noise);
        const double body = std::sin(phase) * std::exp(-t / 0.012);
        const double overtone = 0.3 * std::sin(overtonePhase) * std::exp(-t / 0.004);
        const double breath = 0.25 * noise * std::exp(-t / 0.002);
        clip.At(i, 0) = static_cast<float>((body + overtone + breath) * Smooth(t / 0.0015));
    }
    FadeOutTail(clip, 0.015);
    clip.NormalizeTo(EffectPeak);
    return clip;
}

SampleBuffer SoundSynth::FoundChime() {
    SampleBuffer clip(FramesOf(ChimeSeconds), 1);
    // G5, C6, E6, G6: a major arpeggio going up, the last bell a little louder and longer.
    struct Strike {
        double Start;
        int Note;
        double Level;
        double Decay;
    };
    constexpr std::array<Strike, 4> Strikes{{{0.0, 79, 0.7, 0.55}, {0.075, 84, 0.7, 0.6}, {0.15, 88, 0.75, 0.65},
                                             {0.24, 91, 0.9, 0.9}}};
    SampleBuffer dry(clip.Frames(), 1);
    for (const Strike& strike : Strikes) {
        AddStruck(dry, strike.Start, Hz(strike.Note), strike.Level, Scaled(BellPartials, strike.Decay), 0.003,
                  ChimeSeconds - strike.Start, 0.0, Placement::Clip);
    }
    // Two soft echoes, as if the chime rang in a small room.
    constexpr std::array<std::pair<double, float>, 3> Taps{{{0.0, 1.0f}, {0.11, 0.28f}, {0.22, 0.1f}}};
    for (const auto& [delay, gain] : Taps) {
        const std::size_t offset = FramesOf(delay);
        for (std::size_t i = 0; i + offset < clip.Frames(); ++i) {
            clip.At(i + offset, 0) += gain * dry.At(i, 0);
        }
    }
    FadeOutTail(clip, 0.2);
    clip.NormalizeTo(EffectPeak);
    return clip;
}

SampleBuffer SoundSynth::MissBuzz() {
    SampleBuffer clip(FramesOf(BuzzSeconds), 1);
    // B flat 3 then G 3: a muted "uh-uh". The tone is a rounded square wave (odd harmonics,
    // dimmed fast) with a quick flutter, soft enough not to scold.
    struct Tone {
        double Start;
        double Length;
        int Note;
    };
    constexpr std::array<Tone, 2> Tones{{{0.0, 0.13, 58}, {0.17, 0.2, 55}}};
    for (const Tone& tone : Tones) {
        const double frequency = Hz(tone.Note);
        const std::size_t start = FramesOf(tone.Start);
        const std::size_t frames = FramesOf(tone.Length);
        constexpr double Attack = 0.01;
        constexpr double Release = 0.05;
        for (std::size_t i = 0; i < frames && start + i < clip.Frames(); ++i) {
            const double t = static_cast<double>(i) / Rate;
            double value = 0.0;
            for (int k = 1; k <= 9; k += 2) {
                value += std::sin(TwoPi * frequency * k * t) / k * std::exp(-(k - 1) / 5.0);
            }
            const double flutter = 1.0 - 0.3 * (0.5 + 0.5 * std::sin(TwoPi * 28.0 * t));
            const double envelope = Smooth(t / Attack) * (1.0 - Smooth((t - (tone.Length - Release)) / Release));
            clip.At(start + i, 0) += static_cast<float>(value * flutter * envelope);
        }
    }
    FadeOutTail(clip, 0.01);
    // Quieter than the chime: a miss should be noticed, not stand out.
    clip.NormalizeTo(EffectPeak * 0.6f);
    return clip;
}

SampleBuffer SoundSynth::MusicLoop(int index) {
    const auto& songs = Songs();
    return RenderSong(songs[static_cast<std::size_t>(std::clamp(index, 0, MusicLoopCount - 1))]);
}

SampleBuffer SoundSynth::MusicLoopOpening(int index, double seconds) {
    const Song& song = Songs()[static_cast<std::size_t>(std::clamp(index, 0, MusicLoopCount - 1))];
    // A bar more than the clip lasts, so that the notes it ends on ring on as in the whole song.
    const double bars = std::ceil(std::max(0.0, seconds) / song.BarSeconds()) + 1.0;
    return RenderSong(song, static_cast<std::size_t>(bars));
}

const std::vector<ClipRecipe>& SoundSynth::Recipes() {
    static const std::vector<ClipRecipe> recipes = [] {
        std::vector<ClipRecipe> list{
            {"ButtonClick.wav", ClipKind::Effect, FramesOf(ClickSeconds) / Rate, &SoundSynth::ButtonClick},
            {"FoundChime.wav", ClipKind::Effect, FramesOf(ChimeSeconds) / Rate, &SoundSynth::FoundChime},
            {"MissBuzz.wav", ClipKind::Effect, FramesOf(BuzzSeconds) / Rate, &SoundSynth::MissBuzz},
        };
        const char* names[MusicLoopCount] = {"MusicMorningLight.wav", "MusicSlowWaltz.wav", "MusicGardenPath.wav"};
        for (int index = 0; index < MusicLoopCount; ++index) {
            list.push_back({names[index], ClipKind::Loop, FramesOf(Songs()[index].Seconds()) / Rate,
                            [index] { return SoundSynth::MusicLoop(index); }});
        }
        return list;
    }();
    return recipes;
}

bool SoundSynth::WriteAll(const std::filesystem::path& folder, std::string& report, std::string& error) {
    for (const ClipRecipe& recipe : Recipes()) {
        const SampleBuffer clip = recipe.Render();
        if (!WavFile::Write(folder / recipe.FileName, clip, error)) {
            return false;
        }
        char line[160];
        std::snprintf(line, sizeof line, "%-24s %7.3f s  %-6s  peak %.3f  rms %.3f\n", recipe.FileName.c_str(),
                      clip.Seconds(), clip.Channels() == 2 ? "stereo" : "mono", clip.Peak(), clip.Rms());
        report += line;
    }
    return true;
}

}  // namespace orvia
