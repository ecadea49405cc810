/*
 * Offers the stone commands in a picture menu and carries out the chosen one. Each dialog copies
 * values from the parameter record into a field array and, once confirmed, back into the record
 * and the settings. The four placements share one path, in which the command number picks first
 * the dialog and then the placement step, and the record passed by reference carries the entries
 * from one to the other. The two conversions first test that the target layer holds only stones.
 * In all six the undo snapshot is taken after the dialog and before a layer is changed, and the
 * layer's record count is refreshed afterwards.
 */
#include "signs/rhinestone/rhinestone_layout.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "construct/parameter_dialog.h"
#include "drawing/machining_records.h"
#include "drawing/stone_points.h"
#include "drawing/undo.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/texts.h"
#include "machining/tool_table.h"
#include "signs/rhinestone/stone_conversion.h"
#include "signs/rhinestone/stone_fills.h"
#include "signs/rhinestone/stone_placement.h"
#include "signs/sign_render.h"
#include "toolpaths/contour_machining.h"
#include "ui/field_dialogs.h"
#include "ui/help_viewer.h"
#include "ui/picture_files.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/status_line.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr const char* kSourceFile = "VekAR1.TMP";
constexpr const char* kMenuPictureFile = "_BildDat1.gif";
constexpr uint8_t kCancelled = 3;
constexpr int16_t kTextPatternCentre = 8325;

std::string Label(int16_t text) { return GetText(text, -39); }

void RealField(TFieldDescRec& f, int16_t label, float value, float min, float max,
               uint8_t width = 13) {
  f = TFieldDescRec{};
  f.Label = Label(label);
  f.Kind = 'S';
  f.Width = width;
  f.Decimals = 3;
  f.Min = min;
  f.Max = max;
  // A clamp lets NaN through, so a stored value that is not finite is replaced by the minimum
  // before the dialog sees it.
  f.Value = std::isfinite(value) ? std::clamp(value, min, max) : min;
}

void IntField(TFieldDescRec& f, int16_t label, float value, float min, float max,
              uint8_t width = 8) {
  f = TFieldDescRec{};
  f.Label = Label(label);
  f.Kind = 'I';
  f.Width = width;
  f.Min = min;
  f.Max = max;
  f.Value = std::isfinite(value) ? std::clamp(value, min, max) : min;
}

// A choice field shows the stored value plus one.
void ChoiceField(TFieldDescRec& f, int16_t label, int16_t stored,
                 std::initializer_list<int16_t> texts, uint8_t width = 13) {
  f = TFieldDescRec{};
  f.Label = Label(label);
  f.Kind = 'A';
  f.Width = width;
  f.Min = 1;
  f.Max = float(texts.size());
  // Stored 0..3 appear as 1..4; a stored value outside the list is pulled in, so 9 shows the
  // fourth entry and -1 the first.
  f.Value = float(std::clamp<int>(stored + 1, 1, int(texts.size())));
  // The list has to be created before its width and entries are set. Entries are filled from index
  // 1, matching the field's minimum of 1.
  NewChoiceList(f.List);
  f.List->Width = width;
  int i = 1;
  for (int16_t t : texts) f.List->Entries[size_t(i++)] = GetText(t, -int16_t(width));
}

// Undoes the shift of ChoiceField: a field value of 3 is stored as 2.
int16_t ChoiceValue(const TFieldDescRec& f) { return int16_t(std::lround(f.Value) - 1); }

void YesNoField(TFieldDescRec& f, int16_t label, char letter, uint8_t width = 8) {
  f = TFieldDescRec{};
  f.Label = Label(label);
  f.Kind = 'B';
  f.Width = width;
  f.Value = letter == 'J' ? 1.0f : 0.0f;
}

// Yields only 'J' or 'N', so any other stored letter, shown as no, turns into 'N' once the dialog
// is confirmed.
char YesNoLetter(const TFieldDescRec& f) { return f.Value > 0.5f ? 'J' : 'N'; }

void LayerField(TFieldDescRec& f, int16_t layer, uint8_t width = 13) {
  f = TFieldDescRec{};
  f.Label = Label(1423);
  f.Kind = 'L';
  f.Width = width;
  f.Min = 0;
  f.Max = float(HighestLayer);
  // The inner maximum keeps the upper bound from falling below 0, which the clamp requires.
  f.Value = float(std::clamp<int16_t>(layer, 0, std::max<int16_t>(HighestLayer, 0)));
}

// The fields 0 to count - 1 must be filled beforehand. Every exit code other than kCancelled
// counts as confirmed.
bool RunDialog(int16_t title, TFieldDescArray& f, uint16_t count) {
  uint8_t exit = 0;
  RunFieldDialog(Label(title), f, count, 0, exit);
  return exit != kCancelled;
}

int16_t Layer(const TFieldDescRec& f) { return int16_t(std::lround(f.Value)); }

}  // namespace

// --- Dialogs ------------------------------------------------------------------------------

bool EditStonesOnLinesParams(TRhinestoneParamRec& p) {
  // The field numbers used for filling have to match those read back below. The record is touched
  // only after the dialog was confirmed.
  TFieldDescArray f;
  RealField(f[0], 3956, p.Distance, 0.1f, 1000);
  RealField(f[1], 3957, p.Diameter, 0.05f, 1000);
  ChoiceField(f[2], 3326, p.SpacingMode, {3958, 3959, 3960, 3961});
  RealField(f[3], 3962, p.Growth, 0.1f, 10);
  LayerField(f[4], p.TargetLayer);
  if (!RunDialog(3963, f, 5)) return false;
  p.Distance = f[0].Value;
  p.Diameter = f[1].Value;
  p.SpacingMode = ChoiceValue(f[2]);
  if (p.SpacingMode > 3) p.SpacingMode = 0;
  p.Growth = f[3].Value;
  p.TargetLayer = Layer(f[4]);
  // This dialog has no row factor, so one saved by the raster dialog in the same section is set
  // back to neutral.
  p.RowFactor = 1.0f;
  FinishPlacementParams(p);
  return true;
}

bool EditStonesInAreaParams(TRhinestoneParamRec& p) {
  TFieldDescArray f;
  // Guide kinds start at 2 while choices are stored from 0: kind 3 goes in as 1, shows as entry 2,
  // and comes back as 1 + 2 = 3.
  ChoiceField(f[0], 3964, int16_t(p.GuideKind - 2), {3965, 3966});
  RealField(f[1], 141, p.Angle, -180, 180);
  RealField(f[2], 3967, p.EdgeDistance, 0, 100);
  YesNoField(f[3], 3968, p.AlongOutline);
  RealField(f[4], 3956, p.Distance, 0.1f, 1000);
  RealField(f[5], 3957, p.Diameter, 0.05f, 1000);
  ChoiceField(f[6], 3326, p.SpacingMode, {3958, 3959, 3960, 3961});
  LayerField(f[7], p.TargetLayer);
  if (!RunDialog(3969, f, 8)) return false;
  p.GuideKind = int16_t(ChoiceValue(f[0]) + 2);
  p.Angle = f[1].Value;
  p.EdgeDistance = f[2].Value;
  p.AlongOutline = YesNoLetter(f[3]);
  p.Distance = f[4].Value;
  p.Diameter = f[5].Value;
  p.SpacingMode = ChoiceValue(f[6]);
  if (p.SpacingMode > 3) p.SpacingMode = 0;
  p.TargetLayer = Layer(f[7]);
  // Growth and row factor are not asked here; without the reset, values from the line or raster
  // dialog would carry over into the area.
  p.Growth = 1.0f;
  p.RowFactor = 1.0f;
  FinishPlacementParams(p);
  return true;
}

// Growth and RowFactor are both asked here and not reset as in the other placement dialogs. The
// spacing mode has no field, so the stored one stays.
bool EditStoneRasterParams(TRhinestoneParamRec& p) {
  TFieldDescArray f;
  RealField(f[0], 3956, p.Distance, 0.1f, 1000, 8);
  RealField(f[1], 3970, p.RowDistance, 0.1f, 1000, 8);
  RealField(f[2], 3452, p.Growth, 0.1f, 10, 8);
  RealField(f[3], 3453, p.RowFactor, 0.1f, 10, 8);
  RealField(f[4], 3971, p.Angle, -180, 180, 8);
  IntField(f[5], 3454, p.Seed, 0, 100);
  YesNoField(f[6], 3968, p.AlongOutline);
  RealField(f[7], 3957, p.Diameter, 0.05f, 1000, 8);
  LayerField(f[8], p.TargetLayer);
  if (!RunDialog(3972, f, 9)) return false;
  p.Distance = f[0].Value;
  p.RowDistance = f[1].Value;
  p.Growth = f[2].Value;
  p.RowFactor = f[3].Value;
  p.Angle = f[4].Value;
  p.Seed = int16_t(std::lround(f[5].Value));
  p.AlongOutline = YesNoLetter(f[6]);
  p.Diameter = f[7].Value;
  p.TargetLayer = Layer(f[8]);
  FinishPlacementParams(p);
  return true;
}

bool EditStonePatternParams(TRhinestoneParamRec& p) {
  TFieldDescArray f;
  // Pattern kinds run from 1 to 3, so one is taken off for the choice field and added again when
  // reading back.
  ChoiceField(f[0], 3973, int16_t(p.PatternKind - 1), {3974, 3975, 3976}, 8);
  RealField(f[1], 3977, p.RowDistance, 0.1f, 1000, 8);
  YesNoField(f[2], 3978, p.CentreFromBox ? 'J' : 'N');
  YesNoField(f[3], 3968, p.AlongOutline);
  RealField(f[4], 3956, p.Distance, 0.1f, 1000);
  RealField(f[5], 3957, p.Diameter, 0.05f, 1000);
  ChoiceField(f[6], 3326, p.SpacingMode, {3958, 3959, 3960, 3961});
  LayerField(f[7], p.TargetLayer);
  if (!RunDialog(3979, f, 8)) return false;
  p.PatternKind = int16_t(ChoiceValue(f[0]) + 1);
  p.RowDistance = f[1].Value;
  p.CentreFromBox = f[2].Value > 0.5f ? 1 : 0;
  p.AlongOutline = YesNoLetter(f[3]);
  p.Distance = f[4].Value;
  p.Diameter = f[5].Value;
  p.SpacingMode = ChoiceValue(f[6]);
  if (p.SpacingMode > 3) p.SpacingMode = 0;
  p.TargetLayer = Layer(f[7]);
  p.Growth = 1.0f;
  p.RowFactor = 1.0f;
  // Saves the settings before the point is asked: if no point is then given, the command ends but
  // the entries are kept for next time.
  FinishPlacementParams(p);
  if (p.CentreFromBox) return true;
  // The asked centre lives in this run's copy only.
  TProfilePointRec centre{};
  InputPoint(GetText(kTextPatternCentre, 39), centre);
  if (centre.Op != kPointGiven) return false;
  p.CentreX = centre.X;
  p.CentreY = centre.Y;
  return true;
}

bool EditStoneCircleParams(TRhinestoneParamRec& p) {
  TFieldDescArray f;
  RealField(f[0], 3980, p.HoleDiameter, 0.1f, 100, 8);
  // Minimum and maximum are both the target layer, so the field only displays it, and it is not
  // read back.
  IntField(f[1], 1423, p.TargetLayer, p.TargetLayer, p.TargetLayer);
  if (!RunDialog(3981, f, 2)) return false;
  p.HoleDiameter = f[0].Value;
  // Written directly and not through FinishPlacementParams, so the placement values in the section
  // stay as they were.
  WriteRhinestoneParams(p);
  return true;
}

bool EditStoneDrillParams(TRhinestoneParamRec& p) {
  TParameterGroups g{};
  // The dialog works through a pointer, and the packed record's members may be unaligned, so a
  // local copy is edited and stored back afterwards.
  float diameter = p.HoleDiameter;
  g[0] = TParameterGroup{Label(1424), &diameter, 100, 0.1f};
  int16_t tool = std::clamp<int16_t>(int16_t(p.Tool), 0, 199);
  // Also a local copy, but not stored back: the conversion stays on the layer that the caller has
  // tested.
  int16_t layer = p.TargetLayer;
  uint8_t exit = kParameterCancelled;
  ParameterDialogWithPicture(Label(2663), "BohrungBild", 192, 63, tool, layer, g, 1, exit);
  if (exit == kParameterCancelled) return false;
  p.HoleDiameter = std::clamp(diameter, 0.1f, 100.0f);
  p.Tool = std::clamp<int16_t>(tool, 0, 199);
  TToolRec t{};
  GetToolRec(t, p.Tool);
  // A tool that fails the check ends the dialog as if cancelled; the section has not been written
  // yet.
  if (!CheckMachiningTool(t)) return false;
  // A tool without a usable pass depth gets its plunge depth instead, so 0 with a plunge depth of
  // 3 becomes 3. This changes the tool table itself.
  if (t.PassDepth < 0.01f) {
    t.PassDepth = t.PlungeDepth;
    SetToolRec(t, p.Tool);
  }
  WriteRhinestoneParams(p);
  return true;
}

// --- Commands -----------------------------------------------------------------------------

namespace {

// The commands end here on their cancelled and failed paths too, so the status line is cleared and
// no error stays pending.
void EndCommand() {
  ClearStatusLine();
  PendingErrorCode = 0;
  RequestRedraw(2);
}

void RefreshLayerCount(int16_t layer) {
  // Guards the index into LayerRecordCounts; layers outside the table are ignored.
  if (layer < 0 || layer >= int16_t(kLayerTableSize)) return;
  std::string name;
  LayerFileName(layer, name);
  LayerRecordCounts[layer] = CountElementRecords(name);
}

bool AskPlacementDialog(int16_t command, TRhinestoneParamRec& p) {
  switch (command) {
    case 1: return EditStonesOnLinesParams(p);
    case 2: return EditStonesInAreaParams(p);
    case 3: return EditStoneRasterParams(p);
    case 4: return EditStonePatternParams(p);
    // An unknown command counts as cancelled, so neither a snapshot nor a placement follows.
    default: return false;
  }
}

void PlaceStones(int16_t command, TRhinestoneParamRec& p) {
  std::string layer;
  // Resolved after the dialog, because the user may have picked another target layer there.
  LayerFileName(p.TargetLayer, layer);
  switch (command) {
    case 1:
      LayStonesAlongFile(p, kSourceFile, layer);
      break;
    case 2: {
      // Counted before any stone is laid, as HandBackAreaSource needs the earlier size of the
      // layer.
      const int32_t before = CountElementRecords(layer);
      // Stones are laid only if the guide lines could be built, yet the hand-back runs in both
      // cases because the outcome is merely its argument.
      HandBackAreaSource(p,
                         BuildAreaGuideLines(p.GuideKind, p) &&
                             LayStonesAlongFile(p, kStoneGuideFile, layer),
                         before);
      break;
    }
    case 3:
      LayStoneRaster(p, kSourceFile, layer);
      break;
    case 4: {
      // The centre comes back through locals: the record is packed.
      float centreY = p.CentreY, centreX = p.CentreX;
      // The guide file has to be built before the stones are laid along it below.
      BuildPatternGuideLines(p.PatternKind, kSourceFile, kStoneGuideFile, p.AlongOutline,
                             p.CentreFromBox, p.RowDistance, centreY, centreX);
      p.CentreY = centreY;
      p.CentreX = centreX;
      LayStonesAlongFile(p, kStoneGuideFile, layer);
      break;
    }
    default:
      break;
  }
}

}  // namespace

void RunStonePlacement(int16_t command) {
  // Cleared first so that the test below sees only an error raised while the sign is rendered.
  PendingErrorCode = 0;
  RenderSignToSelection();
  if (PendingErrorCode != 0) {
    EndCommand();
    return;
  }
  TRhinestoneParamRec p{};
  // Comes before the dialog; when it returns false, neither settings nor layers are touched.
  if (AskRemoveMachiningData(kSourceFile, 12, 7)) {
    ReadRhinestoneParams(p);
    if (AskPlacementDialog(command, p)) {
      // Taken only after the dialog was confirmed, so a cancelled command leaves no undo step.
      SaveUndo(14);
      PlaceStones(command, p);
      RefreshLayerCount(p.TargetLayer);
    }
  }
  EndCommand();
}

void StonesToCirclesCommand() {
  TRhinestoneParamRec p{};
  ReadRhinestoneParams(p);
  std::string layer;
  LayerFileName(p.TargetLayer, layer);
  // Tested before the dialog, on the layer stored in the settings; this is the layer the
  // conversion will work on, since the dialog cannot change it.
  if (!LayerHoldsOnlyStones(layer)) {
    ShowWarning(Label(kTextNotStones));
  } else if (EditStoneCircleParams(p)) {
    SaveUndo(6);
    StonesToCircles(p);
    RefreshLayerCount(p.TargetLayer);
  }
  EndCommand();
}

void StonesToDrillCyclesCommand() {
  TRhinestoneParamRec p{};
  ReadRhinestoneParams(p);
  std::string layer;
  LayerFileName(p.TargetLayer, layer);
  // Same order as for the circles: layer test, dialog, snapshot, conversion, recount.
  if (!LayerHoldsOnlyStones(layer)) {
    ShowWarning(Label(kTextNotStones));
  } else if (EditStoneDrillParams(p)) {
    SaveUndo(6);
    StonesToDrillCycles(p);
    RefreshLayerCount(p.TargetLayer);
  }
  EndCommand();
}

int16_t ChooseRhinestoneMode() {
  ExtractArchiveMember(kProgramPictureArchive, "RhinestonePic1.gif", kMenuPictureFile);
  // A picture file below 50 bytes counts as not extracted, and the menu then runs without a
  // picture.
  const bool picture = GetFileSize(kMenuPictureFile) >= 50;
  struct Item {
    int16_t text;
    const char* icon;
    uint8_t colour;
  };
  // The order fixes the command numbers: entry i becomes menu item i + 1, so the raster at index 2
  // returns 3. Moving an entry also means changing RhinestoneLayout and the two switches on the
  // command.
  static constexpr Item kItems[7] = {{3963, "_RS_Strecke", 1},    {3969, "_RS_Flaeche", 1},
                                     {3972, "_RS_Raster", 1},     {3979, "_RS_FlaechF", 1},
                                     {3981, "_RS_KREISE", 33},    {3982, "_RS_Bohrzyklen", 33},
                                     {1154, "HILFE_W", 1}};
  static TMenuInfoLines info;
  info = {};
  int16_t selected = -1;
  // A negative selection is no answer: the menu is built and shown again until one of 0 or above
  // comes back.
  while (selected < 0) {
    TMenuRec menu;
    InitMenu(menu);
    menu.X = ScreenLastColumn;
    menu.Y = int16_t(ScreenTop + 48);
    menu.Title = Label(4026);
    for (int i = 0; i < 7; ++i) {
      menu.Items[size_t(i + 1)] = Label(kItems[i].text);
      menu.Icons[size_t(i + 1)] = kItems[i].icon;
      menu.Colours[size_t(i + 1)] = kItems[i].colour;
    }
    if (picture) {
      menu.Picture = kMenuPictureFile;
      menu.PictureWidth = 54;
      menu.PictureHeight = 157;
    }
    menu.InfoLines = &info;
    RunMenuEx(menu, 23, 0, 2, 0);
    selected = menu.Selected;
  }
  // Deleted only after the loop, since each new pass hands the same picture file to the menu.
  DeleteFileIfExists(kMenuPictureFile);
  // Help is the seventh item; it shows its entry and reports no command, so the menu does not
  // reopen.
  if (selected == 7) {
    ShowHelpEntry(803);
    return 0;
  }
  return selected >= 1 && selected <= 6 ? selected : 0;
}

void RhinestoneLayout() {
  const int16_t command = ChooseRhinestoneMode();
  if (command >= 1 && command <= 4) RunStonePlacement(command);
  if (command == 5) StonesToCirclesCommand();
  if (command == 6) StonesToDrillCyclesCommand();
}

}  // namespace zarn
