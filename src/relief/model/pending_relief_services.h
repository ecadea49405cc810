// Services of the relief model that the machining-property records and the
// projection views call, in the least form their callers need until the
// relief model arrives. Each keeps the name and signature of its own unit;
// move it there (and delete it here) when that unit is built.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// The information window of the current relief: nothing is shown yet.
void ShowCurrentReliefInfo(uint8_t flag);
void CloseReliefInfo();

// The profile-curve chooser: no profile files are listed yet, so the choice
// is cancelled (exit code 4) and the name stays.
void ProfileCurveChooser(std::string& name, int16_t maxLength, uint8_t& exitCode, uint8_t kind);

// The relief save command (true when the relief reached its file). No relief
// file can be written yet: false always, so a caller keeps the relief work
// files.
bool SaveReliefCommand();

}  // namespace zarn
