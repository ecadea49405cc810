// The raster module: the mode in which a picture, held as the current
// relief, becomes engraving paths in the toolpath layer files. Its loop, the
// set-up and leaving that the quick raster commands share, the output of the
// paths, the two guided wizards, the method menu, the repeat of the stored
// job and the small settings helpers of the raster commands.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zarn {

inline constexpr int16_t kRasterModuleMode = 6;
inline constexpr uint8_t kRasterCursorMode = 132;
inline constexpr int16_t kRasterMenuPage = 23;
inline constexpr float kDefaultSimulationValue = 20.0f;
// The wizards' explanatory picture and where it is extracted to.
inline constexpr const char* kWizardPictureMember = "Stipplora0.gif";
inline constexpr const char* kWizardPictureFile = "_BildDat.gif";

// The values of a running loop.
struct TRasterLoopState {
  int16_t DisplayKind = 0;   // 0 paths, 1 simulated relief, 2 with a 3D view
  int16_t PaletteCode = 1006;
  int16_t LastMethodKind = 0;  // 0 none, 1 Stipplora, 2 dithering, 3 hatching kinds
  float SimulationValue = kDefaultSimulationValue;
};

// What set-up keeps to give back on leaving.
struct TRasterEntryState {
  uint8_t ReliefViewMode = 0;
  int16_t PaletteCode = 0;
};

// The wizard step (0-4), program-wide; 0 again after every wizard.
extern uint8_t RasterWizardStep;
// The second state byte of the guided wizards (the relief and sign wizards
// share it); the raster wizards clear it when they start.
extern uint8_t GuidedWizardState;
// Bit 0: the tool-width path drawing draws raster paths (set while the
// raster view navigator runs after a dot-raster or dithering result).
extern uint16_t RasterPathDrawing;

// The dialogs and destinations the module hands work to, with the real
// ones as defaults (tests replace them).
struct TRasterModuleRoutines {
  std::function<void(const std::string&)> ExportMenu;
  std::function<bool(const std::string&, bool)> DispatchImportExport;
  std::function<void(const std::string&)> ExportDinIsoAuto;
  std::function<bool()> IsAutoExportSet;
  std::function<bool()> CheckControlProgram;
  // The wizards' and the method menu's picture menu.
  std::function<void(struct TMenuRec&)> RunMenu;
  std::function<void(int16_t)> ShowHelpEntry;
};
TRasterModuleRoutines& RasterModuleRoutines();
void ResetRasterModuleRoutines();

// Codes 1754 and 9923: runs until the command code reaches 9998 or more.
void RasterModuleLoop();
// One command of the loop.
void RunRasterCommand(int16_t code, TRasterLoopState& state);

// Set-up (steps shared with the quick raster commands): fullLoop reads the
// display settings into the state and deletes the toolpath layer files; the
// quick commands empty them instead.
TRasterEntryState BeginRasterModule(bool fullLoop, TRasterLoopState& state);
void LeaveRasterModule(const TRasterEntryState& entry);

// Kind 0 redraws the stored view of the toolpath layers; 1 and 2 show the
// simulated relief of toolpath layer 0 (with 2 the 3D view).
void ShowRasterResult(int16_t displayKind, int16_t paletteCode, float simulationValue);
void SetPaletteCode(int16_t code);
int16_t ReadPaletteCode();
void RestorePaletteCode(int16_t code);
void ReadResultDisplaySettings(int16_t& displayKind, int16_t& paletteCode);
uint8_t SetReliefViewModeHeight();
void RestoreReliefViewMode(uint8_t mode);
void DeleteToolpathLayerFiles();
// An index outside 0..199 becomes 0 (written back), then the tool is made
// usable for raster engraving.
void CheckRasterTool();

// Codes 9926 and 9927.
void OutputRasterPaths();
// 1703: the stored picture into Stipplora paths and an NC program.
bool RepeatRasterJob();
void EditJobRepeatOptions();
void ShowResultSimulationCommand(TRasterLoopState& state);
void RasterViewNavigator(const TRasterLoopState& state);
void RasterMethodMenu(TRasterLoopState& state);
void RunRasterWizard(TRasterLoopState& state);
void RunHatchWizard(TRasterLoopState& state);
// "_BildDat.gif" from the program picture archive; empty name when shorter
// than 50 bytes.
void ExtractWizardPicture(std::string& pictureName);

}  // namespace zarn
