/*
 * Draws the layer list and carries out the commands and queries on the layers. Three things
 * describe a layer and have to stay in step: its file on disk, its entry in LayerRecordCounts and
 * its flag in LayerVisible. The commands run the chooser panel or take a list click, move the
 * selection and CurrentLayer in a fixed order, then refresh the button, title and log. Some
 * queries trust the counts in memory and others open the files, which matters when a file changes
 * without its count.
 */
#include "ui/layer_panel.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "drawing/selection.h"
#include "drawing/undo.h"
#include "fonts/text_line_file.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "ui/buttons.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/layer_chooser.h"
#include "ui/ui_colours.h"
#include "ui/view_content.h"
#include "ui/window_title.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kCellRight = 20;

// The caller must have set centred text, since the number is placed at the cell's middle, x = 10.
// Neighbouring cells share a border line, because one ends at the y where the next begins.
void DrawLayerCell(int16_t layer, int32_t y, int16_t fill, int16_t text) {
  SetFillStyle(1, fill);
  DrawFilledRect(0, y, kCellRight, y + kLayerCellHeight);
  SetColor(15);
  DrawRectOutline(0, y, kCellRight, y + kLayerCellHeight);
  SetPenRGB(ShadowColour());
  DrawLine(1, y + 19, 19, y + 19);
  // Continues from the end of the line just drawn, so the shadow runs along the bottom and then up
  // the right side.
  LineToXY(19, y + 1);
  SetColor(text);
  OutTextArial(10, y + 6, std::to_string(layer));
}

constexpr int16_t kPathLayerCount = 16;  // toolpath and path layers 0 .. 15
constexpr uint32_t kSelectionFlashMs = 200;
constexpr int16_t kSelectionColour = 12;

// The text-line file: its header holds the line count at 35; the first
// line's text (a short string) lies 57 bytes into the line behind it.
constexpr int64_t kSignFileWithLine = 598;
constexpr size_t kSignLineCountOffset = 35;
constexpr size_t kSignTextOffset = 57;

int16_t LastLayer() { return std::clamp<int16_t>(HighestLayer, 0, kLayerTableSize - 1); }

// An unknown kind falls through to the drawing layer names, so callers that must reject it have to
// check first.
std::string LayerFileOfKind(uint8_t kind, int16_t n) {
  std::string name;
  if (kind == kToolpathLayers) ToolpathLayerFileName(n, name);
  else if (kind == kPathLayers) PathLayerFilePath(n, name);
  else LayerFileName(n, name);
  return name;
}

int32_t RecordsIn(const std::string& name) {
  return FileExists(name) ? CountElementRecords(name) : 0;
}

void LogCurrentLayer() {
  AppendLogLine(uint16_t(CommandCode), "AktLayer# " + std::to_string(CurrentLayer));
}

// Widens the box by the points of one file (ops 10, 11, 12, 17 and 18).
void WidenBoxByFile(const std::string& name, TBoxRec& box) {
  if (!FileExists(name)) return;
  const uint8_t mode = FileKindByExtension(name);
  // Kinds 1 and 2 are read from ElementBuffer, 3 and 4 from PointBuffer. The caller must have
  // allocated both buffers.
  if (mode < 1 || mode > 4) return;
  int16_t handle = 0;
  OpenElementFile(name, mode, handle, 0);
  if (handle == 0) return;
  auto widen = [&box](uint8_t op, float x, float y) {
    if (op != 10 && op != 11 && op != 12 && op != 17 && op != 18) return;
    // The record fields are packed: compare copies, never references.
    const float minX = box.Min.X, minY = box.Min.Y, maxX = box.Max.X, maxY = box.Max.Y;
    // Minimum and maximum are tested independently, so a single point can move both.
    box.Min.X = x < minX ? x : minX;
    box.Min.Y = y < minY ? y : minY;
    box.Max.X = x > maxX ? x : maxX;
    box.Max.Y = y > maxY ? y : maxY;
  };
  for (;;) {
    uint16_t count = 0;
    ReadElementRecords(handle, kElementBlock, count);
    for (uint16_t i = 0; i < count; ++i) {
      if (mode <= 2) {
        const TElementRec r = ElementBuffer[i];
        widen(r.Op, r.X, r.Y);
      } else {
        const TProfilePointRec r = PointBuffer[i];
        widen(r.Op, r.X, r.Y);
      }
    }
    // A short block marks the end. A file holding an exact multiple of kElementBlock records takes
    // one more read, which returns 0.
    if (count < kElementBlock) break;
  }
  CloseFile(handle);
}

}  // namespace

void DrawLayerList() {
  SetTextJustify(1, 2);
  // Layer numbers stay below the size of the visibility table.
  const int16_t last = HighestLayer < kLayerTableSize ? HighestLayer : kLayerTableSize - 1;
  for (int16_t i = 0; i <= last; ++i) {
    const int32_t y = int32_t(LayerListArea.Top) + kLayerCellHeight * i;
    // The cell's bottom edge must stay above ScreenBottom: with the list at 100 and the bottom at
    // 200, cells at 100 to 160 are drawn and the one at 180 is not.
    if (!(y + kLayerCellHeight < ScreenBottom)) break;
    if (LayerVisible[i] != 0)
      DrawLayerCell(i, y, LayerColour(i), ContrastTextColour(i));
    else
      DrawLayerCell(i, y, 15, 7);
  }
  SetTextJustify(0, 2);
}

void ChooseActiveLayer(bool redraw) {
  DrawLayerButton(CurrentLayer, true);
  const int16_t old = CurrentLayer;
  bool switched = false;
  // The panel writes switched flags straight into LayerVisible. The other call needs no result,
  // because the comparison of CurrentLayer below shows whether a layer was chosen.
  if (redraw) switched = RunLayerPanelPlain(kLayerPanelChooseEdit, LayerVisible);
  else RunLayerPanelPlain(kLayerPanelChoose, LayerVisible);
  if (CurrentLayer != old) {
    // The selection goes back to the layer it came from, drawn in that
    // layer's colour; a short write keeps it selected.
    const int16_t chosen = CurrentLayer;
    std::string name;
    LayerFileName(old, name);
    CurrentLayer = old;
    ReturnSelectionTo(name);
    CurrentLayer = chosen;
    // The returned selection has changed the old layer's file, so its count is renewed afterwards.
    UpdateLayerCount(old);
  }
  DrawLayerButton(CurrentLayer, false);
  UpdateWindowTitle(kProgramVersion);
  LogCurrentLayer();
  // A new current layer alone changes nothing on the drawing.
  if (switched) RequestRedraw(2);
}

void LayerListClick() {
  // Unlike ChooseActiveLayer, which returns the selection to the old layer, a list click takes it
  // along to the clicked one. With the list at 100, y = 147 gives row 47 / 20 = 2.
  const int32_t x = CursorX, y = CursorY;
  if (x < LayerListArea.Left || x > LayerListArea.Right) return;
  // The division truncates toward zero, so a few pixels above the list is row 0.
  const int32_t row = (y - int32_t(LayerListArea.Top)) / kLayerCellHeight;
  if (row < 0 || row > LastLayer() || row == CurrentLayer) return;
  const std::string selection = SelectionFilePath();
  const bool shown = SelectionActive != 0 && RecordsIn(selection) > 0;
  // The selection flashes in the new layer's colour and returns to the selection colour after the
  // delay below.
  if (shown) {
    HideCursor();
    DrawElementFile(selection, 0, LayerColour(int16_t(row)), 0);
  }
  // Must come before CurrentLayer and the selection change, so that undo records the state before
  // the click.
  SaveUndo(kUndoSelection);
  CurrentLayer = int16_t(row);
  HandSelectionToLayer(CurrentLayer);
  DrawLayerButton(CurrentLayer, false);
  UpdateWindowTitle(kProgramVersion);
  LogCurrentLayer();
  if (shown) {
    Delay(kSelectionFlashMs);
    HideCursor();
    DrawElementFile(selection, 0, kSelectionColour, 0);
  }
}

void DeleteLayers() {
  uint8_t flags[kLayerTableSize] = {};
  // Nothing has been touched yet if the user cancels here or the selection cannot be dropped in
  // the next step.
  if (!RunLayerPanelPlain(kLayerPanelDelete, flags)) return;
  if (!Deselect()) return;
  SaveUndo(kUndoAllLayers);
  for (int16_t i = 0; i <= LastLayer(); ++i) {
    if (flags[i] != 1) continue;
    std::string name;
    LayerFileName(i, name);
    CreateEmptyFile(name);
    // The count is reset along with the file, because SumLayerRecords and DrawingHasContent read
    // it without recounting.
    LayerRecordCounts[i] = 0;
  }
  std::string current;
  CurrentLayerFileName(current);
  RedrawDrawing(current, 2);
}

bool AnyLayerHasData(uint8_t kind) {
  // Without this check a higher kind would be answered from the drawing layers, the fallback of
  // LayerFileOfKind.
  if (kind > kPathLayers) return false;
  for (int16_t i = 0; i <= LastLayer(); ++i)
    if (RecordsIn(LayerFileOfKind(kind, i)) > 0) return true;
  return false;
}

void DrawingHasContent(bool& layersHaveData, bool& signHasText) {
  layersHaveData = false;
  for (int16_t i = 0; i <= LastLayer() && !layersHaveData; ++i)
    layersHaveData = LayerRecordCounts[i] > 0 && RecordsIn(LayerFileOfKind(kDrawingLayers, i)) > 0;
  signHasText = false;
  const std::string name = WorkFolder + kTextLineFileName;
  if (!FileExists(name) || GetFileSize(name) < kSignFileWithLine) return;
  std::ifstream in(name, std::ios::binary);
  std::vector<char> head(size_t(kSignHeaderSize + kSignTextOffset + 1), 0);
  if (!in.read(head.data(), std::streamsize(head.size()))) return;
  int16_t count = 0;
  // Copied bytewise because the offset is odd and the buffer gives no alignment for an int16_t.
  std::memcpy(&count, head.data() + kSignLineCountOffset, sizeof count);
  // A single line counts only if its length byte is not 0, so one empty line is no text. Two or
  // more lines count without a look at their content.
  if (count == 1) signHasText = head[size_t(kSignHeaderSize) + kSignTextOffset] != 0;
  else signHasText = count > 1;
}

void CreateMissingLayerFiles() {
  for (int16_t i = 0; i <= LastLayer(); ++i) {
    const std::string name = LayerFileOfKind(kDrawingLayers, i);
    if (!FileExists(name)) CreateEmptyFile(name);
  }
}

// Kind 0 adds up counts held in memory, while the other kinds open up to 16 files on each call,
// independent of HighestLayer.
int32_t SumLayerRecords(uint8_t kind) {
  int32_t sum = 0;
  if (kind == kDrawingLayers) {
    for (int16_t i = 0; i <= LastLayer(); ++i) sum += LayerRecordCounts[i];
  } else if (kind == kToolpathLayers || kind == kPathLayers) {
    for (int16_t i = 0; i < kPathLayerCount; ++i) sum += RecordsIn(LayerFileOfKind(kind, i));
  }
  return sum;
}

void LayersBoundingBox(uint8_t kind, TBoxRec& box) {
  InitBox(box);
  // Keeps the untouched start values, so that a side no point has moved can be recognised
  // afterwards.
  const TBoxRec empty = box;
  AllocRecordBuffer(1, 1);
  AllocRecordBuffer(3, 1);
  // The drawing layers' visibility decides for every kind.
  for (int16_t i = 0; i <= LastLayer(); ++i)
    if (LayerVisible[i] != 0) WidenBoxByFile(LayerFileOfKind(uint8_t(kind & 3), i), box);
  AllocRecordBuffer(1, 0);
  AllocRecordBuffer(3, 0);
  if ((kind & 0x80) != 0) return;
  // One unmoved side is enough to replace the whole box, not just that side.
  if (box.Min.X == empty.Min.X || box.Min.Y == empty.Min.Y || box.Max.X == empty.Max.X ||
      box.Max.Y == empty.Max.Y)
    box = WorkArea;
}

}  // namespace zarn
