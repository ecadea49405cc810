// The scale, mirror and tilt menu (see scale_mirror_tilt.h).
#include "relief/filter/scale_mirror_tilt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "relief/filter/relief_mirror_menu.h"
#include "relief/filter/relief_resampling.h"
#include "relief/filter/relief_scaling.h"
#include "relief/filter/relief_transforms.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_views.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/relief_raster.h"
#include "ui/buttons.h"
#include "ui/dialog_frames.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/progress_bar.h"
#include "ui/spinners.h"
#include "ui/status_line.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr uint8_t kReliefView = 7;
constexpr int16_t kTurnText = 784, kAcceptNew = 1950, kAcceptSettings = 787;
constexpr int16_t kReduceText1 = 461;
constexpr int16_t kTiltTitleText = 9671, kAngleText = 1968;
constexpr int16_t kMenuTitleText = 9674, kScaleText = 9675, kReduceText = 9676, kTiltText = 9677;
// The preview square is 8 narrower than the panel, 192, and RunTiltPreview asks for a relief of
// the same width. The 8 stands in both places and must stay equal.
constexpr int16_t kPanelWidth = 200;
// In degrees. TiltReliefRaster holds its angles to 89, so an entry of 90 is accepted but tilts by
// 89.
constexpr float kMaxAngle = 90;

std::string Compact(float v) {
  std::string t;
  RealToText(0, 3, t, v);
  return t;
}

// Operation of each menu item 1 to 9.
constexpr uint8_t kItemOperation[10] = {0, 1, 3, 5, 6, 7, 8, 9, 10, 11};

void ReduceDialog(TScaleMirrorTiltRec& s) {
  TWindowRec w;
  w.X1 = 0;
  w.Y1 = 0;
  w.X2 = 416;
  w.Y2 = 95;
  w.Rows = 6;
  OpenWindow(w);
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, "");
  SetColor(274);
  SetTransparentText(true);
  for (int i = 0; i < 3; ++i) OutTextArial(8, 16 * (i + 1), GetText(int16_t(kReduceText1 + i), -39));
  // The field starts at 100 percent each time, not at the stored reduction.
  float value = 100;
  uint8_t exit = kExitNone;
  EditRealField3(value, 41, 3, 100, 1, exit);
  CloseWindow(w);
  // The sign is dropped, so -50 is taken as 0.5. A value of 100 gives 1, which
  // CarryOutScaleMirrorTilt treats as nothing to do.
  if (exit != kExitCancel) s.Reduction = std::fabs(value) / 100;
}

void ScaleFactorsDialog(TScaleMirrorTiltRec& s) {
  // The record holds factors with 1 for full size, the dialog works in percent. Editing copies
  // means that leaving without accepting keeps the record as it was.
  float x = s.ScaleX * 100, y = s.ScaleY * 100, z = s.ScaleZ * 100;
  uint8_t exitCode = 0;
  ScalePercentDialog(x, y, z, exitCode);
  if (exitCode != kScaleAccepted) return;
  s.ScaleX = x / 100;
  s.ScaleY = y / 100;
  s.ScaleZ = z / 100;
}

// Tries the angles on a smaller copy stored under MillingReliefName, so the current relief stays
// untouched while the dialog runs.
void RunTiltPreview(TScaleMirrorTiltRec& s) {
  // A preview copy that failed (shown as a write error) shows no preview.
  if (!MakeTiltPreviewRelief(kPanelWidth - 8)) return;
  TReliefRaster source, destination;
  LoadRasterFile(MillingReliefName(), source);
  destination.Header = source.Header;
  if (source.Rows.empty() || !AllocReliefRaster(destination)) {
    FreeReliefRaster(source);
    return;
  }
  ClearStatusLine();
  float ax = s.AngleX, ay = s.AngleY;
  uint8_t exitCode = 0;
  // The cosine flag is 0 here as in TiltCurrentRelief, so the preview shows heights as the real
  // tilt will make them.
  TiltDialog(ax, ay, 0, exitCode, source, destination);
  FreeReliefRaster(source);
  FreeReliefRaster(destination);
  // TiltDialog writes its angles back even when cancelled, so the exit code decides whether they
  // are kept.
  if (exitCode != 3) {
    s.AngleX = ax;
    s.AngleY = ay;
  }
}

// Destination filled with the source's lowest height, the source tilted
// into it and drawn into the preview square.
void DrawTiltPreview(TReliefRaster& source, TReliefRaster& destination, uint8_t cosine, float ax,
                     float ay, int16_t x1, int16_t y1, int16_t side) {
  // Needed before every drawing: a tilt along the columns can only raise cells, so the shape from
  // the previous angles would otherwise remain visible.
  FillRaster(destination, source.Header.MinHeight);
  const float rad = std::numbers::pi_v<float> / 180;
  // The X angle goes into the parameter that leans along the rows, the Y angle into the one for
  // the columns.
  TiltReliefRaster(source, destination, cosine, ax * rad, ay * rad, 0);
  DrawReliefInRect(destination, x1, y1, int16_t(x1 + side), int16_t(y1 + side));
}

}  // namespace

float TiltAngleFromText(const std::string& text) {
  int32_t error = 0;
  const float v = ParseReal(text, error);
  // Text that is no number counts as 0. The finite test must come before the clamp, which would
  // let a NaN through; "120" becomes 90.
  if (error != 0 || !std::isfinite(v)) return 0;
  return std::clamp(v, -kMaxAngle, kMaxAngle);
}

bool MakeTiltPreviewRelief(int32_t previewWidth) {
  TReliefHeader h{};
  ReadReliefFileHeader(CurrentReliefName(), h);
  const int32_t m = std::max<int32_t>(h.Rows, h.Columns);
  // The longer side decides, which keeps the proportions: 800 by 400 cells at a width of 192 are
  // scaled by 0.24 to about 192 by 96. Smaller reliefs are copied as they are.
  if (previewWidth < m && m > 0) {
    return ResampleReliefFile(CurrentReliefName(), MillingReliefName(),
                              float(previewWidth) / float(m)) == TResampleResult::Written;
  }
  // CopyFileBlocks answers true for a failure, hence the negation.
  return !CopyFileBlocks(CurrentReliefName(), MillingReliefName());
}

// Runs until a button or one of the spinners ends it, then reports 3 for cancel and 2 for anything
// else. The destination is scratch space, refilled from the source at each drawing, so both
// rasters must have the same size.
void TiltDialog(float& angleX, float& angleY, uint8_t cosine, uint8_t& exitCode,
                TReliefRaster& source, TReliefRaster& destination) {
  HideCursor();
  TWindowRec w;
  w.X2 = ScreenRight;
  w.X1 = int16_t(ScreenRight - kPanelWidth);
  w.Y1 = ScreenTop;
  w.Y2 = int16_t(w.Y1 + kPanelWidth + 179);
  w.Rows = int16_t((w.Y2 - w.Y1) / 16);
  OpenWindow(w);
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(kTiltTitleText, -20));
  TButtonRec cancel, ok;
  DrawCancelButton(int16_t(w.X2 - 26), int16_t(w.Y1 + 4), cancel);
  DrawOkButton(int16_t(w.X2 - 48), int16_t(w.Y1 + 4), ok);
  const int16_t side = int16_t(w.X2 - w.X1 - 8);
  const int16_t px = int16_t(w.X1 + 4), py = int16_t(w.Y1 + 30);
  TSpinnerRec sx, sy;
  for (TSpinnerRec* s : {&sx, &sy}) {
    s->Min = -kMaxAngle;
    s->Max = kMaxAngle;
    s->Step = 5;
    s->Decimals = 3;
  }
  sx.Value = std::clamp(angleX, -kMaxAngle, kMaxAngle);
  sy.Value = std::clamp(angleY, -kMaxAngle, kMaxAngle);
  // The spinner windows are placed in text columns of 8 pixels, so the panel's left edge is
  // converted.
  const int16_t column = int16_t(w.X1 / 8 + 1);
  OpenSpinnerWindow(column, 13, 0, sx, false, GetText(kAngleText, -10) + " X");
  OpenSpinnerWindow(column, 17, 0, sy, false, GetText(kAngleText, -10) + " Y");
  DrawTiltPreview(source, destination, cosine, sx.Value, sy.Value, px, py, side);
  ShowArrowCursor();
  int result = 0;
  while (sx.Result == 0 && sy.Result == 0 && result == 0) {
    const float oldX = sx.Value, oldY = sy.Value;
    SpinnerStep(sx, true);
    bool changed = sx.Value != oldX;
    // The Y spinner gets its turn only when X neither changed nor ended, so one round alters at
    // most one angle and draws once.
    if (!changed && sx.Result == 0) {
      SpinnerStep(sy, true);
      changed = sy.Value != oldY;
    }
    if (MouseButtonState == kButtonLeft) {
      if (ButtonContains(cancel, MouseX, MouseY)) result = 3;
      if (ButtonContains(ok, MouseX, MouseY)) result = 2;
    }
    // Each drawing tilts the whole preview relief again, so it is done only after a change.
    if (changed) DrawTiltPreview(source, destination, cosine, sx.Value, sy.Value, px, py, side);
  }
  // Closed in the reverse of the order in which they were opened, the panel last.
  CloseWindow(sy.Window);
  CloseWindow(sx.Window);
  CloseWindow(w);
  bool typed = false;
  for (TSpinnerRec* s : {&sx, &sy}) {
    // Typed text takes precedence over the value reached by stepping, and is turned into an angle
    // only after the loop has ended.
    if (!s->Text.empty()) {
      s->Value = TiltAngleFromText(s->Text);
      typed = true;
    }
  }
  exitCode = result == 3 || sx.Result == 3 || sy.Result == 3 ? 3 : 2;
  if (typed) DrawTiltPreview(source, destination, cosine, sx.Value, sy.Value, px, py, side);
  angleX = std::clamp(sx.Value, -kMaxAngle, kMaxAngle);
  angleY = std::clamp(sy.Value, -kMaxAngle, kMaxAngle);
}

void TiltCurrentRelief(uint8_t progress, float angleX, float angleY) {
  TReliefRaster source;
  LoadRasterFileReversed(CurrentReliefName(), source);
  if (source.Rows.empty()) return;
  TReliefRaster destination;
  destination.Header = source.Header;
  if (!AllocReliefRaster(destination)) {
    FreeReliefRaster(source);
    return;
  }
  // The lowest level must be in place first, because a tilt along the columns only raises cells.
  FillRaster(destination, source.Header.MinHeight);
  const float rad = std::numbers::pi_v<float> / 180;
  // The rows lie bottom first here, top first in the preview: the Y angle
  // changes sign so that both lean the same way.
  TiltReliefRaster(source, destination, 0, angleX * rad, -angleY * rad, progress);
  FreeReliefRaster(source);
  ReliefRasterFinish(destination, 0, 0);
}

void CarryOutScaleMirrorTilt(const TScaleMirrorTiltRec& s) {
  const uint8_t op = s.Operation;
  // A reduction that does not shrink leaves before the undo copy is made, so the earlier undo
  // state survives. The negated form also catches a NaN.
  if (op == 3 && !(s.Reduction < 1)) return;
  // Must come before the switch, as the operations below change the current relief itself.
  SaveReliefUndoCopy();
  switch (op) {
    case 1: ScaleReliefHeader('S', s.ScaleX * 100, s.ScaleY * 100, s.ScaleZ * 100); break;
    case 3: ReduceCurrentRelief(s.Reduction); break;
    case 5:
    case 6:
    case 7:
    // Operations 5 to 8 become the mirror kinds 1 to 4: X, Y, Z, and X with Z.
    case 8: MirrorRelief(CurrentReliefName(), uint8_t(op - 4)); break;
    case 9: TurnReliefCommand(1); break;
    case 10: TurnReliefCommand(0); break;
    case 11: TiltCurrentRelief(1, s.AngleX, s.AngleY); break;
    default: return;
  }
  ReliefFileRoutines().RedrawDrawing(CurrentReliefName(), kReliefView);
}

// With isNew equal to 1 the chosen operation is carried out on the current relief and then stored;
// with any other value the menu only edits the stored settings, which needs no relief.
void ScaleMirrorTiltMenu(uint8_t isNew) {
  if (isNew == 1 && !ReliefPresent()) return;
  TScaleMirrorTiltRec s;
  // The section is read and written as the raw bytes of the record, so a change to the record's
  // layout also changes what is stored.
  ReadSection(kScaleMirrorTiltSection, &s, sizeof s);
  TMenuRec menu;
  InitMenu(menu);
  menu.X = ScreenRight;
  menu.Y = int16_t(ScreenTop + 32);
  bool accepted = false;
  for (;;) {
    // InitMenu resets the record, so the position is carried over by hand. The menu is built anew
    // each round to show the values just edited.
    const int16_t x = menu.X, y = menu.Y;
    InitMenu(menu);
    menu.X = x;
    menu.Y = y;
    menu.Title = GetText(kMenuTitleText, -20);
    menu.Items[1] = GetText(kScaleText, -25) + ": " + Compact(s.ScaleX * 100) + ", " +
                    Compact(s.ScaleY * 100) + ", " + Compact(s.ScaleZ * 100);
    menu.Icons[1] = "SkalierProz";
    menu.Items[2] = GetText(kReduceText, -25) + ": " + Compact(s.Reduction * 100);
    menu.Icons[2] = "Reduzieren";
    menu.Items[3] = GetText(785, -39);
    menu.Icons[3] = "TeModZe";
    menu.Items[4] = GetText(786, -39);
    menu.Icons[4] = "TeModMi";
    menu.Items[5] = GetText(1210, -39);
    menu.Icons[5] = "SpiegelnZ";
    menu.Items[6] = GetText(2454, -39);
    menu.Icons[6] = "SpiegelnZ";
    menu.Items[7] = GetText(kTurnText, -39) + " +90\xB0";
    menu.Icons[7] = "drehep90";
    menu.Items[8] = GetText(kTurnText, -39) + " -90\xB0";
    menu.Icons[8] = "drehem90";
    menu.Items[9] = GetText(kTiltText, -25) + ": " + Compact(s.AngleX) + ", " + Compact(s.AngleY);
    menu.Icons[9] = "_VTR_NEIGUNG";
    menu.Items[10] = GetText(isNew == 1 ? kAcceptNew : kAcceptSettings, -39);
    menu.Icons[10] = "VERZERRENXYZ";
    // The first colour marks the operation that would be carried out now.
    for (int i = 1; i <= 9; ++i) menu.Colours[size_t(i)] = kItemOperation[i] == s.Operation ? 1 : 2;
    menu.Colours[10] = 33;
    menu.Selected = 1;
    RunMenu(menu);
    const int16_t item = menu.Selected;
    // Leaving the menu any other way than by item 10 drops all edits, because nothing has been
    // stored yet.
    if (item < 1 || item > 10) break;
    if (item == 10) {
      accepted = true;
      break;
    }
    // The operation is set before its dialog opens, so it stays chosen even if that dialog is
    // cancelled.
    s.Operation = kItemOperation[item];
    if (item == 1) ScaleFactorsDialog(s);
    if (item == 2) ReduceDialog(s);
    // Without a relief there is nothing to preview: the tilt is still chosen, with the angles it
    // had.
    if (item == 9 && ReliefPresent()) RunTiltPreview(s);
  }
  if (!accepted) return;
  if (isNew == 1) CarryOutScaleMirrorTilt(s);
  s.Spare = 0;
  WriteSection(kScaleMirrorTiltSection, &s, sizeof s);
  if (isNew == 1) CheckReliefRange();
}

}  // namespace zarn
