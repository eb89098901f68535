/*
 * Mixes into, measures and reshapes one vector of interleaved samples, where frame f of channel c
 * sits at f * _channels + c; an empty buffer stays unchanged and measures 0.
 */
#include "synth/SampleBuffer.h"

#include <algorithm>
#include <cmath>

namespace orvia {

SampleBuffer::SampleBuffer(std::size_t frames, int channels, int sampleRate)
    : _channels(channels), _sampleRate(sampleRate), _samples(frames * static_cast<std::size_t>(channels), 0.0f) {}

void SampleBuffer::Add(std::size_t frame, int channel, float value) {
    if (frame < Frames()) {
        _samples[frame * _channels + channel] += value;
    }
}

void SampleBuffer::AddWrapped(std::size_t frame, int channel, float value) {
    const std::size_t frames = Frames();
    // The modulo below would divide by zero on an empty buffer.
    if (frames > 0) {
        _samples[(frame % frames) * _channels + channel] += value;
    }
}

float SampleBuffer::Peak() const {
    float peak = 0.0f;
    for (const float sample : _samples) {
        peak = std::max(peak, std::fabs(sample));
    }
    return peak;
}

float SampleBuffer::Rms() const { return Rms(0, Frames()); }

float SampleBuffer::Rms(std::size_t first, std::size_t count) const {
    const std::size_t frames = Frames();
    first = std::min(first, frames);
    // Clamping first beforehand keeps this unsigned subtraction from wrapping: of 10 frames, first
    // 8 and count 5 leave frames 8 and 9.
    count = std::min(count, frames - first);
    if (count == 0) {
        return 0.0f;
    }
    double sum = 0.0;
    const std::size_t begin = first * _channels;
    const std::size_t end = (first + count) * _channels;
    for (std::size_t index = begin; index < end; ++index) {
        sum += static_cast<double>(_samples[index]) * _samples[index];
    }
    // The mean is per sample, not per frame: stereo with constant 1 left and silence right gives
    // about 0.707.
    return static_cast<float>(std::sqrt(sum / static_cast<double>(end - begin)));
}

void SampleBuffer::Scale(float gain) {
    for (float& sample : _samples) {
        sample *= gain;
    }
}

void SampleBuffer::NormalizeTo(float peak) {
    const float current = Peak();
    if (current > 0.0f) {
        Scale(peak / current);
    }
}

void SampleBuffer::Rotate(std::size_t frame) {
    const std::size_t frames = Frames();
    if (frames == 0) {
        return;
    }
    // The offset is a whole number of frames, so channels stay in place: with 4 stereo frames,
    // frame 5 wraps to 1 and sample 2 comes first.
    std::rotate(_samples.begin(), _samples.begin() + static_cast<std::ptrdiff_t>((frame % frames) * _channels),
                _samples.end());
}

}  // namespace orvia
