#include "geometry/stroke_outline.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

std::function<bool(uint8_t, uint8_t, uint8_t, float)> CorrectOutlineHook;

namespace {

constexpr uint16_t kTextStrokeOutlineTitle = 734;
constexpr uint16_t kTextOutlineWidth = 1435;
constexpr float kMinWidth = 0.002f;
constexpr float kMaxWidth = 100.0f;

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
  if (width <= kThinStrokeWidth || !CorrectOutlineHook) {
    WideLineOutline(kSelectionFileName, kSelectionFileName, width);
    // An outline that cannot go back whole stays selected (text 8 shown).
    if (!Deselect()) RequestRedraw(kViewDrawing);
    RedrawCurrentView();
    return;
  }
  WideLineOutline(kSelectionFileName, kSelectionFileName, kThinStrokeWidth);
  // The correction puts the grown outline into the layer; the thin one it
  // was grown from goes.
  if (CorrectOutlineHook(1, 1, 0, (width - kThinStrokeWidth) / 2)) DropSelection();
  RedrawCurrentView();
}

}  // namespace zarn
