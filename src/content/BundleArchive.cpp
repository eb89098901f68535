/*
 * Reads and writes bundles as zip archives through libzip. Open and OpenBytes produce a libzip
 * handle and pass it to the private constructor, which lists the entry names once; ReadEntry then
 * copies single entries out under the lock. Write goes the other way: it checks the entries, packs
 * them into a memory buffer, reads that buffer back and puts it on disk through a temporary file.
 * Failures are reported as false or nullptr with a text in `error`. Much of the care goes into
 * libzip's ownership rule: a source belongs to the archive only after the call that takes it has
 * succeeded.
 */
#include "content/BundleArchive.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <system_error>

namespace orvia {

namespace {

// 2020-01-01 00:00:00 UTC: every entry carries this time, so packing the same content twice
// gives byte-identical bundles (the demo generator relies on it).
constexpr std::time_t FixedEntryTime = 1'577'836'800;

// Reads the whole content of a source libzip has written into.
bool ReadWhole(zip_source_t* source, std::vector<char>& bytes) {
    if (zip_source_open(source) < 0) {
        return false;
    }
    // The size is the position after seeking to the end. A failed step leaves size at -1, and
    // control still reaches the close below.
    bool ok = zip_source_seek(source, 0, SEEK_END) == 0;
    const zip_int64_t size = ok ? zip_source_tell(source) : -1;
    ok = size >= 0 && zip_source_seek(source, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size));
        std::size_t done = 0;
        while (ok && done < bytes.size()) {
            const zip_int64_t got = zip_source_read(source, bytes.data() + done, bytes.size() - done);
            // A read may deliver less than asked for, hence the loop. Zero bytes before the buffer
            // is full counts as a failure, while an empty source never enters the loop and
            // succeeds.
            ok = got > 0;
            done += ok ? static_cast<std::size_t>(got) : 0;
        }
    }
    zip_source_close(source);
    return ok;
}

std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // Copied into a string because the text belongs to `error` and goes with zip_error_fini.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

// Takes over `archive`, which the destructor releases. An entry whose name cannot be read is
// listed as "", so positions in the list still match libzip's indices.
BundleArchive::BundleArchive(std::filesystem::path path, zip* archive)
    : _path(std::move(path)), _archive(archive) {
    const zip_int64_t count = zip_get_num_entries(_archive, 0);
    _entryNames.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(_archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        _entryNames.emplace_back(name ? name : "");
    }
}

BundleArchive::~BundleArchive() {
    if (_archive) {
        // Discarding closes without writing anything. It runs before the members are destroyed, so
        // `_bytes` still backs an archive opened from memory.
        zip_discard(_archive);
    }
}

std::unique_ptr<BundleArchive> BundleArchive::Open(const std::filesystem::path& path, std::string& error) {
    std::error_code ec;
    // With an error code instead of an exception, a path that cannot be examined also ends as "no
    // such file".
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "no such file";
        return nullptr;
    }
    int code = 0;
    // ZIP_CHECKCONS adds libzip's stricter consistency checks, so an archive whose records
    // contradict each other is refused here rather than during a read.
    zip* archive = zip_open(path.string().c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        error = "not a readable zip archive (" + ZipErrorText(code) + ")";
        return nullptr;
    }
    return std::unique_ptr<BundleArchive>(new BundleArchive(path, archive));
}

std::unique_ptr<BundleArchive> BundleArchive::OpenBytes(std::string bytes, std::filesystem::path name,
                                                      std::string& error) {
    // The string sits behind a shared pointer so its characters keep their address when ownership
    // moves into the archive below; moving a short std::string itself could relocate them.
    auto held = std::make_shared<const std::string>(std::move(bytes));
    zip_error_t zipError;
    zip_error_init(&zipError);
    // The 0 tells libzip not to free the buffer, which `held` owns.
    zip_source_t* source = zip_source_buffer_create(held->data(), held->size(), 0, &zipError);
    if (!source) {
        error = std::string("not a readable zip archive (") + zip_error_strerror(&zipError) + ")";
        zip_error_fini(&zipError);
        return nullptr;
    }
    zip* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
    if (!archive) {
        error = std::string("not a readable zip archive (") + zip_error_strerror(&zipError) + ")";
        zip_error_fini(&zipError);
        // The failed open did not take the source, so it is still ours to free. After a successful
        // open the archive owns it.
        zip_source_free(source);
        return nullptr;
    }
    zip_error_fini(&zipError);
    std::unique_ptr<BundleArchive> opened(new BundleArchive(std::move(name), archive));
    opened->_bytes = std::move(held);
    return opened;
}

bool BundleArchive::IsSafeEntryName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name.front() == '/') {
        return false;
    }
    std::size_t start = 0;
    // The `<=` gives a trailing slash its own empty segment: for "a/" the second round starts at
    // 2, equal to the size, and the name is refused. For "a/b" start becomes 4 after "b", past the
    // size of 3, and the loop ends.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        const std::string_view segment = name.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") {
            return false;
        }
        for (const char c : segment) {
            // Where char is signed, the bytes of a UTF-8 letter are negative and would pass for
            // control characters without this cast.
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7f || c == '\\' || c == ':') {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

bool BundleArchive::HasEntry(std::string_view name) const {
    std::lock_guard lock(_mutex);
    // An exact, case-sensitive comparison over the whole list. An unsafe name can be found here
    // although ReadEntry refuses it.
    return std::find(_entryNames.begin(), _entryNames.end(), name) != _entryNames.end();
}

bool BundleArchive::ReadEntry(std::string_view name, std::vector<std::uint8_t>& data, std::string& error,
                              std::size_t maxBytes) const {
    // Cleared first and filled only at the end, so after a failure the caller holds no bytes,
    // neither old nor partial.
    data.clear();
    if (!IsSafeEntryName(name)) {
        error = "unsafe entry name \"" + std::string(name) + "\"";
        return false;
    }
    // Held for the whole read, because the libzip handle and its error text are shared state.
    // Reads from one archive therefore run one after another.
    std::lock_guard lock(_mutex);
    // libzip wants a NUL-terminated name, which a string_view does not promise.
    const std::string key(name);
    const zip_int64_t index = zip_name_locate(_archive, key.c_str(), ZIP_FL_ENC_GUESS);
    if (index < 0) {
        error = "no entry \"" + key + "\"";
        return false;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(_archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
        error = "entry \"" + key + "\" cannot be read: " + zip_strerror(_archive);
        return false;
    }
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > maxBytes) {
        error = "entry \"" + key + "\" is " + std::to_string(stat.size) + " bytes, more than the limit of " +
                std::to_string(maxBytes);
        return false;
    }
    zip_file_t* file = zip_fopen_index(_archive, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        error = "entry \"" + key + "\" cannot be opened: " + zip_strerror(_archive);
        return false;
    }
    // Read in chunks up to one byte past the limit: the recorded size may lie.
    std::vector<std::uint8_t> buffer;
    // The check above keeps a recorded size within `maxBytes`, so a false one cannot reserve more
    // than the limit.
    buffer.reserve((stat.valid & ZIP_STAT_SIZE) ? static_cast<std::size_t>(stat.size) : 0);
    std::uint8_t chunk[64 * 1024];
    bool ok = true;
    while (true) {
        const zip_int64_t got = zip_fread(file, chunk, sizeof(chunk));
        if (got < 0) {
            error = "entry \"" + key + "\" is damaged: " + zip_file_strerror(file);
            ok = false;
            break;
        }
        if (got == 0) {
            break;
        }
        // Checked before the chunk is added, so the buffer never grows past the limit. An entry of
        // exactly `maxBytes` passes.
        if (buffer.size() + static_cast<std::size_t>(got) > maxBytes) {
            error = "entry \"" + key + "\" is larger than the limit of " + std::to_string(maxBytes) + " bytes";
            ok = false;
            break;
        }
        buffer.insert(buffer.end(), chunk, chunk + got);
    }
    zip_fclose(file);
    if (ok) {
        data = std::move(buffer);
    }
    return ok;
}

bool BundleArchive::Write(const std::filesystem::path& path, const std::vector<BundleEntry>& entries,
                          std::string& error) {
    if (entries.empty()) {
        // libzip writes no file at all for an archive without entries.
        error = "a bundle needs at least one entry";
        return false;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!IsSafeEntryName(entries[i].Name)) {
            error = "unsafe entry name \"" + entries[i].Name + "\"";
            return false;
        }
        // Compares with the earlier entries only, so a repeated name is reported at its second
        // place.
        for (std::size_t j = 0; j < i; ++j) {
            if (entries[j].Name == entries[i].Name) {
                error = "entry \"" + entries[i].Name + "\" is given twice";
                return false;
            }
        }
    }
    // The archive is built in memory and written in one go: libzip's own file handling (its
    // existence check and its temporary file beside the target) then never takes part.
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* sink = zip_source_buffer_create(nullptr, 0, 0, &zipError);
    if (!sink) {
        error = std::string("cannot start an archive: ") + zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        return false;
    }
    // ZIP_TRUNCATE starts from an empty archive whatever the source holds.
    zip* archive = zip_open_from_source(sink, ZIP_TRUNCATE, &zipError);
    if (!archive) {
        error = std::string("cannot start an archive: ") + zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        zip_source_free(sink);
        return false;
    }
    zip_error_fini(&zipError);
    // Kept past zip_close (or zip_discard), which would otherwise free it with the archive.
    zip_source_keep(sink);
    for (const BundleEntry& entry : entries) {
        // The buffer is not copied by libzip: it stays owned by `entries` until zip_close.
        zip_source_t* source = zip_source_buffer(archive, entry.Data.data(), entry.Data.size(), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, entry.Name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // A source that was not added still belongs to us. Discarding the archive then drops
            // its reference to `sink`, and the free after it drops the one kept above.
            if (source) {
                zip_source_free(source);
            }
            error = "cannot add \"" + entry.Name + "\": " + zip_strerror(archive);
            zip_discard(archive);
            zip_source_free(sink);
            return false;
        }
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), FixedEntryTime, 0);
        // Images are already compressed; deflating them again only costs time when reading.
        const bool isCompressed = entry.Name.ends_with(".png") || entry.Name.ends_with(".jpg") ||
                                  entry.Name.ends_with(".jpeg");
        // The endings are matched case-sensitively; an image named ".PNG" is deflated, which costs
        // time but reads back the same.
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 isCompressed ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // The packing happens here, so `entries` must stay unchanged until this returns. A failed
    // close leaves the archive open, and it has to be discarded.
    if (zip_close(archive) != 0) {
        error = std::string("cannot pack the archive: ") + zip_strerror(archive);
        zip_discard(archive);
        zip_source_free(sink);
        return false;
    }
    std::vector<char> bytes;
    const bool isRead = ReadWhole(sink, bytes);
    zip_source_free(sink);
    if (!isRead) {
        error = "cannot read the packed archive back";
        return false;
    }

    std::error_code ec;
    if (path.has_parent_path()) {
        // A failure here is not reported on its own; it shows when the temporary file cannot be
        // created.
        std::filesystem::create_directories(path.parent_path(), ec);
    }
    std::filesystem::path temporary = path;
    // Appended without a separator, so "a.zip" becomes "a.zip.partial" in the same folder, and the
    // rename stays within one file system.
    temporary += ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot create \"" + temporary.string() + "\": " + std::generic_category().message(errno);
            return false;
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the stream, so a full disk may show only now; the state is tested after
        // it for that reason.
        out.close();
        if (!out) {
            error = "cannot write \"" + temporary.string() + "\": " + std::generic_category().message(errno);
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        // The message is taken before the clean-up, which overwrites `ec`.
        error = "cannot move the bundle into place: " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace orvia
