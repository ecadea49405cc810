#include "relief/model/raster/relief_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/held_aside.h"
#include "foundation/platform_helpers.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "machining/property_store.h"
#include "platform/files.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/raster/merge_journal.h"
#include "relief/model/raster/raster_helpers.h"
#include "ui/info_panel.h"
#include "ui/picture_menus.h"
#include "ui/relief_bridge.h"

namespace zarn {

int64_t ObjectCopySpaceLimit = 0;

namespace {

constexpr uint16_t kHeaderUnits = 64;
constexpr uint32_t kHeaderRecords = 32;
constexpr int64_t kMergeBlockBytes = 1 << 20;
constexpr uint32_t kFloatMergeColumns = 32768;  // the 131072-byte float merge buffer
constexpr int64_t kObjectCopyReserve = 524288000;  // 500 MiB kept free
constexpr float kFloatLimit = 9999.999f;
constexpr uint16_t kWriteErrorText = 8;

bool IsSet(int16_t f) { return f >= kLowestSetCell; }
bool IsEmptyFloat(float f) { return f <= kEmptyFloatCell; }

int16_t Clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, kLowestSetCell, 32767)); }

int32_t RowFor(const TReliefHeader& h, int32_t rows, float y) {
  const double r = std::nearbyint((double(y) - h.OriginY) / h.CellY);
  if (!(r >= 0.0)) return 0;
  if (r >= double(rows)) return std::max(rows - 1, 0);
  return int32_t(r);
}

// Positions a quiet file at a record; a failure counts as a failed block
// transfer.
bool SeekQuiet(TFileVar& f, int64_t record) {
  unchecked::Seek(f, record);
  if (LastIOResult == 0) return true;
  LastIOResult = 0;
  ReliefState = kErrBlock;
  return false;
}

// Writes records (of the file's record size) at a record position of a
// relief file; the records that went out, however the write ended.
uint32_t WriteRecordsAt(TFileVar& f, int64_t at, const void* records, uint32_t count) {
  const uint32_t put = unchecked::BlockWriteAt(f, at, records, count);
  LastIOResult = 0;
  return put;
}

// Writes header and rows through an element-file handle of kind 12; false
// when the file could not be made or a write came short.
bool WriteRasterThroughHandle(const TReliefRaster& raster, const std::string& name,
                              bool reversed) {
  int16_t handle = 0;
  OpenElementFile(name, 12, handle, 2);
  if (handle == 0) return false;
  TFileVar& f = ElementFiles[handle];
  uint16_t count = 0;
  const TReliefHeader header = StoredCountsHeader(raster.Header);
  BlockWrite(f, &header, kHeaderUnits, count);
  bool complete = count == kHeaderUnits;
  if (complete) {
    const std::vector<const void*> rows = RowsInFileOrder(raster, reversed);
    const uint32_t columns = uint32_t(uint16_t(raster.CellColumns));
    complete = BlockWritePieces(f, rows.data(), uint32_t(rows.size()), columns) ==
               uint64_t(rows.size()) * columns;
  }
  CloseFile(handle);
  return complete;
}

// Reads header and rows (stored order) of a 16-bit file through an
// element-file handle of kind 11; rows a short file leaves unread stay 0.
bool ReadRasterThroughHandle(const std::string& name, TReliefRaster& raster) {
  int16_t handle = 0;
  OpenElementFile(name, 11, handle, 0);
  if (handle == 0) return false;
  TFileVar& f = ElementFiles[handle];
  uint16_t count = 0;
  BlockRead(f, &raster.Header, kHeaderUnits, count);
  const bool made = AllocRasterRows(raster);
  if (made) {
    // The cells are writable: the table only hands out const pointers.
    const std::vector<const void*> rows = RowsInFileOrder(raster, false);
    BlockReadPieces(f, const_cast<void* const*>(rows.data()), uint32_t(rows.size()),
                    uint32_t(uint16_t(raster.CellColumns)));
  }
  CloseFile(handle);
  return made;
}

// Widens [low, high] by n cells, in their own width so that the loop runs
// on several cells at once.
void RowRange(const int16_t* cells, int32_t n, int32_t& low, int32_t& high) {
  int16_t l = int16_t(std::clamp(low, -32768, 32767)), h = int16_t(std::clamp(high, -32768, 32767));
  for (int32_t c = 0; c < n; ++c) {
    l = cells[c] < l ? cells[c] : l;
    h = cells[c] > h ? cells[c] : h;
  }
  low = std::min<int32_t>(low, l);
  high = std::max<int32_t>(high, h);
}

// Mode 7 with a finite step: the count conversion spelt out without
// branches, so that the loop runs on several cells at once. A finite step
// leaves no NaN, and the clamped value rounds halves to even as the
// conversion does.
ZARN_VECTOR_SELECTS void ScaleByRasterRow(int16_t* r, const int16_t* f, int32_t n, float step) {
  const double s = step;
  for (int32_t c = 0; c < n; ++c) {
    double v = double(int32_t(r[c]) * int32_t(f[c])) * s;
    v = v < -32767.0 ? -32767.0 : v;
    v = v > 32767.0 ? 32767.0 : v;
    const int16_t product = int16_t(int32_t((v + kCountRoundingShift) - kCountRoundingShift));
    r[c] = IsSet(f[c]) ? product : r[c];
  }
}

// Combines n cells of a relief row with a raster row; the mode is chosen
// once per row so the inner loops stay plain.
void CombineRow(int16_t* r, int16_t* f, int32_t n, uint8_t mode, int16_t maxCount, float step) {
  switch (mode) {
    // Every cell is written, with the old value where the raster's cell is
    // empty, so that the loops run on several cells at once.
    case 0:
      for (int32_t c = 0; c < n; ++c) r[c] = IsSet(f[c]) ? f[c] : r[c];
      return;
    case 1:
      for (int32_t c = 0; c < n; ++c) {
        const int16_t higher = f[c] > r[c] ? f[c] : r[c];
        r[c] = IsSet(f[c]) ? higher : r[c];
      }
      return;
    case 4:
      for (int32_t c = 0; c < n; ++c) {
        const int16_t sum = Clamp16(int32_t(r[c]) + f[c]);
        r[c] = IsSet(f[c]) ? sum : r[c];
      }
      return;
    case 7:
      if (std::isfinite(step)) {
        ScaleByRasterRow(r, f, n, step);
        return;
      }
      for (int32_t c = 0; c < n; ++c)
        if (IsSet(f[c]))
          r[c] = HeightToCount(double(int32_t(r[c]) * int32_t(f[c])) * double(step), -32767, 32767);
      return;
    default:
      for (int32_t c = 0; c < n; ++c) r[c] = CombineCell(r[c], f[c], mode, maxCount, step);
  }
}

}  // namespace



std::string ObjectCopyName() { return WorkFolder + "ROSICH.TMR"; }

int16_t CombineCell(int16_t r, int16_t& f, uint8_t mode, int16_t maxCount, float step) {
  if (mode >= 20) {
    if (!IsSet(f)) f = 0;
    return f < r ? f : r;
  }
  if (!IsSet(f)) return r;
  switch (mode) {
    case 0: return f;
    case 1: return f > r ? f : r;
    case 2: return f < r ? f : r;
    case 3: return int16_t(-f);
    case 4: return Clamp16(int32_t(r) + f);
    case 5: return Clamp16(int32_t(r) - f);
    case 6: return Clamp16(int32_t(maxCount) - r);
    case 7: {
      const int32_t product = int32_t(r) * int32_t(f);
      return HeightToCount(double(product) * double(step), -32767, 32767);
    }
    case 8: return int16_t(-f) < r ? int16_t(-f) : r;
    default: return r;
  }
}

float CombineFloatCell(float r, float& f, uint8_t mode, float maxZ) {
  if (mode >= 20) {
    if (IsEmptyFloat(f)) f = 0.0f;
    return f < r ? f : r;
  }
  if (IsEmptyFloat(f)) return r;
  switch (mode) {
    case 0: return f;
    case 1: return f > r ? f : r;
    case 2: return f < r ? f : r;
    case 3: return -f;
    case 4: return r + f;
    case 5: return r - f;
    case 6: return maxZ - r;
    case 7: return std::clamp(r * f, -kFloatLimit, kFloatLimit);
    case 8: return -f < r ? -f : r;
    default: return r;
  }
}

// --- 16-bit family ------------------------------------------------------------------

void ReliefRasterCreate(TReliefRaster& raster, int32_t& copyFlag) {
  PendingErrorCode = 0;
  FreeRaster(raster);
  ReadCurrentReliefHeader(raster.Header);
  copyFlag = 0;
  if (!AllocRasterRows(raster)) {
    // Nothing was made: the finish must not merge.
    PendingErrorCode = 1;
    return;
  }
  CurrentRasterRow = raster.Rows.empty() ? nullptr : raster.Rows[0].get();
  FillRaster(raster, kEmptyReliefCell);
}

bool AllocRasterRows(TReliefRaster& raster) { return AllocRasterOfKind(raster, false); }

void FillRaster(TReliefRaster& raster, int16_t value) { ClearReliefRaster(raster, value); }

void RasterRowAt(TReliefRaster& raster, int32_t& row, float y) {
  row = RowFor(raster.Header, raster.Header.Rows, y);
  if (row < int32_t(raster.Rows.size())) CurrentRasterRow = raster.Rows[size_t(row)].get();
}

bool ReliefRasterFinish(TReliefRaster& raster, int32_t copyFlag, uint8_t mode) {
  bool merged = true;
  if (PendingErrorCode == 0 && !raster.Rows.empty()) {
    // An object whose merge was undone keeps no raster: the next recompute
    // computes it anew.
    merged = MergeIntoRelief(raster, mode);
    if (merged && copyFlag >= 0) SaveObjectCopy(raster);
  }
  FreeRaster(raster);
  return merged;
}

bool MergeIntoRelief(TReliefRaster& raster, uint8_t mode) {
  if (raster.Rows.empty()) return true;
  int16_t handle = 0;
  OpenElementFile(CurrentReliefName(), 11, handle, 2);
  if (handle == 0) return false;
  TFileVar& f = ElementFiles[handle];
  TReliefHeader h{};
  uint16_t count = 0;
  BlockRead(f, &h, kHeaderUnits, count);
  const TReliefHeader originalHeader = h;
  const uint16_t columns = h.Columns;
  const int32_t n = std::min<int32_t>(columns, raster.CellColumns);
  const int64_t rows = std::max<int64_t>(std::min<int64_t>(h.Rows, raster.RowCount()), 0);
  // Rows move in blocks of about 1 MiB: a call into the system per row
  // costs more than the combining itself.
  const int64_t rowBytes = 2 * int64_t(std::max<uint16_t>(columns, 1));
  const int64_t blockRows =
      std::clamp<int64_t>(kMergeBlockBytes / rowBytes, 1, std::max<int64_t>(rows, 1));
  std::vector<int16_t> block(size_t(blockRows * rowBytes / 2));
  std::vector<int16_t> original(block.size());
  TMergeJournal journal(f, CurrentReliefName(), &originalHeader, kHeaderUnits);
  // The Escape check below lets a close request end the session: the rows
  // merged so far go back first.
  const TScopedHold hold(CurrentReliefName(), [&] { journal.Undo(); });
  int32_t low = 32767, high = -32767;
  bool stop = false, failed = false, escaped = false;
  for (int64_t first = 0; first < rows && columns > 0 && !stop;) {
    const int64_t want = std::min(blockRows, rows - first);
    const int64_t at = kHeaderUnits + first * int64_t(columns);
    void* part = block.data();
    Seek64(f, at);
    const uint64_t got = BlockReadPieces(f, &part, 1, uint32_t(want * columns));
    // A short file ends the merge at its last whole row.
    const int64_t whole = int64_t(got / columns);
    const int64_t take = std::min(whole, want);
    if (take < want) stop = true;
    std::copy_n(block.begin(), size_t(take * columns), original.begin());
    int64_t done = 0;
    while (done < take) {
      const int64_t j = first + done;
      int16_t* cells = block.data() + size_t(done) * columns;
      CombineRow(cells, raster.Rows[size_t(raster.RowCount() - 1 - j)].get(), n, mode,
                 h.MaxHeight, h.HeightStep);
      RowRange(cells, n, low, high);
      ++done;
      if (j % 4 == 0 && CheckEscAbort()) {
        escaped = true;
        break;
      }
    }
    if (escaped) break;
    // Only the stretch of rows that changed goes out, its old cells kept
    // in the journal first.
    if (!journal.WriteChangedRows(at, original.data(), block.data(), done, columns)) {
      failed = true;
      break;
    }
    first += done;
  }
  if (!failed && !escaped) {
    h.MinHeight = int16_t(low);
    h.MaxHeight = int16_t(high);
    SeekElementFile64(handle, 0);
    BlockWrite(f, &h, kHeaderUnits, count);
    failed = count != kHeaderUnits;
  }
  // A stopped merge leaves no half-merged relief behind: the command stores
  // nothing of it.
  if (failed || escaped) {
    if (!journal.Undo() || failed) ShowError(kWriteErrorText);
    PendingErrorCode = 1;
  }
  CloseFile(handle);
  return !failed && !escaped;
}

void SaveObjectCopy(const TReliefRaster& raster) {
  if (ObjectCopySpaceLimit > 0 && DiskFreeBytes(0) - kObjectCopyReserve < ObjectCopySpaceLimit)
    return;
  // A fresh file: one cut to nothing and written again is flushed to the
  // disk when it closes, which costs more than all the rest of the copy.
  DeleteFileIfExists(ObjectCopyName());
  // An incomplete copy would later be merged as the object's raster.
  if (!WriteRasterThroughHandle(raster, ObjectCopyName(), false))
    DeleteFileIfExists(ObjectCopyName());
}

void FreeRaster(TReliefRaster& raster) { FreeReliefRaster(raster); }

void LoadRasterFile(const std::string& name, TReliefRaster& raster) {
  LoadRasterCells(name, raster, false, false, 128);
}

void LoadRasterFileReversed(const std::string& name, TReliefRaster& raster) {
  LoadRasterCells(name, raster, false, true, 128);
}

bool SaveRasterFile(const TReliefRaster& raster, const std::string& name, bool reversed) {
  if (raster.Rows.empty()) return false;
  return platform::WriteThroughTemporary(name, [&](const std::string& temporary) {
    return WriteRasterThroughHandle(raster, temporary, reversed);
  });
}

bool MergeReliefObject(int32_t n, uint8_t mode) {
  if (n <= 0) return false;
  const std::string name = ObjectReliefFileName(n);
  if (!FileExists(name)) return false;
  TReliefRaster raster;
  if (!ReadRasterThroughHandle(name, raster) || PendingErrorCode != 0) {
    FreeRaster(raster);
    return false;
  }
  ReliefRasterFinish(raster, -1, mode);
  return true;
}

// --- Float family -------------------------------------------------------------------

void BeginFloatConstruction(TReliefRaster& raster) {
  ReliefState = 0;
  FreeFloatRaster(raster);
  ReadReliefHeader(WorkFolder + "SRELAR0.TMR", raster.Header);
  if (AllocFloatRasterRows(raster)) FillFloatRaster(raster, kEmptyFloatCell);
}

bool EndFloatConstruction(TReliefRaster& raster, bool keepCopy, uint8_t mode) {
  bool merged = true;
  if (ReliefState == 0 && !raster.FloatRows.empty()) {
    // A merge that was undone keeps no copy, as in the 16-bit family.
    merged = MergeFloatIntoRelief(raster, mode);
    if (merged && keepCopy) SaveFloatObjectCopy(raster);
  }
  FreeFloatRaster(raster);
  return merged;
}

bool MergeFloatIntoRelief(TReliefRaster& raster, uint8_t mode) {
  if (raster.FloatRows.empty()) return true;
  TFileVar f;
  Assign(f, WorkFolder + "SRELAR0.TMR");
  ResetFileQuiet(f, 4, 2);
  if (!f.IsOpen()) return false;
  TReliefHeader h{};
  uint32_t count = 0;
  BlockReadQuiet(f, &h, kHeaderRecords, count);
  const TReliefHeader originalHeader = h;
  const uint32_t columns = h.Columns;
  if (columns > kFloatMergeColumns) {
    // Wider than the merge buffer: refused rather than cut.
    ReliefState = 1;
    CloseFileQuiet(f);
    return false;
  }
  const int32_t n = std::min<int32_t>(int32_t(columns), raster.CellColumns);
  std::vector<float> cells(kFloatMergeColumns), original(columns);
  TMergeJournal journal(f, WorkFolder + "SRELAR0.TMR", &originalHeader, kHeaderRecords);
  const TScopedHold hold(WorkFolder + "SRELAR0.TMR", [&] { journal.Undo(); });
  float low = kFloatLimit, high = -kFloatLimit;
  bool failed = false, escaped = false;
  int32_t i = raster.RowCount() - 1;
  for (int64_t j = 0; j < h.Rows && i >= 0; ++j, --i) {
    const int64_t at = kHeaderRecords + j * int64_t(columns);
    if (!SeekQuiet(f, at)) break;
    BlockReadQuiet(f, cells.data(), columns, count);
    if (count < columns) break;
    std::copy_n(cells.begin(), columns, original.begin());
    float* row = raster.FloatRows[size_t(i)].get();
    for (int32_t c = 0; c < n; ++c) {
      cells[size_t(c)] = CombineFloatCell(cells[size_t(c)], row[c], mode, h.MaxZ);
      low = std::min(low, cells[size_t(c)]);
      high = std::max(high, cells[size_t(c)]);
    }
    if (!journal.WriteChangedRows(at, original.data(), cells.data(), 1, columns)) {
      failed = true;
      break;
    }
    if (j % 4 == 0 && ReliefEscPressed()) {
      escaped = true;
      break;
    }
  }
  if (!failed && !escaped) {
    h.MinZ = low;
    h.MaxZ = high;
    failed = WriteRecordsAt(f, 0, &h, kHeaderRecords) != kHeaderRecords;
  }
  // As in the 16-bit family, a stopped merge is taken back whole.
  if (failed || escaped) {
    if (!journal.Undo() || failed) ShowError(kWriteErrorText);
    ReliefState = failed ? kErrBlock : 1;
  }
  CloseFileQuiet(f);
  return !failed && !escaped;
}

void SelectRasterRow(TReliefRaster& raster, float y) {
  const int32_t row = RowFor(raster.Header, raster.Header.Rows, y);
  if (row < int32_t(raster.FloatRows.size())) CurrentFloatRow = raster.FloatRows[size_t(row)].get();
}

void SaveFloatObjectCopy(const TReliefRaster& raster) {
  if (raster.FloatRows.empty()) return;
  TFileVar f;
  Assign(f, ObjectCopyName());
  RewriteFileQuiet(f, 4);
  if (!f.IsOpen()) return;
  uint32_t count = 0;
  BlockWriteQuiet(f, &raster.Header, kHeaderRecords, count);
  for (auto& row : raster.FloatRows)
    BlockWriteQuiet(f, row.get(), uint32_t(raster.CellColumns), count);
  CloseFileQuiet(f);
}

void LoadFloatRasterFile(const std::string& name, TReliefRaster& raster) {
  LoadRasterCells(name, raster, true, false, 128);
}

void LoadFloatRasterFileReversed(const std::string& name, TReliefRaster& raster) {
  LoadRasterCells(name, raster, true, true, 128);
}

bool AllocFloatRasterRows(TReliefRaster& raster) { return AllocRasterOfKind(raster, true); }

void FillFloatRaster(TReliefRaster& raster, float value) { ClearReliefRaster(raster, value); }

void FreeFloatRaster(TReliefRaster& raster) { FreeReliefRaster(raster); }

void ScaleFloatRasterTo(TReliefRaster& raster, float height) {
  float greatest = kEmptyFloatCell;
  for (auto& row : raster.FloatRows)
    for (int32_t c = 0; c < raster.CellColumns; ++c) greatest = std::max(greatest, row[c]);
  if (!(greatest > kEmptyFloatCell)) return;
  const float factor = height / greatest;
  for (auto& row : raster.FloatRows)
    for (int32_t c = 0; c < raster.CellColumns; ++c)
      if (row[c] > 0.0f) row[c] *= factor;
}

// --- The combine-mode menu ----------------------------------------------------------

namespace {

// The operators' names are program words (the language text where one
// is a word of the language, else 0 and the name as it is written).
struct TModeEntry {
  int16_t word;
  const char* text;
  const char* icon;
  uint8_t mode;
  int32_t optionBit;  // 0: always offered
};

constexpr TModeEntry kModeEntries[] = {
    {0, "ADD (+)", "RelADD", 4, 0},
    {0, "SUB (-)", "RelSUB", 5, 0},
    {0, "COPY", "RelCopy", 0, 0},
    {0, "AND (min)", "RelAND", 2, 0},
    {0, "OR (max)", "RelOR", 1, 0},
    {0, "-OR (min)", "_RELMINOR", 8, 0},
    {9657, "", "SpiegelnZ", 6, kCombineInvert},
    {9658, "", "SkalierungZ", 7, kCombineScale},
    {0, "AND (Clr)", "_RelANDClr", 20, kCombineAndClear}};

constexpr int16_t kActiveText = 9661, kInactiveText = 9662;
constexpr uint8_t kCurrentColours = 0x41;
constexpr uint8_t kOtherColours = 0x42;

}  // namespace

int32_t ReliefCombineModeMenu(TMenuRec& menu, int32_t options, uint8_t mode,
                              const std::string& ownIcon, bool withActivity,
                              int32_t ownTextChoice) {
  int32_t k = options & 63;
  auto put = [&](const std::string& text, const std::string& icon, uint8_t colours) {
    if (k >= 1 && k <= kMenuItemCount) {
      menu.Items[size_t(k)] = text;
      menu.Icons[size_t(k)] = icon;
      menu.Colours[size_t(k)] = colours;
    }
    ++k;
  };
  for (const TModeEntry& e : kModeEntries) {
    if (e.optionBit != 0 && (options & e.optionBit) == 0) continue;
    put(e.word != 0 ? GetText(e.word, -20) : std::string(e.text), e.icon,
        (mode & 127) == e.mode ? kCurrentColours : kOtherColours);
  }
  if (withActivity) {
    if (mode & 128)
      put(GetText(kInactiveText, -20), "_RELINACTIV", 0x34);
    else
      put(GetText(kActiveText, -20), "_RELACTIV", 0x32);
  }
  if (ownIcon != "NO")
    put(GetText(ownTextChoice != 0 ? 1950 : 787, -20), ownIcon.substr(0, kMenuIconLength), 0x21);
  return k - 1;
}

bool ApplyCombineModeChoice(int32_t options, bool withActivity, int32_t item, uint8_t& mode) {
  int32_t k = options & 63;
  for (const TModeEntry& e : kModeEntries) {
    if (e.optionBit != 0 && (options & e.optionBit) == 0) continue;
    if (item == k) {
      mode = uint8_t((mode & 128) | e.mode);
      return true;
    }
    ++k;
  }
  if (withActivity && item == k) {
    mode ^= 128;
    return true;
  }
  return false;
}

}  // namespace zarn
