#pragma once
#include <QString>
#include <QTextDecoder>

#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

namespace ks {

// Bytes captured from the standard streams, shared by every writing thread and the reader.
struct log_capture_sink {
    std::mutex mutex;
    std::string pending;
};

// An unbuffered stream buffer that copies every byte written to a stream into a sink and
// passes it on to the stream's previous buffer. Each write takes the sink's mutex once, so a
// line written in one call stays whole; the stream's buffer is never swapped while writing.
class copy_streambuf : public std::streambuf {
public:
    copy_streambuf(std::ostream& stream, log_capture_sink& sink);
    // Puts the previous buffer back on the stream.
    ~copy_streambuf() override;
    copy_streambuf(const copy_streambuf&) = delete;
    copy_streambuf& operator=(const copy_streambuf&) = delete;

    std::streambuf* previous() const { return previous_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    std::ostream& stream_;
    std::streambuf* previous_;
    log_capture_sink& sink_;
};

// Takes the pending bytes and decodes them; a character split between two takes stays whole.
class log_capture_reader {
public:
    explicit log_capture_reader(log_capture_sink& sink);
    QString take();

private:
    log_capture_sink& sink_;
    std::unique_ptr<QTextDecoder> decoder_;
};

} // namespace ks
