#include "foundation/element_file_utils.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/platform_helpers.h"
#include "foundation/ram_file.h"
#include "foundation/silent_files.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "platform/files.h"
// The copy draws and shows progress through the screen toolkit.
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/progress_bar.h"

namespace zarn {

int16_t HighestLayer = 15;  // until the settings give the layer count
int16_t CurrentLayer = 0;
uint8_t AllLayersMode = 0;
int32_t LayerRecordCounts[kLayerTableSize] = {};

namespace {

// Kinds whose records go through the shared buffers as points: 1 (13-byte)
// and 3 (9-byte). The byte and relief kinds have no points to work on.
bool IsPointKind(uint8_t kind) { return kind == 1 || kind == 3; }

bool BufferReady(uint8_t kind) {
  return kind == 1 ? ElementBuffer != nullptr : PointBuffer != nullptr;
}

// Record i of the buffer of a kind, a 9-byte record widened with Z = 0.
TElementRec RecordAt(uint8_t kind, size_t i) {
  if (kind == 1) return ElementBuffer[i];
  TElementRec r;
  PointRecToElementRec(r, PointBuffer[i]);
  return r;
}

void StoreRecord(uint8_t kind, size_t i, const TElementRec& r) {
  if (kind == 1)
    ElementBuffer[i] = r;
  else
    PointBuffer[i] = TProfilePointRec{r.Op, r.X, r.Y};
}

// The bytes of record i of the buffer of a kind, as a file of the kind holds
// them.
size_t RecordSize(uint8_t kind) { return kind == 1 ? sizeof(TElementRec) : sizeof(TProfilePointRec); }
const void* RecordBytesAt(uint8_t kind, size_t i) {
  return kind == 1 ? static_cast<const void*>(&ElementBuffer[i]) : &PointBuffer[i];
}

// Uses the shared buffer of a kind for one operation: one the caller has
// allocated is used as it is; otherwise it is allocated here and freed again.
class BufferLease {
 public:
  explicit BufferLease(uint8_t kind) : kind_(kind), owned_(!BufferReady(kind)) {
    if (owned_) AllocRecordBuffer(kind_, 1);
  }
  ~BufferLease() {
    if (owned_) AllocRecordBuffer(kind_, 0);
  }
  BufferLease(const BufferLease&) = delete;
  BufferLease& operator=(const BufferLease&) = delete;

 private:
  uint8_t kind_;
  bool owned_;
};

bool IsToolOp(uint8_t op) { return op >= kOpToolFirst && op <= kOpToolLast; }

bool IsHeaderOp(uint8_t op) {
  return op == kOpBoxMin || op == kOpBoxMax || op == kOpHeader6 || op == kOpHeader7 ||
         op == kOpBlockEnd;
}

// The record as it goes into the target, or false when it is dropped.
bool FilterForTarget(const TElementRec& in, uint8_t targetKind, uint8_t flags, TElementRec& out) {
  const uint8_t op = in.Op;
  if (op == kOpEmpty) return false;
  if (op == kOpLayer && (flags & kCopyDropLayers)) return false;
  if (targetKind == 1) {
    if ((flags & kCopyDropHeaders) && (IsHeaderOp(op) || IsToolOp(op))) return false;
    out = in;
    return true;
  }
  // 9-byte targets hold no header or tool records; the tool record that
  // names the layer becomes a layer switch.
  if (op == kOpToolLast) {
    out = TElementRec{kOpLayer, in.Z, 0.0f, 0.0f};
    return true;
  }
  if (IsHeaderOp(op) || IsToolOp(op)) return false;
  out = TElementRec{op, in.X, in.Y, 0.0f};
  return true;
}

void WidenBox(TBox3DRec& box, float x, float y) {
  if (x < box.Min.X) box.Min.X = x;
  if (x > box.Max.X) box.Max.X = x;
  if (y < box.Min.Y) box.Min.Y = y;
  if (y > box.Max.Y) box.Max.Y = y;
}

void WidenBoxZ(TBox3DRec& box, float z) {
  if (z < box.Min.Z) box.Min.Z = z;
  if (z > box.Max.Z) box.Max.Z = z;
}

// --- Transforms ---------------------------------------------------------------

struct TransformParams {
  uint8_t kind;  // 1 shift, 2 mirror in X, 3 mirror in Y, 4 scale
  double cx, cy, px, py;
};

void TransformPoint(const TransformParams& t, float& x, float& y) {
  double nx = x, ny = y;
  switch (t.kind) {
    case 1:
      nx += t.px;
      ny += t.py;
      break;
    case 2:
      nx = t.px - nx;
      break;
    case 3:
      ny = t.py - ny;
      break;
    case 4:
      nx = t.cx + (nx - t.cx) * t.px;
      ny = t.cy + (ny - t.cy) * t.py;
      break;
    default:
      break;
  }
  x = float(nx);
  y = float(ny);
}

bool IsTransformedOp(uint8_t op, bool wide) {
  return op == kOpDraw || op == kOpMove || op == kOpDraw3D || (wide && op == kOpMove3D);
}

// An extents pair goes with the points: both corners are transformed and
// put in order again, since a mirror or a negative scale swaps them. A pair
// that is already inverted is the empty box and stays as it is.
void TransformBoxPair(const TransformParams& t, TElementRec& lo, TElementRec& hi) {
  float x1 = lo.X, y1 = lo.Y, x2 = hi.X, y2 = hi.Y;
  if (x1 > x2 || y1 > y2) return;
  TransformPoint(t, x1, y1);
  TransformPoint(t, x2, y2);
  lo.X = std::min(x1, x2);
  hi.X = std::max(x1, x2);
  lo.Y = std::min(y1, y2);
  hi.Y = std::max(y1, y2);
}

}  // namespace

// ---------------------------------------------------------------------------
// Extents.

void GetAnyFileBox3D(const std::string& name, TBox3DRec& box) {
  InitBox3D(box);
  const uint8_t kind = FileKindByExtension(name);
  if (!IsPointKind(kind)) return;
  BufferLease lease(kind);
  if (!BufferReady(kind)) return;
  int16_t h = 0;
  OpenElementFile(name, kind, h, 0);
  if (h == 0) return;

  uint16_t n = 0;
  ReadElementRecords(h, 2, n);
  if (n < 2) {
    box.Min = TElementRec{kOpBoxMin, 0.0f, 0.0f, 0.0f};
    box.Max = TElementRec{kOpBoxMax, 0.0f, 0.0f, 0.0f};
    CloseFile(h);
    return;
  }
  const TElementRec first = RecordAt(kind, 0);
  if (first.Op == kOpBoxMin) {
    box.Min = first;
    box.Max = RecordAt(kind, 1);
    // Differences in double: a stored pair of huge or odd values must not
    // overflow into a false "wide enough".
    const double width = double(box.Max.X) - double(box.Min.X);
    const double height = double(box.Max.Y) - double(box.Min.Y);
    if (width > 0.1 && height > 0.1) {
      box.Min.Op = kOpBoxMin;
      box.Max.Op = kOpBoxMax;
      CloseFile(h);
      return;
    }
  }

  // The stored pair is missing or too small to trust: scan the points.
  InitBox3D(box);
  const bool wide = kind == 1;
  if (wide) {
    box.Min.Z = 10000.0f;
    box.Max.Z = -10000.0f;
  }
  SeekElementFile(h, 0);
  do {
    ReadElementRecords(h, kElementBlock, n);
    for (uint16_t i = 0; i < n; ++i) {
      const TElementRec r = RecordAt(kind, i);
      const bool point = r.Op == kOpDraw || r.Op == kOpMove || r.Op == kOpCurvePoint ||
                         (wide && r.Op == kOpDraw3D);
      if (!point) continue;
      WidenBox(box, r.X, r.Y);
      if (wide) WidenBoxZ(box, r.Z);
    }
  } while (n == kElementBlock);
  CloseFile(h);
  box.Min.Op = kOpBoxMin;
  box.Max.Op = kOpBoxMax;
}

// ---------------------------------------------------------------------------
// Whole-file operations.

bool CopyElementFile(const std::string& source, const std::string& target, uint8_t flags,
                     int16_t colour, platform::TFileStamp* targetStamp) {
  const bool draw = (flags & kCopyDraw) != 0;
  if (draw) HideCursor();
  const uint8_t sourceKind = FileKindByExtension(source);
  if (sourceKind == 0) return false;
  const uint8_t targetKind = FileKindByExtension(target);
  if (targetKind == 0) return false;
  // Only files of point records can be copied record by record.
  if (!IsPointKind(sourceKind) || !IsPointKind(targetKind)) return false;

  int16_t from = 0;
  OpenElementFile(source, sourceKind, from, 0);
  if (from == 0) return false;
  AllocRecordBuffer(sourceKind, 1);
  if (targetKind != sourceKind) AllocRecordBuffer(targetKind, 1);
  auto release = [&] {
    AllocRecordBuffer(sourceKind, 0);
    if (targetKind != sourceKind) AllocRecordBuffer(targetKind, 0);
  };

  const bool overwrite = (flags & kCopyOverwrite) != 0;
  int16_t to = 0;
  OpenElementFile(target, uint8_t(targetKind + (overwrite ? 1 : 0)), to, 2);
  if (to == 0) {
    CloseFile(from);
    release();
    return false;
  }
  if (!overwrite) SeekElementFileEnd(to);

  // The copy reads no more than the source held at the start, so appending a
  // file to itself ends.
  const int32_t total = FileSize(ElementFiles[from]);
  bool shortWrite = false;
  const bool buffers = BufferReady(sourceKind) && BufferReady(targetKind);
  if (total > 0 && buffers) {
    if (!draw) OpenProgressBar(total);
    int32_t done = 0;
    uint16_t n = 0;
    uint16_t want = 0;
    do {
      want = uint16_t(std::min<int32_t>(kElementBlock, total - done));
      ReadElementRecords(from, want, n);
      done += n;
      if (draw) {
        SetColorMode(platform::kRop2CopyPen, colour);
        SetFillStyle(8, colour);
      } else {
        AdvanceProgressBar(done);
      }
      // Kept records are packed to the front of the target's buffer; when
      // both kinds share one buffer the write index never passes the read
      // index.
      uint16_t kept = 0;
      for (uint16_t i = 0; i < n; ++i) {
        const TElementRec r = RecordAt(sourceKind, i);
        if (draw) DrawElementRecord(r);
        TElementRec out;
        if (!FilterForTarget(r, targetKind, flags, out)) continue;
        StoreRecord(targetKind, kept, out);
        // Stamped as it is stored, so that no one reads the target back.
        if (targetStamp != nullptr) {
          const size_t size = RecordSize(targetKind);
          targetStamp->Digest =
              platform::CarryStampDigest(targetStamp->Digest, RecordBytesAt(targetKind, kept), size);
          targetStamp->Size += int64_t(size);
        }
        ++kept;
      }
      uint16_t written = 0;
      WriteElementRecords(to, kept, written);
      shortWrite = written < kept;
    } while (n == want && want == kElementBlock && done < total && !shortWrite);
  }
  if (shortWrite) ShowError(8);
  CloseFile(to);
  CloseFile(from);
  release();
  if (draw) FlushPolylineBuffer();
  return !shortWrite && (total <= 0 || buffers);
}

namespace {

TReplaceWatch ReplaceWatch;

// The file replaced by what `write` puts in a file beside it (the bytes
// `held`, where it has them all in memory), once the watch has allowed it.
bool ReplaceThroughTemporary(const std::string& name,
                             const std::function<bool(const std::string& temporary)>& write,
                             const TWrittenBytes* held = nullptr) {
  bool allowed = false;
  const bool whole = platform::WriteThroughTemporary(name, [&](const std::string& temporary) {
    if (!write(temporary)) return false;
    allowed = ReplaceWatch.Before == nullptr || ReplaceWatch.Before(name, temporary, held);
    return allowed;
  });
  if (allowed && ReplaceWatch.After != nullptr) ReplaceWatch.After(name);
  return whole;
}

// The shared way every whole-file change of an element file goes: the
// changed records are written to a new file beside it, which replaces it
// only once `change` has copied every record (the file's buffer is
// allocated and both handles are of its kind). The file itself is only
// read: a power loss or a full disk in between leaves it as it was, and a
// copy that is not whole shows text 8.
[[nodiscard]] bool RewriteBeside(const std::string& name, uint8_t fileKind,
                                 const std::function<bool(int16_t from, int16_t to)>& change) {
  BufferLease lease(fileKind);
  if (!BufferReady(fileKind)) return false;
  int16_t from = 0;
  OpenElementFile(name, fileKind, from, 0);
  if (from == 0) return false;
  bool opened = true;
  const bool whole = ReplaceThroughTemporary(name, [&](const std::string& temporary) {
    int16_t to = 0;
    OpenElementFile(temporary, uint8_t(fileKind + 1), to, 2);
    if (to == 0) return opened = false;
    const bool copied = change(from, to);
    CloseFile(to);
    return copied;
  });
  CloseFile(from);
  if (!whole && opened) ShowError(8);
  return whole;
}

}  // namespace

bool TransformElementFile(const std::string& name, const TProfilePointRec& centre,
                          const TProfilePointRec& parameter, uint8_t kind) {
  const uint8_t fileKind = FileKindByExtension(name);
  if (!IsPointKind(fileKind)) return false;
  const bool wide = fileKind == 1;
  const TransformParams t{kind, centre.X, centre.Y, parameter.X, parameter.Y};
  return RewriteBeside(name, fileKind, [&](int16_t from, int16_t to) {
    OpenProgressBar(FileSize(ElementFiles[from]));
    int32_t position = 0;
    uint16_t n = 0;
    do {
      SeekElementFile(from, position);
      ReadElementRecords(from, kElementBlock, n);
      // A full block that ends in the first record of an extents pair leaves
      // that record for the next block, so the pair is changed together.
      uint16_t done = n;
      if (n == kElementBlock && RecordAt(fileKind, n - 1).Op == kOpBoxMin) done = n - 1;
      for (uint16_t i = 0; i < done; ++i) {
        TElementRec r = RecordAt(fileKind, i);
        if (r.Op == kOpBoxMin && i + 1 < done && RecordAt(fileKind, i + 1).Op == kOpBoxMax) {
          TElementRec hi = RecordAt(fileKind, i + 1);
          TransformBoxPair(t, r, hi);
          StoreRecord(fileKind, i, r);
          StoreRecord(fileKind, i + 1, hi);
          ++i;
          continue;
        }
        const bool lonelyCorner =
            (r.Op == kOpBoxMin || r.Op == kOpBoxMax) && (kind == 1 || kind == 4);
        if (!IsTransformedOp(r.Op, wide) && !lonelyCorner) continue;
        float x = r.X, y = r.Y;
        TransformPoint(t, x, y);
        r.X = x;
        r.Y = y;
        StoreRecord(fileKind, i, r);
      }
      uint16_t written = 0;
      WriteElementRecords(to, done, written);
      if (written < done) return false;
      position += done;
      AdvanceProgressBar(position);
    } while (n == kElementBlock);
    return true;
  });
}

bool RotateElementFile(const std::string& name, const TProfilePointRec& centre, float angle) {
  const uint8_t fileKind = FileKindByExtension(name);
  if (!IsPointKind(fileKind)) return false;
  const bool wide = fileKind == 1;
  const double cx = centre.X, cy = centre.Y;
  return RewriteBeside(name, fileKind, [&](int16_t from, int16_t to) {
    TBox3DRec running;
    InitBox3D(running);
    bool hasHeader = false;
    int32_t position = 0;
    uint16_t n = 0;
    uint16_t written = 0;
    do {
      SeekElementFile(from, position);
      ReadElementRecords(from, kElementBlock, n);
      if (position == 0)
        hasHeader = n >= 2 && RecordAt(fileKind, 0).Op == kOpBoxMin &&
                    RecordAt(fileKind, 1).Op == kOpBoxMax;
      for (uint16_t i = 0; i < n; ++i) {
        TElementRec r = RecordAt(fileKind, i);
        const bool rotated = r.Op == kOpDraw || r.Op == kOpMove ||
                             (wide && (r.Op == kOpDraw3D || r.Op == kOpMove3D));
        if (!rotated) continue;
        const double dx = double(r.X) - cx;
        const double dy = double(r.Y) - cy;
        const float radius = float(std::sqrt(dx * dx + dy * dy));
        double a;
        if (dx == 0.0) {
          a = dy > 0.0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
        } else {
          a = std::atan(dy / dx);
          if (dx < 0.0) a += std::numbers::pi;
        }
        const float turned = float(a + double(angle));
        r.X = float(cx + double(radius) * std::cos(double(turned)));
        r.Y = float(cy + double(radius) * std::sin(double(turned)));
        StoreRecord(fileKind, i, r);
        WidenBox(running, r.X, r.Y);
      }
      WriteElementRecords(to, n, written);
      if (written < n) return false;
      position += n;
    } while (n == kElementBlock);
    if (hasHeader) {
      StoreRecord(fileKind, 0, TElementRec{kOpBoxMin, running.Min.X, running.Min.Y, 0.0f});
      StoreRecord(fileKind, 1, TElementRec{kOpBoxMax, running.Max.X, running.Max.Y, 0.0f});
      SeekElementFile(to, 0);
      WriteElementRecords(to, 2, written);
      if (written < 2) return false;
    }
    return true;
  });
}

TReplaceWatch SetReplaceWatch(const TReplaceWatch& watch) {
  const TReplaceWatch before = ReplaceWatch;
  ReplaceWatch = watch;
  return before;
}

bool ReplaceElementRecords(const std::string& name, const TElementRec* records, size_t count) {
  const TWrittenBytes held{records, count * sizeof(TElementRec)};
  const bool whole = ReplaceThroughTemporary(
      name,
      [&](const std::string& temporary) {
        TFileVar f;
        f.name = temporary;
        RewriteFileQuiet(f, sizeof(TElementRec));
        if (!f.IsOpen()) return false;
        uint32_t written = 0;
        if (count > 0) BlockWriteQuiet(f, records, uint32_t(count), written);
        CloseFileQuiet(f);
        return written == count;
      },
      &held);
  if (!whole) ShowError(8);
  return whole;
}

bool ReplaceElementArray(const std::string& name, const TElementArray& a) {
  const int32_t n = a.Records ? std::clamp(a.Count, 0, a.Capacity) : 0;
  return ReplaceElementRecords(name, a.Records.get(), size_t(n));
}

// ---------------------------------------------------------------------------
// Layer files.

void LayerFileName(int16_t n, std::string& name) {
  name = WorkFolder + "Layer" + std::to_string(std::max<int16_t>(n, 0)) + ".TMP";
}

void ToolpathLayerFileName(int16_t n, std::string& name) {
  name = WorkFolder + "WLayer" + std::to_string(n) + ".TMP";
}

void PathLayerFilePath(int16_t n, std::string& name) {
  name = WorkFolder + "PLayer" + std::to_string(n) + ".TMP";
}

void ReliefLayerFileName(int16_t n, std::string& name) {
  if (n > HighestLayer) n = HighestLayer;
  if (n < 0) n = 0;
  name = WorkFolder + "RelLay" + std::to_string(n) + ".TMR";
}

void CurrentLayerFileName(std::string& name) { LayerFileName(CurrentLayer, name); }

int16_t CurrentLayerColour() { return LayerColour(CurrentLayer); }

namespace {

// The layers the tables hold: 0 .. HighestLayer, never past the table.
int16_t LastTableLayer() { return std::clamp<int16_t>(HighestLayer, -1, kLayerTableSize - 1); }

}  // namespace

bool AnyLayerHasContent(uint8_t family) {
  void (*nameOf)(int16_t, std::string&) = nullptr;
  int16_t last = 0;
  switch (family) {
    case 0:
      nameOf = LayerFileName;
      last = LastTableLayer();
      break;
    case 1:
      nameOf = ToolpathLayerFileName;
      last = 15;
      break;
    case 2:
      nameOf = PathLayerFilePath;
      last = 15;
      break;
    default:
      return false;
  }
  std::string name;
  for (int16_t i = 0; i <= last; ++i) {
    nameOf(i, name);
    if (FileExists(name) && GetFileSize(name) >= int64_t(sizeof(TElementRec))) return true;
  }
  return false;
}

void UpdateLayerCount(int16_t n) {
  if (n < 0 || n >= kLayerTableSize) return;
  std::string name;
  LayerFileName(n, name);
  LayerRecordCounts[n] =
      int32_t(std::min<int64_t>(GetFileSize(name) / int64_t(sizeof(TElementRec)), INT32_MAX));
}

void UpdateAllLayerCounts() {
  for (int16_t i = 0; i <= LastTableLayer(); ++i) UpdateLayerCount(i);
}

void UpdateCurrentLayerCount() {
  if (CurrentLayer < 0 || CurrentLayer >= kLayerTableSize) return;
  std::string name;
  CurrentLayerFileName(name);
  LayerRecordCounts[CurrentLayer] = CountElementRecords(name);
}

int32_t TotalLayerRecords() {
  int64_t sum = 0;
  for (int16_t i = 0; i <= LastTableLayer(); ++i) sum += LayerRecordCounts[i];
  return int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// ---------------------------------------------------------------------------
// File helpers.

int32_t CountElementRecords(const std::string& name) {
  const uint8_t kind = FileKindByExtension(name);
  int16_t h = 0;
  OpenElementFile(name, kind, h, 0);
  if (h == 0) return 0;
  const int32_t count = FileSize(ElementFiles[h]);
  CloseFile(h);
  return count;
}

int64_t GetFileSize(const std::string& name) {
  CheckIOResult();
  if (name.empty()) return 0;
  TSearchRec rec;
  if (SearchFirst(name, kAttrAnyFile, rec) != 0) return 0;
  const int64_t size = rec.size;
  SearchClose(rec);
  return size;
}

bool ReadFileHead(const std::string& name, void* buffer, uint16_t n) {
  if (buffer == nullptr && n > 0) return false;
  TFileVar f;
  Assign(f, name);
  Reset(f, 1, 0);
  if (!f.IsOpen()) return false;
  uint16_t got = 0;
  BlockRead(f, buffer, n, got);
  Close(f);
  return got == n;
}

bool FileExists(const std::string& name) {
  CheckIOResult();
  std::string namePart;
  std::string extension;
  GetPathPart(name, 'N', namePart);
  GetPathPart(name, 'E', extension);
  if (namePart == "*" || extension == ".*") {
    TSearchRec rec;
    const bool found = SearchFirst(name, kAttrAnyFile, rec) == 0;
    SearchClose(rec);
    return found;
  }
  return IsFilePresent(name);
}

void CreateEmptyFile(const std::string& name) {
  TFileVar f;
  Assign(f, name);
  Rewrite(f, 1);
  if (f.IsOpen()) Close(f);
}

void EnsureFileExists(const std::string& name) {
  if (!FileExists(name)) CreateEmptyFile(name);
}

bool PathFolderExists(const std::string& path) {
  if (path.empty()) return false;
  const std::string folder = GetDirPart(path);
  // A bare name lies in the current folder, which exists.
  return DirExists(folder.empty() ? std::string(".") : folder);
}

void ChangeExtension(const std::string& name, const std::string& extension, std::string& out) {
  std::string folder;
  std::string namePart;
  GetPathPart(name, 'D', folder);
  GetPathPart(name, 'N', namePart);
  out = folder + namePart + extension;
}

void MakeBakName(const std::string& name, std::string& out) { ChangeExtension(name, ".BAK", out); }

void DeleteFileIfExists(const std::string& name) {
  if (!FileExists(name)) return;
  TFileVar f;
  Assign(f, name);
  Erase(f);
}

namespace {
TRenameWatch RenameWatch;
}  // namespace

TRenameWatch SetRenameWatch(const TRenameWatch& watch) {
  return std::exchange(RenameWatch, watch);
}

void RenameWorkFile(const std::string& oldName, const std::string& newName) {
  const TRenameWatch watch = RenameWatch;
  if (watch.Before && !watch.Before(oldName, newName)) return;
  ReNameFile(oldName, newName);
  if (watch.After) watch.After(oldName, newName);
}

namespace {

// The names of the plain files a search pattern matches, taken before any
// of them is touched.
std::vector<std::string> MatchingFiles(const std::string& pattern) {
  std::vector<std::string> names;
  TSearchRec rec;
  for (int32_t rc = SearchFirst(pattern, kAttrAnyFile, rec); rc == 0; rc = SearchNext(rec))
    if ((rec.attr & (kAttrDirectory | kAttrVolumeId)) == 0) names.push_back(rec.name);
  SearchClose(rec);
  return names;
}

}  // namespace

void DeleteReliefTempFiles() {
  for (const std::string& name : MatchingFiles("*.TMR"))
    if (name.find("RO") != std::string::npos) DeleteFileIfExists(name);
}

void DeleteFilesInFolder(const std::string& folder) {
  for (const std::string& name : MatchingFiles(folder + "*.*")) DeleteFileIfExists(folder + name);
}

}  // namespace zarn
