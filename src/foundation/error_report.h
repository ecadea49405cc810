// The report of the pending error code: engines and the checked file
// wrappers leave a number there, and this turns it into a message box and a
// line in the session log.
#pragma once

#include <cstdint>

namespace zarn {

// Reports the pending error code by its range: 0 nothing; 1 (user abort)
// marks the current command's log line; engine codes show their message;
// 1000 to 1100 show the file error, log "IOFehler n" and clear the code.
// Every other code logs "Fehler n" and stays pending, because callers test
// it after the report to stop their remaining steps.
void ShowEngineError();

// Reports the pending error code and clears it: what the main loop and the
// module loops do once per turn, so that a reported error does not come back
// after the next command.
void ReportPendingError();

}  // namespace zarn
