#pragma once

#include "synth/SampleBuffer.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvia {

// Whether a clip plays once or is meant to repeat without a seam.
enum class ClipKind { Effect, Loop };

// One clip the synthesizer makes: its file name, its kind, its exact length and how to render it.
struct ClipRecipe {
    std::string FileName;
    ClipKind Kind = ClipKind::Effect;
    double Seconds = 0.0;
    std::function<SampleBuffer()> Render;
};

// The game's own small synthesizer. Every sound the game plays is rendered from code here at
// build time (orvia-synth writes them as 16-bit 44.1 kHz WAV files into the build tree), so no
// audio file is committed and anyone can change a sound by changing a number. Rendering is
// deterministic: a fixed seed drives every random choice, so the same source gives the same bytes.
//
// The effects are mono and start and end in silence. The music loops are stereo and rendered as
// loops: every voice and echo that runs past the end continues at the start, so the last frame
// flows into the first, and each file starts at a quiet frame of the loop so that joining it to
// another clip does not click either. Stateless; any thread.
class SoundSynth {
public:
    static constexpr int SampleRate = SampleBuffer::DefaultSampleRate;
    static constexpr int MusicLoopCount = 3;
    // Peaks stay well below full scale: the files are never clipped and the mixer has headroom.
    static constexpr float EffectPeak = 0.6f;
    static constexpr float MusicPeak = 0.72f;

    // A short, soft tick for every tap on a button or toggle.
    static SampleBuffer ButtonClick();
    // A rising bell arpeggio with a little echo for a found item.
    static SampleBuffer FoundChime();
    // Two low, muted notes falling a third for a tap that found nothing.
    static SampleBuffer MissBuzz();
    // The calm background loops, 0 to MusicLoopCount - 1: pads, an arpeggio, a bass and echoes.
    static SampleBuffer MusicLoop(int index);
    // The opening of loop `index`, enough for a clip of `seconds`: its first bars rendered as a
    // loop of their own, at a fraction of the whole loop's cost (the demo's video ads).
    static SampleBuffer MusicLoopOpening(int index, double seconds);

    // Every clip, in a fixed order (the effects first, then the loops).
    static const std::vector<ClipRecipe>& Recipes();

    // Renders every recipe into `folder` (created when missing). `report` gets one line per clip
    // with its length, peak and RMS; false, with the reason in `error`, when a file can't be written.
    static bool WriteAll(const std::filesystem::path& folder, std::string& report, std::string& error);
};

}  // namespace orvia
