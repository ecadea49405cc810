/*
 * Runs the four probing dialogs (rectangle, rectangle with Y offset, circle, inner circle) as one
 * class steered by a table of shapes. Each pass of its loop works the current field or button,
 * lets a mouse click choose another, and then moves on by the exit code, until that code means
 * abort or accepted. Edited and taught values go straight into the caller's machine record and
 * stay there even after an abort. Contact points collect in a measuring record instead, from which
 * StoreProbeResult derives the centre anew after every probing, and only accepting hands that
 * centre out.
 */
#include "machine/probe_dialogs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "machine/probe_core.h"
#include "platform/canvas.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

int16_t I16(int32_t v) { return int16_t(v); }

constexpr int16_t kBlack = 274, kWhite = 261, kGrey = 272, kHighlight = 512, kPanel = 260;
constexpr char kDegree = '\xF8';  // the degree sign of the code page
// Shown when three circle points lie on one line.
constexpr int16_t kTextCollinear = 5930;

struct TMarker {
  int16_t X, Y;
};

// Describes one dialog. Captions and side names are text numbers, and markers are the top left
// corners of 10-pixel squares, counted from the picture's corner. Only the first Sides entries of
// Names and Markers are used; the rest are zero filling.
struct TShapeSpec {
  int16_t Caption;
  const char* Picture;
  int16_t PictureWidth, PictureHeight;
  int Sides;
  int16_t Names[4];
  TMarker Markers[4];
};

const TShapeSpec& Spec(ProbeShape shape) {
  // The rows are picked by the enum's value, so they must stand in the order of ProbeShape. The
  // table is static because each dialog keeps a reference to its row.
  static const TShapeSpec kSpecs[4] = {
      {3066, "_RechtEckKante", 100, 80, 4, {3056, 3057, 3058, 3059},
       {{3, 36}, {46, 69}, {88, 36}, {46, 2}}},
      {3078, "_RechtEckKanteS", 100, 80, 3, {3056, 3057, 3058, 0},
       {{3, 28}, {46, 61}, {88, 28}, {0, 0}}},
      {3067, "_KreisKante", 100, 80, 3, {3060, 3061, 3062, 0},
       {{5, 68}, {65, 68}, {35, 3}, {0, 0}}},
      {3077, "_KrsKanteInn", 80, 80, 3, {3060, 3061, 3062, 0},
       {{59, 16}, {12, 16}, {36, 65}, {0, 0}}},
  };
  return kSpecs[size_t(shape)];
}

bool IsCircle(ProbeShape shape) {
  return shape == ProbeShape::kCircle || shape == ProbeShape::kInnerCircle;
}

void ComputeCircle(TProbeMeasureRec& m, const TMachineRec& machine) {
  m.CentreX = m.CentreY = m.Radius = kProbeNoValue;
  // Three touched points are needed, one bit each (1, 2 and 4). Until then the centre and radius
  // stay unmeasured, even if an earlier circle had been complete.
  if ((m.Flags & 7) != 7) return;
  const TElementRec c = CircleThrough3Points(PointXY(m.EdgeX[0], m.EdgeY[0]),
                                             PointXY(m.EdgeX[1], m.EdgeY[1]),
                                             PointXY(m.EdgeX[2], m.EdgeY[2]));
  // An Op of 0 means no circle runs through the points. It is only flagged here; Probe shows the
  // warning once the storing is done.
  if (c.Op == 0) {
    m.Collinear = true;
    return;
  }
  m.CentreX = c.X;
  m.CentreY = c.Y;
  const float d = std::hypot(m.EdgeX[0] - c.X, m.EdgeY[0] - c.Y);
  // The contact points are ball centres: outside the piece they lie half a
  // ball further out, inside a bore half a ball further in.
  const float half = machine.StylusDiameter / 2;
  // With a 6 mm stylus and ball centres 53 from the middle, a disc has radius 50 and a bore 56.
  // The limit below keeps a ball larger than the measured circle from giving a negative radius.
  const float r = m.Shape == ProbeShape::kInnerCircle ? d + half : d - half;
  m.Radius = std::max(0.0f, r);
}

}  // namespace

// A new record counts as unmeasured, so the dialog opens with greyed zeros for the centre.
TProbeMeasureRec::TProbeMeasureRec()
    : CentreX(kProbeNoValue), CentreY(kProbeNoValue), Radius(kProbeNoValue) {}

int ProbeSideCount(ProbeShape shape) { return Spec(shape).Sides; }

// The record is packed: its floats are read and written by value only.
void GetProbeStart(const TMachineRec& machine, ProbeShape shape, int side, float (&xyz)[3]) {
  // Sides count from 1. Both rectangle shapes share one set of start points, so a change made in
  // one dialog shows up in the other. The inner circle has a single start for all three directions
  // and ignores the side.
  for (int k = 0; k < 3; ++k) {
    switch (shape) {
      case ProbeShape::kRectangle:
      case ProbeShape::kRectangleOffset: xyz[k] = machine.RectProbeStart[side - 1][k]; break;
      case ProbeShape::kCircle: xyz[k] = machine.CircleProbe[side - 1][k]; break;
      case ProbeShape::kInnerCircle: xyz[k] = machine.InnerCircleStart[k]; break;
    }
  }
}

// Writes all three coordinates at once, so a caller changing one must first read the others with
// GetProbeStart. For the inner circle this moves the start of every direction.
void SetProbeStart(TMachineRec& machine, ProbeShape shape, int side, const float (&xyz)[3]) {
  for (int k = 0; k < 3; ++k) {
    switch (shape) {
      case ProbeShape::kRectangle:
      case ProbeShape::kRectangleOffset: machine.RectProbeStart[side - 1][k] = xyz[k]; break;
      case ProbeShape::kCircle: machine.CircleProbe[side - 1][k] = xyz[k]; break;
      case ProbeShape::kInnerCircle: machine.InnerCircleStart[k] = xyz[k]; break;
    }
  }
}

float ProbeSideAngle(const TMachineRec& machine, ProbeShape shape, int side) {
  if (IsCircle(shape)) return machine.CircleProbe[side - 1][3];
  // Rectangle sides are probed along the axes: sides 1 to 4 give 0, 90, 180 and 270 degrees,
  // matching the +X, +Y, -X and -Y shown in the dialog.
  return float(90 * (side - 1));
}

// Records one probing and works out the centre again. A miss clears that side's bit and value, so
// a repeated probing that fails also takes back the centre that rested on the earlier touch.
void StoreProbeResult(TProbeMeasureRec& m, const TMachineRec& machine, int side, bool touched,
                      float x, float y) {
  const size_t i = size_t(side - 1);
  const uint8_t bit = uint8_t(1 << (side - 1));
  m.Collinear = false;
  // In the offset shape, side 2 alone determines the centre's Y, so it is written directly and
  // needs no bit in Flags.
  const bool offsetY = m.Shape == ProbeShape::kRectangleOffset && side == 2;
  if (!touched) {
    m.EdgeX[i] = m.EdgeY[i] = kProbeNoValue;
    m.Flags = uint8_t(m.Flags & ~bit);
    if (offsetY) m.CentreY = kProbeNoValue;
  } else if (IsCircle(m.Shape)) {
    m.EdgeX[i] = x;
    m.EdgeY[i] = y;
    m.Flags |= bit;
  } else if (side == 1 || side == 3) {
    m.EdgeX[i] = x;
    m.Flags |= bit;
  } else {
    m.EdgeY[i] = y;
    if (offsetY) {
      const char letter = machine.AxisLetters[1];
      // The sign of the offset follows the direction of the machine's second axis. An edge at 10
      // with an offset of 25 gives 35 for a capital letter and -15 for a small one.
      if (letter == 'X' || letter == 'Y') m.CentreY = y + machine.RectOffsetY;
      else if (letter == 'x' || letter == 'y') m.CentreY = y - machine.RectOffsetY;
    } else {
      m.Flags |= bit;
    }
  }
  if (IsCircle(m.Shape)) {
    ComputeCircle(m, machine);
    return;
  }
  // The mask 5 is sides 1 and 3, the mask 10 below sides 2 and 4. Opposite sides are touched from
  // opposite directions, so the ball radius cancels: edges at 10 and 110 with a 6 mm ball are read
  // as 7 and 113, and the middle is 60 either way. That is why the rectangle shows the stylus
  // diameter only in grey.
  m.CentreX = (m.Flags & 5) == 5 ? (m.EdgeX[0] + m.EdgeX[2]) / 2 : kProbeNoValue;
  if (m.Shape == ProbeShape::kRectangle)
    m.CentreY = (m.Flags & 10) == 10 ? (m.EdgeY[1] + m.EdgeY[3]) / 2 : kProbeNoValue;
}

namespace {

class ProbeDialog {
 public:
  ProbeDialog(TMachineRec& machine, ProbeShape shape)
      : M_(machine), S_(Spec(shape)), Shape_(shape) {
    R_.Shape = shape;
  }

  void Run(float& resultX, float& resultY) {
    // Both results start as unmeasured, so after an abort, or when only one axis was found, the
    // caller can tell with ProbeMeasured which values to leave alone.
    resultX = resultY = kProbeNoValue;
    OpenProbeDialog(GetText(S_.Caption, -39), D_);
    DrawContent();
    ShowArrowCursor();
    WaitMouseRelease();
    while (Exit_ != 3 && Exit_ != kProbeAccepted) {
      WriteHint();
      // This has to be noted before WorkField, which may change the current field. Only number
      // fields can be ended by a click that still has to be evaluated; buttons act at once.
      const bool editor = Field_ >= kProbeFieldStartX && Field_ <= kProbeFieldExtra;
      WorkField(resultX, resultY);
      if (editor) TestMouse();
      if (Exit_ == 3 || Exit_ == kProbeAccepted) break;
      ActOnExit();
    }
    HideCursor();
    CloseWindow(D_.Window);
    // Waiting for the release keeps the click that closed the dialog from reaching the caller's
    // window.
    WaitMouseRelease();
  }

 private:
  // Tells which number fields the shape offers. The angle belongs to circles only, as rectangle
  // directions are fixed, and the Y offset can be edited only while side 2 is selected, the one
  // side that uses it.
  bool FieldUsed(int16_t f) const {
    if (f == kProbeFieldAngle) return IsCircle(Shape_);
    if (f == kProbeFieldExtra)
      return IsCircle(Shape_) || (Shape_ == ProbeShape::kRectangleOffset && Sel_ == 2);
    return f >= kProbeFieldStartX && f <= kProbeFieldTravel;
  }
  int16_t LastField() const { return FieldUsed(kProbeFieldExtra) ? 8 : 7; }
  void Start(float (&xyz)[3]) const { GetProbeStart(M_, Shape_, Sel_, xyz); }
  std::string Name(int side) const { return ProbeSideName(S_.Names[side - 1]); }

  float FieldValue(int16_t f) const {
    float s[3];
    Start(s);
    switch (f) {
      case 3: case 4: case 5: return s[f - 3];
      case 6: return M_.CircleProbe[Sel_ - 1][3];
      case 7: return M_.ProbingTravel;
      // Field 8 has two meanings: the Y offset in the offset shape, the stylus diameter in the
      // circles. SetFieldValue and Range must make the same distinction.
      default: return Shape_ == ProbeShape::kRectangleOffset ? M_.RectOffsetY : M_.StylusDiameter;
    }
  }
  void SetFieldValue(int16_t f, float v) {
    float s[3];
    // The whole start point is read first, because SetProbeStart writes back all three coordinates
    // and not just the edited one.
    Start(s);
    switch (f) {
      case 3: case 4: case 5:
        s[f - 3] = v;
        SetProbeStart(M_, Shape_, Sel_, s);
        break;
      case 6: M_.CircleProbe[Sel_ - 1][3] = v; break;
      case 7: M_.ProbingTravel = v; break;
      default:
        if (Shape_ == ProbeShape::kRectangleOffset) M_.RectOffsetY = v;
        else M_.StylusDiameter = v;
        break;
    }
  }
  void Range(int16_t f, float& min, float& max) const {
    switch (f) {
      case 6: min = -360, max = 360; break;
      case 7: min = 0, max = 1000; break;
      case 8:
        if (Shape_ == ProbeShape::kRectangleOffset) min = -9999, max = 9999;
        else min = 0, max = 100;
        break;
      default: min = -10000, max = 10000; break;
    }
  }

  // --- Drawing -------------------------------------------------------------------------------
  void RowText(int16_t row, const std::string& text, int16_t colour) {
    HideCursor();
    const int16_t r = I16(D_.FirstRow + row);
    DrawInsetCellField(D_.ValueColumn, r, 8);
    std::string shown = text;
    shown.resize(8, ' ');
    WriteTextCellPlain(D_.ValueColumn, r, shown, colour, kWhite);
  }
  void Label(int16_t row, const std::string& text) {
    std::string shown = text.substr(0, 28);
    shown.resize(28, ' ');
    ClearProbeRow(D_.LabelColumn, I16(D_.FirstRow + row), 28);
    WriteTextCellPlain(D_.LabelColumn, I16(D_.FirstRow + row), shown, kBlack, kWhite);
  }

  void DrawMarkers() {
    HideCursor();
    for (int side = 1; side <= S_.Sides; ++side) {
      const TMarker& mk = S_.Markers[side - 1];
      const int16_t x = I16(D_.PictureX + mk.X), y = I16(D_.PictureY + mk.Y);
      SetFillStyle(1, side == Sel_ ? kHighlight : kPanel);
      DrawFilledRect(x, y, x + 9, y + 9);
      SetColor(kBlack);
      DrawRectOutline(x, y, x + 9, y + 9);
    }
  }

  // Redraws every value from the machine record and the measuring record. Whatever changes either
  // of them, or the selected side, must call this, since nothing is refreshed on its own.
  void DrawValues() {
    float s[3];
    Start(s);
    for (int16_t row = 0; row < 3; ++row) WriteProbeValue(D_, row, false, s[row]);
    if (IsCircle(Shape_)) {
      WriteProbeValue(D_, 3, false, M_.CircleProbe[Sel_ - 1][3]);
    } else {
      static const char* const kDirections[4] = {"      +X", "      +Y", "      -X", "      -Y"};
      RowText(3, kDirections[Sel_ - 1], kBlack);
    }
    WriteProbeValue(D_, 4, false, M_.ProbingTravel);
    std::string text;
    if (Shape_ == ProbeShape::kRectangle) {
      RealToText(8, 3, text, M_.StylusDiameter);
      RowText(5, text, kGrey);
    } else if (Shape_ == ProbeShape::kRectangleOffset) {
      RealToText(8, 3, text, M_.RectOffsetY);
      RowText(5, text, Sel_ == 2 ? kBlack : kGrey);
    } else {
      WriteProbeValue(D_, 5, false, M_.StylusDiameter);
    }
    WriteProbeValue(D_, 6, true, R_.CentreX);
    WriteProbeValue(D_, 7, true, R_.CentreY);
    Label(8, GetText(3063, -39) + " " + Name(Sel_));
  }

  void DrawContent() {
    HideCursor();
    SetFillStyle(1, kWhite);
    DrawFilledRect(D_.PictureX - 1, D_.PictureY - 1, D_.PictureX + S_.PictureWidth,
                   D_.PictureY + S_.PictureHeight);
    DrawBitmapResource(D_.PictureX, D_.PictureY, S_.PictureWidth, S_.PictureHeight, S_.Picture,
                       platform::kRop3SrcCopy);
    static const int16_t kLabels[8] = {3050, 3051, 3052, 3053, 3054, 3055, 1126, 1127};
    for (int16_t row = 0; row < 8; ++row) {
      const int16_t n = row == 5 && Shape_ == ProbeShape::kRectangleOffset ? 3079 : kLabels[row];
      Label(row, GetText(n, -39));
    }
    DrawMarkers();
    DrawValues();
  }

  void WriteHint() {
    // Once a radius is known it takes the place of the hint for the start fields, as the dialog
    // has no row of its own for it. The hint is rewritten on every pass of the loop, so it follows
    // each new measurement.
    const bool hasRadius = IsCircle(Shape_) && ProbeMeasured(R_.Radius);
    std::string radius;
    if (hasRadius) {
      RealToText(0, 3, radius, R_.Radius);
      radius = GetText(5937, -39) + " " + radius;
    }
    if (Field_ >= 3 && Field_ <= 5) WriteProbeHint(D_, hasRadius ? radius : GetText(3036, -39));
    else if (Field_ == kProbeButtonProbe) WriteProbeHint(D_, GetText(3065, -39) + Name(Sel_));
    else WriteProbeHint(D_, hasRadius ? radius : "");
  }

  // --- Working the fields --------------------------------------------------------------------
  void WorkField(float& resultX, float& resultY) {
    const int16_t f = Field_;
    if (f >= kProbeFieldStartX && f <= kProbeFieldExtra) {
      // A field this dialog does not use is passed over: the exit code
      // that led here still moves on.
      if (!FieldUsed(f)) return;
      float min = 0, max = 0;
      Range(f, min, max);
      float v = FieldValue(f);
      EditRealField(v, D_.ValueColumn, I16(D_.FirstRow + f - 3), max, min, 3, Exit_);
      // The value is stored whichever key ended the editor, and before F2 or F1 is looked at, so
      // that teaching and accepting work on the latest entry.
      SetFieldValue(f, v);
      DrawValues();
      if (Exit_ == kExitF2 && f <= 5) TeachStart();
      if (Exit_ == kExitF1) {
        // F1 accepts as the OK icon does.
        Field_ = kProbeFieldOk;
        Exit_ = 0;
      }
      return;
    }
    Exit_ = 0;
    if (f == kProbeFieldOk || f == kProbeButtonAccept) {
      AcceptProbeResult(D_, resultX, resultY, Exit_, R_.CentreY, R_.CentreX);
      if (Exit_ != 3 && Exit_ != kProbeAccepted) Restore();
    } else if (f == kProbeFieldCancel) {
      AskAbortProbing(Exit_);
      if (Exit_ == 0) Restore();
    } else if (f == kProbeButtonEdit) {
      Restore();
    } else if (f == kProbeButtonProbe) {
      Probe();
      Restore();
    } else if (f >= kProbeFirstMarker && f < kProbeFirstMarker + S_.Sides) {
      // Marker numbers start at 14 for side 1, so 16 selects side 3. The measurements of the other
      // sides are kept, which lets the operator probe the sides in any order.
      Sel_ = f - kProbeFirstMarker + 1;
      DrawMarkers();
      DrawValues();
      Restore();
    } else {
      Restore();
    }
  }
  // Returns to value editing: only the edit button is shown pressed and the cursor goes back to
  // the start X field.
  void Restore() {
    DrawProbeButton(D_, 2, false);
    DrawProbeButton(D_, 1, false);
    DrawProbeButton(D_, 0, true);
    Field_ = kProbeFieldStartX;
  }

  void TeachStart() {
    Exit_ = 0;
    float s[3];
    Start(s);
    // The window is preset with the stored X and Y but with Z at 0. The stored start, Z included,
    // is replaced only if a position is taken.
    float x = s[0], y = s[1], z = 0;
    if (TeachProbePosition(GetText(3064, -39) + Name(Sel_), M_, x, y, z)) {
      const float taken[3] = {x, y, z};
      SetProbeStart(M_, Shape_, Sel_, taken);
    }
    DrawValues();
  }

  void Probe() {
    DrawProbeButton(D_, 0, false);
    DrawProbeButton(D_, 1, true);
    float s[3];
    Start(s);
    if (!CanProbeAutomatically(M_)) {
      float x = s[0], y = s[1], z = s[2];
      const bool taken = TeachProbePosition(GetText(3065, -39) + Name(Sel_), M_, x, y, z);
      // A taught position stands in for a touch, and a cancelled window counts as a miss, which
      // discards an earlier measurement of this side. The jogged Z is not used. For the inner
      // circle this records one point at a time, for the selected side only.
      StoreProbeResult(R_, M_, Sel_, taken, x, y);
    } else if (Shape_ == ProbeShape::kInnerCircle) {
      std::string status = GetText(3065, -39) + Name(Sel_) + " ";
      for (int k = 1; k <= 3; ++k) {
        std::string a;
        RealToText(0, 3, a, M_.CircleProbe[k - 1][3]);
        status += a + kDegree + (k < 3 ? " / " : "");
      }
      WriteStatusLine(1, status, 12, 261);
      // Up to Z 0 and down at the start, back to the start after each
      // touch, up to Z 0 after the third.
      static const uint8_t kLifts[3] = {2, 3, 1};
      bool all = true;
      for (int k = 1; k <= 3; ++k) {
        // Each direction begins again from the shared start, not from the last contact. A miss
        // does not stop the series; the later directions are still probed, and the centre stays
        // unmeasured until that one touches.
        float x = s[0], y = s[1];
        const bool touched = ProbeInDirection(kLifts[k - 1], M_, x, y, M_.ProbingTravel,
                                              M_.CircleProbe[k - 1][3], s[0], s[1], s[2]);
        StoreProbeResult(R_, M_, k, touched, x, y);
        all = all && touched;
      }
      // The status line is cleared only after three touches, so that the reason for a miss remains
      // readable.
      if (all) ClearStatusLine();
    } else {
      std::string status = GetText(3065, -39) + Name(Sel_);
      if (IsCircle(Shape_)) {
        std::string a;
        RealToText(0, 3, a, ProbeSideAngle(M_, Shape_, Sel_));
        status += " " + a + kDegree;
      }
      WriteStatusLine(1, status, 12, 261);
      float x = s[0], y = s[1];
      const bool touched = ProbeInDirection(0, M_, x, y, M_.ProbingTravel,
                                            ProbeSideAngle(M_, Shape_, Sel_), s[0], s[1], s[2]);
      // A search that did not touch leaves its reason in the status line.
      if (touched) ClearStatusLine();
      StoreProbeResult(R_, M_, Sel_, touched, x, y);
    }
    // Every storing resets the flag, so in the inner circle series it is the last of the three
    // that decides. Earlier ones may still have been combined with points from a previous run.
    if (R_.Collinear) ShowWarning(GetText(kTextCollinear, -39));
    DrawValues();
  }

  // A left click that ended the field makes the button under it current.
  void TestMouse() {
    int16_t x = 0, y = 0;
    const uint8_t button = ButtonsAfterField(x, y);
    // The right button offers to abort from any number field. Answering no leaves exit code 0, so
    // the same field is edited again.
    if (button & kButtonRight) {
      WaitMouseRelease();
      AskAbortProbing(Exit_);
      return;
    }
    if (!(button & kButtonLeft)) return;
    const int16_t hit = HitTest(x, y);
    if (hit != 0) {
      Field_ = hit;
      // Clearing the exit code keeps ActOnExit from stepping on from the field or button just
      // clicked.
      Exit_ = 0;
    }
    WaitMouseRelease();
  }

  // Gives the number of the field, button or marker under the pointer, in the numbering WorkField
  // uses, or 0 for none. Unused fields are left out, so clicking on a greyed value does not open
  // an editor.
  int16_t HitTest(int16_t x, int16_t y) const {
    if (ButtonContains(D_.Ok, x, y)) return kProbeFieldOk;
    if (ButtonContains(D_.Cancel, x, y)) return kProbeFieldCancel;
    for (int16_t f = 3; f <= 8; ++f) {
      if (!FieldUsed(f)) continue;
      const int16_t r = I16(D_.FirstRow + f - 3);
      // The box spans the 8 text cells, 64 pixels, with about 2 pixels of margin on either side.
      const TButtonRec b = ActiveButton(D_.ValueColumn * 8 - 2, r * 16 + 2,
                                        D_.ValueColumn * 8 + 66, r * 16 + 17);
      if (ButtonContains(b, x, y)) return f;
    }
    for (int i = 0; i < 3; ++i)
      if (ButtonContains(D_.Buttons[size_t(i)], x, y)) return I16(kProbeButtonEdit + i);
    for (int side = 1; side <= S_.Sides; ++side) {
      const TMarker& mk = S_.Markers[side - 1];
      const TButtonRec b = ActiveButton(D_.PictureX + mk.X, D_.PictureY + mk.Y,
                                        D_.PictureX + mk.X + 9, D_.PictureY + mk.Y + 9);
      if (ButtonContains(b, x, y)) return I16(kProbeFirstMarker + side - 1);
    }
    return 0;
  }

  // Moves between the number fields and passes over unused ones. In a rectangle, down from field 5
  // reaches 6, finds no angle there and goes on to 7; up from 7 leads back to 5. At either end the
  // field stays where it is, without wrapping around.
  void ActOnExit() {
    switch (Exit_) {
      case kExitAccept:
      case kExitDown:
        if (Field_ < LastField()) {
          do ++Field_;
          while (Field_ < LastField() && !FieldUsed(Field_));
        }
        break;
      case kExitUp:
        if (Field_ > kProbeFieldStartX) {
          do --Field_;
          while (Field_ > kProbeFieldStartX && !FieldUsed(Field_));
        }
        break;
      default: break;
    }
    // Only field 8 can lie beyond the last field. The upper limit in the condition leaves the
    // buttons and markers alone, as their numbers start at 11.
    if (Field_ > LastField() && Field_ <= kProbeFieldExtra) Field_ = LastField();
  }

  TMachineRec& M_;
  const TShapeSpec& S_;
  ProbeShape Shape_;
  TProbeDialogRec D_;
  TProbeMeasureRec R_;
  // The selected side counts from 1, so arrays are indexed with one less. It also decides which
  // start point and angle the fields show.
  int Sel_ = 1;
  int16_t Field_ = kProbeFieldStartX;
  uint8_t Exit_ = 0;
};

}  // namespace

// The dialog object lives only for this call, so measurements do not carry over to the next
// opening; only the set-up in the machine record does. The same holds for the three functions
// below.
void ProbeRectangleDialog(TMachineRec& machine, float& resultX, float& resultY) {
  ProbeDialog(machine, ProbeShape::kRectangle).Run(resultX, resultY);
}
void ProbeRectangleOffsetDialog(TMachineRec& machine, float& resultX, float& resultY) {
  ProbeDialog(machine, ProbeShape::kRectangleOffset).Run(resultX, resultY);
}
void ProbeCircleDialog(TMachineRec& machine, float& resultX, float& resultY) {
  ProbeDialog(machine, ProbeShape::kCircle).Run(resultX, resultY);
}
void ProbeInnerCircleDialog(TMachineRec& machine, float& resultX, float& resultY) {
  ProbeDialog(machine, ProbeShape::kInnerCircle).Run(resultX, resultY);
}

}  // namespace zarn
