/*
 * Searches element files for the contour, vertex, segment or toolpath block nearest a point, or
 * for the groups of records inside a rectangle, and copies or cuts the hits into the selection or
 * another target file. The searches stream records and keep one best candidate under a strict
 * "less than", so on a tie the earlier record wins. Cuts follow a fixed order: copy the hit to its
 * destination, build a copy of the source without it, then put that copy in the source's place. A
 * failure on the way truncates the destination back to the length noted beforehand. The array and
 * layer functions at the end only look and change no file.
 */
#include "drawing/contour_picking.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "drawing/element_utils.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "ui/element_display.h"
#include "ui/screen_palette.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr uint32_t kRecordBytes = uint32_t(kElementRecSize);
constexpr int32_t kBlock = kElementBlock;
constexpr int16_t kSelectedColour = 12;
constexpr int16_t kMarkColour = 13;
constexpr uint16_t kTextWriteError = 8;
// Added to the distance of a move record, so that where one contour ends exactly on another's
// start the drawn end wins, whichever comes first in the file. At distance 0.5 the move counts as
// 0.5002 and loses to the draw record's 0.5.
constexpr float kMovePenalty = 0.0002f;
constexpr const char* kRestFileName = "VekAR2.TMP";

bool IsDrawOp(uint8_t op) { return op == 10 || op == 12 || op == 18; }
bool IsVertexOp(uint8_t op) { return op == 10 || op == 11 || op == 12 || op == 18; }
// Records that belong to a contour after its move.
bool IsContourBodyOp(uint8_t op) {
  return op == 10 || op == 12 || op == 17 || op == 18 || op == 255;
}

// Drawing happens only while the drawing device runs, so the engines work
// the same in a session and in a batch.
bool DeviceDraws() { return DrawingState == 2; }

// The differences are taken and squared in double and only the root is narrowed to float, which
// keeps small gaps between large coordinates.
float PointDistance(float ax, float ay, float bx, float by) {
  const double dx = double(ax) - double(bx), dy = double(ay) - double(by);
  return float(std::sqrt(dx * dx + dy * dy));
}

// An element file opened through the checked wrappers with 13-byte records.
// Opening a missing file is no error here: the engines just find nothing.
class RecordFile {
 public:
  // The record size given to Reset is the unit of the file, so Size, SeekTo and TruncateAt count
  // records, not bytes. Mode 2 opens for reading and writing, mode 0 for reading only.
  bool OpenExisting(const std::string& name, bool write) {
    if (!FileExists(name)) return false;
    Assign(f_, name);
    Reset(f_, kRecordBytes, uint8_t(write ? 2 : 0));
    return f_.IsOpen();
  }
  // Rewrite empties a file that already exists, so call this only once the old content is no
  // longer needed.
  bool Create(const std::string& name) {
    Assign(f_, name);
    Rewrite(f_, kRecordBytes);
    return f_.IsOpen();
  }
  int32_t Size() { return FileSize(f_); }
  void SeekTo(int32_t record) { Seek(f_, record); }
  // Returns the number of records really read, which can be below n; callers size their loops and
  // buffers by it.
  uint32_t Read(TElementRec* into, uint32_t n) {
    uint32_t got = 0;
    if (n > 0) BlockRdL(f_, into, n, got);
    return got;
  }
  // True when every record was stored.
  bool Write(const TElementRec* from, uint32_t n) {
    if (n == 0) return true;
    uint32_t put = 0;
    BlockWrL(f_, from, n, put);
    return put == n;
  }
  // Cuts off everything from this record on. Callers pass the size they noted before appending,
  // which takes back a partly written contour.
  void TruncateAt(int32_t record) {
    Seek(f_, record);
    Truncate(f_);
  }
  void CloseFile() {
    if (f_.IsOpen()) Close(f_);
  }
  // Closes the file on every early return; after an explicit CloseFile the open check makes it do
  // nothing.
  ~RecordFile() { CloseFile(); }

 private:
  TFileVar f_;
};

// Streams the records from `from` on in blocks; fn(index, record) returns
// false to stop.
template <class Fn>
void ForEachRecord(RecordFile& file, int32_t from, int32_t size, Fn fn) {
  // The file is positioned once and then read on in sequence, so fn must not seek or read this
  // same file. Indexes given to fn are absolute record numbers, also when the walk starts at a
  // later record.
  std::vector<TElementRec> block(static_cast<size_t>(kBlock));
  file.SeekTo(from);
  for (int32_t at = from; at < size;) {
    const uint32_t want = uint32_t(std::min(kBlock, size - at));
    const uint32_t got = file.Read(block.data(), want);
    for (uint32_t i = 0; i < got; ++i)
      if (!fn(at + int32_t(i), block[i])) return;
    // A short read ends the walk even though size promised more; without this a read of 0 records
    // would repeat for ever.
    if (got < want) return;
    at += int32_t(got);
  }
}

// The pen and colour for records drawn while they move.
struct DrawSetting {
  bool on = false;
  int16_t colour = kSelectedColour;
};

// Also sets the pen when drawing is on, so call it before the first record is drawn. The erase
// flag decides the colour when both flags are given.
DrawSetting DrawingFor(uint8_t flags) {
  DrawSetting d;
  d.on = (flags & (kPickDraw | kPickDrawErase)) != 0 && DeviceDraws();
  d.colour = (flags & kPickDrawErase) ? BackgroundColour : kSelectedColour;
  if (d.on) SetColorMode(platform::kRop2CopyPen, d.colour);
  return d;
}

// Vertex rule over the file; result is the start index of the contour of
// the nearest point within `best`.
bool NearestContourByVertex(RecordFile& file, int32_t size, const TProfilePointRec& p,
                            float best, int32_t& result) {
  // The search remembers the last move passed, and a nearer vertex anywhere in the contour yields
  // that move's index. With moves at 0 and 7, a best vertex at record 9 gives result 7. When
  // nothing is within reach, result keeps the caller's value.
  bool found = false;
  int32_t contourStart = 0;
  const float px = p.X, py = p.Y;
  ForEachRecord(file, 0, size, [&](int32_t i, const TElementRec& r) {
    if (r.Op == kOpMove) contourStart = i;
    if (IsVertexOp(r.Op)) {
      float d = PointDistance(r.X, r.Y, px, py);
      if (r.Op == kOpMove) d += kMovePenalty;
      if (d < best) {
        best = d;
        result = contourStart;
        found = true;
      }
    }
    return true;
  });
  return found;
}

// Segment rule; with `blocks` the result is the last op-1 record (the
// toolpath block start) instead of the contour start.
bool NearestBySegment(RecordFile& file, int32_t size, const TProfilePointRec& p, float best,
                      bool blocks, int32_t& result) {
  // Each draw record is measured as the segment from the previous vertex to itself. Records that
  // are neither move nor draw leave the previous vertex alone, so a pause inside a contour does
  // not break the segment after it. With blocks set a move still resets the previous vertex but
  // not start, so the several contours of one block all report that block.
  bool found = false;
  int32_t start = 0;
  float prevX = 0, prevY = 0;
  const float px = p.X, py = p.Y;
  ForEachRecord(file, 0, size, [&](int32_t i, const TElementRec& r) {
    if (r.Op == kOpMove) {
      if (!blocks) start = i;
      prevX = r.X;
      prevY = r.Y;
    } else if (blocks && r.Op == kOpBoxMin) {
      start = i;
    } else if (IsDrawOp(r.Op)) {
      const float d = ContourSegmentDistance(px, py, prevX, prevY, r.X, r.Y);
      if (d < best) {
        best = d;
        result = start;
        found = true;
      }
      prevX = r.X;
      prevY = r.Y;
    }
    return true;
  });
  return found;
}

// Copies the contour that starts at `start` to the end of `target` (drawing
// each record when asked): its first move, then records of the contour body,
// up to a second move or any other op. end is the index of the record that
// ended it, or the file size. False on a short write.
bool CopyContourAt(RecordFile& source, int32_t size, int32_t start, RecordFile& target,
                   const DrawSetting& draw, int32_t& end) {
  // The target must already stand at the place to write to, as only the source is positioned here.
  // On a short write some full blocks may already be stored, so the caller has to truncate the
  // target back to its earlier size.
  std::vector<TElementRec> out;
  out.reserve(size_t(kBlock));
  bool ok = true;
  bool moveTaken = false;
  end = size;
  ForEachRecord(source, start, size, [&](int32_t i, const TElementRec& r) {
    const bool take = (r.Op == kOpMove && !moveTaken) || IsContourBodyOp(r.Op);
    if (!take) {
      // The ending record is not copied, which makes [start, end) exactly the range a cut has to
      // remove.
      end = i;
      return false;
    }
    if (r.Op == kOpMove) moveTaken = true;
    if (draw.on) DrawElementRecord(r);
    out.push_back(r);
    if (int32_t(out.size()) == kBlock) {
      ok = target.Write(out.data(), uint32_t(out.size()));
      out.clear();
      if (!ok) return false;
    }
    return true;
  });
  if (ok && !out.empty()) ok = target.Write(out.data(), uint32_t(out.size()));
  if (draw.on) FlushPolylineBuffer();
  return ok;
}

// Loads a whole 13-byte file.
std::vector<TElementRec> LoadRecords(const std::string& name) {
  std::vector<TElementRec> records;
  RecordFile file;
  if (!file.OpenExisting(name, false)) return records;
  const int32_t size = file.Size();
  if (size <= 0) return records;
  records.resize(size_t(size));
  // The second resize drops the slots that a short read did not fill, so no zeroed records reach
  // the searches.
  records.resize(file.Read(records.data(), uint32_t(size)));
  return records;
}

// CutOutBeside's `selectionBefore` for records that went elsewhere.
constexpr int32_t kNotIntoSelection = -1;

// The records [from, to) cut out of the file, which is replaced whole by a
// copy without them written beside it, never changed in place (it may be the
// user's only copy). When they went into the selection, the selection's mark
// says before the replacement that the records appended to it since
// `selectionBefore` are the cut ones. False (text 8 shown) leaves the file
// as it was.
bool CutOutBeside(RecordFile& source, const std::string& fileName, int32_t from, int32_t to,
                  int32_t size, int32_t selectionBefore) {
  // The steps run in a strict order: write the copy, close both files, mark the selection, replace
  // the file, clear the mark. The source is closed on return whatever the outcome, so the caller
  // cannot read it afterwards.
  const bool intoSelection = selectionBefore != kNotIntoSelection;
  const std::string beside = fileName + ".CUT";
  RecordFile rest;
  bool ok = rest.Create(beside);
  std::vector<TElementRec> block(static_cast<size_t>(kBlock));
  // Two ranges are kept, the one before the cut and the one behind it. For 100 records with [20,
  // 35) cut, records 0 to 19 and 35 to 99 are copied, 85 in all; with 13-byte records the mark
  // then gets the sizes 1300 and 1105. An empty range, as when the cut starts at 0, is skipped.
  for (const auto& [first, last] : {std::pair{0, from}, std::pair{to, size}}) {
    for (int32_t at = first; ok && at < last;) {
      source.SeekTo(at);
      const uint32_t got = source.Read(block.data(), uint32_t(std::min(kBlock, last - at)));
      // Reading nothing before the range is done counts as a failure; otherwise the loop would not
      // advance, and a shortened copy must not replace the file.
      ok = got > 0 && rest.Write(block.data(), got);
      at += int32_t(got);
    }
  }
  rest.CloseFile();
  source.CloseFile();
  // Widened to 64 bits so that record counts times record size do not overflow in 32 bits.
  const int64_t bytes = int64_t(kRecordBytes);
  ok = ok && (!intoSelection ||
               BeginCutIntoSelection(fileName, size * bytes, (size - (to - from)) * bytes,
                                     selectionBefore * bytes));
  if (ok) RenameWorkFile(beside, fileName);
  // A copy still lying beside the file means that the rename did not happen, so this case is
  // treated like a failed write and the copy is removed.
  if (!ok || FileExists(beside)) {
    DeleteFileIfExists(beside);
    ShowError(kTextWriteError);
    return false;
  }
  if (intoSelection) EndCutIntoSelection(fileName);
  return true;
}

void MarkFound(const TProfilePointRec& point) {
  if (!DeviceDraws()) return;
  SetColorMode(platform::kRop2CopyPen, kMarkColour);
  MarkPointSquare(2, point.X, point.Y);
}

// The layer files of the families chosen by flags bits 3 and 4.
std::vector<std::string> LayerFamilyFiles(uint8_t flags) {
  std::vector<std::string> names;
  // Limited to the last index of the layer table, so the loop cannot read LayerVisible past its
  // end.
  const int16_t highest = std::min<int16_t>(HighestLayer, kLayerTableSize - 1);
  if (flags & kNearestVisibleLayers) {
    for (int16_t n = 0; n <= highest; ++n) {
      if (!LayerVisible[n]) continue;
      std::string name;
      LayerFileName(n, name);
      names.push_back(name);
    }
  }
  // Toolpath layers are listed without a look at LayerVisible. They come behind the drawing
  // layers, so on equal distance a drawing layer wins.
  if (flags & kNearestToolpathLayers) {
    for (int16_t n = 0; n <= highest; ++n) {
      std::string name;
      ToolpathLayerFileName(n, name);
      names.push_back(name);
    }
  }
  return names;
}

}  // namespace

// The pick reach in world units, which shrinks as the view scale grows: a scale of 4 gives 5, a
// scale of 40 gives 0.5. A scale of 0 or below gives 20 and avoids the division.
float PickTolerance() {
  const float scale = ScaleX;
  return scale > 0 ? 20.0f / scale : 20.0f;
}

float ContourSegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  const double s = PointDistance(bx, by, ax, ay);
  const double dA = PointDistance(ax, ay, px, py);
  const double dB = PointDistance(bx, by, px, py);
  // A point beyond either end is always farther from the other end than the segment is long, so
  // the distance to the nearer end applies. For the segment (0,0) to (10,0), the point (12,0) has
  // distances 12 and 2 and gets 2. A point far off to the side takes this way too.
  if (dA > s || dB > s) return float(std::min(dA, dB));
  // The cross product is twice the triangle's area, and divided by the segment length it gives the
  // perpendicular distance. For (0,0) to (10,0) and the point (5,3), c is -30, s is 10 and the
  // result is 3.
  const double c = (double(ay) - py) * (double(bx) - ax) - (double(ax) - px) * (double(by) - ay);
  double m = dA * s;
  // Keeps the divisor above zero when the point lies on the first end or the segment has no
  // length; dA is then 0 and so is the result.
  if (m < 0.0001) m = 0.0001;
  return float(dA * std::fabs(c) / m);
}

// Appends the nearest contour to the selection and, with kPickCut, then removes it from the file.
// A miss or an absent file gives found 0 without a message. The selection file must already exist,
// as it is opened and not created.
void PickContour(const std::string& fileName, const TProfilePointRec& point, uint8_t flags,
                 uint8_t& found) {
  found = 0;
  const DrawSetting draw = DrawingFor(flags);
  const bool cut = (flags & kPickCut) != 0;
  RecordFile source;
  if (!source.OpenExisting(fileName, false)) return;
  const int32_t size = source.Size();
  if (size <= 0) return;
  int32_t result = 0;
  const bool hit = (flags & kPickSegmentRule)
                       ? NearestBySegment(source, size, point, PickTolerance(), false, result)
                       : NearestContourByVertex(source, size, point, PickTolerance(), result);
  if (!hit) return;

  RecordFile selection;
  if (!selection.OpenExisting(SelectionFilePath(), true)) {
    ShowError(kTextWriteError);
    return;
  }
  // The old length serves twice: as the point to truncate back to, and as the mark that tells
  // which records the cut brought in.
  const int32_t before = selection.Size();
  selection.SeekTo(before);
  int32_t end = size;
  if (!CopyContourAt(source, size, result, selection, draw, end)) {
    // Nothing leaves the file unless all of it arrived in the selection.
    selection.TruncateAt(before);
    ShowError(kTextWriteError);
    return;
  }
  // Closed before the cut, because the mark and a possible TruncateBytes reach the selection file
  // by its name.
  selection.CloseFile();
  // The contour is already in the selection here, so when the cut fails it is taken out again;
  // otherwise it would exist in both files.
  if (cut && !CutOutBeside(source, fileName, result, end, size, before)) {
    TruncateBytes(SelectionFilePath(), int64_t(before) * kRecordBytes);
    return;
  }
  found = 1;
}

// Splits the file into groups and sends each whole group either to the selection or to a rest
// file, which replaces the source unless kRectKeepSource is set. Strictly, one record outside
// rejects the group; with kRectLoose, one inside is enough. A move inside followed by a draw
// outside thus stays in the file strictly and is selected loosely.
void SelectInRectangle(const std::string& fileName, const TBoxRec& box, uint8_t flags,
                       uint8_t& found) {
  found = 0;
  RecordFile source, selection, rest;
  if (!source.OpenExisting(fileName, false)) return;
  const std::string restName = WorkFolder + kRestFileName;
  if (!selection.OpenExisting(SelectionFilePath(), true) || !rest.Create(restName)) {
    ShowError(kTextWriteError);
    return;
  }
  const int32_t before = selection.Size();
  selection.SeekTo(before);
  const bool loose = (flags & kRectLoose) != 0;
  const bool draw = DeviceDraws();
  const int16_t colour = (flags & kRectDrawErase) ? BackgroundColour : kSelectedColour;
  if (draw) SetColorMode(platform::kRop2CopyPen, colour);
  const float minX = box.Min.X, minY = box.Min.Y, maxX = box.Max.X, maxY = box.Max.Y;
  auto inside = [&](const TElementRec& r) {
    const float x = r.X, y = r.Y;
    return minX <= x && x <= maxX && minY <= y && y <= maxY;
  };

  std::vector<TElementRec> group;
  group.reserve(size_t(kBlock));
  bool selected = false;
  bool ok = true;
  bool any = false;
  // Writes the collected group to the side that selected names at this moment, so it must run
  // before selected is set for the next group.
  auto flush = [&] {
    if (group.empty() || !ok) return;
    if (selected) {
      ok = selection.Write(group.data(), uint32_t(group.size()));
      any = true;
      if (draw)
        for (const TElementRec& r : group) DrawElementRecord(r);
    } else {
      ok = rest.Write(group.data(), uint32_t(group.size()));
    }
    group.clear();
  };
  const int32_t size = source.Size();
  bool first = true;
  ForEachRecord(source, 0, size, [&](int32_t, const TElementRec& r) {
    const uint8_t op = r.Op;
    // The first record of the file decides its group's start state even
    // when it is a draw record.
    if ((op != kOpDraw && op != kOpDraw3D) || first) {
      // Any record other than the two draw kinds closes the running group and opens a new one,
      // whose state starts from this record's own position.
      flush();
      selected = inside(r);
    } else if (loose) {
      if (inside(r)) selected = true;
    } else if (!inside(r)) {
      selected = false;
    }
    first = false;
    if (int32_t(group.size()) >= kBlock) flush();
    group.push_back(r);
    return ok;
  });
  // The last group has no following record to close it, so it is written here.
  flush();
  if (draw) FlushPolylineBuffer();
  source.CloseFile();
  rest.CloseFile();
  if (!ok) {
    // The file keeps every record; the selection loses what it got here.
    selection.TruncateAt(before);
    selection.CloseFile();
    CreateEmptyFile(restName);
    ShowError(kTextWriteError);
    return;
  }
  selection.CloseFile();
  found = any ? 1 : 0;
  if ((flags & kRectKeepSource) == 0) {
    // The rest file's length is read before the rename, while it still exists under this name. It
    // tells the mark how long the source will be after the cut.
    const int64_t after = GetFileSize(restName);
    // The mark is set before the file is replaced and only when something was selected; without a
    // selection there are no moved records to account for.
    if (any && !BeginCutIntoSelection(fileName, int64_t(size) * kRecordBytes, after,
                                      int64_t(before) * kRecordBytes)) {
      TruncateBytes(SelectionFilePath(), int64_t(before) * kRecordBytes);
      CreateEmptyFile(restName);
      ShowError(kTextWriteError);
      found = 0;
      return;
    }
    RenameWorkFile(restName, fileName);
    // The rename takes the rest file away, so an empty one is put back under its name.
    CreateEmptyFile(restName);
    if (any) EndCutIntoSelection(fileName);
  }
}

// The point goes in as the search position and comes out as the record found. Op 0 is the sign for
// nothing found; index 0 alone is not, since it is also the first record. On a miss X and Y stay
// as given.
void NearestInElementArray(const TElementRec* records, int32_t count, TProfilePointRec& point,
                           uint8_t flags, int32_t& index) {
  index = 0;
  const float px = point.X, py = point.Y;
  point.Op = 0;
  if (records == nullptr || count <= 0) return;
  float best = kNoPickDistance;
  int32_t result = -1;
  if ((flags & kNearestSegment) == 0) {
    const bool penalty = (flags & kNearestNoMovePenalty) == 0;
    for (int32_t i = 0; i < count; ++i) {
      const TElementRec r = records[i];
      if (!IsVertexOp(r.Op)) continue;
      float d = PointDistance(r.X, r.Y, px, py);
      if (penalty && r.Op == kOpMove) d += kMovePenalty;
      if (d < best) {
        best = d;
        result = i;
      }
    }
  } else {
    float prevX = 0, prevY = 0;
    for (int32_t i = 0; i < count; ++i) {
      const TElementRec r = records[i];
      if (IsDrawOp(r.Op)) {
        const float d = ContourSegmentDistance(px, py, prevX, prevY, r.X, r.Y);
        if (d < best) {
          best = d;
          // The segment rule reports the record at the segment's end, so the caller gets that
          // vertex and not the closest spot on the line.
          result = i;
        }
      }
      // A pause carries no pen position for the next segment, so its coordinates are passed over.
      if (r.Op != kOpPause) {
        prevX = r.X;
        prevY = r.Y;
      }
    }
  }
  if (result < 0) return;
  const TElementRec r = records[result];
  point = TProfilePointRec{r.Op, r.X, r.Y};
  index = result;
}

void FileBoxFromArray(const std::string& fileName, TProfilePointRec& point, int32_t& index,
                      uint8_t flags) {
  const std::vector<TElementRec> records = LoadRecords(fileName);
  NearestInElementArray(records.data(), int32_t(records.size()), point, flags, index);
  if ((flags & kNearestMark) && point.Op != 0) MarkFound(point);
}

// Searches through a temporary point and then copies the whole record from the loaded array, so
// fields that the point lacks come along. On a miss only Op is cleared and the other fields keep
// the caller's values.
void NearestRecordInFile(const std::string& fileName, TElementRec& record, int32_t& index,
                         uint8_t flags) {
  const std::vector<TElementRec> records = LoadRecords(fileName);
  TProfilePointRec point{record.Op, record.X, record.Y};
  NearestInElementArray(records.data(), int32_t(records.size()), point, flags, index);
  if (point.Op == 0) {
    record.Op = 0;
    return;
  }
  record = records[size_t(index)];
  if (flags & kNearestMark) MarkFound(point);
}

// Runs the single-file search once per layer from the same given point and keeps the nearest
// answer. When no layer has one, the point stays as given, Op included, so a caller who tests Op
// must clear it first.
void NearestPointAllLayers(TProfilePointRec& point, uint8_t flags) {
  const TProfilePointRec given = point;
  float best = kNoPickDistance;
  for (const std::string& name : LayerFamilyFiles(flags)) {
    TProfilePointRec work = given;
    work.Op = 0;
    int32_t index = 0;
    // The low three bits carry the search options; bits 3 and 4 only choose the layer families and
    // are masked off.
    FileBoxFromArray(name, work, index, uint8_t(flags & 7));
    if (work.Op == 0) continue;
    // Layers are compared by the distance to the vertex each returned, without the move penalty,
    // also when the segment rule found it.
    const float d = PointDistance(work.X, work.Y, given.X, given.Y);
    if (d < best) {
      best = d;
      point = work;
    }
  }
}

void NearestRecordAllLayers(TElementRec& record, uint8_t flags) {
  const TElementRec given = record;
  float best = kNoPickDistance;
  for (const std::string& name : LayerFamilyFiles(flags)) {
    TElementRec work = given;
    work.Op = 0;
    int32_t index = 0;
    NearestRecordInFile(name, work, index, uint8_t(flags & 7));
    if (work.Op == 0) continue;
    const float d = PointDistance(work.X, work.Y, given.X, given.Y);
    if (d < best) {
      best = d;
      record = work;
    }
  }
}

// Gives the record at the end of the nearest segment and its distance. Without any segment the
// distance stays kNoPickDistance, and that tells a miss from a hit at index 0.
void NearestSegmentDistance(const std::string& fileName, const TProfilePointRec& point,
                            int32_t& index, float& distance) {
  distance = kNoPickDistance;
  index = 0;
  RecordFile file;
  if (!file.OpenExisting(fileName, false)) return;
  float prevX = 0, prevY = 0;
  const float px = point.X, py = point.Y;
  float best = kNoPickDistance;
  ForEachRecord(file, 0, file.Size(), [&](int32_t i, const TElementRec& r) {
    if (IsDrawOp(r.Op)) {
      const float d = ContourSegmentDistance(px, py, prevX, prevY, r.X, r.Y);
      if (d < best) {
        best = d;
        index = i;
      }
    }
    prevX = r.X;
    prevY = r.Y;
    return true;
  });
  distance = best;
}

// Only the first and last vertices of contours compete here, and found returns the op of the one
// that won: the move op for a start, a draw op for an end. When both ends of a closed contour
// coincide the start wins, because it is tested first.
void TakeContourByEndPoint(const std::string& sourceFile, const std::string& targetFile,
                           const TProfilePointRec& point, float maxDistance, uint8_t flags,
                           uint8_t& found) {
  found = 0;
  const bool cut = (flags & kPickCut) != 0;
  RecordFile source;
  if (!source.OpenExisting(sourceFile, false)) return;
  const int32_t size = source.Size();
  if (size <= 0) return;
  const float px = point.X, py = point.Y;
  float best = maxDistance;
  int32_t result = 0;
  uint8_t kind = 0;
  int32_t contourStart = 0;
  bool hasLast = false;
  TElementRec last{};
  auto test = [&](const TElementRec& r, int32_t start) {
    // The reach is the sum of the X and Y differences, not the straight distance: an end 3 and 4
    // away counts as 7, so maxDistance must be chosen for that measure.
    const float d = std::fabs(float(r.X) - px) + std::fabs(float(r.Y) - py);
    if (d < best) {
      best = d;
      result = start;
      kind = r.Op;
    }
  };
  ForEachRecord(source, 0, size, [&](int32_t i, const TElementRec& r) {
    if (r.Op == kOpMove) {
      // Only the next move shows that the remembered draw record was the last of its contour, so
      // it is tested now, before contourStart changes. The final contour gets the same test after
      // the walk.
      if (hasLast) test(last, contourStart);
      test(r, i);
      contourStart = i;
      hasLast = false;
    } else if (IsDrawOp(r.Op)) {
      last = r;
      hasLast = true;
    }
    return true;
  });
  if (hasLast) test(last, contourStart);
  if (kind == 0) return;

  RecordFile target;
  const bool append = (flags & kPickAppend) != 0;
  // The target is touched only after a hit, so a miss leaves its content as it was. Appending
  // requires an existing file; otherwise the file is created empty.
  if (append ? !target.OpenExisting(targetFile, true) : !target.Create(targetFile)) {
    ShowError(kTextWriteError);
    return;
  }
  const int32_t held = append ? target.Size() : 0;
  target.SeekTo(held);
  int32_t end = size;
  if (!CopyContourAt(source, size, result, target, DrawSetting{}, end)) {
    target.TruncateAt(held);
    ShowError(kTextWriteError);
    return;
  }
  target.CloseFile();
  // Into the selection file: a cut that marks the contour as the user's
  // behind what the selection held.
  const int32_t selectionBefore = targetFile == SelectionFilePath() ? held : kNotIntoSelection;
  if (cut && !CutOutBeside(source, sourceFile, result, end, size, selectionBefore)) {
    TruncateBytes(targetFile, int64_t(held) * kRecordBytes);
    return;
  }
  found = kind;
}

// Finds the block by its nearest segment, reads its leading records into header and writes only
// the records behind them to the target. Unlike a contour copy it passes over further moves, so a
// block with several contours stays whole.
void TakeToolpathBlock(const std::string& sourceFile, const std::string& targetFile,
                       TElementFileHeader& header, const TProfilePointRec& point, uint8_t flags,
                       uint8_t& found) {
  std::memset(&header, 0, sizeof header);
  found = 0;
  const DrawSetting draw = DrawingFor(flags);
  const bool cut = (flags & kPickCut) != 0;
  RecordFile source;
  if (!source.OpenExisting(sourceFile, false)) return;
  const int32_t size = source.Size();
  if (size <= 0) return;
  int32_t blockStart = 0;
  if (!NearestBySegment(source, size, point, PickTolerance(), true, blockStart)) return;

  constexpr int32_t kHeaderRecords = 12;
  source.SeekTo(blockStart);
  const uint32_t headerGot =
      source.Read(header.Records, uint32_t(std::min(kHeaderRecords, size - blockStart)));
  RecordFile target;
  if (!target.Create(targetFile)) {
    ShowError(kTextWriteError);
    return;
  }
  std::vector<TElementRec> out;
  bool ok = true;
  int32_t stop = size;
  // Follows the count really read, so near the end of the file, where fewer than 12 records
  // remain, the body starts at the file's end and is empty.
  const int32_t bodyStart = blockStart + int32_t(headerGot);
  ForEachRecord(source, bodyStart, size, [&](int32_t i, const TElementRec& r) {
    const bool take = r.Op == kOpMove || IsContourBodyOp(r.Op);
    if (!take) {
      stop = i;
      return false;
    }
    if (draw.on) {
      if (r.Op == kOpMove)
        MoveToWorld(r.X, r.Y);
      else
        LineToWorld(r.X, r.Y);
    }
    out.push_back(r);
    if (out.size() >= size_t(kPickBufferRecords)) {
      ok = target.Write(out.data(), uint32_t(out.size()));
      out.clear();
    }
    return ok;
  });
  if (ok && !out.empty()) ok = target.Write(out.data(), uint32_t(out.size()));
  if (!ok) {
    target.TruncateAt(0);
    ShowError(kTextWriteError);
    return;
  }
  target.CloseFile();
  // The record that ended the body is cut too, although it is not written to the target. With a
  // block at 40, its body from 52 and the stop at 90, records 40 to 90 leave the file and 52 to 89
  // are in the target. The limit to size covers a body that runs to the end of the file.
  if (cut && !CutOutBeside(source, sourceFile, blockStart, std::min(stop + 1, size), size,
                           kNotIntoSelection)) {
    TruncateBytes(targetFile, 0);
    return;
  }
  found = 1;
}

}  // namespace zarn
