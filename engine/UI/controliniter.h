// Two-phase construction of controls. A control's constructor registers the
// control in the initialiser it is given; the initialiser's destructor, run
// once the most-derived constructor has finished, reads the control's skin
// (so that `load` runs on the final class) and, for a child, attaches it.
//
// Skin errors leave the destructor, which is therefore noexcept(false), and
// reach the code that built the control. A member whose initialiser throws
// is never destroyed, so no member is built with an initialiser that loads:
// an independent one, or one whose parent is already loaded. Such members
// take `empty_initer` and are loaded in the owner's constructor body.
#pragma once

#include "skin/skinpath.h"

#include "base/strcache.h"

namespace vek {

class Control;

class ControlIniter {
public:
    ControlIniter();
    ControlIniter(const ControlIniter&) = delete;
    ControlIniter& operator=(const ControlIniter&) = delete;
    virtual ~ControlIniter() noexcept(false) = default;

    // Lets a temporary returned by value reach a constructor's reference
    // parameter.
    ControlIniter& self() { return *this; }

    // Set by the control's constructor.
    Control* control = nullptr;

protected:
    // True while an exception thrown after this initialiser was made is in
    // flight: the control it names may be half destroyed, and is left alone.
    bool unwinding() const;

private:
    int m_exceptions;
};

// Loads the control from an absolute path.
class CIIndependent : public ControlIniter {
public:
    explicit CIIndependent(const SkinPath& path) : path(path) {}
    ~CIIndependent() noexcept(false) override;

    SkinPath path;
};

// The control's node is the child `name` of its parent's node; it is loaded
// now when the parent is loaded, else with the parent. The caller places the
// control itself.
class CIDependent : public ControlIniter {
public:
    CIDependent(Control* parent, const StrCache& name) : parent(parent), name(name) {}
    ~CIDependent() noexcept(false) override;

    Control* parent;
    StrCache name;
};

// As CIDependent, then attached to the parent.
class CIChild : public ControlIniter {
public:
    CIChild(Control* parent, const StrCache& name) : parent(parent), name(name) {}
    ~CIChild() noexcept(false) override;

    Control* parent;
    StrCache name;
};

} // namespace vek
