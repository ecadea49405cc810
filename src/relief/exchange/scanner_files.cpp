/*
 * Converts between scanner text files and relief files, one row in memory at a time. On import,
 * ReadScanKeys collects the sizes and the range, then ImportInto scales one number per line into
 * height counts; ExportInto writes the same keys and the inverse scaling. Neither turns the
 * heights over: the two commands do that with MirrorReliefFile, after the import and before the
 * export. Results travel in PendingErrorCode, which the import command must clear once it has
 * dealt with a failure.
 */
#include "relief/exchange/scanner_files.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/platform_helpers.h"
#include "foundation/short_strings.h"
#include "foundation/texts.h"
#include "platform/files.h"
#include "relief/filter/relief_mirror_menu.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/raster_helpers.h"
#include "ui/drawing_frame.h"
#include "ui/progress_bar.h"

namespace zarn {

namespace {

constexpr int16_t kImportFolderSection = 50;
constexpr int16_t kExportFolderSection = 11;
constexpr uint8_t kPlainFileKind = 0;
constexpr uint8_t kOpenMode = 0;
constexpr uint8_t kSaveMode = 1;
constexpr uint8_t kMirrorZ = 3;
constexpr uint8_t kReliefViewType = 7;
constexpr int32_t kLineLength = 255;
// The full range is spread over 0 to this value in both directions; it is also the largest
// int16_t.
constexpr double kLargestDistance = 32767.0;
constexpr int16_t kImportFailedText = 9692;

// The first number of the text: characters outside + - . 0-9 E are skipped,
// the run that follows is converted. False when there is none or it is not
// a finite number.
bool TakeNumber(const std::string& s, double& value) {
  auto numeric = [](char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E';
  };
  // The run ends at the first other character, so "32751 / 50" gives 32751. On failure value keeps
  // what it had.
  size_t i = 0;
  while (i < s.size() && !numeric(s[i])) ++i;
  size_t j = i;
  while (j < s.size() && numeric(s[j])) ++j;
  if (j == i) return false;
  int32_t error = 0;
  const float v = ParseReal(s.substr(i, j - i), error);
  if (error != 0 || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// Searching backwards from position 0 can match only at the very start, so the rest of the line is
// not scanned.
bool StartsWith(const std::string& s, const char* key) { return s.rfind(key, 0) == 0; }

// The text from the 1-based character position on.
std::string From(const std::string& s, size_t position) {
  return s.size() >= position ? s.substr(position - 1) : std::string();
}

// Missing keys keep these defaults. The cell sizes are usable as they stand, while a range, row or
// column count of 0 makes ImportInto refuse the file.
struct TScanKeys {
  double CellX = 0.001, CellY = 0.001;
  double FullRange = 0;  // micrometres
  int32_t Rows = 0, Columns = 0;
};

void AdvanceBy(int64_t& done, const std::string& line) {
  // The 2 stands for the CR LF that the line no longer holds.
  done += int64_t(line.size()) + 2;
  AdvanceProgressBarTimed(int32_t(std::min<int64_t>(done, INT32_MAX)));
}

// The key part up to "**"; false (error 3) for a value out of range.
bool ReadScanKeys(TFileVar& f, TScanKeys& keys, int64_t& done) {
  // Keys may come in any order, unknown ones are passed over, and the last of a repeated key
  // counts. Reaching the end of the file without "**" also returns true; the caller's checks and
  // the data loop then find what is missing.
  std::string line;
  while (!Eof(f)) {
    ReadLineLF(f, line, kLineLength);
    if (PendingErrorCode != 0) return false;
    AdvanceBy(done, line);
    if (StartsWith(line, "**")) return true;
    double v = 0;
    // The position passed is the character after "=": "ScanXStep=" has 10 characters, so its value
    // starts at 11.
    auto real = [&](size_t from, double low, double high, bool highIncluded) {
      if (!TakeNumber(From(line, from), v)) return false;
      return v >= low && (highIncluded ? v <= high : v < high);
    };
    if (StartsWith(line, "ScanXStep")) {
      if (!real(11, 0.00001, 100, true)) return false;
      keys.CellX = v;
    } else if (StartsWith(line, "ScanYStep")) {
      if (!real(11, 0.00001, 100, true)) return false;
      keys.CellY = v;
    } else if (StartsWith(line, "FullRange")) {
      if (!real(11, 0.01, 1000000, false)) return false;
      keys.FullRange = v;
    } else if (StartsWith(line, "NumberDataLines")) {
      // Accepted values round to at most 65534, which keeps the later cast to uint16_t whole.
      // Exactly 0.5 rounds to 0 and is refused by ImportInto.
      if (!real(17, 0.5, 65534.5, false)) return false;
      keys.Rows = int32_t(std::nearbyint(v));
    } else if (StartsWith(line, "NumberDataInLine")) {
      if (!real(18, 0.5, 65534.5, false)) return false;
      keys.Columns = int32_t(std::nearbyint(v));
    }
  }
  return true;
}

int32_t ImportInto(const std::string& scanName, const std::string& reliefName) {
  TFileVar f;
  Assign(f, scanName);
  // Opened first as bytes just to learn the size, then again below as text.
  Reset(f, 1, 0);
  if (!f.IsOpen()) return kScanCannotOpen;
  const int64_t size = FileSize64(f);
  Close(f);
  if (size <= 1) return kScanFileTooSmall;
  PendingErrorCode = 0;
  Assign(f, scanName);
  if (!ResetTX(f)) return kScanCannotOpen;
  TScanKeys keys;
  int64_t done = 0;
  OpenProgressBar(int32_t(std::min<int64_t>(size, INT32_MAX)));
  const bool keysOk = ReadScanKeys(f, keys, done);
  // A Z mirror holds the whole raster in memory.
  if (!keysOk || keys.Rows < 1 || keys.Columns < 1 ||
      !ReliefSizeAllowed(keys.Rows, keys.Columns) || !(keys.FullRange >= 0.01) ||
      !(keys.FullRange < 1000000)) {
    Close(f);
    ClearProgressBar();
    return kScanBadKey;
  }
  const double rangeMm = keys.FullRange / 1000.0;
  // Millimetres per distance unit. A FullRange of 1000 is 1 mm, so distance 32767 comes to 1 mm,
  // or 1000 counts at a height step of 0.001.
  const double s = rangeMm / kLargestDistance;
  const float step = HeightStepForRange(float(rangeMm));
  TReliefHeader h{};
  // The header goes out before any distance is read, so its height limits come from the full range
  // and not from the values found.
  FillReliefHeader(h, uint16_t(keys.Rows), keys.Columns, 0,
                   HeightToCount(kLargestDistance * s / step, 0), float(keys.CellX),
                   float(keys.CellY), step, 0, 0, 0, "");
  h.MinZ = 0;
  h.MaxZ = float(rangeMm);
  TFileVar out;
  if (!CreateByteFile(out, reliefName) || !WriteExactly(out, &h, sizeof h)) {
    Close(f);
    ClearProgressBar();
    return PendingErrorCode != 0 ? PendingErrorCode : kScanDataShort;
  }
  std::vector<int16_t> row(size_t(keys.Columns), 0);
  std::string line;
  int32_t result = 0;
  for (int32_t r = 0; r < keys.Rows && result == 0; ++r) {
    for (int32_t c = 0; c < keys.Columns && result == 0; ++c) {
      double v = 0;
      bool found = false;
      // Lines without a number are skipped and do not use up a cell.
      while (!found && !Eof(f) && PendingErrorCode == 0) {
        ReadLineLF(f, line, kLineLength);
        AdvanceBy(done, line);
        found = TakeNumber(line, v);
      }
      if (!found) {
        result = kScanDataShort;
        break;
      }
      // Values outside the scale are pulled to its ends: -5 becomes 0 and 40000 becomes 32767.
      const double distance = std::clamp(std::nearbyint(v), 0.0, kLargestDistance);
      row[size_t(c)] = HeightToCount(distance * s / step, 0);
    }
    if (result == 0 && !WriteExactly(out, row.data(), uint32_t(row.size()) * 2))
      result = kScanDataShort;
  }
  Close(out);
  Close(f);
  ClearProgressBar();
  return result;
}

std::string TwoDigits(uint16_t v) {
  // The remainder keeps the result at two digits: 7 gives "07".
  char b[8];
  std::snprintf(b, sizeof b, "%02u", unsigned(v % 100));
  return b;
}

std::string Decimals4(double v) {
  // A value that is not finite is written as 0.0000, so the key line still holds a number.
  char b[64];
  std::snprintf(b, sizeof b, "%.4f", std::isfinite(v) ? v : 0.0);
  return b;
}

bool ExportInto(const std::string& reliefName, const std::string& target) {
  TFileVar in;
  if (!OpenByteFile(in, reliefName, 0)) return false;
  TReliefHeader h{};
  const bool headerRead = ReadExactly(in, &h, sizeof h);
  PendingErrorCode = 0;
  // Rows are read below as 16-bit counts, so a float relief is refused before the target is
  // created.
  if (!headerRead || h.Flag == kFloatReliefFlag) {
    Close(in);
    return false;
  }
  CheckReliefHeader(h);
  const int32_t rows = h.Rows, columns = h.Columns;
  // Whole micrometres, rounded up so that the top height stays within the scale. 2001 counts at a
  // step of 0.0005 are 1000.5, giving a range of 1001; k is then about 16.367 and the top count is
  // written as 32751.
  const double range = std::ceil(double(h.MaxHeight) * h.HeightStep * 1000.0);
  // A relief without a height above 0 has no scale: every value is 0.
  const double k = range > 0 ? h.HeightStep / (range / 1000.0) * kLargestDistance : 0.0;
  uint16_t year = 0, month = 0, day = 0, weekday = 0, hours = 0, minutes = 0, seconds = 0,
           hundredths = 0;
  GetDate(year, month, day, weekday);
  GetTime(hours, minutes, seconds, hundredths);
  const std::string eol = "\r\n";
  std::string text;
  text += "Date=" + TwoDigits(day) + "." + TwoDigits(month) + "." + std::to_string(year) + eol;
  text += "Time=" + TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds) + eol;
  text += "FileType=ASCIIFile" + eol + "Info1=filtered" + eol + "Info2=minintensity 1" + eol +
          "Info3=0" + eol + "SavedData=10010000" + eol + "PositionData=False" + eol +
          "SeperationChar=/" + eol + "DataType=IntegerData" + eol;
  text += "ScanX=" + Decimals4(double(columns) * h.CellX) + eol;
  text += "ScanY=" + Decimals4(double(rows) * h.CellY) + eol;
  text += "ScanXStep=" + Decimals4(h.CellX) + eol;
  text += "ScanYStep=" + Decimals4(h.CellY) + eol;
  text += "ScanMinDistVal=0.0000" + eol;
  text += "ScanMaxDistVal=" + Decimals4(range) + eol;
  text += "SampleRate=100" + eol + "Average=1" + eol;
  text += "FullRange=" + std::to_string(int64_t(range)) + eol;
  text += "VisibleDataRow=0" + eol;
  text += "NumberDataLines=" + std::to_string(rows) + eol;
  text += "NumberDataInLine=" + std::to_string(columns) + eol;
  text += "InvalidData=0" + eol + "Mirror=0" + eol + "Flip=1" + eol + "Rotate=0" + eol + "**" +
          eol;
  TFileVar out;
  if (!CreateByteFile(out, target)) {
    Close(in);
    return false;
  }
  bool complete = WriteExactly(out, text.data(), uint32_t(text.size()));
  std::vector<int16_t> row(size_t(columns), 0);
  OpenProgressBar(rows);
  for (int32_t r = 0; r < rows && complete; ++r) {
    if (!ReadExactly(in, row.data(), uint32_t(columns) * 2)) {
      // Code 1 reports the short row, and the false result tells WriteThroughTemporary that the
      // file is incomplete.
      PendingErrorCode = 1;
      complete = false;
      break;
    }
    text.clear();
    for (int16_t count : row)
      text += std::to_string(int64_t(std::nearbyint(k * count))) + " / 50" + eol;
    complete = WriteExactly(out, text.data(), uint32_t(text.size()));
    AdvanceProgressBar(r);
  }
  ClearProgressBar();
  Close(out);
  Close(in);
  return complete;
}

}  // namespace

void ImportScanDataFile(const std::string& scanName, const std::string& reliefName) {
  PendingErrorCode = 0;
  const int32_t result = ImportInto(scanName, reliefName);
  // Replaces any code the file routines left, so callers see only the result of the import.
  PendingErrorCode = result;
}

void ExportScanDataFile(const std::string& reliefName, const std::string& scanName) {
  platform::WriteThroughTemporary(scanName, [&](const std::string& temporary) {
    return ExportInto(reliefName, temporary);
  });
}

void ImportScanDataCommand() {
  std::string name;
  ReliefFileRoutines().SelectFileName(ReadFolderSection(kImportFolderSection), ".DAT",
                                      kPlainFileKind, kOpenMode, name);
  if (name.empty()) return;
  StoreFolderSection(kImportFolderSection, name);
  // Must come before the mirror below writes over the current relief; both failure branches return
  // to this backup.
  SaveReliefBackup();
  // The unmirrored import goes to the milling relief's file, so the current relief stays untouched
  // until the data has been read whole.
  ImportScanDataFile(name, MillingReliefName());
  if (PendingErrorCode != 0) {
    ShowWarning(GetText(kImportFailedText, -39));
    PendingErrorCode = 0;
    // The previous relief is current again, not only kept in the backup.
    RestoreReliefBackup();
  } else {
    MirrorReliefFile(MillingReliefName(), CurrentReliefName(), kMirrorZ);
    // A mirror written short (shown as a write error) is no relief.
    if (PendingErrorCode != 0 || !ReliefFileComplete(CurrentReliefName())) {
      PendingErrorCode = 0;
      RestoreReliefBackup();
    } else {
      // The old relief's object files go once the new relief is in place.
      DeleteReliefTempFiles();
    }
  }
  // Runs after a failure as well, showing the restored relief.
  ReliefFileRoutines().SetViewAndRedraw(CurrentReliefName(), WorkArea, kReliefViewType);
}

void ExportScanDataCommand() {
  std::string name;
  ReliefFileRoutines().SelectFileName(ReadFolderSection(kExportFolderSection), ".DAT",
                                      kPlainFileKind, kSaveMode, name);
  if (name.empty()) return;
  StoreFolderSection(kExportFolderSection, name);
  // The mirrored copy overwrites the milling relief's file; the current relief is only read.
  MirrorReliefFile(CurrentReliefName(), MillingReliefName(), kMirrorZ);
  ExportScanDataFile(MillingReliefName(), name);
}

}  // namespace zarn
