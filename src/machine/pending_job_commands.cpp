#include "machine/pending_job_commands.h"

namespace zarn {


}  // namespace zarn
