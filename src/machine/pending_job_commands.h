// Least forms of the machine-window commands the run commands call before
// their own issue builds them: the start-from dialog and the manual tool
// changes.
#pragma once

#include "machine/machine_job.h"
#include "machine/machine_record.h"

namespace zarn {


}  // namespace zarn
