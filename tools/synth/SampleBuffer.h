#pragma once

#include <cstddef>
#include <vector>

namespace orvia {

// Floating-point sound being rendered by the synthesizer: interleaved frames of one or two
// channels at a fixed sample rate, nominally in -1..1. Music is rendered as a loop, so its voices
// and echoes wrap around the end into the start (AddWrapped) and the last frame flows into the
// first. Owned by whoever renders; no thread of its own.
class SampleBuffer {
public:
    static constexpr int DefaultSampleRate = 44100;

    SampleBuffer() = default;
    SampleBuffer(std::size_t frames, int channels, int sampleRate = DefaultSampleRate);

    int Channels() const { return _channels; }
    int SampleRate() const { return _sampleRate; }
    std::size_t Frames() const { return _channels > 0 ? _samples.size() / static_cast<std::size_t>(_channels) : 0; }
    double Seconds() const { return _sampleRate > 0 ? static_cast<double>(Frames()) / _sampleRate : 0.0; }

    float At(std::size_t frame, int channel) const { return _samples[frame * _channels + channel]; }
    float& At(std::size_t frame, int channel) { return _samples[frame * _channels + channel]; }
    // Mixes into a frame; frames past the end are dropped.
    void Add(std::size_t frame, int channel, float value);
    // Mixes into a frame of a loop: positions past the end continue from the start.
    void AddWrapped(std::size_t frame, int channel, float value);

    const std::vector<float>& Samples() const { return _samples; }
    std::vector<float>& Samples() { return _samples; }

    // The largest absolute sample, over every channel.
    float Peak() const;
    // The root mean square over every channel, or over frames [first, first + count).
    float Rms() const;
    float Rms(std::size_t first, std::size_t count) const;

    void Scale(float gain);
    // Scales so the peak becomes `peak` (nothing for silence).
    void NormalizeTo(float peak);
    // Turns the buffer so that it starts at `frame`; for a loop that changes nothing audible.
    void Rotate(std::size_t frame);

private:
    int _channels = 0;
    int _sampleRate = DefaultSampleRate;
    std::vector<float> _samples;
};

}  // namespace orvia
