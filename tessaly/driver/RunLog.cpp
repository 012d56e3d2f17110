#include "tessaly/driver/RunLog.h"

namespace tessaly {

RunLog::RunLog(std::ostream& screen) : both_(*this, &screen), alone_(*this, nullptr), err_(&both_), only_(&alone_)
{
}

bool RunLog::open(const std::string& file)
{
    file_.open(file, std::ios::app | std::ios::binary);
    opened_ = true;
    file_ << held_ << std::flush;
    held_.clear();
    return static_cast<bool>(file_);
}

void RunLog::write(const char* text, std::streamsize size)
{
    if (!opened_) {
        held_.append(text, static_cast<std::size_t>(size));
        return;
    }
    // A log that cannot be written loses its lines; the run's own files
    // say what matters.
    file_.write(text, size);
    file_.flush();
}

RunLog::Sink::int_type RunLog::Sink::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char text = traits_type::to_char_type(c);
    xsputn(&text, 1);
    return c;
}

std::streamsize RunLog::Sink::xsputn(const char* text, std::streamsize size)
{
    if (screen_ != nullptr)
        screen_->write(text, size);
    log_.write(text, size);
    return size;
}

int RunLog::Sink::sync()
{
    if (screen_ != nullptr)
        screen_->flush();
    return 0;
}

} // namespace tessaly
