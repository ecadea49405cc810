// Replaces every entry of the dispatcher's routine table by a recorder
// (RoutineRecorder), so a test sees which routines a command reached and
// with what.
#pragma once

#include "support/routine_recorder.h"
#include "shell/dispatcher.h"
#include "ui/view_content.h"

namespace zarn::testing {

class DispatchRecorder : public RoutineRecorder {
 public:
  // The selection goes back, or is parked and taken back, whole unless a
  // test answers otherwise.
  DispatchRecorder() {
    for (const char* name : {"EnterModuleView", "SelectionToIntermediate", "IntermediateToSelection"})
      answers[name] = true;
    InstallAll();
  }
  ~DispatchRecorder() { ResetDispatchRoutines(); }

  void InstallAll() {
    TDispatchRoutines& r = DispatchRoutines();
#define ZARN_RECORD_ENTRY(name, signature) Install(r.name, #name);
    ZARN_DISPATCH_ROUTINES(ZARN_RECORD_ENTRY)
#undef ZARN_RECORD_ENTRY
  }
};

}  // namespace zarn::testing
