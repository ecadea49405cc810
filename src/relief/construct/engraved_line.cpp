/*
 * Takes a line with a depth at each point from the user and engraves it into the relief along a
 * profile curve. The input command reads its settings from section 28 and runs one of three inputs
 * (single points, freehand strokes, spline control points), whose records pass through a buffering
 * writer into the selection file. That file is the shared state: properties, outline copy,
 * control-point removal and the relief run work on it in turn, so their order matters. The outline
 * has to be in the layer file before the relief is changed. A recompute takes the same path from
 * the stored properties, and the interactive steps go through a replaceable table of routines.
 */
#include "relief/construct/engraved_line.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "construct/help_lines.h"
#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "drawing/z_course.h"
#include "foundation/drawing_device.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/freehand.h"
#include "geometry/record_lists.h"
#include "geometry/spline_smoothing.h"
#include "machining/property_store.h"
#include "machining/relief_properties.h"
#include "platform/canvas.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/relief_path.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/profiles/profile_curve_dialog.h"
#include "relief/model/profiles/profile_curves.h"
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
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr const char* kSelection = "VekAR1.TMP";
constexpr const char* kStrokeFile = "VekAR3.TMP";
constexpr int16_t kTitleText = 10006;
constexpr int16_t kProfileText = 1951, kParameterText = 2102, kInputKindText = 8681;
constexpr int16_t kAcceptText = 787, kFirstPointText = 11, kNextPointText = 32;
constexpr int16_t kControlPointText = 17;
constexpr int16_t kZMaxText = 2111, kZAktText = 2112, kZStepText = 2113;
constexpr int16_t kOutlineColour = 13, kLineColour = 12;
// Marks a lifted pen. Freehand input turns later move-tos into plain draws with this Z, and
// SplineFromControlPoints accepts as control points only plain draws lying above it.
constexpr float kPenUpZ = -10000.0f;
constexpr int32_t kNameLength = 255;
constexpr uint8_t kKeyRaise = 61, kKeyLower = 62;
// Records held in memory before a block goes to the file: 250 records are written as 100, 100 and,
// on Finish, 50.
constexpr size_t kBufferRecords = 100;
constexpr int32_t kFirstModeEntry = 4;
constexpr uint16_t kWriteErrorText = 8;

// Section 28's layout.
constexpr int16_t kSection = 28;
constexpr uint16_t kSectionSize = 287;
// Byte 0 holds the length of the profile name and bytes 1 to 255 its characters. Three single
// bytes follow at 256 to 258, then seven 4-byte reals from 259; the last starts at 283 and ends
// the section at 287. Moving one offset makes settings already stored unreadable.
constexpr size_t kModeByte = 256, kEndByte = 257, kKindByte = 258, kZAktByte = 259,
                 kZMaxByte = 263, kZMinByte = 267, kZStepByte = 271, kLevelByte = 275,
                 kFreeZ0Byte = 279, kFreeZ1Byte = 283;

// The reals sit at odd offsets such as 259, so they are copied out bytewise instead of being read
// through a float pointer. NaN and infinity give the fallback, which keeps them out of the later
// clamps and comparisons.
float SectionReal(const std::array<uint8_t, kSectionSize>& b, size_t at, float fallback) {
  float v;
  std::memcpy(&v, &b[at], 4);
  return std::isfinite(v) ? v : fallback;
}

void PutReal(std::array<uint8_t, kSectionSize>& b, size_t at, float v) {
  std::memcpy(&b[at], &v, 4);
}

// The settings menu's input-kind words and pictures.
std::string InputKindWord(uint8_t kind) {
  // A kind outside 1 to 3, such as the 0 of an empty section, gets no word and no picture; the
  // input command treats it like kind 1.
  switch (kind) {
    case 1: return " " + GetText(999, -10);  // "Position"
    case 2: return " " + GetText(9673, -10);
    case 3: return " " + GetText(10007, -10);
    default: return "";
  }
}
const char* InputKindPicture(uint8_t kind) {
  switch (kind) {
    case 1: return "POSITE";
    case 2: return "LinieFreihand";
    case 3: return "SPLINE";
    default: return "";
  }
}

// The depth panel beside the mouse: ZAkt and its gauge.
struct TDepthPanel {
  TWindowRec Window;
  // Start values that match no real state: NAN compares unequal even to itself, so the first call
  // of ShowDepthPanel gets past its early return.
  int16_t MouseX = -1, MouseY = -1;
  float Z = NAN;
};

// A nonzero Background stands for an open window. The record is reset afterwards, so a second
// close does nothing.
void CloseDepthPanel(TDepthPanel& panel) {
  if (panel.Window.Background != 0) CloseWindow(panel.Window);
  panel.Window = TWindowRec{};
}

void ShowDepthPanel(TDepthPanel& panel, int16_t mx, int16_t my, const TEngravedLineSettings& s) {
  // The poll loop calls this on each pass; without the comparison the panel would be closed and
  // reopened constantly and flicker.
  if (mx == panel.MouseX && my == panel.MouseY && s.ZAkt == panel.Z) return;
  CloseDepthPanel(panel);
  panel.MouseX = mx;
  panel.MouseY = my;
  panel.Z = s.ZAkt;
  // The position is already noted above, so a point off the left or top edge leaves the panel
  // closed until something changes.
  if (mx < 0 || my < 0) return;
  TWindowRec& w = panel.Window;
  w.X1 = int16_t(mx + 16);
  w.Y1 = my;
  // The saved band reaches past the panel's 75 pixels: the value's last
  // digit overhangs it.
  w.X2 = int16_t(w.X1 + 80);
  w.Y2 = int16_t(w.Y1 + 15);
  w.Rows = 1;
  OpenWindow(w);
  const int16_t right = int16_t(w.X1 + 74);
  SetColorMode(platform::kRop2CopyPen, 14);
  SetFillStyle(1, 14);
  DrawFilledRect(w.X1, w.Y1, right, w.Y2);
  DrawSunkenFrame(w.X1, w.Y1, right, w.Y2);
  SetFillStyle(1, 261);
  DrawFilledRect(w.X1, w.Y1, w.X1 + 10, w.Y1 + 14);
  // The gauge fills from the top. The ratio can pass 1 when both depths are negative: ZAkt -3 with
  // ZMax -1 gives 42 pixels, hence the cut to the 14 of the frame. Zero or less draws no filling.
  const int32_t filled = EngravedGaugePixels(s.ZAkt, s.ZMax);
  if (filled > 0) {
    SetFillStyle(1, kLineColour);
    DrawFilledRect(w.X1, w.Y1, w.X1 + 10, w.Y1 + std::min<int32_t>(filled, 14));
  }
  SetColorMode(platform::kRop2CopyPen, kLineColour);
  const int32_t outline[10] = {w.X1, w.Y1, w.X1 + 10, w.Y1, w.X1 + 10, w.Y1 + 14,
                               w.X1, w.Y1 + 14, w.X1, w.Y1};
  DrawPolyline(5, outline);
  std::string text;
  RealToText(8, 3, text, s.ZAkt);
  SetColor(274);
  OutTextXY(w.X1 + 14, w.Y1 + 1, text);
}

void ShowDepthNote(const TEngravedLineSettings& s) {
  ShowStatusInfo("", EngravedDepthNote(s.ZAkt, s.ZStep));
}

// The interactive point input with the depth keys, the wheel and the panel.
TDepthPoint PollDepthPoint(const std::string& prompt, bool rubberBand, float lastX, float lastY,
                           TEngravedLineSettings& s) {
  // After the prompt the loop waits until all buttons are up; otherwise the click that ended the
  // previous point would at once count as this one.
  ShowInputPrompt(prompt);
  ShowDepthNote(s);
  while (MouseButtons() != kButtonNone) PollInput();
  TDepthPanel panel;
  bool bandDrawn = false;
  TProfilePointRec band{};
  // XOR drawing removes a line when it is drawn a second time with the same end points. The band
  // variable therefore keeps the end last drawn, and each new band is preceded by a redraw of the
  // old one. Copy mode is put back for the other drawing.
  auto xorBand = [&](const TProfilePointRec& to) {
    SetColorMode(platform::kRop2XorPen, 85);
    int16_t x1, y1, x2, y2;
    WorldToScreen(x1, y1, lastX, lastY);
    WorldToScreen(x2, y2, to.X, to.Y);
    const int32_t line[4] = {x1, y1, x2, y2};
    DrawPolyline(2, line);
    SetColorMode(platform::kRop2CopyPen, CurrentColourNumber);
  };
  uint8_t buttons = kButtonNone;
  TProfilePointRec mouse{};
  for (;;) {
    PollInput();
    mouse = MouseWorld;
    SnapToHelpLines(mouse);
    const uint8_t key = InputKey;
    buttons = MouseButtons();
    // Enter and Esc stand in for the left and right button. They are tested after the buttons are
    // read, so a key wins over a button held at the same time.
    if (key == 13) buttons = kButtonLeft;
    if (key == 27) buttons = kButtonRight;
    bool changed = StepEngravedDepth(s, key);
    if (!changed) {
      // The spinner step is asked for only if no depth key was pressed. It works on a copy, which
      // is clamped before it becomes the depth. The clamp needs ZMin not above ZMax, which
      // ReadEngravedLineSettings ensures.
      float z = s.ZAkt;
      if (ApplySpinnerStep(z, s.ZStep)) {
        s.ZAkt = std::clamp(z, s.ZMin, s.ZMax);
        changed = true;
      }
    }
    if (changed) ShowDepthNote(s);
    if (rubberBand && (!bandDrawn || band.X != mouse.X || band.Y != mouse.Y)) {
      if (bandDrawn) xorBand(band);
      band = mouse;
      xorBand(band);
      bandDrawn = true;
    }
    int16_t sx, sy;
    WorldToScreen(sx, sy, mouse.X, mouse.Y);
    ShowDepthPanel(panel, sx, sy, s);
    if (buttons != kButtonNone) break;
  }
  if (bandDrawn) xorBand(band);
  CloseDepthPanel(panel);
  TDepthPoint p;
  // The position is filled in for a right click too, because the callers take it as the last point
  // of the line. Op 0 means cancelled or ended, 10 means a point was set.
  p.X = mouse.X;
  p.Y = mouse.Y;
  p.Op = buttons == kButtonRight ? 0 : 10;
  return p;
}

bool RunDepthFields(float& zMax, float& zAkt, float& zStep, float zMin, float h) {
  TFieldDescArray f;
  const int16_t labels[3] = {kZMaxText, kZAktText, kZStepText};
  // The range of ZMax follows the height step of the relief: with h = 0.01 it runs from -327.67 to
  // 327.67.
  const float mins[3] = {-32767 * h, zMin, 0.001f}, maxs[3] = {32767 * h, zMax, 10};
  float* values[3] = {&zMax, &zAkt, &zStep};
  for (size_t i = 0; i < 3; ++i) {
    f[i].Label = GetText(labels[i], -30);
    f[i].Kind = 'S';
    f[i].Width = 8;
    f[i].Decimals = 3;
    f[i].Min = mins[i];
    f[i].Max = maxs[i];
    f[i].Value = *values[i];
  }
  RunFieldDialogPlain(GetText(kParameterText, -39), f, 3);
  // The dialog returns its exit code in the Decimals of the last field record. On cancel the
  // caller's values stay as they were.
  if (f[kFieldRecordCount - 1].Decimals == kExitCancel) return false;
  for (size_t i = 0; i < 3; ++i) *values[i] = f[i].Value;
  return true;
}

TEngravedLineRoutines DefaultRoutines() {
  TEngravedLineRoutines r;
  r.PointWithDepth = PollDepthPoint;
  r.RunMenu = [](TMenuRec& menu) { RunWideMenu(menu); };
  r.DepthFields = RunDepthFields;
  r.Freehand = [](const std::string& file) {
    bool closed = false;
    SketchFreehand(file, 0, closed);
  };
  r.DepthRamp = EditZCourse;
  r.ChooseProfile = [](std::string& name) {
    // The menu draws the chosen curve into its own panel afterwards.
    ProfileCurveChooser(name, kNameLength, TWindowRec{}, 1);
  };
  return r;
}

// Writes the records of the input; a move-to waits for the record after it.
class TRecordWriter {
 public:
  // Of several move-tos in a row only the last is kept, and one with nothing after it is dropped
  // at Finish, so the file gets no empty strokes.
  void Add(const TElementRec& r) {
    if (r.Op == kOpMove) {
      pendingMove_ = r;
      hasMove_ = true;
      return;
    }
    if (hasMove_) {
      Push(pendingMove_);
      hasMove_ = false;
    }
    // The screen line starts at the record pushed last. A plain draw, such as a pen lift, becomes
    // the new start without being drawn itself, so separate strokes are not joined on the screen.
    if (r.Op == kOpDraw3D && haveLast_) DrawLine(last_, r);
    Push(r);
  }
  // Has to run before the selection file is read: up to 99 records are still in memory until then.
  void Finish() {
    Flush();
    hasMove_ = false;
  }
  // False once a block could not be written whole: the line in the file
  // is not the line entered.
  bool Whole() const { return whole_; }

 private:
  void Push(const TElementRec& r) {
    buffer_.push_back(r);
    last_ = r;
    haveLast_ = true;
    if (buffer_.size() >= kBufferRecords) Flush();
  }
  void Flush() {
    if (buffer_.empty()) return;
    // Nothing goes behind a gap.
    if (whole_) whole_ = AppendRecordList(kSelection, buffer_);
    // The buffer is emptied even after a failed write; whole_ keeps the failure until the command
    // asks for it.
    buffer_.clear();
  }
  static void DrawLine(const TElementRec& a, const TElementRec& b) {
    int16_t x1, y1, x2, y2;
    WorldToScreen(x1, y1, a.X, a.Y);
    WorldToScreen(x2, y2, b.X, b.Y);
    SetColorMode(platform::kRop2CopyPen, kLineColour);
    const int32_t line[4] = {x1, y1, x2, y2};
    DrawPolyline(2, line);
  }
  std::vector<TElementRec> buffer_;
  // The last record is kept apart from the buffer, so a screen line can still start from it after
  // a flush.
  TElementRec pendingMove_{}, last_{};
  bool hasMove_ = false, haveLast_ = false, whole_ = true;
};

TElementRec Record(uint8_t op, float x, float y, float z) {
  TElementRec r{};
  r.Op = op;
  r.X = x;
  r.Y = y;
  r.Z = z;
  return r;
}

// Clamped as an int before the cast, so a negative quality becomes 1 instead of wrapping round to
// a large number.
uint16_t Subdivisions() { return uint16_t(std::clamp<int>(CurveQuality, 1, kAkimaMaxSubdivisions)); }

// Input kind 1; false when the first point was cancelled.
bool InputPositions(TEngravedLineSettings& s, TRecordWriter& w) {
  TEngravedLineRoutines& r = EngravedLineRoutines();
  TDepthPoint p = r.PointWithDepth(GetText(kFirstPointText, -39), false, 0, 0, s);
  if (p.Op == 0) return false;
  // The move-to carries no depth, so the start point is written a second time as a 3D draw with
  // the depth set there.
  w.Add(Record(kOpMove, p.X, p.Y, 0));
  w.Add(Record(kOpDraw3D, p.X, p.Y, s.ZAkt));
  for (;;) {
    p = r.PointWithDepth(GetText(kNextPointText, -39), true, p.X, p.Y, s);
    // The depth is read after the call, since the keys and the wheel change s while the user
    // points. The right click's position is stored as well, so ending at the second prompt still
    // gives a line of two points.
    w.Add(Record(kOpDraw3D, p.X, p.Y, s.ZAkt));
    if (p.Op == 0) return true;
  }
}

// Input kind 2: strokes until one has fewer than two records or its ramp
// is refused.
bool InputFreehand(TEngravedLineSettings& s, TRecordWriter& w) {
  TEngravedLineRoutines& r = EngravedLineRoutines();
  // The ramp step receives only a file name, so the settings pass through the section: written
  // here, read back after the last stroke.
  WriteEngravedLineSettings(s);
  bool any = false, firstMove = true;
  for (;;) {
    // The old stroke goes first; a sketch that writes nothing would otherwise find it again and
    // the loop would not end.
    DeleteFileQuiet(kStrokeFile);
    r.Freehand(kStrokeFile);
    const std::vector<TElementRec> stroke = LoadRecordList(kStrokeFile);
    if (stroke.size() < 2 || !r.DepthRamp(kStrokeFile)) break;
    // Loaded a second time because the ramp works on the file; the list tested above still has the
    // records from before it.
    for (TElementRec rec : LoadRecordList(kStrokeFile)) {
      if (rec.Op == kOpDraw || rec.Op == kOpDraw3D) {
        rec.Op = kOpDraw3D;
      } else if (rec.Op == kOpMove) {
        // firstMove spans all strokes, so the whole input has one move-to. For two strokes the
        // file holds move, 3D draws, a plain draw at kPenUpZ where the second stroke begins, and
        // its 3D draws.
        if (!firstMove) {
          rec.Op = kOpDraw;
          rec.Z = kPenUpZ;
        } else {
          rec.Z = 0;
        }
        firstMove = false;
      } else {
        continue;
      }
      w.Add(rec);
      any = true;
    }
  }
  DeleteFileQuiet(kStrokeFile);
  TEngravedLineSettings again;
  ReadEngravedLineSettings(again);
  // Only the two ramp values are taken over. Without this the command's later write of s would put
  // the old ones back into the section.
  s.FreeZ0 = again.FreeZ0;
  s.FreeZ1 = again.FreeZ1;
  return any;
}

// Input kind 3: control points until the right click, then the curve.
bool InputSpline(TEngravedLineSettings& s, TRecordWriter& w) {
  TEngravedLineRoutines& r = EngravedLineRoutines();
  TDepthPoint p = r.PointWithDepth(GetText(kFirstPointText, -39), false, 0, 0, s);
  if (p.Op == 0) return false;
  std::vector<TElementRec> controls{Record(kOpDraw, p.X, p.Y, s.ZAkt)};
  for (;;) {
    p = r.PointWithDepth(GetText(kControlPointText, -39), true, p.X, p.Y, s);
    const TElementRec& last = controls.back();
    // A left click on the same spot adds no second control point. A right click there is still
    // taken, as it ends the input. The reference must not be used after the push_back, which may
    // move the records.
    if (p.Op != 0 && p.X == last.X && p.Y == last.Y) continue;
    controls.push_back(Record(kOpDraw, p.X, p.Y, s.ZAkt));
    if (p.Op == 0) break;
  }
  for (const TElementRec& rec : EngravedSplineRecords(controls, Subdivisions())) w.Add(rec);
  return true;
}

}  // namespace

TEngravedLineRoutines& EngravedLineRoutines() {
  // Built on the first call. A reset assigns new contents to the same object, so references
  // already taken stay valid.
  static TEngravedLineRoutines r = DefaultRoutines();
  return r;
}

void ResetEngravedLineRoutines() { EngravedLineRoutines() = DefaultRoutines(); }

void ReadEngravedLineSettings(TEngravedLineSettings& s) {
  std::array<uint8_t, kSectionSize> b{};
  // The buffer starts as zeros, which are the values seen for bytes the read does not fill.
  ReadSection(kSection, b.data(), kSectionSize);
  const uint8_t length = std::min<uint8_t>(b[0], 255);
  s.Profile.assign(reinterpret_cast<const char*>(&b[1]), length);
  s.Mode = b[kModeByte];
  s.EndShape = b[kEndByte];
  s.InputKind = b[kKindByte];
  s.ZAkt = SectionReal(b, kZAktByte, 0);
  s.ZMax = SectionReal(b, kZMaxByte, 0);
  s.ZMin = SectionReal(b, kZMinByte, 0);
  s.ZStep = SectionReal(b, kZStepByte, 0);
  s.LevelStep = SectionReal(b, kLevelByte, 0);
  s.FreeZ0 = SectionReal(b, kFreeZ0Byte, 0);
  s.FreeZ1 = SectionReal(b, kFreeZ1Byte, 0);
  // A section never written has no step and no range: the keys would do
  // nothing.
  if (s.ZStep <= 0) s.ZStep = 0.1f;
  // Zeros for both give a range from 0 to 1. ZMin below ZMax is what the clamp in the point input
  // relies on.
  if (s.ZMax <= s.ZMin) s.ZMax = s.ZMin + 1;
}

void WriteEngravedLineSettings(const TEngravedLineSettings& s) {
  std::array<uint8_t, kSectionSize> b{};
  // The length has to fit into one byte, so a longer name is cut at 255 characters. The bytes
  // behind a shorter one stay zero.
  const size_t length = std::min<size_t>(s.Profile.size(), 255);
  b[0] = uint8_t(length);
  std::memcpy(&b[1], s.Profile.data(), length);
  b[kModeByte] = s.Mode;
  b[kEndByte] = s.EndShape;
  b[kKindByte] = s.InputKind;
  PutReal(b, kZAktByte, s.ZAkt);
  PutReal(b, kZMaxByte, s.ZMax);
  PutReal(b, kZMinByte, s.ZMin);
  PutReal(b, kZStepByte, s.ZStep);
  PutReal(b, kLevelByte, s.LevelStep);
  PutReal(b, kFreeZ0Byte, s.FreeZ0);
  PutReal(b, kFreeZ1Byte, s.FreeZ1);
  WriteSection(kSection, b.data(), kSectionSize);
}

// Returns true for a depth key even when the limit holds the value, so the key counts as used and
// the spinner step is not asked. From 0.95 with step 0.1 and ZMax 1 the depth becomes 1.
bool StepEngravedDepth(TEngravedLineSettings& s, uint8_t key) {
  if (key == kKeyRaise) {
    s.ZAkt = std::min(s.ZAkt + s.ZStep, s.ZMax);
    return true;
  }
  if (key == kKeyLower) {
    s.ZAkt = std::max(s.ZAkt - s.ZStep, s.ZMin);
    return true;
  }
  return false;
}

std::string EngravedDepthNote(float zAkt, float zStep) {
  std::string z, step;
  RealToText(5, 2, z, zAkt);
  RealToText(5, 2, step, zStep);
  return GetText(10044, -39) + "=" + z + " " + GetText(10045, -39) + "=" + step;
}

// Scales to the 14 pixels of the gauge and rounds halves away from zero: 0.5 of 2 gives 3.5 and so
// 4. The result may be negative or above 14; the panel deals with both.
int32_t EngravedGaugePixels(float zAkt, float zMax) {
  if (zMax == 0 || !std::isfinite(zAkt / zMax)) return 0;
  return int32_t(std::lround(double(zAkt) / zMax * 14));
}

void EngravedLineParameterDialog(TEngravedLineSettings& s) {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  // The dialog works on copies, so a cancel leaves the settings alone.
  float zMax = s.ZMax, zAkt = s.ZAkt, zStep = s.ZStep;
  if (!EngravedLineRoutines().DepthFields(zMax, zAkt, zStep, s.ZMin, h.HeightStep)) return;
  s.ZMax = zMax;
  s.ZAkt = zAkt;
  s.ZStep = zStep;
  // The range is split into 256 levels: 0 to 1 gives a step of 0.00390625. It has to follow each
  // change of ZMax.
  s.LevelStep = (s.ZMax - s.ZMin) / 256;
}

void ShowEngravedProfile(const std::string& profile, const TWindowRec& panel) {
  std::string upper = profile;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return char(std::toupper(c)); });
  std::string name = profile;
  // The length is tested first, as size() - 4 would wrap round for a shorter name. The upper-case
  // copy serves the comparison alone; the name is passed on as spelled.
  if (upper.size() < 4 || upper.compare(upper.size() - 4, 4, ".PLI") != 0) {
    LoadStandardProfile(name, kNameLength, panel);
    return;
  }
  ProjectFileResolve(name, kNameLength);
  PreviewProfileCurve(name, panel);
}

void EngravedLineSettingsMenu() {
  TEngravedLineSettings s;
  ReadEngravedLineSettings(s);
  // Whatever end shape was stored, the menu sets 1, and it is saved unless the menu is left with
  // 0.
  s.EndShape = 1;
  TMenuRec menu;
  InitMenu(menu);
  TWindowRec panel;
  OpenPreviewPanel(panel);
  auto showProfile = [&] { ShowEngravedProfile(s.Profile, panel); };
  showProfile();
  int32_t entry = 1;
  do {
    // The menu is filled anew on each round, because a choice changes the input-kind word, its
    // picture and the mode entries.
    PlaceConstructionMenu(menu);
    menu.Title = GetText(kTitleText, -20);
    menu.Items[1] = GetText(kProfileText, -30);
    menu.Icons[1] = "OEFFNEN";
    menu.Items[2] = GetText(kParameterText, -30);
    menu.Icons[2] = "Parameter";
    menu.Items[3] = GetText(kInputKindText, 10) + InputKindWord(s.InputKind);
    menu.Icons[3] = InputKindPicture(s.InputKind);
    menu.Colours[3] = 1;
    ReliefCombineModeMenu(menu, kFirstModeEntry, s.Mode, "RelLinGravPar", false, 0);
    menu.Selected = int16_t(entry);
    EngravedLineRoutines().RunMenu(menu);
    entry = menu.Selected;
    switch (entry) {
      case 1:
        EngravedLineRoutines().ChooseProfile(s.Profile);
        showProfile();
        break;
      case 2: EngravedLineParameterDialog(s); break;
      // Steps 1, 2, 3 and back to 1; an unset 0 also becomes 1.
      case 3: s.InputKind = uint8_t(s.InputKind % 3 + 1); break;
      default: ApplyCombineModeChoice(kFirstModeEntry, false, entry, s.Mode); break;
    }
  } while (entry >= 1 && entry <= 9);
  CloseWindow(panel);
  // Leaving with 0 discards the changes; an exit by another number outside 1 to 9 stores them.
  if (entry != 0) WriteEngravedLineSettings(s);
}

void EngravedLineInputCommand() {
  if (!ReliefPresent()) return;
  TEngravedLineSettings s;
  ReadEngravedLineSettings(s);
  DeleteFileQuiet(kSelection);
  // The writer appends, so it needs an empty list to start from.
  SaveRecordList(kSelection, {});
  // Drops spinner steps left from before, which would otherwise shift the depth at the first
  // point.
  ClearSpinnerStep();
  TRecordWriter w;
  bool entered = false;
  switch (s.InputKind) {
    case 2: entered = InputFreehand(s, w); break;
    case 3: entered = InputSpline(s, w); break;
    default: entered = InputPositions(s, w); break;
  }
  w.Finish();
  ClearStatusLine();
  // Stored even if the input was cancelled, so the depth reached is the start value next time.
  WriteEngravedLineSettings(s);
  // A line that could not be written whole is not engraved.
  if (!w.Whole()) ShowError(kWriteErrorText);
  if (!w.Whole() || !entered || LoadRecordList(kSelection).empty()) {
    DeleteFileQuiet(kSelection);
    return;
  }
  TEngravingLineProps p;
  p.Profile = s.Profile;
  ProfileNameInProject(p.Profile, kNameLength);
  p.EndShape = s.EndShape;
  p.Mode = s.Mode;
  p.LowerLimit = 0;
  // The recompute needs the input kind to know whether the outline contains control points.
  p.Value5 = s.InputKind;
  // Noted before the properties are written, so that a failed copy can drop what was added from
  // this number on.
  const int32_t firstNew = PropertyStoreEdit().NextNumber();
  WriteEngravingLineProperties(kSelection, p);
  // Resolved in a copy: the relief run needs the file, while the properties keep the name in its
  // project form.
  std::string resolved = s.Profile;
  ResolveEngravedProfileName(resolved);
  // Engraved only once its outline is in the layer file; else the object
  // goes (a failed append is cut back off, its write error shown).
  const bool stored = CopyComplete(kSelection, ReliefDrawingLayerFile, kCopyDraw, kOutlineColour);
  if (!stored) {
    DropNewObjects(firstNew);
    DropSelection();
    return;
  }
  // Comes after the copy on purpose: the layer file keeps the control points, while the relief run
  // must see only the curve.
  if (s.InputKind == 3) DropControlPoints();
  ReliefAlongPath(resolved, 0, s.EndShape, 1, 1, 0.0f, s.Mode);
  WriteEngravingLineProperties(kSelection, p);
  DropSelection();
  RedrawDrawing(ReliefDrawingLayerFile, 7);
  CheckReliefRange();
}

// The list starts with the first point as move-to, 3D draw and plain draw. Each segment then adds
// its curve points as 3D draws and its end control as a plain draw: 4 controls with 5 subdivisions
// give 3 + 3 * 6 = 21 records. With fewer than four controls the list ends after the first three.
std::vector<TElementRec> EngravedSplineRecords(const std::vector<TElementRec>& controls,
                                               uint16_t subdivisions) {
  std::vector<TElementRec> out;
  if (controls.empty()) return out;
  const TElementRec& first = controls[0];
  out.push_back(Record(kOpMove, first.X, first.Y, 0));
  out.push_back(Record(kOpDraw3D, first.X, first.Y, first.Z));
  out.push_back(Record(kOpDraw, first.X, first.Y, first.Z));
  if (controls.size() < 4) return out;
  const uint16_t sub = uint16_t(std::clamp<int>(subdivisions, 1, kAkimaMaxSubdivisions));
  // Sized for the largest subdivision rather than the current one, so the smoothing has room for
  // any clamped value.
  std::vector<TElementRec> curve(1 + size_t(kAkimaMaxSubdivisions) * (controls.size() - 1));
  int32_t count = 0;
  SmoothPointsAkima(controls.data(), uint16_t(controls.size()), sub, curve.data(), count);
  for (size_t seg = 0; seg + 1 < controls.size(); ++seg) {
    for (size_t k = 1; k <= sub; ++k) {
      // curve[0] is the first control point, already written above. With 5 subdivisions segment 0
      // takes the indices 1 to 5 and segment 1 takes 6 to 10; the check against count stops at the
      // points really delivered.
      const size_t at = seg * sub + k;
      if (at >= size_t(count)) break;
      out.push_back(Record(kOpDraw3D, curve[at].X, curve[at].Y, curve[at].Z));
    }
    const TElementRec& c = controls[seg + 1];
    out.push_back(Record(kOpDraw, c.X, c.Y, c.Z));
  }
  return out;
}

// Rebuilds the curve in the selection file from its plain draws; the old 3D draws are thrown away.
void SplineFromControlPoints() {
  const std::vector<TElementRec> records = LoadRecordList(kSelection);
  if (records.empty()) return;
  std::vector<TElementRec> controls;
  for (const TElementRec& r : records)
    if (r.Op == kOpDraw && r.Z > kPenUpZ) controls.push_back(r);
  std::vector<TElementRec> out;
  if (controls.size() < 4) {
    // Too few for a curve: the move-to and the control points stay.
    out.push_back(records[0]);
    // Each point is written both as 3D draw and as control point, so a line remains when
    // DropControlPoints takes the plain draws out.
    for (const TElementRec& c : controls) {
      out.push_back(Record(kOpDraw3D, c.X, c.Y, c.Z));
      out.push_back(c);
    }
  } else {
    out = EngravedSplineRecords(controls, Subdivisions());
    // The outline keeps its move-to (and so its tag).
    out[0] = records[0];
  }
  SaveRecordList(kSelection, out);
}

// Changes the name in place, so callers that still need the stored form pass a copy.
void ResolveEngravedProfileName(std::string& name) {
  // An empty name stands for the first standard profile, as the menus show it.
  if (name.empty() || name[0] == '#')
    ResolveStandardProfile(name, kNameLength, CurveQuality);
  else
    ProjectFileResolve(name, kNameLength);
}

// Meant for input kind 3 alone: a freehand line uses plain draws as pen lifts, and removing them
// would join its strokes. The file is rewritten only if something was removed.
void DropControlPoints() {
  std::vector<TElementRec> records = LoadRecordList(kSelection);
  const size_t before = records.size();
  std::erase_if(records, [](const TElementRec& r) { return r.Op == kOpDraw; });
  if (records.size() != before) SaveRecordList(kSelection, records);
}

void RecomputeEngravedLine(int32_t n) {
  // Static because the captureless lambdas share it: Read fills it and the later steps use it. Two
  // recomputes must therefore not overlap.
  static TEngravingLineProps p;
  TConstructionKind k;
  k.Row = FindReliefKind(kKindEngravingLine);
  k.Mode = &p.Mode;
  k.Read = [](int32_t number) { ReadEngravingLineProperties(number, p); };
  // An empty result means nothing is missing. On success p.Profile is replaced by the resolved
  // name, which the kernel relies on, so this has to run before it.
  k.MissingInput = []() -> std::string {
    std::string name = p.Profile;
    ResolveEngravedProfileName(name);
    // A file of 0 or 1 bytes counts as missing.
    if (!name.empty() && GetFileSizeQuiet(name) > 1) {
      p.Profile = name;
      return "";
    }
    // The added blank keeps the result non-empty even for an empty profile name, so it still
    // reports something missing.
    return name.empty() ? p.Profile + " " : name;
  };
  k.Split = [] {
    if (p.Value5 == 3) DropControlPoints();
  };
  k.Kernel = [](TReliefRaster& raster, TConstructionRun& run) {
    // RaisePathRelief is given no profile name, so the converted curve has to be in the preview
    // file before the call.
    ConvertProfileFile(p.Profile, kProfilePreviewFile);
    int32_t row = 0;
    RaisePathRelief(raster, row, 0, p.EndShape, 1, run.Show ? 1 : 0, p.LowerLimit);
  };
  RunRecomputeFrame(k, n);
}

}  // namespace zarn
