/*
 * Drives one placement from the chosen file to the finished object. The tool and the re-edit make
 * a working copy, hand it with a TReliefPlacement to RunReliefInsert and delete it afterwards; the
 * recompute skips the dialog and builds its outline from the stored properties. In the dialog the
 * outline is drawn by XOR, so a change of position, scale, angle or mirroring erases it, changes
 * the values, rebuilds and draws again. An accepted placement passes through VekAR1.TMP in a fixed
 * order: rectangle, property record, then the layer list.
 */
#include "relief/construct/relief_insert.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "construct/help_lines.h"
#include "drawing/drawing_layers.h"
#include "drawing/point_markers.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/held_aside.h"
#include "foundation/main_window.h"
#include "foundation/short_strings.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/property_store.h"
#include "machining/relief_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_info.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_parking.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/relief_raster.h"
#include "ui/element_display.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/spinners.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr const char* kSelection = "VekAR1.TMP";
constexpr int16_t kMarkerColour = 12;
constexpr int16_t kOutlineColour = 13;
constexpr uint8_t kReliefView = 7;
constexpr int32_t kNameLength = 255;
// The stamp's heights were cut at the limit of the relief's cells (two
// lines).
constexpr int16_t kHeightsCutText = 8943;
constexpr uint16_t kTextWriteError = 8;

// The placement holds its angle in radians, while the dialogs and the property record hold
// degrees: 90 in a field is about 1.5708 in Theta.
double Degrees(float radians) { return double(radians) * 180.0 / std::numbers::pi; }
float Radians(double degrees) { return float(degrees * std::numbers::pi / 180.0); }

std::string Real3(float v) {
  std::string s;
  RealToText(0, 3, s, v);
  return s;
}

// Uses a whole element record as a plain vector; the fields other than X, Y and Z keep their
// initial values.
TElementRec Vec(float x, float y, float z) {
  TElementRec r{};
  r.X = x;
  r.Y = y;
  r.Z = z;
  return r;
}

// Everything one placement dialog holds.
struct TInsertRun {
  // A reference, so the dialog edits the caller's placement in place and nothing has to be copied
  // back after accepting.
  TReliefPlacement& p;
  uint8_t reEdit;
  std::string& storedName;
  const std::string& workingName;
  // The working relief's unscaled extent, corner 0 low and corner 1 high. Scales and size fields
  // are worked out from the differences of the two.
  TReliefBox E{};
  // The first four records are the corners of the rectangle; WriteObjectRectangle relies on that.
  std::vector<TElementRec> outline{};
  int32_t count = 0;
  TWindowRec panel{};
  uint8_t exitState = 0;  // 0 running, 2 execute, 3 cancelled
};

// Changes only the data. The old outline must be erased before this call, since afterwards its
// lines are no longer known and would stay on the screen.
void RebuildOutline(TInsertRun& r) {
  ReliefOutline(r.p.P, r.p.S, r.E, true, r.count, r.outline, r.p.Theta);
}

// The same call shows and hides: drawing identical lines twice by XOR restores the picture. Calls
// therefore have to come in pairs with the outline unchanged in between.
void ShowOutline(TInsertRun& r) { DrawOutlineXor(r.outline, r.count); }

TProfilePointRec PointOf(const TElementRec& P) {
  TProfilePointRec q{};
  q.X = P.X;
  q.Y = P.Y;
  return q;
}

// Draws at the current P. The interactive step, the spinner, the mirror menu and the numeric
// dialog remove the marker before they rebuild the outline and draw it again last.
void DrawMarker(const TInsertRun& r) { DrawPointMarker(PointOf(r.p.P), kMarkerColour, -1, 0); }
void RemoveMarker() { RestoreMarkerBackground(-1); }

// One interactive step: the mouse follows live; a left button ends it (typed
// values applied last), any other button restores the placement.
void InteractiveStep(TInsertRun& r, int16_t step) {
  // Step 8 takes the final branch (81), so a further step needs its own prompt here as well as its
  // own case in ApplyPlacementStep.
  const int16_t prompt = step == 1 ? 1960 : step == 2 ? 1961 : step == 5 ? 1962 : step == 7 ? 80 : 81;
  ShowInputPrompt(GetText(prompt, -39));
  if (step == 1)
    ShowStatusInfoText("X=" + Real3(r.p.P.X) + " Y=" + Real3(r.p.P.Y));
  RemoveMarker();
  // The whole placement is kept for the cancel. S0 is the fixed base for scaling: at a starting
  // scale of 2 a factor of 1.5 gives 3 however often the mouse moves, where scaling the current
  // value would compound.
  const TReliefPlacement saved = r.p;
  const TElementRec S0 = r.p.S;
  // Comparisons with NaN are false, so the first mouse position passes the test for small
  // movements and is applied.
  float lastX = NAN, lastY = NAN;
  auto apply = [&](float x, float y, float z, uint8_t n) {
    // Mouse positions that moved less than 0.001 in both axes are dropped, which spares an erase
    // and redraw on each idle pass. Typed values (n above 0) are applied in any case.
    if (n == 0 && std::fabs(x - lastX) < 0.001f && std::fabs(y - lastY) < 0.001f) return;
    lastX = x;
    lastY = y;
    ShowOutline(r);
    ApplyPlacementStep(step, n, x, y, z, S0, r.E, r.p);
    RebuildOutline(r);
    ShowOutline(r);
  };
  auto applyMouse = [&] {
    TProfilePointRec q = MouseWorld;
    SnapPointToLayer(q, -1);
    apply(q.X, q.Y, 0, 0);
  };
  // The click that chose the menu item must be over, and the button state is cleared just before
  // the loop; otherwise that click would end the step at once.
  WaitMouseRelease();
  ClearKeyQueue();
  std::string text;
  applyMouse();
  MouseButtonState = 0;
  while (MouseButtonState == 0) {
    StatusInputStep(text);
    // Once text has been typed the outline stops following the mouse and waits where it is for the
    // typed values.
    if (MouseButtonState == 0 && text.empty()) applyMouse();
  }
  // State 2 accepts only when something was typed; with an empty line it cancels like the other
  // buttons.
  if (MouseButtonState == kButtonLeft || (MouseButtonState == 2 && !text.empty())) {
    if (!text.empty()) {
      TPointTriple values{};
      uint8_t n = 0;
      // The third typed value arrives as the X of the second point. Text that yields no value
      // leaves the placement at the last mouse position.
      ParsePointText(text, values, 0, n);
      if (n > 0) apply(values[0].X, values[0].Y, values[1].X, n);
    }
  } else {
    // The erase needs the outline as last drawn, so it comes before the saved placement is put
    // back.
    ShowOutline(r);
    r.p = saved;
    RebuildOutline(r);
    ShowOutline(r);
  }
  WaitMouseRelease();
  DrawMarker(r);
  ClearStatusLine();
}

// The outline turns live with the spinner value. When the window closes, a cancel restores the
// angle from before and typed text takes precedence over the spinner value.
void RotationSpinner(TInsertRun& r) {
  RemoveMarker();
  TSpinnerRec s;
  s.Value = float(Degrees(r.p.Theta));
  s.Min = -360;
  s.Max = 360;
  s.Step = 2;
  s.Decimals = 3;
  const float before = r.p.Theta;
  OpenSpinnerCaptioned(int16_t(ScreenLastColumn / 8 - 22), 8, GetText(1000, -39), s);
  float shown = s.Value;
  while (s.Result == 0) {
    SpinnerStep(s, true);
    if (s.Value != shown) {
      shown = s.Value;
      ShowOutline(r);
      r.p.Theta = Radians(std::clamp(s.Value, -360.0f, 360.0f));
      RebuildOutline(r);
      ShowOutline(r);
    }
  }
  CloseWindow(s.Window);
  ShowOutline(r);
  if (s.Result == kExitCancel) {
    r.p.Theta = before;
  } else if (!s.Text.empty()) {
    int16_t error = 0;
    const float typed = EvalNumberInput(s.Text, error);
    // Typed input that fails to evaluate leaves the last spinner angle standing; a valid value is
    // held to the spinner's range, so 400 becomes 360.
    if (error == 0 && std::isfinite(typed)) r.p.Theta = Radians(std::clamp(typed, -360.0f, 360.0f));
  }
  RebuildOutline(r);
  ShowOutline(r);
  DrawMarker(r);
}

void MirrorMenu(TInsertRun& r) {
  TMenuRec menu;
  InitMenuAtPointer(menu, 1007);
  menu.Items[1] = GetText(785, -39);
  menu.Icons[1] = "TeModZe";
  menu.Items[2] = GetText(786, -39);
  menu.Icons[2] = "TeModMi";
  menu.Items[3] = GetText(1210, -39);
  menu.Icons[3] = "SpiegelnZ";
  RunMenu(menu);
  if (menu.Selected < 1 || menu.Selected > 3) return;
  // Items 1, 2 and 3 stand for bits 2, 1 and 0. The XOR makes each a toggle: choosing an item
  // twice leaves the relief unmirrored in that direction.
  const uint8_t flag = menu.Selected == 1 ? 4 : menu.Selected == 2 ? 2 : 1;
  r.p.Mirror ^= flag;
  // Only the newly toggled bit is passed, because the working file already carries the earlier
  // mirrorings; passing all of p.Mirror would undo them.
  MirrorWorkingRelief(r.workingName, flag);
  ReliefPreviewPanel(r.panel, r.storedName, r.workingName);
  RemoveMarker();
  ShowOutline(r);
  // The contour lines come from the working file, so they are computed again after it was mirrored
  // and before the outline is rebuilt.
  ReliefContourLines(r.workingName);
  RebuildOutline(r);
  ShowOutline(r);
  DrawMarker(r);
}

void NumericDialog(TInsertRun& r) {
  TReliefPlacement& p = r.p;
  // Unscaled extents. The dialog shows each scale twice, as percent and as size: an extent of 40
  // at scale 1.5 appears as 150 and as 60.
  const float W = r.E[1].X - r.E[0].X, H = r.E[1].Y - r.E[0].Y, Z = r.E[1].Z - r.E[0].Z;
  TFieldDescArray fields;
  const struct {
    int16_t text;
    float value, max, min;
  } rows[10] = {{2103, p.P.X, 10000, -10000},          {2104, p.P.Y, 10000, -10000},
                {2105, p.P.Z, 10000, -10000},          {2106, p.S.X * 100, 10000, 1},
                {2107, p.S.Y * 100, 10000, 1},         {2108, p.S.Z * 100, 10000, 1},
                {1464, W * p.S.X, 10000, 0.01f},       {1465, H * p.S.Y, 10000, 0.01f},
                {1466, Z * p.S.Z, 10000, 0.01f},       {2109, float(Degrees(p.Theta)), 360, -360}};
  for (size_t i = 0; i < 10; ++i) {
    TFieldDescRec& f = fields[i];
    f.Label = GetText(rows[i].text, -39);
    f.Kind = 'R';
    f.Value = rows[i].value;
    f.Max = rows[i].max;
    f.Min = rows[i].min;
    f.Width = 8;
    f.Decimals = 3;
  }
  std::string title;
  GetPathPart(r.storedName, 'N', title);
  ShowReliefInfo(r.workingName, false);
  RunFieldDialogPlain(title, fields, 10);
  CloseReliefInfo();
  // The dialog reports how it was left in the Decimals of the last field record. The test comes
  // before the first outline call, so a cancel leaves picture and placement untouched.
  if (fields[kFieldRecordCount - 1].Decimals == kExitCancel) return;
  ShowOutline(r);
  p.P.X = fields[0].Value;
  p.P.Y = fields[1].Value;
  p.P.Z = fields[2].Value;
  // Each line reads the old scale of its own axis before overwriting it, which lets
  // ScaleFromFields see which of the two fields was edited.
  p.S.X = ScaleFromFields(p.S.X, fields[3].Value, fields[6].Value, W);
  p.S.Y = ScaleFromFields(p.S.Y, fields[4].Value, fields[7].Value, H);
  p.S.Z = ScaleFromFields(p.S.Z, fields[5].Value, fields[8].Value, Z);
  p.Theta = Radians(fields[9].Value);
  RemoveMarker();
  RebuildOutline(r);
  ShowOutline(r);
  DrawMarker(r);
}

// Runs until exitState is set. The tools change r.p directly, so cancelling the menu itself does
// not roll back what earlier steps did; RunReliefInsert just stores nothing.
void PlacementMenu(TInsertRun& r) {
  OpenPreviewPanel(r.panel);
  ReliefPreviewPanel(r.panel, r.storedName, r.workingName);
  DrawMarker(r);
  TMenuRec menu;
  InitMenu(menu);
  menu.X = int16_t(ScreenLastColumn - 200);
  menu.Y = int16_t(ScreenTop + 160);
  while (r.exitState == 0) {
    // The menu is filled anew in each round because its labels show the current values. Only the
    // position is carried over, so it opens where it was left.
    const int16_t x = menu.X, y = menu.Y;
    InitMenu(menu);
    menu.X = x;
    menu.Y = y;
    TReliefPlacement& p = r.p;
    menu.Title = GetText(1964, -39);
    const auto item = [&](int i, const std::string& text, const char* icon) {
      menu.Items[size_t(i)] = text;
      menu.Icons[size_t(i)] = icon;
    };
    item(1, GetText(1965, -39), "SchiebeXY");
    item(2, GetText(728, -39) + " :" + Real3(p.P.X), "SCHIEBEN");
    item(3, GetText(729, -39) + " :" + Real3(p.P.Y), "SCHIEBEY");
    item(4, GetText(1969, -39) + " Z:" + Real3(p.P.Z), "GrenzeUnten");
    item(5, GetText(1966, -39), "MASS");
    item(6, GetText(1967, -39), "MASS");
    item(7, GetText(1968, -39) + " " + Real3(float(Degrees(p.Theta))), "DREHEN");
    item(8, GetText(1970, -39), "Spiegeln");
    item(9, GetText(2102, -39), "Parameter");
    // Items 1 to 9 are the tools; the combine mode entries begin at 10. The call returns the first
    // number that means execute, so tool items must stay below 10.
    const int32_t options = 10;
    const int32_t accept =
        ReliefCombineModeMenu(menu, options, p.Mode, "ReliefImport", true, r.reEdit ? 0 : 1);
    menu.Selected = 1;
    RunWideMenu(menu);
    const int32_t choice = menu.Selected;
    if (choice <= 0) {
      r.exitState = 3;
    } else if (choice >= accept) {
      // The test for execute comes first; ApplyCombineModeChoice then takes the mode entries, and
      // what it does not take goes to the tools.
      r.exitState = 2;
    } else if (!ApplyCombineModeChoice(options, true, choice, p.Mode)) {
      // Item numbers are not step numbers: items 2 and 3 run steps 7 and 8, item 5 the uniform
      // step 5 and item 6 the free step 2.
      switch (choice) {
        case 1: InteractiveStep(r, 1); break;
        case 2: InteractiveStep(r, 7); break;
        case 3: InteractiveStep(r, 8); break;
        case 4:
          ReliefPickers().InputHeightOrPick(GetText(1969, -39) + " Z", p.P.Z, 6, 1);
          break;
        case 5: InteractiveStep(r, 5); break;
        case 6: InteractiveStep(r, 2); break;
        case 7: RotationSpinner(r); break;
        case 8: MirrorMenu(r); break;
        case 9: NumericDialog(r); break;
        default: break;
      }
    }
  }
  CloseWindow(r.panel);
  RemoveMarker();
}

// The object's rectangle over VekAR1.TMP with the selection's tag kept on
// the first record and a closing op 10 at Z 0.
float WriteObjectRectangle(const std::vector<TElementRec>& outline) {
  const std::vector<TElementRec> old = LoadRecordList(kSelection);
  // An empty selection gives tag 0, which PutRectangleIntoLayer takes as a new object and appends.
  const float tag = old.empty() ? 0.0f : float(old[0].Z);
  // Needs at least four records in the outline; the contour lines after the corners are left out.
  std::vector<TElementRec> rect(outline.begin(), outline.begin() + 4);
  rect[0].Z = tag;
  // The fifth record repeats the first corner and so closes the rectangle. Its Z is cleared
  // because it was copied together with the tag.
  TElementRec closing = rect[0];
  closing.Op = 10;
  closing.Z = 0;
  rect.push_back(closing);
  SaveRecordList(kSelection, rect);
  return tag;
}

// The rectangle into the relief layer file: over the object's old one when
// its tag is found, else appended.
// The layer file is the object list: replaced whole (written beside and
// renamed), so that a kill leaves the list as before or as after. False
// when it could not be written (the list as before).
bool PutRectangleIntoLayer(float tag) {
  // Loaded again from the file, because StoreInsertLine was given the same file after the
  // rectangle was written.
  const std::vector<TElementRec> rect = LoadRecordList(kSelection);
  std::vector<TElementRec> layer = LoadRecordList(ReliefDrawingLayerFile);
  // Appending is the default; a tag that is not found ends here too.
  size_t at = layer.size();
  if (tag != 0)
    for (size_t i = 0; i < layer.size(); ++i)
      if (layer[i].Op == 11 && layer[i].Z == tag) {
        at = i;
        break;
      }
  // Grows the list only when needed: 12 records with the 5 of a new object become 17, while
  // overwriting at index 5 stays within the 12.
  if (layer.size() < at + rect.size()) layer.resize(at + rect.size());
  std::copy(rect.begin(), rect.end(), layer.begin() + std::ptrdiff_t(at));
  if (!ReplaceRecordList(ReliefDrawingLayerFile, layer)) return false;
  DrawElementFile(kSelection, 0, kOutlineColour, 0);
  return true;
}

// The object's property record and its rectangle in the list go into two
// files one after the other; until both stand, copies of both are held (on
// disk too), so that a kill in between puts back the list as before the
// command along with the relief. False when a copy could not be made.
std::string ListFile(size_t i) {
  // Index 0 is the property file, 1 the layer file. A name starting with a slash is used as it
  // stands, others lie in the work folder.
  const std::string name = i == 0 ? kPropertiesFile : ReliefDrawingLayerFile;
  return !name.empty() && name[0] == '/' ? name : WorkFolder + name;
}
// Swaps the extension for INS beside the original. The two files must differ in more than their
// extension, or both copies would share one name.
std::string ListCopy(size_t i) {
  const std::string file = ListFile(i);
  return file.substr(0, file.rfind('.')) + ".INS";
}
bool HoldObjectList() {
  for (size_t i = 0; i < 2; ++i) {
    if (!FileExists(ListFile(i))) {
      // A file that does not exist yet has nothing to copy and is registered with an empty copy
      // name.
      HoldAside("", ListFile(i));
      continue;
    }
    // The old entry is dropped before its copy is overwritten, and the new one is made only once
    // the copy is complete, so no entry refers to a half-written copy.
    ForgetHeldFrom(ListCopy(i));
    if (!CopyFileAtomically(ListFile(i), ListCopy(i))) return false;
    HoldAside(ListCopy(i), ListFile(i));
  }
  return true;
}
// The list as before the command (the object could not be listed).
void PutBackObjectList() {
  for (size_t i = 0; i < 2; ++i)
    if (FileExists(ListCopy(i))) (void)CopyFileAtomically(ListCopy(i), ListFile(i));
}
// Also serves after HoldObjectList stopped halfway, since a copy that was never made is passed
// over.
void DropObjectListCopies() {
  for (size_t i = 0; i < 2; ++i) DeleteFileIfExists(ListCopy(i));
}

// The name is taken by value because it is rewritten for the project; the caller's name stays as
// it is. PlacementOf is the reverse, so a new field belongs in both.
void StoreInsertLine(const TReliefPlacement& p, std::string storedName) {
  ReliefNameInProject(storedName, kNameLength);
  TReliefInsertProps props;
  props.File = storedName;
  props.X = p.P.X;
  props.Y = p.P.Y;
  props.Z = p.P.Z;
  props.FactorX = p.S.X;
  props.FactorY = p.S.Y;
  props.FactorZ = p.S.Z;
  props.Angle = float(Degrees(p.Theta));
  props.Mode = p.Mode;
  props.Mirror = p.Mirror;
  WriteReliefInsertProperties(kSelection, props);
}

TReliefPlacement PlacementOf(const TReliefInsertProps& props) {
  TReliefPlacement p;
  p.P = Vec(props.X, props.Y, props.Z);
  p.S = Vec(props.FactorX, props.FactorY, props.FactorZ);
  p.Theta = Radians(props.Angle);
  p.Mode = props.Mode;
  p.Mirror = props.Mirror;
  return p;
}

}  // namespace

// Scale 1 is 100 percent. The scale cannot stay at zero, as the uniform step divides by the
// starting scale. Mode and Mirror keep the defaults of the struct.
TReliefPlacement NewPlacement() {
  TReliefPlacement p;
  p.P = Vec(0, 0, 0);
  p.S = Vec(1, 1, 1);
  return p;
}

// Pure calculation without drawing. Input that is not finite changes nothing, so a bad point
// cannot spoil the placement.
void ApplyPlacementStep(int16_t step, uint8_t n, float x, float y, float z,
                        const TElementRec& S0, const TReliefBox& E, TReliefPlacement& p) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
  const double W = double(E[1].X) - E[0].X, H = double(E[1].Y) - E[0].Y;
  // A relief without width or height makes the divisions below infinite or NaN; the axis then
  // keeps its old scale.
  auto finite = [](double v, float old) { return std::isfinite(v) ? float(v) : old; };
  switch (step) {
    case 1:
      p.P.X = x;
      p.P.Y = y;
      break;
    case 2:
      if (n == 0) {
        // The distance from the insertion point as a share of the extent: with P.X 10, width 50
        // and the mouse at 85 the scale is 75 / 50 = 1.5. The absolute value keeps scales from
        // going negative; mirroring is held in Mirror instead.
        p.S.X = finite(std::fabs((double(x) - p.P.X) / W), p.S.X);
        p.S.Y = finite(std::fabs((double(y) - p.P.Y) / H), p.S.Y);
      } else {
        // Typed values are percent of the starting scale: 50 at a scale of 2 gives 1. Z changes
        // only when a third value was typed.
        p.S.X = std::fabs(x * S0.X / 100);
        p.S.Y = std::fabs(y * S0.Y / 100);
        if (n >= 3) p.S.Z = std::fabs(z * S0.Z / 100);
      }
      break;
    case 5: {
      double f = 1;
      if (n == 0 || n == 2) {
        const double fx = std::fabs((double(x) - p.P.X) / (W * S0.X));
        const double fy = std::fabs((double(y) - p.P.Y) / (H * S0.Y));
        // The smaller factor keeps the relief within the point in both directions: factors of 2
        // and 1.5 give 1.5. All three axes are then scaled from S0, which preserves their
        // proportions.
        f = std::min(fx, fy);
        if (!std::isfinite(f)) f = 1;
      }
      p.S.X = float(f * S0.X);
      p.S.Y = float(f * S0.Y);
      p.S.Z = float(f * S0.Z);
      break;
    }
    // The mouse gives a position, a typed value a shift: 5 typed at P.X 10 gives 15. In step 1
    // typed values are positions.
    case 7: p.P.X = n == 0 ? x : p.P.X + x; break;
    case 8: p.P.Y = n == 0 ? y : p.P.Y + y; break;
    default: break;
  }
}

// At scale 1.5 and extent 40 the fields show 150 and 60. Size changed to 80 leaves the percent as
// it was and gives 80 / 40 = 2; percent changed to 200 gives 2 whatever the size says. An extent
// that is zero or NaN leaves only the percent.
float ScaleFromFields(float oldScale, float percent, float size, float extent) {
  const float fromPercent = std::fabs(percent) / 100;
  if (std::fabs(fromPercent - oldScale) > 0.0015f || !(extent > 0)) return fromPercent;
  return size / extent;
}

// False also stands for a cancel and for a failed write, so the result only tells whether to warn
// about cut heights, not whether an object was made.
bool RunReliefInsert(TReliefPlacement& p, uint8_t reEdit, std::string& storedName,
                     const std::string& workingName) {
  if (workingName.empty()) return false;
  TInsertRun r{p, reEdit, storedName, workingName};
  // Comes before the box and the contour lines are read from the same file, so that all of them
  // refer to one origin.
  ZeroReliefOrigin(workingName);
  ReliefFileBox(workingName, r.E);
  ReliefContourLines(workingName);
  RebuildOutline(r);
  ShowOutline(r);
  PlacementMenu(r);
  // The second drawing of the same outline takes it off the screen before anything else is drawn.
  ShowOutline(r);
  // The stamp changes the relief at once, and a relief no object rebuilds
  // (a photo, an import) would have no way back: the relief as it was goes
  // into the backup first, for "Undo relief". Without that copy (text 8
  // shown) nothing is stamped.
  const bool stamps = r.exitState == 2 && reEdit == 0;
  // The copy is attempted only for an accepted new object; a cancel or a re-edit does not reach
  // that call. VekAR1.TMP is still unwritten here, so a re-edit can draw its old rectangle from it
  // again.
  if (r.exitState != 2 || (stamps && !HoldReliefRestoreCopy())) {
    if (reEdit != 0)
      DrawElementFile(kSelection, 0, kOutlineColour, 0);
    else
      RedrawDrawing(ReliefDrawingLayerFile, kReliefView);
    DropSelection();
    return false;
  }
  // The stamp comes before the list is touched. If the list copies then fail, only the relief has
  // to be put back.
  const bool cut = stamps && StampOutline(p.P, p.S, p.Mode, r.outline, 1, workingName, p.Theta);
  const float tag = WriteObjectRectangle(r.outline);
  const bool held = stamps && HoldObjectList();
  if (stamps && !held) {
    RestoreReliefBackup();
    DropObjectListCopies();
    ShowError(kTextWriteError);
    DropSelection();
    RedrawDrawing(ReliefDrawingLayerFile, kReliefView);
    return false;
  }
  StoreInsertLine(p, storedName);
  // The property record is written first, so the rectangle enters the list only when its
  // properties have been stored. If the list fails, both files go back.
  const bool listed = PutRectangleIntoLayer(tag);
  if (stamps && !listed) PutBackObjectList();
  if (stamps) {
    // Until the object stands in the list the relief before the stamp is
    // held (on disk too): a kill in between gets it back at the next start.
    // Listed, the stamped relief is the object's; without the list the
    // relief goes back as it was.
    if (listed)
      ReleaseParkedRelief(ReliefBackupName());
    else
      RestoreReliefBackup();
    // Last, because PutBackObjectList reads these copies.
    DropObjectListCopies();
  }
  if (!listed) ShowError(kTextWriteError);
  DropSelection();
  RedrawDrawing(ReliefDrawingLayerFile, kReliefView);
  return cut;
}

void ReliefInsertTool() {
  if (!ReliefPresent()) return;
  std::string chosen;
  ChooseReliefFile(chosen);
  if (chosen.empty()) return;
  TReliefPlacement p = NewPlacement();
  // A selection left from before is not written over (text 8 shown).
  if (!DiscardSelection()) return;
  // Two names from here on: the object remembers the stored one, while MakeWorkingRelief turns the
  // other into the copy that is mirrored and shifted. The chosen file itself stays unchanged.
  std::string stored = chosen;
  std::string working = chosen;
  MakeWorkingRelief(working);
  const bool cut = RunReliefInsert(p, 0, stored, working);
  DeleteFileIfExists(kWorkingReliefName);
  if (cut)
    ShowWarning(GetText(kHeightsCutText, -39) + "\r\n" + GetText(kHeightsCutText + 1, -39));
  else
    CheckReliefRange();
}

void ReliefInsertReedit() {
  int32_t n = 0;
  // Goes on only when the selection leads to exactly one object with a positive number.
  if (FindContourObject(kSelection, 0, n) != 1 || n <= 0) return;
  DrawElementFile(kSelection, 0, 274, 0);
  TReliefInsertProps props;
  ReadReliefInsertProperties(n, props);
  std::string stored = props.File;
  ResolveReliefObjectName(stored, kNameLength);
  TReliefPlacement p = PlacementOf(props);
  std::string working = stored;
  // A missing file gives no working copy: the placement runs on an empty box.
  if (!working.empty()) MakeWorkingRelief(working);
  // The copy is fresh and unmirrored, so the complete stored mask is applied here, unlike in
  // MirrorMenu, which applies one bit.
  if (!working.empty()) MirrorWorkingRelief(working, p.Mirror);
  // The re-edit only places: the recompute stamps.
  static_cast<void>(
      RunReliefInsert(p, 1, stored, working.empty() ? std::string(kWorkingReliefName) : working));
  DeleteFileIfExists(kWorkingReliefName);
}

void ReliefInsertRecompute(int32_t objectNumber) {
  TReliefInsertProps props;
  ReadReliefInsertProperties(objectNumber, props);
  // Nothing is stamped when bit 7 of the mode is set or when MergeReliefObject reports the object
  // as done.
  if ((props.Mode & 128) != 0 || MergeReliefObject(objectNumber, props.Mode)) return;
  std::string name = props.File;
  ResolveReliefObjectName(name, kNameLength);
  if (name.empty()) {
    WriteStatusLine(1, GetText(697, -20) + " " + props.File + " " + GetText(1809, -39), 15, 0);
    SignalAttention();
    ChooseReliefFile(name);
    if (!name.empty()) {
      props.File = name;
      WriteReliefInsertProperties(kSelection, props);
    }
    // Cleared before the return below, so the message does not stay when no replacement was
    // chosen; the object is then skipped.
    ResetStatusLine();
    if (name.empty()) return;
  }
  const TReliefPlacement p = PlacementOf(props);
  std::string working = name;
  MakeWorkingRelief(working);
  if (working.empty()) return;
  // Mirroring precedes the box and the outline, the same order in which the re-edit prepares its
  // copy.
  MirrorWorkingRelief(working, p.Mirror);
  TReliefBox E;
  ReliefFileBox(working, E);
  std::vector<TElementRec> outline;
  int32_t count = 0;
  ReliefOutline(p.P, p.S, E, false, count, outline, p.Theta);
  // The recompute's own range check follows the whole recompute.
  static_cast<void>(StampOutline(p.P, p.S, p.Mode, outline, 0, working, p.Theta));
  StoreObjectRelief(objectNumber);
  DeleteFileIfExists(kWorkingReliefName);
}

}  // namespace zarn
