/*
 * Reads the size, length, frame rate and codecs of a WebM or MP4 file from the container's own
 * bytes, without decoding a picture. VideoHeader::Read tells the two apart by the first bytes and
 * calls ReadMatroska or ReadMp4. Both step from one top-level part to the next by the sizes given
 * in the file, load only the small header parts into memory and fill one Found. Read then holds
 * that against the codecs and limits of VideoDecoder and makes a VideoInfo of it. A size from the
 * file is compared with the room left before it is used to step or slice.
 */
#include "platform/VideoHeader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

namespace orvia {

namespace {

// The parts read whole (a WebM's segment information and track list, an MP4's movie box) are a
// few kilobytes in a house ad; anything far larger is not one.
constexpr std::uint64_t MaxHeaderBytes = 4 * 1024 * 1024;

// The codecs VideoDecoder decodes, by the names each container gives them.
struct CodecName {
    std::string_view InContainer;
    // The common name, which VideoHeader::Read compares with its accepted codecs and, for
    // pictures, puts into VideoInfo.
    std::string_view Name;
};
constexpr std::array MatroskaPictures{CodecName{"V_VP8", "vp8"}, CodecName{"V_VP9", "vp9"},
                                      CodecName{"V_MPEG4/ISO/AVC", "h264"}};
constexpr std::array MatroskaSounds{CodecName{"A_VORBIS", "vorbis"}, CodecName{"A_OPUS", "opus"},
                                    CodecName{"A_AAC", "aac"}};
// MP4 has two tags for H.264, which differ in where the stream's parameters are kept; both map to
// the same name.
constexpr std::array Mp4Pictures{CodecName{"avc1", "h264"}, CodecName{"avc3", "h264"}, CodecName{"vp08", "vp8"},
                                 CodecName{"vp09", "vp9"}};
constexpr std::array Mp4Sounds{CodecName{"mp4a", "aac"}, CodecName{"Opus", "opus"}};

// Gives the common name, or an empty view when the codec is not in the table. Callers then keep
// the container's own name, so that the refusal can show it.
template <std::size_t N>
std::string_view NameOf(const std::array<CodecName, N>& names, std::string_view inContainer) {
    for (const CodecName& name : names) {
        // Matroska's AAC ids carry a profile after the name ("A_AAC/MPEG4/LC").
        if (inContainer == name.InContainer ||
            (name.InContainer == "A_AAC" && inContainer.starts_with("A_AAC/"))) {
            return name.Name;
        }
    }
    return {};
}

// Random access to the file, every read checked against its size.
class File {
public:
    // Asks for the size with an error code, so a missing file makes IsOpen false instead of
    // throwing.
    explicit File(const std::filesystem::path& path) : _in(path, std::ios::binary) {
        std::error_code ec;
        _size = std::filesystem::file_size(path, ec);
        _isOpen = _in.is_open() && !ec;
    }

    bool IsOpen() const { return _isOpen; }
    std::uint64_t Size() const { return _size; }

    // Up to `count` bytes at `at` (fewer at the end of the file).
    std::vector<std::uint8_t> Read(std::uint64_t at, std::uint64_t count) {
        // Also keeps the subtraction below from wrapping around when `at` lies past the end.
        if (at >= _size) {
            return {};
        }
        // The smaller of the two limits the memory: a huge `count` cannot ask for more than the
        // file holds.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(count, _size - at)));
        // A read that once hit the end leaves the stream in a failed state, in which the next read
        // would do nothing.
        _in.clear();
        _in.seekg(static_cast<std::streamoff>(at));
        _in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // The file may give less than its size promised. The result is then shortened, and callers
        // that need the whole part compare sizes.
        if (_in.gcount() != static_cast<std::streamsize>(bytes.size())) {
            bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, _in.gcount())));
        }
        return bytes;
    }

private:
    std::ifstream _in;
    std::uint64_t _size = 0;
    bool _isOpen = false;
};

// Reads the bytes as one number, highest first: 01 02 gives 258, no bytes give 0. Beyond eight
// bytes the top ones would be shifted out, so callers cut longer values down first.
std::uint64_t BigEndian(std::span<const std::uint8_t> bytes) {
    std::uint64_t value = 0;
    for (const std::uint8_t byte : bytes) {
        value = (value << 8) | byte;
    }
    return value;
}

// What was found, in either container.
struct Found {
    bool HasPicture = false;
    // The common name for a known codec, otherwise what the container calls it, possibly empty.
    std::string PictureCodec;
    std::string SoundCodec;
    bool HasSound = false;
    // Kept at the full width of the file's numbers; VideoHeader::Read limits them before they
    // become int.
    std::uint64_t Width = 0;
    std::uint64_t Height = 0;
    double Duration = 0.0;
    // Stays 0 when the file does not give a rate; unlike VideoDecoder's own reading, no default is
    // put in.
    double FramesPerSecond = 0.0;
};

// ---- WebM / Matroska: EBML elements, each an id and a size in variable-length form.

constexpr std::uint32_t EbmlHeaderId = 0x1A45DFA3;
// Ids are written with their length marker, as ReadVarInt returns them: 0x42 starts with one zero
// bit, so this id is two bytes long.
constexpr std::uint32_t DocTypeId = 0x4282;
constexpr std::uint32_t SegmentId = 0x18538067;
constexpr std::uint32_t InfoId = 0x1549A966;
constexpr std::uint32_t TimecodeScaleId = 0x2AD7B1;
constexpr std::uint32_t DurationId = 0x4489;
constexpr std::uint32_t TracksId = 0x1654AE6B;
constexpr std::uint32_t TrackEntryId = 0xAE;
constexpr std::uint32_t TrackTypeId = 0x83;
constexpr std::uint32_t CodecId = 0x86;
constexpr std::uint32_t DefaultDurationId = 0x23E383;
constexpr std::uint32_t VideoId = 0xE0;
constexpr std::uint32_t PixelWidthId = 0xB0;
constexpr std::uint32_t PixelHeightId = 0xBA;
constexpr std::uint32_t ClusterId = 0x1F43B675;
// Cannot be mistaken for a real size, because the longest form, eight bytes, carries only 56 bits
// of value.
constexpr std::uint64_t UnknownSize = ~std::uint64_t{0};

struct Element {
    std::uint32_t Id = 0;
    std::uint64_t Size = 0;  // UnknownSize when the element runs to its parent's end
    // Bytes taken by id and size together; the body starts this far after the element's start.
    std::size_t HeaderLength = 0;
};

// A variable-length number: its length from the leading zeros of the first byte. Ids keep their
// length marker, sizes drop it; a size of all ones means "unknown".
std::optional<std::pair<std::uint64_t, std::size_t>> ReadVarInt(std::span<const std::uint8_t> bytes, bool isId) {
    // A first byte of zero would mean a length of more than eight bytes, which is not accepted.
    if (bytes.empty() || bytes[0] == 0) {
        return std::nullopt;
    }
    // 0x1A is 00011010 in binary: three leading zeros, so four bytes in all. 0x81 has none, so the
    // number is that single byte.
    const std::size_t length = static_cast<std::size_t>(std::countl_zero(bytes[0])) + 1;
    // Ids of up to four bytes fit the 32-bit Id; a longer one would lose its top when cast.
    if (length > bytes.size() || (isId && length > 4)) {
        return std::nullopt;
    }
    // For a size the marker bit is masked off: 40 02 has length 2, 0x40 & 0x3F leaves 0, and the
    // next byte makes the value 2. 0x81 gives 1.
    std::uint64_t value = isId ? bytes[0] : (bytes[0] & (0xFFu >> length));
    // Compares the value bits of the first byte with all ones; the loop does the same for the
    // rest. Both FF and 7F FF end up as UnknownSize.
    bool isAllOnes = value == (0xFFu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        value = (value << 8) | bytes[i];
        isAllOnes = isAllOnes && bytes[i] == 0xFF;
    }
    if (!isId && isAllOnes) {
        value = UnknownSize;
    }
    return std::pair{value, length};
}

// Reads an element's id and size, not its body. Four bytes of id and eight of size are the most it
// needs, which is why ReadMatroska fetches 12 bytes at a time.
std::optional<Element> ReadElement(std::span<const std::uint8_t> bytes) {
    const auto id = ReadVarInt(bytes, true);
    if (!id) {
        return std::nullopt;
    }
    const auto size = ReadVarInt(bytes.subspan(id->second), false);
    if (!size) {
        return std::nullopt;
    }
    return Element{static_cast<std::uint32_t>(id->first), size->first, id->second + size->second};
}

// Calls `visit(id, body)` for each element of a body read whole; false when one is malformed or
// reaches past it.
template <typename Visit>
bool ForEachElement(std::span<const std::uint8_t> body, Visit visit) {
    std::size_t at = 0;
    while (at < body.size()) {
        const auto element = ReadElement(body.subspan(at));
        // The subtraction cannot wrap, because the header was read from these same bytes. An
        // unknown size is refused, since the next element could not be found.
        if (!element || element->Size == UnknownSize || element->Size > body.size() - at - element->HeaderLength) {
            return false;
        }
        if (!visit(element->Id, body.subspan(at + element->HeaderLength, static_cast<std::size_t>(element->Size)))) {
            return false;
        }
        // A header is at least two bytes, so the walk moves on even over an empty element and must
        // end.
        at += element->HeaderLength + static_cast<std::size_t>(element->Size);
    }
    return true;
}

// Matroska stores floats in 4 or 8 bytes, highest first. Any other length gives 0, and a duration
// of 0 is refused in the end.
double FloatOf(std::span<const std::uint8_t> body) {
    if (body.size() == 4) {
        return static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(BigEndian(body))));
    }
    if (body.size() == 8) {
        return std::bit_cast<double>(BigEndian(body));
    }
    return 0.0;
}

// Reads one track entry. The values are gathered in locals first, because elements may come in any
// order and the track's type may be known only at the end. Returns false for a malformed entry;
// tracks that are neither picture nor sound are passed over.
bool ReadTrack(std::span<const std::uint8_t> body, Found& found) {
    std::uint64_t type = 0;
    std::string codec;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t frameNanoseconds = 0;
    const bool isWellFormed = ForEachElement(body, [&](std::uint32_t id, std::span<const std::uint8_t> value) {
        switch (id) {
            case TrackTypeId: type = BigEndian(value.first(std::min<std::size_t>(value.size(), 8))); break;
            // Strings may be padded with zero bytes, which would break the comparison in NameOf,
            // so the text ends at the first one.
            case CodecId: codec.assign(value.begin(), std::find(value.begin(), value.end(), std::uint8_t{0})); break;
            case DefaultDurationId: frameNanoseconds = BigEndian(value.first(std::min<std::size_t>(value.size(), 8))); break;
            case VideoId:
                return ForEachElement(value, [&](std::uint32_t videoId, std::span<const std::uint8_t> number) {
                    const auto digits = number.first(std::min<std::size_t>(number.size(), 8));
                    if (videoId == PixelWidthId) {
                        width = BigEndian(digits);
                    } else if (videoId == PixelHeightId) {
                        height = BigEndian(digits);
                    }
                    return true;
                });
            default: break;
        }
        return true;
    });
    if (!isWellFormed) {
        return false;
    }
    // Type 1 is a picture track, 2 a sound track. The first of each kind counts and later ones are
    // ignored.
    if (type == 1 && !found.HasPicture) {
        found.HasPicture = true;
        found.PictureCodec = NameOf(MatroskaPictures, codec).empty() ? codec : std::string(NameOf(MatroskaPictures, codec));
        found.Width = width;
        found.Height = height;
        // The file gives the time per picture: 40,000,000 ns makes 1e9 / 40,000,000 = 25 pictures
        // a second.
        found.FramesPerSecond = frameNanoseconds > 0 ? 1e9 / static_cast<double>(frameNanoseconds) : 0.0;
    } else if (type == 2 && !found.HasSound) {
        found.HasSound = true;
        found.SoundCodec = NameOf(MatroskaSounds, codec).empty() ? codec : std::string(NameOf(MatroskaSounds, codec));
    }
    return true;
}

// Reads the EBML header, then the segment behind it, and walks the segment's children until both
// the information and the track list were seen. Clusters, which hold the pictures and sound, are
// stepped over unread. On false, `error` holds the reason.
bool ReadMatroska(File& file, const std::string& name, Found& found, std::string& error) {
    const auto cutOff = [&] {
        error = name + " is cut off before its end";
        return false;
    };
    const auto malformed = [&](std::string_view what) {
        error = name + ": its " + std::string(what) + " cannot be read";
        return false;
    };
    const std::vector<std::uint8_t> start = file.Read(0, 12);
    const auto header = ReadElement(start);
    // The id was already matched by VideoHeader::Read. The limit on the size keeps a damaged
    // header from loading a large part of the file.
    if (!header || header->Size == UnknownSize || header->Size > 4096) {
        return malformed("header");
    }
    const std::vector<std::uint8_t> headerBody = file.Read(header->HeaderLength, header->Size);
    if (headerBody.size() != header->Size) {
        return cutOff();
    }
    std::string docType;
    if (!ForEachElement(headerBody, [&](std::uint32_t id, std::span<const std::uint8_t> value) {
            if (id == DocTypeId) {
                docType.assign(value.begin(), std::find(value.begin(), value.end(), std::uint8_t{0}));
            }
            return true;
        })) {
        return malformed("header");
    }
    // The same header form is used for other kinds of files, so the document type decides.
    if (docType != "webm" && docType != "matroska") {
        error = name + " is a " + (docType.empty() ? std::string("Matroska-like") : docType) + " file, not a WebM video";
        return false;
    }

    std::uint64_t at = header->HeaderLength + header->Size;
    const std::vector<std::uint8_t> segmentStart = file.Read(at, 12);
    const auto segment = ReadElement(segmentStart);
    if (!segment || segment->Id != SegmentId) {
        // Fewer than 12 bytes left here means that the file ends early; otherwise something else
        // stands where the segment should be.
        return segmentStart.size() < 12 ? cutOff() : malformed("segment");
    }
    at += segment->HeaderLength;
    std::uint64_t end = file.Size();
    if (segment->Size != UnknownSize) {
        // Finds a file that was only partly copied, even though its headers at the front are
        // whole. `at` is within the file, as the segment's header was just read from before it.
        if (segment->Size > file.Size() - at) {
            return cutOff();
        }
        end = at + segment->Size;
    }
    double durationTicks = 0.0;
    // Nanoseconds per tick, and the format's default when the element is left out: one tick is
    // then a millisecond.
    std::uint64_t timecodeScale = 1'000'000;
    bool hasInfo = false;
    bool hasTracks = false;
    // Stops as soon as both parts are known, whichever came first, so the rest of a long file is
    // not touched.
    while (at < end && !(hasInfo && hasTracks)) {
        const std::vector<std::uint8_t> childStart = file.Read(at, 12);
        const auto child = ReadElement(childStart);
        if (!child) {
            return childStart.size() < 12 && at + childStart.size() >= file.Size() ? cutOff() : malformed("segment");
        }
        if (child->Size == UnknownSize) {
            // A cluster of unknown size runs to the end; what it leads to is not read.
            if (child->Id == ClusterId) {
                break;
            }
            return malformed("segment");
        }
        const std::uint64_t bodyAt = at + child->HeaderLength;
        // The first test guards the second: with `bodyAt` past `end` the subtraction would wrap to
        // a huge number and let any size through.
        if (bodyAt > end || child->Size > end - bodyAt) {
            return cutOff();
        }
        if (child->Id == InfoId || child->Id == TracksId) {
            // Checked before the read, because the whole body is loaded into memory.
            if (child->Size > MaxHeaderBytes) {
                return malformed(child->Id == InfoId ? "information" : "track list");
            }
            const std::vector<std::uint8_t> body = file.Read(bodyAt, child->Size);
            if (body.size() != child->Size) {
                return cutOff();
            }
            if (child->Id == InfoId) {
                hasInfo = true;
                if (!ForEachElement(body, [&](std::uint32_t id, std::span<const std::uint8_t> value) {
                        if (id == TimecodeScaleId) {
                            timecodeScale = BigEndian(value.first(std::min<std::size_t>(value.size(), 8)));
                        } else if (id == DurationId) {
                            durationTicks = FloatOf(value);
                        }
                        return true;
                    })) {
                    return malformed("information");
                }
            } else {
                hasTracks = true;
                if (!ForEachElement(body, [&](std::uint32_t id, std::span<const std::uint8_t> value) {
                        // Other elements in the list count as read; a track that is malformed
                        // stops the walk and refuses the file.
                        return id != TrackEntryId || ReadTrack(value, found);
                    })) {
                    return malformed("track list");
                }
            }
        }
        at = bodyAt + child->Size;
    }
    // Worked out after the loop, since the scale may come after the duration: 15000 ticks of
    // 1,000,000 ns make 15 s.
    found.Duration = durationTicks * static_cast<double>(timecodeScale) / 1e9;
    return true;
}

// ---- MP4: boxes, each a 32-bit size (1: a 64-bit one follows; 0: to the end) and a type.

struct Box {
    std::array<char, 4> Type{};
    // Includes the header, unlike Element::Size, which covers the body alone.
    std::uint64_t Size = 0;
    std::size_t HeaderLength = 0;

    bool Is(std::string_view type) const { return std::string_view(Type.data(), 4) == type; }
};

// Reads a box header. `room` is what is left of the parent or file and becomes the size of a box
// that says it runs to the end. Callers still have to compare the size with the room, as `bytes`
// may hold only the start of the box.
std::optional<Box> ReadBox(std::span<const std::uint8_t> bytes, std::uint64_t room) {
    if (bytes.size() < 8) {
        return std::nullopt;
    }
    Box box;
    std::memcpy(box.Type.data(), bytes.data() + 4, 4);
    box.Size = BigEndian(bytes.first(4));
    box.HeaderLength = 8;
    // The long form: the real size follows the type, so the header is 16 bytes instead of 8.
    if (box.Size == 1) {
        if (bytes.size() < 16) {
            return std::nullopt;
        }
        box.Size = BigEndian(bytes.subspan(8, 8));
        box.HeaderLength = 16;
    } else if (box.Size == 0) {
        box.Size = room;
    }
    // A size of 4, say, could not even hold the header; the body length would wrap below zero and
    // the walk would go wrong.
    if (box.Size < box.HeaderLength) {
        return std::nullopt;
    }
    return box;
}

// Calls `visit(box, inside)` for each box of a body held in memory, where `inside` leaves out the
// box's header. False when a box is malformed, reaches past the body, or the visitor returns
// false.
template <typename Visit>
bool ForEachBox(std::span<const std::uint8_t> body, Visit visit) {
    std::size_t at = 0;
    while (at < body.size()) {
        const auto box = ReadBox(body.subspan(at), body.size() - at);
        if (!box || box->Size > body.size() - at) {
            return false;
        }
        const auto inside = body.subspan(at + box->HeaderLength, static_cast<std::size_t>(box->Size) - box->HeaderLength);
        if (!visit(*box, inside)) {
            return false;
        }
        at += static_cast<std::size_t>(box->Size);
    }
    return true;
}

// The timescale and duration of a movie or media header (version 0: 32-bit times, 1: 64-bit).
std::optional<std::pair<std::uint64_t, std::uint64_t>> TimesOf(std::span<const std::uint8_t> body) {
    if (body.empty()) {
        return std::nullopt;
    }
    if (body[0] == 1) {
        // Version 1 has 4 bytes of version and flags and two 8-byte dates first, so the timescale
        // is at 4 + 8 + 8 = 20 and the duration at 24.
        return body.size() < 32 ? std::nullopt : std::optional(std::pair{BigEndian(body.subspan(20, 4)), BigEndian(body.subspan(24, 8))});
    }
    // Version 0 has 4-byte dates: the timescale is at 4 + 4 + 4 = 12, the duration at 16.
    return body.size() < 20 ? std::nullopt : std::optional(std::pair{BigEndian(body.subspan(12, 4)), BigEndian(body.subspan(16, 4))});
}

struct Mp4Track {
    // Four letters for the kind of track: "vide" for pictures, "soun" for sound.
    std::string Handler;
    std::string Format;
    std::uint64_t Width = 0;
    std::uint64_t Height = 0;
    std::uint64_t Timescale = 0;
    // In units of 1 / Timescale seconds.
    std::uint64_t Duration = 0;
    // For a picture track the number of pictures, from which ReadMp4 works out the rate.
    std::uint64_t Samples = 0;
};

// Takes the codec tag, the picture size and the sample count from a track's sample table. Handler
// must be set already, as the size fields are read for "vide" tracks only.
bool ReadSampleTable(std::span<const std::uint8_t> body, Mp4Track& track) {
    return ForEachBox(body, [&](const Box& box, std::span<const std::uint8_t> inside) {
        if (box.Is("stsd")) {
            // Version and flags, the entry count, then the first entry: a box named by its format.
            if (inside.size() < 8) {
                return false;
            }
            const auto entry = ReadBox(inside.subspan(8), inside.size() - 8);
            // Only the first entry is looked at. It has to lie inside the box, which also makes
            // the slice below valid.
            if (!entry || entry->Size > inside.size() - 8) {
                return false;
            }
            track.Format.assign(entry->Type.begin(), entry->Type.end());
            // A visual entry: 8 bytes of sample entry, 16 reserved, then width and height.
            const auto fields = inside.subspan(8 + entry->HeaderLength);
            if (track.Handler == "vide" && fields.size() >= 28) {
                track.Width = BigEndian(fields.subspan(24, 2));
                track.Height = BigEndian(fields.subspan(26, 2));
            }
        } else if (box.Is("stsz") && inside.size() >= 12) {
            // The count stands behind the version and flags and a common sample size, four bytes
            // each.
            track.Samples = BigEndian(inside.subspan(8, 4));
        }
        return true;
    });
}

// Goes down from the track through its media box to the sample table. The media box is walked
// twice, so the result does not depend on the order of its children.
bool ReadMp4Track(std::span<const std::uint8_t> body, Mp4Track& track) {
    return ForEachBox(body, [&](const Box& box, std::span<const std::uint8_t> inside) {
        if (!box.Is("mdia")) {
            return true;
        }
        // The handler first: the sample table is read knowing what kind of track it describes.
        if (!ForEachBox(inside, [&](const Box& part, std::span<const std::uint8_t> partBody) {
                if (part.Is("hdlr") && partBody.size() >= 12) {
                    // The handler's four letters follow 4 bytes of version and flags and 4
                    // reserved ones.
                    track.Handler.assign(partBody.begin() + 8, partBody.begin() + 12);
                } else if (part.Is("mdhd")) {
                    const auto times = TimesOf(partBody);
                    if (!times) {
                        return false;
                    }
                    std::tie(track.Timescale, track.Duration) = *times;
                }
                return true;
            })) {
            return false;
        }
        return ForEachBox(inside, [&](const Box& part, std::span<const std::uint8_t> partBody) {
            if (!part.Is("minf")) {
                return true;
            }
            return ForEachBox(partBody, [&](const Box& info, std::span<const std::uint8_t> infoBody) {
                return !info.Is("stbl") || ReadSampleTable(infoBody, track);
            });
        });
    });
}

// Walks the top-level boxes to the end of the file and reads the movie box on the way. The walk
// does not stop there, because that box may stand before or after the media data and a cut-off
// file shows only when a later box reaches past the end.
bool ReadMp4(File& file, const std::string& name, Found& found, std::string& error) {
    std::uint64_t at = 0;
    bool isFirst = true;
    bool hasMovie = false;
    while (at < file.Size()) {
        // 16 bytes cover the longest box header; the body is fetched only for the movie box.
        const std::vector<std::uint8_t> start = file.Read(at, 16);
        const auto box = ReadBox(start, file.Size() - at);
        if (!box) {
            error = start.size() < 16 && isFirst ? name + " is not a WebM or MP4 video" : name + " is cut off before its end";
            return false;
        }
        if (isFirst && !box->Is("ftyp")) {
            error = name + " is not a WebM or MP4 video";
            return false;
        }
        isFirst = false;
        if (box->Size > file.Size() - at) {
            error = name + " is cut off before its end";
            return false;
        }
        if (box->Is("moov")) {
            // Tested before the read, which loads the whole box into memory.
            if (box->Size > MaxHeaderBytes) {
                error = name + ": its movie header is larger than a house ad's";
                return false;
            }
            const std::vector<std::uint8_t> body = file.Read(at + box->HeaderLength, box->Size - box->HeaderLength);
            std::uint64_t movieTimescale = 0;
            std::uint64_t movieDuration = 0;
            Mp4Track picture;
            const bool isWellFormed = ForEachBox(body, [&](const Box& child, std::span<const std::uint8_t> inside) {
                if (child.Is("mvhd")) {
                    const auto times = TimesOf(inside);
                    if (!times) {
                        return false;
                    }
                    std::tie(movieTimescale, movieDuration) = *times;
                } else if (child.Is("trak")) {
                    Mp4Track track;
                    if (!ReadMp4Track(inside, track)) {
                        return false;
                    }
                    // As in ReadTrack, the first track of each kind is the one described.
                    if (track.Handler == "vide" && !found.HasPicture) {
                        found.HasPicture = true;
                        picture = track;
                    } else if (track.Handler == "soun" && !found.HasSound) {
                        found.HasSound = true;
                        found.SoundCodec = NameOf(Mp4Sounds, track.Format).empty() ? track.Format
                                                                                   : std::string(NameOf(Mp4Sounds, track.Format));
                    }
                }
                return true;
            });
            if (!isWellFormed) {
                error = name + ": its movie header cannot be read";
                return false;
            }
            hasMovie = true;
            // Done after the walk over the children, because the movie header's times may come
            // after the tracks.
            if (found.HasPicture) {
                found.PictureCodec = NameOf(Mp4Pictures, picture.Format).empty()
                                         ? picture.Format
                                         : std::string(NameOf(Mp4Pictures, picture.Format));
                found.Width = picture.Width;
                found.Height = picture.Height;
                // The picture track's own length goes first, since the movie's may be stretched by
                // longer sound. 230400 units at 15360 a second are 15 s.
                if (picture.Timescale > 0 && picture.Duration > 0) {
                    found.Duration = static_cast<double>(picture.Duration) / static_cast<double>(picture.Timescale);
                } else if (movieTimescale > 0) {
                    found.Duration = static_cast<double>(movieDuration) / static_cast<double>(movieTimescale);
                }
                // An average: 450 pictures in 15 s give 30 a second. The test avoids dividing by
                // zero for a file without a length.
                found.FramesPerSecond = found.Duration > 0.0 ? static_cast<double>(picture.Samples) / found.Duration : 0.0;
            }
        }
        at += box->Size;
    }
    if (!hasMovie) {
        error = name + " has no movie header";
        return false;
    }
    return true;
}

}  // namespace

// Gives the facts of a playable video, or nothing with the reason in `error`. It does not show
// that the pictures can be decoded; VideoDecoder::Probe tests that.
std::optional<VideoInfo> VideoHeader::Read(const std::filesystem::path& path, std::string& error) {
    const std::string name = path.filename().string();
    File file(path);
    if (!file.IsOpen()) {
        error = "cannot open " + name;
        return std::nullopt;
    }
    const std::vector<std::uint8_t> magic = file.Read(0, 8);
    Found found;
    // The EBML id is the file's first four bytes. An MP4 begins with a box size, so its mark,
    // "ftyp", is found at byte 4.
    if (magic.size() >= 4 && BigEndian(std::span(magic).first(4)) == EbmlHeaderId) {
        if (!ReadMatroska(file, name, found, error)) {
            return std::nullopt;
        }
    } else if (magic.size() >= 8 && std::string_view(reinterpret_cast<const char*>(magic.data()) + 4, 4) == "ftyp") {
        if (!ReadMp4(file, name, found, error)) {
            return std::nullopt;
        }
    } else {
        error = name + " is not a WebM or MP4 video";
        return std::nullopt;
    }

    if (!found.HasPicture) {
        error = name + " has no picture";
        return std::nullopt;
    }
    // A codec unknown to the tables has kept the container's name, so it matches none of these and
    // is named in the message.
    if (found.PictureCodec != "vp8" && found.PictureCodec != "vp9" && found.PictureCodec != "h264") {
        error = name + ": its pictures are in " + (found.PictureCodec.empty() ? "an unnamed codec" : found.PictureCodec) +
                ", which the player does not decode";
        return std::nullopt;
    }
    // Sound is optional, but a track the player cannot decode refuses the whole video.
    if (found.HasSound && found.SoundCodec != "vorbis" && found.SoundCodec != "opus" && found.SoundCodec != "aac") {
        error = name + ": its sound is in " + (found.SoundCodec.empty() ? "an unnamed codec" : found.SoundCodec) +
                ", which the player does not decode";
        return std::nullopt;
    }
    VideoInfo info;
    // Limited before the cast: a width of 2^32 + 640 would otherwise come out as 640 and pass.
    // 2^30 fits an int and is still far above MaxDimension, so it is refused below.
    info.Width = static_cast<int>(std::min<std::uint64_t>(found.Width, 1u << 30));
    info.Height = static_cast<int>(std::min<std::uint64_t>(found.Height, 1u << 30));
    info.Duration = found.Duration;
    info.FramesPerSecond = found.FramesPerSecond;
    info.HasSound = found.HasSound;
    info.Codec = found.PictureCodec;
    if (info.Width <= 0 || info.Height <= 0 || info.Width > VideoDecoder::MaxDimension ||
        info.Height > VideoDecoder::MaxDimension) {
        error = name + ": a picture of " + std::to_string(info.Width) + " x " + std::to_string(info.Height) +
                " is outside what the player shows";
        return std::nullopt;
    }
    // The negated form also catches a length that is not a number, which a Matroska float can
    // hold.
    if (!(info.Duration > 0.0) || info.Duration > VideoDecoder::MaxDuration) {
        error = name + ": a length of " + std::to_string(info.Duration) + " s is outside 0.." +
                std::to_string(static_cast<int>(VideoDecoder::MaxDuration)) + " s";
        return std::nullopt;
    }
    return info;
}

}  // namespace orvia
