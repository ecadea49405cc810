// The transform dialog: a small window at the right edge of the screen in
// which the selection is positioned, rotated, scaled by percentages, sized,
// mirrored or slanted by typed values about one of nine reference points of
// its box, optionally leaving a duplicate behind. Its mode and values are
// kept while the program runs (TransformDialogChoices and
// TransformDialogOffsets).
#pragma once

#include <array>
#include <cstdint>

#include "drawing/selection_handles.h"
#include "drawing/selection_transform.h"
#include "ui/buttons.h"
#include "ui/own_windows.h"

namespace zarn {

inline constexpr int kTransformButtons = 28;
inline constexpr int16_t kTransformDialogWidth = 176;
inline constexpr int16_t kTransformDialogHeight = 342;

// Button numbers: 0 title band, 1 close, 2-6 modes, 7-9 / 10-12 / 13-15 the
// value rows (minus, field, plus), 16 option, 17-25 reference points, 26
// duplicate, 27 apply.
enum TransformDialogButton : int {
  kTdTitle = 0,
  kTdClose = 1,
  kTdFirstMode = 2,
  kTdFirstRow = 7,
  kTdOption = 16,
  kTdFirstReference = 17,
  kTdDuplicate = 26,
  kTdApply = 27,
};

// The dialog while it is open.
struct TTransformDialogRec {
  TWindowRec Window;
  uint8_t Mode = kTransformPosition, InputKind = kInputRelative, Reference = 5;
  uint8_t ApplyKind = kApplyTransform;
  float Values[3] = {0, 0, 0};
  float Step = 0.1f;
  float ShiftX = 0, ShiftY = 0;
  float Angle = 0, CentreRelX = 0, CentreRelY = 0, CentreAbsX = 0, CentreAbsY = 0;
  float PercentX = 100, PercentY = 100;
  float SizeX = 0, SizeY = 0;
  float SlantH = 0, SlantV = 0;
  bool KeepProportions = false;
  TBoxRec Box{};
  bool Show3D = false;
  bool DuplicateOffered = false;
  std::array<TButtonRec, kTransformButtons> Buttons{};
};

// The top-left corner the dialog opens at: the right edge of the screen, on
// the first 16-pixel row below the top of the drawing area.
void TransformDialogOrigin(int16_t& x1, int16_t& y1);
// The button rectangles for a window at (x1, y1).
void LayoutTransformDialog(TTransformDialogRec& d, int16_t x1, int16_t y1);

// The dialog record filled from the persistent state and the box.
void OpenTransformState(TTransformDialogRec& d, const TBoxRec& box, bool duplicateOffered);
// The shown values into the slots of the present mode, and back.
void StoreShownValues(TTransformDialogRec& d);
void LoadShownValues(TTransformDialogRec& d);
// The effects of the buttons and of a typed value on the dialog record.
void ChooseTransformMode(TTransformDialogRec& d, uint8_t mode);
void ChooseReference(TTransformDialogRec& d, uint8_t reference);
void ToggleOption(TTransformDialogRec& d);
void StepRow(TTransformDialogRec& d, int row, int direction);
void TypedRowValue(TTransformDialogRec& d, int row, float value);
// The state back into the persistent state.
void CloseTransformState(const TTransformDialogRec& d);

// The dialog and the apply: nothing without an active selection with
// records; a cancelled dialog changes nothing.
void TransformDialog(TSelectionHandles& handles, TBoxRec& box, bool duplicateOffered);
// Command 643: a clean selection, its box, the handles cleared, the dialog
// with duplicating offered.
void TransformCommand();

}  // namespace zarn
