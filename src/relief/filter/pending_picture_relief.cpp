// Reliefs from pictures and the least relief-filter routines of the raster
// module (see pending_picture_relief.h).
#include "relief/filter/pending_picture_relief.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/error_report.h"
#include "foundation/folders.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "geometry/record_lists.h"
#include "foundation/texts.h"
#include "relief/filter/relief_placement.h"
#include "relief/filter/relief_scaling.h"
#include "relief/model/files/grey_pictures.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_files.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "relief/model/files/relief_views.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/raster/relief_raster.h"
#include "ui/drawing_frame.h"
#include "ui/info_panel.h"
#include "ui/picture_decoding.h"
#include "ui/picture_files.h"
#include "ui/progress_bar.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

// Turns picture files into relief files, one cell per pixel, and writes a relief back as a grey
// BMP. LoadPictureAsRelief drives an import: PictureToRelief picks the reader by extension, the
// reader saves a backup when its target is the current relief, then writes a provisional header,
// the rows and the final header with the height range found. The readers return no result; a
// failed one can leave the relief file empty, and LoadPictureAsRelief then restores the backup.
// The backup must therefore be saved before the target is created or emptied.
constexpr int16_t kPictureFolderSection = 10;
constexpr uint8_t kPictureFileKind = 15;
constexpr uint8_t kOpenMode = 0;
constexpr uint8_t kReliefViewType = 7;
constexpr uint16_t kTextWriteFailed = 8;
constexpr uint16_t kTextBmpKind = 26;
constexpr int16_t kTextSizeX = 1742;  // then Y and Z
constexpr int16_t kTextSizeTitle = 1748;
constexpr float kLeastReliefSize = 0.1f;
constexpr float kLargestReliefSize = 10000.0f;
constexpr uint16_t kTextBadData = 28;
constexpr uint16_t kTextTiffRefused = 4019;
// 25.4 / 72: the cell of a JPEG without a usable density.
constexpr float kDefaultJpegCell = 25.4f / 72.0f;
constexpr double kLargestPictureSpan = 10000.0;

// Decides whether a reader saves the backup: only the current relief has one, so writing to
// another file name must not replace it.
bool IsCurrentRelief(const std::string& name) { return name == CurrentReliefName(); }

// Neither this nor Le32 checks the length, so callers compare the buffer's size with the highest
// offset first.
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return uint16_t(b[at] | (b[at + 1] << 8));
}
int32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return int32_t(uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
                 (uint32_t(b[at + 3]) << 24));
}

// A relief file written row by row behind its header.
class TReliefWriter {
 public:
  bool Create(const std::string& name) { return CreateByteFile(f_, name); }
  // Seeks to the start each time, so the header can be written again once the rows have shown the
  // real height range.
  bool Header(const TReliefHeader& h) {
    Seek64(f_, 0);
    return WriteExactly(f_, &h, sizeof h);
  }
  bool Row(int64_t row, uint16_t columns, const int16_t* cells) {
    // Each row has a fixed place: with 100 columns, row 2 starts 400 bytes behind the header. The
    // column count must be the same for all rows of a file.
    Seek64(f_, kReliefHeaderBytes + row * int64_t(columns) * 2);
    return WriteExactly(f_, cells, uint32_t(columns) * 2);
  }
  void Finish() {
    if (f_.IsOpen()) Close(f_);
  }
  ~TReliefWriter() { Finish(); }

 private:
  TFileVar f_;
};

// An empty file is the readers' sign of failure: ReliefFileHasData is then false for the caller,
// which brings the previous relief back.
void EmptyReliefFile(const std::string& name) { CreateEmptyFile(name); }

std::string PictureBaseName(const std::string& path) {
  std::string name;
  GetPathPart(path, 'N', name);
  // Eight characters at most, as PcxToRelief stores the name in the header's Tag behind a length
  // byte.
  return name.substr(0, 8);
}

// JPEG density: the last APPn segment's bytes 8-9 and 10-11 of its data.
void JpegCellSizes(const std::vector<uint8_t>& b, float& cellX, float& cellY) {
  cellX = cellY = kDefaultJpegCell;
  if (b.size() < 2 || b[0] != 0xFF || b[1] != 0xD8) return;
  uint32_t densityX = 0, densityY = 0;
  size_t at = 2;
  // Four bytes are needed for a marker and its length; a byte that starts no marker, or a fill
  // byte 0xFF, is stepped over singly.
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF || b[at + 1] == 0xFF) {
      ++at;
      continue;
    }
    const uint8_t marker = b[at + 1];
    const size_t length = size_t(b[at + 2]) << 8 | b[at + 3];
    const size_t data = at + 4;
    if (marker >= 0xE0 && marker <= 0xEF && data + 12 <= b.size()) {
      densityX = uint32_t(b[data + 8]) << 8 | b[data + 9];
      densityY = uint32_t(b[data + 10]) << 8 | b[data + 11];
    }
    // The length counts its own two bytes but not the marker's two, so a segment of length 16
    // moves on by 18. A length below 2 cannot be valid and ends the search.
    if (length < 2) break;
    at += 2 + length;
  }
  // Both densities must give a cell below 1 mm, otherwise both axes keep the default; a density of
  // 300 gives 25.4 / 300 = 0.085 mm.
  if (densityX > 25.4 && densityY > 25.4) {
    cellX = float(25.4 / densityX);
    cellY = float(25.4 / densityY);
  }
}

}  // namespace

// --- Pictures into reliefs ---------------------------------------------------------------

bool ChoosePictureFile(std::string& name, int32_t maxLength) {
  name.clear();
  ReliefFileRoutines().SelectFileName(ReadFolderSection(kPictureFolderSection), "",
                                      kPictureFileKind, kOpenMode, name);
  // A name that is too long counts as cancelled: it is cleared, not cut, and the stored folder
  // stays as it was.
  if (int32_t(name.size()) > maxLength) name.clear();
  if (name.empty()) return false;
  StoreFolderSection(kPictureFolderSection, name);
  return true;
}

bool PictureToReliefDialog(uint8_t keepView) {
  std::string name;
  if (!ChoosePictureFile(name, 255)) return false;
  return LoadPictureAsRelief(name, keepView);
}

bool LoadPictureAsRelief(const std::string& name, uint8_t keepView) {
  if (name.empty() || !FileExists(name)) return false;
  DeleteReliefTempFiles();
  PictureToRelief(name);
  // PictureToRelief returns nothing, so the result is read from the relief file itself.
  if (!ReliefFileHasData(CurrentReliefName())) {
    RestoreReliefBackup();
    FitWorkAreaToRelief(true);
    return false;
  }
  if (keepView == 1) SetReliefHeightStep(0.5f);
  RestoreReliefView();
  return true;
}

void PictureToRelief(const std::string& name) {
  const std::string ext = UpperExtension(name);
  const std::string current = CurrentReliefName();
  if (ext == ".BMP") {
    PictureFileToRelief(name, 0, current);
  } else if (ext == ".GIF") {
    PictureFileToRelief(name, 1, current);
  } else if (ext == ".JPG" || ext == ".JPEG") {
    PictureFileToRelief(name, 2, current);
  } else if (ext == ".PCX") {
    PcxToRelief(name, current);
  } else if (ext == ".TIF" || ext == ".TIFF") {
    // The other readers save the backup themselves; for TIFF it has to happen here, before
    // TiffToRelief writes over the current relief.
    if (ReliefFileHasData(current)) SaveReliefBackup();
    int16_t status = 0;
    TiffToRelief(name, current, 0, status);
    if (status == -3 || status == -2) ShowWarning(GetText(kTextTiffRefused, -39));
  }
}

void PictureCellSizes(const std::string& pictureName, int16_t kind, int32_t width,
                      int32_t height, float& cellX, float& cellY) {
  cellX = cellY = 1.0f;
  std::vector<uint8_t> bytes;
  std::string error;
  if (kind == 1) {
    const int32_t longer = std::max(width, height);
    // Measured from the first pixel to the last, so 201 pixels have 200 steps of 0.5 mm; a single
    // pixel would divide by zero and gets 100 mm.
    cellX = cellY = longer > 1 ? float(100.0 / (longer - 1)) : 100.0f;
    return;
  }
  if (!ReadPictureFile(pictureName, bytes, error)) return;
  if (kind == 2) {
    JpegCellSizes(bytes, cellX, cellY);
    return;
  }
  // The two resolution fields take bytes 38 to 45, hence the 46; a shorter file keeps cells of 1
  // mm.
  if (bytes.size() >= 46) {
    const int32_t perMetreX = Le32(bytes, 38), perMetreY = Le32(bytes, 42);
    double x = 1000.0 / (perMetreX > 0 ? perMetreX : 1);
    double y = 1000.0 / (perMetreY > 0 ? perMetreY : 1);
    // A missing resolution counts as 1 pixel per metre, a cell of 1000 mm. For 640 x 480 pixels
    // the width shrinks from 640000 to 64000 to 6400 mm, so the cell ends at 10 mm. Both axes are
    // divided together, which keeps their ratio.
    while (width * x > kLargestPictureSpan || height * y > kLargestPictureSpan) {
      x /= 10.0;
      y /= 10.0;
    }
    cellX = float(x);
    cellY = float(y);
  }
}

void PictureFileToRelief(const std::string& pictureName, int16_t kind,
                         const std::string& reliefName) {
  // Cleared first, so that a code found after loading comes from this picture and not from an
  // earlier action.
  PendingErrorCode = 0;
  if (!FileExists(pictureName)) return;
  int32_t width = 0, height = 0;
  TRasterRows rows;
  if (kind == 0) {
    LoadBmpGreyRaster(pictureName, 1, width, rows, height);
  } else if (kind == 1) {
    LoadGifGreyRaster(pictureName, 1, width, rows, height);
  } else {
    LoadJpegGreyRaster(pictureName, 1, width, rows, height);
  }
  float cellX = 1.0f, cellY = 1.0f;
  PictureCellSizes(pictureName, kind, width, height, cellX, cellY);
  if (IsCurrentRelief(reliefName)) SaveReliefBackup();
  // The size is checked before the casts to uint16_t in the header and row calls; a loader that
  // found no picture is caught here too, by its zero size.
  if (width < 1 || height < 1 || width > 65534 || height > 65535) {
    if (PendingErrorCode > 0) ShowEngineError();
    PendingErrorCode = 0;
    EmptyReliefFile(reliefName);
    return;
  }
  TReliefWriter out;
  if (!out.Create(reliefName)) return;
  TReliefHeader h{};
  // Holds the header's place with an assumed range of 0 to 25500; the real lowest and highest
  // values are known only after the loop.
  FillReliefHeader(h, uint16_t(height), width, 0, 25500, cellX, cellY, 0.001f, 0, 0, 0,
                   pictureName);
  out.Header(h);
  int16_t low = 32767, high = -32767;
  OpenProgressBar(height);
  for (int32_t r = 0; r < height; ++r) {
    const std::vector<int16_t>& row = rows[size_t(r)];
    for (int16_t v : row) {
      low = std::min(low, v);
      high = std::max(high, v);
    }
    out.Row(r, uint16_t(width), row.data());
    AdvanceProgressBar(r);
    if (CheckEscAbort()) break;
  }
  // Two grey scales reach the same height: 255 x 0.02 and 25500 x 0.0002 are both 5.1 mm.
  FillReliefHeader(h, uint16_t(height), width, low, high, cellX, cellY,
                   high < 256 ? 0.02f : 0.0002f, 0, 0, 0, pictureName);
  out.Header(h);
}

void PcxToRelief(const std::string& pictureName, const std::string& reliefName) {
  std::vector<uint8_t> b;
  std::string error;
  if (!ReadPictureFile(pictureName, b, error) || b.size() < 128) {
    ShowError(kTextBadData);
    return;
  }
  if (IsCurrentRelief(reliefName)) SaveReliefBackup();
  const uint8_t encoding = b[2], bits = b[3], planes = b[65];
  const int32_t xmin = Le16(b, 4), ymin = Le16(b, 6), xmax = Le16(b, 8), ymax = Le16(b, 10);
  const int32_t dpiX = Le16(b, 12), dpiY = Le16(b, 14), bytesPerLine = Le16(b, 66);
  // The window's limits are inclusive: xmin 0 and xmax 639 make 640 columns.
  const int32_t columns = xmax - xmin + 1, rows = ymax - ymin + 1;
  const bool depthOk = (bits == 1 && planes >= 1 && planes <= 8) || bits == 4 || bits == 8;
  if (!depthOk || columns < 1 || rows < 1 || columns > 65534 || bytesPerLine < 1) {
    EmptyReliefFile(reliefName);
    ShowError(kTextBadData);
    return;
  }
  // Whole bytes are decoded, so the width is rounded up to full bytes: 13 columns become 16 at 1
  // bit and 14 at 4 bits. Only the real columns are written.
  int32_t decodeWidth = columns;
  if (bits == 1) decodeWidth = (columns + 7) / 8 * 8;
  if (bits == 4) decodeWidth = (columns + 1) / 2 * 2;
  const float cellX = dpiX == 0 ? 1.0f : float(25.4 / dpiX);
  const float cellY = dpiY == 0 ? 1.0f : float(25.4 / dpiY);
  // With 1 bit per plane the planes add up to the value, so 4 planes reach 15.
  const int16_t headerMax = bits == 1 ? int16_t((1 << planes) - 1) : (bits == 4 ? 15 : 255);
  TReliefWriter out;
  if (!out.Create(reliefName)) return;
  TReliefHeader h{};
  FillReliefHeader(h, uint16_t(rows), columns, 0, headerMax, cellX, cellY, 0.01f, 0, 0, 0,
                   "PCX");
  h.Tag[0] = uint8_t(std::min<size_t>(8, PictureBaseName(pictureName).size()));
  std::memcpy(h.Tag + 1, PictureBaseName(pictureName).data(), h.Tag[0]);
  out.Header(h);

  size_t at = 128;
  int32_t largest = 0;
  // One coded unit: the value and how often it stands; false at the end.
  auto next = [&](uint8_t& value, int32_t& count, bool runs) {
    if (at >= b.size()) return false;
    const uint8_t c = b[at++];
    // The top two bits mark a run and the lower six give its length: 0xC5 0x07 stands for five
    // times 7. In run mode a single value of 192 or more therefore needs a run of length 1.
    if (runs && c >= 192) {
      if (at >= b.size()) return false;
      count = c & 63;
      value = b[at++];
    } else {
      count = 1;
      value = c;
    }
    return true;
  };
  std::vector<int16_t> pixels(size_t(decodeWidth) + 16);
  std::vector<uint8_t> line;
  bool failed = false;
  OpenProgressBar(rows);
  for (int32_t r = 0; r < rows; ++r) {
    std::fill(pixels.begin(), pixels.end(), int16_t(0));
    bool ok = true;
    if (bits == 1 || bits == 8) {
      // At 1 bit each plane has its own line and adds one bit to the pixel: set in planes 0 and 2,
      // it becomes 1 + 4 = 5. This is why the pixels are zeroed for each row.
      for (int32_t plane = 0; plane < (bits == 1 ? planes : 1) && ok; ++plane) {
        line.clear();
        while (ok && int32_t(line.size()) < bytesPerLine) {
          uint8_t v = 0;
          int32_t n = 0;
          ok = next(v, n, bits == 1 || encoding != 0);
          // A run that passes the end of the line is cut there, and its rest is not carried into
          // the next line or plane.
          for (int32_t k = 0; ok && k < n && int32_t(line.size()) < bytesPerLine; ++k)
            line.push_back(v);
        }
        if (!ok) break;
        if (bits == 8) {
          for (int32_t x = 0; x < std::min(columns, bytesPerLine); ++x) pixels[size_t(x)] = line[size_t(x)];
        } else {
          for (int32_t x = 0; x < decodeWidth && x / 8 < bytesPerLine; ++x)
            if (line[size_t(x / 8)] & (0x80 >> (x % 8))) pixels[size_t(x)] += int16_t(1 << plane);
        }
      }
    } else {
      int32_t x = 0;
      while (ok && x < decodeWidth) {
        uint8_t v = 0;
        int32_t n = 0;
        ok = next(v, n, true);
        for (int32_t k = 0; ok && k < n && x < decodeWidth; ++k) {
          // The high half of the byte is the left pixel: 0x3A gives 3, then 10.
          pixels[size_t(x++)] = v >> 4;
          if (x < decodeWidth) pixels[size_t(x++)] = v & 15;
        }
      }
    }
    if (!ok) {
      ShowError(kTextBadData);
      failed = true;
      break;
    }
    for (int32_t x = 0; x < columns; ++x) largest = std::max<int32_t>(largest, pixels[size_t(x)]);
    if (!out.Row(r, uint16_t(columns), pixels.data())) {
      ShowError(kTextWriteFailed);
      failed = true;
      break;
    }
    AdvanceProgressBar(r);
    if (CheckEscAbort()) break;
  }
  if (failed) {
    // No relief shorter than its header says: the file is emptied, so the
    // caller brings the previous relief back.
    out.Finish();
    // The writer is closed before this, since the same file is created anew here.
    EmptyReliefFile(reliefName);
    return;
  }
  // 1-bit pictures keep the highest value their planes allow, the others take the highest one
  // found: a 4-bit picture reaching only 9 gets MaxHeight 9 and MaxZ 0.09.
  h.MaxHeight = bits == 1 ? headerMax : int16_t(largest);
  h.MaxZ = float(h.MaxHeight) * h.HeightStep;
  out.Header(h);
}

void Bmp8ToRelief(const std::string& pictureName, const std::string& reliefName) {
  std::vector<uint8_t> b;
  std::string error;
  const bool read = ReadPictureFile(pictureName, b, error);
  // 1078 bytes are the 14-byte file header, the 40-byte info header and 256 palette entries of 4
  // bytes; 19778 is "BM" read as a little-endian number. The size test comes first, so the field
  // reads stay inside the buffer.
  const bool kindOk = read && b.size() >= 1078 && Le16(b, 0) == 19778 && Le16(b, 26) == 1 &&
                      Le16(b, 28) == 8 && Le32(b, 30) == 0 && Le32(b, 18) >= 1 &&
                      Le32(b, 18) <= 8191 && Le32(b, 22) >= 1 && Le32(b, 22) <= 65535;
  if (!kindOk) {
    ShowWarning(GetText(kTextBmpKind, -39));
    return;
  }
  if (IsCurrentRelief(reliefName)) SaveReliefBackup();
  const int32_t width = Le32(b, 18), rows = Le32(b, 22), offset = Le32(b, 10);
  // BMP rows are filled up to a multiple of 4 bytes: a width of 10 takes 12.
  const int64_t padded = (int64_t(width) + 3) / 4 * 4;
  TReliefWriter out;
  if (!out.Create(reliefName)) return;
  TReliefHeader h{};
  FillReliefHeader(h, uint16_t(rows), width, 0, 255, 1.0f, 1.0f, 0.01f, 0, 0, 0, pictureName);
  const int32_t perMetreX = Le32(b, 38), perMetreY = Le32(b, 42);
  h.CellX = float(1000.0 / (perMetreX > 0 ? perMetreX : 1));
  h.CellY = float(1000.0 / (perMetreY > 0 ? perMetreY : 1));
  out.Header(h);
  int16_t low = 32767, high = -32767;
  std::vector<int16_t> cells(static_cast<size_t>(width), 0);
  OpenProgressBar(rows);
  int32_t written = 0;
  for (int32_t r = 0; r < rows; ++r) {
    // The file keeps the bottom row first; the relief takes the top row first.
    const int64_t start = int64_t(offset) + int64_t(rows - 1 - r) * padded;
    // The top row is read first and lies last in the file, so a file cut short at its end already
    // stops at r = 0. The last row's padding may be absent.
    if (offset < 0 || start + width > int64_t(b.size())) break;
    for (int32_t x = 0; x < width; ++x) {
      cells[size_t(x)] = b[size_t(start + x)];
      low = std::min(low, cells[size_t(x)]);
      high = std::max(high, cells[size_t(x)]);
    }
    out.Row(r, uint16_t(width), cells.data());
    ++written;
    AdvanceProgressBar(r);
    if (CheckEscAbort()) break;
  }
  // Without a row, low and high still hold their start values, which would give a reversed range.
  if (written == 0) low = high = 0;
  FillReliefHeader(h, uint16_t(rows), width, low, high, h.CellX, h.CellY, 0.01f, 0, 0, 0,
                   pictureName);
  out.Header(h);
}

// --- Pictures of reliefs ---------------------------------------------------------------

bool SaveReliefAsPicture(const std::string& reliefName, const std::string& pictureName) {
  TFileVar in;
  if (!OpenByteFile(in, reliefName, 0)) return false;
  TReliefHeader h{};
  const bool headerRead = ReadExactly(in, &h, sizeof h);
  const int32_t rows = h.Rows, columns = h.Columns;
  // Rows as stored, top row first; a short file ends the picture there.
  std::vector<std::vector<int16_t>> cells;
  // A relief with Flag 10 is refused: no rows are read, and the test after closing returns false.
  if (headerRead && h.Flag != 10 && rows >= 1 && columns >= 1) {
    cells.reserve(size_t(rows));
    for (int32_t r = 0; r < rows; ++r) {
      std::vector<int16_t> row(static_cast<size_t>(columns));
      if (!ReadExactly(in, row.data(), uint32_t(columns) * 2)) break;
      cells.push_back(std::move(row));
    }
  }
  Close(in);
  if (int32_t(cells.size()) < rows || cells.empty()) return false;
  // Taken in 32 bits, as the span of two 16-bit heights can reach 65535.
  const int32_t low = h.MinHeight, range = int32_t(h.MaxHeight) - low;
  const int32_t padded = (columns + 3) / 4 * 4;
  const uint32_t image = uint32_t(padded) * uint32_t(rows);
  std::string b(1078 + size_t(image), '\0');
  auto put16 = [&](size_t at, uint32_t v) {
    b[at] = char(v & 255);
    b[at + 1] = char((v >> 8) & 255);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  put16(0, 19778);
  put32(2, 1078 + image);
  put32(10, 1078);
  put32(14, 40);
  put32(18, uint32_t(columns));
  put32(22, uint32_t(rows));
  put16(26, 1);
  put16(28, 8);
  put32(34, image);
  // Turns a cell in mm into pixels per metre: 0.1 mm gives 10000. A cell of 0 or less gives 0, the
  // value for an unknown resolution.
  const auto perMetre = [](float cell) {
    return cell > 0 ? uint32_t(std::nearbyint(1000.0 / cell)) : 0u;
  };
  put32(38, perMetre(h.CellX));
  put32(42, perMetre(h.CellY));
  put32(46, 256);
  // Blue, green and red get the same value and the fourth byte stays 0: entry 128 is 0x00808080.
  for (uint32_t i = 0; i < 256; ++i) put32(54 + 4 * i, i | (i << 8) | (i << 16));
  bool stopped = false;
  for (int32_t row = 0; row < rows && !stopped; ++row) {
    // The file keeps the bottom row first; the relief's top row is row 0.
    const std::vector<int16_t>& cell = cells[size_t(rows - 1 - row)];
    const size_t at = 1078 + size_t(row) * size_t(padded);
    for (int32_t c = 0; c < columns; ++c) {
      // Multiplied before dividing, or the integer division would give 0 for nearly every cell:
      // 500 in a range of 0 to 1000 becomes 127. A flat relief turns out black.
      const int32_t g = range > 0 ? (int32_t(cell[size_t(c)]) - low) * 255 / range : 0;
      b[at + size_t(c)] = char(g & 255);
    }
    stopped = CheckEscAbort();
  }
  // Up to here the picture exists only in memory, so Esc leaves a file already at pictureName as
  // it was.
  if (stopped) return false;
  return WriteFileAtomically(pictureName, b);
}

}  // namespace zarn
