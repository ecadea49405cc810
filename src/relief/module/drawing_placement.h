// The placement of a drawing on the current relief (the relief wizard's
// placement menu): the drawing lives in its own work file VekAR2.TMP, is
// opened, centred, dragged, shifted, scaled or distorted there, and is laid
// onto the relief surface as engraving paths in path layer 0. Any change of
// the drawing empties the path layer files, so paths never outlive the
// drawing they came from.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"

namespace zarn {

struct TMenuRec;

inline constexpr const char* kPlacementDrawingFile = "VekAR2.TMP";

// The dialogs and menus the placement reaches, replaceable by tests.
struct TPlacementRoutines {
  std::function<void(const std::string&, const std::string&, uint8_t, uint8_t, std::string&)>
      SelectFileName;
  std::function<bool(const std::string&)> AskYesNo;
  std::function<void(const std::string&, const std::string&, float&, const std::string&, float&,
                     const std::string&, float&, const std::string&, float&, int16_t, uint8_t&)>
      AskFourValues;
  std::function<bool(TToolRec&)> EditToolDialog;
  std::function<void(TMenuRec&)> RunMenu;
  std::function<bool(uint16_t)> Show3DView;
  std::function<void(const std::string&)> ExportMenu;
  std::function<bool(std::vector<TElementRec>&)> DragDrawingOffset;
};
TPlacementRoutines& PlacementRoutines();
void ResetPlacementRoutines();

// Code 8760: the placement menu.
void DrawingPlacementMenu();

// Small helpers.
bool CurrentReliefPresent();
bool PlacementDrawingPresent();
bool PathLayersHoldRecords();
// Truncates PLayer0.TMP .. PLayer15.TMP where they exist.
void ClearPathLayerFiles();
void DrawPlacementDrawing();
void RedrawWithPlacementDrawing();
void FitAndRedrawWithPlacementDrawing();

// The operations (codes 8769, 8768, 8767, 8766, 8765, 8763, 8762, 8757/8758,
// 8759).
void OpenPlacementDrawing();
void CentreDrawingOnRelief();
void PlaceDrawingByMouse();
void ShiftDrawingXY();
void ScaleDrawingPercent();
void DistortDrawingXY();
void ProjectPlacementDrawing(TToolRec& tool);
void ShowProjectionPathsView(uint16_t mode);
void ExportProjectionPaths();
// Codes 8728 and 8762 of the wizard: the projection with a fresh tool.
void ProjectDrawingWithDefaultTool();

// Element-array helpers of the drag.
void DrawArrayOffset(const std::vector<TElementRec>& records, int32_t writeMode, int16_t colour,
                     const TElementRec& offset);
void ShiftElementArray(std::vector<TElementRec>& records, const TElementRec& offset);
// The drag: the drawing follows the mouse until a button is pressed; two
// typed values are the offset instead. False when ended with the right
// button (nothing shifted).
bool DragDrawingOffset(std::vector<TElementRec>& records);

// File helpers.
// X, Y and Z of ops 1, 5, 12 and 27, X and Y of ops 10 and 11, times factor.
void ScaleDrawingFile(float factor);
// Held to 0.001 .. 1000.
void ClampDistortFactor(float& factor);
// X and Y of ops 10 to 12 times the factors.
void DistortDrawingFile(float factorX, float factorY);
// The tool dialog, then the path file started with the tool's header;
// false when cancelled or the tool cannot engrave (warning 508).
bool StartProjectionPathFile(const std::string& pathFile, TToolRec& tool,
                             std::vector<uint8_t>& working);

}  // namespace zarn
