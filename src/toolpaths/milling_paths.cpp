/*
 * Turns the selected contours into a milling path on a chosen target layer. The command loads its
 * settings, lets the user edit them in a dialog, then makes the target layer current for the
 * length of the job, because the kinds append to the file of CurrentLayer. Several kinds work as a
 * chain of scratch files: the selection passes through one or more engine calls and the last file
 * is appended. The engine reports through the global PendingErrorCode, while the bool a kind
 * returns decides whether the milling block is ended or dropped and whether the source may leave
 * the selection.
 */
#include "toolpaths/milling_paths.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "drawing/selection_offsets.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/error_report.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "geometry/correction_settings.h"
#include "geometry/engine_files.h"
#include "geometry/parallel_contour.h"
#include "geometry/record_appends.h"
#include "geometry/ring_pockets.h"
#include "geometry/tool_radius_correction.h"
#include "geometry/vector_services.h"
#include "machining/tool_list.h"
#include "machining/tool_picture.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "toolpaths/milling_fields.h"
#include "toolpaths/offset_commands.h"
#include "toolpaths/settings_fields.h"
#include "ui/buttons.h"
#include "ui/choice_fields.h"
#include "ui/dialog_frames.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/layer_chooser.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "foundation/software_cursor.h"
#include "foundation/short_strings.h"
#include "ui/relief_bridge.h"
#include "platform/canvas.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

// Shared by the kinds below and overwritten on every run, so nothing may rely on their content
// from an earlier command.
inline constexpr const char* kScratch2 = "VekAR2.TMP";
inline constexpr const char* kScratch3 = "VekAR3.TMP";
inline constexpr const char* kScratch4 = "VekAR4.TMP";
inline constexpr const char* kScratch10 = "VekAR10.TMP";
inline constexpr const char* kScratch11 = "VekAR11.TMP";

// Upper limit for the records gathered for one contour; the walk in CornerRoundContours stops on
// reaching it.
constexpr int32_t kCornerBufferMax = 32766;

std::string CurrentLayerPath() {
  std::string name;
  CurrentLayerFileName(name);
  return name;
}

// Returns a copy, so the Side and CornerAngle that the kinds set on it do not reach the stored
// section.
TCorrectionSettingsRec ReadCorrection() {
  TCorrectionSettingsRec c{};
  ReadSection(kCorrectionSection, &c, kCorrectionSectionSize);
  return c;
}

// Appends the file to the current layer, drawn in the layer's colour; all
// or nothing, false (the user told) when the layer could not take it whole.
[[nodiscard]] bool AppendToCurrentLayer(const std::string& name) {
  return CopyComplete(name, CurrentLayerPath(), kCopyDraw, CurrentLayerColour());
}

// A scratch copy of the selection to compute from; false (the user told)
// when it is not whole, for no path is made from a part of the source.
bool ScratchCopyOfSelection(const std::string& target, uint8_t flags) {
  return CopyComplete(kSelectionFile, target, uint8_t(flags | kCopyOverwrite), CurrentLayerColour());
}

}  // namespace

// The byte positions are the stored layout and must match WriteMillingPathValues; the gaps between
// them belong to fields this command does not touch.
TMillingPathValues ReadMillingPathValues() {
  TSectionImage s(32);
  TMillingPathValues v;
  v.Tool = s.Get<int16_t>(0);
  v.Value1 = s.F(2);
  v.Layer = s.Get<int16_t>(26);
  v.Remove = s.Get<uint8_t>(28);
  v.Type = s.Get<int16_t>(40);
  v.Value2 = s.F(42);
  v.SaveWithTool = s.Get<uint8_t>(46);
  return v;
}

void WriteMillingPathValues(const TMillingPathValues& v) {
  // Starts from the stored section and replaces the command's own fields, so the bytes in between
  // are written back as they were.
  TSectionImage s(32);
  s.Set<int16_t>(0, v.Tool);
  s.SetF(2, v.Value1);
  s.Set<int16_t>(26, v.Layer);
  s.Set<uint8_t>(28, v.Remove);
  s.Set<int16_t>(40, v.Type);
  s.SetF(42, v.Value2);
  s.Set<uint8_t>(46, v.SaveWithTool);
  s.Write();
}

// Type n uses entry n - 1 of the table. The cut to 8 characters matches the 8-cell value field of
// the dialog.
void PathTypeName(int16_t type, std::string& text) {
  static constexpr int16_t kNames[] = {2093, 530, 2094, 2095, 2096, 2097, 2950};
  if (type < 1 || type > 7) {
    text = ListErrorEntry();
    return;
  }
  text = GetText(kNames[type - 1], -39);
  if (text.size() > 8) text.resize(8);
}

// Entry numbers equal path types, which is why the slots are filled from 1. Types 7 and 8 are not
// offered here, so they can come only from the stored settings.
void PathTypeMenu(int16_t x, int16_t y, int16_t& type) {
  static constexpr struct {
    int16_t text;
    const char* icon;
  } kItems[] = {{1050, "Fraesweg"},    {1313, "FrParAbr"},  {1723, "FrParAbr"},
                {1314, "FrBahnGrund"}, {1315, "FrBahnEck"}, {1316, "StrePara"}};
  TMenuRec menu;
  InitMenu(menu);
  menu.X = x;
  menu.Y = y;
  menu.Title = GetText(687, -40);
  for (size_t i = 0; i < 6; ++i) {
    menu.Items[i + 1] = GetText(kItems[i].text, -40);
    menu.Icons[i + 1] = kItems[i].icon;
  }
  // A stored type without an entry, such as 7, starts the bar on the first one.
  menu.Selected = type >= 1 && type <= 6 ? type : 1;
  RunMenu(menu);
  // A result outside 1 to 6 is no choice and leaves the type alone.
  if (menu.Selected > 0 && menu.Selected <= 6) type = menu.Selected;
}

// --- The kinds ---------------------------------------------------------------------------------

bool MultiParallelPaths(float value1, float value2) {
  // The step must be above 0.001 and no larger than the total width: 0.5 within 3 passes, 4 within
  // 3 gets the warning. The negated comparison also turns away a NaN, which a plain "<=" would let
  // through.
  if (!(value1 > 0.001f) || value1 > value2) {
    ShowWarning(GetText(2330, -39));
    return true;
  }
  if (!ScratchCopyOfSelection(kScratch4, 0)) return false;
  TCorrectionSettingsRec c = ReadCorrection();
  MultiParallelContours(kScratch4, kScratch10, c, 12, value1, value2);
  // Rings the engine stopped at (a write of its own that failed among
  // them) are no whole path.
  if (PendingErrorCode > 0) {
    ShowEngineError();
    return false;
  }
  return AppendToCurrentLayer(kScratch10);
}

// Offsets the whole selection once. The sign of value1 picks the side, which is why the dialog
// accepts negative distances for this type alone.
bool StrokeParallel(float value1) {
  if (!ScratchCopyOfSelection(kScratch3, kCopyDraw)) return false;
  SnapVectorFileToGrid(kScratch3, 0, 0.0001f);
  OffsetElementFile(kScratch3, kScratch2, 3, -value1);
  const std::vector<TElementRec> r = LoadWorkRecords<TElementRec>(kScratch2);
  ReliefSetColor(platform::kRop2CopyPen, CurrentLayerColour());
  // Drawn before the append is known to have worked; when it fails, the redraw requested by
  // MillingPathMenu corrects the screen.
  for (const TElementRec& e : r) DrawElementRecord(e);
  if (!AppendRecordListShown(CurrentLayerPath(), r)) return false;
  // The offset stays behind as the scratch of the next command; a short
  // copy there loses nothing of the user's.
  (void)CopyFileBytesQuiet(kScratch2, kScratch3, false);
  return true;
}

// Two corrections on opposite sides, the second twice as far. With x = 2 the contour moves 2 to
// side 0 and then 4 to side 1, so the result lies 2 beyond the source on side 1.
bool CornerRoundOutIn(float x) {
  HideCursor();
  TCorrectionSettingsRec c = ReadCorrection();
  c.Side = 0;
  CreateEmptyFileQuiet(kScratch10);
  // Cleared before each correction, so that a code found afterwards comes from that correction.
  PendingErrorCode = 0;
  CorrectToolRadius(kSelectionFile, kScratch10, BackgroundColour, x, x, c);
  bool whole = true;
  // A file with fewer than two records holds no path; the second correction is then skipped and
  // nothing is appended, which does not count as a failure.
  if (PendingErrorCode <= 0 && CountElementRecordsQuiet(kScratch10) > 1) {
    PendingErrorCode = 0;
    c.Side = 1;
    CreateEmptyFileQuiet(kScratch11);
    CorrectToolRadius(kScratch10, kScratch11, 8, 2.0f * x, 2.0f * x, c);
    // Paints the intermediate contour over in the background colour, as only the second result
    // belongs to the layer.
    DrawElementFile(kScratch10, platform::kRop2CopyPen, BackgroundColour, 0);
    if (PendingErrorCode <= 0 && CountElementRecordsQuiet(kScratch11) > 1) {
      PendingErrorCode = 0;
      whole = AppendToCurrentLayer(kScratch11);
    }
  }
  // Corrections the engine stopped at (a write of its own that failed
  // among them) are no rounded path either.
  if (PendingErrorCode > 0) {
    whole = false;
    ShowEngineError();
  }
  return whole;
}

namespace {

// A code the engine leaves when one of its files could not be written.
bool IsWriteFailure(int32_t code) {
  return code == kWorkFileWriteFailed || (code >= kErrReset && code <= kErrBlock);
}

// One closed contour rounded by three corrections: out by x, in by 2x,
// out by x again. False when the walk is to stop; whole goes false (text 8
// shown) when a write failed, so that the path is not whole.
bool RoundOneContour(const std::vector<TElementRec>& contour, float angle, float x,
                     bool& whole) {
  // Fewer than four records cannot enclose an area: a closed triangle is already one move and
  // three draws. This also lets the empty contour before the first move pass without stopping the
  // walk.
  if (contour.size() < 4) return true;
  const TElementRec& a = contour.front();
  const TElementRec& b = contour.back();
  // The offsets need an inside and an outside, so an open contour ends the whole walk, with code 1
  // telling the caller's loop the same.
  if (!SamePoint({a.X, a.Y}, {b.X, b.Y})) {
    ShowWarning(GetText(1641, -39));
    PendingErrorCode = 1;
    return false;
  }
  // Common exit for write failures. The code is cleared because the message has been shown; from
  // here on the failure is carried by whole.
  auto failed = [&whole] {
    ShowError(8);
    PendingErrorCode = 0;
    whole = false;
    return false;
  };
  if (!SaveWorkRecords(kScratch2, contour)) return failed();
  TCorrectionSettingsRec c = ReadCorrection();
  c.CornerAngle = angle;
  c.Side = 1;
  // A negative value stands for "nothing reported", as the tests below react to codes above 0.
  PendingErrorCode = -1;
  // The distances cancel out: with x = 2 the contour goes 2 out, 4 in and 2 out, ending on its own
  // line again with the corners changed on the way. The first file is target of step one, source
  // of step two and target again in step three, so the steps cannot be reordered.
  struct Step {
    const char* from;
    const char* to;
    uint8_t side;
    int16_t colour;
    float distance;
  } steps[] = {{kScratch2, kScratch10, 1, BackgroundColour, x},
               {kScratch10, kScratch11, 0, 8, 2.0f * x},
               {kScratch11, kScratch10, 1, 8, x}};
  for (const Step& s : steps) {
    c.Side = s.side;
    CreateEmptyFileQuiet(s.to);
    CorrectToolRadius(s.from, s.to, s.colour, s.distance, 0.01f, c);
    // Must come before the general test below, which would otherwise treat a failed write as a
    // contour that merely gave no result and leave whole true.
    if (IsWriteFailure(PendingErrorCode)) return failed();
    // Other codes, or a result of fewer than two records, drop this contour and let the walk go on
    // with the next; code 1 ends the walk.
    if (PendingErrorCode > 0 || CountElementRecordsQuiet(s.to) < 2) return PendingErrorCode != 1;
  }
  // The layer copy shows its own text 8.
  if (!AppendToCurrentLayer(kScratch10)) {
    whole = false;
    return false;
  }
  return true;
}

}  // namespace

// Splits the file at its move records. A move closes the contour gathered so far, hands it to
// RoundOneContour and becomes the first record of the next one. Records of other kinds than move
// and draw are left out. Contours appended before a failure are not taken back here; the false
// result makes the caller drop the block.
bool CornerRoundContours(const std::string& fileName, float angle, float x) {
  const std::vector<TElementRec> r = LoadWorkRecords<TElementRec>(fileName);
  std::vector<TElementRec> contour;
  bool go = true, whole = true;
  for (const TElementRec& e : r) {
    if (PendingErrorCode == 1 || int32_t(contour.size()) >= kCornerBufferMax) break;
    if (e.Op == kOpMove) {
      go = RoundOneContour(contour, angle, x, whole);
      if (!go) break;
      contour.assign(1, e);
    } else if (e.Op == kOpDraw || e.Op == kOpDraw3D) {
      contour.push_back(e);
    }
  }
  // The last contour has no move after it, so it is handled here, unless the walk was stopped.
  if (go) RoundOneContour(contour, angle, x, whole);
  return whole;
}

// --- Dialog ------------------------------------------------------------------------------------

namespace {

constexpr int16_t kFirstRow = 5;  // text row of the tool row (y 80)
constexpr int16_t kValueColumn = 31;
// The numbers serve as cursor position, click result and row at once. Tool to Save must stay
// consecutive, since Row and the label table count from kAreaTool.
constexpr int16_t kAreaCancel = 1, kAreaOk = 2, kAreaTool = 3, kAreaLayer = 4, kAreaType = 5,
                  kAreaValue1 = 6, kAreaValue2 = 7, kAreaRemove = 8, kAreaSave = 9,
                  kAreaPicture = 10;

// Holds references to the caller's values and tool, so an edited field changes them at once,
// before the user has confirmed.
struct PathDialog {
  TMillingPathValues& v;
  TToolRec& tool;
  TWindowRec window;
  TButtonRec cancel, ok, picture;

  // The tool row is 5 + 3 - 3 = 5 and the last row, Save, is 5 + 9 - 3 = 11.
  int16_t Row(int16_t area) const { return int16_t(kFirstRow + area - kAreaTool); }

  void ShowTool() { ShowToolInBox(v.Tool, picture, tool); }

  void ShowRow(int16_t area) {
    static constexpr int16_t kLabels[] = {2155, 1423, 687, 70, 1756, 2092, 2314};
    const int16_t row = Row(area);
    // A plain copy uses no distance, and only type 3 has a total width; values without effect are
    // greyed.
    const bool grey = (area == kAreaValue1 && v.Type == 1) || (area == kAreaValue2 && v.Type != 3);
    WriteTextCellPlain(1, row, GetText(kLabels[area - kAreaTool], -29), grey ? 7 : 0, 260);
    std::string text;
    int16_t fore = 0, back = 15;
    switch (area) {
      case kAreaTool: text = PadLeft(std::to_string(v.Tool), 8); break;
      case kAreaLayer:
        // The number stands on its layer's own colour, hence the contrasting text colour.
        text = PadLeft(std::to_string(v.Layer), 8);
        back = LayerColour(v.Layer);
        fore = ContrastTextColour(v.Layer);
        break;
      case kAreaType: PathTypeName(v.Type, text); text = PadRight(text, 8); break;
      case kAreaValue1: RealToText(8, 3, text, v.Value1); break;
      case kAreaValue2: RealToText(8, 3, text, v.Value2); break;
      case kAreaRemove: YesNoText(char(v.Remove), text); text = PadRight(text, 8); break;
      default: YesNoText(char(v.SaveWithTool), text); text = PadRight(text, 8); break;
    }
    DrawInsetCellField(kValueColumn, row, 8);
    WriteTextCellPlain(kValueColumn, row, text, grey ? 7 : fore, back);
  }

  // The area under a left click, 0 for none.
  int16_t ClickedArea(int16_t x, int16_t y) const {
    if (ButtonContains(cancel, x, y)) return kAreaCancel;
    if (ButtonContains(ok, x, y)) return kAreaOk;
    for (int16_t a = kAreaTool; a <= kAreaSave; ++a) {
      // Text rows are 16 pixels high and the lowest one is left out: the tool row answers to y 80
      // to 94.
      const int16_t top = int16_t(Row(a) * 16);
      if (x >= 8 && x <= 316 && y >= top && y < top + 15) return a;
    }
    if (ButtonContains(picture, x, y)) return kAreaPicture;
    return 0;
  }
};

// Edits a copy of the letter, so that the flag changes only when the result is 'J' or 'N'.
void EditYesNo(uint8_t& flag, int16_t row, uint8_t& exit) {
  char ch = char(flag);
  std::string yes, no;
  YesNoText('J', yes);
  YesNoText('N', no);
  EditLetterChoice(ch, 'J', yes, 'N', no, '\0', "", '\0', "", '\0', "", '\0', "", kValueColumn, row,
                   exit);
  ExitKeyToYesNo(ch, exit, kValueColumn, row);
  if (ch == 'J' || ch == 'N') flag = uint8_t(ch);
}

}  // namespace

// Each pass edits the field of the current area, repaints it, looks for a mouse click and then
// moves on by the key that ended the field. The buttons are areas too, so a click on them becomes
// an exit on the next pass. On cancel the caller's values are already changed and must not be
// used.
void MillingPathDialog(TMillingPathValues& v, TToolRec& tool, uint8_t& exitCode) {
  HideCursor();
  v = ReadMillingPathValues();
  PathDialog d{v, tool, {}, {}, {}, {}};
  d.window.X1 = 0;
  d.window.X2 = 448;
  d.window.Y1 = 48;
  d.window.Y2 = 233;
  d.window.Rows = 12;
  OpenWindow(d.window);
  DrawDialogFrame(d.window, GetText(2100, -39) + "  " + GetText(757, -39), false, d.cancel, d.ok);
  DrawSunkenFrame(4, 78, 320, 229);
  d.picture = {1, 328, 78, 444, 229};
  for (int16_t a = kAreaTool; a <= kAreaSave; ++a) d.ShowRow(a);
  d.ShowTool();
  SetArrowCursor();
  int16_t area = kAreaTool;
  uint8_t exit = kExitNone;
  while (true) {
    const int16_t row = d.Row(area);
    // The key that led into this field, needed to pass through a disabled one.
    const uint8_t entered = exit;
    exit = kExitNone;
    switch (area) {
      case kAreaCancel: exit = kExitCancel; break;
      case kAreaOk: exit = kExitF1; break;
      case kAreaTool: {
        const int16_t before = v.Tool;
        EditIntField(v.Tool, 199, -1, 5, kValueColumn, row, exit);
        if (exit == kExitPageDown) v.Tool = int16_t(std::max(-1, v.Tool - 1));
        if (exit == kExitPageUp) v.Tool = int16_t(std::min(199, v.Tool + 1));
        if (exit == kExitF2) {
          // The tool table has no entry for "none", so -1 opens it at tool 0.
          int16_t n = std::max<int16_t>(v.Tool, 0);
          EditToolTable(n, 199, 0);
          v.Tool = n;
          // Shown even if the number is unchanged, since the tool's data may have been edited in
          // the table.
          d.ShowTool();
        }
        if (v.Tool != before) d.ShowTool();
        break;
      }
      case kAreaLayer: {
        EditIntField(v.Layer, HighestLayer, 0, 6, kValueColumn, row, exit);
        if (exit == kExitPageDown) v.Layer = int16_t(std::max(0, v.Layer - 1));
        if (exit == kExitPageUp) v.Layer = int16_t(std::min<int>(HighestLayer, v.Layer + 1));
        // Leaving the layer chooser without a choice cancels the whole dialog.
        if (exit == kExitF2 && !ChooseLayerNumber(v.Layer)) exit = kExitCancel;
        break;
      }
      case kAreaType:
        PathTypeMenu(248, 128, v.Type);
        exit = kExitAccept;
        // Whether the two value rows are grey depends on the type just chosen.
        d.ShowRow(kAreaValue1);
        d.ShowRow(kAreaValue2);
        break;
      case kAreaValue1:
        EditRealField(v.Value1, kValueColumn, row, 99.999f, v.Type == 6 ? -99.999f : 0.01f, 3, exit);
        break;
      case kAreaValue2:
        if (v.Type == 3)
          EditRealFieldWidth(v.Value2, kValueColumn, row, 99.999f, 0.01f, 9, 3, exit);
        else
          exit = entered;
        // Hands the entering key on, so the cursor crosses the disabled row in the direction it
        // was moving.
        break;
      case kAreaRemove: EditYesNo(v.Remove, row, exit); break;
      case kAreaSave: EditYesNo(v.SaveWithTool, row, exit); break;
      default: {
        int16_t n = std::max<int16_t>(v.Tool, 0);
        EditToolTable(n, 199, 0);
        v.Tool = n;
        d.ShowTool();
        area = kAreaTool;
        continue;
      }
    }
    if (area >= kAreaTool && area <= kAreaSave) d.ShowRow(area);
    int16_t x = 0, y = 0;
    const uint8_t button = PollMouse(x, y);
    if (button == kButtonLeft) {
      const int16_t hit = d.ClickedArea(x, y);
      if (hit != 0) {
        area = hit;
        // A click wins over the key that ended the field.
        exit = kExitNone;
        continue;
      }
    } else if (button == kButtonRight) {
      exit = kExitCancel;
    }
    if (exit == 1) exit = kExitAccept;
    if (exit == kExitCancel || exit == kExitF1) break;
    // Moving down from the last row reaches the picture area, whose pass opens the tool table and
    // returns to the tool row.
    if (exit == kExitAccept || exit == kExitDown) area = int16_t(std::min<int>(area + 1, kAreaPicture));
    if (exit == kExitUp) area = int16_t(std::max<int>(area - 1, kAreaTool));
  }
  CloseWindow(d.window);
  exitCode = exit == kExitCancel ? kExitCancel : kExitF1;
  if (exitCode == kExitCancel) return;
  // Saved before the tool is checked, so the entries are kept even when the tool is then refused.
  WriteMillingPathValues(v);
  if (v.SaveWithTool == 'J') {
    if (v.Tool < 0) {
      exitCode = kExitCancel;
      return;
    }
    GetToolRec(tool, v.Tool);
    if (!CheckToolValues(tool, 31)) exitCode = kExitCancel;
  } else {
    v.Tool = -1;
  }
}

// --- The command -------------------------------------------------------------------------------

void MillingPathMenu() {
  if (!FileExistsQuiet(kSelectionFile) || CountElementRecordsQuiet(kSelectionFile) <= 1) return;
  if (!AskRemoveMachiningData(kSelectionFile, 12, 7)) return;
  TMillingPathValues v;
  TToolRec tool{};
  uint8_t exit = kExitCancel;
  MillingPathDialog(v, tool, exit);
  if (exit == kExitCancel) return;
  SaveUndo(6);
  const int16_t layer = CurrentLayer;
  // The kinds write to whatever layer is current, so the target takes that place until the block
  // is closed.
  CurrentLayer = v.Layer;
  TMillingBlock block;
  TBlockLayersHold held;
  BeginMillingBlock(held, v.Layer, tool, kKindContour, v.SaveWithTool == 'J' && v.Tool >= 0, block);
  TBoxRec box;
  InitBox(box);
  // The box of the source, taken while the selection still exists and passed on to the end of the
  // block.
  GetFileBox(kSelectionFile, false, box);
  bool redraw = true;
  // False when the path could not be written whole: the source then stays
  // selected, whatever "remove source" says.
  bool whole = true;
  switch (v.Type) {
    case 1:
      whole = AppendToCurrentLayer(kSelectionFile);
      // The copy was already drawn while it was appended, so no redraw is needed; type 6 draws its
      // own records likewise.
      redraw = false;
      break;
    // Contour-parallel clearing of the selected region, appended to the
    // current layer.
    case 2: redraw = CorrectSelection(kCorrectionAskDistance | kCorrectionRingsFlag, v.Value1); break;
    case 3: whole = MultiParallelPaths(v.Value1, v.Value2); break;
    // The path ground: the offset on side 1.
    case 4: redraw = OffsetPathSelection(v.Value1); break;
    // The corner paths, kept after the question of text 44.
    case 5: redraw = CentreLinePath(v.Value1); break;
    case 6:
      whole = StrokeParallel(v.Value1);
      redraw = false;
      break;
    case 7: whole = CornerRoundOutIn(v.Value1); break;
    case 8: whole = CornerRoundContours(kSelectionFile, 10.0f, v.Value1); break;
    default: redraw = false; break;
  }
  // A kind may leave a code it has already reported; it must not reach the steps that follow.
  PendingErrorCode = 0;
  if (whole) {
    EndMillingBlock(box, block);
  } else {
    DropMillingBlock(block);
  }
  held.Release();
  CurrentLayer = layer;
  if (!whole) {
    RequestRedraw(2);
    return;
  }
  // Only 'N' keeps the source; any other letter removes it.
  if (v.Remove == 'N') {
    // One that cannot go back whole stays selected (text 8 shown).
    if (!Deselect()) redraw = true;
  } else {
    // Painted over first, because the drawing reads the selection file.
    DrawElementFile(kSelectionFile, platform::kRop2CopyPen, BackgroundColour, 0);
    DropSelection();
  }
  if (redraw) {
    // CurrentLayer has been restored by now, so this names the user's own layer, not the target.
    std::string name;
    CurrentLayerFileName(name);
    RedrawDrawing(name, 2);
  }
}

}  // namespace zarn
