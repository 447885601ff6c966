/*
 * Implements the toolkit's exception, which writes its message to standard error as soon as it is
 * built. Also provides helpers that turn a caught failure into text and that throw an assertion
 * text as a std::string.
 */
#include "ks/foundation/exception.h"

#include <iostream>

namespace ks {

exception::exception(const std::string& message_)
    : message(message_)
{
    std::cerr << message << std::endl;
}

exception::~exception() = default;

const char* exception::what() const noexcept
{
    return message.c_str();
}

std::string failure_text(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (const std::string& text) {
        return text;
    } catch (...) {
        return "unknown";
    }
}

void assert_condition(bool condition, const char* file, int line, const char* function, const char* expression)
{
    if (condition)
        return;
    std::string text = "assert \"";
    text += expression;
    text += "\" failed at ";
    text += file;
    text += ':';
    text += std::to_string(line);
    text += " in ";
    text += function;
    text += '\n';
    // Thrown as a plain std::string, which failure_text recognises; a catch of std::exception does
    // not catch it.
    throw text;
}

} // namespace ks
