// A writer state for the NC output tests: the default NC settings in the
// settings image, then the state set up for one dialect. Fields of the
// packed records are compared as copies (+field): EXPECT_EQ binds references.
#pragma once

#include <memory>
#include <string>

#include "foundation/settings_defaults.h"
#include "ncout/nc_writer_state.h"

namespace zarn::testing {

// Optionally changes the settings copy before the state is set up.
template <typename Edit>
std::unique_ptr<TNcWriterState> MakeNcState(int32_t dialect, Edit edit) {
  WriteDefaultSection(kNcSettingsSection);
  TExternalSetupRec setup;
  ReadNcSetup(setup);
  edit(setup);
  WriteNcSetup(setup);
  auto nc = std::make_unique<TNcWriterState>();
  InitNcWriterState(*nc, "PATH.TMP", "OUT.NC", "OUT", dialect, false);
  return nc;
}

inline std::unique_ptr<TNcWriterState> MakeNcState(int32_t dialect) {
  return MakeNcState(dialect, [](TExternalSetupRec&) {});
}

// The text collected in the output buffer so far.
inline std::string NcBufferText(const TNcWriterState& nc) {
  return std::string(reinterpret_cast<const char*>(nc.NcOutBuffer.data()), nc.NcOutCount);
}

// The fixed state of the fragments: no block numbers, clearance 10, coolant
// on, no rotary axis (the turning dialects 102 and 103 a diameter of 50),
// tool 5 at 12000 rpm asked for, the rapid target (10, 20) at depth 1.
inline std::unique_ptr<TNcWriterState> FragmentState(int32_t dialect) {
  auto nc = MakeNcState(dialect, [&](TExternalSetupRec& s) {
    s.BlockNumbering = 0;
    s.ClearanceZ = 10;
    s.CoolantOn = 1;
    s.RotaryDiameter = dialect == 102 || dialect == 103 ? 50 : 0;
    s.CurrentDialect = 0;
  });
  nc->NcToolNumber = 5;
  nc->NcBlockSpindle = 12000;
  nc->NcPendingMove = TElementRec{11, 10, 20, 1};
  return nc;
}

}  // namespace zarn::testing
