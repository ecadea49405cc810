/*
 * Turns the selected closed contours into a woven lattice or a brick wall by writing a pattern of
 * lines to a work file, sweeping a profile along it into a raster and clipping the result to the
 * contours. The dialog commands and the recompute calls reach this through a TConstructionKind,
 * whose callbacks all work on one property record; the Compute functions take plain parameters and
 * merge the raster themselves. Patterns are built axis-parallel over an enlarged box and turned
 * afterwards in the file. Failures travel through PendingErrorCode, which has to be looked at
 * between the steps.
 */
#include "relief/texture/lattice_textures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/element_file_utils.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/property_store.h"
#include "machining/texture_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/profile_sweeps.h"
#include "relief/model/profiles/profile_curve_dialog.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/scan_fill.h"
#include "relief/texture/texture_kind_support.h"
#include "ui/field_dialogs.h"
#include "ui/picture_menus.h"

namespace zarn {

namespace {

constexpr const char* kLatticeStandard = "#Rad003.000";
constexpr const char* kBrickStandard = "#Rad004.000";
constexpr int32_t kPatternBlock = 5000;
constexpr uint16_t kWriteErrorText = 8;
constexpr float kLeast = 0.1f;  // the least pitch, brick length and course height
constexpr int16_t kEmptyCell = -32767;

// The pattern records go to the file through a buffer of 5001 records,
// flushed whenever it holds more than 5000.
class TPatternWriter {
 public:
  // Flush only appends, so the file has to start as an empty list or the records of an earlier
  // pattern would stay in front. The destructor does not flush: after the last Add the user must
  // call Flush once and then ask Whole.
  explicit TPatternWriter(const std::string& file) : file_(file) {
    SaveRecordList(file_, {});
    buffer_.reserve(kPatternBlock + 1);
  }
  void Add(uint8_t op, double x, double y, double z) {
    buffer_.push_back(TElementRec{op, float(x), float(y), float(z)});
    if (buffer_.size() > size_t(kPatternBlock)) Flush();
  }
  // A block the disk cannot take stops the sweep (merged nothing, as when
  // stopped) with the write error; nothing goes behind the gap.
  void Flush() {
    // Once a block has failed, whole_ keeps later blocks from being appended, so the error is
    // shown only once.
    if (!buffer_.empty() && whole_ && !AppendRecordList(file_, buffer_)) {
      whole_ = false;
      ShowError(kWriteErrorText);
      PendingErrorCode = 1;
    }
    // The buffer is emptied after a failure as well; otherwise it would stay above the limit and
    // grow with every further Add.
    buffer_.clear();
  }
  bool Whole() const { return whole_; }

 private:
  std::string file_;
  std::vector<TElementRec> buffer_;
  bool whole_ = true;
};

// A point of a strand: its position s along the strand and its height.
struct TStrandPoint {
  // For a column s is the negated Y, so s is not a picture coordinate until Write converts it.
  double s = 0, z = 0;
  bool move = false;
};

// One lattice strand. Along a row s is X; along a column s is -Y, so that
// both run towards growing s and the rules read alike.
class TStrand {
 public:
  TStrand(TPatternWriter& out, bool row, double fixed, bool smooth)
      : out_(out), row_(row), fixed_(fixed), smooth_(smooth) {}

  // Has to come first on a strand: in smooth mode Transition reads the last queued point and would
  // otherwise meet an empty queue.
  void Move(double s) { Take(TStrandPoint{s, 0, true}, false); }
  void Plateau(double s, double z) { Take(TStrandPoint{s, z, false}, false); }
  // The point ends a slope from the previous point. Only slopes trigger output in smooth mode,
  // because the midpoint of a slope is where two rounded pieces meet.
  void Transition(double s, double z) { Take(TStrandPoint{s, z, false}, true); }

  void End() {
    // Without smoothing each point was already written by Take, so nothing is left to do.
    if (!smooth_) return;
    if (queue_.size() == 1) {
      Write(queue_[0]);
    } else if (queue_.size() >= 2) {
      // The first point (a midpoint) ends the last piece already; a strand
      // still at its start writes the move-to too.
      if (queue_[0].move) Write(queue_[0]);
      // The points behind the last midpoint have no further slope to round against and go out as
      // straight pieces.
      for (size_t i = 1; i < queue_.size(); ++i) Write(queue_[i]);
    }
    queue_.clear();
  }

 private:
  // Undoes the sign change of s for columns: s = -30 on a column is written as Y = 30.
  void Write(const TStrandPoint& p) {
    const uint8_t op = p.move ? kOpMove : kOpDraw3D;
    if (row_)
      out_.Add(op, p.s, fixed_, p.z);
    else
      out_.Add(op, fixed_, -p.s, p.z);
  }

  // Rounds a corner with a Bezier curve in the plane of s and height. Three points give a
  // quadratic piece, for a corner without plateau; four give a cubic piece whose two inner points
  // are the plateau's ends.
  void Curve(std::initializer_list<TStrandPoint> points) {
    std::vector<PointXY> c;
    for (const TStrandPoint& p : points) c.push_back(PointXY{float(p.s), float(p.z)});
    TElementRec buffer[16];
    uint16_t n = 0;
    if (c.size() == 3)
      QuadBezierPoints(c[0], c[1], c[2], 10, buffer, n);
    else
      CubicBezierPoints(c[0], c[1], c[2], c[3], 10, buffer, n);
    // The curve ran over s and z, so the X and Y of the returned records are s and height here,
    // not picture coordinates.
    for (uint16_t i = 0; i < n; ++i) Write(TStrandPoint{buffer[i].X, buffer[i].Y, false});
  }

  // Smooth mode holds points back until the next slope is known. The queue then starts with the
  // move-to or the last midpoint, followed by at most the two ends of a plateau, so it never holds
  // more than three points.
  void Take(const TStrandPoint& p, bool transition) {
    if (!smooth_) {
      Write(p);
      return;
    }
    if (!transition) {
      queue_.push_back(p);
      return;
    }
    const TStrandPoint& last = queue_.back();
    // Neighbouring pieces share this midpoint and both have the slope's direction there, so they
    // join without a kink. Example: a slope from s 2, height 0 to s 6, height 3 is split at s 4,
    // height 1.5.
    const TStrandPoint m{(last.s + p.s) / 2, (last.z + p.z) / 2, false};
    // A single queued point can only be the move-to, since every transition leaves two points
    // behind.
    if (queue_.size() == 1) {
      Write(queue_[0]);
      Write(m);
    } else if (queue_.size() == 2 && queue_[0].move) {
      // The first stretch has no slope before it to round against, so it goes out straight up to
      // the midpoint.
      Write(queue_[0]);
      Write(queue_[1]);
      Write(m);
    } else if (queue_.size() == 2) {
      Curve({queue_[0], queue_[1], m});
    } else {
      Curve({queue_[0], queue_[1], queue_[2], m});
    }
    // The midpoint starts the next piece, and p is its first control point.
    queue_ = {m, p};
  }

  TPatternWriter& out_;
  bool row_;
  double fixed_;
  bool smooth_;
  std::vector<TStrandPoint> queue_;
};

// The strand from sStart to sEnd (its box edges along s): stations every
// pitch, heights alternating by the parity.
void WriteStrand(TPatternWriter& out, bool row, double fixed, double sStart, double sEnd,
                 double p, double w, double height, int32_t parity, bool smooth) {
  TStrand strand(out, row, fixed, smooth);
  strand.Move(sStart + w / 2);
  for (int32_t j = 0;; ++j) {
    const double s = sStart + j * p;
    // Smooth strands run one station further, because the rounding lags half a slope behind and
    // the last piece ends straight. With a start of 0, an end of 10, pitch 4 and no plateau, a
    // plain strand has stations 0, 4 and 8, a smooth one also 12.
    if (!((smooth && s <= sEnd + p) || s <= sEnd + w / 2)) break;
    // Stations are counted from the strand's start, so the parity alone decides whether the first
    // one is high or at 0.
    const double z = (j + parity) % 2 == 0 ? height : 0.0;
    if (w > 0) {
      // A plateau covers w/2 on either side of its station: the slope ends at its near edge and
      // Plateau adds the far edge. Station 0 has no slope before it, as the strand starts at its
      // far edge.
      if (j > 0) strand.Transition(s - w / 2, z);
      // A far edge at or beyond the box end is left out, and the strand then stops at the near
      // edge.
      if (s + w / 2 < sEnd) strand.Plateau(s + w / 2, z);
    } else if (j == 0) {
      strand.Plateau(s, z);
    } else {
      strand.Transition(s, z);
    }
  }
  strand.End();
}

PointXY BoxCentre(const TBoxRec& box) {
  return PointXY{float((double(box.Min.X) + box.Max.X) / 2),
                 float((double(box.Min.Y) + box.Max.Y) / 2)};
}

// --- The commands -----------------------------------------------------------------------

void HoldLattice(TLatticeProps& p) {
  p.Value2 = HeldTo(p.Value2, 0.1f, 9999);
  p.Angle = HeldTo(p.Angle, -360, 360);
  p.Value4 = HeldTo(p.Value4, 0, 9999);
  p.Value5 = HeldTo(p.Value5, 0, 9999);
  // WriteLatticePattern smooths only for exactly 1, so another nonzero value from a record has to
  // become 1 here to count as smooth.
  p.Flag = p.Flag != 0 ? 1 : 0;
  p.LowerLimit = HeldTo(p.LowerLimit, -9999, 9999);
  p.EndShape = p.EndShape != 0 ? 1 : 0;
}

void HoldBrick(TBrickProps& p) {
  p.Value2 = HeldTo(p.Value2, 0.1f, 9999);
  p.Value3 = HeldTo(p.Value3, 0.1f, 9999);
  p.Angle = HeldTo(p.Angle, -360, 360);
  p.LowerLimit = HeldTo(p.LowerLimit, -9999, 9999);
  p.EndShape = p.EndShape != 0 ? 1 : 0;
}

// One field of a texture dialog: its text, value, range, width and decimals.
struct TTextureField {
  int16_t Text;
  float* Value;
  float Lo, Hi;
  uint8_t Width, Decimals;
};

// The kind's field dialog with its picture; cancelling keeps the old values.
void RunTextureDialog(int16_t title, const char* picture,
                      std::initializer_list<TTextureField> fields) {
  TFieldDescArray array;
  size_t i = 0;
  for (const TTextureField& t : fields) {
    TFieldDescRec& f = array[i++];
    f.Label = GetText(t.Text, -39);
    f.Kind = 'R';
    // The value is brought into the field's range before it is shown, so accepting the dialog
    // unchanged can still alter an out-of-range value.
    f.Value = HeldTo(*t.Value, t.Lo, t.Hi);
    f.Min = t.Lo;
    f.Max = t.Hi;
    f.Width = t.Width;
    f.Decimals = t.Decimals;
    f.Picture = picture;
    f.PictureWidth = 160;
    f.PictureHeight = 100;
  }
  uint8_t exit = 0;
  RunFieldDialog(GetText(title, -39), array, uint16_t(fields.size()), 0, exit);
  // Leaving here, before the copy back, is what keeps the old values on cancel.
  if (exit == 3) return;
  i = 0;
  for (const TTextureField& t : fields) *t.Value = array[i++].Value;
}

// The entries 2 to 4 both kinds share.
void SharedEntries(TMenuRec& menu, uint8_t roundEnds, float base) {
  // The item numbers must agree with those SharedChoice tests; entry 1 belongs to the kind itself.
  menu.Items[2] = GetText(kProfileEntryText, -39);
  menu.Icons[2] = "OEFFNEN";
  menu.Items[3] = GetText(kRoundEndsText, -39);
  menu.Icons[3] = roundEnds != 0 ? "RELENDRUND" : "RELENDGLATT";
  SetBaseEntry(menu, 4, " ", base);
}

void SharedChoice(int32_t item, TConstructionRun& run, std::string& profile,
                  uint8_t& roundEnds, float& base) {
  if (item == 2)
    ProfileCurveChooser(profile, kTextureProfileNameLength, run.Panel, 1);
  else if (item == 3)
    roundEnds = roundEnds != 0 ? 0 : 1;
  else if (item == 4)
    AskBaseHeight(base, item);
}

bool ProfileChosen(const std::string& profile) {
  if (!profile.empty()) return true;
  ShowWarning(GetText(kNoProfileText, -39));
  return false;
}

template <typename Props>
void ReadTexture(Props& p, int32_t n, bool (*read)(int32_t, Props&), const char* standard) {
  // Assigning in place matters: the kind holds pointers to members of p, which stay valid. Fields
  // that the read does not set keep their defaults.
  p = Props{};
  if (n > 0) read(n, p);
  // Only a new object gets the standard profile; a stored one keeps the name that was read.
  if (n <= 0) ResolveTextureProfile(p.Profile, standard);
}

// The kind stores pointers and references into p, so p must outlive it and every run that uses it.
TConstructionKind LatticeKind(TLatticeProps& p) {
  TConstructionKind kind;
  kind.Row = FindReliefKind(kKindLattice);
  kind.Title = GetText(710, -39);
  kind.Shape = kShapeClosed;
  kind.Op12Mode = 0;
  kind.Mode = &p.Mode;
  kind.ProfileName = &p.Profile;
  kind.ResolveProfile = [](std::string& name) { ResolveTextureProfile(name, kLatticeStandard); };
  kind.Read = [&p](int32_t n) {
    ReadTexture(p, n, ReadLatticeProperties, kLatticeStandard);
    HoldLattice(p);
  };
  kind.Entries = [&p](TMenuRec& menu, const TConstructionRun&) {
    menu.Items[1] = GetText(711, -39);
    menu.Icons[1] = "RelGitter";
    SharedEntries(menu, p.EndShape, p.LowerLimit);
    return 4;
  };
  kind.Choose = [&p](int32_t item, TConstructionRun& run) {
    if (item == 1) {
      // The dialog edits only floats, so the flag passes through one and is rounded back: 0.6
      // becomes 1, 0.4 becomes 0. After a cancel the unchanged float gives the old flag again.
      float smooth = p.Flag;
      RunTextureDialog(711, "RelGitterEing",
                       {{705, &p.Value2, 0.1f, 9999, 8, 3},
                        {706, &p.Angle, -360, 360, 8, 3},
                        {707, &p.Value4, 0, 9999, 8, 3},
                        {708, &p.Value5, 0, 9999, 8, 3},
                        {709, &smooth, 0, 1, 5, 0}});
      p.Flag = std::nearbyint(smooth) >= 1 ? 1 : 0;
      return;
    }
    SharedChoice(item, run, p.Profile, p.EndShape, p.LowerLimit);
  };
  kind.Accept = [&p](TConstructionRun&) { return ProfileChosen(p.Profile); };
  kind.Kernel = [&p](TReliefRaster& raster, TConstructionRun& run) {
    LatticeRaster(raster, p.Flag, p.Profile, p.EndShape, p.Value2, p.Angle, p.Value4, p.Value5,
                  p.LowerLimit, run.Show ? 1 : 0);
  };
  kind.Write = [&p] { WriteLatticeProperties(kSelectionFile, p); };
  return kind;
}

TConstructionKind BrickKind(TBrickProps& p) {
  TConstructionKind kind;
  kind.Row = FindReliefKind(kKindBrick);
  kind.Title = GetText(137, -39);
  kind.Shape = kShapeClosed;
  kind.Op12Mode = 0;
  kind.Mode = &p.Mode;
  kind.ProfileName = &p.Profile;
  kind.ResolveProfile = [](std::string& name) { ResolveTextureProfile(name, kBrickStandard); };
  kind.Read = [&p](int32_t n) {
    ReadTexture(p, n, ReadBrickProperties, kBrickStandard);
    // A new wall is cut into the relief; a record without the value adds.
    if (n <= 0) p.Mode = 5;
    HoldBrick(p);
  };
  kind.Entries = [&p](TMenuRec& menu, const TConstructionRun&) {
    menu.Items[1] = GetText(2326, -39);
    menu.Icons[1] = "RelMauerWerk";
    SharedEntries(menu, p.EndShape, p.LowerLimit);
    return 4;
  };
  kind.Choose = [&p](int32_t item, TConstructionRun& run) {
    if (item == 1) {
      RunTextureDialog(137, "RelMauerBild",
                       {{905, &p.Value2, 0.1f, 9999, 8, 3},
                        {906, &p.Value3, 0.1f, 9999, 8, 3},
                        {706, &p.Angle, -360, 360, 8, 3}});
      return;
    }
    SharedChoice(item, run, p.Profile, p.EndShape, p.LowerLimit);
  };
  kind.Accept = [&p](TConstructionRun&) { return ProfileChosen(p.Profile); };
  kind.Kernel = [&p](TReliefRaster& raster, TConstructionRun& run) {
    BrickworkRaster(raster, p.Profile, p.EndShape, p.Value2, p.Value3, p.Angle, p.LowerLimit,
                    run.Show ? 1 : 0);
  };
  kind.Write = [&p] { WriteBrickProperties(kSelectionFile, p); };
  return kind;
}

// The pattern swept with the profile and clipped to the contours.
template <typename WritePattern>
void SweepPattern(TReliefRaster& raster, const std::string& profile, uint8_t roundEnds,
                  float base, uint8_t show, WritePattern&& writePattern) {
  // Checked before anything is written, so a missing profile leaves the pattern file alone.
  if (!FileExists(profile)) {
    PendingErrorCode = 1;
    return;
  }
  std::vector<TElementRec> records;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  // A false result means the writer has already shown its error and set PendingErrorCode.
  if (!writePattern(box)) return;
  // Nothing raised from a torn profile; the copy showed its write error.
  if (!CopyElementFile(profile, kProfilePreviewFile, kCopyOverwrite, 0)) {
    PendingErrorCode = 1;
    return;
  }
  int32_t row = 0;
  // The sweep gets the pattern file but no profile name, so the profile has to be copied into
  // place before this call.
  SweepProfileFileStream(kSelectionProfileWork, roundEnds, show, box, raster, row, 0, base);
  // Clipping uses the box of the contours, not the enlarged one of the pattern, and is skipped
  // when the sweep left an error pending.
  if (PendingErrorCode == 0)
    ScanFillContour(raster, row, records, count, box, kEmptyCell, false, show != 0);
}

}  // namespace

// Replaces the box by the bounds of its corners turned by -angle about its centre. A pattern
// filling these bounds still covers the old box after being turned by +angle. Example: 100 by 40
// at 90 degrees becomes 40 by 100, and the centre stays where it was.
void RotatedBoxBounds(TBoxRec& box, float angle) {
  const double a = -double(angle) * std::numbers::pi / 180;
  const double cx = (double(box.Min.X) + box.Max.X) / 2, cy = (double(box.Min.Y) + box.Max.Y) / 2;
  const double xs[4] = {box.Min.X, box.Max.X, box.Max.X, box.Min.X};
  const double ys[4] = {box.Min.Y, box.Min.Y, box.Max.Y, box.Max.Y};
  double x0 = 1e30, x1 = -1e30, y0 = 1e30, y1 = -1e30;
  for (int i = 0; i < 4; ++i) {
    const double dx = xs[i] - cx, dy = ys[i] - cy;
    const double x = cx + dx * std::cos(a) - dy * std::sin(a);
    const double y = cy + dx * std::sin(a) + dy * std::cos(a);
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  box.Min.X = float(x0);
  box.Min.Y = float(y0);
  box.Max.X = float(x1);
  box.Max.Y = float(y1);
}

// Turns the records about centre by an angle in radians, block by block through a temporary file.
// Only X and Y of move and draw records change; heights and other records pass through as they
// are.
void RotatePatternFile(const std::string& file, PointXY centre, double angle) {
  const std::string turned = file + ".$$$";
  TFileVar in, out;
  Assign(in, file);
  ResetFileQuiet(in, kElementRecSize, 0);
  if (!in.IsOpen()) return;
  Assign(out, turned);
  RewriteFileQuiet(out, kElementRecSize);
  if (!out.IsOpen()) {
    CloseFileQuiet(in);
    return;
  }
  std::vector<TElementRec> block(static_cast<size_t>(kPatternBlock));
  bool whole = true;
  for (;;) {
    uint32_t got = 0, put = 0;
    BlockReadQuiet(in, block.data(), uint32_t(kPatternBlock), got);
    if (got == 0) break;
    for (uint32_t i = 0; i < got; ++i) {
      TElementRec& r = block[i];
      if (r.Op != kOpDraw && r.Op != kOpMove && r.Op != kOpDraw3D && r.Op != kOpMove3D) continue;
      const double dx = double(r.X) - centre.X, dy = double(r.Y) - centre.Y;
      const double radius = std::sqrt(dx * dx + dy * dy);
      double direction;
      // Avoids the division by zero straight above or below the centre.
      if (dx == 0)
        direction = dy >= 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
      else
        direction = std::atan(dy / dx) + (dx < 0 ? std::numbers::pi : 0.0);
      r.X = float(centre.X + radius * std::cos(direction + angle));
      r.Y = float(centre.Y + radius * std::sin(direction + angle));
    }
    BlockWriteQuiet(out, block.data(), got, put);
    // A short write gives up the temporary copy, so a partly turned pattern never takes the file's
    // name.
    if (put != got) {
      whole = false;
      break;
    }
    if (got < uint32_t(kPatternBlock)) break;
  }
  CloseFileQuiet(in);
  CloseFileQuiet(out);
  if (whole)
    RenameFileQuiet(turned, file);
  else
    DeleteFileQuiet(turned);
}

bool WriteLatticePattern(const std::string& file, TBoxRec box, uint8_t smooth, float pitch,
                         float angle, float crossingHeight, float plateauWidth) {
  // Both loops below advance by p, so a pitch of 0 would never reach the far edge. Callers of
  // ComputeLattice do not pass through HoldLattice, hence the limit here as well.
  const double p = pitch < kLeast ? kLeast : pitch;
  double w = plateauWidth;
  // The box grows by the full plateau width on each side, before the width is limited to the pitch
  // and before the turned bounds are taken.
  box.Min.X = float(box.Min.X - w);
  box.Min.Y = float(box.Min.Y - w);
  box.Max.X = float(box.Max.X + w);
  box.Max.Y = float(box.Max.Y + w);
  if (angle != 0) RotatedBoxBounds(box, angle);
  // Wider plateaus would overlap along the strand. At w = p the far edge of one meets the near
  // edge of the next, and the slope between them becomes a vertical step.
  if (w > p) w = p;
  const bool s = smooth == 1;
  const double x1 = box.Min.X, y1 = box.Min.Y, x2 = box.Max.X, y2 = box.Max.Y;
  TPatternWriter out(file);
  int32_t k = 1;
  // Row k lies at y2 - k * p. Computing it from the index instead of subtracting p repeatedly
  // keeps rounding errors from adding up.
  for (double y = y2 - p; y > y1; y = y2 - (k + 1) * p, ++k)
    WriteStrand(out, true, y, x1, x2, p, w, crossingHeight, k, s);
  int32_t m = 1;
  // The parity m + 1 makes the weave: where row k meets column m, the row is high when k + m is
  // even and the column when k + m is odd. At row 1, column 1 the row runs at crossingHeight and
  // the column at 0. Using m here would lift both at the same crossings.
  for (double x = x1 + p; x < x2; x = x1 + (m + 1) * p, ++m)
    WriteStrand(out, false, x, -y2, -y1, p, w, crossingHeight, m + 1, s);
  // Up to 5000 records may still be in the buffer, and the rotation reads the file, so this has to
  // come first.
  out.Flush();
  if (!out.Whole()) return false;
  // The enlarged box has the same centre as the contour box, so either gives the right pivot.
  if (angle != 0)
    RotatePatternFile(file, BoxCentre(box), double(angle) * std::numbers::pi / 180);
  return true;
}

// Each course draws its horizontal joint at the top and then its vertical joints, one course
// height downwards. All lines lie at height 0; the relief comes from the swept profile alone.
bool WriteBrickPattern(const std::string& file, TBoxRec box, float brickLength,
                       float courseHeight, float angle) {
  const double L = brickLength < kLeast ? kLeast : brickLength;
  const double h = courseHeight < kLeast ? kLeast : courseHeight;
  if (angle != 0) RotatedBoxBounds(box, angle);
  const double x1 = box.Min.X, y1 = box.Min.Y, x2 = box.Max.X, y2 = box.Max.Y;
  TPatternWriter out(file);
  int32_t course = 0;
  for (double t = y2; t >= y1; ++course, t = y2 - course * h) {
    out.Add(kOpMove, x1, t, 0);
    out.Add(kOpDraw, x2, t, 0);
    // Odd courses start half a brick further in. With x1 = 0, x2 = 50 and L = 20 the joints stand
    // at 0, 20, 40 in course 0 and at 10, 30, 50 in course 1.
    const double first = course % 2 == 1 ? x1 + L / 2 : x1;
    for (int32_t i = 0;; ++i) {
      const double x = first + i * L;
      // The first joint of a course is drawn even when half a brick already reaches past x2.
      if (i > 0 && x > x2) break;
      out.Add(kOpMove, x, t, 0);
      out.Add(kOpDraw, x, t - h, 0);
    }
  }
  out.Flush();
  if (!out.Whole()) return false;
  if (angle != 0)
    RotatePatternFile(file, BoxCentre(box), double(angle) * std::numbers::pi / 180);
  return true;
}

void LatticeRaster(TReliefRaster& raster, uint8_t smooth, const std::string& profile,
                   uint8_t roundEnds, float pitch, float angle, float crossingHeight,
                   float plateauWidth, float base, uint8_t show) {
  // The pattern function takes the box by value, so enlarging it there leaves the box used for
  // sweeping and clipping untouched.
  SweepPattern(raster, profile, roundEnds, base, show, [&](const TPointBoxRec& box) {
    return WriteLatticePattern(kSelectionProfileWork, box, smooth, pitch, angle, crossingHeight,
                               plateauWidth);
  });
}

void BrickworkRaster(TReliefRaster& raster, const std::string& profile, uint8_t roundEnds,
                     float brickLength, float courseHeight, float angle, float base,
                     uint8_t show) {
  SweepPattern(raster, profile, roundEnds, base, show, [&](const TPointBoxRec& box) {
    return WriteBrickPattern(kSelectionProfileWork, box, brickLength, courseHeight, angle);
  });
}

void ComputeLattice(uint8_t smooth, const std::string& profile, uint8_t roundEnds, float pitch,
                    float angle, float crossingHeight, float plateauWidth, float base,
                    uint8_t mode, uint8_t show) {
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  if (PendingErrorCode == 0)
    LatticeRaster(raster, smooth, profile, roundEnds, pitch, angle, crossingHeight, plateauWidth,
                  base, show);
  // Runs after a failure too, to close what ReliefRasterCreate began with keep.
  ReliefRasterFinish(raster, keep, mode);
}

void ComputeBrickwork(const std::string& profile, uint8_t roundEnds, uint8_t mode,
                      float brickLength, float courseHeight, float angle, float base,
                      uint8_t show) {
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  if (PendingErrorCode == 0)
    BrickworkRaster(raster, profile, roundEnds, brickLength, courseHeight, angle, base, show);
  ReliefRasterFinish(raster, keep, mode);
}

void LatticeCommand(uint8_t isNew) {
  // The record lives in this frame for the whole run, as the kind only refers to it.
  TLatticeProps p;
  RunConstructionCommand(LatticeKind(p), isNew);
}

void BrickworkCommand(uint8_t isNew) {
  TBrickProps p;
  RunConstructionCommand(BrickKind(p), isNew);
}

// Uses the same kind as the command, so a change in LatticeKind affects both new objects and
// recomputes.
void RecomputeLattice(int32_t n) {
  TLatticeProps p;
  RunRecomputeFrame(LatticeKind(p), n);
}

void RecomputeBrickwork(int32_t n) {
  TBrickProps p;
  RunRecomputeFrame(BrickKind(p), n);
}

}  // namespace zarn
