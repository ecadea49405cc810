/*
 * Runs the whirl milling menu and the functions behind it, which mill the selected contours into a
 * new block of a toolpath layer. Each function first shows a dialog that stores its answers in two
 * settings sections, then reads those sections back to fill the run record for the path
 * generators. The dialog must therefore write before the run starts. A cancelled dialog leads back
 * to the menu, while a function that ran closes it.
 */
#include "toolpaths/whirl_milling.h"

#include <cmath>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/main_window.h"
#include "foundation/error_report.h"
#include "foundation/ram_file.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/engine_files.h"
#include "machining/property_store.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "toolpaths/milling_fields.h"
#include "toolpaths/settings_fields.h"
#include "toolpaths/toolpath_values.h"
#include "toolpaths/whirl_paths.h"
#include "ui/buttons.h"
#include "ui/element_drawing.h"
#include "ui/line_editor.h"
#include "ui/picture_files.h"
#include "ui/picture_menus.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

// Section 35 fields of whirl milling.
constexpr size_t kDirectionByte = 36;
// Four floats lie back to back from byte 67 to 82, followed by two single yes/no characters. Byte
// 84 is the last of the 85-byte section.
constexpr size_t kAllowanceByte = 67;
constexpr size_t kLoopFactorByte = 71;
constexpr size_t kHorizontalByte = 75;
constexpr size_t kVerticalByte = 79;
constexpr size_t kHelixByte = 83;
constexpr size_t kFinishingByte = 84;

constexpr int32_t kClassifyBlock = 5000;
// The menu's result when a function's dialog was cancelled.
constexpr int16_t kBackToMenu = 99;

// The values are also the menu positions: entry i of the item table goes to position i + 1, so
// both orders must stay the same.
enum Function : int16_t { kWhirl = 1, kInside, kOutside, kPocket, kSpiral, kParameters };

std::string Title(int16_t text) { return GetText(text, -39) + "  " + GetText(757, -39); }

// Shortens by bytes and does not pad a shorter text.
std::string Cut(int16_t text, size_t width) {
  std::string s = GetText(text, -39);
  if (s.size() > width) s.resize(width);
  return s;
}

// The cut at 8 matches the width of 8 passed to the list fields.
std::vector<std::string> CutEntries(std::initializer_list<int16_t> texts) {
  std::vector<std::string> out;
  for (int16_t t : texts) out.push_back(Cut(t, 8));
  return out;
}

// One closed contour: the kinds are "closed" alone and the first block of
// the selection holds at least 4 records with at most one move among them.
bool OneClosedContour(uint8_t shapes) {
  // The comparison is exact: a selection with closed and open contours has a further bit set and
  // fails.
  if (shapes != kShapeClosed) return false;
  std::vector<TElementRec> r = LoadWorkRecords<TElementRec>(kSelectionFile);
  // Moves beyond the first 5000 records are not counted.
  if (r.size() > size_t(kClassifyBlock)) r.resize(size_t(kClassifyBlock));
  const auto moves = std::count_if(r.begin(), r.end(), [](const TElementRec& e) {
    return e.Op == kOpMove;
  });
  return r.size() >= 4 && moves <= 1;
}

// The dialog of a function: the first `count` of tool, layer, helix,
// finishing contour and clearing method. False when cancelled.
bool FunctionDialog(int16_t titleText, int count) {
  // All five fields are filled whatever the count; the count decides how many are shown and which
  // of the last two are stored.
  TSectionImage milling(kContourMillSection);
  TSectionImage values(kToolpathValuesSection);
  TFieldDescArray f;
  ToolNumberField(f[0], 682, milling.Get<int16_t>(0));
  f[0].Width = 8;
  TargetLayerField(f[1], milling.Get<int16_t>(26));
  f[1].Label = GetText(2183, -30);
  f[1].Width = 8;
  YesNoField(f[2], 4115, values.Get<uint8_t>(kHelixByte) == 'J');
  SetPicture(f[2], "CAM_StartSpirale.GIF", 280, 142);
  YesNoField(f[3], 4116, values.Get<uint8_t>(kFinishingByte) == 'J');
  SetPicture(f[3], kPicAllowance, 159, 142);
  ListField(f[4], 4117, milling.Get<int16_t>(12), CutEntries({529, 2897, 530, 531}), 8);
  SetPicture(f[4], kPicClearing, 200, 142);
  uint8_t exit = kExitCancel;
  RunFieldDialog(Title(titleText), f, uint16_t(count), 5, exit);
  if (exit == kExitCancel) return false;
  // The field values are rounded rather than truncated, so 6.9999 gives tool 7.
  milling.Set<int16_t>(0, int16_t(std::lround(f[0].Value)));
  milling.Set<int16_t>(26, int16_t(std::lround(f[1].Value)));
  values.Set<uint8_t>(kHelixByte, YesNoChar(f[2]));
  // Fields that were not shown keep their stored setting, so the three-field whirl dialog does not
  // alter the finishing choice.
  if (count >= 4) values.Set<uint8_t>(kFinishingByte, YesNoChar(f[3]));
  if (count >= 5 && !ListShowsError(f[4])) milling.Set<int16_t>(12, ListValue(f[4]));
  // Both sections must be written before returning, because RunFunction takes its values from the
  // settings and not from this dialog.
  values.Write();
  milling.Write();
  return true;
}

void AppendSelectionTrochoid(const TWhirlRun& run, TBoxRec& box) {
  TElementArray a;
  LoadElementArrayQuiet(kSelectionFile, a);
  TrochoidAlongContours(a.Records.get(), a.Count, 100, run.Colour, box, run.Target, run.Helix,
                        run.Depth, run.Values.VerticalStep, run.Ccw, run.Values.HorizontalStep,
                        run.Values.LoopRadius);
}

// Steps 1 to 8 of a function after its dialog.
void RunFunction(Function function) {
  TWhirlRun run;
  // This is a private copy: the FrameMode and Strategy set below hold for this run and are not
  // written back.
  ReadSection(kContourMillSection, &run.Milling, sizeof run.Milling);
  TSectionImage values(kToolpathValuesSection);
  switch (function) {
    case kInside:
    case kSpiral:
      run.Milling.FrameMode = 2;
      run.Milling.Strategy = 4;
      break;
    case kOutside:
      run.Milling.FrameMode = 1;
      run.Milling.Strategy = 4;
      break;
    // Unlike the inside and spiral functions, the pocket keeps the Strategy read from the section.
    case kPocket: run.Milling.FrameMode = 2; break;
    default: break;
  }
  TToolRec tool{};
  const int16_t number = run.Milling.Tool;
  GetToolRec(tool, std::clamp<int16_t>(number, 0, 199));
  // The tool is tested before SaveUndo, so a rejected tool leaves no undo step and no opened
  // block.
  if (!CheckToolValues(tool, 31)) return;
  // A ball radius passes the check; loops and rings need the tip radius.
  if (!(tool.TipRadius > 0.0f)) {
    ShowWarning(GetText(1032, -39));
    return;
  }
  SaveUndo(14);
  run.Helix = char(values.Get<uint8_t>(kHelixByte));
  run.Finishing = char(values.Get<uint8_t>(kFinishingByte));
  // Direction 1 alone counts as counter-clockwise here; other values give false.
  run.Ccw = values.Get<uint8_t>(kDirectionByte) == 1;
  run.Depth = tool.PlungeDepth;
  run.TipRadius = tool.TipRadius;
  run.Values = WhirlValues(tool.TipRadius, values.F(kLoopFactorByte), values.F(kHorizontalByte),
                           values.F(kVerticalByte), values.F(kAllowanceByte), run.Milling.Overlap);
  const int16_t layer = run.Milling.TargetLayer;
  LayerFileName(layer, run.Target);
  run.Colour = int16_t(LayerColour(layer) & 0xFF);

  TMillingBlock block;
  // The hold is declared at function level so that it lives until after EndMillingBlock.
  TBlockLayersHold held;
  BeginMillingBlock(held, layer, tool, kKindContour, run.Milling.SaveWithTool == 'J', block);
  TBoxRec box;
  ResetBox(box);
  // Clears a code left from earlier work, which would otherwise be reported as an error of this
  // run.
  PendingErrorCode = 0;
  switch (function) {
    case kWhirl: AppendSelectionTrochoid(run, box); break;
    case kSpiral: SpiralPocketPaths(run, box); break;
    // Inside, outside and pocket share this generator and differ in the FrameMode and Strategy set
    // above.
    default: BreakOutPaths(run, box); break;
  }
  // The code is kept aside across EndMillingBlock, so that closing the block cannot replace the
  // generator's result. The block is closed even when the generator failed.
  const int32_t code = PendingErrorCode;
  EndMillingBlock(box, block);
  PendingErrorCode = code;
  if (PendingErrorCode > 0) ShowEngineError();
  PendingErrorCode = 0;
  if (function != kWhirl) RequestRedraw(2);
}

// Returns true when the dialog was cancelled; a run stopped by the tool check still returns false.
// From here on the plain name Function means this function and hides the enum, so later code would
// have to write enum Function for the type.
bool Function(Function function, int16_t titleText, int fields) {
  if (!FunctionDialog(titleText, fields)) return true;
  RunFunction(function);
  return false;
}

}  // namespace

bool WhirlMillCommand() { return Function(kWhirl, 4128, 3); }
bool BreakOutInsideCommand() { return Function(kInside, 4129, 4); }
bool BreakOutOutsideCommand() { return Function(kOutside, 4130, 4); }
bool WhirlPocketCommand() { return Function(kPocket, 4131, 5); }
bool SpiralPocketCommand() { return Function(kSpiral, 4132, 4); }

// Edits values from both sections in one dialog. The indices of f link each field to its store
// below, so inserting a field means renumbering both halves.
void WhirlParametersDialog() {
  TSectionImage milling(kContourMillSection);
  TSectionImage values(kToolpathValuesSection);
  TFieldDescArray f;
  ListField(f[0], 2988, int16_t(values.Get<uint8_t>(kDirectionByte)), CutEntries({1472, 1473}), 8);
  SetPicture(f[0], kPicDirection, 200, 93);
  NumberField(f[1], 4118, milling.F(22), 5.0f, 180.0f, 3);
  SetPicture(f[1], kPicCornerAngle, 200, 141);
  YesNoField(f[2], 4119, milling.Get<uint8_t>(46) == 'J');
  SetPicture(f[2], kPicSaveWithTool, 200, 107);
  NumberField(f[3], 4120, milling.F(18), 0.0f, 90.0f, 3);
  SetPicture(f[3], kPicOverlap, 200, 141);
  NumberField(f[4], 4121, milling.F(14), -180.0f, 180.0f, 3);
  SetPicture(f[4], kPicHatchAngle, 200, 142);
  NumberField(f[5], 4122, values.F(kAllowanceByte), 0.0f, 100.0f, 3);
  SetPicture(f[5], "CAM_SchlichtOffset.GIF", 248, 142);
  NumberField(f[6], 4123, values.F(kLoopFactorByte), 0.5f, 100.0f, 3);
  SetPicture(f[6], "CAM_SpiralRadius.GIF", 217, 140);
  NumberField(f[7], 4124, values.F(kHorizontalByte), 5.0f, 100.0f, 3);
  SetPicture(f[7], "CAM_HorizSteigung.GIF", 217, 140);
  NumberField(f[8], 4125, values.F(kVerticalByte), 5.0f, 100.0f, 3);
  SetPicture(f[8], "CAM_VerSteigung.GIF", 280, 140);
  uint8_t exit = kExitCancel;
  RunFieldDialog(Title(4133), f, 9, 5, exit);
  if (exit == kExitCancel) return;
  // A list field in error leaves the stored direction untouched.
  if (!ListShowsError(f[0])) values.Set<uint8_t>(kDirectionByte, uint8_t(ListValue(f[0])));
  milling.SetF(22, f[1].Value);
  milling.Set<uint8_t>(46, YesNoChar(f[2]));
  milling.SetF(18, f[3].Value);
  milling.SetF(14, f[4].Value);
  values.SetF(kAllowanceByte, f[5].Value);
  values.SetF(kLoopFactorByte, f[6].Value);
  values.SetF(kHorizontalByte, f[7].Value);
  values.SetF(kVerticalByte, f[8].Value);
  values.Write();
  milling.Write();
}

void WhirlMillingMenu() {
  if (!EnsureSelection()) return;
  int32_t object = 0;
  // The selection is classified once, before the menu loop; the dialogs in between do not change
  // these flags.
  const uint8_t shapes = FindContourObject(kSelectionFile, 0, object);
  const bool closed = OneClosedContour(shapes);
  const bool line = (shapes & (kShapeClosed | kShapeOpen)) != 0;
  ExtractArchiveMember(kProgramPictureArchive, "WirbelTeil.gif", kWhirlMenuPicture);
  // A picture file under 50 bytes counts as not extracted, and the menu then appears without it.
  const bool picture = GetFileSizeQuiet(kWhirlMenuPicture) >= 50;
  // The menu receives a pointer to these lines. Being static, they keep old text between calls and
  // are cleared first.
  static TMenuInfoLines lines;
  lines = {};
  lines[0] = Cut(2203, 20);
  lines[1] = GetText(4127, -39);
  struct Item {
    int16_t text;
    const char* icon;
    uint8_t colour;
  };
  // Whirl milling gets colour 1 for closed or open contours, the next four only for a single
  // closed contour, and the parameters in every case; 3 marks an entry the selection does not
  // suit.
  const Item items[6] = {{4128, "_WIRBELFRAESEN", uint8_t(line ? 1 : 3)},
                         {4129, "AusbrIn", uint8_t(closed ? 1 : 3)},
                         {4130, "AusbrAu", uint8_t(closed ? 1 : 3)},
                         {4131, "Tasche", uint8_t(closed ? 1 : 3)},
                         {4132, "_Spiraltasche", uint8_t(closed ? 1 : 3)},
                         {4133, "Parameter", 1}};
  // The position is taken once, so the menu reappears in the same place after a dialog has moved
  // the mouse.
  const int16_t x = MouseX, y = int16_t(MouseY - 32);
  while (true) {
    TMenuRec menu;
    // The record is built anew on each pass, because RunMenu returns its result in Selected.
    InitMenu(menu);
    menu.X = x;
    menu.Y = y;
    menu.Title = GetText(4126, -40);
    for (size_t i = 0; i < 6; ++i) {
      menu.Items[i + 1] = GetText(items[i].text, -40);
      menu.Icons[i + 1] = items[i].icon;
      menu.Colours[i + 1] = items[i].colour;
    }
    menu.InfoLines = &lines;
    if (picture) {
      menu.Picture = kWhirlMenuPicture;
      menu.PictureWidth = 102;
      menu.PictureHeight = 111;
    }
    menu.Selected = 1;
    RunMenu(menu);
    int16_t result = menu.Selected;
    bool cancelled = false;
    switch (result) {
      case 0: QueueSelectLayer(); break;
      case kWhirl: cancelled = WhirlMillCommand(); break;
      case kInside: cancelled = BreakOutInsideCommand(); break;
      case kOutside: cancelled = BreakOutOutsideCommand(); break;
      case kPocket: cancelled = WhirlPocketCommand(); break;
      case kSpiral: cancelled = SpiralPocketCommand(); break;
      case kParameters: WhirlParametersDialog(); break;
      default: break;
    }
    // A cancelled inside function turns result 2 into 99, which keeps the loop going. A completed
    // one leaves 2 and ends it, while the parameters dialog returns to the menu either way.
    if (cancelled) result = kBackToMenu;
    if (result != kParameters && result != kBackToMenu) break;
  }
  // Reached from every way out of the loop. The picture is deleted here and not earlier, since
  // each pass of the menu may show it again.
  ScreenOptions = uint8_t(ScreenOptions | 0x10);
  CommandCode = 0;
  DeleteFileQuiet(kWhirlMenuPicture);
}

}  // namespace zarn
