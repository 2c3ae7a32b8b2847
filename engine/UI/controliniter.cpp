#include "UI/controliniter.h"

#include "UI/control.h"

#include <exception>

namespace vek {

namespace {

// The control's node is the child `name` of the parent's node: given now as
// a relative path, and resolved at once when the parent is loaded.
void load_under(Control* control, Control* parent, const StrCache& name)
{
    if (!name.empty()) {
        SkinPath relative;
        relative.insert(0, StrCache());
        relative.insert(1, name);
        control->load_skin(relative);
    }
    if (parent && !parent->skin_path().empty())
        control->resolve_skin(parent->skin_path());
}

} // namespace

ControlIniter::ControlIniter() : m_exceptions(std::uncaught_exceptions()) {}

bool ControlIniter::unwinding() const
{
    return std::uncaught_exceptions() > m_exceptions;
}

CIIndependent::~CIIndependent() noexcept(false)
{
    if (control && !path.empty() && !unwinding())
        control->load_skin(path);
}

CIDependent::~CIDependent() noexcept(false)
{
    if (control && !unwinding())
        load_under(control, parent, name);
}

CIChild::~CIChild() noexcept(false)
{
    if (!control || unwinding())
        return;
    load_under(control, parent, name);
    if (parent)
        parent->attach(control);
}

} // namespace vek
