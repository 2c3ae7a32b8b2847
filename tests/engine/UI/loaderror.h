// The message with which loading a control of class T from a skin node
// fails; "(not thrown)" when it loads.
#pragma once

#include "UI/control.h"

#include "base/exceptions.h"

#include <string>

namespace vek {
namespace testing {

template <class T>
std::string load_error(const char* path)
{
    try {
        T control(Control::independent_initer(SkinPath(path)).self());
    } catch (const Exception& e) {
        return e.what();
    }
    return "(not thrown)";
}

} // namespace testing
} // namespace vek
