// The engine's error family: dotted groups under "vek", message templates
// filled from typed arguments on first use, and the interceptor stack that
// may swallow an error before it is thrown.
#pragma once

#include <boost/tuple/tuple.hpp>

#include <exception>
#include <string>
#include <type_traits>
#include <utility>

namespace vek {

class Exception : public std::exception {
public:
    Exception() = default;
    // A copy rebuilds its message on demand rather than sharing the cache.
    Exception(const Exception& other) noexcept : std::exception(other) {}
    Exception& operator=(const Exception& other) noexcept
    {
        std::exception::operator=(other);
        m_message.clear();
        return *this;
    }
    ~Exception() override = default;

    const char* what() const noexcept override;
    virtual std::string group_path() const;

protected:
    virtual void build_message() const noexcept;

    mutable std::string m_message;
};

template <class Parent>
class ExceptionGroup : public Parent {
public:
    explicit ExceptionGroup(const char* name) : m_group_name(name) {}

    std::string group_path() const override
    {
        return Parent::group_path() + "." + m_group_name;
    }

private:
    const char* m_group_name;
};

namespace errors {

class IO : public ExceptionGroup<Exception> {
public:
    IO() : ExceptionGroup("io") {}
};
class Archive : public ExceptionGroup<IO> {
public:
    Archive() : ExceptionGroup("archive") {}
};
class Stream : public ExceptionGroup<IO> {
public:
    Stream() : ExceptionGroup("stream") {}
};
class File : public ExceptionGroup<IO> {
public:
    File() : ExceptionGroup("file") {}
};
class Core : public ExceptionGroup<Exception> {
public:
    Core() : ExceptionGroup("core") {}
};
class RTTI : public ExceptionGroup<Core> {
public:
    RTTI() : ExceptionGroup("rtti") {}
};
class Encoding : public ExceptionGroup<Core> {
public:
    Encoding() : ExceptionGroup("encoding") {}
};
class Res : public ExceptionGroup<Exception> {
public:
    Res() : ExceptionGroup("res") {}
};
class Skin : public ExceptionGroup<Exception> {
public:
    Skin() : ExceptionGroup("skin") {}
};
class Service : public ExceptionGroup<Exception> {
public:
    Service() : ExceptionGroup("service") {}
};
class Window : public ExceptionGroup<Exception> {
public:
    Window() : ExceptionGroup("window") {}
};
class Coroutine : public ExceptionGroup<Exception> {
public:
    Coroutine() : ExceptionGroup("coroutine") {}
};
class Config : public ExceptionGroup<Exception> {
public:
    Config() : ExceptionGroup("config") {}
};
class GameData : public ExceptionGroup<Exception> {
public:
    GameData() : ExceptionGroup("data") {}
};

} // namespace errors

// Argument printing for messages. Strings are quoted and escaped as the
// text stream writes them; every other argument type adds an overload of
// write_error_arg in its own namespace, found by argument-dependent lookup.
namespace detail {
void append_quoted(std::string& out, const std::string& text);
void append_float(std::string& out, double value);
// Replaces every occurrence of `placeholder`, resuming after each inserted text.
void replace_placeholder(std::string& message, const std::string& placeholder,
                         const std::string& text);
} // namespace detail

inline void write_error_arg(std::string& out, const std::string& text)
{
    detail::append_quoted(out, text);
}
inline void write_error_arg(std::string& out, const char* text)
{
    detail::append_quoted(out, text ? text : "");
}
// A wide string prints as the text stream writes one.
void write_error_arg(std::string& out, const std::wstring& text);
inline void write_error_arg(std::string& out, bool value)
{
    out += value ? "true" : "false";
}
template <class T>
std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>
write_error_arg(std::string& out, T value)
{
    out += std::to_string(value);
}
template <class T>
std::enable_if_t<std::is_floating_point_v<T>> write_error_arg(std::string& out, T value)
{
    detail::append_float(out, value);
}

template <class Group, class Args = boost::tuple<>>
class SimpleTupleException : public Group {
public:
    using ArgsTuple = Args;

    SimpleTupleException(const char* message_template, const Args& args)
        : m_template(message_template), m_args(args)
    {
    }

    const Args& args() const { return m_args; }
    const char* message_template() const { return m_template; }

protected:
    void build_message() const noexcept override
    {
        try {
            std::string message = m_template ? m_template : "";
            fill<0>(message);
            this->m_message = std::move(message);
        } catch (...) {
            this->m_message = m_template ? m_template : "";
        }
    }

private:
    template <int I>
    void fill(std::string& message) const
    {
        if constexpr (I < boost::tuples::length<Args>::value) {
            const std::string placeholder = "{" + std::to_string(I) + "}";
            if (message.find(placeholder) != std::string::npos) {
                std::string text;
                write_error_arg(text, boost::get<I>(m_args));
                detail::replace_placeholder(message, placeholder, text);
            }
            fill<I + 1>(message);
        }
    }

    const char* m_template;
    Args m_args;
};

// Declares a concrete error: its group, its fixed template and the types of
// its arguments, which the constructor takes in order.
#define VEK_ERROR(Name, Group, Template, ...)                                               \
    class Name : public ::vek::SimpleTupleException<Group, ::boost::tuple<__VA_ARGS__>> {   \
        using Base = ::vek::SimpleTupleException<Group, ::boost::tuple<__VA_ARGS__>>;       \
                                                                                            \
    public:                                                                                 \
        template <class... A, class = std::enable_if_t<                                     \
                                  std::is_constructible_v<typename Base::ArgsTuple, A&&...>>> \
        explicit Name(A&&... a)                                                             \
            : Base(Template, typename Base::ArgsTuple(std::forward<A>(a)...))               \
        {                                                                                   \
        }                                                                                   \
    }

class ExceptionInterceptor {
public:
    // Answers: 0 no opinion, 1 throw it, 2 handled (not thrown).
    virtual int intercept(const Exception* error) = 0;

    // Asks the interceptors from the newest down; true when one handled it.
    static bool dispatch(const Exception* error);

protected:
    ExceptionInterceptor();
    // Interceptors are strictly nested scope objects: this pops the top entry.
    ~ExceptionInterceptor();
    ExceptionInterceptor(const ExceptionInterceptor&) = delete;
    ExceptionInterceptor& operator=(const ExceptionInterceptor&) = delete;
};

template <class E>
class SimpleExceptionInterceptor : public ExceptionInterceptor {
public:
    int intercept(const Exception* error) override
    {
        const E* typed = dynamic_cast<const E*>(error);
        return typed ? handle(*typed) : 0;
    }

protected:
    virtual int handle(const E& error) = 0;
};

// Throws a copy of the error unless an interceptor handles it; returns true
// when handled, so the caller goes on with its fallback.
template <class E>
bool raise(const E& error)
{
    if (ExceptionInterceptor::dispatch(&error))
        return true;
    throw error;
}

} // namespace vek
