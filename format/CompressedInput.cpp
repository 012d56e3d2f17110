#include "format/CompressedInput.h"

#include "common/Errors.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace tessaly {

namespace {

// The text comes in pieces of this size: a piece is handed to the reader
// as soon as it is full.
constexpr std::size_t PIECE = 1 << 20;

struct Magic {
    std::string_view bytes;
    const char* name;     // of the compression, for the refusal
    const char* command;  // that decompresses it
};

const Magic OTHERS[] = {
    {"BZh", "bzip2", "bunzip2 -k"},
    {std::string_view("\xfd" "7zXZ\x00", 6), "xz", "unxz -k"},
    {"\x28\xb5\x2f\xfd", "zstd", "unzstd"},
};

} // namespace

GzipText::GzipText(std::string packed) : packed_(std::move(packed)), worker_([this] { decompress(); })
{
    setg(nullptr, nullptr, nullptr);
}

GzipText::~GzipText()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    worker_.join();
}

void GzipText::decompress()
{
    z_stream stream{};
    std::optional<std::string> problem;
    // 15 + 16: a window of 32 KiB, with gzip's header and trailer.
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        problem = "cannot be decompressed: zlib has no memory";
    char* out = nullptr;
    std::size_t room = 0;  // at the end of the last piece
    std::size_t in = 0;
    while (!problem) {
        if (room == 0) {
            // Not zeroed: zlib writes it before anyone reads it.
            std::unique_ptr<char[]> piece(new char[PIECE]);
            out = piece.get();
            room = PIECE;
            const std::lock_guard<std::mutex> lock(mutex_);
            pieces_.push_back(std::move(piece));
        }
        stream.next_in = reinterpret_cast<Bytef*>(packed_.data() + in);
        stream.avail_in = static_cast<uInt>(std::min<std::size_t>(packed_.size() - in, UINT_MAX));
        stream.next_out = reinterpret_cast<Bytef*>(out);
        stream.avail_out = static_cast<uInt>(room);
        const int result = inflate(&stream, Z_NO_FLUSH);
        const std::size_t made = room - stream.avail_out;
        out += made;
        room -= made;
        in = static_cast<std::size_t>(reinterpret_cast<const char*>(stream.next_in) - packed_.data());
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
                break;
            made_ += made;
        }
        madeMore_.notify_all();
        if (result == Z_STREAM_END) {
            // Another member may follow; zeros after the last pad a block.
            if (std::all_of(packed_.begin() + static_cast<std::ptrdiff_t>(in), packed_.end(),
                            [](char c) { return c == 0; }))
                break;
            inflateReset(&stream);
        } else if (result == Z_BUF_ERROR && in == packed_.size()) {
            problem = "are cut short after byte " + std::to_string(in);
        } else if (result != Z_OK && result != Z_BUF_ERROR) {
            problem = "are damaged before byte " + std::to_string(in + 1);
        }
    }
    inflateEnd(&stream);
    const std::lock_guard<std::mutex> lock(mutex_);
    problem_ = problem;
    ended_ = true;
    madeMore_.notify_all();
}

std::optional<std::string> GzipText::problem()
{
    std::unique_lock<std::mutex> lock(mutex_);
    madeMore_.wait(lock, [this] { return ended_; });
    return problem_;
}

bool GzipText::moveTo(std::size_t position)
{
    std::unique_lock<std::mutex> lock(mutex_);
    madeMore_.wait(lock, [this, position] { return made_ > position || ended_; });
    if (position >= made_) {
        start_ = position;
        setg(nullptr, nullptr, nullptr);
        return false;
    }
    const std::size_t piece = position / PIECE;
    start_ = piece * PIECE;
    char* base = pieces_[piece].get();
    setg(base, base + (position - start_), base + (std::min(made_, start_ + PIECE) - start_));
    return true;
}

GzipText::int_type GzipText::underflow()
{
    return moveTo(position()) ? traits_type::to_int_type(*gptr()) : traits_type::eof();
}

GzipText::pos_type GzipText::seekoff(off_type offset, std::ios_base::seekdir from, std::ios_base::openmode which)
{
    if (from == std::ios_base::cur)
        return seekpos(pos_type(static_cast<off_type>(position()) + offset), which);
    if (from == std::ios_base::beg)
        return seekpos(pos_type(offset), which);
    return pos_type(off_type(-1));
}

GzipText::pos_type GzipText::seekpos(pos_type position, std::ios_base::openmode which)
{
    const off_type at = position;
    if (!(which & std::ios_base::in) || at < 0)
        return pos_type(off_type(-1));
    // The get area is found again at the next read.
    start_ = static_cast<std::size_t>(at);
    setg(nullptr, nullptr, nullptr);
    return position;
}

std::size_t GzipText::position() const
{
    return start_ + static_cast<std::size_t>(gptr() - eback());
}

std::optional<std::string> packedIfGzip(std::istream& in, const std::string& fileName)
{
    std::array<char, 6> first{};
    std::streambuf& buffer = *in.rdbuf();
    const std::streamsize got = buffer.sgetn(first.data(), static_cast<std::streamsize>(first.size()));
    const std::string_view start(first.data(), static_cast<std::size_t>(std::max<std::streamsize>(got, 0)));
    in.clear();
    in.seekg(0);
    for (const Magic& magic : OTHERS) {
        // bzip2's "BZh" is followed by its block size, a digit.
        if (start.substr(0, magic.bytes.size()) == magic.bytes &&
            (magic.bytes != "BZh" || (start.size() > 3 && start[3] >= '1' && start[3] <= '9')))
            throw DataFileError(fileName + " is compressed with " + magic.name + ", which tessaly does not read: " +
                                "decompress it first (" + magic.command + " " + fileName + ")");
    }
    if (start.substr(0, 2) != "\x1f\x8b")
        return std::nullopt;
    std::string packed;
    std::array<char, 1 << 16> chunk;
    for (std::streamsize read; (read = buffer.sgetn(chunk.data(), static_cast<std::streamsize>(chunk.size()))) > 0;)
        packed.append(chunk.data(), static_cast<std::size_t>(read));
    return packed;
}

} // namespace tessaly
