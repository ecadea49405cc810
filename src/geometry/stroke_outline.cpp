#include "geometry/stroke_outline.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "drawing/contour_tool_files.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/crossing_split.h"
#include "geometry/record_lists.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/relief_bridge.h"
#include "ui/screen_palette.h"
#include "ui/view_content.h"

namespace zarn {

std::function<bool(const std::string&, uint8_t, uint8_t, float, std::vector<TElementRec>&)>
    OutlineRecordsHook;

namespace {

constexpr uint16_t kTextStrokeOutlineTitle = 734;
constexpr uint16_t kTextOutlineWidth = 1435;
constexpr float kMinWidth = 0.002f;
constexpr float kMaxWidth = 100.0f;
// The outline drawn around the strokes, built beside the selection (the
// outline's own work files are VekAR2.TMP and VekAR3.TMP).
constexpr const char* kThinOutlineFile = "VekAR12.TMP";

void EraseSelectionDrawing() {
  ReliefSetColor(platform::kRop2CopyPen, BackgroundColour);
  for (const TElementRec& r : LoadRecordList(kSelectionFileName)) DrawElementSimple(r);
}

}  // namespace

void StrokesToContours() {
  if (RecordCountQuiet(kSelectionFileName) <= 1) return;
  std::vector<uint8_t> section(kSectionSizes[0]);
  ReadSection(0, section.data(), uint16_t(section.size()));
  float width = 0.0f;
  std::memcpy(&width, section.data() + kStrokeWidthAt, sizeof width);
  const float before = width;

  TFieldDescArray fields;
  fields[0].Label = GetText(kTextOutlineWidth, -39);
  fields[0].Kind = 'R';
  fields[0].Width = 8;
  fields[0].Decimals = 3;
  fields[0].Min = kMinWidth;
  fields[0].Max = kMaxWidth;
  fields[0].Value = std::clamp(width, kMinWidth, kMaxWidth);
  RunFieldDialogPlain(GetText(kTextStrokeOutlineTitle, -39), fields, 1);
  if (fields[kFieldRecordCount - 1].Decimals == kExitCancel) return;
  width = std::clamp(fields[0].Value, kMinWidth, kMaxWidth);
  if (width != before) {
    std::memcpy(section.data() + kStrokeWidthAt, &width, sizeof width);
    WriteSection(0, section.data(), uint16_t(section.size()));
  }

  SaveUndo(2);
  EraseSelectionDrawing();
  const bool direct = width <= kThinStrokeWidth || !OutlineRecordsHook;
  // An outline that could not be drawn leaves no file: the strokes go back
  // as they were.
  DeleteFileIfExists(kThinOutlineFile);
  WideLineOutline(kSelectionFileName, kThinOutlineFile, direct ? width : kThinStrokeWidth);
  std::vector<TElementRec> outline;
  bool built = FileExists(kThinOutlineFile);
  if (built && direct) {
    outline = LoadRecordList(kThinOutlineFile);
  } else if (built) {
    // Wider ones grow the thin outline by the rest.
    built = OutlineRecordsHook(kThinOutlineFile, 1, 1, (width - kThinStrokeWidth) / 2, outline);
  }
  // In the strokes' place; when that cannot be written (text 8 shown) the
  // strokes go back, or stay selected when even that cannot be written.
  if (!built || !ReplaceSelectionInCurrentLayer(outline)) {
    if (!Deselect()) RequestRedraw(kViewDrawing);
  }
  RedrawCurrentView();
}

}  // namespace zarn
