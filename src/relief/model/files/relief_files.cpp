#include "relief/model/files/relief_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/held_aside.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "platform/files.h"
#include "relief/model/files/relief_parking.h"
#include "relief/model/files/restore_copies.h"
#include "ui/progress_bar.h"

namespace zarn {

namespace {

constexpr int16_t kNoReliefText = 3178;
constexpr uint16_t kWriteErrorText = 8;
constexpr uint16_t kHeaderUnits = 64;        // 2-byte units
constexpr uint32_t kHeaderRecords = 32;      // 4-byte records
constexpr int64_t kMinUnitsWithData = 128;   // a header and more
constexpr uint32_t kRowBufferUnits = 65535;  // one widest row

// Opens a relief file as 2-byte units (kind 11) for reading and writing or
// reading only; handle 0 when that failed.
int16_t OpenUnits(const std::string& name, uint8_t fileMode) {
  int16_t handle = 0;
  OpenElementFile(name, 11, handle, fileMode);
  return handle;
}

void ReadHeaderUnits(int16_t handle, TReliefHeader& header, uint16_t& count) {
  BlockRead(ElementFiles[handle], &header, kHeaderUnits, count);
}

void WriteHeaderUnits(int16_t handle, const TReliefHeader& header) {
  uint16_t count = 0;
  SeekElementFile64(handle, 0);
  BlockWrite(ElementFiles[handle], &header, kHeaderUnits, count);
}

// Opens a relief file as 2-byte units for reading and writing and, when it
// holds more than a header (256 bytes), reads the header and runs
// work(handle, header, units read); the handle is closed in every case.
template <typename Work>
void WithReliefData(const std::string& name, Work work) {
  const int16_t handle = OpenUnits(name, 2);
  if (handle == 0) return;
  if (ElementFileSize64(handle) > kMinUnitsWithData) {
    TReliefHeader h{};
    uint16_t count = 0;
    ReadHeaderUnits(handle, h, count);
    work(handle, h, count);
  }
  CloseFile(handle);
}

// Maps counts low .. low + range onto 0 .. 32767 as the count conversion
// does (halves to even), without branches so that the loop runs on several
// cells at once; range is above 32767, so no value is NaN. An empty cell
// stays empty: it has no height to map.
ZARN_VECTOR_SELECTS void FitRowToRange(uint16_t* cells, uint16_t n, int32_t low, int32_t range) {
  for (uint16_t c = 0; c < n; ++c) {
    const int32_t count = int16_t(cells[c]);
    double v = (double(count) - low) / range * 32767.0;
    v = v < 0.0 ? 0.0 : v;
    v = v > 32767.0 ? 32767.0 : v;
    const int32_t fitted = int32_t((v + kCountRoundingShift) - kCountRoundingShift);
    cells[c] = uint16_t(count < kLowestSetCell ? count : fitted);
  }
}

// The 2-byte unit buffer holds at least n units afterwards.
void EnsureRowBuffer(uint32_t n) {
  if (HeightBuffer == nullptr || HeightBufferUnits < n) AllocHeightBuffer(std::max(n, 1u));
}

// Rescans min and max of a relief file of more than 256 bytes into its
// header: over every cell, or over the set cells only (a file without one
// keeps its header).
void ScanReliefRange(const std::string& name, bool setCellsOnly) {
  WithReliefData(name, [setCellsOnly](int16_t handle, TReliefHeader& h, uint16_t count) {
    CheckReliefHeader(h);
    EnsureRowBuffer(h.Columns);
    const int32_t least = setCellsOnly ? kLowestSetCell : -32768;
    int32_t low = 32767, high = least - 1;
    for (int64_t r = 0; r < h.Rows; ++r) {
      ReadReliefFileRow(handle, r, h.Columns, count);
      if (count < h.Columns) break;
      for (uint16_t c = 0; c < h.Columns; ++c) {
        const int32_t v = int16_t(HeightBuffer[c]);
        if (v < least) continue;
        low = std::min(low, v);
        high = std::max(high, v);
      }
    }
    if (setCellsOnly && high < low) return;
    h.MinHeight = int16_t(std::clamp(low, -32768, 32767));
    h.MaxHeight = int16_t(std::clamp(high, -32768, 32767));
    WriteHeaderUnits(handle, h);
  });
}

}  // namespace

bool ReliefFileHasData(const std::string& name) { return GetFileSize(name) > kReliefHeaderBytes; }

bool ReliefFileComplete(const std::string& name) {
  const int64_t size = GetFileSize(name);
  TReliefHeader h{};
  if (size < int64_t(sizeof h) || !ReadFileHead(name, &h, sizeof h)) return false;
  const int64_t cellBytes = h.Flag == kFloatReliefFlag ? 4 : 2;
  return h.Rows >= 1 && h.Columns >= 1 &&
         size == int64_t(sizeof h) + cellBytes * int64_t(h.Rows) * int64_t(h.Columns);
}

bool CurrentReliefHasData() { return ReliefFileHasData(CurrentReliefName()); }

bool ReliefPresent() {
  if (CurrentReliefHasData()) return true;
  ShowWarning(GetText(kNoReliefText, -39));
  return false;
}

void MoveReliefToBackup() {
  ParkCurrentRelief(ReliefBackupName(), [](const std::string& from, const std::string& to) {
    ReNameFile(from, to);
  });
}

bool ParkCurrentRelief(
    const std::string& aside,
    const std::function<void(const std::string&, const std::string&)>& move, TPutBack kind,
    int32_t value) {
  const std::string home = CurrentReliefName();
  // With no relief the move still runs: its failure is reported as before.
  if (!FileExists(home)) {
    move(home, aside);
    return true;
  }
  // The hold stands on disk before the relief moves.
  const THoldMark older = HeldAsideMark();
  HoldBeforeMoving(THeldFiles{kind, aside, home, {}, value});
  move(home, aside);
  if (FileExists(home)) {
    ReleaseHeldAside(aside, home);
    return false;
  }
  ForgetHeldFrom(aside, older);
  return true;
}

bool HoldReliefRestoreCopy() {
  const std::string home = CurrentReliefName(), copy = ReliefBackupName();
  ForgetHeldFrom(copy);
  if (!KeepRestoreCopy(home, copy)) return false;
  HoldAside(copy, home);
  return true;
}

bool ReplaceCurrentRelief(const std::function<bool()>& write) {
  const std::string home = CurrentReliefName(), backup = ReliefBackupName();
  const bool keep = ReliefFileHasData(home) && !IsHeldAside(backup, home);
  // The copy waits beside the backup until the new relief stands, so that
  // a failed write leaves the older backup as it was.
  const std::string copy = backup.substr(0, backup.size() - 3) + "NEU";
  if (keep) {
    ForgetHeldFrom(copy);
    if (!KeepRestoreCopy(home, copy)) return false;
    HoldAside(copy, home);
  }
  if (!write()) {
    if (keep) {
      ReleaseHeldAside(copy, home);
      DeleteFileIfExists(copy);
    }
    ShowError(kWriteErrorText);
    return false;
  }
  if (keep) {
    // Held for the rest of the command, which keeps this backup. The hold
    // stands before the copy moves there, and the copy's own goes only
    // after: a kill at any point finds one of them to put back.
    ForgetHeldFrom(backup);
    HoldBeforeRenaming(copy, THeldFiles{TPutBack::Rename, backup, home, {}, 0});
    RenameWorkFile(copy, backup);
    ForgetHeldFrom(copy);
  }
  return true;
}

void ReleaseParkedRelief(const std::string& aside) { ReleaseHeldAside(aside, CurrentReliefName()); }

void ReturnParkedRelief(const std::string& aside) {
  RenameWorkFile(aside, CurrentReliefName());
  ReleaseParkedRelief(aside);
}

// --- Loud paths -----------------------------------------------------------------------

void ReadReliefFileHeader(const std::string& name, TReliefHeader& header) {
  std::memset(&header, 0, sizeof header);
  if (!FileExists(name)) return;
  const int16_t handle = OpenUnits(name, 0);
  if (handle != 0) {
    uint16_t count = 0;
    ReadHeaderUnits(handle, header, count);
    CloseFile(handle);
  }
  CheckReliefHeader(header);
}

void WriteReliefFileHeader(const std::string& name, const TReliefHeader& header) {
  if (!FileExists(name)) return;
  const int16_t handle = OpenUnits(name, 2);
  if (handle == 0) return;
  WriteHeaderUnits(handle, header);
  CloseFile(handle);
}

void ReadCurrentReliefHeader(TReliefHeader& header) {
  ReadReliefFileHeader(CurrentReliefName(), header);
}

// --- Quiet paths ----------------------------------------------------------------------

void ReadOpenReliefHeader(TFileVar& f, TReliefHeader& header) {
  std::memset(&header, 0, sizeof header);
  uint32_t count = 0;
  BlockReadQuiet(f, &header, kHeaderRecords, count);
  CheckReliefHeaderQuiet(header);
}

void WriteOpenReliefHeader(TFileVar& f, const TReliefHeader& header) {
  unchecked::Seek(f, 0);
  if (LastIOResult != 0) {
    LastIOResult = 0;
    ReliefState = kErrBlock;
    return;
  }
  uint32_t count = 0;
  BlockWriteQuiet(f, &header, kHeaderRecords, count);
}

void ReadReliefHeader(const std::string& name, TReliefHeader& header) {
  TFileVar f;
  Assign(f, name);
  ResetFileQuiet(f, 4, 0);
  ReadOpenReliefHeader(f, header);
  CloseFileQuiet(f);
}

void WriteReliefHeader(const std::string& name, const TReliefHeader& header) {
  TFileVar f;
  Assign(f, name);
  ResetFileQuiet(f, 4, 2);
  WriteOpenReliefHeader(f, header);
  CloseFileQuiet(f);
}

// --- Boxes ----------------------------------------------------------------------------

void ReliefFileExtent(const std::string& name, TElementRec (&box)[2]) {
  TReliefHeader h;
  ReadReliefHeader(name, h);
  ReliefExtent(h, box);
}

void CurrentReliefFrame(TElementRec (&box)[2], bool withZOffset) {
  TReliefHeader h;
  ReadCurrentReliefHeader(h);
  ReliefFrame(h, box, withZOffset);
}

void ReliefFileFrame(const std::string& name, TElementRec (&box)[2], bool withZOffset) {
  TReliefHeader h;
  ReadReliefFileHeader(name, h);
  ReliefFrame(h, box, withZOffset);
}

// --- Rows -----------------------------------------------------------------------------

void ReadReliefFileRow(int16_t handle, int64_t row, uint16_t columns, uint16_t& count) {
  count = 0;
  ReadElementRecordsAt(handle, kHeaderUnits + row * int64_t(columns), columns, count);
}

void WriteReliefFileRow(int16_t handle, int64_t row, uint16_t columns, uint16_t& count) {
  count = 0;
  WriteElementRecordsAt(handle, kHeaderUnits + row * int64_t(columns), columns, count);
}

bool WriteFilledRows(const TReliefHeader& header, int16_t handle, int16_t value) {
  const uint16_t columns = header.Columns;
  EnsureRowBuffer(columns);
  std::fill(HeightBuffer, HeightBuffer + columns, uint16_t(value));
  const bool progress = header.Rows > 10000;
  if (progress) OpenProgressBar(header.Rows);
  bool whole = true;
  for (int32_t r = 0; whole && r < header.Rows; ++r) {
    uint16_t count = 0;
    WriteElementRecords(handle, columns, count);
    // A row that did not go out whole ends the writing: the disk is full.
    whole = count == columns;
    if (whole && progress) AdvanceProgressBarTimed(r + 1);
  }
  if (progress) ClearProgressBar();
  return whole;
}

bool WriteFilledRelief(const std::string& name, const TReliefHeader& header, int16_t value,
                       const std::function<bool(int16_t handle)>& more) {
  return platform::WriteThroughTemporary(name, [&](const std::string& temporary) {
    int16_t handle = 0;
    OpenElementFile(temporary, 12, handle, 2);
    if (handle == 0) return false;
    TReliefHeader h = header;
    uint16_t count = 0;
    BlockWrite(ElementFiles[handle], &h, kReliefHeaderBytes / 2, count);
    bool whole = count == kReliefHeaderBytes / 2 && WriteFilledRows(h, handle, value);
    if (whole && more) whole = more(handle);
    CloseFile(handle);
    return whole;
  });
}

void UpdateReliefMinMax(const std::string& name) { ScanReliefRange(name, false); }

void UpdateReliefSetCellRange(const std::string& name) { ScanReliefRange(name, true); }

void FitReliefHeightRange(const std::string& name) {
  WithReliefData(name, [](int16_t handle, TReliefHeader& h, uint16_t count) {
    if (h.MinZ <= -1000.0f && h.MaxZ >= 1000.0f) {
      h.MinZ = float(double(h.MinHeight) * h.HeightStep);
      h.MaxZ = float(double(h.MaxHeight) * h.HeightStep);
    }
    if (count == kHeaderUnits && h.Flag < kFloatReliefFlag) {
      CheckReliefHeader(h);
      const int32_t low = h.MinHeight;
      const int32_t range = int32_t(h.MaxHeight) - low;
      if (range > 32767) {
        const float step = float(double(range) * h.HeightStep / 32767.0);
        const float zOffset = float(double(low) * h.HeightStep + h.ZOffset);
        EnsureRowBuffer(h.Columns);
        for (int64_t r = 0; r < h.Rows; ++r) {
          ReadReliefFileRow(handle, r, h.Columns, count);
          if (count < h.Columns) break;
          FitRowToRange(HeightBuffer, h.Columns, low, range);
          WriteReliefFileRow(handle, r, h.Columns, count);
        }
        h.HeightStep = step;
        h.ZOffset = zOffset;
        h.MaxHeight = 32767;
        h.MinHeight = 0;
      }
    }
    WriteHeaderUnits(handle, h);
  });
}

bool ReliefHeaderPlausible(const TReliefHeader& h) {
  bool bad = !(std::fabs(h.OriginX) <= 10000.0f) || !(std::fabs(h.OriginY) <= 10000.0f) ||
             !(std::fabs(h.ZOffset) <= 1000.0f) || !(h.CellX > 0.0f) || !(h.CellY > 0.0f) ||
             !(h.HeightStep > 0.0f);
  if (!bad) {
    TElementRec frame[2]{};
    ReliefFrame(h, frame, false);
    bad = !(frame[1].X - frame[0].X <= 10000.0f) || !(frame[1].Y - frame[0].Y <= 10000.0f) ||
          !(frame[1].Z - frame[0].Z <= 1000.0f);
  }
  return !bad;
}

namespace {

constexpr uint16_t kDamagedReliefText = 8945, kKeptAsideText = 8946, kUnreadableText = 28;

// The first free name of the relief's stem with ".K01" .. ".K99"; empty
// when all are taken.
std::string KeptAsideName(const std::string& name) {
  for (int n = 1; n <= 99; ++n) {
    std::string kept;
    ChangeExtension(name, n < 10 ? ".K0" + std::to_string(n) : ".K" + std::to_string(n), kept);
    if (!FileExists(kept)) return kept;
  }
  return {};
}

}  // namespace

bool CurrentReliefDamaged() {
  const std::string name = CurrentReliefName();
  return GetFileSize(name) > 0 && !ReliefFileComplete(name);
}

void ShowCurrentReliefUnreadable() {
  ShowError(CurrentReliefDamaged() ? kDamagedReliefText : kUnreadableText);
}

void CheckCurrentReliefFile() {
  const std::string name = CurrentReliefName();
  TReliefHeader h;
  ReadCurrentReliefHeader(h);
  if (ReliefHeaderPlausible(h)) {
    // Kept as it is: the user may still save or mend what is there.
    if (CurrentReliefDamaged()) ShowError(kDamagedReliefText);
    return;
  }
  AppendLogLine(9944, "Fehler Reliefdatei!");
  if (GetFileSize(name) <= 0) {
    CreateEmptyFile(name);
    return;
  }
  // A relief the module cannot take is never emptied: it goes aside under a
  // name of its own, and the module starts without a relief.
  const std::string kept = KeptAsideName(name);
  if (kept.empty() || platform::RenameReplacing(name, kept) != 0) return;
  CreateEmptyFile(name);
  ShowWarning(GetText(kKeptAsideText, -39) + "\r\n" + kept.substr(kept.find_last_of("/\\") + 1));
}

}  // namespace zarn
