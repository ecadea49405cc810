/*
 * Lets the user choose a position in a toolpath file and drops the part of the path before it.
 * IndexRecords turns the loaded records into contours and blocks, and TResumeRun keeps records,
 * index and position together. A new block, contour, record or length goes through Sync, which
 * derives the other three values, and then through Move, which repaints the path and its marker.
 * Once the user confirms, WriteFileFromPosition rewrites the file from the chosen block's header
 * and the position.
 */
#include "toolpaths/path_resume.h"

#include <algorithm>
#include <cmath>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_records.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "platform/canvas.h"
#include "ui/number_fields.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/spinners.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int32_t kHeaderRecords = 12;

bool IsMove(uint8_t op) { return op == kOpMove || op == 13 || op == kOpMove3D; }
bool IsDraw(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

double XYDistance(const TElementRec& a, const TElementRec& b) {
  return std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
}

// Fills the index from records in memory; false when a table would overflow.
bool IndexRecords(const std::vector<TElementRec>& records, TPathIndex& index) {
  index = TPathIndex{};
  index.RecordCount = int32_t(records.size());
  // The last entry is the block still open, so lengths have a place to go even before the first op
  // 1 or in a file without blocks.
  index.Blocks.assign(1, TPathStretch{});
  TElementRec previous{0, 0, 0, 0};
  bool anyMove = false;
  TPathStretch contour;
  int32_t lastDraw = 0;
  const auto close = [&]() {
    contour.End = std::max(lastDraw, contour.Start);
    index.TotalLength += contour.Length;
    index.Blocks.back().Length += contour.Length;
    index.Contours.push_back(contour);
    // The check follows the push, so the 100,000th contour is the first to be refused.
    return int32_t(index.Contours.size()) <= kPathIndexContours;
  };
  for (int32_t i = 0; i < index.RecordCount; ++i) {
    const TElementRec& e = records[size_t(i)];
    if (e.Op == kOpBoxMin) {
      // BlockCount holds finished blocks only, so the refusal comes when another block opens after
      // 200 have ended.
      if (index.BlockCount >= kPathIndexBlocks) return false;
      index.Blocks.back().Start = i;
    } else if (e.Op == kOpBlockEnd) {
      index.Blocks.back().End = i;
      ++index.BlockCount;
      index.Blocks.emplace_back();
    } else if (IsDraw(e.Op)) {
      contour.Length += float(XYDistance(previous, e));
      previous = e;
      lastDraw = i;
    } else if (IsMove(e.Op)) {
      // Draws before the first move were measured from 0,0, but they drop out here: the first move
      // starts a contour without closing one.
      if (anyMove && !close()) return false;
      anyMove = true;
      // Start and End both begin at the move, so a move without draws becomes a contour of one
      // record with length 0.
      contour = TPathStretch{i, i, 0};
      lastDraw = i;
      previous = e;
    } else if (e.Op == kOpToolLast) {
      ++index.ToolCount;
    }
  }
  if (anyMove && !close()) return false;
  index.ContourCount = int32_t(index.Contours.size());
  // Drops the spare entry opened behind the last op 9. At least one entry stays, so code that
  // clamps a block number to the table has a valid range.
  index.Blocks.resize(size_t(std::max(index.BlockCount, 1)));
  return true;
}

// The position in the path and the record last marked on the screen.
struct TPathPosition {
  // Numbers count from zero; the menu and the spinners show them plus one.
  int32_t Block = 0, Contour = 0, Record = 0;
  float Length = 0;
  // Lags behind Record between Sync and Move, because the old marker can only be wiped at the
  // place where it was drawn.
  int32_t Marked = 0;
};

// Names the value just set, which Sync takes as given.
enum class Changed { Block, Contour, Record, Length };

struct TResumeRun {
  std::string fileName;
  std::vector<TElementRec> records;
  TPathIndex index;
  TPathPosition pos;

  // Contours are in file order, so the first one whose End reaches the record is taken. With ends
  // at 20 and 40, record 25 gives contour 1 even if that contour starts at 30; a record past the
  // last end gives the last contour.
  int32_t ContourOfRecord(int32_t record) const {
    for (int32_t c = 0; c < index.ContourCount; ++c)
      if (index.Contours[size_t(c)].End >= record) return c;
    return std::max(index.ContourCount - 1, 0);
  }
  // Searches as many blocks as there are op-157 records, but at least one and no more than the
  // table holds. A record behind the last of these ends counts to the last one.
  int32_t BlockOfRecord(int32_t record) const {
    const int32_t n = std::min<int32_t>(std::max(index.ToolCount, 1), int32_t(index.Blocks.size()));
    for (int32_t b = 0; b < n; ++b)
      if (index.Blocks[size_t(b)].End >= record) return b;
    return std::max(n - 1, 0);
  }
  float ContoursBefore(int32_t c) const {
    float sum = 0;
    for (int32_t i = 0; i < c && i < index.ContourCount; ++i) sum += index.Contours[size_t(i)].Length;
    return sum;
  }
  // The XY length of the draws of contour c from its start up to the record.
  float ContourPartLength(int32_t c, int32_t record) const {
    if (c >= index.ContourCount) return 0;
    float sum = 0;
    // i trails as the last point measured, so records that are not draws are passed over without
    // breaking the chain.
    int32_t i = index.Contours[size_t(c)].Start;
    for (int32_t k = i + 1; k <= record && k < index.RecordCount; ++k)
      if (IsDraw(records[size_t(k)].Op)) sum += float(XYDistance(records[size_t(i)], records[size_t(k)])), i = k;
    return sum;
  }

  // Works out the other three values from the one named by what. Block, contour and record are
  // clamped to their tables first. Without contours it does nothing, which spares the cases below
  // a check for an empty table.
  void Sync(Changed what) {
    if (index.ContourCount == 0) return;
    switch (what) {
      case Changed::Block: {
        pos.Block = std::clamp(pos.Block, 0, int32_t(index.Blocks.size()) - 1);
        pos.Record = index.Blocks[size_t(pos.Block)].Start;
        pos.Contour = ContourOfRecord(pos.Record);
        pos.Length = 0;
        for (int32_t b = 0; b < pos.Block; ++b) pos.Length += index.Blocks[size_t(b)].Length;
        break;
      }
      case Changed::Contour:
        pos.Contour = std::clamp(pos.Contour, 0, index.ContourCount - 1);
        pos.Record = index.Contours[size_t(pos.Contour)].Start;
        pos.Block = BlockOfRecord(pos.Record);
        pos.Length = ContoursBefore(pos.Contour);
        break;
      case Changed::Record:
        pos.Record = std::clamp(pos.Record, 0, std::max(index.RecordCount - 1, 0));
        pos.Block = BlockOfRecord(pos.Record);
        pos.Contour = ContourOfRecord(pos.Record);
        // With 100 in the contours before and 30 drawn in this one up to the record, the length
        // becomes 130.
        pos.Length = ContoursBefore(pos.Contour) + ContourPartLength(pos.Contour, pos.Record);
        break;
      case Changed::Length: {
        float sum = 0;
        // The last block is set beforehand, in case rounding leaves the running sum just short of
        // a length at the very end; the contour below is treated the same way.
        pos.Block = int32_t(index.Blocks.size()) - 1;
        for (size_t b = 0; b < index.Blocks.size(); ++b)
          if ((sum += index.Blocks[b].Length) >= pos.Length) {
            pos.Block = int32_t(b);
            break;
          }
        sum = 0;
        pos.Contour = index.ContourCount - 1;
        // The first contour whose running sum reaches the length wins. With contours of 100 and
        // 50, a length of 120 gives contour 1, and exactly 100 still gives contour 0.
        for (int32_t c = 0; c < index.ContourCount; ++c)
          if ((sum += index.Contours[size_t(c)].Length) >= pos.Length) {
            pos.Contour = c;
            break;
          }
        // Must come after the contour is set, because the search runs inside pos.Contour. Length
        // keeps the value asked for, even when the record found lies a little before it.
        pos.Record = FindRecordAtLength();
        break;
      }
    }
  }

  // The contour's start, advanced by each whole draw segment that still
  // fits within the path length.
  int32_t FindRecordAtLength() const {
    // With draws ending at 10, 20 and 30 along the path and a length of 25, the result is the
    // record at 20; a segment that ends exactly at the length still counts.
    const TPathStretch& c = index.Contours[size_t(pos.Contour)];
    int32_t record = c.Start;
    float reached = ContoursBefore(pos.Contour);
    if (reached >= pos.Length) return record;
    for (int32_t k = c.Start + 1; k <= c.End && k < index.RecordCount; ++k) {
      if (!IsDraw(records[size_t(k)].Op)) continue;
      reached += float(XYDistance(records[size_t(record)], records[size_t(k)]));
      if (reached > pos.Length) break;
      record = k;
    }
    return record;
  }

  // Draws in XOR, so a second call on the same record wipes the marker and calls must come in
  // pairs. Records that are no path points are skipped in both calls, which keeps the pairs
  // balanced.
  void Mark(int32_t record) const {
    if (record < 0 || record >= index.RecordCount) return;
    const TElementRec& e = records[size_t(record)];
    if (!(e.Op >= kOpDraw && e.Op <= 13) && e.Op != kOpMove3D) return;
    SetColorMode(platform::kRop2XorPen, 12);
    DrawMarker(12, e.X, e.Y);
    ResetWriteMode();
  }
  void DrawPath(int32_t from, int32_t to, int16_t colour) const {
    SetColor(colour);
    // The first record only places the pen, even if it is a draw; otherwise a line would run in
    // from wherever the pen last stood.
    for (int32_t k = std::max(from, 0); k <= to && k < index.RecordCount; ++k) {
      const TElementRec& e = records[size_t(k)];
      if (IsDraw(e.Op) && k > from) LineToWorld(e.X, e.Y);
      else if (IsDraw(e.Op) || IsMove(e.Op)) MoveToWorld(e.X, e.Y);
    }
  }
  // The old marker goes before any line is painted, since XOR over changed pixels would leave
  // traces of it. The new marker comes last for the same reason.
  void Move() {
    Mark(pos.Marked);
    // Going forward paints the passed stretch in colour 13; going back repaints it in 274.
    if (pos.Record > pos.Marked) DrawPath(pos.Marked, pos.Record, 13);
    else if (pos.Record < pos.Marked) DrawPath(pos.Record, pos.Marked, 274);
    pos.Marked = pos.Record;
    Mark(pos.Record);
  }

  // Mode 1: the nearest draw record; mode 2: the start of its contour.
  void Pick(int mode) {
    TProfilePointRec p{};
    InputPoint(GetText(mode == 1 ? 32 : 45, -39), p);
    if (p.Op != kPointGiven) return;
    // Also the reach of the search: if no draw is nearer than 9999, record and contour stay 0.
    double best = 9999;
    int32_t bestRecord = 0, bestContour = 0, contour = -1;
    TElementRec previous{0, 0, 0, 0};
    const TElementRec point{0, p.X, p.Y, 0};
    for (int32_t k = 0; k < index.RecordCount; ++k) {
      const TElementRec& e = records[size_t(k)];
      // Counts moves just as IndexRecords does, so the number fits the contour table; draws before
      // the first move count to contour 0.
      if (IsMove(e.Op)) ++contour;
      if (IsDraw(e.Op)) {
        const double d = SegmentDistance(point, previous, e);
        if (d < best) best = d, bestRecord = k, bestContour = std::max(contour, 0);
      }
      if (IsMove(e.Op) || IsDraw(e.Op)) previous = e;
    }
    if (mode == 1) {
      pos.Record = bestRecord;
      Sync(Changed::Record);
    } else {
      pos.Contour = bestContour;
      Sync(Changed::Contour);
    }
    Move();
  }

  static double SegmentDistance(const TElementRec& p, const TElementRec& a, const TElementRec& b) {
    const double pa = XYDistance(p, a), pb = XYDistance(p, b), ab = XYDistance(a, b);
    // If the point is farther from one end than the segment is long, the distance to the nearer
    // end counts. This also covers a segment of zero length when the point lies off it.
    if (pa > ab || pb > ab) return std::min(pa, pb);
    const double cross = std::fabs((double(a.Y) - p.Y) * (double(b.X) - a.X) -
                                   (double(a.X) - p.X) * (double(b.Y) - a.Y));
    // The cross product over the segment length is the perpendicular distance. For a segment from
    // 0,0 to 10,0 and the point 5,3 the cross is 30 and the result 3. The lower bound prevents a
    // division by zero when the point lies on an end.
    return cross / std::max(pa * ab, 0.0001) * pa;
  }

  // Runs a spinner for one value and applies each change at once, so the marker follows while the
  // user is still turning. The position from before is kept for a cancel.
  void Step(Changed kind) {
    TSpinnerRec s;
    std::string caption;
    switch (kind) {
      case Changed::Block:
        caption = GetText(2438, -20);
        s.Value = float(pos.Block + 1), s.Min = 1, s.Max = float(index.ToolCount), s.Step = 1;
        break;
      case Changed::Contour:
        caption = GetText(845, -15);
        s.Value = float(pos.Contour + 1), s.Min = 1, s.Max = float(index.ContourCount), s.Step = 1;
        break;
      case Changed::Record:
        caption = GetText(846, -15);
        s.Value = float(pos.Record + 1);
        s.Min = float(index.Contours.empty() ? 1 : index.Contours[0].Start + 1);
        s.Max = float(index.RecordCount - 1 - (index.ContourCount > 0 ? 1 : 0));
        s.Step = 1;
        break;
      case Changed::Length: {
        caption = GetText(2919, -19);
        const float t = index.TotalLength;
        s.Value = pos.Length, s.Min = 0, s.Max = t;
        // Longer paths get coarser steps and fewer decimals: a total of 5,000 moves by 1 with
        // three decimals, 50,000 by 10 with two, and 2,000,000 by 500 with none.
        s.Step = t < 10000 ? 1 : t <= 99999 ? 10 : t <= 999999 ? 100 : 500;
        s.Decimals = uint8_t(t < 10000 ? 3 : t <= 99999 ? 2 : t <= 999999 ? 1 : 0);
        break;
      }
    }
    const TPathPosition before = pos;
    OpenSpinnerCaptioned(int16_t(ScreenLastColumn / 8), 10, caption, s);
    float shown = s.Value;
    while (s.Result == 0) {
      SpinnerStep(s, true);
      // Skips an unchanged value, which would only repaint the same place.
      if (s.Value == shown) continue;
      shown = s.Value = std::clamp(s.Value, s.Min, s.Max);
      Apply(kind, s.Value);
    }
    CloseWindow(s.Window);
    if (s.Result == 3) {  // cancelled: back to the position before
      // The screen still shows the marker of the last step, so Marked must survive the return;
      // Move then wipes it there and repaints the path back to the old record.
      const int32_t marked = pos.Marked;
      pos = before;
      pos.Marked = marked;
      Move();
    }
  }

  void Apply(Changed kind, float value) {
    // Turns the number shown into an index, so 7 becomes 6. The length is used as it is.
    const int32_t n = int32_t(std::lround(value)) - 1;
    switch (kind) {
      case Changed::Block: pos.Block = n; break;
      case Changed::Contour: pos.Contour = n; break;
      case Changed::Record: pos.Record = n; break;
      case Changed::Length: pos.Length = value; break;
    }
    Sync(kind);
    Move();
  }
};

}  // namespace

bool BuildPathIndex(const std::string& fileName, TPathIndex& index) {
  return IndexRecords(LoadRecordList(fileName), index);
}

bool WriteFileFromPosition(const std::string& fileName, int32_t blockStart, int32_t position) {
  const std::vector<TElementRec> in = LoadRecordList(fileName);
  const int32_t n = int32_t(in.size());
  // Needs a whole header at blockStart; an empty file fails here as well, before anything is
  // written.
  if (blockStart < 0 || blockStart + kHeaderRecords > n) return false;
  std::vector<TElementRec> out(in.begin() + blockStart, in.begin() + blockStart + kHeaderRecords);
  // A position inside the header is raised to the first record behind it, so header records are
  // not written twice. With blockStart 100 and position 105 this gives 112.
  const int32_t at = std::max(position, blockStart + kHeaderRecords);
  if (at < n) {
    TElementRec e = in[size_t(at)];
    if (e.Op == kOpDraw || e.Op == kOpDraw3D) {
      // A draw at the position becomes a move there, as the line that led to it is no longer in
      // the file. A 3D draw is also kept behind the move.
      const TElementRec move{kOpMove, e.X, e.Y, e.Z};
      out.push_back(move);
      if (e.Op == kOpDraw3D) out.push_back(e);
    } else if (IsMove(e.Op)) {
      out.push_back(e);
    }
  }
  bool counted = false;
  for (int32_t k = at + 1; k < n; ++k) {
    out.push_back(in[size_t(k)]);
    // Only the first op 9 closes the block whose header was copied; blocks after it are copied
    // unchanged.
    if (counted || in[size_t(k)].Op != kOpBlockEnd) continue;
    counted = true;
    // At this point out ends with the op 9, so its size is the block's record count: 12 header
    // records, one move and 30 more up to the op 9 give 43.
    for (int32_t h = 0; h < kHeaderRecords; ++h)
      if (out[size_t(h)].Op == kOpBoxMin) SetElementRecRawZ(out[size_t(h)], int32_t(out.size()));
  }
  return ReplaceRecordList(fileName, out);
}

void ResumeFromPosition(const std::string& fileName) {
  auto run = std::make_unique<TResumeRun>();
  TResumeRun& r = *run;
  r.fileName = fileName;
  HideCursor();
  CursorMode = 4;
  RedrawDrawing(fileName, 2);
  // Loaded once for the whole run. The index refers to these records by number and stays valid,
  // because the only rewrite of the file ends the loop.
  r.records = LoadRecordList(fileName);
  if (!IndexRecords(r.records, r.index)) {
    // The index has room for 99,999 contours and 200 blocks; a larger file
    // is left as it is.
    ShowWarning(GetText(9802, -39));
    return;
  }
  // Starts on the first contour's move; block, contour and length keep their zeros, which fit that
  // place.
  if (r.index.ContourCount > 0) r.pos.Record = r.pos.Marked = r.index.Contours[0].Start;
  r.Mark(r.pos.Record);
  TMenuInfoLines info{};
  for (int i = 0; i < 3; ++i) info[size_t(i)] = GetText(int16_t(2920 + i), -39);
  int16_t selected = 1;
  while (true) {
    // Built anew each round, because its lines show the current position.
    TMenuRec menu;
    InitMenu(menu);
    menu.X = MouseX;
    menu.Y = MouseY;
    menu.Title = GetText(854, 17);
    menu.Picture = "MASCHINEHPGL";
    menu.PictureWidth = 170;
    menu.PictureHeight = 100;
    menu.InfoLines = &info;
    const auto counter = [](int16_t text, int16_t width, const std::string& a, const std::string& b) {
      return "+/- " + GetText(text, int16_t(-width)) + " " + a + " / " + b;
    };
    menu.Items[1] = GetText(2923, -19), menu.Icons[1] = "PaintObjekt";
    menu.Items[2] = GetText(2924, -19), menu.Icons[2] = "AbPosition";
    menu.Items[3] = counter(2438, 20, std::to_string(r.pos.Block + 1), std::to_string(r.index.ToolCount));
    menu.Icons[3] = "Werkzeug";
    menu.Items[4] = counter(2925, 19, std::to_string(r.pos.Contour + 1), std::to_string(r.index.ContourCount));
    menu.Icons[4] = "PaintObjekt";
    menu.Items[5] = counter(2926, 19, std::to_string(r.pos.Record + 1), std::to_string(r.index.RecordCount));
    menu.Icons[5] = "AbPosition";
    std::string done, total;
    RealToText(0, 0, done, r.pos.Length);
    RealToText(0, 0, total, r.index.TotalLength);
    menu.Items[6] = counter(1050, 16, done, total), menu.Icons[6] = "AbStartweg";
    menu.Items[7] = GetText(787, -20), menu.Icons[7] = "OK";
    menu.Selected = selected;
    RunMenu(menu);
    if (menu.Selected < 1) break;
    selected = menu.Selected;
    bool leave = false;
    switch (menu.Selected) {
      case 1: r.Pick(2); break;
      case 2: r.Pick(1); break;
      // A spinner opens only where there is something to choose: more than one block, contour or
      // record, or a length above zero.
      case 3: if (r.index.ToolCount > 1) r.Step(Changed::Block); break;
      case 4: if (r.index.ContourCount > 1) r.Step(Changed::Contour); break;
      case 5: if (r.index.RecordCount > 1) r.Step(Changed::Record); break;
      case 6: if (r.index.TotalLength > 0) r.Step(Changed::Length); break;
      case 7:
        if (AskYesNo(GetText(1972, 20) + "\r\n" + GetText(44, 39))) {
          const size_t b = size_t(std::clamp<int32_t>(r.pos.Block, 0, int32_t(r.index.Blocks.size()) - 1));
          WriteFileFromPosition(fileName, r.index.Blocks[b].Start, r.pos.Record);
          RedrawDrawing(fileName, 2);
          leave = true;
        }
        break;
      default: break;
    }
    if (leave) return;
  }
  // Leaving the menu without a rewrite draws the marker a second time, which wipes it.
  r.Mark(r.pos.Marked);
}

}  // namespace zarn
