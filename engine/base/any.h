// A type-erased value: a counted holder that knows the value's type key.
// Copies of an Any share one held value.
#pragma once

#include "base/intrusive.h"
#include "base/type.h"

#include <type_traits>
#include <utility>

namespace vek {

class AnyHolderBase : public IntrusivePolymorph {
public:
    virtual Type type() const = 0;
    virtual void* value() = 0;
};

template <class T>
class AnyHolder final : public AnyHolderBase {
public:
    explicit AnyHolder(T value) : m_value(std::move(value)) {}

    Type type() const override { return type_of<T>(); }
    void* value() override { return &m_value; }

private:
    T m_value;
};

class Any {
public:
    Any() = default;
    template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, Any>>>
    Any(T&& value) : m_holder(new AnyHolder<std::decay_t<T>>(std::forward<T>(value)))
    {
    }

    bool empty() const { return !m_holder; }
    // type_of<void> when empty.
    Type type() const { return m_holder ? m_holder->type() : type_of<void>(); }
    // The held value; null when empty.
    void* value() const { return m_holder ? m_holder->value() : nullptr; }
    // The value seen as a T; null when it holds something else.
    template <class T>
    T* get() const
    {
        return m_holder && m_holder->type() == type_of<T>() ? static_cast<T*>(m_holder->value())
                                                          : nullptr;
    }

private:
    IntrusivePtr<AnyHolderBase> m_holder;
};

} // namespace vek
