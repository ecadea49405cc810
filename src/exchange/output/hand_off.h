// The hand-off of a finished machining file to an outside machine-control
// program (code 3113): by the target of the NC output settings the file is
// written in the form the program expects and the program is started with
// an argument vector, never through a shell.
//
// The program of a target is the settings-store value "handoff.program.N"
// when set, else the path stored in the NC output settings; it must be an
// executable regular file. An empty NC file name of target 1 becomes the
// store's "handoff.ncfile" or isel.ncp in the work folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zarn {

#define ZARN_HANDOFF_ROUTINES(X)                                                    \
  X(DinIsoExport, bool(const std::string&, const std::string&, const std::string&, \
                       int32_t, bool))                                              \
  X(OutputHpglFile, void(const std::string&, const std::string&, int16_t))         \
  X(ExportDxfFile, void(const std::string&, const std::string&))                   \
  X(StartProgram, bool(const std::vector<std::string>&))                           \
  X(DispatchImportExport, bool(const std::string&, bool))                          \
  X(RedrawView, void())                                                             \
  X(Delay, void(uint32_t))                                                          \
  X(ShowWarning, void(const std::string&))

struct THandOffRoutines {
#define ZARN_HANDOFF_MEMBER(name, signature) std::function<signature> name;
  ZARN_HANDOFF_ROUTINES(ZARN_HANDOFF_MEMBER)
#undef ZARN_HANDOFF_MEMBER
};
THandOffRoutines& HandOffRoutines();
void ResetHandOffRoutines();

// The program of a target (0 to 9) as configured; empty when none.
std::string HandOffProgram(int16_t target);
// True for an existing regular file the user may execute.
bool IsExecutableFile(const std::string& path);

void HandOffToOutsideProgram(const std::string& fileName);

}  // namespace zarn
