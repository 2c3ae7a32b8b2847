// What a token stream makes of its input, as one string to compare: the
// targets of the text stream and of its wide twin read the same input through
// different buffers and expect the same transcript.
#pragma once

#include "base/buffer.h"
#include "base/exceptions.h"

#include <boost/tuple/tuple.hpp>

#include <string>
#include <vector>

namespace vek {
namespace fuzz {

template <class String>
String widened(const std::string& text)
{
    return String(text.begin(), text.end());
}

// Notes the syntax errors raised while it lives and leaves the decision to
// the interceptors below it.
template <class Error, class String>
struct SyntaxLog : SimpleExceptionInterceptor<Error> {
    int handle(const Error& error) override
    {
        text += widened<String>("error " + boost::get<0>(error.args()) + " line " +
                                std::to_string(boost::get<2>(error.args())) + "\n");
        return 0;
    }
    String text;
};

// Every token with the line reached after it, and the errors met on the way.
template <class Stream, class Error>
typename Stream::String transcript(Buffer& buffer, std::vector<typename Stream::String>* tokens)
{
    using String = typename Stream::String;
    SyntaxLog<Error, String> log;
    try {
        Stream stream(&buffer);
        while (!stream.eof()) {
            String token = stream.read_token();
            log.text += token + widened<String>(" line " + std::to_string(stream.line()) + "\n");
            if (tokens)
                tokens->push_back(std::move(token));
        }
    } catch (const Error&) {
        // Noted by the log.
    }
    return log.text;
}

} // namespace fuzz
} // namespace vek
