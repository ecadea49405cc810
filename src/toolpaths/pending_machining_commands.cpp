#include "toolpaths/pending_machining_commands.h"

#include "shell/pending_commands.h"
#include "toolpaths/layer_clearing.h"
#include "ui/view_content.h"

namespace zarn {

void HatchCommand() { CommandNotAvailable(); }
void MillingPathMenu() { CommandNotAvailable(); }
void ContourMillCommand() { CommandNotAvailable(); }
void LayerMachiningParameters() {
  MachineLayerFromSettings();
  RedrawCurrentView();
}
void InlayMenu() { CommandNotAvailable(); }
void LaserDirections() { CommandNotAvailable(); }
void ContourPathsCommand() { CommandNotAvailable(); }
void DepthInfeedPath() { CommandNotAvailable(); }
void EngraveOnLine() { CommandNotAvailable(); }

}  // namespace zarn
