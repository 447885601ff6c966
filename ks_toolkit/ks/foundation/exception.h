#pragma once
#include <exception>
#include <string>

namespace ks {

// The toolkit's exception: thrown where an operation refuses its input. Building one
// already writes the message to standard error, so it reaches the log even when uncaught.
class exception : public std::exception {
public:
    explicit exception(const std::string& message);
    ~exception() override;
    const char* what() const noexcept override;

private:
    std::string message;
};

// Throws the text `assert "<expression>" failed at <file>:<line> in <function>\n` as a
// std::string when condition is false. Always evaluated.
// The text of a caught exception: what() of a standard exception, the assertion string, or
// "unknown" for anything else.
std::string failure_text(std::exception_ptr failure);

void assert_condition(bool condition, const char* file, int line, const char* function, const char* expression);

} // namespace ks

#define KS_ASSERT(expr) ::ks::assert_condition(static_cast<bool>(expr), __FILE__, __LINE__, __PRETTY_FUNCTION__, #expr)
