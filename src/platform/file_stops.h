// Crash points for tests: the program can be stopped, as a kill stops it,
// just before its n-th file-changing call (a create or truncate, a write, a
// rename, an erase), so that a test can check what the next start finds
// after a kill at every step of a command. Inert unless the environment sets
// ZARN_STOP_AT_FILE_CALL (the call to stop at, from 1) or ZARN_FILE_CALL_LOG
// (a file that gets one line per call: its number, the deed and the file);
// calls are counted only once a script's `stops` step has armed the count,
// so that the start-up's own files are left out.
#pragma once

#include <cstdint>

namespace zarn::platform {

// Every routine that changes a file calls this first.
void BeforeFileChange(const char* deed, const char* name);
// From now on the calls are counted (the script step `stops`).
void ArmFileStops();
// The calls counted so far.
uint64_t FileChangesCounted();

}  // namespace zarn::platform
