#pragma once

#include <array>
#include <streambuf>
#include <string>

namespace tessaly {

// Output straight to a file descriptor that keeps the first error, so that
// the caller can name it (an ofstream only says that something failed).
// With a `failure` text, a write that fails throws WorkingFolderError
// "failure: reason" at once; a stream whose exceptions() hold badbit hands
// it on to the code that wrote, so that a long writer stops where it is.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int descriptor, std::string failure = "");
    ~DescriptorBuffer() override;  // closes the descriptor, dropping what is buffered
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

    int error() const { return error_; }

    // Writes the rest and closes; false on any failure (or the throw).
    bool close();

protected:
    int overflow(int c) override;
    int sync() override;

private:
    bool drain();

    std::array<char, 1 << 16> data_{};
    int descriptor_;
    std::string failure_;
    int error_ = 0;
};

} // namespace tessaly
