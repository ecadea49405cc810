/*
 * Runs an interactive editor for the toolpath blocks of the current layer file. The command fills
 * a TJobListState from the file, opens a tool window above a list window and loops in a menu; each
 * pass redraws both and looks up the edit entry of the selected block. Edits rewrite the layer
 * file, several of them by way of a work file that holds one block. The table addresses blocks by
 * record number, so after such a rewrite it must be read again before a block is picked from it.
 * The Changed flag gathers whether the layer count needs updating at the end.
 */
#include "machining/job_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/machining_records.h"
#include "drawing/path_position.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "machining/cam_edit_database.h"
#include "machining/depth_layers.h"
#include "machining/header_tools.h"
#include "machining/object_overlay.h"
#include "machining/path_block_sort.h"
#include "machining/record_streams.h"
#include "machining/tool_list.h"
#include "machining/tool_picture.h"
#include "machining/toolpath_header.h"
#include "ui/drawing_frame.h"
#include "ui/element_drawing.h"
#include "ui/layer_chooser.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/spinners.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

// Both hooks may stay empty and are tested before the call: without the first a contour-milling
// re-edit leaves the block as it is, without the second the 3D menu item does nothing.
std::function<bool()> ContourMillForObjectHook;
std::function<void(uint16_t flags)> JobList3DViewHook;

namespace {

// Carries one block between steps: the selected block or its saved source is copied here, the
// depth-layer command runs, and ReplaceJobBlock takes the result from here. ApplyJobOrder
// overwrites a file of the same name, so the contents are good only for the step at hand.
constexpr const char* kBlockFile = "VekAR1.TMP";
constexpr int16_t kListWidth = 184;
// Nine rows of 16 pixels fill the 144 pixel lines of the list's inner area exactly; another height
// also needs a new limit in JobListRows and new window edges.
constexpr int16_t kRowHeight = 16;
constexpr int16_t kRowFits = 176;
// Shown when the order or a deletion would lose the blocks behind the 199th.
constexpr int16_t kTooManyBlocksText = 4997;
// The job list's own wordings, apart from other texts of the same meaning.
constexpr int16_t kNoToolRecordsText = 4960;
constexpr int16_t kOrderDialogTitle = 4961;
constexpr int16_t kViewBlockText = 4963;

struct TJobWindows {
  TWindowRec List;
  TWindowRec Tool;
};

// The parameters of a block's edit entry.
struct TEditEntry {
  int32_t Position = -1;
  int32_t Kind = 0;
  std::string CopyName;
  int32_t Length = 0;
  uint8_t Data[kContourMillingEditBytes]{};
};

void PlaceListWindow(TWindowRec& w) {
  w.X1 = int16_t(ScreenLastColumn - kListWidth + 1);
  w.X2 = ScreenLastColumn;
  w.Y1 = int16_t(ScreenTop + 81);
  w.Y2 = int16_t(ScreenTop + 256);
  w.Rows = 11;
}

void PlaceToolWindow(TWindowRec& w) {
  w.X1 = int16_t(ScreenLastColumn - kListWidth + 1);
  w.X2 = ScreenLastColumn;
  w.Y1 = 0;
  w.Y2 = int16_t(ScreenTop + 80);
  // Rounds the height up to whole rows: with Y2 = 80 the window is 81 pixels high, and (80 + 16) /
  // 16 gives 6 rows.
  w.Rows = int16_t((w.Y2 + kRowHeight) / kRowHeight);
}

// Clamped to the table, so an empty list yields entry 0 with its defaults. The reference points
// into the table, and rereading the table changes what it shows.
const TJobEntryRec& Current(const TJobListState& s) {
  return s.Table[size_t(std::clamp<int16_t>(s.Selected, 0, kJobTableSize - 1))];
}

void DrawToolWindow(TJobWindows& w, const TJobListState& s) {
  DrawWindowFrame(w.Tool, "");
  if (s.Count > 0)
    DrawToolPicture(int16_t(w.Tool.X1 + 4), int16_t(w.Tool.Y1 + 4), int16_t(w.Tool.X2 - 4), 0,
                    Current(s).Tool, int16_t(w.Tool.Y2 - 4));
}

void OpenToolWindow(TJobWindows& w, const TJobListState& s) {
  PlaceToolWindow(w.Tool);
  OpenWindow(w.Tool);
  DrawToolWindow(w, s);
}

void CloseToolWindow(TJobWindows& w) {
  // Background 0 stands for a window that is not open, which is left alone.
  if (w.Tool.Background != 0) CloseWindow(w.Tool);
}

// Looks the entry up by file and start record, so it must run while the table still matches the
// file. Kind stays 0 when nothing is found, and callers take that as "no edit entry".
void ReadEntryOf(const TJobListState& s, TEditEntry& e) {
  e = TEditEntry{};
  if (s.Count == 0) return;
  FindEditEntry(s.File, Current(s).Start, e.Position);
  if (e.Position < 0) return;
  ReadEditEntry(e.Position, e.Kind, e.CopyName, e.Length, e.Data, int32_t(sizeof e.Data), 40);
}

// Takes any index and clamps it, so callers may pass Selected - 1 or Selected + 1 at the ends of
// the list. The old block goes back to its tool colour before the new one is highlighted.
void SelectBlock(TJobListState& s, int16_t n) {
  if (s.Count == 0) return;
  n = std::clamp<int16_t>(n, 0, int16_t(s.Count - 1));
  DrawJobBlock(s.File, Current(s), -1);
  s.Selected = n;
  DrawJobBlock(s.File, Current(s), 12);
  DrawJobList(s);
}

void FitAndFill() {
  FitViewToBox(WorkArea);
  FillWorkArea();
}

bool RefuseLongFile(const TJobListState& s) {
  // Total counts the blocks in the file, Count only the listed ones. Reordering 230 blocks would
  // write back 199 and drop 31, and the count check in ApplyJobOrder would not notice, since its
  // reread also stops at 199.
  if (s.Total <= kMaxJobBlocks) return false;
  ShowWarning(GetText(kTooManyBlocksText, -39));
  return true;
}

// Repeats the saved command with its saved parameters. It leaves the tool window closed and the
// table as it was, so the caller has to reread the table and reopen the window.
void ReEdit(TJobListState& s, TJobWindows& w) {
  CloseToolWindow(w);
  TEditEntry e;
  ReadEntryOf(s, e);
  // The entry's data is a plain byte buffer; it is taken as this record only if both the kind and
  // the exact length match.
  if (e.Kind == kEditKindDepthLayers && e.Length == int32_t(sizeof(TDepthLayerEditRec))) {
    TDepthLayerEditRec saved;
    std::memcpy(&saved, e.Data, sizeof saved);
    CopyFileWhole(e.CopyName, kBlockFile);
    // The stored section is read first and only the saved values are laid over it, then written
    // back before the command starts, so that the command finds them there.
    TDepthLayerSettings settings{};
    ReadSection(0, settings, kDepthLayerSettingsSize);
    TDepthLayerValues v;
    v.MirrorDepth = saved.MirrorDepth;
    v.LayerDepth = saved.LayerDepth;
    v.Division = saved.Division;
    v.PlungeAngle = saved.PlungeAngle;
    v.Orientation = saved.Orientation;
    SetDepthLayerValues(settings, v);
    WriteSection(0, settings, kDepthLayerSettingsSize);
    if (DepthLayerCommand(true) && ReplaceJobBlock(s.File, kBlockFile, Current(s))) {
      // Erased only after the block has been replaced: if the command is cancelled or the
      // replacement fails, the saved source is still there for another try.
      EraseFileIfPresent(e.CopyName);
      s.Changed = true;
    }
  } else if (e.Kind == kEditKindContourMilling && e.Length == kContourMillingEditBytes) {
    CopyFileWhole(e.CopyName, kBlockFile);
    WriteSection(32, e.Data, kContourMillingEditBytes);
    if (ContourMillForObjectHook && ContourMillForObjectHook()) {
      EraseFileIfPresent(e.CopyName);
      // The old path is painted over while its records are still in the file; DrawJobBlock reads
      // them from there.
      DrawJobBlock(s.File, Current(s), BackgroundColour);
      ReplaceJobBlock(s.File, "", Current(s));
      FitAndFill();
      s.Changed = true;
    }
  } else {
    ShowWarning(GetText(9790, -39));
  }
}

// Edits the tools of all listed blocks in one go: the list works on a copy, and nothing reaches
// the file unless it is confirmed.
void EditBlockTools(TJobListState& s) {
  auto tools = std::make_unique<TToolRec[]>(size_t(kToolCount));
  for (int16_t i = 0; i < kToolCount; ++i) {
    if (i < s.Count)
      tools[size_t(i)] = s.Table[size_t(i)].Tool;
    else
      InitToolRec(tools[size_t(i)], uint16_t(LayerColour(i)));
  }
  // A local copy, so choosing another tool in the list does not move the job selection.
  int16_t current = s.Selected;
  if (!ShowToolList(GetText(1509, -39), tools.get(), current, 0, int16_t(s.Count - 1))) return;
  int16_t h = 0;
  OpenElementFile(s.File, 1, h, 2);
  if (h == 0) return;
  // Tools are rewritten in place and no record is added or removed, so the Start positions of the
  // later blocks stay valid during the loop.
  for (int16_t i = 0; i < s.Count; ++i)
    WriteToolIntoHeaderByHandle(h, s.Table[size_t(i)].Start + kToolRecordOffset,
                                tools[size_t(i)]);
  CloseFile(h);
  // The table still holds the old tools, which the list and the tool picture would go on showing.
  RereadJobTable(s, false);
  s.Changed = true;
}

// The current layer file is only read here, so Changed stays as it is; the count of the target
// layer is updated directly. Choosing the current layer again does nothing.
void CopyBlockToLayer(TJobListState& s) {
  if (!CopyJobBlock(s.File, kBlockFile, Current(s))) return;
  int16_t n = CurrentLayer;
  if (!ChooseLayerNumber(n) || n == CurrentLayer) return;
  std::string target;
  LayerFileName(n, target);
  // All or nothing: a copy that comes up short (text 8 shown) leaves the
  // other layer as it was.
  if (CopyComplete(kBlockFile, target, kCopyDraw, 12)) UpdateLayerCount(n);
}

void RunViewMenu(TJobListState& s, TJobWindows& w) {
  // Clears the area first, so that the selected block stands alone in its tool colour.
  FitAndFill();
  DrawJobBlock(s.File, Current(s), -1);
  for (;;) {
    TMenuRec menu;
    InitMenu(menu);
    menu.X = w.List.X1;
    menu.Y = int16_t(w.List.Y2 + 1);
    menu.Title = GetText(2118, -39);
    static constexpr struct {
      int16_t text;
      const char* icon;
    } kItems[5] = {{kViewBlockText, "FrSpur"},
                   {1668, "MarkAussp"},
                   {1669, "MarkLevel"},
                   {1670, "ZeigePos3DZ"},
                   {1671, "ProjNormZoom"}};
    // Menu entries count from 1, so kItems[0] is case 1 below; the order of the table and of the
    // cases must stay in step.
    for (size_t i = 0; i < 5; ++i) {
      menu.Items[i + 1] = GetText(kItems[i].text, -39);
      menu.Icons[i + 1] = kItems[i].icon;
    }
    RunMenuEx(menu, 20, 0, 2, kRowFits);
    switch (menu.Selected) {
      case 1:
        CloseToolWindow(w);
        ViewNavigator(kBlockFile, 13);
        OpenToolWindow(w, s);
        DrawJobList(s);
        break;
      case 2: MarkDepthLevel(kBlockFile, 0); break;
      case 3: MarkDepthLevel(kBlockFile, 1); break;
      case 4: ShowPathPosition(true); break;
      case 5:
        if (JobList3DViewHook) JobList3DViewHook(0x48);
        break;
      default: return;
    }
  }
}

// One pass per menu choice. The edit entry, the marker and the menu colours are worked out anew
// each time, because the last choice may have changed the block or the selection.
void RunJobMenu(TJobListState& s, TJobWindows& w) {
  for (;;) {
    if (s.Count > 0) DrawJobBlock(s.File, Current(s), 12);
    DrawWindowFrame(w.List, GetText(2116, -39));
    DrawToolWindow(w, s);
    DrawJobList(s);
    TEditEntry e;
    ReadEntryOf(s, e);
    const bool hasEntry = e.Kind != 0;
    const bool marker = s.Count > 0 && Current(s).Tool.DepthPassMarker != 0;

    TMenuRec menu;
    InitMenu(menu);
    menu.X = w.List.X1;
    menu.Y = int16_t(w.List.Y2 + 1);
    menu.Title = GetText(2119, -39);
    menu.ArrowKeysClose = 1;
    static constexpr struct {
      int16_t text;
      const char* icon;
    } kItems[14] = {{1491, "D_Erster"},   {1492, "D_Letzter"},  {1500, "D_Vorher"},
                    {1501, "D_Naechster"}, {2120, "SortUmkehr"}, {2014, "Loeschen"},
                    {2121, "Kopieren_W"}, {2122, "SpanTiefen"}, {1683, "Werkzeug"},
                    {2622, "Werkzeug"},   {2118, "GRAFIKNEU"},  {1455, "ZarnInfo"},
                    {9794, "SpanTiefen"}, {9795, "AUSWAHL"}};
    for (size_t i = 0; i < 14; ++i) {
      menu.Items[i + 1] = GetText(kItems[i].text, -39);
      menu.Icons[i + 1] = kItems[i].icon;
      menu.Colours[i + 1] = 0x41;
    }
    // Replaces the default colour of the four items that depend on the block, so it must follow
    // the loop above.
    const TJobMenuColours colours = JobMenuColours(hasEntry, marker);
    menu.Colours[8] = colours.DepthLayers;
    menu.Colours[12] = colours.Report;
    menu.Colours[13] = colours.RemoveLayers;
    menu.Colours[14] = colours.ReEdit;
    RunMenuEx(menu, 20, -3, 2, kRowFits);

    switch (menu.Selected) {
      case 0: return;
      case -1:
        // ArrowKeysClose lets the menu return on movement keys. The letters are the second bytes
        // of the PC extended key codes: G Home, H Up, I Page Up, O End, P Down, Q Page Down.
        switch (InputKey) {
          case 'G': SelectBlock(s, 0); break;
          case 'H':
          case 'I': SelectBlock(s, int16_t(s.Selected - 1)); break;
          case 'O': SelectBlock(s, int16_t(s.Count - 1)); break;
          case 'P':
          case 'Q': SelectBlock(s, int16_t(s.Selected + 1)); break;
          default: break;
        }
        break;
      case -3:
        if (MouseButtonState == kButtonLeft || MouseButtonState == kButtonNone) {
          const int16_t n = NearestJobBlock(s.File, MouseWorld.X, MouseWorld.Y);
          // Move-to points behind the last block end yield an index equal to Count, which is no
          // listed block.
          if (n >= 0 && n < s.Count) SelectBlock(s, n);
        }
        break;
      case 1: SelectBlock(s, 0); break;
      case 2: SelectBlock(s, int16_t(s.Count - 1)); break;
      case 3: SelectBlock(s, int16_t(s.Selected - 1)); break;
      case 4: SelectBlock(s, int16_t(s.Selected + 1)); break;
      case 5:
        if (s.Count >= 2) RunJobOrderDialog(s);
        break;
      case 6: DeleteJobBlock(s); break;
      case 7: CopyBlockToLayer(s); break;
      case 8:
        CloseToolWindow(w);
        ApplyBlockDepthLayers(s);
        OpenToolWindow(w, s);
        break;
      case 9: EditBlockTools(s); break;
      // Sorting moves whole blocks, so both the positions and the row order in the table are out
      // of date afterwards.
      case 10:
        SortPathFileByTool(s.File);
        RereadJobTable(s, false);
        s.Changed = true;
        break;
      case 11: RunViewMenu(s, w); break;
      case 12:
        if (hasEntry) ShowEditEntryReport(e.Position);
        break;
      case 13:
        // The same condition that gives the item its colour in JobMenuColours; change both
        // together.
        if (hasEntry && marker) {
          CloseToolWindow(w);
          RemoveBlockDepthLayers(s);
          OpenToolWindow(w, s);
        }
        break;
      case 14:
        if (hasEntry) {
          ReEdit(s, w);
          // Runs whatever ReEdit achieved, since it reports no result and has closed the tool
          // window.
          RereadJobTable(s, false);
          OpenToolWindow(w, s);
        }
        break;
      default: break;
    }
    // Checked after every choice: a pending overlay clears the area and draws all blocks again
    // from the file, and the next pass highlights the selected one.
    if (ObjectOverlayPending != 0) {
      ObjectOverlayPending = 0;
      FitAndFill();
      RereadJobTable(s, true);
    }
  }
}

}  // namespace

// A block with an edit entry but no marker gets 0x21 for the report and the re-edit, yet 0x23 for
// removing layers, which needs both.
TJobMenuColours JobMenuColours(bool hasEntry, bool marker) {
  TJobMenuColours c;
  c.DepthLayers = marker ? 0x43 : 0x41;
  c.Report = hasEntry ? 0x21 : 0x23;
  c.RemoveLayers = hasEntry && marker ? 0x21 : 0x23;
  c.ReEdit = hasEntry ? 0x21 : 0x23;
  return c;
}

void JobListRows(int16_t selected, int16_t count, int16_t& first, int16_t& rows) {
  // Up to four rows stand above the selection. With 20 blocks, selection 2 gives rows 0 to 8 and
  // selection 18 gives rows 14 to 19.
  first = int16_t(std::max(selected - 4, 0));
  rows = 0;
  // Rows while the row's top is at most 128 pixels below the first row.
  for (int16_t top = 0, i = int16_t(selected - 4); top <= 128; ++i) {
    if (i < 0) continue;
    if (i >= count) break;
    ++rows;
    top = int16_t(top + kRowHeight);
  }
}

void DrawJobList(const TJobListState& s) {
  TWindowRec w;
  // Works the window's place out again, so it can be called without the open window at hand;
  // OpenWindow and this must use the same placement.
  PlaceListWindow(w);
  const int32_t x1 = w.X1 + 8, x2 = w.X2 - 8, y1 = w.Y1 + 28, y2 = w.Y2 - 4;
  const int16_t keep = GetColor();
  SetFillStyle(1, 260);
  SetColor(260);
  DrawFilledRect(x1, y1, x2, y2);
  int16_t first = 0, rows = 0;
  JobListRows(s.Selected, s.Count, first, rows);
  for (int16_t k = 0; k < rows; ++k) {
    const int16_t i = int16_t(first + k);
    const TToolRec& tool = s.Table[size_t(i)].Tool;
    const int32_t top = y1 + k * kRowHeight;
    const bool selected = i == s.Selected;
    const int16_t textColour = selected ? 12 : 274;
    const std::string number = std::to_string(i + 1);
    SetColor(textColour);
    OutTextArial(x1 + 2, top + 1, number);
    // Numbers up to 16 pixels wide share a column of 20, so the colour boxes line up; wider
    // numbers push the rest to the right.
    int32_t x = x1 + 2 + std::max(TextWidthArial(number) + 4, 20);
    SetFillStyle(1, int16_t(tool.Colour));
    SetColor(0);
    DrawFilledRect(x, top + 1, x + 13, top + 14);
    x += 16;
    MachiningKindPicture(tool.MachiningKind, int16_t(x), int16_t(top));
    x += 18;
    if (tool.DepthPassMarker != 0) {
      DrawBitmapResource(x, top, 16, 16, "SpanTiefen", platform::kRop3SrcCopy);
      x += 18;
    }
    // Cut to 30 characters, then freed of trailing blanks, then shortened from the end until it
    // fits before x2.
    std::string name = ToolName(tool).substr(0, 30);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && x + TextWidthArial(name) > x2) name.pop_back();
    SetColor(textColour);
    OutTextArial(x, top + 1, name);
    if (selected) {
      SetColor(15);
      DrawRectOutline(x1, top, x2, top + kRowHeight - 1);
    }
  }
  SetColor(keep);
}

int16_t NearestJobBlock(const std::string& file, float x, float y) {
  TRecordSource in(file, 5000);
  int16_t block = 0, nearest = -1;
  float best = 9999;
  for (;;) {
    const std::vector<TElementRec>& records = in.Next();
    if (records.empty()) break;
    for (const TElementRec& r : records) {
      if (r.Op == kOpBlockEnd) {
        // Stops at index 198, the last one the table can list, so points of later blocks count for
        // that entry.
        if (block < kMaxJobBlocks - 1) ++block;
      } else if (r.Op == kOpMove || r.Op == kOpMove3D) {
        const float d = std::hypot(r.X - x, r.Y - y);
        // Strictly smaller, so of several points at the same distance the first in the file wins.
        if (d < best) {
          best = d;
          nearest = block;
        }
      }
    }
  }
  return nearest;
}

bool ApplyBlockDepthLayers(TJobListState& s) {
  if (s.Count == 0 || !CopyJobBlock(s.File, kBlockFile, Current(s))) return false;
  // The block is replaced only if the command succeeded, and Current(s) still holds the old
  // positions, as the table is reread only below.
  const bool made = DepthLayerCommand(true) && ReplaceJobBlock(s.File, kBlockFile, Current(s));
  if (made) s.Changed = true;
  RereadJobTable(s, false);
  return made;
}

bool RemoveBlockDepthLayers(TJobListState& s) {
  TEditEntry e;
  ReadEntryOf(s, e);
  // A nonzero kind also proves that the list is not empty, because ReadEntryOf stops early for an
  // empty one.
  if (e.Kind == 0 || Current(s).Tool.DepthPassMarker == 0) return false;
  CopyFileWhole(e.CopyName, kBlockFile);
  // An empty file counts as a valid replacement in ReplaceJobBlock and would delete the block, so
  // it is refused here.
  if (CountElementRecordsQuiet(kBlockFile) == 0 ||
      !ReplaceJobBlock(s.File, kBlockFile, Current(s)))
    return false;
  EraseFileIfPresent(e.CopyName);
  s.Changed = true;
  RereadJobTable(s, false);
  return true;
}

void RereadJobTable(TJobListState& s, bool draw) {
  s.Total = ReadJobTable(s.File, s.Table, s.Count, draw);
  // Uses the new Count from the line above. After deleting the last of five blocks, Selected 4
  // becomes 3; with no blocks it becomes 0.
  s.Selected = std::clamp<int16_t>(s.Selected, 0, int16_t(std::max<int16_t>(s.Count - 1, 0)));
}

bool DeleteJobBlock(TJobListState& s) {
  if (RefuseLongFile(s)) return false;
  if (s.Count < 2) {
    ShowWarning(GetText(3911, -39) + "\r\n" + GetText(3911, -39));
    return false;
  }
  TEditEntry e;
  // Has to come before the replacement, as the entry is found by the block's present start record.
  ReadEntryOf(s, e);
  const TJobEntryRec entry = Current(s);
  DrawJobBlock(s.File, entry, BackgroundColour);
  if (!ReplaceJobBlock(s.File, "", entry)) return false;
  if (e.Kind != 0 && !e.CopyName.empty()) EraseFileIfPresent(e.CopyName);
  RereadJobTable(s, false);
  s.Changed = true;
  return true;
}

bool RunJobOrderDialog(TJobListState& s) {
  if (RefuseLongFile(s)) return false;
  // All moves act on this copy, whose entries keep their old file positions until OK; leaving the
  // dialog another way discards it and s stays untouched.
  auto copy = std::make_unique<TJobListState>(s);
  bool changed = false;
  for (;;) {
    DrawJobList(*copy);
    TMenuRec menu;
    InitMenu(menu);
    menu.X = int16_t(ScreenLastColumn - kListWidth + 1);
    menu.Y = int16_t(ScreenTop + 257);
    menu.Title = GetText(kOrderDialogTitle, -39);
    static constexpr struct {
      int16_t text;
      const char* icon;
    } kItems[6] = {{2117, "Nummer"}, {1491, "KopAusLayer"}, {1492, "LayVersc"},
                   {1500, "Sort1Vor"}, {1501, "Sort1Hinten"}, {787, "OK"}};
    for (size_t i = 0; i < 6; ++i) {
      menu.Items[i + 1] = GetText(kItems[i].text, -39);
      menu.Icons[i + 1] = kItems[i].icon;
    }
    menu.Colours[6] = changed ? 1 : 3;
    RunMenuEx(menu, 20, 0, 2, kRowFits);
    const int16_t at = copy->Selected, last = int16_t(copy->Count - 1);
    int16_t to = at;
    switch (menu.Selected) {
      case 1: {
        float value = float(at + 1);
        uint8_t exit = 0;
        RunSpinnerDialog(GetText(845, -39), int16_t((ScreenLastColumn + 1) / 8), 14, 0, value, 1,
                         float(copy->Count), 1, 0, exit);
        const int32_t n = int32_t(std::nearbyint(value));
        // The dialog shows positions from 1, the table counts from 0: entering 2 moves the block
        // to index 1. Exit code 3 or a number out of range leaves it in place.
        if (exit != 3 && n >= 1 && n <= copy->Count) to = int16_t(n - 1);
        break;
      }
      case 2: to = 0; break;
      case 3: to = last; break;
      case 4: to = int16_t(std::max(at - 1, 0)); break;
      case 5: to = int16_t(std::min<int16_t>(int16_t(at + 1), last)); break;
      case 6:
        if (!changed) return false;
        // On success the copied table holds the positions of the rewritten file, so it can be
        // taken over without another reread. Count stays valid because the function insists on the
        // same number.
        if (!ApplyJobOrder(s.File, copy->Table, copy->Count)) return false;
        s.Table = copy->Table;
        s.Selected = copy->Selected;
        s.Changed = true;
        return true;
      default: return false;
    }
    if (to != at) {
      MoveJobEntry(copy->Table, copy->Count, at, to);
      copy->Selected = to;
      changed = true;
    }
  }
}

void JobListCommand() {
  auto s = std::make_unique<TJobListState>();
  CurrentLayerFileName(s->File);
  if (!HasToolRecords(s->File)) {
    ShowError(kNoToolRecordsText);
    return;
  }
  // Selected elements go back into the layer file before the table is read, otherwise the record
  // numbers would not match.
  if (SelectionActive != 0) ReturnSelectionTo(s->File);
  HideCursor();
  FitAndFill();
  TJobWindows w;
  PlaceListWindow(w.List);
  OpenWindow(w.List);
  DrawWindowFrame(w.List, GetText(2116, -39));
  RereadJobTable(*s, true);
  OpenToolWindow(w, *s);
  // Comes before the menu, from which all block edits start, so the undo state holds the blocks as
  // they were.
  SaveUndo(4);
  RunJobMenu(*s, w);
  CloseToolWindow(w);
  CloseWindow(w.List);
  // Depends on each editing step setting Changed; a new one that forgets it leaves the layer count
  // out of date.
  if (s->Changed) UpdateCurrentLayerCount();
  RequestRedraw(2);
}

}  // namespace zarn
