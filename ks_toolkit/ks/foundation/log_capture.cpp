#include "ks/foundation/log_capture.h"

#include <QTextCodec>

#include <algorithm>

namespace ks {

copy_streambuf::copy_streambuf(std::ostream& stream, log_capture_sink& sink)
    : stream_(stream), previous_(stream.rdbuf()), sink_(sink)
{
    // No put area: every write arrives in overflow or xsputn, under the sink's mutex.
    setp(nullptr, nullptr);
    stream_.rdbuf(this);
    stream_.clear();
}

copy_streambuf::~copy_streambuf()
{
    if (stream_.rdbuf() == this)
        stream_.rdbuf(previous_);
    stream_.clear();
}

copy_streambuf::int_type copy_streambuf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    std::lock_guard<std::mutex> guard(sink_.mutex);
    sink_.pending.push_back(ch);
    if (previous_)
        previous_->sputc(ch);
    return c;
}

std::streamsize copy_streambuf::xsputn(const char* s, std::streamsize n)
{
    if (n <= 0)
        return 0;
    std::lock_guard<std::mutex> guard(sink_.mutex);
    // By count: a zero byte is text like any other and does not cut the rest.
    sink_.pending.append(s, size_t(n));
    if (previous_)
        previous_->sputn(s, n);
    return n;
}

int copy_streambuf::sync()
{
    std::lock_guard<std::mutex> guard(sink_.mutex);
    if (previous_)
        previous_->pubsync();
    return 0;
}

log_capture_reader::log_capture_reader(log_capture_sink& sink)
    : sink_(sink), decoder_(QTextCodec::codecForName("UTF-8")->makeDecoder())
{
}

QString log_capture_reader::take()
{
    std::string bytes;
    {
        std::lock_guard<std::mutex> guard(sink_.mutex);
        bytes.swap(sink_.pending);
    }
    if (bytes.empty())
        return QString();
    // Output piled up while the window was closed can exceed what one call takes.
    const size_t piece = size_t(1) << 30;
    QString text;
    for (size_t at = 0; at < bytes.size(); at += piece)
        text += decoder_->toUnicode(bytes.data() + at, int(std::min(piece, bytes.size() - at)));
    return text;
}

} // namespace ks
