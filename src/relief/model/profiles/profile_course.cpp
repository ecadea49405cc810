/*
 * Turns a profile curve held in a work file into a series of tool passes, and runs the dialog in
 * which tool, step and mode are set for it. Each refresh of the preview checks the course and, if
 * it has no error, offsets it by the ball radius, clips the result, resamples it, places passes at
 * equal distances along it and writes them to kPassFile. The stages hand data on through fixed
 * work files, so they depend on their order and on one run at a time. The dialog keeps the result
 * code of the last preview and consults it when the user accepts.
 */
#include "relief/model/profiles/profile_course.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <optional>

#include "drawing/clip_window.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/correction_settings.h"
#include "geometry/offset_contours.h"
#include "geometry/offset_preparation.h"
#include "geometry/tool_radius_correction.h"
#include "machining/tool_list.h"
#include "machining/tool_picture.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "machining/vector_optimisation.h"
#include "relief/model/profiles/polyline_editor.h"
#include "relief/model/profiles/preview_fit.h"
#include "relief/model/profiles/profile_curve_dialog.h"
#include "ui/dialog_frames.h"
#include "ui/file_previews.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

constexpr int16_t kButtonFill = 260;

constexpr int16_t kBlack = 274;
constexpr int16_t kWhite = 15;
constexpr int16_t kGreyValue = 260;
constexpr int16_t kAxisColour = 9;
constexpr int16_t kPassColour = 12;
constexpr int16_t kCourseColour = 13;
// Work files of one offset run: the closed contour goes to kClosedProfileFile, its offset to
// kOffsetFile and the clipped tool path to kToolPathFile. Each run overwrites them.
constexpr const char* kToolPathFile = "VekAR1.TMP";
constexpr const char* kClosedProfileFile = "VekAR10.TMP";
constexpr const char* kOffsetFile = "VekAR3.TMP";
// BuildProfilePasses divides the X span by 4999, one less than this, so that the grid fits the
// buffer; change the two together.
constexpr int32_t kResampleRecords = 5000;
constexpr int16_t kTextNotAtOrigin = 1813;
constexpr int16_t kTextMoveToOrigin = 5350;

// Returns at most max records. A missing file or one that cannot be opened gives an empty vector,
// so callers test the size and not an error code. The vector is sized to max before reading and
// cut to the count read, so a large max costs memory even for a small file.
std::vector<TElementRec> ReadRecords(const std::string& name, uint32_t max) {
  std::vector<TElementRec> records;
  if (!FileExistsQuiet(name)) return records;
  TFileVar f;
  Assign(f, name);
  // FileMode is global: it is 0 for this Reset alone and goes back to 2 before any early return,
  // so that later opens are not affected.
  FileMode = 0;
  Reset(f, kElementRecSize, 0);
  FileMode = 2;
  if (!f.IsOpen()) return records;
  records.resize(max);
  uint32_t got = 0;
  BlockRdL(f, records.data(), max, got);
  Close(f);
  records.resize(got);
  return records;
}

// Writes the first n records, so n must not exceed records.size(). With n = 0 the file is still
// rewritten and left empty.
void WriteRecords(const std::string& name, const std::vector<TElementRec>& records, size_t n) {
  TFileVar f;
  Assign(f, name);
  Rewrite(f, kElementRecSize);
  if (!f.IsOpen()) return;
  uint32_t written = 0;
  if (n > 0) BlockWrL(f, records.data(), uint32_t(n), written);
  Close(f);
}

bool IsDrawOp(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

// The box grown to take the point (the record is packed: values, no references).
void WidenBox(TBoxRec& box, float x, float y) {
  if (x < box.Min.X) box.Min.X = x;
  if (y < box.Min.Y) box.Min.Y = y;
  if (x > box.Max.X) box.Max.X = x;
  if (y > box.Max.Y) box.Max.Y = y;
}

}  // namespace

// The values occupy bytes 30 to 51 of the section and are copied byte by byte because those
// offsets suit no aligned struct. Everything but Pairs is forced into the range its dialog field
// accepts.
void ReadCourseValues(TCourseValues& v) {
  uint8_t s[kCorrectionSectionSize]{};
  ReadSection(kCorrectionSection, s, sizeof s);
  std::memcpy(&v.Step, s + 30, 4);
  std::memcpy(&v.Tool, s + 34, 4);
  std::memcpy(&v.Mode, s + 38, 4);
  std::memcpy(&v.Width, s + 42, 4);
  std::memcpy(v.Pairs, s + 46, 6);
  // std::clamp passes a NaN through, as both its comparisons are false, so non-finite values have
  // to be replaced first.
  if (!std::isfinite(v.Step)) v.Step = 0.01f;
  if (!std::isfinite(v.Width)) v.Width = 0.01f;
  v.Step = std::clamp(v.Step, 0.01f, 99.999f);
  v.Width = std::clamp(v.Width, 0.01f, 99.999f);
  v.Tool = std::clamp(v.Tool, 0, 199);
  v.Mode = std::clamp(v.Mode, 0, 7);
}

void WriteCourseValues(const TCourseValues& v) {
  uint8_t s[kCorrectionSectionSize]{};
  // The section is read before it is written so that the bytes outside 30 to 51, which belong to
  // other settings, keep their values.
  ReadSection(kCorrectionSection, s, sizeof s);
  std::memcpy(s + 30, &v.Step, 4);
  std::memcpy(s + 34, &v.Tool, 4);
  std::memcpy(s + 38, &v.Mode, 4);
  std::memcpy(s + 42, &v.Width, 4);
  std::memcpy(s + 46, v.Pairs, 6);
  WriteSection(kCorrectionSection, s, sizeof s);
}

// Finds the first move, takes its X as startX and follows the draws after it, stopping at the
// first error. Points are compared with the start and not with their predecessor: from X = 0, the
// sequence 5, 3, 8 passes, while -0.1 gives kCourseGoesLeft. A second move anywhere later gives
// kCourseTwoContours.
void CheckProfileCourse(int16_t& errorCode, TBoxRec& box, float& startX) {
  errorCode = 0;
  // The box starts inside out, so the first point taken sets both corners. If no point is taken it
  // stays that way.
  box.Min = {1, 10000, 10000};
  box.Max = {5, -10000, -10000};
  startX = 0;
  const std::vector<TElementRec> r = ReadRecords(kCourseFile, kCourseRecords);
  // A completely filled buffer is treated as a course that is too long. The check still goes on
  // with the records that were read.
  if (r.size() == size_t(kCourseRecords)) ShowError(27);
  size_t i = 0;
  while (i < r.size() && r[i].Op != kOpMove) ++i;
  // A move that is the last record counts as empty too, since nothing can be drawn from it.
  if (i >= r.size() || i + 1 >= r.size()) {
    errorCode = kCourseEmpty;
    return;
  }
  startX = r[i].X;
  if (!(std::isfinite(r[i].X) && std::isfinite(r[i].Y))) {
    errorCode = kCourseGoesLeft;
    return;
  }
  auto take = [&](const TElementRec& p) { WidenBox(box, p.X, p.Y); };
  take(r[i]);
  for (++i; i < r.size() && errorCode == 0; ++i) {
    if (IsDrawOp(r[i].Op) && !(std::isfinite(r[i].X) && std::isfinite(r[i].Y))) {
      errorCode = kCourseGoesLeft;  // a damaged point cannot be part of a course
    } else if (IsDrawOp(r[i].Op)) {
      if (r[i].X < startX) errorCode = kCourseGoesLeft;
      take(r[i]);
    } else if (r[i].Op == kOpMove) {
      errorCode = kCourseTwoContours;
    }
  }
}

// Tells whether a drawn point lies more than 0.002 above the first point: with a first Y of 1, a
// point at 1.001 is still flat and one at 1.003 rises. Later moves are ignored. The file is read
// in blocks, so its length is not limited by kCourseRecords.
bool ProfileFileRises(const std::string& name) {
  if (!FileExistsQuiet(name)) return false;
  TFileVar f;
  Assign(f, name);
  FileMode = 0;
  Reset(f, kElementRecSize, 0);
  FileMode = 2;
  if (!f.IsOpen()) return false;
  std::vector<TElementRec> block(kCourseRecords);
  bool haveFirst = false, rises = false;
  float threshold = 0;
  for (;;) {
    uint32_t got = 0;
    BlockRdL(f, block.data(), kCourseRecords, got);
    for (uint32_t i = 0; i < got && !rises; ++i) {
      const TElementRec& p = block[i];
      if (!haveFirst) {
        if (IsDrawOp(p.Op) || p.Op == kOpMove) {
          haveFirst = true;
          threshold = p.Y + 0.002f;
        }
      } else if (IsDrawOp(p.Op) && p.Y > threshold) {
        rises = true;
      }
    }
    // A short block marks the end of the file. If the length is an exact multiple of the block,
    // the next read returns 0 records and ends the loop.
    if (rises || got < uint32_t(kCourseRecords)) break;
  }
  Close(f);
  return rises;
}

// Builds the path at distance r from the profile. The open profile is closed into a contour by an
// edge below and to both sides, that contour is offset, and the clip window then keeps the part
// belonging to the profile. With r of 0 or less the path is the profile itself.
void OffsetProfileByTool(const std::string& source, const std::string& destination,
                         bool extendLeft, float r) {
  if (r <= 0) {
    // No path from a torn copy; the copy showed its write error.
    if (!CopyElementFile(source, destination, kCopyOverwrite, 0)) CreateEmptyFile(destination);
    return;
  }
  const std::vector<TElementRec> src = ReadRecords(source, 200000);
  // The box of the drawn points, the first of them, the rightmost one and
  // whether one lies above the first.
  TBoxRec box{{1, 10000, 10000}, {5, -10000, -10000}};
  TElementRec first{}, right{};
  bool haveFirst = false, above = false;
  auto take = [&](const TElementRec& p) {
    WidenBox(box, p.X, p.Y);
    if (!haveFirst) {
      first = p;
      right = p;
      haveFirst = true;
    } else {
      // The comparison is strict, so of several points with the same largest X the earliest stays.
      if (p.X > right.X) right = p;
      if (p.Y > first.Y) above = true;
    }
  };
  for (size_t i = 0; i < src.size(); ++i) {
    const bool drawn = IsDrawOp(src[i].Op);
    // A move counts only when a draw follows it; a stray move would otherwise stretch the box and
    // with it the contour and the clip window.
    if (src[i].Op == kOpMove && i + 1 < src.size() && IsDrawOp(src[i + 1].Op)) take(src[i]);
    if (drawn) take(src[i]);
  }
  std::vector<TElementRec> contour;
  // For r = 2 and a profile from (0,0) to (10,5) the contour runs (-2,-2), (-2,0), (0,0), the
  // profile up to (10,5), (12,5), (12,-2) and back to (-2,-2). The added edges lie r outside the
  // box.
  contour.push_back({kOpMove, box.Min.X - r, box.Min.Y - r, 0});
  contour.push_back({kOpDraw, first.X - r, first.Y, 0});
  for (size_t i = 0; i < src.size(); ++i) {
    TElementRec p = src[i];
    // The leading move becomes a draw so that the profile joins the lead-in just added instead of
    // starting a contour of its own.
    if (i == 0) p.Op = kOpDraw;
    contour.push_back(p);
  }
  contour.push_back({kOpDraw, right.X + r, right.Y, 0});
  contour.push_back({kOpDraw, box.Max.X + r, box.Min.Y - r, 0});
  contour.push_back({kOpDraw, box.Min.X - r, box.Min.Y - r, 0});
  WriteRecords(kClosedProfileFile, contour, contour.size());

  const float tolerance = OffsetTolerance(WorkArea, r);
  // The code is preset so that a positive value afterwards can only come from the preparation, and
  // the offset is then left out.
  PendingErrorCode = -2;
  PrepareContourOffset(kClosedProfileFile, 0, tolerance, 0.3490658f, float(std::numbers::pi));
  // Emptied before the test, so that after a failed preparation the clipping finds no path from an
  // earlier run.
  CreateEmptyFile(kOffsetFile);
  if (PendingErrorCode <= 0)
    OffsetContours(kClosedProfileFile, kOffsetFile, 0, tolerance, r, 0, 1, -1, 1);
  // The window drops the offsets of the added edges. In the example above it spans X 0 to 12 and Y
  // 2 to 7; with extendLeft, and a point above the first one, it begins at -2.
  const float left = (extendLeft && above) ? box.Min.X - r : box.Min.X;
  ClipToWindow(kOffsetFile, destination, false, left, box.Min.Y + r, box.Max.X + r,
               box.Max.Y + r, 0, 0);
}

// Makes the path start exactly at X = 0 by interpolating on the segment that crosses it. For
// (-3,1), (-1,2), (1,4) it leaves (0,3), (1,4) and n = 2. A path that starts at X >= 0 or stays
// entirely below 0 is not changed. The vector keeps its size, so only n tells the valid length,
// and n must not exceed that size on entry.
void CutPathAtZero(std::vector<TElementRec>& p, int32_t& n) {
  int32_t i = 0;
  while (i < n && p[size_t(i)].X < 0) ++i;
  if (!(i > 0 && i < n)) return;
  if (i > 1) {
    // The point before the first at X >= 0 and everything after it.
    std::copy(p.begin() + (i - 1), p.begin() + n, p.begin());
    n = n - i + 1;
  }
  const TElementRec a = p[0], b = p[1];
  const float dx = b.X - a.X;
  const float y = dx != 0 ? a.Y + (0 - a.X) * (b.Y - a.Y) / dx : b.Y;
  p[0].X = 0;
  p[0].Y = y;
}

// Fills passes with a leading move and then one draw per pass: X is the position and Y the depth
// below top. The result is the record count, so 1 means no pass. path is changed in modes 3 and 7,
// where it is cut at zero.
int32_t BuildProfilePasses(std::vector<TElementRec>& path, int32_t n, int32_t mode, float step,
                           float radius, float top, bool rises, std::vector<TElementRec>& passes,
                           const TPassDrawer& draw) {
  passes.clear();
  passes.push_back({kOpMove, 0, 0, 0});
  n = std::min<int32_t>(n, int32_t(path.size()));
  if (mode == 3 || mode == 7) CutPathAtZero(path, n);
  // Written as !(step > 0) to reject NaN as well; a step that does not advance would keep the pass
  // loop below from ending.
  if (n < 1 || !(step > 0)) return int32_t(passes.size());
  float minX = path[0].X, maxX = path[0].X;
  for (int32_t k = 0; k < n; ++k) {
    const float x = path[size_t(k)].X;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
  }
  // The grid is 0.01 unless the span is too long for the buffer: a span of 20 keeps 0.01, one of
  // 100 gives about 0.02.
  const double g = std::max((double(maxX) - minX) / 4999.0, 0.01);

  // Resampling at the X grid; a path that goes back in X and forward again
  // stops filling at the buffer's end.
  std::vector<TElementRec> res(kResampleRecords, TElementRec{kOpMove, 0, 0, 0});
  int32_t filled = 1;
  res[0] = path[0];
  TElementRec q = path[0];
  for (int32_t k = 1; k < n && filled < kResampleRecords; ++k) {
    const TElementRec& p = path[size_t(k)];
    // A segment that is vertical or runs back in X adds no samples, but q still moves on below, so
    // the next segment starts from its real start point.
    if (p.X > q.X) {
      const double len = std::max(std::hypot(double(p.X) - q.X, double(p.Y) - q.Y), 0.0001);
      const double from = double(q.X) - minX, to = double(p.X) - minX;
      // Begins with the first grid multiple beyond the segment's start: with g = 0.01 and from =
      // 0.025 that is m = 3. The small allowance keeps a multiple that falls on the segment's end
      // from being lost to rounding.
      for (double m = std::floor(from / g) + 1; m * g <= to + 1e-12 && filled < kResampleRecords;
           m += 1) {
        const double x = m * g;
        if (!(x > from)) continue;
        const double t = x - from;
        res[size_t(filled++)] = TElementRec{kOpDraw, float(q.X + (p.X - q.X) * t / len),
                                            float(q.Y + (p.Y - q.Y) * t / len), 0};
      }
    }
    q = p;
  }

  // Passes along the resampled path from its first point on.
  double position = rises ? 0.0 : double(step);
  double walked = 0;
  for (int32_t k = 1; k < filled; ++k) {
    const TElementRec& a = res[size_t(k - 1)];
    const TElementRec& b = res[size_t(k)];
    const double len = std::max(std::hypot(double(b.X) - a.X, double(b.Y) - a.Y), 0.0001);
    // position and walked both count from the start of the path, so what is left of a step carries
    // over. With step 1 and pieces 0.6 long, the pass at distance 1 falls in the second piece at t
    // = 0.4 / 0.6. A long piece can take several passes.
    while (position <= walked + len) {
      const double t = (position - walked) / len;
      const float x = float(a.X + (b.X - a.X) * t);
      const float y = float(a.Y + (b.Y - a.Y) * t);
      if (draw) draw(x, y);
      // The path lies a radius higher than the profile, so the radius is added back to get a
      // depth. With top 5 and radius 2, a path height of 7 gives depth 0 and a height of 2 gives
      // depth 5. draw gets the path height, not this depth.
      passes.push_back({kOpDraw, x, top + radius - y, 0});
      position += step;
    }
    walked += len;
  }
  return int32_t(passes.size());
}

// Runs the whole chain from the course to kPassFile and draws it when area is given; with a null
// area the files are still made. On an error code kPassFile is not rewritten and v.Width is not
// touched.
int16_t PreviewProfilePasses(TCourseValues& v, float ballRadius, const TButtonRec* area,
                             int16_t textRight, int16_t textTop) {
  int16_t code = 0;
  TBoxRec box{};
  float startX = 0;
  CheckProfileCourse(code, box, startX);
  // Tested only for a course that is otherwise valid, because the box of a faulty one may be
  // incomplete or still inside out.
  if (code == 0 && (std::fabs(box.Min.X) > 0.001f || std::fabs(box.Min.Y) > 0.001f)) {
    ShowWarning(GetText(kTextNotAtOrigin, -39) + "\r\n" + GetText(kTextMoveToOrigin, -39));
    code = kCourseNotAtOrigin;
  }
  const float dx = box.Max.X - box.Min.X, dy = box.Max.Y - box.Min.Y;
  const float r = std::max(ballRadius, 0.0f);
  if (area != nullptr) FillBarRGB(area->X1, area->Y1, area->X2, area->Y2, 0x00FFFFFF);
  if (code == 0) {
    const bool rises = ProfileFileRises(kCourseFile);
    OffsetProfileByTool(kCourseFile, kToolPathFile, v.Mode == 2 || v.Mode == 6, r);
    // The drawing goes through a viewport on the area: (0, 0) is its corner.
    TPixelFit fit;
    std::optional<PreviewBoxViewport> viewport;
    if (area != nullptr) {
      const double left = box.Min.X - 2 * r, bottom = box.Min.Y - 0.1 * dy;
      // Keeps the height of the box above zero when profile and radius are both flat.
      const double top = std::max(double(box.Max.Y) + r, bottom + 0.001);
      fit = FitBoxToPixels(left, bottom, std::max(double(box.Max.X), left + 1e-6), top, 0, 0,
                           area->X2 - area->X1, area->Y2 - area->Y1, 0);
      viewport.emplace(TButtonRec{1, int16_t(area->X1 - 1), int16_t(area->Y1 - 1),
                                  int16_t(area->X2 + 1), int16_t(area->Y2 + 1)});
    }
    std::vector<TElementRec> path = ReadRecords(kToolPathFile, kCourseRecords);
    // Starts with the bare move, so kPassFile has its leading record even when the tool path came
    // out empty.
    std::vector<TElementRec> passes{{kOpMove, 0, 0, 0}};
    if (!path.empty()) {
      TPassDrawer draw;
      if (area != nullptr) {
        // A stroke as wide as the tool from the top of the preview down to the pass.
        const int32_t width = std::max<int32_t>(1, int32_t(std::lround(2 * r * fit.Scale)));
        // fit is captured by reference, which holds because draw is used only inside this block.
        // The line width goes back to 1 since the line style outlasts the call.
        draw = [&fit, width](float x, float y) {
          SetColor(kPassColour);
          SetLineStyle(0, 0, width);
          DrawLine(fit.X(x), 0, fit.X(x), fit.Y(y));
          SetLineStyle(0, 0, 1);
        };
      }
      BuildProfilePasses(path, int32_t(path.size()), v.Mode, v.Step, r, box.Max.Y, rises, passes,
                         draw);
    }
    WriteRecords(kPassFile, passes, passes.size());
    if (area != nullptr) {
      if (passes.size() > 1) {
        SetColor(kAxisColour);
        DrawLine(fit.X(box.Min.X - 20), fit.Y(box.Max.Y), fit.X(box.Max.X + 20), fit.Y(box.Max.Y));
        DrawLine(fit.X(startX), fit.Y(box.Min.Y - 20), fit.X(startX), fit.Y(box.Max.Y + 20));
        SetColor(kPassColour);
        // These thin lines end at box.Max.Y minus the stored depth, which is the path height less
        // the radius, so they reach r below the wide strokes drawn earlier.
        for (size_t i = 1; i < passes.size(); ++i)
          DrawLine(fit.X(passes[i].X), fit.Y(box.Max.Y + 20), fit.X(passes[i].X),
                   fit.Y(box.Max.Y - passes[i].Y));
      }
      const std::vector<TElementRec> course = ReadRecords(kCourseFile, kCourseRecords);
      SetColor(kCourseColour);
      for (size_t i = 1; i < course.size(); ++i)
        if (IsDrawOp(course[i].Op))
          DrawLine(fit.X(course[i - 1].X), fit.Y(course[i - 1].Y), fit.X(course[i].X),
                   fit.Y(course[i].Y));
    }
  }
  if (area != nullptr) {
    std::string a, b;
    RealToText(0, 3, a, dx);
    RealToText(0, 3, b, dy);
    std::string text = "dx=" + a + " dy=" + b;
    if (text.size() > 30) text.resize(30);
    SetColor(kBlack);
    SetTransparentText(true);
    OutTextArial(textRight - TextWidthArial(text), textTop, text);
  }
  // Width follows the profile, so each successful preview replaces a typed value with the X
  // extent, limited to the range of the field.
  if (code == 0) v.Width = std::clamp(dx, 0.01f, 99.999f);
  return code;
}

// Menu items count from 1 and modes from 0, so mode 5 is item 6 with text 1368. A selection
// outside 1 to 8 leaves mode as it was.
void ChooseCourseMode(int32_t& mode) {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = 416;
  menu.Y = 0;
  menu.Title = GetText(687, -39);
  for (int i = 0; i < 8; ++i) {
    menu.Items[size_t(i + 1)] = GetText(int16_t(1363 + i), -39) + " [" + std::to_string(i) + "]";
    menu.Colours[size_t(i + 1)] = i == mode ? 1 : 2;
  }
  RunMenu(menu);
  if (menu.Selected >= 1 && menu.Selected <= 8) mode = menu.Selected - 1;
}

// The name starts as the palette's own file. If another name comes back, that file is converted
// into the course; if it is unchanged, the palette's points are copied, provided there is more
// than one record. An empty name leaves the course alone.
void OpenProfileCourse() {
  std::string name = kShapeFile;
  ProfileCurveChooser(name, 255, TWindowRec{}, 3);
  if (!name.empty() && name != kShapeFile)
    ConvertProfileFile(name, kCourseFile);
  else if (name == kShapeFile && ProfileWorkFileRecords(kShapeFile) > 1 &&
           !CopyElementFile(kShapeFile, kCourseFile, kCopyOverwrite, 0))
    CreateEmptyFile(kCourseFile);  // no half course to go on with; the error was shown
}

// --- The dialog --------------------------------------------------------------------------

namespace {

struct TCourseDialog {
  TWindowRec Window;
  TCourseValues Values;
  int32_t Variant = 0;
  int16_t Column = 0, Row = 0;  // text column and the row r
  TButtonRec Title, Cancel, Ok, Picture, Preview, Parameter, Open;
  TToolRec Tool{};
  // Result of the last preview; accepting the dialog depends on it.
  int16_t Code = 0;
  // 1 is the tool and 2 the step. From 3 on it is mode and width in variant 0, or Pairs[Field - 3]
  // in variant 1. 0 and -1 stand for the Open and Parameter buttons.
  int Field = 1;
};

int16_t FieldRow(const TCourseDialog& d, int field) {
  if (field <= 2) return int16_t(d.Row + 12 + field);
  if (d.Variant == 0) return int16_t(d.Row + 12 + field);
  // In variant 1 two fields share a row: 3 and 4 are on Row + 15, 5 and 6 on the next. FieldColumn
  // puts the first of each pair on the left.
  return int16_t(d.Row + 15 + (field - 3) / 2);
}
int16_t FieldColumn(const TCourseDialog& d, int field) {
  if (d.Variant == 1 && field >= 3 && (field - 3) % 2 == 0) return int16_t(d.Column + 25);
  return int16_t(d.Column + 42);
}
int LastField(const TCourseDialog& d) { return d.Variant == 0 ? 4 : 8; }

// Derives the text cells (8 by 16 pixels) and the button areas from the window position, so it has
// to run again whenever the window has moved.
void Place(TCourseDialog& d) {
  TWindowRec& w = d.Window;
  d.Column = int16_t(w.X1 / 8);
  d.Row = int16_t(w.Y1 / 16 + 1);
  d.Title = ActiveButton(w.X1, w.Y1, w.X2 - 50, w.Y1 + 22);
  d.Picture = ActiveButton(w.X1 + 6, w.Y1 + 29, w.X1 + 125, w.Y1 + 177);
  d.Preview = ActiveButton(w.X1 + 130, w.Y1 + 29, w.X2 - 9, w.Y1 + 177);
  const int32_t middle = (w.X1 + w.X2) / 2;
  d.Parameter = ActiveButton(w.X1 + 8, w.Y1 + 192, middle - 4, w.Y1 + 216);
  d.Open = ActiveButton(middle + 4, w.Y1 + 192, w.X2 - 8, w.Y1 + 216);
}

std::string ValueText(const TCourseDialog& d, int field) {
  std::string t;
  const TCourseValues& v = d.Values;
  switch (field) {
    case 1: LongToText(v.Tool, 8, t); break;
    case 2: RealToText(8, 3, t, v.Step); break;
    default:
      if (d.Variant == 0) {
        if (field == 3)
          LongToText(v.Mode, 8, t);
        else
          RealToText(8, 3, t, v.Width);
      } else {
        IntToText(v.Pairs[field - 3], 8, t);
      }
      break;
  }
  return t;
}

void DrawValues(const TCourseDialog& d) {
  for (int f = 1; f <= LastField(d); ++f) {
    int16_t colour = kBlack;
    if (d.Variant == 0 && f == 4)
      colour = (d.Values.Mode == 2 || d.Values.Mode == 3 || d.Values.Mode == 6 ||
                d.Values.Mode == 7)
                   ? kBlack
                   : kGreyValue;
    WriteTextCell(FieldColumn(d, f), FieldRow(d, f), ValueText(d, f), f == d.Field, colour,
                  kWhite);
  }
  // A mark in front of each pair shows whether its first value is zero.
  if (d.Variant == 1)
    for (int k = 0; k < 3; ++k)
      WriteTextCell(int16_t(d.Column + 11), int16_t(d.Row + 15 + k),
                    d.Values.Pairs[2 * k] == 0 ? "0" : "#", false, kBlack, kWhite);
}

// Has to follow every change of tool, step, mode or course: it reloads the tool record and
// recomputes the passes, Code and Width. The values are drawn last so that the new width appears.
void DrawToolAndPreview(TCourseDialog& d) {
  const TWindowRec& w = d.Window;
  GetToolRec(d.Tool, int16_t(d.Values.Tool));
  DrawToolPicture(d.Picture.X1, d.Picture.Y1, d.Picture.X2, 0, d.Tool, d.Picture.Y2);
  d.Code = PreviewProfilePasses(d.Values, d.Tool.BallRadius, &d.Preview, int16_t(w.X2 - 60),
                                int16_t(w.Y1 + 5));
  SetColor(kBlack);
  DrawRectOutline(d.Preview.X1 - 1, d.Preview.Y1 - 1, d.Preview.X2 + 1, d.Preview.Y2 + 1);
  DrawValues(d);
}

void DrawCourseDialog(TCourseDialog& d) {
  HideCursor();
  Place(d);
  TWindowRec& w = d.Window;
  DrawWindowPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(d.Variant == 0 ? 1371 : 1372, -39), 12);
  DrawCancelButton(int16_t(w.X2 - 26), int16_t(w.Y1 + 4), d.Cancel);
  DrawOkButton(int16_t(w.X2 - 48), int16_t(w.Y1 + 4), d.Ok);
  DrawSunkenFrame(int16_t(w.X1 + 4), int16_t(w.Y1 + 183), int16_t(w.X2 - 4), int16_t(w.Y2 - 4));
  DrawButton(GetText(1456, -39), d.Parameter, kButtonFill, kBlack, d.Field == -1);
  DrawButton(GetText(720, -39), d.Open, kButtonFill, kBlack, d.Field == 0);
  std::vector<std::pair<int16_t, int16_t>> labels = {{714, 13}, {715, 14}};
  if (d.Variant == 0) {
    labels.insert(labels.end(), {{716, 15}, {1373, 16}, {1374, 17}, {1375, 18}, {1376, 19},
                                 {1377, 20}});
  } else {
    labels.insert(labels.end(), {{752, 15}, {753, 16}, {754, 17}, {1378, 18}, {1379, 19},
                                 {1380, 20}});
  }
  SetColor(kBlack);
  SetTransparentText(true);
  for (const auto& [text, row] : labels)
    OutTextArial((d.Column + 1) * 8, (d.Row + row) * 16, GetText(text, -39));
  DrawToolAndPreview(d);
}

// Handles the current field once and reports in exit how it was left. Fields 0 and -1 are actions
// that run at once and report kExitAccept, so the main loop moves on to the next field.
void EditCourseField(TCourseDialog& d, uint8_t& exit) {
  TCourseValues& v = d.Values;
  const int16_t col = FieldColumn(d, d.Field), row = FieldRow(d, d.Field);
  switch (d.Field) {
    case 0:
      DrawButton(GetText(720, -39), d.Open, kButtonFill, kBlack, true);
      OpenProfileCourse();
      DrawToolAndPreview(d);
      exit = kExitAccept;
      DrawButton(GetText(720, -39), d.Open, kButtonFill, kBlack, false);
      break;
    case -1:
      // Stored first because the values are read back after the settings dialog; entries made so
      // far would otherwise be lost. They therefore stay stored even if this dialog is cancelled
      // later.
      WriteCourseValues(v);
      DrawButton(GetText(1456, -39), d.Parameter, kButtonFill, kBlack, true);
      EditCorrectionSettings(0, 0);
      ReadCourseValues(v);
      DrawButton(GetText(1456, -39), d.Parameter, kButtonFill, kBlack, false);
      // The main loop adds one on kExitAccept and lands on field 1. Left at -1, the field would
      // become 0 and open the profile chooser at once.
      d.Field = 0;
      exit = kExitAccept;
      break;
    case 1: {
      const int32_t old = v.Tool;
      EditLongField(v.Tool, 199, 0, col, row, exit);
      if (exit == kExitF2) {
        int16_t n = int16_t(v.Tool);
        EditToolTable(n, 199, kListPlain);
        v.Tool = n;
      }
      // After the tool table the picture is redrawn even for the same number, as the tool's data
      // may have been edited there.
      if (v.Tool != old || exit == kExitF2) DrawToolAndPreview(d);
      break;
    }
    case 2: {
      const float old = v.Step;
      EditRealField3(v.Step, col, row, 99.999f, 0.01f, exit);
      if (v.Step != old) DrawToolAndPreview(d);
      break;
    }
    default:
      if (d.Variant == 0 && d.Field == 3) {
        const int32_t old = v.Mode;
        EditLongField(v.Mode, 7, 0, col, row, exit);
        if (exit == kExitF2) ChooseCourseMode(v.Mode);
        if (v.Mode != old) DrawToolAndPreview(d);
      } else if (d.Variant == 0) {
        EditRealField3(v.Width, col, row, 99.999f, 0.01f, exit);
      } else {
        const int k = d.Field - 3;
        // The second value of each pair goes up to 100; the first goes up to 3 in the first pair
        // and up to 2 in the others.
        const int16_t max = (k % 2 == 1) ? 100 : (k == 0 ? 3 : 2);
        int16_t value = v.Pairs[k];
        EditIntField(value, max, 0, 8, col, row, exit);
        v.Pairs[k] = uint8_t(std::clamp<int16_t>(value, 0, max));
      }
      break;
  }
  DrawValues(d);
}

// A left click: true when it was used (the exit code may change).
bool TakeCourseClick(TCourseDialog& d, uint8_t& exitCode) {
  if (MouseButtonState != kButtonLeft) return false;
  const int16_t x = MouseX, y = MouseY;
  if (ButtonContains(d.Cancel, x, y)) {
    exitCode = kCourseCancelled;
  } else if (ButtonContains(d.Ok, x, y)) {
    exitCode = kCourseAccepted;
  } else if (ButtonContains(d.Open, x, y)) {
    WaitMouseRelease();
    d.Field = 0;
  } else if (ButtonContains(d.Parameter, x, y)) {
    WaitMouseRelease();
    d.Field = -1;
  } else if (ButtonContains(d.Picture, x, y)) {
    WaitMouseRelease();
    int16_t n = int16_t(d.Values.Tool);
    EditToolTable(n, 199, kListPlain);
    d.Values.Tool = n;
    DrawToolAndPreview(d);
  } else if (ButtonContains(d.Title, x, y)) {
    DragWindow(d.Window);
    DrawCourseDialog(d);
  } else {
    // The field of the row clicked.
    const int32_t rowClicked = y / 16;
    // -2 stands for no field, because 0 and -1 are taken by the buttons.
    int found = -2;
    for (int f = 1; f <= LastField(d); ++f) {
      if (FieldRow(d, f) != rowClicked) continue;
      if (d.Variant == 1 && f >= 3) {
        // Where two fields share a row, a click from column 42 on selects the second of the pair
        // and one further left the first.
        const bool valueSide = x >= (d.Column + 42) * 8;
        if (valueSide != ((f - 3) % 2 == 1)) continue;
      }
      found = f;
      break;
    }
    if (found < 0 || x < d.Window.X1 || x > d.Window.X2) return false;
    WaitMouseRelease();
    d.Field = found;
    DrawValues(d);
  }
  return true;
}

}  // namespace

// Runs the dialog until it is accepted or cancelled. cosFlankAngle is set in both cases. An
// accepted dialog can still end as kCourseCancelled, when the tool check fails or the last preview
// reported an error.
void ProfileCurveEditor(uint8_t& exitCode, float& cosFlankAngle, int32_t variant) {
  PumpMessages();
  if (!FileExistsQuiet(kCourseFile)) CreateEmptyFile(kCourseFile);
  OptimizeVectorFile(kCourseFile, 2, 0, 0.0001f, 0.001f, 0.000254f * 0.000254f, 0.005f,
                     0.0002667f, 256);
  ClearStatusLine();

  auto d = std::make_unique<TCourseDialog>();
  d->Variant = variant == 1 ? 1 : 0;
  TWindowRec& w = d->Window;
  w.X1 = 0;
  w.X2 = 416;
  w.Y1 = ScreenTop;
  w.Y2 = int16_t(ScreenTop + 366);
  w.Rows = 23;
  ReadCourseValues(d->Values);
  HideCursor();
  OpenWindow(w);
  d->Field = 1;
  DrawCourseDialog(*d);
  ShowArrowCursor();
  WaitMouseRelease();

  exitCode = 0;
  while (exitCode != kCourseCancelled && exitCode != kCourseAccepted) {
    uint8_t exit = kExitNone;
    EditCourseField(*d, exit);
    uint8_t clicked = 0;
    // A used click takes precedence over the key result of the same round; stepping as well would
    // move away from the field just clicked.
    if (TakeCourseClick(*d, clicked)) {
      if (clicked != 0) exitCode = clicked;
      continue;
    }
    switch (exit) {
      case kExitAccept:
      case kExitDown:
        if (d->Field < LastField(*d)) ++d->Field;
        break;
      case kExitUp:
        if (d->Field > -1) --d->Field;
        break;
      case kExitCancel: exitCode = kCourseCancelled; break;
      case kExitF1: exitCode = kCourseAccepted; break;
      default: break;
    }
    DrawValues(*d);
    // An interrupted view needs a full redraw. Resetting exitCode also drops an exit chosen in
    // this same round, so the dialog stays open.
    if (ViewInterrupt != 0) {
      ViewInterrupt = 0;
      exitCode = 0;
      DrawCourseDialog(*d);
    }
  }

  TToolRec tool{};
  GetToolRec(tool, int16_t(d->Values.Tool));
  if (exitCode == kCourseAccepted) {
    // Stored before the tool check, so the entries are kept even when the tool is refused.
    WriteCourseValues(d->Values);
    if (!CheckToolValues(tool, 30)) exitCode = kCourseCancelled;
  }
  if (exitCode == kCourseAccepted) {
    for (int16_t n = 0; n <= 15; ++n) {
      std::string name;
      ToolpathLayerFileName(n, name);
      CreateEmptyFile(name);
    }
    // A copy, so that the zero plunge depth goes into the header alone and tool stays as loaded.
    TToolRec headerTool = tool;
    headerTool.PlungeDepth = 0;
    TElementFileHeader header{};
    BuildElementFileHeader(11, headerTool, header, KindBits(kKindProfileCurve));
    std::vector<TElementRec> records(header.Records, header.Records + kHeaderRecords);
    std::string layer;
    ToolpathLayerFileName(11, layer);
    WriteRecords(layer, records, records.size());
  }
  // The flank angle is in degrees: 60 gives 0.5.
  cosFlankAngle = float(std::cos(double(tool.FlankAngle) * std::numbers::pi / 180.0));
  if (exitCode == kCourseAccepted && d->Code > 0) {
    // kCourseNotAtOrigin has no entry because the preview has already shown its warning.
    static constexpr std::pair<int16_t, uint16_t> kTexts[] = {
        {kCourseEmpty, 42}, {kCourseGoesLeft, 86}, {kCourseTwoContours, 87}};
    for (const auto& [code, text] : kTexts)
      if (d->Code == code) ShowError(text);
    exitCode = kCourseCancelled;
  }
  HideCursor();
  CloseWindow(w);
}

}  // namespace zarn
