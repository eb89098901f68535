/*
 * Turns sample buffers into RIFF/WAVE bytes and back. Writing goes from float samples through
 * Encode to a byte string, then to disk under a temporary name and by rename to the target.
 * Reading loads the whole file and walks its chunks until the data chunk yields a buffer. The Put
 * and Get helpers build and take apart little-endian numbers by hand, so the byte order of the
 * machine doesn't matter.
 */
#include "synth/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>

namespace orvia {

namespace {

void Put16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

// Lowest byte first: 0x12345678 goes out as 78 56 34 12.
void Put32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

std::uint32_t Get32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int index = 3; index >= 0; --index) {
        // The cast to an unsigned byte comes first because char may be signed; a byte such as 0x80
        // would otherwise widen to a negative number and spoil the higher bits. The caller must
        // make sure that four bytes exist at `at`.
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + index]);
    }
    return value;
}

std::uint16_t Get16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
}

}  // namespace

std::string WavFile::Encode(const SampleBuffer& buffer) {
    const auto channels = static_cast<std::uint16_t>(buffer.Channels());
    const auto rate = static_cast<std::uint32_t>(buffer.SampleRate());
    const auto dataBytes = static_cast<std::uint32_t>(buffer.Samples().size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36.
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, channels);
    Put32(out, rate);
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    Put32(out, rate * channels * 2);
    Put16(out, static_cast<std::uint16_t>(channels * 2));
    Put16(out, 16);
    out += "data";
    Put32(out, dataBytes);
    for (const float sample : buffer.Samples()) {
        // Scaling by 32767 on both sides keeps the range symmetric, so -1 becomes -32767. A sample
        // of 0.5 gives 16383.5, which lround takes to 16384.
        const long value = std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
        Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(value)));
    }
    return out;
}

bool WavFile::Write(const std::filesystem::path& path, const SampleBuffer& buffer, std::string& error) {
    std::error_code code;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), code);
        if (code) {
            error = "can't create " + path.parent_path().string() + ": " + code.message();
            return false;
        }
    }
    const std::string bytes = Encode(buffer);
    std::filesystem::path temporary = path;
    temporary += ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing before the test brings out errors in bytes still buffered. A failed open leaves
        // the stream in a failed state too, so one test covers opening, writing and flushing. The
        // enclosing block closes the file before the rename, which Windows needs.
        out.flush();
        if (!out) {
            error = "can't write " + temporary.string();
            return false;
        }
    }
    std::filesystem::rename(temporary, path, code);
    if (code) {
        error = "can't rename " + temporary.string() + " to " + path.string() + ": " + code.message();
        // The message is built first because this call overwrites `code`.
        std::filesystem::remove(temporary, code);
        return false;
    }
    return true;
}

std::optional<SampleBuffer> WavFile::Decode(std::string_view bytes, std::string& error) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        error = "not a RIFF/WAVE file";
        return std::nullopt;
    }
    int channels = 0;
    int rate = 0;
    bool hasFormat = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string_view id = bytes.substr(at, 4);
        const std::uint32_t size = Get32(bytes, at + 4);
        const std::size_t body = at + 8;
        // Compared by subtraction so that a huge size can't overflow a sum; the loop condition
        // guarantees that `body` is not past the end.
        if (size > bytes.size() - body) {
            error = "chunk '" + std::string(id) + "' runs past the end of the file";
            return std::nullopt;
        }
        if (id == "fmt ") {
            if (size < 16 || Get16(bytes, body) != 1 || Get16(bytes, body + 14) != 16) {
                error = "not 16-bit PCM";
                return std::nullopt;
            }
            channels = Get16(bytes, body + 2);
            rate = static_cast<int>(Get32(bytes, body + 4));
            hasFormat = channels > 0 && rate > 0;
        } else if (id == "data") {
            if (!hasFormat) {
                error = "data before a valid format chunk";
                return std::nullopt;
            }
            // Whole frames only: 10 bytes of stereo data make 2 frames, and the last 2 bytes are
            // ignored.
            const std::size_t frames = size / (2u * static_cast<std::size_t>(channels));
            SampleBuffer buffer(frames, channels, rate);
            auto& samples = buffer.Samples();
            for (std::size_t index = 0; index < samples.size(); ++index) {
                samples[index] = static_cast<std::int16_t>(Get16(bytes, body + index * 2)) / 32767.0f;
            }
            return buffer;
        }
        // Chunks are padded to an even size.
        at = body + size + (size & 1u);
    }
    error = "no data chunk";
    return std::nullopt;
}

std::optional<SampleBuffer> WavFile::Read(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "can't open " + path.string();
        return std::nullopt;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto buffer = Decode(bytes, error);
    if (!buffer) {
        error = path.string() + ": " + error;
    }
    return buffer;
}

}  // namespace orvia
