// Quick raster milling (see quick_raster_milling.h).
#include "raster/engrave/quick_raster_milling.h"

#include <algorithm>
#include <cmath>

#include "drawing/selection.h"
#include "exchange/output/machining_output.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "raster/engrave/picture_hatching.h"
#include "raster/engrave/raster_module.h"
#include "raster/engrave/zero_point_chooser.h"
#include "relief/exchange/picture_relief.h"
#include "relief/filter/relief_placement.h"
#include "relief/filter/relief_scaling.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "toolpaths/layer_collection.h"
#include "ui/buttons.h"
#include "ui/choice_fields.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr uint8_t kReliefView = 7;
constexpr uint16_t kTextNoData = 42;
constexpr int16_t kSimulationPalette = 1007;
// Limits for both sides in mm, applied to the starting values, to typed input and to a side that
// follows the other.
constexpr float kLeastSize = 0.1f;
constexpr float kLargestSize = 10000.0f;

// The job shares its file with the selection, which is why QuickRasterMilling clears the selection
// first.
std::string CollectFile() { return WorkFolder + kSelectionFileName; }

// --- The picture-size window --------------------------------------------------------------

constexpr int16_t kSizeWidth = 280, kSizeRows = 6;
constexpr int16_t kLabelColour = 274, kFieldBack = 261;

// State of the size window. Row and column members are text cells, the buttons are pixels, and
// both are derived from Window by PlaceSizeControls, so they are stale after a move until it runs
// again.
struct TSizeWindow {
  TWindowRec Window;
  int16_t Row0 = 0;         // text row of field 0
  int16_t LabelColumn = 0;
  int16_t ValueColumn = 0;
  TButtonRec Title, Cancel, Ok;
  char Keep = 'J';
  float Width = 0, Height = 0;
};

// The paint routine takes no arguments and finds the dialog through this pointer. It refers to a
// local of SizePictureDialog, so it must be null again before that returns.
TSizeWindow* OpenSize = nullptr;

// The rows and buttons where the window stands (also after a drag).
void PlaceSizeControls(TSizeWindow& d) {
  const TWindowRec& w = d.Window;
  d.Row0 = int16_t(w.Y1 / 16 + 2);
  d.LabelColumn = int16_t(w.X1 / 8 + 1);
  d.ValueColumn = int16_t(w.X1 / 8 + 22);
  d.Title = ActiveButton(w.X1, w.Y1, w.X2 - 52, w.Y1 + 26);
  d.Cancel = ActiveButton(w.X2 - 26, w.Y1 + 4, w.X2 - 4, w.Y1 + 26);
  d.Ok = ActiveButton(w.X2 - 50, w.Y1 + 4, w.X2 - 28, w.Y1 + 26);
}

void LayOutSizeWindow(TSizeWindow& d) {
  int16_t cx = 0, cy = 0;
  GetScreenCentre(cx, cy);
  TWindowRec& w = d.Window;
  // Rounds the corner down to whole text cells so that text rows and frame line up. A screen
  // centre of 640, 400 gives 500 rounded to 496, and 352, which already fits. The corner is never
  // placed at a negative position.
  w.X1 = int16_t(std::max(0, (cx - kSizeWidth / 2) / 8 * 8));
  w.X2 = int16_t(w.X1 + kSizeWidth);
  w.Y1 = int16_t(std::max(0, (cy - kSizeRows * 16 / 2) / 16 * 16));
  w.Y2 = int16_t(w.Y1 + kSizeRows * 16 + 8);
  w.Rows = int16_t(kSizeRows + 1);
  w.CellAligned = 1;
  PlaceSizeControls(d);
}

std::string SizeText(float v) {
  std::string t;
  RealToText(10, 3, t, v);
  return t;
}

// The order of the rows is the field numbering of SizePictureDialog: 0 proportions, 1 width, 2
// height.
void DrawSizeRows(const TSizeWindow& d) {
  const int16_t labels[3] = {1063, 1742, 1743};
  std::string keep;
  YesNoText(d.Keep, keep);
  const std::string values[3] = {keep, SizeText(d.Width), SizeText(d.Height)};
  for (int16_t i = 0; i < 3; ++i) {
    WriteTextCellPlain(d.LabelColumn, int16_t(d.Row0 + i), GetText(labels[i], -20), kLabelColour,
                       260);
    WriteTextCellPlain(d.ValueColumn, int16_t(d.Row0 + i), values[i], kLabelColour, kFieldBack);
  }
}

void PaintSizeWindow() {
  if (OpenSize == nullptr) return;
  const TSizeWindow& d = *OpenSize;
  const TWindowRec& w = d.Window;
  DrawWindowPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(1748, -30), 3);
  DrawIconOnlyButton("Abbruch", d.Cancel, 260, false);
  DrawIconOnlyButton("OK", d.Ok, 260, false);
  DrawSizeRows(d);
}

}  // namespace

void KeepPictureProportions(char keep, float before, float after, float& other) {
  const bool keepIt = keep == 'J' || keep == 'Y' || keep == 'j' || keep == 'y';
  // An unchanged value is skipped so that merely passing through a field cannot alter the other
  // side by rounding. The test on before also keeps zero and NaN out of the division.
  if (!keepIt || after == before || !(before > 0)) return;
  // Changing 100 to 150 takes another side of 60 to 90. At the limits the clamp wins over the
  // proportion: 100 to 10000 would take 200 to 20000, which is held at 10000.
  other = std::clamp(other * after / before, kLeastSize, kLargestSize);
}

// Edits copies of both sides and writes them back only for exit code 8; after 3 the caller's
// values are unchanged. Fields 0 to 2 are the rows and field 3 is the button row. Each turn runs
// one field, then looks at the mouse, and at the keys last.
void SizePictureDialog(float& width, float& height, uint8_t& exitCode) {
  TSizeWindow d;
  d.Width = std::clamp(width, kLeastSize, kLargestSize);
  d.Height = std::clamp(height, kLeastSize, kLargestSize);
  LayOutSizeWindow(d);
  OpenSize = &d;
  HideCursor();
  OpenWindowWithPaint(&PaintSizeWindow, d.Window);
  PaintSizeWindow();
  exitCode = 0;
  int field = 1;
  while (exitCode == 0) {
    uint8_t exit = kExitNone;
    const int16_t row = int16_t(d.Row0 + std::min(field, 2));
    if (field == 0) {
      // Answered as every yes/no field: the yes and no words, J, O or Y, N.
      std::string yes, no;
      YesNoText('J', yes);
      YesNoText('N', no);
      EditLetterChoice(d.Keep, 'J', yes, 'Y', yes, 'N', no, '\0', "", '\0', "", '\0', "",
                       d.ValueColumn, row, exit);
    } else if (field == 1 || field == 2) {
      float& edited = field == 1 ? d.Width : d.Height;
      float& other = field == 1 ? d.Height : d.Width;
      // Remembered before editing, since the other side is scaled by the ratio of new to old.
      const float before = edited;
      EditRealFieldWidth(edited, d.ValueColumn, row, kLargestSize, kLeastSize, 10, 3, exit);
      KeepPictureProportions(d.Keep, before, edited, other);
    } else {
      // The button row: only the mouse acts here.
      TrackMouse();
      exit = MouseButtonState == kButtonLeft ? kExitAccept
             : MouseButtonState == kButtonRight ? kExitCancel
                                                : kExitNone;
      if (exit == kExitNone && InputKey == 9) exit = kExitDown;
    }
    // All rows are redrawn because an edit of one side may have changed the other.
    DrawSizeRows(d);
    if (MouseButtonState == kButtonLeft) {
      const int16_t x = CursorX, y = CursorY;
      if (ButtonContains(d.Cancel, x, y)) {
        exitCode = 3;
      } else if (ButtonContains(d.Ok, x, y)) {
        exitCode = 8;
      } else if (ButtonContains(d.Title, x, y)) {
        DragWindow(d.Window);
        // The buttons and text rows must follow the window before it is painted, or clicks would
        // be tested against the old place.
        PlaceSizeControls(d);
        PaintSizeWindow();
      } else {
        // Turns the pixel row into a field number: with Row0 = 24, y = 400 is text row 25 and so
        // field 1. A click above the rows gives a negative number and is ignored.
        const int r = y / 16 - d.Row0;
        if (r >= 0 && r <= 2 && x >= d.Window.X1 && x <= d.Window.X2) field = r;
      }
      // Without this wait the next turn would see the same press and act on it again.
      WaitMouseRelease();
      continue;
    }
    if (MouseButtonState == kButtonRight) {
      WaitMouseRelease();
      exitCode = 3;
      continue;
    }
    switch (exit) {
      case kExitAccept:
      // Going down wraps from the button row, field 3, to field 0, while going up stops at field
      // 0.
      case kExitDown: field = (field + 1) % 4; break;
      case kExitUp: field = std::max(field - 1, 0); break;
      case kExitCancel: exitCode = 3; break;
      case kExitF1: exitCode = 8; break;
      default: break;
    }
  }
  // The window is closed while OpenSize still points to valid data; the pointer is cleared
  // afterwards.
  CloseWindowWithPaint(d.Window);
  OpenSize = nullptr;
  if (exitCode == 8) {
    width = d.Width;
    height = d.Height;
  }
}

// Returns true once the picture is the current relief and has its chosen size. The zoom runs even
// when the picture could not be placed, so the view matches whatever relief is there.
bool LoadAndSizePicture(const std::string& pictureName) {
  const bool placed = PictureToRelief(pictureName);
  ZoomToExtents(CurrentReliefName(), kReliefView);
  if (!placed) return false;
  // The relief objects belonged to the relief the picture replaced.
  DeleteReliefTempFiles();
  TElementRec frame[2]{};
  CurrentReliefFrame(frame, false);
  float width = frame[1].X - frame[0].X, height = frame[1].Y - frame[0].Y;
  uint8_t exitCode = 0;
  SizePictureDialog(width, height, exitCode);
  // By now the picture has already replaced the current relief. Cancelling skips the scaling and
  // makes the caller drop the job, but does not bring the former relief back.
  if (exitCode == 3) {
    WaitMouseRelease();
    return false;
  }
  ScaleReliefHeader('M', width, height, 1.0f);
  RedrawDrawing(CurrentReliefName(), kReliefView);
  WaitMouseRelease();
  RestoreReliefView();
  return true;
}

bool LoadPictureForQuickJob() {
  std::string name;
  if (!ChoosePictureFile(name, 255)) return false;
  return LoadAndSizePicture(name);
}

// The three steps that QuickRasterMilling calls indirectly, filled with the real ones on first
// use. A replacement stays until ResetQuickRasterRoutines, which has to list the same defaults.
TQuickRasterRoutines& QuickRasterRoutines() {
  static TQuickRasterRoutines routines = [] {
    TQuickRasterRoutines r;
    r.LoadPicture = LoadPictureForQuickJob;
    r.Hatch = HatchPicture;
    r.AskYesNo = [](const std::string& t) { return AskYesNo(t); };
    return r;
  }();
  return routines;
}

void ResetQuickRasterRoutines() {
  TQuickRasterRoutines& r = QuickRasterRoutines();
  r.LoadPicture = LoadPictureForQuickJob;
  r.Hatch = HatchPicture;
  r.AskYesNo = [](const std::string& t) { return AskYesNo(t); };
}

// Kind 2 hatches with the 10 degree flank, kind 1 with the 45 degree flank of the built-in tool.
int16_t ChooseQuickHatchKind(int16_t code) { return code == 1795 || code == 1797 ? 2 : 1; }

// Independent of the hatch kind: 1796 and 1797 share a dialect but differ in kind, and 1795 takes
// the default 107.
int16_t QuickRasterDialect(int16_t code) {
  if (code == 1794) return 111;
  if (code == 1796 || code == 1797) return 117;
  return 107;
}

void QuickRasterMilling(int16_t code) {
  // The job is gathered in the selection file: a selection goes back to its
  // layer first, and one the layer cannot take stays selected (text 8
  // shown) and no job is made.
  if (SelectionActive && !Deselect()) return;
  TQuickRasterRoutines& r = QuickRasterRoutines();
  TRasterLoopState state;
  // From here on there is no early return, so LeaveRasterModule gets this entry state back on
  // every path.
  const TRasterEntryState entry = BeginRasterModule(false, state);
  state.SimulationValue = kDefaultSimulationValue;
  if (r.LoadPicture()) {
    float simulation = kDefaultSimulationValue;
    if (r.Hatch(simulation, ChooseQuickHatchKind(code)))
      ShowRasterResult(1, kSimulationPalette, simulation);
    if (!ReliefFileHasData(CurrentReliefName()) || !AnyLayerHasContent(1)) {
      ShowError(kTextNoData);
    } else {
      // Emptied first so that nothing from an earlier job or selection is left among the collected
      // layers.
      CreateEmptyFile(CollectFile());
      CollectLayerFiles(CollectFile(), 1 | kCollectKeepArea);
      // Comes before the question and the export, as both the form and the output work on the same
      // collected file.
      ShowZeroPointForm(CollectFile());
      if (r.AskYesNo(GetText(2214, 20) + "\r\n" + GetText(3926, 39)))
        OutputRoutines().ExportDinIso(CollectFile(), QuickRasterDialect(code));
      SetViewAndRedraw(CurrentReliefName(), StoredView, kReliefView);
    }
  }
  LeaveRasterModule(entry);
}

}  // namespace zarn
