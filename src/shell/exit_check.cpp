#include "shell/exit_check.h"

#include <cstring>
#include <string>
#include <vector>

#include "drawing/drawing_commands.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "fonts/text_line_file.h"
#include "foundation/element_file_utils.h"
#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/folders.h"
#include "foundation/texts.h"
#include "shell/main_loop.h"
#include "shell/command_note.h"
#include "construct/layer_transforms.h"
#include "construct/work_area_dialog.h"
#include "machining/layout_menu.h"
#include "shell/startup.h"
#include "machining/tool_table.h"
#include "ui/field_dialogs.h"
#include "ui/info_panel.h"
#include "ui/view_content.h"
#include "ui/layer_panel.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/work_file_cleanup.h"

namespace zarn {

namespace {

constexpr uint16_t kKeepRelief = 0x0800;

bool FileEmpty(const char* name) { return GetFileSize(WorkFolder + name) <= 0; }

// A tool of the drawing layers differs from the default record.
bool AnyToolDefined(int16_t last) {
  for (int16_t i = 0; i <= last; ++i) {
    TToolRec tool, plain;
    GetToolRec(tool, i);
    plain = tool;
    InitToolRec(plain, tool.Colour);
    if (std::memcmp(&tool, &plain, sizeof tool) != 0) return true;
  }
  return false;
}

bool HelpLinesPresent() {
  THelpLinesRec lines;
  ReadSection(1, &lines, sizeof lines);
  for (int i = 0; i < 55; ++i)
    if (lines.X[i] != -10000.0f || lines.Y[i] != -10000.0f) return true;
  return false;
}

// The kinds of work data the choice dialog offers, with their bits.
struct ClearChoice {
  int16_t text;
  uint16_t bits;
};
constexpr ClearChoice kClearChoices[] = {
    {2415, 0x002E}, {2416, 0x0010}, {2417, 0x0040}, {2418, 0x0080}, {2419, 0x0001}, {2420, 0x0100},
    {2421, 0x0200}, {2422, 0x0400}, {2423, 0x0800}, {2424, 0x1000}, {2649, 0x2000},
};

// What a clear of the kind removes. Kind 1 keeps only the kinds of data
// that exist and lets the user pick among them.
uint16_t ClearMask(int16_t kind) {
  if (kind == 0) return uint16_t(~kKeepRelief);
  if (kind != 1) return 0xFFFF;
  uint16_t mask = uint16_t(~kKeepRelief);
  int16_t crossings = 0;
  ReadSection(37, &crossings, sizeof crossings);
  if (crossings == 0) mask &= uint16_t(~0x0001);
  bool layers = false;
  bool texts = false;
  DrawingHasContent(layers, texts);
  if (!layers) mask &= uint16_t(~0x002E);
  if (!texts) mask &= uint16_t(~0x0010);
  if (!HelpLinesPresent()) mask &= uint16_t(~0x0040);
  if (FileEmpty("RAHMEN.TMP")) mask &= uint16_t(~0x0080);
  if (!AnyLayerHasData(1)) mask &= uint16_t(~0x0100);
  if (!AnyLayerHasData(2)) mask &= uint16_t(~0x0200);
  if (FileEmpty("LG_LDP.TMP")) mask &= uint16_t(~0x0400);
  if (ReliefHoldsData()) mask |= kKeepRelief;
  if (FileEmpty("Scan0.TMP")) mask &= uint16_t(~0x1000);
  if (!AnyToolDefined(49)) mask &= uint16_t(~0x2000);
  std::vector<const ClearChoice*> shown;
  for (const ClearChoice& c : kClearChoices)
    if ((mask & c.bits) == c.bits) shown.push_back(&c);
  if (shown.empty()) return 0;
  TFieldDescArray fields;
  for (size_t i = 0; i < shown.size(); ++i) {
    fields[i].Label = GetText(shown[i]->text, -39);
    fields[i].Kind = 'B';
    fields[i].Width = 5;
    fields[i].Value = 1.0f;
  }
  RunFieldDialogEx(GetText(1457, -39), fields, uint16_t(shown.size()), "", 0, 0, 0);
  if (fields[kFieldRecordCount - 1].Decimals == 3) return 0;
  for (size_t i = 0; i < shown.size(); ++i)
    if (fields[i].Value == 0) mask &= uint16_t(~shown[i]->bits);
  return mask;
}

void ClearWorkData(int16_t kind, uint16_t flags) {
  const uint16_t mask = ClearMask(kind);
  if (mask == 0) return;
  CurrentLayer = 0;
  ClearWorkFiles(mask);
  ToolpathLayersPresent = AnyLayerHasData(1) ? 1 : 0;
  PathLayersPresent = AnyLayerHasData(2) ? 1 : 0;
  RefreshLayerState();
  if (flags & 1) WorkAreaCommand();
}

}  // namespace

uint8_t ExistingWorkData(int16_t kind) {
  // Counted afresh: a stale count must never make a drawing look empty.
  UpdateAllLayerCounts();
  bool layers = false;
  bool texts = false;
  DrawingHasContent(layers, texts);
  uint8_t what = 0;
  if (layers) what |= 1;
  if (texts) what |= 2;
  if (kind == -1 && ReliefHoldsData()) what |= 4;
  return what;
}

int16_t ExitCheck(int16_t kind, uint16_t flags) {
  // No answer is no "No": a close or Escape keeps every work file. The
  // yes/no question waits for the buttons itself, so that a close coming
  // meanwhile (the second click of a double click) reaches it.
  const TClearAnswer answer = ReadyToClearDrawing(
      (flags & 2) ? TClearQuestion::kExitYesNo : TClearQuestion::kSaveBox, kind == -1);
  int16_t result = 2;
  switch (answer) {
    case TClearAnswer::kNothing: break;
    case TClearAnswer::kSaved: result = 1; break;
    case TClearAnswer::kDiscard: result = 2; break;
    case TClearAnswer::kCancel: result = 0; break;
  }
  if (answer == TClearAnswer::kSaved || answer == TClearAnswer::kDiscard) ClearWorkData(kind, flags);
  ResetStatusLine();
  return result;
}

namespace {

constexpr int16_t kTextClearTextLines = 3307, kTextBlankTextLines = 3308;
constexpr int16_t kTextRemoveAndGoOn = 1019;

// The question of both text-line commands; on yes the undo snapshot is taken.
bool ConfirmTextLineChange(int16_t first) {
  if (!HasTextLines()) return false;
  bool yes = false;
  AskYesNoTwoLines(GetText(first, -39), GetText(kTextRemoveAndGoOn, -39), yes);
  if (yes) SaveUndo(kUndoTextLines);
  return yes;
}

void RedrawCurrentLayerWithWorkArea() {
  std::string layer;
  CurrentLayerFileName(layer);
  SetViewAndRedraw(layer, WorkArea, kViewDrawing);
}

}  // namespace

void ClearAllTextLines() {
  if (!ConfirmTextLineChange(kTextClearTextLines)) return;
  NewSign();
  RedrawCurrentLayerWithWorkArea();
}

void BlankAllTextLines() {
  if (!ConfirmTextLineChange(kTextBlankTextLines)) return;
  BlankAllTexts();
  RedrawCurrentLayerWithWorkArea();
}

}  // namespace zarn
