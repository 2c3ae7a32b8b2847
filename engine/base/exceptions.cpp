/*
 * Implements the base exception's lazily built message, the printers for string and float
 * arguments, and the process-wide stack of interceptors that raise consults before it throws.
 */
#include "base/exceptions.h"

#include "base/numconvert.h"
#include "base/stringtstream.h"

#include <vector>

namespace vek {

const char* Exception::what() const noexcept
{
    // An empty cache means not yet built, so a message that builds to empty text is rebuilt on
    // every call.
    if (m_message.empty())
        build_message();
    return m_message.c_str();
}

std::string Exception::group_path() const
{
    return "vek";
}

void Exception::build_message() const noexcept
{
    // Allocation may throw and build_message is noexcept, so a failure leaves the message empty.
    try {
        m_message = "exception";
    } catch (...) {
    }
}

namespace detail {

// Arguments print as the text stream writes them.
void append_quoted(std::string& out, const std::string& text)
{
    StringTStream stream;
    stream.write_string(text);
    out += stream.str();
}

void append_float(std::string& out, double value)
{
    out += float_to_string(static_cast<float>(value));
}

void replace_placeholder(std::string& message, const std::string& placeholder,
                         const std::string& text)
{
    std::string::size_type pos = 0;
    // Resuming after the inserted text keeps a text that itself contains the placeholder from
    // being replaced again, so the loop ends.
    while ((pos = message.find(placeholder, pos)) != std::string::npos) {
        message.replace(pos, placeholder.size(), text);
        pos += text.size();
    }
}

} // namespace detail

void write_error_arg(std::string& out, const std::wstring& text)
{
    StringTStream stream;
    stream.write_wstring(text);
    out += stream.str();
}

namespace {

std::vector<ExceptionInterceptor*>& interceptor_stack()
{
    static std::vector<ExceptionInterceptor*> stack;
    return stack;
}

} // namespace

ExceptionInterceptor::ExceptionInterceptor()
{
    interceptor_stack().push_back(this);
}

ExceptionInterceptor::~ExceptionInterceptor()
{
    auto& stack = interceptor_stack();
    if (!stack.empty())
        stack.pop_back();
}

bool ExceptionInterceptor::dispatch(const Exception* error)
{
    auto& stack = interceptor_stack();
    // Newest first: the first interceptor with an opinion decides, and with none the error is
    // thrown.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        switch ((*it)->intercept(error)) {
        case 1:
            return false;
        case 2:
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace vek
