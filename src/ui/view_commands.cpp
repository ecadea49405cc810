/*
 * Turns zoom and pan commands into a world box and passes it to SetViewAndRedraw. The box comes
 * from a picked rectangle, the present window, the work area or the extents of what the view type
 * shows, gathered from layer files, text lines, the selection, the relief frame and the scan. Menu
 * choices and navigator codes are mapped onto the same zoom and pan functions, so they share their
 * checks. PanView and ZoomOutThreefold first make sure that a view is stored, since they compute
 * from the present window.
 */
#include "ui/view_commands.h"

#include "drawing/selection.h"
#include "fonts/text_line_file.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "raster/scan/scan_raster.h"
#include "raster/scan/scan_view.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/files/relief_views.h"
#include "ui/buttons.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

// Packed record fields cannot bind to references, so minima go by value.
float Lower(float a, float b) { return b < a ? b : a; }
// When b is NaN the comparison fails and a is kept; Lower behaves the same, so a NaN coordinate
// does not widen a box.
float Higher(float a, float b) { return b > a ? b : a; }

// Strict on both axes: the extents of a single point or of one horizontal line have no height and
// fail.
bool HasArea(const TBoxRec& box) { return box.Max.X > box.Min.X && box.Max.Y > box.Min.Y; }

TBoxRec EmptyBox() {
  TBoxRec box;
  InitBox(box);
  return box;
}

void Unite(TBoxRec& box, const TBoxRec& other) {
  box.Min.X = Lower(box.Min.X, other.Min.X);
  box.Min.Y = Lower(box.Min.Y, other.Min.Y);
  box.Max.X = Higher(box.Max.X, other.Max.X);
  box.Max.Y = Higher(box.Max.Y, other.Max.Y);
}

void TakePoint(TBoxRec& box, float x, float y) {
  box.Min.X = Lower(box.Min.X, x);
  box.Min.Y = Lower(box.Min.Y, y);
  box.Max.X = Higher(box.Max.X, x);
  box.Max.Y = Higher(box.Max.Y, y);
}

bool IsDrawingPointOp(uint8_t op) {
  return op == 10 || op == 11 || op == 12 || op == 17 || op == 18;
}

// Widens the box by the drawing points of an element file, read block by
// block through the shared buffer, which the caller holds.
void ScanFileInto(const std::string& name, TBoxRec& box, bool withMoves3D) {
  if (!FileExists(name)) return;
  int16_t h = 0;
  OpenElementFile(name, 1, h, 0);
  if (h == 0) return;
  uint16_t n = 0;
  // A full block may have more behind it, so reading goes on until a short one; a file of exactly
  // two blocks takes a third read that finds no records.
  do {
    ReadElementRecords(h, kElementBlock, n);
    if (ElementBuffer == nullptr) break;
    for (uint16_t i = 0; i < n; ++i) {
      const TElementRec& r = ElementBuffer[i];
      if (IsDrawingPointOp(r.Op) || (withMoves3D && r.Op == kOpMove3D)) TakePoint(box, r.X, r.Y);
    }
  } while (n == kElementBlock);
  CloseFile(h);
}

// The points of the visible layers of a family (0 drawing, 1 toolpath,
// 2 path layers); a box left empty on any side becomes the work area.
TBoxRec VisibleLayersBox(uint8_t kind) {
  TBoxRec box = EmptyBox();
  // One buffer serves the whole loop, since ScanFileInto reads through it without allocating; the
  // matching call with 0 follows the loop.
  AllocRecordBuffer(1, 1);
  for (int16_t i = 0; i <= HighestLayer && i < kLayerTableSize; ++i) {
    if (!LayerVisible[i]) continue;
    std::string name;
    switch (kind & 3) {
      case 0: LayerFileName(i, name); break;
      case 1: ToolpathLayerFileName(i, name); break;
      case 2: PathLayerFilePath(i, name); break;
      default: break;
    }
    if (!name.empty()) ScanFileInto(name, box, false);
  }
  AllocRecordBuffer(1, 0);
  // One untouched side is enough to drop the whole box for the work area. With bit 7 set in kind
  // the unfinished box is returned instead.
  if (!(kind & 0x80) && (box.Min.X == kEmptyBoxLow || box.Min.Y == kEmptyBoxLow ||
                         box.Max.X == kEmptyBoxHigh || box.Max.Y == kEmptyBoxHigh))
    box = WorkArea;
  return box;
}

// A file's extents: its stored op-1/op-5 pair when present, or with
// fullScan always from its records.
TBoxRec FileBox(const std::string& name, bool fullScan) {
  TBoxRec box = EmptyBox();
  if (name.empty()) return box;
  // The full scan counts 3D moves as well, which the layer scan leaves out.
  if (fullScan) {
    AllocRecordBuffer(1, 1);
    ScanFileInto(name, box, true);
    AllocRecordBuffer(1, 0);
    return box;
  }
  TBox3DRec box3d;
  GetAnyFileBox3D(name, box3d);
  box.Min.X = box3d.Min.X;
  box.Min.Y = box3d.Min.Y;
  box.Max.X = box3d.Max.X;
  box.Max.Y = box3d.Max.Y;
  return box;
}

// The current relief's X/Y frame: origin to the centre of its last cell.
TBoxRec ReliefFrameBox() {
  TBoxRec box = EmptyBox();
  TReliefFrameInfo info;
  if (!ReadReliefFrameInfo(CurrentReliefName(), info)) return box;
  if (info.rows < 2 || info.columns < 2) return box;
  box.Min.X = info.originX;
  box.Min.Y = info.originY;
  // Spans between cell positions, hence one less than the count: 101 columns of 0.5 from origin 10
  // end at 10 + 100 * 0.5 = 60.
  box.Max.X = info.originX + info.cellX * float(info.columns - 1);
  box.Max.Y = info.originY + info.cellY * float(info.rows - 1);
  return box;
}

// The selection's extents from a full scan, empty without a selection.
TBoxRec SelectionBox() {
  TBoxRec box = EmptyBox();
  if (!SelectionActive) return box;
  const std::string name = SelectionFilePath();
  // The flag alone is not enough: a selection file without records also gives the empty box.
  if (CountElementRecords(name) <= 0) return box;
  return FileBox(name, true);
}

TBoxRec ScanBox() {
  TBoxRec box = EmptyBox();
  if (!ScanRasterPresent()) return box;
  const float pixel = ScanPixelSize();
  // The scan has one corner at the world origin: 2000 pixels of 0.1 reach to X = 200.
  TakePoint(box, 0, 0);
  TakePoint(box, float(ScanWidth) * pixel, float(ScanHeight) * pixel);
  return box;
}

void ShowBoxIfArea(const std::string& name, const TBoxRec& box, uint8_t type) {
  if (HasArea(box)) SetViewAndRedraw(name, box, type);
}

}  // namespace

// SetViewAndRedraw sets ViewStored to 1, so a second call in a row costs no redraw.
void EnsureStoredView(const std::string& name, uint8_t type) {
  if (ViewStored != 1) SetViewAndRedraw(name, WorkArea, type);
}

void ZoomToPickedWindow(const std::string& name, uint8_t type) {
  TBoxRec box = EmptyBox();
  uint8_t ok = 0;
  InputWindowRect(box, ok);
  if (ok == 1)
    SetViewAndRedraw(name, box, type);
  else
    DrawIdleStatusLine();
}

void ZoomOutThreefold(const std::string& name, uint8_t type) {
  EnsureStoredView(name, type);
  const float cx = (ViewLeft + ViewRight) / 2.0f;
  const float cy = (ViewBottom + ViewTop) / 2.0f;
  // Half sizes: 1.5 times the width to either side of the centre gives three times the width. A
  // window from 0 to 100 becomes -100 to 200.
  const float hx = (ViewRight - ViewLeft) * 1.5f;
  const float hy = (ViewTop - ViewBottom) * 1.5f;
  TBoxRec box = EmptyBox();
  box.Min.X = cx - hx;
  box.Min.Y = cy - hy;
  box.Max.X = cx + hx;
  box.Max.Y = cy + hy;
  SetViewAndRedraw(name, box, type);
}

// The switch looks at the low seven bits, so a flag in bit 7 does not matter. Types without a
// case, such as 6 or 18, return the empty box, which ZoomToExtents then ignores.
TBoxRec ExtentsBoxForType(const std::string& name, uint8_t type) {
  TBoxRec box = EmptyBox();
  switch (type & 0x7F) {
    case 0: box = VisibleLayersBox(0); break;
    case 1:
    case 11: box = FileBox(name, false); break;
    case 2:
    case 5:
    case 14:
    case 25: {
      box = VisibleLayersBox(0);
      TBoxRec texts;
      TextLinesExtents(-1, texts);
      Unite(box, texts);
      Unite(box, SelectionBox());
      // Uniting the work area means these views zoom to no less than the work area, even with a
      // small drawing.
      Unite(box, WorkArea);
      break;
    }
    case 3:
    case 4:
    case 10: box = VisibleLayersBox(1); break;
    case 7:
    case 8:
    case 17: box = ReliefFrameBox(); break;
    case 9:
      box = FileBox(name, false);
      Unite(box, ReliefFrameBox());
      break;
    case 12:
      box = VisibleLayersBox(0);
      Unite(box, ScanBox());
      break;
    case 13: box = SelectionBox(); break;
    case 15:
      box = ReliefFrameBox();
      Unite(box, VisibleLayersBox(1));
      break;
    case 16:
      box = ReliefFrameBox();
      Unite(box, FileBox(name, false));
      break;
    case 21: box = FileBox(name, true); break;
    case 23:
    case 24: box = WorkArea; break;
    default: break;
  }
  return box;
}

void ZoomToExtents(const std::string& name, uint8_t type) {
  ShowBoxIfArea(name, ExtentsBoxForType(name, type), type);
}

void ZoomToSelection(const std::string& name, uint8_t type) {
  ChooseViewTypeByContent(type);
  ShowBoxIfArea(name, SelectionBox(), type);
}

TBoxRec FactorBox(float factor) {
  const float cx = (WorkArea.Min.X + WorkArea.Max.X) / 2.0f;
  const float cy = (WorkArea.Min.Y + WorkArea.Max.Y) / 2.0f;
  // factor scales the full width into a half size, so 0.5 shows exactly the work area and 5.0 ten
  // times its width, the menu's 10%.
  const float hx = factor * (WorkArea.Max.X - WorkArea.Min.X);
  const float hy = factor * (WorkArea.Max.Y - WorkArea.Min.Y);
  TBoxRec box = EmptyBox();
  box.Min.X = cx - hx;
  box.Min.Y = cy - hy;
  box.Max.X = cx + hx;
  box.Max.Y = cy + hy;
  return box;
}

void ZoomToFactor(const std::string& name, uint8_t type, float factor) {
  ChooseViewTypeByContent(type);
  SetViewAndRedraw(name, FactorBox(factor), type);
}

void RunZoomMenuChoice(const std::string& name, uint8_t type, uint8_t selectionItem,
                       int16_t item) {
  if (item == 1) {
    // Chosen before the extents are worked out, since ExtentsBoxForType goes by the type.
    ChooseViewTypeByContent(type);
    ZoomToExtents(name, type);
  } else if (item == 2) {
    if (selectionItem != kNoSelectionItem) ZoomToSelection(name, type);
  } else if (item >= 3 && item <= 9) {
    // Item 3 takes entry 0 (5.0) and item 9 entry 6 (0.1); the range test above keeps the index
    // inside the table.
    ZoomToFactor(name, type, kZoomFactors[item - 3]);
  }
}

void ZoomMenu(const std::string& name, uint8_t type, uint8_t selectionItem) {
  TMenuRec menu;
  InitMenu(menu);
  const TButtonRec& button = TopRowButtons[5];
  menu.X = button.X1;
  menu.Y = button.Y2;
  menu.Items[1] = GetText(2302, 10);
  menu.Items[2] = GetText(2303, 10);
  // The colour just marks the item; picking it without a selection ends in ShowBoxIfArea, which
  // refuses the empty box.
  menu.Colours[2] = (SelectionActive && selectionItem != kNoSelectionItem) ? 0x14 : 0x13;
  static const char* const kPercent[7] = {"10%", "25%", "50%", "75%", "100%", "250%", "500%"};
  for (int i = 0; i < 7; ++i) menu.Items[3 + i] = kPercent[i];
  menu.Selected = 1;
  RunMenu(menu);
  RunZoomMenuChoice(name, type, selectionItem, menu.Selected);
}

// Shifts the window by 0.7 of its size. With a window 0 to 100 and a work area 0 to 200, panning
// right gives 70 to 170, then (fit margins aside) 140 to 240; the third call refuses, as 240 is
// past 200. The axes are tested separately, so a diagonal still moves along the one that is free.
bool PanBox(int16_t direction, TBoxRec& box) {
  const float dx = (ViewRight - ViewLeft) * kPanShare;
  const float dy = (ViewTop - ViewBottom) * kPanShare;
  box = EmptyBox();
  box.Min.X = ViewLeft;
  box.Min.Y = ViewBottom;
  box.Max.X = ViewRight;
  box.Max.Y = ViewTop;
  bool left = false, right = false, up = false, down = false;
  switch (direction) {
    case kPanLeftUp: left = up = true; break;
    case kPanUp: up = true; break;
    case kPanRightUp: right = up = true; break;
    case kPanLeft: left = true; break;
    case kPanRight: right = true; break;
    case kPanLeftDown: left = down = true; break;
    case kPanDown: down = true; break;
    case kPanRightDown: right = down = true; break;
    default: return false;
  }
  bool moved = false;
  // Each move stops once the window already reaches past the work area on that side.
  if (right && !(ViewRight > WorkArea.Max.X)) {
    box.Min.X += dx;
    box.Max.X += dx;
    moved = true;
  }
  if (left && !(ViewLeft < WorkArea.Min.X)) {
    box.Min.X -= dx;
    box.Max.X -= dx;
    moved = true;
  }
  if (up && !(ViewTop > WorkArea.Max.Y)) {
    box.Min.Y += dy;
    box.Max.Y += dy;
    moved = true;
  }
  if (down && !(ViewBottom < WorkArea.Min.Y)) {
    box.Min.Y -= dy;
    box.Max.Y -= dy;
    moved = true;
  }
  return moved;
}

void PanView(const std::string& name, uint8_t type, int16_t direction) {
  if (direction == kPanZoomOut) {
    ZoomOutThreefold(name, type);
    return;
  }
  // PanBox works from the present window, so a view has to be stored first.
  EnsureStoredView(name, type);
  TBoxRec box;
  if (PanBox(direction, box)) SetViewAndRedraw(name, box, type);
}

void RunNavigatorCode(const std::string& name, uint8_t type, int16_t code) {
  switch (code) {
    case 1: case 2: case 3: case 4: case 6: case 7: case 8: case 9: case 11:
      PanView(name, type, code);
      break;
    case 5: RedrawDrawing(name, type); break;
    case 10: ZoomToPickedWindow(name, type); break;
    case 12: ZoomToExtents(name, type); break;
    case 13: SetViewAndRedraw(name, WorkArea, type); break;
    default: break;
  }
}

void ViewNavigator(const std::string& name, uint8_t mode) {
  const bool repeat = (mode & kNavigatorRepeat) != 0;
  // The repeat bit is taken out, or it would count as part of the view type.
  const uint8_t type = mode & uint8_t(~kNavigatorRepeat);
  if (repeat) SetViewAndRedraw(name, WorkArea, type);
  int16_t code = 0;
  // Code 0 ends the repeat; RunNavigatorCode ignores it, so that last pass redraws nothing.
  do {
    RunGraphicsPanel(code);
    RunNavigatorCode(name, type, code);
  } while (repeat && code != 0);
}

void ZoomOutCommand(uint8_t type) {
  ChooseViewTypeByContent(type);
  ZoomOutThreefold("", type);
}

void ZoomInCommand(uint8_t type) {
  ChooseViewTypeByContent(type);
  // The rectangle is picked on the shown window, so a view has to be up before the input starts.
  EnsureStoredView("", type);
  ZoomToPickedWindow("", type);
}

void ZoomAllCommand(uint8_t type) {
  ChooseViewTypeByContent(type);
  ZoomToExtents("", type);
}

}  // namespace zarn
