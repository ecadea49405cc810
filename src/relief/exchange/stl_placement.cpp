#include "relief/exchange/stl_placement.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/held_aside.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "relief/construct/stl_preview_relief.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_views.h"
#include "relief/view/render_menu.h"
#include "ui/buttons.h"
#include "ui/dialog_frames.h"
#include "ui/help_viewer.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/relief_bridge.h"
#include "ui/spinners.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

uint8_t StlViewMode = kStlViewModeStart;

namespace {

constexpr int16_t kDialogHeight = 326;
constexpr int16_t kCaptionText = 2804;
constexpr int16_t kHintText = 2182;
constexpr int16_t kAngleTexts[3] = {2364, 2365, 2904};
constexpr int16_t kViewModeText = 1055;
constexpr int16_t kHelpText = 1154;
constexpr int16_t kHelpEntry = 3312;
constexpr int16_t kMenuTexts[3] = {3907, 3905, 3906};
constexpr const char* kMenuIcons[3] = {"Velmorand", "Relief", "RenderLicht"};
constexpr float kAngleStep = 5.0f;
constexpr float kAngleLimit = 360.0f;
constexpr int32_t kWheelNotch = 120;
constexpr int32_t kPreviewCells = 400;
constexpr int16_t kBlack = 274;
constexpr int16_t kWhite = 261;
constexpr int16_t kSurface = 260;
constexpr int16_t kBoxColour = 1;
constexpr int16_t kAxisColour = 12;

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

struct TDialog {
  TWindowRec Window;
  TButtonRec Cancel, Ok, ViewMode, Help;
  TSpinnerRec Spinners[3];
};

std::string Caption(int k) {
  return k == 2 ? GetText(kAngleTexts[k], -40) + " XZ" : GetText(kAngleTexts[k], -40);
}

void DrawDialog(TDialog& d, bool withSpinners) {
  HideCursor();
  const TWindowRec& w = d.Window;
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(kCaptionText, -40));
  SetColor(kBlack);
  OutTextTahomaBold(w.X1 + 8, w.Y1 + 32, GetText(kHintText, -40));
  d.Cancel.State = d.Ok.State = 1;
  DrawTitleIcon(d.Cancel, int16_t(w.X2 - 26), int16_t(w.Y1 + 4), kCancelIconName);
  DrawTitleIcon(d.Ok, int16_t(w.X2 - 48), int16_t(w.Y1 + 4), kOkIconName);
  const int16_t y = int16_t(w.Y2 - 52);
  d.ViewMode = TButtonRec{1, int16_t(w.X1 + 6), y, int16_t(w.X2 - 6), int16_t(y + 22)};
  d.Help = TButtonRec{1, int16_t(w.X1 + 6), int16_t(y + 25), int16_t(w.X2 - 6), int16_t(y + 47)};
  DrawIconButton(GetText(kViewModeText, -40), "GRAFIKAlles", d.ViewMode, kSurface, kBlack, false);
  DrawIconButton(GetText(1154, -39), "HILFE_W", d.Help, kSurface, kBlack, false);
  if (!withSpinners) return;
  // The three spinners four text rows apart below the hint line, clear of
  // the buttons at the foot of the window.
  const int16_t column = int16_t((w.X1 + 4) / 8);
  for (int k = 0; k < 3; ++k) {
    const uint8_t editing = d.Spinners[k].EditFirst;
    DrawSpinnerPanel(column, int16_t(w.Y1 / 16 + 3 + 4 * k), Caption(k), d.Spinners[k]);
    d.Spinners[k].EditFirst = editing;
  }
}

// The wire frame: the turned extents box, the two axes and every facet in
// plan view, then the turned extents as a line of text.
void DrawStlWireframe(const TStlImport& s) {
  const float a = Radians(s.Angle[0]), b = Radians(s.Angle[1]), c = Radians(s.Angle[2]);
  auto turn = [&](float x, float y, float z) {
    RotatePoint3D(x, y, z, a, b, c, s.Centre);
    return TElementRec{0, x, y, z};
  };
  auto line = [&](const TElementRec& p, const TElementRec& q) {
    ReliefMoveTo(p.X, p.Y);
    ReliefLineTo(q.X, q.Y);
  };
  const TBox3DRec& e = s.Extents;
  TElementRec corner[8];
  for (int k = 0; k < 8; ++k)
    corner[k] = turn((k & 1) ? e.Max.X : e.Min.X, (k & 2) ? e.Max.Y : e.Min.Y,
                     (k & 4) ? e.Max.Z : e.Min.Z);
  ReliefSetColor(platform::kRop2CopyPen, kBoxColour);
  for (int k = 0; k < 8; ++k)
    for (int bit = 1; bit < 8; bit <<= 1)
      if ((k & bit) == 0) line(corner[k], corner[k | bit]);
  ReliefSetColor(platform::kRop2CopyPen, kAxisColour);
  const TElementRec& m = s.Centre;
  line(turn(e.Min.X, m.Y, m.Z), turn(e.Max.X, m.Y, m.Z));
  line(turn(m.X, e.Min.Y, m.Z), turn(m.X, e.Max.Y, m.Z));
  float lo[3] = {1000000.0f, 1000000.0f, 1000000.0f};
  float hi[3] = {-1000000.0f, -1000000.0f, -1000000.0f};
  ReliefSetColor(platform::kRop2CopyPen, kBlack);
  auto facet = [&](const TFacetRec& f) {
    TElementRec p[3];
    for (int k = 0; k < 3; ++k) {
      p[k] = turn(f.Vertex[k].X, f.Vertex[k].Y, f.Vertex[k].Z);
      const float v[3] = {p[k].X, p[k].Y, p[k].Z};
      for (int i = 0; i < 3; ++i) {
        lo[i] = std::min(lo[i], v[i]);
        hi[i] = std::max(hi[i], v[i]);
      }
    }
    ReliefMoveTo(p[0].X, p[0].Y);
    ReliefLineTo(p[1].X, p[1].Y);
    ReliefLineTo(p[2].X, p[2].Y);
    ReliefLineTo(p[0].X, p[0].Y);
  };
  if (s.PreviewHeld) {
    for (const TFacetRec& f : s.Preview) facet(f);
  } else if (std::FILE* in = std::fopen(s.WorkName.c_str(), "rb")) {
    TFacetRec f{};
    while (std::fread(&f, sizeof f, 1, in) == 1) facet(f);
    std::fclose(in);
  }
  // Within the status line, so that none of it stands over the top buttons:
  // in its second row, or over both where one row is too narrow.
  const size_t room = size_t(std::max(0, StatusLineWidth / 8 - 1));
  const std::vector<std::string> rows =
      StatusRowsOf(StlExtentLine(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]), room);
  // A line of one row stands in the second; blanks go over what a longer
  // line left.
  std::string first = rows.size() == 2 ? rows[0] : "", second = rows.back();
  first.resize(room, ' ');
  second.resize(room, ' ');
  WriteTextCellPlain(1, 1, first, kBlack, kWhite);
  WriteTextCellPlain(1, 2, second, kBlack, kWhite);
}

void DrawStlPreview(TStlImport& s) {
  if ((StlViewMode & 6) != 0) {
    MakeStlPreviewRelief(s.WorkName, s.PreviewBox, s.Centre, kPreviewCells, kPreviewCells,
                         s.Angle[0], s.Angle[1], s.Angle[2]);
    // No preview relief made: nothing of it to show.
    const bool made = PendingErrorCode == 0;
    if (made && (StlViewMode & 4) != 0)
      DrawRenderedPreview();
    else if (made)
      DrawReliefByHeight();
  }
  if ((StlViewMode & 1) != 0) DrawStlWireframe(s);
}

}  // namespace

float WrapAngle(float angle) {
  if (std::fabs(angle) > 180.0f) return angle >= 0.0f ? angle - 360.0f : angle + 360.0f;
  return angle;
}

float WheelTurnedAngle(float angle, int32_t wheelCount, float step) {
  return WrapAngle(angle + float(wheelCount) / float(kWheelNotch) * step);
}

uint8_t StlViewModeAfter(uint8_t mode, int32_t item) {
  if (item < 1 || item > 3) return mode;
  const uint8_t bit = uint8_t(1u << (item - 1));
  if ((mode & bit) != 0) {
    // The last view switched off gives way to the other kind of picture.
    if (mode == bit) return item == 1 ? 4 : 1;
    return uint8_t(mode & ~bit);
  }
  if (item == 1) return uint8_t(mode | 1);
  return uint8_t((mode & 1) | bit);
}

std::vector<std::string> StatusRowsOf(const std::string& line, size_t room) {
  if (line.size() <= room) return {line};
  // The first row takes the words that fit; a word longer than a row is cut.
  size_t cut = line.rfind(' ', room);
  if (cut == std::string::npos || cut == 0) cut = room;
  std::string second = line.substr(cut);
  while (!second.empty() && second.front() == ' ') second.erase(second.begin());
  return {line.substr(0, std::min(cut, room)), second.substr(0, room)};
}

std::string StlExtentLine(float dx, float dy, float dz) {
  // Compact numbers, so that the three sizes stand whole left of the top
  // buttons of a small window.
  std::string x, y, z;
  RealToText(0, 3, x, dx);
  RealToText(0, 3, y, dy);
  RealToText(0, 3, z, dz);
  return GetText(10404, -8) + " X=" + x + " Y=" + y + " Z=" + z;
}

bool StlViewModeMenu() {
  TMenuRec menu;
  InitMenuAtPointer(menu, kViewModeText);
  for (int k = 0; k < 3; ++k) {
    menu.Items[size_t(k + 1)] = GetText(kMenuTexts[k], -40);
    menu.Icons[size_t(k + 1)] = kMenuIcons[k];
    menu.Colours[size_t(k + 1)] = (StlViewMode & (1u << k)) != 0 ? 1 : 2;
  }
  menu.Selected = 1;
  RunMenu(menu);
  if (menu.Selected < 1 || menu.Selected > 3) return false;
  StlViewMode = StlViewModeAfter(StlViewMode, menu.Selected);
  return true;
}

void ShowStlPreview(TStlImport& s) {
  // The view only: the work area stays the user's until a relief is made
  // (a close of the session in the dialog keeps it).
  const TBoxRec cube{{0, s.PreviewBox.Min.X, s.PreviewBox.Min.Y},
                     {0, s.PreviewBox.Max.X, s.PreviewBox.Max.Y}};
  FitViewToBox(cube);
  DrawStlPreview(s);
}

void RefreshStlPreview(TStlImport& s) {
  if ((StlViewMode & 6) == 0) ReliefFileRoutines().ClearDrawingArea();
  DrawStlPreview(s);
}

void RunStlPlacementDialog(uint8_t& exit, TStlImport& s) {
  TDialog d;
  TWindowRec& w = d.Window;
  w.X1 = SidePanelX;
  w.X2 = ScreenLastColumn;
  w.Y1 = int16_t(ScreenTop + 16);
  w.Y2 = int16_t(w.Y1 + kDialogHeight - 1);
  w.Rows = int16_t(kDialogHeight / 16 + 1);
  OpenWindow(w);
  for (int k = 0; k < 3; ++k) {
    TSpinnerRec& sp = d.Spinners[k];
    sp.Value = s.Angle[k];
    sp.Min = -kAngleLimit;
    sp.Max = kAngleLimit;
    sp.Step = kAngleStep;
    sp.Decimals = 3;
    // The first field starts open for typing: Esc there cancels.
    sp.EditFirst = k == 0 ? 1 : 0;
  }
  DrawDialog(d, true);
  WaitMouseRelease();
  ClearKeyQueue();
  const bool hadRelief = FileExists(CurrentReliefName());
  // Held by the parking; with no relief before, a close drops the preview.
  SaveReliefSpare();
  if (!hadRelief) HoldAside(std::string(), CurrentReliefName());
  ShowStlPreview(s);
  exit = 0;
  int active = 0;
  uint32_t painted = MainWindowPaintCount;
  while (exit == 0) {
    bool changed = false;
    if (WheelDelta != 0) {
      s.Angle[active] = WheelTurnedAngle(s.Angle[active], WheelDelta, kAngleStep);
      d.Spinners[active].Value = s.Angle[active];
      DrawSpinnerValue(d.Spinners[active]);
      WheelDelta = 0;
      changed = true;
    }
    for (int k = 0; k < 3 && !changed && exit == 0; ++k) {
      TSpinnerRec& sp = d.Spinners[k];
      {
        // The wheel turns the active angle also while a field stands open
        // for typing, as the dialog opens: a turn ends the field, and the
        // next round of the loop takes it.
        const WheelEndsFields wheelEndsTyping;
        SpinnerStep(sp, false);
      }
      if (sp.Result == kExitWheel) sp.Result = 0;
      if (k == 0 && sp.Result == kExitAccept) sp.Result = 0;
      if (k == 0 && sp.Result == kExitCancel) exit = kExitCancel;
      if (exit == 0 && sp.Text.empty() && sp.Value != s.Angle[k]) {
        s.Angle[k] = WrapAngle(sp.Value);
        if (s.Angle[k] != sp.Value) {
          sp.Value = s.Angle[k];
          DrawSpinnerValue(sp);
        }
        active = k;
        sp.Result = 0;
        changed = true;
      }
    }
    if (exit == 0 && MouseButtonState == kButtonLeft) {
      if (ButtonContains(d.Cancel, MouseX, MouseY)) {
        exit = kExitCancel;
      } else if (ButtonContains(d.Ok, MouseX, MouseY)) {
        exit = kExitAccept;
      } else if (ButtonContains(d.ViewMode, MouseX, MouseY)) {
        DrawIconButton(GetText(kViewModeText, -40), "GRAFIKAlles", d.ViewMode, kSurface, kBlack, true);
        WaitMouseRelease();
        if (StlViewModeMenu()) changed = true;
        DrawIconButton(GetText(kViewModeText, -40), "GRAFIKAlles", d.ViewMode, kSurface, kBlack, false);
      } else if (ButtonContains(d.Help, MouseX, MouseY)) {
        DrawIconButton(GetText(1154, -39), "HILFE_W", d.Help, kSurface, kBlack, true);
        WaitMouseRelease();
        ShowHelp(kHelpEntry);
        DrawIconButton(GetText(1154, -39), "HILFE_W", d.Help, kSurface, kBlack, false);
      }
    }
    if (changed) RefreshStlPreview(s);
    if (MainWindowPaintCount != painted) {
      DrawDialog(d, true);
      painted = MainWindowPaintCount;
    }
  }
  RestoreReliefSpare();
  if (!hadRelief) ReleaseHeldAside(std::string(), CurrentReliefName());
  CloseWindow(w);
  // The preview's extent line goes with the dialog.
  ResetStatusLine();
  // Any cancel stands; otherwise the import goes on.
  const bool cancelled = exit == kExitCancel || d.Spinners[0].Result == kExitCancel;
  exit = cancelled ? kExitCancel : kExitAccept;
}

}  // namespace zarn
