#include "relief/exchange/picture_relief.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/error_report.h"
#include "foundation/platform_helpers.h"
#include "foundation/texts.h"
#include "relief/filter/relief_placement.h"
#include "relief/filter/relief_scaling.h"
#include "relief/model/files/grey_pictures.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/files/whole_relief.h"
#include "relief/model/raster/raster_helpers.h"
#include "ui/info_panel.h"
#include "ui/picture_decoding.h"
#include "ui/picture_files.h"
#include "ui/progress_bar.h"

namespace zarn {

namespace {

constexpr int16_t kPictureFolderSection = 10;
constexpr uint8_t kPictureFileKind = 15;
constexpr uint8_t kOpenMode = 0;
constexpr uint16_t kTextWriteFailed = 8;
constexpr int16_t kTextBmpKind = 26;
constexpr uint16_t kTextBadData = 28;
constexpr int16_t kTextPictureRefused = 4019;
constexpr uint16_t kTextSizeLimit = 8949;
// 25.4 / 72: the cell of a JPEG without a usable density.
constexpr double kDefaultJpegCell = 25.4 / 72.0;
constexpr double kLargestPictureSpan = 10000.0;
// The shared 2-byte unit buffer the rows are decoded into.
constexpr int32_t kRowBufferCells = 65535;
constexpr int32_t kLargestRows = 65535;
constexpr int32_t kWidestBmp8 = 8191;
constexpr size_t kBmp8HeadBytes = 1078;
constexpr size_t kPcxHeadBytes = 128;

uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return uint16_t(b[at] | (b[at + 1] << 8));
}
int32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return int32_t(uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
                 (uint32_t(b[at + 3]) << 24));
}

// A relief file written row by row behind its header. The first write that
// fails ends the writing: nothing goes out after it, and Finish says so.
class TReliefWriter {
 public:
  bool Create(const std::string& name) {
    ok_ = CreateByteFile(f_, name);
    return ok_;
  }
  bool Header(const TReliefHeader& h) {
    if (ok_) {
      Seek64(f_, 0);
      ok_ = WriteExactly(f_, &h, sizeof h);
    }
    return ok_;
  }
  bool Row(int64_t row, uint16_t columns, const int16_t* cells) {
    if (ok_) {
      Seek64(f_, kReliefHeaderBytes + row * int64_t(columns) * 2);
      ok_ = WriteExactly(f_, cells, uint32_t(columns) * 2);
    }
    return ok_;
  }
  bool Ok() const { return ok_; }
  // Closes the file; true when every write went out whole.
  bool Finish() {
    if (f_.IsOpen()) Close(f_);
    return ok_;
  }
  ~TReliefWriter() { Finish(); }

 private:
  TFileVar f_;
  bool ok_ = false;
};

// How a reader's pass over the new relief file ended.
enum class TPass { Complete, Stopped, Damaged, WriteFailed };

// Writes row r and looks for Escape after it: Complete to go on, otherwise
// how the pass ends.
TPass WriteRowThenAsk(TReliefWriter& out, int32_t r, int32_t columns, const int16_t* cells) {
  if (!out.Row(r, uint16_t(columns), cells)) return TPass::WriteFailed;
  AdvanceProgressBar(r);
  return CheckEscAbort() ? TPass::Stopped : TPass::Complete;
}

// The header with the range found goes over the first one, and the file is closed.
TPass WriteFinalHeader(TReliefWriter& out, const TReliefHeader& h) {
  out.Header(h);
  return out.Finish() ? TPass::Complete : TPass::WriteFailed;
}

// A picture's relief is written whole under a temporary name and takes the
// relief's name only when complete: a write failing part-way, a damaged
// picture or an Escape leave the relief, its backup and its object files as
// they were. A failed write is said here (text 8); a pass that finds the
// picture damaged says so itself.
bool PlacePictureRelief(const std::string& reliefName,
                        const std::function<TPass(const std::string& temporary)>& pass) {
  TPass end = TPass::WriteFailed;
  const bool placed = WriteWholeRelief(reliefName, [&](const std::string& temporary) {
    end = pass(temporary);
    return end == TPass::Complete;
  });
  // A complete pass that was not placed came out short or kept its name.
  if (!placed && (end == TPass::Complete || end == TPass::WriteFailed))
    ShowError(kTextWriteFailed);
  return placed;
}

// A relief the model cannot take is refused before anything is written.
bool RefusedAsTooLarge(int64_t rows, int64_t columns) {
  if (ReliefSizeAllowed(rows, columns)) return false;
  RefuseRaster();
  return true;
}

// Whether a picture's relief at its cell sizes spans at most what the
// module's entry takes (10000 mm a side): a larger one would be set aside
// at the next entry.
bool SpanAllowed(int64_t rows, int64_t columns, float cellX, float cellY) {
  TReliefHeader h{};
  FillReliefHeader(h, uint16_t(rows), int32_t(columns), 0, 0, cellX, cellY, 0.01f, 0, 0, 0, "");
  return ReliefHeaderPlausible(h);
}

// The first bytes of a picture (the headers); fewer when the file is short.
std::vector<uint8_t> PictureHead(const std::string& name, uint32_t bytes) {
  std::vector<uint8_t> b(bytes);
  TFileVar f;
  if (!OpenByteFile(f, name, 0)) return {};
  uint32_t got = 0;
  BlockRdL(f, b.data(), bytes, got);
  Close(f);
  b.resize(got);
  return b;
}

// JPEG density: bytes 8-9 and 10-11 of the data of the JFIF segment (APP0
// starting "JFIF\0"), in the unit of byte 7: 1 dots per inch, 2 dots per
// cm; 0 gives only the aspect of the pixels, no size. Other APPn segments
// (Exif, ICC profiles, ...) hold other things at those places.
void JpegCellSizes(const std::vector<uint8_t>& b, float& cellX, float& cellY) {
  cellX = cellY = float(kDefaultJpegCell);
  if (b.size() < 2 || b[0] != 0xFF || b[1] != 0xD8) return;
  static constexpr uint8_t kJfif[] = {'J', 'F', 'I', 'F', 0};
  // The millimetres of the density's unit: 0 while there is no density.
  double unitMm = 0;
  uint32_t densityX = 0, densityY = 0;
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF || b[at + 1] == 0xFF) {
      ++at;
      continue;
    }
    const uint8_t marker = b[at + 1];
    const size_t length = size_t(b[at + 2]) << 8 | b[at + 3];
    // A length below 2 would point back into the segment: the scan would
    // never end.
    if (length < 2) break;
    const size_t data = at + 4;
    if (marker == 0xE0 && length >= 14 && data + 12 <= b.size() &&
        std::equal(std::begin(kJfif), std::end(kJfif), b.begin() + ptrdiff_t(data))) {
      const uint8_t unit = b[data + 7];
      unitMm = unit == 1 ? 25.4 : unit == 2 ? 10.0 : 0.0;
      densityX = uint32_t(b[data + 8]) << 8 | b[data + 9];
      densityY = uint32_t(b[data + 10]) << 8 | b[data + 11];
    }
    at += 2 + length;
  }
  // Cells under a millimetre (more than 25.4 dots per inch) are taken.
  if (unitMm > 0 && densityX > unitMm && densityY > unitMm) {
    cellX = float(unitMm / densityX);
    cellY = float(unitMm / densityY);
  }
}

void PictureCellSizes(const std::string& pictureName, int16_t kind, int32_t width,
                      int32_t height, float& cellX, float& cellY) {
  cellX = cellY = 1.0f;
  if (kind == 1) {
    // The longer side spans 100 mm between its first and last pixel
    // centres; a single pixel has no span and takes 100 mm.
    const int32_t longer = std::max(width, height);
    cellX = cellY = longer > 1 ? float(100.0 / (longer - 1)) : 100.0f;
    return;
  }
  const std::vector<uint8_t> head = PictureHead(pictureName, 46);
  if (head.size() < 46) return;
  const int32_t perMetreX = Le32(head, 38), perMetreY = Le32(head, 42);
  double x = 1000.0 / (perMetreX > 0 ? perMetreX : 1);
  double y = 1000.0 / (perMetreY > 0 ? perMetreY : 1);
  while (width * x > kLargestPictureSpan || height * y > kLargestPictureSpan) {
    x /= 10.0;
    y /= 10.0;
  }
  cellX = float(x);
  cellY = float(y);
}

void SetTag(TReliefHeader& h, const std::string& tag) {
  const size_t n = std::min<size_t>(8, tag.size());
  h.Tag[0] = uint8_t(n);
  std::memcpy(h.Tag + 1, tag.data(), n);
}

// A JPEG goes into the relief row by row as it is decoded: a photo's whole
// colour picture and grey raster would take 5 bytes a pixel, and the
// relief cells are the same fine grey values.
bool JpegIntoRelief(const std::string& pictureName, const std::string& reliefName) {
  std::vector<uint8_t> bytes;
  std::string why;
  const bool read = ReadPictureFile(pictureName, bytes, why);
  float cellX = 1.0f, cellY = 1.0f;
  if (read) JpegCellSizes(bytes, cellX, cellY);
  bool tooLarge = false, tooWide = false, unreadable = false;
  const bool placed = PlacePictureRelief(reliefName, [&](const std::string& temporary) {
    TReliefWriter out;
    TReliefHeader h{};
    int32_t width = 0, height = 0;
    bool begun = false, barOpen = false, stopped = false;
    int16_t low = 32767, high = -32767;
    std::vector<int16_t> cells;
    // The relief's own limits decide, not those of a picture held whole:
    // the rows are never all in memory. A side too long is said first, as
    // the user can read it off the picture.
    auto begin = [&](uint32_t w, uint32_t rows) {
      if (rows <= uint32_t(kLargestRows) && !SpanAllowed(rows, w, cellX, cellY)) {
        tooWide = true;
        return false;
      }
      if (rows > uint32_t(kLargestRows) || !ReliefSizeAllowed(rows, w)) {
        tooLarge = true;
        return false;
      }
      begun = true;
      width = int32_t(w);
      height = int32_t(rows);
      if (!out.Create(temporary)) return false;
      FillReliefHeader(h, uint16_t(height), width, 0, 25500, cellX, cellY, 0.001f, 0, 0, 0,
                       pictureName);
      out.Header(h);
      cells.assign(size_t(width), 0);
      OpenProgressBar(height);
      barOpen = true;
      return true;
    };
    auto row = [&](uint32_t y, const uint8_t* bgr) {
      // After an Escape or a failed write the rest is only decoded.
      if (stopped || !out.Ok()) return;
      for (size_t x = 0; x < cells.size(); ++x, bgr += 3) {
        const int16_t v = GreyOfPixelFine(bgr[0], bgr[1], bgr[2]);
        cells[x] = v;
        low = std::min(low, v);
        high = std::max(high, v);
      }
      stopped = WriteRowThenAsk(out, int32_t(y), width, cells.data()) == TPass::Stopped;
    };
    const bool decoded = read && DecodeJpegRows(bytes, begin, row, why);
    if (barOpen) ClearProgressBar();
    if (tooLarge || tooWide) return TPass::Damaged;
    if (begun && !out.Ok()) return TPass::WriteFailed;
    // Stopped by the user: whatever the rest of the picture holds goes unsaid.
    if (stopped) return TPass::Stopped;
    if (!decoded) {
      // As the whole-picture loader: the reason in the session log.
      AppendLogLine(0, "ZImage . Datei " + pictureName + " nicht lesbar: " + why);
      unreadable = true;
      return TPass::Damaged;
    }
    FillReliefHeader(h, uint16_t(height), width, low, high, cellX, cellY,
                     high < 256 ? 0.02f : 0.0002f, 0, 0, 0, pictureName);
    return WriteFinalHeader(out, h);
  });
  if (tooLarge) RefuseRaster();
  if (tooWide) ShowError(kTextSizeLimit);
  // An empty or damaged picture is said; a file that cannot be read at all
  // is said as any other file.
  if (unreadable && read) ShowWarning(GetText(kTextPictureRefused, -39));
  if (unreadable && !read) ShowError(kTextBadData);
  return placed;
}

bool GreyPictureIntoRelief(const std::string& pictureName, int16_t kind,
                           const std::string& reliefName) {
  PendingErrorCode = 0;
  if (!FileExists(pictureName)) return false;
  if (kind == 2) return JpegIntoRelief(pictureName, reliefName);
  int32_t width = 0, height = 0;
  TRasterRows rows;
  if (kind == 0) {
    LoadBmpGreyRaster(pictureName, 1, width, rows, height);
  } else {
    LoadGifGreyRaster(pictureName, 1, width, rows, height);
  }
  if (width < 1 || height < 1 || height > kLargestRows || rows.size() < size_t(height)) {
    if (PendingErrorCode > 0) ShowEngineError();
    PendingErrorCode = 0;
    return false;
  }
  if (RefusedAsTooLarge(height, width)) return false;
  float cellX = 1.0f, cellY = 1.0f;
  PictureCellSizes(pictureName, kind, width, height, cellX, cellY);
  return PlacePictureRelief(reliefName, [&](const std::string& temporary) {
    TReliefWriter out;
    if (!out.Create(temporary)) return TPass::WriteFailed;
    TReliefHeader h{};
    FillReliefHeader(h, uint16_t(height), width, 0, 25500, cellX, cellY, 0.001f, 0, 0, 0,
                     pictureName);
    out.Header(h);
    int16_t low = 32767, high = -32767;
    std::vector<int16_t> cells(size_t(width), 0);
    TPass end = TPass::Complete;
    OpenProgressBar(height);
    for (int32_t r = 0; r < height; ++r) {
      const std::vector<int16_t>& row = rows[size_t(r)];
      const size_t n = std::min(row.size(), cells.size());
      std::copy_n(row.begin(), n, cells.begin());
      std::fill(cells.begin() + ptrdiff_t(n), cells.end(), int16_t(0));
      for (int16_t v : cells) {
        low = std::min(low, v);
        high = std::max(high, v);
      }
      end = WriteRowThenAsk(out, r, width, cells.data());
      if (end != TPass::Complete) break;
    }
    ClearProgressBar();
    if (end != TPass::Complete) return end;
    FillReliefHeader(h, uint16_t(height), width, low, high, cellX, cellY,
                     high < 256 ? 0.02f : 0.0002f, 0, 0, 0, pictureName);
    return WriteFinalHeader(out, h);
  });
}

bool PcxIntoRelief(const std::string& pictureName, const std::string& reliefName) {
  std::vector<uint8_t> b;
  std::string error;
  if (!ReadPictureFile(pictureName, b, error) || b.size() < kPcxHeadBytes) {
    ShowError(kTextBadData);
    return false;
  }
  TPcxLayout layout;
  layout.Encoding = b[2];
  layout.Bits = b[3];
  layout.Planes = b[65];
  layout.BytesPerLine = Le16(b, 66);
  const int32_t xmin = Le16(b, 4), ymin = Le16(b, 6), xmax = Le16(b, 8), ymax = Le16(b, 10);
  const int32_t dpiX = Le16(b, 12), dpiY = Le16(b, 14);
  const int32_t columns = xmax - xmin + 1, rows = ymax - ymin + 1;
  layout.DecodeWidth = columns;
  if (layout.Bits == 1) layout.DecodeWidth = (columns + 7) / 8 * 8;
  if (layout.Bits == 4) layout.DecodeWidth = (columns + 1) / 2 * 2;
  const int32_t lineCells = layout.Bits == 1 ? layout.BytesPerLine * 8 : layout.BytesPerLine;
  // Every field is checked before it sizes a buffer or a loop. Pixels of 4
  // and 8 bits come in one plane: more planes are colour channels (an 8-bit
  // truecolour picture has three), which no row of heights can hold.
  const bool depthOk = (layout.Bits == 1 && layout.Planes >= 1 && layout.Planes <= 4) ||
                       ((layout.Bits == 4 || layout.Bits == 8) && layout.Planes == 1);
  if (!depthOk || xmax < xmin || ymax < ymin || rows > kLargestRows || layout.BytesPerLine < 1 ||
      lineCells > kRowBufferCells || layout.DecodeWidth > kRowBufferCells) {
    ShowError(kTextBadData);
    return false;
  }
  // A few bytes of runs can declare gigabytes of relief.
  if (RefusedAsTooLarge(rows, columns)) return false;
  const float cellX = dpiX == 0 ? 1.0f : float(25.4 / dpiX);
  const float cellY = dpiY == 0 ? 1.0f : float(25.4 / dpiY);
  const int16_t headerMax =
      layout.Bits == 1 ? int16_t((1 << layout.Planes) - 1) : (layout.Bits == 4 ? 15 : 255);
  return PlacePictureRelief(reliefName, [&](const std::string& temporary) {
    TReliefWriter out;
    if (!out.Create(temporary)) return TPass::WriteFailed;
    TReliefHeader h{};
    FillReliefHeader(h, uint16_t(rows), columns, 0, headerMax, cellX, cellY, 0.01f, 0, 0, 0,
                     "PCX");
    std::string tag;
    GetPathPart(pictureName, 'N', tag);
    SetTag(h, tag);
    out.Header(h);

    size_t at = kPcxHeadBytes;
    int32_t largest = 0;
    std::vector<int16_t> pixels;
    TPass end = TPass::Complete;
    OpenProgressBar(rows);
    for (int32_t r = 0; r < rows; ++r) {
      if (!DecodePcxRow(b, at, layout, pixels, largest)) {
        end = TPass::Damaged;
        break;
      }
      end = WriteRowThenAsk(out, r, columns, pixels.data());
      if (end != TPass::Complete) break;
    }
    ClearProgressBar();
    if (end == TPass::Damaged) ShowError(kTextBadData);
    if (end != TPass::Complete) return end;
    h.MaxHeight = layout.Bits == 1 ? headerMax : int16_t(largest);
    h.MaxZ = float(h.MaxHeight) * h.HeightStep;
    return WriteFinalHeader(out, h);
  });
}

bool Bmp8IntoRelief(const std::string& pictureName, const std::string& reliefName) {
  TFileVar in;
  std::vector<uint8_t> b;
  if (OpenByteFile(in, pictureName, 0)) {
    b.resize(kBmp8HeadBytes);
    uint32_t got = 0;
    BlockRdL(in, b.data(), uint32_t(b.size()), got);
    b.resize(got);
  }
  const int64_t fileBytes = in.IsOpen() ? FileSize64(in) : 0;
  const bool headOk = b.size() == kBmp8HeadBytes && Le16(b, 0) == 19778 && Le16(b, 26) == 1 &&
                      Le16(b, 28) == 8 && Le32(b, 30) == 0 && Le32(b, 18) >= 1 &&
                      Le32(b, 18) <= kWidestBmp8 && Le32(b, 22) >= 1 &&
                      Le32(b, 22) <= kLargestRows;
  const int32_t width = headOk ? Le32(b, 18) : 0, rows = headOk ? Le32(b, 22) : 0;
  const int64_t offset = headOk ? int64_t(uint32_t(Le32(b, 10))) : 0;
  const int64_t padded = (int64_t(width) + 3) / 4 * 4;
  // The pixel rows must lie inside the file: no read past its end. (The
  // widest 8191 pixels by the most rows stay within the model's limits.)
  if (!headOk || offset < 54 || offset + padded * rows > fileBytes) {
    if (in.IsOpen()) Close(in);
    ShowWarning(GetText(kTextBmpKind, -39));
    return false;
  }
  const int32_t perMetreX = Le32(b, 38), perMetreY = Le32(b, 42);
  const float cellX = float(1000.0 / (perMetreX > 0 ? perMetreX : 1));
  const float cellY = float(1000.0 / (perMetreY > 0 ? perMetreY : 1));
  const bool placed = PlacePictureRelief(reliefName, [&](const std::string& temporary) {
    TReliefWriter out;
    if (!out.Create(temporary)) return TPass::WriteFailed;
    TReliefHeader h{};
    FillReliefHeader(h, uint16_t(rows), width, 0, 255, cellX, cellY, 0.01f, 0, 0, 0,
                     pictureName);
    out.Header(h);
    int16_t low = 32767, high = -32767;
    std::vector<uint8_t> line(static_cast<size_t>(padded));
    std::vector<int16_t> cells(static_cast<size_t>(width), 0);
    TPass end = TPass::Complete;
    OpenProgressBar(rows);
    for (int32_t r = 0; r < rows; ++r) {
      // The file keeps the bottom row first; the relief takes the top row first.
      Seek64(in, offset + int64_t(rows - 1 - r) * padded);
      if (!ReadExactly(in, line.data(), uint32_t(width))) {
        end = TPass::Damaged;
        break;
      }
      for (int32_t x = 0; x < width; ++x) {
        cells[size_t(x)] = line[size_t(x)];
        low = std::min(low, cells[size_t(x)]);
        high = std::max(high, cells[size_t(x)]);
      }
      end = WriteRowThenAsk(out, r, width, cells.data());
      if (end != TPass::Complete) break;
    }
    ClearProgressBar();
    // The rows were inside the file when it was looked at: it has changed since.
    if (end == TPass::Damaged) ShowError(kTextBadData);
    if (end != TPass::Complete) return end;
    FillReliefHeader(h, uint16_t(rows), width, low, high, cellX, cellY, 0.01f, 0, 0, 0,
                     pictureName);
    return WriteFinalHeader(out, h);
  });
  Close(in);
  return placed;
}

bool TiffIntoRelief(const std::string& pictureName, const std::string& reliefName) {
  // As every picture reader: a relief the model cannot take is refused
  // before anything is written, whichever way the picture is then read.
  uint32_t rows = 0, columns = 0;
  float cellX = 0, cellY = 0;
  if (TiffPictureSize(pictureName, rows, columns, cellX, cellY)) {
    if (RefusedAsTooLarge(rows, columns)) return false;
    if (!SpanAllowed(rows, columns, cellX, cellY)) {
      ShowError(kTextSizeLimit);
      return false;
    }
  }
  int16_t status = 0;
  bool nothing = false;
  const bool placed = WriteWholeRelief(reliefName, [&](const std::string& temporary) {
    TiffToRelief(pictureName, temporary, 0, status);
    nothing = status == 0 && !ReliefFileHasData(temporary);
    return status == 0;
  });
  if (status == -3 || status == -2)
    ShowWarning(GetText(kTextPictureRefused, -39));
  else if (!placed && !nothing)
    ShowError(kTextWriteFailed);
  return placed;
}

bool PictureIntoRelief(const std::string& name) {
  const std::string ext = UpperExtension(name);
  const std::string current = CurrentReliefName();
  if (ext == ".BMP") return GreyPictureIntoRelief(name, 0, current);
  if (ext == ".GIF") return GreyPictureIntoRelief(name, 1, current);
  if (ext == ".JPG" || ext == ".JPEG") return GreyPictureIntoRelief(name, 2, current);
  if (ext == ".PCX") return PcxIntoRelief(name, current);
  if (ext == ".TIF" || ext == ".TIFF") return TiffIntoRelief(name, current);
  return false;
}

}  // namespace

bool ChoosePictureFile(std::string& name, int32_t maxLength) {
  name.clear();
  ReliefFileRoutines().SelectFileName(ReadFolderSection(kPictureFolderSection), "",
                                      kPictureFileKind, kOpenMode, name);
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
  // A missing file stops here: nothing is deleted, and the previous relief
  // is never taken for the picture's.
  if (name.empty() || !FileExists(name)) return false;
  const bool placed = PictureIntoRelief(name);
  FitWorkAreaToRelief(true);
  if (!placed) return false;
  // The objects were built on the relief before; they go only now that the
  // picture's relief has taken its place.
  DeleteReliefTempFiles();
  if (keepView == 1) SetReliefHeightStep(0.5f);
  ScaleReliefCommand('M', keepView);
  RestoreReliefView();
  return true;
}

bool PictureToRelief(const std::string& name) { return PictureIntoRelief(name); }

bool PictureFileToRelief(const std::string& pictureName, int16_t kind,
                         const std::string& reliefName) {
  return GreyPictureIntoRelief(pictureName, kind, reliefName);
}

bool PcxToRelief(const std::string& pictureName, const std::string& reliefName) {
  return PcxIntoRelief(pictureName, reliefName);
}

bool Bmp8ToRelief(const std::string& pictureName, const std::string& reliefName) {
  return Bmp8IntoRelief(pictureName, reliefName);
}

bool DecodePcxRow(const std::vector<uint8_t>& bytes, size_t& at, const TPcxLayout& layout,
                  std::vector<int16_t>& pixels, int32_t& largest) {
  const int32_t lineCells =
      layout.Bits == 1 ? layout.BytesPerLine * 8 : layout.BytesPerLine;
  pixels.assign(size_t(std::max(layout.DecodeWidth, lineCells)) + 1, 0);
  // One coded unit: the value and how often it stands; false at the end.
  auto next = [&](uint8_t& value, int32_t& count, bool runs) {
    if (at >= bytes.size()) return false;
    const uint8_t c = bytes[at++];
    if (runs && c >= 192) {
      if (at >= bytes.size()) return false;
      count = c & 63;
      value = bytes[at++];
    } else {
      count = 1;
      value = c;
    }
    return true;
  };
  uint8_t v = 0;
  int32_t n = 0;
  if (layout.Bits == 1) {
    for (int32_t plane = 0; plane < layout.Planes; ++plane) {
      const int16_t weight = int16_t(1 << plane);
      int32_t byte = 0;
      while (byte < layout.BytesPerLine) {
        if (!next(v, n, true)) return false;
        for (int32_t k = 0; k < n && byte < layout.BytesPerLine; ++k, ++byte)
          for (int32_t bit = 0; bit < 8; ++bit)
            if (v & (0x80 >> bit)) pixels[size_t(byte * 8 + bit)] += weight;
      }
    }
    return true;
  }
  if (layout.Bits == 4) {
    int32_t x = 0;
    while (x < layout.DecodeWidth) {
      if (!next(v, n, true)) return false;
      for (int32_t k = 0; k < n && x < layout.DecodeWidth; ++k) {
        pixels[size_t(x++)] = v >> 4;
        if (x < layout.DecodeWidth) pixels[size_t(x++)] = v & 15;
        largest = std::max(largest, std::max(v >> 4, v & 15));
      }
    }
    return true;
  }
  if (layout.Bits == 8) {
    int32_t x = 0;
    while (x < layout.BytesPerLine) {
      if (!next(v, n, layout.Encoding != 0)) return false;
      for (int32_t k = 0; k < n && x < layout.BytesPerLine; ++k) {
        pixels[size_t(x++)] = v;
        largest = std::max<int32_t>(largest, v);
      }
    }
    return true;
  }
  return false;
}

}  // namespace zarn
