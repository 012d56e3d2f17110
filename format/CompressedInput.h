#pragma once

#include <condition_variable>
#include <deque>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <streambuf>
#include <string>
#include <thread>

namespace tessaly {

// The text of a gzip file (members one after another are one text), read
// as a stream while a thread of its own decompresses it, so that reading
// and decompressing overlap. The text is kept as it comes, in pieces that
// never move, so the stream can go back to any place it has passed, as the
// readers' second looks do.
class GzipText : public std::streambuf {
public:
    // Takes the whole compressed file.
    explicit GzipText(std::string packed);
    ~GzipText() override;
    GzipText(const GzipText&) = delete;
    GzipText& operator=(const GzipText&) = delete;

    // Waits for the end of the decompression; the problem of gzip data
    // that are damaged or cut short, or nothing.
    std::optional<std::string> problem();

protected:
    int_type underflow() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir from, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    void decompress();
    // Points the get area at the piece that holds `position`, waiting for
    // it; false at the end of the text.
    bool moveTo(std::size_t position);
    std::size_t position() const;

    std::string packed_;
    std::deque<std::unique_ptr<char[]>> pieces_;
    std::size_t made_ = 0;   // bytes decompressed
    std::size_t start_ = 0;  // where the get area starts in the text
    bool ended_ = false;
    bool stopping_ = false;
    std::optional<std::string> problem_;
    std::mutex mutex_;
    std::condition_variable madeMore_;
    std::thread worker_;
};

// The whole of `in` when it is a gzip file, found by its first bytes (not
// its name); otherwise nothing, and `in` is where it was. Refuses, with one
// line naming the file, a file compressed otherwise (bzip2, xz, zstd), to
// be decompressed first.
std::optional<std::string> packedIfGzip(std::istream& in, const std::string& fileName);

} // namespace tessaly
