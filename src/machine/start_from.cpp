/*
 * Finds and changes the record at which a job's machining starts, by scanning the job file, a
 * plain run of fixed-size TElementRec records. The functions at the top work out a start from the
 * job and the file alone; the marker window calls them and shows the result by recolouring the
 * path and moving a marker. StartFromDialog leads either to that window or to the tool list, and
 * both change the caller's job in place. A start set in the marker window counts only once it is
 * accepted; otherwise ResetJobStart replaces it.
 */
#include "machine/start_from.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "machine/job_prepare.h"
#include "machine/run_status.h"
#include "machining/tool_list.h"
#include "platform/canvas.h"
#include "ui/buttons.h"
#include "ui/drawing_frame.h"
#include "ui/element_display.h"
#include "ui/field_dialogs.h"
#include "ui/help_viewer.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

// Long scans read the file in blocks of this size. It also limits how far one contour or distance
// step can look, because SteppedStartRecord reads a single block.
constexpr int32_t kBlockRecords = 5000;
constexpr int32_t kNoEndRecord = 2147483647;
constexpr int32_t kToolRecords = 8;     // ops 150 to 157 before a tool's path
constexpr int32_t kBlockCloseBack = 5;  // the next tool's op 150 - 5: the op-9 record closing a block
constexpr int32_t kBackFallback = 11;   // "- mm" this near the start of what was read: tool start
// First value of the nearest-cut search and so its reach: a cut 9999 or more away from the click
// is never picked.
constexpr float kNoDistance = 9999.0f;

constexpr uint8_t kDraw = 10, kMove = 11, kDraw3D = 12, kPlungeRecord = 156;

// The op of a record whose coordinates are numbers; 0 (no path record) else,
// so a damaged record ends a scan like any record that is not path.
uint8_t PathOp(const TElementRec& r) {
  if (!std::isfinite(r.X) || !std::isfinite(r.Y) || !std::isfinite(r.Z)) return 0;
  return r.Op;
}
bool IsDraw(uint8_t op) { return op == kDraw || op == kDraw3D; }
bool IsPath(uint8_t op) { return op == kDraw || op == kMove || op == kDraw3D; }

double DistanceXY(const TElementRec& a, const TElementRec& b) {
  return std::hypot(double(a.X) - double(b.X), double(a.Y) - double(b.Y));
}

// Brings a tool number into 1 to the number of usable runs. It returns 1 even when there are no
// runs, so a caller must test for an empty ToolRuns before it indexes with the result less one.
int16_t ClampedTool(const TMachineJobRec& job, int16_t tool) {
  const int16_t count = int16_t(std::min<int>(job.ToolCount, int(job.ToolRuns.size())));
  if (count < 1) return 1;
  return std::clamp<int16_t>(tool, 1, count);
}

// The end of the start tool's path (exclusive): its closing record, five
// before the next tool's op 150 (the end of the file for the last tool), so
// that the tool's last cut can be picked too.
int32_t ClickScanEnd(const TMachineJobRec& job) {
  // t counts from 1 while ToolRuns counts from 0, so ToolRuns[t] is already the next tool. With a
  // next tool starting at record 208 the scan ends before record 203.
  const int16_t t = ClampedTool(job, job.StartTool);
  if (t < job.ToolCount && size_t(t) < job.ToolRuns.size()) return job.ToolRuns[size_t(t)].FirstRecord - kBlockCloseBack;
  return std::numeric_limits<int32_t>::max();
}

// The distance of a clicked point p to the cut from a to b: to the line when
// p lies no farther from either end than the cut is long, else to the
// nearer end.
double CutDistance(double px, double py, const TElementRec& a, const TElementRec& b) {
  const double length = DistanceXY(a, b);
  const double toA = std::hypot(double(a.X) - px, double(a.Y) - py);
  const double toB = std::hypot(double(b.X) - px, double(b.Y) - py);
  if (toA <= length && toB <= length) {
    const double ux = double(a.X) - px, uy = double(a.Y) - py;
    const double dx = double(b.X) - double(a.X), dy = double(b.Y) - double(a.Y);
    // The cross product divided by both lengths is the sine of the angle at a, and toA times it is
    // the height over the line. For a (0,0), b (10,0) and p (5,3) the product is 30, toA and
    // length are 5.83 and 10, and the result is 3. The floor of 0.0001 prevents a division by zero
    // when p lies exactly on a.
    const double sine = std::fabs(ux * dy - uy * dx) / std::max(toA * length, 0.0001);
    return toA * sine;
  }
  return std::min(toA, toB);
}

}  // namespace

// Reads at most count records from index first on. The result is shorter near the end of the file,
// and empty for a negative index, an index past the end or a file that cannot be opened. Callers
// rely on this: they take a short block as the end of the file and need no range check of their
// own.
std::vector<TElementRec> ReadJobRecords(const std::string& path, int32_t first, int32_t count) {
  std::vector<TElementRec> out;
  if (first < 0 || count <= 0) return out;
  std::ifstream in(path, std::ios::binary);
  if (!in) return out;
  in.seekg(0, std::ios::end);
  // The integer division drops an incomplete record at the end of the file.
  const std::streamoff records = in.tellg() / std::streamoff(sizeof(TElementRec));
  if (std::streamoff(first) >= records) return out;
  const std::streamoff n = std::min<std::streamoff>(count, records - first);
  out.resize(size_t(n));
  in.seekg(std::streamoff(first) * std::streamoff(sizeof(TElementRec)));
  in.read(reinterpret_cast<char*>(out.data()), std::streamsize(n * std::streamoff(sizeof(TElementRec))));
  // Only records that were read completely stay; after a failed read the vector would otherwise
  // end in empty records that look like data.
  out.resize(size_t(in.gcount()) / sizeof(TElementRec));
  return out;
}

int32_t ToolPathRecord(const TMachineJobRec& job, int16_t tool) {
  if (job.ToolRuns.empty()) return 12;
  return job.ToolRuns[size_t(ClampedTool(job, tool) - 1)].FirstRecord + kToolRecords;
}

// Sets tool, start and end together, so that the job runs this one tool only. With the next tool
// at record 208 EndRecord becomes 203; the last tool gets kNoEndRecord. Pass, contour, column and
// row are left to the caller.
void SetStartAtTool(TMachineJobRec& job, int16_t tool) {
  const int16_t t = ClampedTool(job, tool);
  job.StartTool = t;
  job.StartRecord = ToolPathRecord(job, t);
  job.EndRecord = t < job.ToolCount && size_t(t) < job.ToolRuns.size()
                      ? job.ToolRuns[size_t(t)].FirstRecord - kBlockCloseBack
                      : kNoEndRecord;
}

// One pass plus one for each of the four infeeds that is still above the tool's greatest depth, so
// the result is 1 to 5. With infeeds 2, 4, 6 and 8 and a MaxDepth of 5, two infeeds count and the
// tool has 3 passes.
int16_t StartPassCount(const TMachineJobRec& job) {
  if (job.Tools.empty() || job.ToolRuns.empty()) return 1;
  const size_t t = size_t(ClampedTool(job, job.StartTool) - 1);
  const float maxDepth = job.ToolRuns[t].MaxDepth;
  int16_t n = 1;
  for (int i = 0; i < 4; ++i)
    if (job.Tools[t].Infeed[i] < maxDepth) ++n;
  return n;
}

// Returns the new start record without changing the job. A step that finds no valid target returns
// the old start, which the caller takes as "nothing moved". Only the distance steps use the
// distance argument.
int32_t SteppedStartRecord(const TMachineJobRec& job, TStartStep step, float distance) {
  const int32_t s = job.StartRecord;
  switch (step) {
    case TStartStep::kRecordForward:
    case TStartStep::kRecordBack: {
      // A step back from record 0 asks for record -1, gets an empty block and so stays where it
      // is.
      const int32_t next = step == TStartStep::kRecordForward ? s + 1 : s - 1;
      const std::vector<TElementRec> r = ReadJobRecords(job.JobFile, next, 1);
      return !r.empty() && IsPath(PathOp(r[0])) ? next : s;
    }
    // The next contour begins at the first move after the start. With the start at 100, cuts at
    // 101 and 102 and a move at 103, i is 2 and the result is 103. A record that is not path comes
    // first at the end of a tool, and then the start stays.
    case TStartStep::kContourForward: {
      const std::vector<TElementRec> r = ReadJobRecords(job.JobFile, s + 1, kBlockRecords);
      for (size_t i = 0; i < r.size(); ++i) {
        const uint8_t op = PathOp(r[i]);
        if (IsDraw(op)) continue;
        return op == kMove ? s + 1 + int32_t(i) : s;
      }
      // Nothing but cuts were read, so the start goes to the last of them; a further step goes on
      // from there.
      return r.empty() ? s : s + int32_t(r.size());
    }
    // The start record itself is not read. From within a contour the step therefore reaches that
    // contour's own move, and from a move it reaches the move of the contour before.
    case TStartStep::kContourBack: {
      const int32_t first = std::max(0, s - kBlockRecords);
      const std::vector<TElementRec> r = ReadJobRecords(job.JobFile, first, s - first);
      for (size_t i = r.size(); i-- > 0;) {
        const uint8_t op = PathOp(r[i]);
        if (IsDraw(op)) continue;
        return op == kMove ? first + int32_t(i) : s;
      }
      return s;
    }
    // Adds up cut lengths in the XY plane until the distance is reached, and stops on whole
    // records. For a distance of 10 and cuts of 4 each the sums are 4, 8 and 12, so the start
    // moves to the third cut. Moves are passed over and are never the result. If the path ends
    // before the distance is reached, the start stays.
    case TStartStep::kDistanceForward: {
      const std::vector<TElementRec> r = ReadJobRecords(job.JobFile, s, kBlockRecords);
      if (r.empty()) return s;
      TElementRec last = r[0];
      double sum = 0;
      for (size_t i = 1; i < r.size(); ++i) {
        const uint8_t op = PathOp(r[i]);
        if (op == kMove) continue;
        if (!IsDraw(op)) return s;
        sum += DistanceXY(last, r[i]);
        last = r[i];
        if (sum >= double(distance)) return s + int32_t(i);
      }
      return s;
    }
    case TStartStep::kDistanceBack: {
      const int32_t first = std::max(0, s - (kBlockRecords - 1));
      // The block ends with the start record itself, which is the point the distance is measured
      // from.
      const std::vector<TElementRec> r = ReadJobRecords(job.JobFile, first, s - first + 1);
      if (r.empty()) return s;
      TElementRec last = r.back();
      double sum = 0;
      // The decrement inside the test makes the first i the record before the start and still lets
      // the unsigned index reach 0 without wrapping.
      for (size_t i = r.size() - 1; i-- > 0;) {
        if (int32_t(i) <= kBackFallback) return ToolPathRecord(job, job.StartTool);
        const uint8_t op = PathOp(r[i]);
        if (op == kMove) continue;
        if (!IsDraw(op)) return s;
        sum += DistanceXY(last, r[i]);
        last = r[i];
        // The sum must exceed the distance here, whereas the forward step already stops when it is
        // equal.
        if (sum > double(distance)) return first + int32_t(i);
      }
      return ToolPathRecord(job, job.StartTool);
    }
  }
  return s;
}

// Counts the contours from the beginning of the start tool's path to the start, the current one
// included. A contour counts at its first cut after a move, so several moves in a row count once.
// The result is 1 for a start before the tool's path, and 0 when no cut after a move is found.
int32_t CountStartContours(const TMachineJobRec& job) {
  const int32_t from = ToolPathRecord(job, job.StartTool);
  if (job.StartRecord < from) return 1;
  int32_t count = 0;
  bool afterMove = false;
  // One record past the start is read so that a start on a move already counts the contour it
  // opens. With moves at 12 and 15, cuts between them and a cut at 16, a start at 15 gives 2. The
  // 64-bit type keeps the +1 from overflowing.
  const int64_t last = int64_t(job.StartRecord) + 1;  // included
  for (int64_t at = from; at <= last;) {
    const int32_t n = int32_t(std::min<int64_t>(kBlockRecords, last - at + 1));
    const std::vector<TElementRec> r = ReadJobRecords(job.JobFile, int32_t(at), n);
    for (const TElementRec& rec : r) {
      const uint8_t op = PathOp(rec);
      if (op == kMove) {
        afterMove = true;
      } else if (IsDraw(op)) {
        if (afterMove) ++count;
        afterMove = false;
      } else {
        // The first record that is not path closes the tool's path, so contours of later tools are
        // not counted.
        return count;
      }
    }
    if (int32_t(r.size()) < n) break;
    at += n;
  }
  return count;
}

// Searches the start tool's path for the cut nearest to (x, y). With contour set, the record
// returned is the move that opens that cut's contour, otherwise the cut itself.
TStartPick NearestStartDraw(const TMachineJobRec& job, float x, float y, bool contour) {
  TStartPick pick;
  const int32_t from = ToolPathRecord(job, job.StartTool);
  const int32_t end = ClickScanEnd(job);
  // Without a readable file the pick is the tool's own start and counts as found, so the caller
  // still moves the start there.
  if (!std::ifstream(job.JobFile, std::ios::binary)) {
    pick.Found = true;
    pick.Record = from;
    pick.Contours = 0;
    return pick;
  }
  double best = kNoDistance;
  int32_t moves = 0, contourStart = from;
  bool havePrevious = false;
  TElementRec previous{};
  for (int32_t at = from; at < end;) {
    const int32_t n = int32_t(std::min<int64_t>(kBlockRecords, int64_t(end) - at));
    const std::vector<TElementRec> r = ReadJobRecords(job.JobFile, at, n);
    for (size_t i = 0; i < r.size(); ++i) {
      const int32_t index = at + int32_t(i);
      const uint8_t op = PathOp(r[i]);
      if (op == kMove) {
        ++moves;
        contourStart = index;
      } else if (IsDraw(op)) {
        // A cut without a path record before it has no beginning, so it is measured as a single
        // point.
        const double d = CutDistance(x, y, havePrevious ? previous : r[i], r[i]);
        // The strict comparison keeps the first of several equally near cuts, for example where
        // contours lie on top of each other.
        if (d < best) {
          best = d;
          pick.Found = true;
          pick.Record = contour ? contourStart : index;
          pick.Contours = moves;
        }
      } else {
        // Skips the update of previous below, so that the next cut is still measured from the last
        // real path point.
        continue;
      }
      previous = r[i];
      havePrevious = true;
    }
    if (int32_t(r.size()) < n) break;
    at += n;
  }
  return pick;
}

// Walks the whole file from record 0 and returns the cut in which the machined length reaches the
// given length. Rapid moves add nothing. With a plunge of 5 and a first cut of 10, the total after
// that cut is 15, so a length of 12 picks it.
TStartPick StartAtPathLength(const TMachineJobRec& job, float length) {
  TStartPick pick;
  double total = 0;
  float plunge = 0;
  int32_t contours = 0;
  bool afterMove = false, havePrevious = false;
  TElementRec previous{};
  for (int32_t at = 0;; at += kBlockRecords) {
    const std::vector<TElementRec> r = ReadJobRecords(job.JobFile, at, kBlockRecords);
    for (size_t i = 0; i < r.size(); ++i) {
      const uint8_t op = PathOp(r[i]);
      if (op == kPlungeRecord) {
        // The plunge length stays in force until the next such record, so each tool's contours are
        // charged with the value given before its path.
        plunge = r[i].Y;
      } else if (op == kMove) {
        ++contours;
        afterMove = true;
        previous = r[i];
        havePrevious = true;
      } else if (IsDraw(op)) {
        if (havePrevious) {
          if (op == kDraw3D) {
            const double dz = double(r[i].Z) - double(previous.Z);
            total += std::sqrt(DistanceXY(previous, r[i]) * DistanceXY(previous, r[i]) + dz * dz);
          } else {
            total += DistanceXY(previous, r[i]);
          }
        }
        // Charged once per contour, at its first flat cut. A 3D cut has its Z travel in its own
        // length already and also clears the flag, so no plunge is added for a contour that starts
        // with one.
        if (afterMove && op == kDraw) total += plunge;
        afterMove = false;
        previous = r[i];
        havePrevious = true;
        // The pick is updated at each cut before the length test, so a length beyond the end of
        // the job gives the last cut and a length of 0 the first. Only a file without cuts leaves
        // Found unset.
        pick.Found = true;
        pick.Record = at + int32_t(i);
        pick.Contours = contours;
        if (total >= double(length)) return pick;
      }
    }
    if (int32_t(r.size()) < kBlockRecords) break;
  }
  return pick;
}

// --- The start at a tool -------------------------------------------------------------

namespace {

// Compares exactly, without a tolerance: the other side is a copy of the same record, so an
// untouched value is bit for bit the same.
bool SameToolValues(const TToolRec& a, const TToolRec& b) {
  return std::memcmp(a.Name, b.Name, sizeof a.Name) == 0 && a.PlungeDepth == b.PlungeDepth &&
         a.ClearanceHeight == b.ClearanceHeight && a.TipRadius == b.TipRadius &&
         a.FlankAngle == b.FlankAngle && a.BallRadius == b.BallRadius &&
         a.ShaftRadius == b.ShaftRadius && a.FeedXY == b.FeedXY && a.PlungeFeed == b.PlungeFeed &&
         a.SpindleSpeed == b.SpindleSpeed && a.ToolLife == b.ToolLife && a.Station == b.Station;
}

}  // namespace

// Lets the user pick a tool from the job's list and limits the job to it. Returns false without
// touching the start when the job is not in state 0, has no usable tool or the list was cancelled.
bool StartAtTool(TMachineJobRec& job) {
  if (job.JobState == -1) {
    ShowError(840);
    return false;
  }
  if (job.JobState != 0) {
    ShowError(42);
    return false;
  }
  // The smallest of the stated count and the two vector sizes, so that the loops below can index
  // both vectors without further checks.
  const int16_t count = int16_t(std::min<size_t>(size_t(std::max<int16_t>(job.ToolCount, 0)),
                                                 std::min(job.Tools.size(), job.ToolRuns.size())));
  if (count < 1) {
    ShowError(42);
    return false;
  }
  // The list works on the job's own tools and can change them, so a copy from before is needed to
  // notice it.
  const std::vector<TToolRec> kept(job.Tools.begin(), job.Tools.begin() + count);
  int16_t current = 0;
  const bool chosen = ShowToolList(GetText(2442, 20), job.Tools.data(), current, 0, int16_t(count - 1));
  bool changed = false;
  for (int16_t i = 0; i < count; ++i) {
    const TToolRec& tool = job.Tools[size_t(i)];
    TJobToolRunRec& run = job.ToolRuns[size_t(i)];
    // StartPassCount works from MaxDepth, so a plunge depth made larger in the list must raise it.
    // This and the notice below also apply when the list was cancelled, because edits made in it
    // remain in the job.
    if (tool.PlungeDepth > run.MaxDepth) run.MaxDepth = tool.PlungeDepth;
    if (!SameToolValues(tool, kept[size_t(i)])) changed = true;
  }
  if (changed) {
    SignalAttention();
    ShowHelp(7801);
  }
  if (!chosen) return false;
  // A start left from an earlier start-from choice (a later pass, another
  // contour or copy) must not carry over to the tool's own start.
  job.StartPass = 1;
  job.StartContourCount = 1;
  job.StartColumn = 1;
  job.StartRow = 1;
  // current counts from 0 and the job's tools from 1.
  SetStartAtTool(job, int16_t(std::clamp<int>(current, 0, count - 1) + 1));
  return true;
}

// --- The start-from dialog -----------------------------------------------------------------

namespace {

constexpr int16_t kWindowWidth = 232;
constexpr int kButtons = 17;
constexpr uint8_t kStartStepIndex = 9, kLastStepIndex = 15;
constexpr uint32_t kFirstRepeatMs = 800, kRepeatMs = 50;
constexpr int16_t kColourBlack = 274, kColourGrey = 7, kColourPanel = 260, kColourRow = 12;
constexpr int16_t kColourSkipped = 13, kColourMarker = 12;
constexpr int16_t kMarkerType = 4;
// Texts of this dialog without a number of the language file's own.
constexpr int16_t kTextClickedStart = 5900, kTextLengthStart = 5901;
// Copy, tool, passes, contour (845 names something else in this system).
constexpr int16_t kValueLabels[4] = {842, 843, 844, 5902};

// Describes the latest marker window for LastStartFromDialog, which returns a reference to it; a
// later dialog therefore changes what an earlier caller sees.
TStartFromRecord DialogRecord;

enum Result : uint8_t { kRunning = 0, kAccepted = 2, kCancelled = 3 };

struct TStartButton {
  TButtonRec Rect{};
  std::string Caption;
  std::string Icon;
};

// The rows of 16 pixels a window's saved background must hold, its last
// pixel row included.
int16_t BandRows(const TWindowRec& w) { return int16_t((w.Y2 - w.Y1 + 1 + 15) / 16); }

std::string Compact(float v) {
  std::string t;
  RealToText(0, 3, t, v);
  return t;
}

// The marker window. Job is a reference, so each step changes the caller's job at once;
// StartFromMarker undoes this on a cancel. Open must run first, since it fills Machine, W and B,
// which the other methods read.
struct TStartFromWindow {
  TMachineJobRec& Job;
  TMachineRec Machine{};
  uint8_t Step = kStartStepIndex;
  uint8_t Row = 2;
  uint8_t Result = kRunning;
  int16_t PassCount = 1;
  bool MarkerShown = false;
  float MarkerX = 0, MarkerY = 0;
  int32_t LastDrawnStart = 0;
  float LastLength = 0;
  TWindowRec W{};
  std::array<TStartButton, kButtons + 1> B{};  // 1-based

  explicit TStartFromWindow(TMachineJobRec& job) : Job(job) {}

  // --- Job drawing --------------------------------------------------------------------------
  TElementRec RecordAt(int32_t index) const {
    const std::vector<TElementRec> r = ReadJobRecords(Job.JobFile, index, 1);
    return r.empty() ? TElementRec{} : r[0];
  }

  // The path between two records in one colour, from the first record's
  // point on.
  void DrawPath(int32_t from, int32_t to, int16_t colour) {
    // The path is drawn in file order whichever way the start moved. The pen is put down at the
    // first path record, so a range that begins inside a contour draws no line from an older pen
    // position.
    if (to < from) std::swap(from, to);
    SetColorMode(platform::kRop2CopyPen, colour);
    bool penPlaced = false;
    for (int32_t at = from; at <= to; at += kBlockRecords) {
      const int32_t n = std::min<int32_t>(kBlockRecords, to - at + 1);
      const std::vector<TElementRec> r = ReadJobRecords(Job.JobFile, at, n);
      for (const TElementRec& rec : r) {
        const uint8_t op = PathOp(rec);
        if (op == kMove || (IsDraw(op) && !penPlaced)) {
          MoveToWorld(rec.X, rec.Y);
          penPlaced = true;
        } else if (IsDraw(op)) {
          LineToWorld(rec.X, rec.Y);
        }
      }
      if (int32_t(r.size()) < n) break;
    }
  }

  // Drawing in XOR twice at the same place restores the picture, so one call both shows and erases
  // the marker. MarkerX and MarkerY must not change between the two calls. The write mode is set
  // back because later drawing would otherwise be XORed too.
  void ToggleMarker() {
    SetColorMode(platform::kRop2XorPen, kColourMarker);
    DrawMarker(kMarkerType, MarkerX, MarkerY);
    SetWriteMode(platform::kRop2CopyPen);
  }
  void PlaceMarker(int32_t record) {
    HideCursor();
    // The old marker must go before the coordinates are overwritten, or it could no longer be
    // erased.
    if (MarkerShown) ToggleMarker();
    const TElementRec r = RecordAt(record);
    // A damaged coordinate becomes 0, which keeps the marker drawable and erasable.
    MarkerX = std::isfinite(r.X) ? r.X : 0.0f;
    MarkerY = std::isfinite(r.Y) ? r.Y : 0.0f;
    ToggleMarker();
    MarkerShown = true;
    DialogRecord.markerRecord = record;
  }

  // After the start changed: the path between the old and the new start in
  // the skipped colour (forward) or the layer's colour (back), the marker
  // at the new start.
  void ShowNewStart(int32_t oldStart) {
    const int32_t s = Job.StartRecord;
    HideCursor();
    // Erased before the path is redrawn: a line drawn over the marker would change its pixels, and
    // the second XOR would then leave remains. Clearing MarkerShown keeps PlaceMarker from
    // toggling it once more.
    if (MarkerShown) ToggleMarker();
    MarkerShown = false;
    if (s != oldStart) DrawPath(std::min(s, oldStart), std::max(s, oldStart),
                                s > oldStart ? kColourSkipped : CurrentLayerColour());
    PlaceMarker(s);
    LastDrawnStart = s;
    DrawValueButtons();
  }

  // Needs W.X1 to be set already, since it fits the job into the space left of the window.
  void ShowJob() {
    TBoxRec box{};
    box.Min = TProfilePointRec{1, Job.Extents.Min.X, Job.Extents.Min.Y};
    box.Max = TProfilePointRec{5, Job.Extents.Max.X, Job.Extents.Max.Y};
    // Room on the right for the window, so that no part of the job lies
    // under it.
    const TScreenAreaRec area = DrawingArea();
    const int32_t width = area.Right - area.Left, covered = area.Right - W.X1;
    // Widens the box to the right so that the job itself fills only the free part. In an area 1000
    // wide with 232 covered, a job 100 wide is fitted as 1000 / 768 times as wide, about 130. With
    // 40 pixels or less left free the box stays as it is, which also rules out a division by zero.
    if (covered > 0 && width - covered > 40 && box.Max.X > box.Min.X)
      box.Max.X = box.Min.X + (box.Max.X - box.Min.X) * float(width) / float(width - covered);
    FitViewToBox(box);
    DrawElementFile(Job.JobFile, platform::kRop2CopyPen, CurrentLayerColour(), 0);
    // Drawn after the job so that the skipped colour lies on top of the layer's colour.
    DrawPath(0, int32_t(Job.ResetStartRecord), kColourSkipped);
    PlaceMarker(int32_t(Job.ResetStartRecord));
    ResetJobStart(Job);
    PlaceMarker(Job.StartRecord);
    LastDrawnStart = Job.StartRecord;
  }

  // --- Layout and drawing -------------------------------------------------------------------
  int16_t Top() const { return W.TextY; }
  TButtonRec Rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) const {
    return ActiveButton(W.X1 + x1, y1, W.X1 + x2, y2);
  }

  // Places the buttons from W.TextY, which Open does not set itself, so it runs only after the
  // window has been opened and framed. Buttons 4 to 9 are pairs with minus on the left at even
  // numbers and plus on the right at odd ones; DrawRowFrames and the key tables depend on this
  // numbering.
  void Layout() {
    const int16_t y = Top();
    B[1] = {Rect(6, y, 41, int16_t(y + 23)), "<-", ""};
    B[2] = {Rect(46, y, 185, int16_t(y + 23)), "", ""};
    B[3] = {Rect(190, y, 225, int16_t(y + 23)), "+>", ""};
    const std::string contour = GetText(9771, -11);
    const std::string captions[6] = {"- mm", "+ mm", "- Pos", "+ Pos", "- " + contour, "+ " + contour};
    for (int i = 0; i < 6; ++i) {
      const int16_t ry = int16_t(y + 28 * (1 + i / 2));
      const int16_t left = i % 2 == 0 ? 6 : 118;
      B[size_t(4 + i)] = {Rect(left, ry, int16_t(left + 107), int16_t(ry + 23)), captions[i], ""};
    }
    const int16_t vy = int16_t(y + 118);
    const char* const icons[4] = {"SchErzeug", "Werkzeug", "SpanTiefen", "PaintObjekt"};
    for (int i = 0; i < 4; ++i) {
      const int16_t ry = int16_t(vy + 46 * (i / 2));
      const int16_t left = i % 2 == 0 ? 6 : 118;
      B[size_t(12 + i)] = {Rect(left, ry, int16_t(left + 107), int16_t(ry + 40)), "", icons[i]};
    }
    const int16_t cy = int16_t(vy + 96);
    B[16] = {Rect(6, cy, 113, int16_t(cy + 23)), GetText(kTextClickedStart, 12), "AbPosition"};
    B[17] = {Rect(118, cy, 225, int16_t(cy + 23)), GetText(kTextLengthStart, 12), "AbStartweg"};
    const int16_t by = int16_t(cy + 32);
    B[10] = {Rect(6, by, 113, int16_t(by + 23)), " ", "Abbruch"};
    B[11] = {Rect(118, by, 225, int16_t(by + 23)), "OK", "OK"};
  }

  // Decides only whether the label is black or grey. The actions test their own conditions, so a
  // grey tool button still opens the dialog when there is more than one pass.
  bool ValueEnabled(int n) const {
    switch (n) {
      case 12: return Machine.Columns > 1 || Machine.Rows > 1;
      case 13: return Job.ToolCount > 1;
      case 14: return PassCount > 1;
      case 15: return StartPlungeCount() > 1;
      default: return true;
    }
  }
  int32_t StartPlungeCount() const {
    if (Job.ToolRuns.empty()) return 0;
    return Job.ToolRuns[size_t(ClampedTool(Job, Job.StartTool) - 1)].PlungeCount;
  }
  std::string ValueText(int n) const {
    auto pair = [](int32_t a, int32_t b) { return std::to_string(a) + "/" + std::to_string(b); };
    switch (n) {
      case 12:
        return pair(Job.StartColumn, Machine.Columns) + " x " + pair(Job.StartRow, Machine.Rows);
      case 13: return pair(Job.StartTool, Job.ToolCount);
      case 14: return pair(Job.StartPass, PassCount);
      case 15: return pair(Job.StartContourCount, StartPlungeCount());
      default: return "";
    }
  }

  void DrawButton(int n, bool pressed) {
    TStartButton& b = B[size_t(n)];
    HideCursor();
    if (n == 2) {
      DrawFramedPanel(b.Rect.X1, b.Rect.Y1, b.Rect.X2, b.Rect.Y2);
      // The bar shows the present step against the largest one, index 15, and takes no clicks.
      DrawValueBar(b.Rect.X1, b.Rect.Y1, b.Rect.X2, b.Rect.Y2, JogStepSize(Step), JogStepSize(kLastStepIndex));
      return;
    }
    if (n >= 12 && n <= 15) {
      const bool enabled = ValueEnabled(n);
      DrawIconButton(" ", "", b.Rect, kColourPanel, kColourBlack, pressed);
      DrawBitmapResource(b.Rect.X1 + 4, b.Rect.Y1 + 4, 16, 16, b.Icon, platform::kRop3SrcCopy);
      SetColor(enabled ? kColourBlack : kColourGrey);
      SetTextJustify(0, 2);
      OutTextXY(b.Rect.X1 + 24, b.Rect.Y1 + 6, GetText(kValueLabels[n - 12], 10));
      SetTextJustify(1, 2);
      OutTextXY((b.Rect.X1 + b.Rect.X2) / 2, b.Rect.Y1 + 23, ValueText(n));
      // Sets the justification back, since the centred value above would otherwise affect text
      // drawn later.
      SetTextJustify(0, 2);
      return;
    }
    DrawIconButton(b.Caption, b.Icon, b.Rect, kColourPanel, kColourBlack, pressed);
  }
  void DrawValueButtons() {
    for (int n = 12; n <= 15; ++n) DrawButton(n, false);
  }
  void DrawRowFrames() {
    for (uint8_t row = 1; row <= 4; ++row) {
      // Row 1 is buttons 1 and 3 around the step bar; rows 2 to 4 are 4 and 5, 6 and 7, 8 and 9.
      // All four frames are redrawn, and those not selected take the panel colour, which erases
      // the old frame.
      const TButtonRec& left = B[row == 1 ? 1 : size_t(2 * row)].Rect;
      const TButtonRec& right = B[row == 1 ? 3 : size_t(2 * row + 1)].Rect;
      SetColorMode(platform::kRop2CopyPen, row == Row ? kColourRow : kColourPanel);
      DrawRectOutline(left.X1 - 2, left.Y1 - 2, right.X2 + 2, right.Y2 + 2);
    }
  }

  void Open() {
    ReadMachineRec(Machine);
    W.X2 = ScreenLastColumn;
    W.X1 = int16_t(ScreenLastColumn + 1 - kWindowWidth);
    W.Y1 = int16_t(std::max<int16_t>(TopBandHeight, 4));
    // Repeats the vertical offsets 118, 96 and 32 of Layout and the button height of 23, so a
    // change there must be made here too.
    W.Y2 = int16_t(W.Y1 + 38 + 118 + 96 + 32 + 23 + 8);
    W.Rows = BandRows(W);
    // The job first: fitting the view clears the drawing area, which the
    // window overlaps.
    ShowJob();
    OpenWindow(W);
    DrawWindowFrame(W, GetText(854, -39));
    Layout();
    // Comes after ShowJob, because that resets the job's start and the count depends on the start
    // tool.
    PassCount = StartPassCount(Job);
    for (int n = 1; n <= kButtons; ++n) DrawButton(n, false);
    DrawRowFrames();
    DialogRecord.open = true;
    DialogRecord.x1 = W.X1;
    DialogRecord.y1 = W.Y1;
    DialogRecord.x2 = W.X2;
    DialogRecord.y2 = W.Y2;
    ++DialogRecord.openedCount;
    CursorMode = kCursorArrow;
    // Waits for the click that opened the window to end, so that it does not press a button in it.
    WaitMouseRelease();
  }

  // --- Actions --------------------------------------------------------------------------------
  void MoveStart(TStartStep step) {
    const int32_t old = Job.StartRecord;
    Job.StartRecord = SteppedStartRecord(Job, step, JogStepSize(Step));
    // A step that found no target leaves the contour count and the picture alone.
    if (Job.StartRecord == old) return;
    Job.StartContourCount = CountStartContours(Job);
    ShowNewStart(old);
  }

  void ChangeStep(int d) {
    Step = uint8_t(std::clamp(int(Step) + d, 0, int(kLastStepIndex)));
    DrawButton(2, false);
  }

  void Cancel() {
    bool yes = false;
    AskYesNoText(29, yes);
    if (yes) Result = kCancelled;
  }

  void StartCopy() {
    const int16_t columns = Machine.Columns, rows = Machine.Rows;
    // Needs step and repeat switched on as well as more than one copy, although the button is
    // drawn black on the number of copies alone.
    if (Machine.StepRepeat != 'J' || !(columns > 1 || rows >= 2)) return;
    TFieldDescArray f;
    auto field = [&](int i, int16_t text, int16_t value, int16_t max) {
      TFieldDescRec& d = f[size_t(i)];
      d.Label = GetText(text, -39);
      d.Kind = 'I';
      d.Value = value;
      d.Min = 1;
      // At least 1, so that the lower limit never lies above the upper one.
      d.Max = std::max<int16_t>(max, 1);
      d.Width = 4;
    };
    field(0, 848, Job.StartColumn, columns);
    field(1, 849, Job.StartRow, rows);
    RunFieldDialogPlain(GetText(847, -39) + " (" + std::to_string(columns) + " x " + std::to_string(rows) + ")", f, 2);
    // This mark in the last field record means the dialog was left without accepting, so no value
    // is taken over.
    if (f[kFieldRecordCount - 1].Decimals == 3) return;
    Job.StartColumn = int16_t(std::clamp<double>(std::nearbyint(f[0].Value), 1, std::max<int16_t>(columns, 1)));
    Job.StartRow = int16_t(std::clamp<double>(std::nearbyint(f[1].Value), 1, std::max<int16_t>(rows, 1)));
    DrawValueButtons();
  }

  // Buttons 13 and 14 share this dialog, so either more than one tool or more than one pass is
  // enough to open it.
  void StartToolAndPass() {
    if (!(Job.ToolCount > 1 || PassCount > 1)) return;
    TFieldDescArray f;
    auto field = [&](int i, int16_t text, int16_t value, int16_t max) {
      TFieldDescRec& d = f[size_t(i)];
      d.Label = GetText(text, -39);
      d.Kind = 'I';
      d.Value = value;
      d.Min = 1;
      d.Max = std::max<int16_t>(max, 1);
      d.Width = 4;
    };
    field(0, 852, Job.StartTool, Job.ToolCount);
    field(1, 853, Job.StartPass, PassCount);
    RunFieldDialogPlain(GetText(850, -39) + " (" + std::to_string(Job.ToolCount) + ") " + GetText(851, -39) +
                            " (" + std::to_string(PassCount) + ")",
                        f, 2);
    if (f[kFieldRecordCount - 1].Decimals == 3) return;
    const int16_t tool = ClampedTool(Job, int16_t(std::nearbyint(f[0].Value)));
    // Limited by the passes of the tool chosen until now; the limit of a new tool is applied
    // further down.
    const int16_t pass = int16_t(std::clamp<double>(std::nearbyint(f[1].Value), 1, std::max<int16_t>(PassCount, 1)));
    if (tool != Job.StartTool) {
      const int32_t old = Job.StartRecord;
      Job.StartTool = tool;
      Job.StartRecord = ToolPathRecord(Job, tool);
      Job.StartContourCount = CountStartContours(Job);
      Job.StartPass = pass;
      PassCount = StartPassCount(Job);
      // The new tool may have fewer passes: pass 4 entered for a tool with 2 passes becomes 2.
      Job.StartPass = std::min(Job.StartPass, PassCount);
      ShowNewStart(old);
      return;
    }
    Job.StartPass = pass;
    PassCount = StartPassCount(Job);
    DrawValueButtons();
  }

  void StartAtClick(bool contour) {
    // With a single plunge there is no other contour to choose.
    if (contour && StartPlungeCount() <= 1) return;
    TProfilePointRec p{};
    InputPoint(GetText(contour ? 45 : 32, -39), p);
    if (p.Op != kPointGiven) return;
    const TStartPick pick = NearestStartDraw(Job, p.X, p.Y, contour);
    if (!pick.Found) return;
    const int32_t old = Job.StartRecord;
    Job.StartRecord = pick.Record;
    // Serves the display for now; StartFromMarker counts the contours again when the start is
    // accepted.
    Job.StartContourCount = pick.Contours;
    ShowNewStart(old);
  }

  // The small window of the path length; false when it was cancelled.
  bool AskPathLength(float& length) {
    const float toolLength = Job.Tools.empty() ? 0.0f : Job.Tools[size_t(ClampedTool(Job, Job.StartTool) - 1)].PathUsed;
    TWindowRec w{};
    w.X1 = int16_t(W.X1 - 64);
    w.X2 = W.X2;
    w.Y1 = int16_t(W.Y1 + 40);
    // The label and the field stand in text cells of 8 x 16 pixels.
    const int16_t column = int16_t((w.X1 + 8 + 7) / 8), row = int16_t((w.Y1 + 38 + 15) / 16);
    w.Y2 = int16_t(row * 16 + 16 + 8);
    w.Rows = BandRows(w);
    OpenWindow(w);
    DrawWindowFrame(w, GetText(9772, -39) + " [" + Compact(LastLength) + " / " + Compact(toolLength) + "]");
    WriteTextCellPlain(column, row, GetText(9773, -19), kColourBlack, 15);
    float value = LastLength;
    uint8_t exit = 0;
    EditRealFieldWidth(value, int16_t(column + 20), row, 100000000.0f, 0.0f, 10, 3, exit);
    // Closed before the exit code is tested, so that the window also disappears on a cancel.
    CloseWindow(w);
    if (exit == 3) return false;
    length = value;
    return true;
  }

  void StartAtLength() {
    float length = 0;
    if (!AskPathLength(length)) return;
    // Kept as the value offered next time, even when no cut is found for it.
    LastLength = length;
    const TStartPick pick = StartAtPathLength(Job, length);
    if (!pick.Found) return;
    const int32_t old = Job.StartRecord;
    Job.StartRecord = pick.Record;
    Job.StartContourCount = pick.Contours;
    ShowNewStart(old);
  }

  void Action(int n) {
    switch (n) {
      case 1: ChangeStep(-1); break;
      case 3: ChangeStep(1); break;
      case 4: MoveStart(TStartStep::kDistanceBack); break;
      case 5: MoveStart(TStartStep::kDistanceForward); break;
      case 6: MoveStart(TStartStep::kRecordBack); break;
      case 7: MoveStart(TStartStep::kRecordForward); break;
      case 8: MoveStart(TStartStep::kContourBack); break;
      case 9: MoveStart(TStartStep::kContourForward); break;
      case 10: Cancel(); break;
      case 11: Result = kAccepted; break;
      case 12: StartCopy(); break;
      case 13: case 14: StartToolAndPass(); break;
      case 15: StartAtClick(true); break;
      case 16: StartAtClick(false); break;
      case 17: StartAtLength(); break;
      default: break;
    }
  }

  // The step buttons, none of which can end the dialog; this is why the repeating branch of Click
  // needs no test of Result.
  static bool Repeats(int n) { return n == 1 || (n >= 3 && n <= 9); }

  // A click on button n; a step button held down repeats, the first time
  // after 0.80 s, then every 0.05 s, on the program's clock.
  void Click(int n) {
    if (n == 2) return;
    if (!Repeats(n)) {
      DrawButton(n, true);
      Action(n);
      // After OK or a confirmed cancel the window is about to close, so the button is not drawn
      // again.
      if (Result == kRunning) DrawButton(n, false);
      WaitMouseRelease();
      return;
    }
    RepeatWhileLeftHeld(
        [&] {
          DrawButton(n, true);
          Action(n);
          DrawButton(n, false);
        },
        kFirstRepeatMs, kRepeatMs);
  }

  void SelectRow(uint8_t row) {
    if (row == Row) return;
    Row = row;
    DrawRowFrames();
  }

  void Key(uint8_t key) {
    if (key >= 'a' && key <= 'z') key = uint8_t(key - 'a' + 'A');
    // Button numbers for plus and minus, indexed by the selected row; entry 0 is unused because
    // Row runs from 1 to 4. In row 3, plus is button 7 and minus is button 6.
    static const int kPlus[5] = {0, 3, 5, 7, 9};
    static const int kMinus[5] = {0, 1, 4, 6, 8};
    switch (key) {
      case 9: SelectRow(uint8_t(Row % 4 + 1)); break;
      case '+': Action(kPlus[Row]); break;
      case '-': Action(kMinus[Row]); break;
      case 'S': SelectRow(1); break;
      case 'M': SelectRow(2); break;
      case 'P': SelectRow(3); break;
      case 'B': SelectRow(4); break;
      case 'E': Action(11); break;
      case 'F': Action(12); break;
      case 'W': Action(13); break;
      case 'K': Action(15); break;
      case 'V': Action(16); break;
      case 'X': Action(17); break;
      default: break;
    }
  }

  void Loop() {
    // Each pass takes one poll of mouse and keyboard and handles a hit button before a key. Result
    // ends the loop and is tested again after each action, so that a finished dialog does not ask
    // to cancel as well.
    while (Result == kRunning) {
      TrackMouse();
      uint8_t buttons = MouseButtonState;
      // The poll turns Enter, J, O and Y into a left click and N into a
      // right one; here only the pointer's own buttons count (Escape still
      // asks to cancel).
      if (ExtendedKey == 0 && InputKey != kNoKey) {
        switch (InputKey) {
          case 13: case 'J': case 'O': case 'Y': case 'j': case 'o': case 'y':
            buttons = uint8_t(buttons & ~kButtonLeft);
            break;
          case 'N': case 'n':
            buttons = uint8_t(buttons & ~kButtonRight);
            break;
          default: break;
        }
      }
      int hit = 0;
      if (buttons & kButtonLeft)
        for (int n = 1; n <= kButtons && hit == 0; ++n)
          if (ButtonContains(B[size_t(n)].Rect, MouseX, MouseY)) hit = n;
      if (hit != 0) Click(hit);
      else if (ExtendedKey == 0 && InputKey != kNoKey) Key(InputKey);
      if (Result == kRunning && (buttons & kButtonRight)) {
        WaitMouseRelease();
        Cancel();
      }
      // Sleeps only when there was no input, so held keys and clicks are answered without delay.
      if (Result == kRunning && InputKey == kNoKey && !(buttons & (kButtonLeft | kButtonRight))) Delay(10);
    }
  }

  void Close() {
    HideCursor();
    CloseWindow(W);
    DialogRecord.open = false;
  }
};

}  // namespace

const TStartFromRecord& LastStartFromDialog() { return DialogRecord; }

// Runs the marker window on the job and returns true only when it was accepted. Cursor and module
// mode are put back either way.
bool StartFromMarker(TMachineJobRec& job) {
  const uint8_t savedCursor = CursorMode;
  const int16_t savedMode = ModuleMode;
  TStartFromWindow w(job);
  w.Open();
  w.Loop();
  // Steps, picks and tool changes set the count in different ways; counting once more here makes
  // it fit the final start record.
  if (w.Result == kAccepted) job.StartContourCount = CountStartContours(job);
  else ResetJobStart(job);
  w.Close();
  CursorMode = savedCursor;
  ModuleMode = savedMode;
  return w.Result == kAccepted;
}

bool StartFromDialog(TMachineRec& machine, TMachineJobRec& job) {
  // 2438 names keeping one tool of an NC output in this system.
  constexpr int16_t kTextToolStart = 5903;
  // This machine type gets no menu and goes straight to the marker window.
  if (machine.Type == 10) {
    const bool chosen = StartFromMarker(job);
    // A start from the marker runs on through all following tools, so an end left by an earlier
    // tool start must be removed. This happens on a cancel too.
    job.EndRecord = kNoEndRecord;
    return chosen;
  }
  TMenuRec menu;
  InitMenuAtPointer(menu, 2437);
  TMenuInfoLines info{};
  info[0] = GetText(2439, -39);
  info[1] = GetText(2440, -39);
  info[2] = GetText(2441, -39);
  // The menu holds only a pointer, so info must stay alive until RunMenu has returned.
  menu.InfoLines = &info;
  menu.Items[1] = GetText(854, -40);
  menu.Icons[1] = "AbMarke";
  menu.Items[2] = GetText(kTextToolStart, -40);
  menu.Icons[2] = "WERKZEUGOBJ";
  RunMenu(menu);
  switch (menu.Selected) {
    case 1: {
      const bool chosen = StartFromMarker(job);
      job.EndRecord = kNoEndRecord;
      return chosen;
    }
    case 2: return StartAtTool(job);
    default: return false;
  }
}

}  // namespace zarn
