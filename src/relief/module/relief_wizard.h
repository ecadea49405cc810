// The guided relief-milling wizard: five steps from a picture, a 3D file or
// a relief file to milled paths (import, filter, mirror, milling, export),
// offered by a step menu that remembers where the user stopped, and a mode
// loop of its own with a small command table (most rows as in the relief
// module). Entered with command 9915; the step menu alone with 6005 and
// from the samples browser.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zarn {

struct TMenuRec;

// The wizard step: 0 import, 1 filter, 2 mirror, 3 milling, 4 export.
extern uint8_t ReliefWizardStep;

// The routines the wizard reaches, replaceable by tests.
struct TReliefWizardRoutines {
  std::function<void(TMenuRec&)> RunMenu;
  std::function<void()> SignalAttention;
  std::function<void()> MainInputLoop;
  std::function<void()> CheckInstallation;
  std::function<bool(bool)> ImportReliefSource;
  std::function<bool(bool)> ReliefWizardMillingStep;
  std::function<bool()> ExportReliefPaths;
  std::function<void()> ReliefFilterMenu;
  std::function<void()> ReliefMirrorMenu;
  std::function<void()> ReliefCorrectionMillingCommand;
  std::function<void()> ReliefLineClearingCommand;
  std::function<bool(uint16_t)> Show3DView;
  std::function<void(const std::string&, const std::string&, uint8_t, uint8_t, std::string&)>
      SelectFileName;
};
TReliefWizardRoutines& ReliefWizardRoutines();
void ResetReliefWizardRoutines();

// Settings section 25 and its fields.
inline constexpr int16_t kMillingPassSection = 25;
inline constexpr uint16_t kMillingPassBytes = 87;
// The wizard's import folder.
inline constexpr int16_t kWizardImportFolderSection = 10;
inline constexpr const char* kSamplesFolderName = "BEISPIELE_TarvoRel";

// Code 9915: the wizard's loop, until the command code reaches 9998.
void ReliefWizard();
// The step menu (codes 6002 and 6005); code goes into the command code
// first.
void ReliefWizardStepMenu(bool byLines, int16_t code);
// The IMPORT step: a picture, STL, DXF or relief file made the current
// relief; true when a relief resulted.
bool ImportReliefSource(bool byLines);
// The milling step: true when any path layer holds data afterwards.
bool ReliefWizardMillingStep(bool byLines);
// A relief file (".ZRL", or packed ".ZRP") checked on a scratch copy and
// then taken as the current relief, as the open command does; true when it
// was taken and holds data. A damaged or empty file keeps the relief and
// its object files (error text 28).
bool LoadPackedReliefFile(const std::string& fileName);

// While the import folder is unset or still the program folder and the
// samples folder lies in it, the samples folder becomes the import folder.
void SetSamplesImportFolder();
// When no pass of settings section 25 has a tool, pass 3 gets the
// wizard's defaults (tool 8).
void SetDefaultMillingPasses();

// One command of the wizard's table; a code it does not hold does nothing.
void RunReliefWizardCommand(uint16_t code);

}  // namespace zarn
