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

}  // namespace zarn::testing
