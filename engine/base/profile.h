// Settings profiles: named, versioned objects saved with the player's data,
// one of which is made active at a time; StaticProfile keeps the active
// instance of a profile class.
#pragma once

#include "base/binaryio.h"

#include <string>

namespace vek {

template <class Sig>
class Signal;

class ProfileBase : public BinaryIO {
public:
    ProfileBase() = default;
    explicit ProfileBase(const std::string& name) : m_name(name) {}

    const std::string& name() const { return m_name; }
    void set_name(const std::string& name) { m_name = name; }

    // Version 0, then the name. Derived profiles write their own fields
    // after this, each part with its own version byte.
    void write(BStream& stream) const override;
    // Only version 0. The name changes only once it is read whole.
    void read(BStream& stream) override;

    virtual void activate() {}

    // Tells the profile signal's listeners, then activates the profile.
    static void select(ProfileBase* profile);
    // Lives for the whole run.
    static Signal<void(ProfileBase*)>& selected();

private:
    std::string m_name;
};

// One part of a player profile, written after the profile's own fields;
// a derived fragment writes this part's version byte first, then its own.
class ProfileFragment : public BinaryIO {
public:
    // Version 0 and nothing else.
    void write(BStream& stream) const override;
    // Only version 0.
    void read(BStream& stream) override;
};

// T is the class deriving from this one; Base is ProfileBase or another
// profile class. The current T follows the last one activated.
template <class T, class Base>
class StaticProfile : public Base {
public:
    using Base::Base;
    StaticProfile() = default;
    // A copy is not the current profile until it is activated itself.
    StaticProfile(const StaticProfile&) = default;
    StaticProfile& operator=(const StaticProfile&) = default;
    ~StaticProfile() override
    {
        if (s_current == this)
            s_current = nullptr;
    }

    void activate() override
    {
        Base::activate();
        s_current = this;
    }

    // Null when none is active.
    static T* current() { return s_current ? static_cast<T*>(s_current) : nullptr; }

private:
    // Kept as this class, not as T: the destructor compares it once the T
    // part is gone.
    static inline StaticProfile* s_current = nullptr;
};

} // namespace vek
