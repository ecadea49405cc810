/*
 * Runs the modal editor for a parametric profile curve and keeps its file and the remembered
 * settings in step. ProfileCurveChooser loads five parameters from the settings slot, lets the
 * curve file's header override them, and loops over mouse and field input until a result is set.
 * The drawing helpers share one TCurveDialog, so a changed parameter reaches the preview by being
 * stored there and redrawn. PlaceCurveDialog has to run before drawing or hit testing, because
 * both rely on the rectangles it fills. On OK the curve file is written only when needed, and the
 * parameters go back to their slot.
 */
#include "relief/model/profiles/profile_curve_dialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>

#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/silent_files.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "relief/model/profiles/polyline_editor.h"
#include "relief/model/profiles/preview_fit.h"
#include "relief/model/raster/relief_command_support.h"
#include "ui/dialog_frames.h"
#include "ui/help_viewer.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/pointer_input.h"
#include "ui/spinners.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

constexpr int16_t kButtonFill = 260;

constexpr int16_t kBlack = 274;
constexpr int16_t kWhite = 15;
constexpr int16_t kArmColour = 13;
constexpr int16_t kCurveColour = 1;
constexpr int16_t kRunColour = 7;
constexpr int16_t kHelpPage = 7806;
constexpr int32_t kNameLength = 255;
constexpr int32_t kSizeTextBand = 16;

struct TFieldRange {
  float Min, Max, Step;
};

// Limits and spinner step of one parameter. Fields 0 to 2 are lengths with the same range for each
// kind; fields 3 and 4 are angles in degrees whose sign depends on the kind. For kind 1, field 3
// runs from -90 to 0 and field 4 from 0 to 90.
TFieldRange RangeOf(int32_t kind, int field) {
  static constexpr TFieldRange kCommon[3] = {{0.01f, 1000, 0.05f}, {0, 1000, 0.05f},
                                             {0.01f, 1000, 0.05f}};
  if (field < 3) return kCommon[field];
  if (kind == 0) return field == 3 ? TFieldRange{0, 90, 1} : TFieldRange{-90, 90, 1};
  return field == 3 ? TFieldRange{-90, 0, 1} : TFieldRange{0, 90, 1};
}

int32_t CurveKindOf(int32_t kind) { return kind == 3 ? 1 : kind; }

// State shared by the drawing, hit-test and input code. FirstRow counts text rows of 16 pixels,
// while the window and button rectangles are in pixels. Field is the parameter being edited, 0 to
// 4, or -1 while none is.
struct TCurveDialog {
  TWindowRec Window;
  TButtonRec Buttons[12]{};
  int16_t FirstRow = 0;
  int16_t ValueColumn = 0;
  TCurveParams Params{};
  int32_t Kind = 0;
  std::string Name;
  int Field = -1;
};

int16_t ClientWidth() {
  int16_t lastColumn = 0, lastRow = 0;
  GetClientSize(lastColumn, lastRow);
  return int16_t(lastColumn + 1);
}

// Drops the project folder for display only. The name must be longer than the folder, so the
// result is not left blank when the two are equal.
std::string ShownName(const std::string& name) {
  const std::string folder = ProjectFolder();
  if (name.size() > folder.size() && name.compare(0, folder.size(), folder) == 0)
    return name.substr(folder.size());
  return name;
}

std::string Compact(float v) {
  std::string t;
  RealToText(0, 3, t, v);
  return t;
}

// Redraws the whole preview from the current parameters. The white area is painted first, so a
// curve that cannot be built leaves an empty frame and not a stale picture.
void DrawCurvePreview(const TCurveDialog& d) {
  const TWindowRec& w = d.Window;
  const int32_t x1 = w.X1 + 8, y1 = w.Y1 + 48, x2 = w.X2 - 8, y2 = w.Y1 + 194;
  FillBarRGB(x1, y1, x2, y2, 0x00FFFFFF);
  SetColor(kBlack);
  DrawRectOutline(x1, y1, x2, y2);
  TProfilePointRec P0, P1, P2, P3;
  uint8_t status = 0;
  float armX = 0;
  int32_t count = 0;
  std::vector<TElementRec> points;
  const TCurveParams& p = d.Params;
  BuildProfileCurve(CurveKindOf(d.Kind), P0, P1, P2, P3, status, armX, count, points, p[0], p[1],
                    p[2], p[3], p[4]);
  if (status != kCurveBuilt) return;
  const TElementRec last = points[size_t(count - 1)];
  // A level run of half an arm length continues the curve to the right. It takes part in the box
  // below, so the scaling leaves room for it.
  const TElementRec run{kOpDraw, last.X + armX / 2, last.Y, 0};
  double left = run.X, right = run.X, bottom = run.Y, top = run.Y;
  for (int32_t i = 0; i < count; ++i) {
    left = std::min(left, double(points[size_t(i)].X));
    right = std::max(right, double(points[size_t(i)].X));
    bottom = std::min(bottom, double(points[size_t(i)].Y));
    top = std::max(top, double(points[size_t(i)].Y));
  }
  // The zero line stays inside the box even if the curve lies wholly above it, so the height is
  // shown from zero.
  if (bottom > 0) bottom = 0;
  // An almost flat or narrow box has no useful scale, so only the empty frame remains.
  if (right - left < 0.01 || top - bottom < 0.01) return;
  // The size text keeps the top band of the area to itself.
  const TPixelFit f = FitBoxToPixels(left, bottom, right, top, x1, y1 + kSizeTextBand, x2, y2, 5);
  SetColor(kArmColour);
  DrawLine(f.X(P0.X), f.Y(P0.Y), f.X(P1.X), f.Y(P1.Y));
  DrawLine(f.X(P3.X), f.Y(P3.Y), f.X(P2.X), f.Y(P2.Y));
  for (const TProfilePointRec* m : {&P1, &P2})
    DrawRectOutline(f.X(m->X) - 2, f.Y(m->Y) - 2, f.X(m->X) + 2, f.Y(m->Y) + 2);
  SetColor(kCurveColour);
  for (int32_t i = 1; i < count; ++i) {
    const TElementRec& a = points[size_t(i - 1)];
    const TElementRec& b = points[size_t(i)];
    DrawLine(f.X(a.X), f.Y(a.Y), f.X(b.X), f.Y(b.Y));
  }
  SetColor(kRunColour);
  DrawLine(f.X(last.X), f.Y(last.Y), f.X(run.X), f.Y(run.Y));
  // The text gives the horizontal extent first, then the height: parameters 2 = 20 and 0 = 10 show
  // 20 before 10.
  std::string size = Compact(p[2]) + "mm x " + Compact(p[0]) + "mm";
  if (size.size() > 20) size.resize(20);
  SetColor(kArmColour);
  SetTransparentText(true);
  OutTextArial(x2 - 4 - TextWidthArial(size), y1 + 3, size);
}

void DrawCurveValues(const TCurveDialog& d) {
  for (int i = 0; i < 5; ++i) {
    std::string t;
    RealToText(8, 3, t, d.Params[size_t(i)]);
    WriteTextCell(d.ValueColumn, int16_t(d.FirstRow + i), t, i == d.Field, kBlack, kWhite);
  }
}

// Paints everything again and recomputes the control rectangles first. After a drag the buttons
// and rows therefore follow the window's new position.
void DrawCurveDialog(TCurveDialog& d) {
  HideCursor();
  TWindowRec& w = d.Window;
  PlaceCurveDialog(ClientWidth(), ScreenTop, w, d.Buttons, d.FirstRow);
  // Text cells are counted in columns of 8 pixels: with X2 = 1023 the values start at column 127 -
  // 9 = 118.
  d.ValueColumn = int16_t(w.X2 / 8 - 9);
  DrawWindowPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(2168, -39), 12);
  DrawCancelButton(int16_t(w.X2 - 26), int16_t(w.Y1 + 4), d.Buttons[1]);
  DrawOkButton(int16_t(w.X2 - 48), int16_t(w.Y1 + 4), d.Buttons[2]);
  DrawTitleIcon(d.Buttons[3], int16_t(w.X2 - 70), int16_t(w.Y1 + 4), "SpeichUnter");
  DrawTitleIcon(d.Buttons[4], int16_t(w.X2 - 92), int16_t(w.Y1 + 4), "OEFFNEN");
  DrawTitleIcon(d.Buttons[5], int16_t(w.X2 - 114), int16_t(w.Y1 + 4), "KHilfe");
  DrawSunkenFrame(int16_t(w.X1 + 4), int16_t(w.Y1 + 27), int16_t(w.X2 - 4), int16_t(w.Y2 - 4));
  // Characters go from the left, so the file name at the end of a long path stays readable; the
  // loop stops at four characters.
  std::string title = ShownName(d.Name);
  while (title.size() > 4 && TextWidthArial(title) > w.X2 - w.X1 - 24) title.erase(0, 1);
  DrawTitleBar(int16_t(w.X1 + 6), int16_t(w.Y1 + 29), int16_t(w.X2 - 6), int16_t(w.Y1 + 45),
               title);
  DrawCurvePreview(d);
  SetColor(kBlack);
  SetTransparentText(true);
  for (int i = 0; i < 5; ++i)
    OutTextArial(w.X1 + 16, (d.FirstRow + i) * 16, GetText(int16_t(2169 + i), -39));
  DrawCurveValues(d);
  DrawButton(GetText(1936, -39), d.Buttons[11], kButtonFill, kBlack, false);
}

// Tunes one parameter with a live preview. The value is a reference into Params, so the drawing
// code sees each change at once; the old value is kept to undo them on cancel.
void RunCurveSpinner(TCurveDialog& d, int field) {
  static constexpr int16_t kCaptions[5] = {2165, 2166, 2167, 568, 569};
  const TFieldRange r = RangeOf(d.Kind, field);
  float& value = d.Params[size_t(field)];
  const float old = value;
  TSpinnerRec s;
  s.Value = value;
  s.Min = r.Min;
  s.Max = r.Max;
  s.Step = r.Step;
  s.Decimals = 3;
  OpenSpinnerCaptioned(int16_t(ClientWidth() / 8), int16_t(14 + field),
                       GetText(kCaptions[field], -39), s);
  while (s.Result == 0) {
    SpinnerStep(s, true);
    // The spinner's own value may lie outside the range while it runs, so only the clamped one
    // reaches the parameters and the curve.
    const float v = std::clamp(s.Value, r.Min, r.Max);
    if (v != value) {
      value = v;
      DrawCurveValues(d);
      DrawCurvePreview(d);
    }
  }
  CloseWindow(s.Window);
  value = s.Result == kExitCancel ? old : std::clamp(s.Value, r.Min, r.Max);
}

// Returns the lowest matching index, or -1. The title band ends at X2 - 115 and the leftmost icon
// starts at X2 - 114, so a click on an icon does not count as a drag.
int HitButton(const TCurveDialog& d, int32_t x, int32_t y) {
  for (int b = 0; b < 12; ++b)
    if (d.Buttons[b].State != 0 && ButtonContains(d.Buttons[b], x, y)) return b;
  return -1;
}

// Kind 3 is written as a kind 1 curve and without an overwrite question. The other kinds may ask,
// and then Name can come back changed.
void WriteCurve(TCurveDialog& d, bool valid) {
  if (d.Kind == 3)
    WriteProfileCurveAny(d.Params, 1, valid, d.Name);
  else
    WriteProfileCurve(d.Params, d.Kind, valid, kNameLength, d.Name);
}

}  // namespace

namespace {

// Kinds other than 0 and 1 share the last slot, so callers must have checked the kind beforehand.
size_t SlotOffset(int32_t kind) {
  switch (kind) {
    case 0: return offsetof(TProfileSettingsRec, CurveKind0);
    case 1: return offsetof(TProfileSettingsRec, CurveKind1);
    default: return offsetof(TProfileSettingsRec, CurveKind3);
  }
}

}  // namespace

void ReadCurveSlot(const TProfileSettingsRec& s, int32_t kind, TCurveParams& params) {
  std::memcpy(params.data(), reinterpret_cast<const uint8_t*>(&s) + SlotOffset(kind),
              sizeof(float) * 5);
}

void WriteCurveSlot(TProfileSettingsRec& s, int32_t kind, const TCurveParams& params) {
  std::memcpy(reinterpret_cast<uint8_t*>(&s) + SlotOffset(kind), params.data(),
              sizeof(float) * 5);
}

void PlaceCurveDialog(int16_t clientWidth, int16_t drawingTop, TWindowRec& w,
                      TButtonRec (&b)[12], int16_t& firstRow) {
  const int16_t x2 = int16_t(clientWidth - 1);
  const int16_t x1 = int16_t(x2 - 328);
  const int16_t y1 = int16_t(drawingTop + 15);
  // A window that already has a background and a right edge keeps its place, which lets a redraw
  // after dragging reuse this function. Otherwise it goes to the right edge of the client area: a
  // width of 1024 gives X1 = 695 and X2 = 1023.
  if (w.Background == 0 || w.X2 == 0) {
    w.X1 = x1;
    w.X2 = x2;
    w.Y1 = y1;
    w.Y2 = int16_t(drawingTop + 350);
  }
  w.Rows = 21;
  // The parameter rows sit on the 16-pixel text grid, not at a fixed distance from the window top.
  // With drawingTop = 33, Y1 is 48 and firstRow is 3 + 13 = 16, so the first row starts at pixel
  // 256 and button 11 at 344.
  firstRow = int16_t(w.Y1 / 16 + 13);
  b[0] = ActiveButton(w.X1, w.Y1, w.X2 - 115, w.Y1 + 22);
  for (int i = 1; i <= 5; ++i) {
    const int32_t x = w.X2 - 4 - 22 * i;
    b[i] = ActiveButton(x, w.Y1 + 4, x + 22, w.Y1 + 26);
  }
  for (int i = 0; i < 5; ++i) {
    const int32_t y = 16 * (firstRow + i);
    b[6 + i] = ActiveButton(w.X1 + 16, y, w.X2 - 8, y + 15);
  }
  b[11] = ActiveButton(w.X1 + 12, firstRow * 16 + 88, w.X2 - 12, firstRow * 16 + 116);
}

TCurveResult ProfileCurveChooser(std::string& name, int32_t maxLength,
                                 const TWindowRec& previewBox, uint8_t kind) {
  if (kind != 0 && kind != 1 && kind != 3) return kCurveResultCancel;
  auto d = std::make_unique<TCurveDialog>();
  d->Kind = kind;
  d->Name = name;
  DefaultProfileName(d->Name, kNameLength, kind == 0 ? 0 : 1);
  TProfileSettingsRec settings{};
  ReadProfileSettings(settings);
  // The slot supplies starting values; the header read further down replaces them where the file
  // has its own.
  ReadCurveSlot(settings, kind, d->Params);

  HideCursor();
  PlaceCurveDialog(ClientWidth(), ScreenTop, d->Window, d->Buttons, d->FirstRow);
  OpenWindow(d->Window);
  bool valid = true;
  ReadProfileHeader(d->Params, kind, valid, d->Name);
  // Copy of the parameters as loaded. OK compares against it to see whether the file must be
  // rewritten.
  TCurveParams remembered = d->Params;
  DrawCurveDialog(*d);
  ShowArrowCursor();
  WaitMouseRelease();  // the click that opened the dialog is not one of its own

  TCurveResult result = kCurveResultNone;
  while (result == kCurveResultNone) {
    uint8_t exit = kExitNone;
    // Once a field is active its editor takes the input and reports through exit; before that only
    // the mouse is tracked. The mouse state is tested after either path, so buttons work in both.
    if (d->Field >= 0) {
      const TFieldRange r = RangeOf(kind, d->Field);
      EditRealField(d->Params[size_t(d->Field)], d->ValueColumn, int16_t(d->FirstRow + d->Field),
                    r.Max, r.Min, 3, exit);
    } else {
      TrackMouse();
    }
    const int hit = MouseButtonState == kButtonLeft ? HitButton(*d, MouseX, MouseY) : -1;
    if (hit >= 0) {
      switch (hit) {
        case 0:
          DragWindow(d->Window);
          DrawCurveDialog(*d);
          break;
        case 1: result = kCurveResultCancel; break;
        case 2: result = kCurveResultOk; break;
        case 3: {
          WaitMouseRelease();
          std::string chosen = d->Name;
          ChooseNewProfileName(chosen, kNameLength);
          // ChooseNewProfileName has already deleted an existing file of the chosen name. An empty
          // answer leaves the current name and file alone.
          if (!chosen.empty()) {
            d->Name = chosen;
            WriteCurve(*d, valid);
          }
          DrawCurveDialog(*d);
          break;
        }
        case 4: {
          WaitMouseRelease();
          std::string chosen;
          ImportProfileFile(kShapeFile, chosen, kNameLength);
          // A profile needs at least two records; anything shorter leaves the dialog as it was.
          if (!chosen.empty() && ProfileWorkFileRecords(kShapeFile) > 1) {
            TProfileSettingsRec s{};
            ReadProfileSettings(s);
            // FileName holds a length byte followed by up to 255 characters. Clearing it first
            // removes the tail of a longer earlier name.
            std::fill(std::begin(s.Shape.FileName), std::end(s.Shape.FileName), uint8_t(0));
            const size_t n = std::min<size_t>(chosen.size(), 255);
            s.Shape.FileName[0] = uint8_t(n);
            std::copy_n(chosen.begin(), n, s.Shape.FileName + 1);
            // The mode must not be 0, because the code after the loop takes the name from the
            // settings only then.
            s.Shape.Mode = 6;
            WriteProfileSettings(s);
            d->Name = chosen;
            // ReadProfileHeader leaves the flag untouched for extensions it does not read, so it
            // needs a defined value first.
            valid = true;
            ReadProfileHeader(d->Params, kind, valid, d->Name);
            // The opened file now counts as unchanged, so OK does not write over it.
            remembered = d->Params;
            // Without a usable header the file can still serve as a shape, which is reported as
            // opened and not as OK.
            result = valid ? kCurveResultOk : kCurveResultOpened;
            DrawCurveDialog(*d);
          }
          break;
        }
        case 5:
          WaitMouseRelease();
          ShowHelp(kHelpPage);
          break;
        case 11: {
          DrawButton(GetText(1936, -39), d->Buttons[11], kButtonFill, kBlack, true);
          WaitMouseRelease();
          ShapePalette(2);
          TProfileSettingsRec s{};
          ReadProfileSettings(s);
          if (s.Shape.Mode != 0 && ProfileWorkFileRecords(kShapeFile) > 1)
            d->Name.assign(reinterpret_cast<const char*>(s.Shape.FileName + 1),
                           s.Shape.FileName[0]);
          DrawCurveDialog(*d);
          break;
        }
        default:
          WaitMouseRelease();
          // Buttons 6 to 10 are the parameter rows, so button 8 selects field 2.
          d->Field = hit - 6;
          DrawCurveValues(*d);
          break;
      }
    } else if (MouseButtonState == kButtonRight) {
      result = kCurveResultCancel;
    } else if (d->Field >= 0) {
      switch (exit) {
        case kExitAccept:
          // Accept steps to the next row unless the left button is down, and stays on the last
          // row.
          if (MouseButtonState != kButtonLeft && d->Field < 4) ++d->Field;
          break;
        case kExitDown:
          if (d->Field < 4) ++d->Field;
          break;
        case kExitUp:
          if (d->Field > 0) --d->Field;
          break;
        case kExitCancel: result = kCurveResultCancel; break;
        case kExitF2: RunCurveSpinner(*d, d->Field); break;
        default: break;
      }
      DrawCurveValues(*d);
      DrawCurvePreview(*d);
    }
    if (ViewInterrupt != 0) {
      ViewInterrupt = 0;
      // An interrupt discards an OK or cancel that came with it and the dialog is drawn again. An
      // opened file has already been stored in the settings, so that result stands.
      if (result != kCurveResultOpened) result = kCurveResultNone;
      DrawCurveDialog(*d);
    }
  }

  if (result == kCurveResultOk) {
    // A bare file name is resolved before the existence test, so that test and the write use the
    // same path.
    if (d->Name.find_first_of("/\\") == std::string::npos) ProjectFileResolve(d->Name, kNameLength);
    // An unchanged curve whose file exists is not written, which also avoids the overwrite
    // question.
    if (d->Params != remembered || !FileExistsQuiet(d->Name)) {
      valid = true;
      WriteCurve(*d, valid);
    }
  }
  HideCursor();
  CloseWindow(d->Window);
  name = d->Name;
  if (maxLength >= 0 && name.size() > size_t(maxLength)) name.resize(size_t(maxLength));

  if (result == kCurveResultOk) {
    // The settings are read afresh, since the open button may have stored a shape in them during
    // the loop. Writing back the record read at the start would lose it.
    TProfileSettingsRec s{};
    ReadProfileSettings(s);
    WriteCurveSlot(s, kind, d->Params);
    WriteProfileSettings(s);
  } else if (result == kCurveResultOpened) {
    TProfileSettingsRec s{};
    ReadProfileSettings(s);
    // The work file is checked again before its name is passed on; if it fails the result stays
    // opened, but no preview is drawn.
    if (s.Shape.Mode == 0 || ProfileWorkFileRecords(kShapeFile) < 2) return result;
    name.assign(reinterpret_cast<const char*>(s.Shape.FileName + 1), s.Shape.FileName[0]);
  } else {
    return result;
  }
  if (previewBox.X1 < previewBox.X2) PreviewProfileCurve(name, previewBox);
  return result;
}

}  // namespace zarn
