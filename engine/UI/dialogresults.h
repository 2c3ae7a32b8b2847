// The standard result names of dialogs and frames. Results are interned and
// compared by identity; every unit that includes this builds its own copies,
// which intern to the same strings.
#pragma once

#include "base/strcache.h"

namespace vek {

// Not ended: a dialog or frame that is still running; never a result.
static const StrCache k_result_none("none");
static const StrCache k_result_modal("modal");
static const StrCache k_result_ok("ok");
static const StrCache k_result_cancel("cancel");

} // namespace vek
