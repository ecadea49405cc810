// Crash points for tests: the program can be stopped, as a kill stops it,
// just before its n-th file-changing call (a create or truncate, a write, a
// rename, an erase), so that a test can check what the next start finds
// after a kill at every step of a command. Inert unless the environment sets
// ZARN_STOP_AT_FILE_CALL (the call to stop at, from 1) or ZARN_FILE_CALL_LOG
// (a file that gets one line per call: its number, the deed and the file);
// calls are counted only once a script's `stops` step has armed the count,
// so that the start-up's own files are left out, or from the program's
// first call on when ZARN_FILE_STOPS_ARMED is 1 (a test of the start itself).
#pragma once

#include <cstdint>

namespace zarn::platform {

// Every routine that changes a file calls this first. `at` is the byte the
// change begins at: a write's position, a truncation's new length; -1 where
// the whole file may change (a create, a rename over it, an erase).
void BeforeFileChange(const char* deed, const char* name, int64_t at = -1);
// A watch every file change passes before it is counted or made, so that a
// file whose state lives on disk (the user's selection) can be guarded
// wherever it is changed from. The watch's own file changes pass it too.
using FileChangeWatch = void (*)(const char* deed, const char* name, int64_t at);
FileChangeWatch SetFileChangeWatch(FileChangeWatch watch);
// From now on the calls are counted (the script step `stops`).
void ArmFileStops();
// The calls counted so far.
uint64_t FileChangesCounted();

}  // namespace zarn::platform
