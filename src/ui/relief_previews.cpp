/*
 * Draws reduced pictures of relief, STL, TIFF, PCX and other picture files into a preview box. A
 * raster's header or loader gives its size, from which one scale for both directions follows;
 * source columns are chosen once, source rows one by one, and each finished row is put on the
 * screen at once. Rows are placed from (0, 0), so the viewport of the box has to be in force
 * before any of them is drawn. Packed reliefs, TIFF and STL files are first converted into scratch
 * files in the work folder, which are deleted afterwards.
 */
#include "ui/relief_previews.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "platform/files.h"
#include "relief/model/files/grey_pictures.h"
#include "relief/model/files/packed_relief.h"
#include "relief/model/raster/facet_raster.h"
#include "ui/file_previews.h"
#include "ui/info_panel.h"
#include "ui/picture_files.h"
#include "ui/screen_palette.h"

namespace zarn {

// Turns a facet file into a relief file for the STL preview; while it is empty, no relief is drawn
// there.
TFacetToReliefHook FacetToReliefHook;

namespace {

constexpr uint32_t kBackgroundPixel = 0x00FFFFFF;  // white: cells a table cannot show

// An empty answer stands for a missing file, and the callers test for it before they open
// anything.
std::string ExistingPath(const std::string& path) {
  if (path.empty()) return "";
  return platform::FindFileCaseInsensitive(platform::ToHostPath(path));
}

// Leaves the stream at its beginning. A failed tellg gives -1, which counts as size 0 and so fails
// the callers' minimum size.
uint64_t FileSizeOf(std::ifstream& in) {
  in.clear();
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  in.seekg(0);
  return end > 0 ? uint64_t(end) : 0;
}

// The same value goes into all three colour bytes: 128 gives 0x808080. Values outside 0..255 are
// held at the nearer end.
uint32_t GreyPixel(int32_t g) {
  const uint32_t v = static_cast<uint32_t>(std::clamp(g, 0, 255));
  return v | v << 8 | v << 16;
}

// Turns a palette index into a pixel with blue in the lowest byte and red in the third. An index
// outside the palette falls back to a grey, so the table is not read past its end.
uint32_t PalettePixel(int32_t index) {
  const auto& palette = CurrentPalette();
  if (index < 0 || size_t(index) >= palette.size()) return GreyPixel(index);
  const platform::PaletteEntry& e = palette[size_t(index)];
  // An entry no one has set yet shows its index as a grey.
  if (e.flags == 0) return GreyPixel(index);
  return uint32_t(e.blue) | uint32_t(e.green) << 8 | uint32_t(e.red) << 16;
}

void DrawPixelRow(int32_t y, const std::vector<uint32_t>& row) {
  if (row.empty()) return;
  // The record's width has 16 bits, so a longer row is cut at 65535 instead of wrapping to a small
  // width.
  DrawImage32(0, y, TImage32Rec{static_cast<uint16_t>(std::min<size_t>(row.size(), 65535)), 1,
                                row.data()});
}

// Drawn columns of a raster and the source column of each.
std::vector<int32_t> SourceColumns(int32_t columns, double s, int32_t lastSource) {
  // Ten columns at scale 0.5 give 5 drawn columns with the sources 0, 2, 4, 6 and 8. A very narrow
  // raster may give none (5 columns at 0.1), and DrawPixelRow then draws nothing. The limit to
  // lastSource keeps rounding from pointing past the row.
  const int32_t drawn = static_cast<int32_t>(std::trunc(columns * s));
  std::vector<int32_t> source(size_t(std::max(drawn, 0)));
  for (int32_t k = 0; k < drawn; ++k)
    source[size_t(k)] = std::min(static_cast<int32_t>(std::nearbyint(k / s)), lastSource);
  return source;
}

// The rows of a raster preview: calls row(i, sourceRow) for every drawn
// row until a source row reaches the raster's end, row() answers false or
// Esc is confirmed.
template <typename F>
void ForEachDrawnRow(int32_t rows, double s, F row) {
  // The scale must be above 0, since the first step divides 0 by it; the callers return earlier
  // otherwise. With 100 rows at 0.3 the source rows run 0, 3, 7, 10 and so on up to 97 for i = 29;
  // i = 30 gives 100 and ends the loop.
  for (int32_t i = 0;; ++i) {
    const double source = std::nearbyint(i / s);
    if (source >= rows) return;
    if (!row(i, static_cast<int32_t>(source))) return;
    if (PreviewEscape()) return;
  }
}

void DeleteScratch(const std::string& name) {
  const std::string found = ExistingPath(name);
  if (!found.empty()) std::remove(found.c_str());
}

// Reads a row of cells at the offset; the number of whole cells read.
template <typename T>
size_t ReadCells(std::ifstream& in, uint64_t offset, std::vector<T>& cells) {
  // A read that ran past the end leaves the stream in a failed state, in which the next seek would
  // fail too, so the state is cleared first.
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(cells.data()),
          static_cast<std::streamsize>(sizeof(T) * cells.size()));
  // After a short read the cells behind this count still hold the previous row, so callers must
  // compare each column with it.
  return static_cast<size_t>(in.gcount()) / sizeof(T);
}

// All or nothing: a short read answers false, and the contents of data must then not be used.
bool ReadAt(std::ifstream& in, uint64_t offset, void* data, size_t bytes) {
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(static_cast<char*>(data), static_cast<std::streamsize>(bytes));
  return in.gcount() == static_cast<std::streamsize>(bytes);
}

}  // namespace

bool ExtensionIsOneOf(const std::string& path, const std::string& a, const std::string& b,
                      const std::string& c) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  std::string ext;
  // A dot in a folder name does not count: "A.B/FILE" has its last dot before the slash and leaves
  // ext empty.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    ext = path.substr(dot);
  return platform::EqualsIgnoringCase(ext, a) || platform::EqualsIgnoringCase(ext, b) ||
         platform::EqualsIgnoringCase(ext, c);
}

double PreviewRasterScale(int32_t columns, int32_t rows, int32_t w, int32_t h) {
  // 0 tells the caller that there is nothing to draw, and it also keeps the divisions below from
  // dividing by zero.
  if (columns <= 0 || rows <= 0 || w <= 0 || h <= 0) return 0.0;
  // The tighter direction decides, and 1.0 prevents enlarging: 400 x 200 cells in a 100 x 100 box
  // give 0.25, 50 x 20 cells give 1.
  return std::min({double(w) / columns, double(h) / rows, 1.0});
}

// --- 16-bit reliefs ------------------------------------------------------------------

void DrawReliefPreview(const std::string& path, const TButtonRec& box) {
  if (!ExtensionIsOneOf(path, ".ZRL", ".BAK", ".TMR")) return;
  const std::string found = ExistingPath(path);
  if (found.empty()) return;
  std::ifstream in(found, std::ios::binary);
  if (!in.is_open() || FileSizeOf(in) <= 256) return;
  TReliefHeader header{};
  if (!ReadAt(in, 0, &header, sizeof header)) return;
  const int32_t columns = header.Columns, rows = header.Rows;
  const double s = PreviewRasterScale(columns, rows, box.X2 - box.X1, box.Y2 - box.Y1);
  if (s <= 0.0) return;
  THeightColourTable table{};
  // The table is indexed by height above MinHeight and yields palette numbers, so it has to be
  // built before the first row is coloured.
  BuildHeightColourTable(header.MaxHeight, header.MinHeight, table);
  const std::vector<int32_t> source = SourceColumns(columns, s, columns - 1);
  std::vector<int16_t> cells(static_cast<size_t>(columns));
  std::vector<uint32_t> pixels(source.size());
  ForEachDrawnRow(rows, s, [&](int32_t i, int32_t r) {
    // Cells start behind the 128-byte header at 2 bytes each: with 200 columns, row 3 starts at
    // 128 + 1200 = 1328. The 64-bit factors keep large reliefs from overflowing the offset.
    const size_t got = ReadCells(in, 128 + 2 * uint64_t(columns) * uint64_t(r), cells);
    // No whole cell read means the file ends before this row, so the rows after it are not tried.
    if (got == 0) return false;
    for (size_t k = 0; k < source.size(); ++k) {
      const size_t c = size_t(source[k]);
      // Cells below the lowest height (the empty-cell mark among them) and
      // cells the file did not hold are background.
      const int32_t index = c < got ? int32_t(cells[c]) - header.MinHeight : -1;
      pixels[k] = index < 0 || index >= int32_t(table.size()) ? kBackgroundPixel
                                                               : PalettePixel(table[size_t(index)]);
    }
    DrawPixelRow(i, pixels);
    return true;
  });
}

void FramedReliefPreview(const std::string& path, const TButtonRec& box) {
  PumpMessages();
  // DrawReliefPreview sets no viewport of its own, so it has to be in force before the call.
  PreviewBoxViewport viewport(box);
  DrawReliefPreview(path, PreviewBoxViewport::Inner(box));
}

// --- Float reliefs ---------------------------------------------------------------------

void PreviewFloatRelief(const std::string& path, const TButtonRec& box) {
  if (!ExtensionIsOneOf(path, ".ZRS", ".BAK", ".TMR")) return;
  const std::string found = ExistingPath(path);
  if (found.empty()) return;
  std::ifstream in(found, std::ios::binary);
  if (!in.is_open() || FileSizeOf(in) <= 128) return;
  TReliefHeader header{};
  if (!ReadAt(in, 0, &header, sizeof header)) return;
  const int32_t columns = header.Columns, rows = header.Rows;
  const double range = double(header.MaxZ) - header.MinZ;
  // Spreads the heights over LastPaletteIndex - 32 grey steps. With LastPaletteIndex 255 and
  // heights from 0 to 10, the lowest becomes grey 0 and the highest 223. A flat relief or an
  // infinite range gives factor 0 instead of a division by zero.
  const double factor =
      range > 0.0 && std::isfinite(range) ? (int32_t(LastPaletteIndex) - 32) / range : 0.0;
  // The full box is passed in here, so 2 pixels are taken off each direction for the frame.
  const double s = PreviewRasterScale(columns, rows, box.X2 - box.X1 - 2, box.Y2 - box.Y1 - 2);
  if (s <= 0.0) return;
  PumpMessages();
  // Set up only after the header and the scale have passed, so a file rejected earlier leaves the
  // box untouched.
  PreviewBoxViewport viewport(box);
  const std::vector<int32_t> source = SourceColumns(columns, s, columns - 1);
  std::vector<float> cells(static_cast<size_t>(columns));
  std::vector<uint32_t> pixels(source.size());
  ForEachDrawnRow(rows, s, [&](int32_t i, int32_t r) {
    const size_t got = ReadCells(in, 128 + 4 * uint64_t(columns) * uint64_t(r), cells);
    if (got == 0) return false;
    for (size_t k = 0; k < source.size(); ++k) {
      const size_t c = size_t(source[k]);
      // Heights below MinZ are raised to 0 and show as black; -1 marks cells the file did not
      // hold, which the next test turns into background.
      const double v = c < got ? std::nearbyint(std::max(0.0, (cells[c] - header.MinZ) * factor))
                               : -1.0;
      // Heights above the range (and cells that are not numbers) are
      // background rather than an index past the grey table.
      pixels[k] = v >= 0.0 && v <= 255.0 ? GreyPixel(int32_t(v)) : kBackgroundPixel;
    }
    DrawPixelRow(i, pixels);
    return true;
  });
}

// --- Foreign reliefs -------------------------------------------------------------------

void DrawRlfReliefPreview(const std::string& path, const TButtonRec& box) {
  if (!ExtensionIsOneOf(path, ".RLF", ".BAK", "")) return;
  const std::string found = ExistingPath(path);
  if (found.empty()) return;
  std::ifstream in(found, std::ios::binary);
  if (!in.is_open() || FileSizeOf(in) <= 256) return;
  uint8_t header[128];
  if (!ReadAt(in, 0, header, sizeof header)) return;
  // Joins two header bytes, low byte first, since the 16-bit fields here start at odd offsets:
  // 0x34 followed by 0x12 gives 0x1234.
  auto u16 = [&](int at) { return static_cast<uint16_t>(header[at] | header[at + 1] << 8); };
  const int32_t rows = u16(9), columns = u16(11);
  const int32_t low = static_cast<int16_t>(u16(29)), high = static_cast<int16_t>(u16(31));
  // The status note shows the bare name, without folder and without the last extension.
  std::string name = path.substr(path.find_last_of("/\\") == std::string::npos
                                     ? 0
                                     : path.find_last_of("/\\") + 1);
  if (name.rfind('.') != std::string::npos) name.resize(name.rfind('.'));
  ShowStatusNote("LANG Relief " + name);
  const double s = PreviewRasterScale(columns, rows, box.X2 - box.X1 - 2, box.Y2 - box.Y1 - 2);
  if (s <= 0.0) return;
  PumpMessages();
  PreviewBoxViewport viewport(box);
  const double factor = high > low ? (int32_t(LastPaletteIndex) - 32) / double(high - low) : 0.0;
  // Rows are stored with their length rounded up to a multiple of 8 cells: 100 columns take 104
  // cells or 208 bytes. The offset of each row must use this length, or the picture would shear;
  // the scale still uses the real columns.
  const int32_t stored = (columns + 7) / 8 * 8;
  const std::vector<int32_t> source = SourceColumns(columns, s, stored - 1);
  std::vector<int16_t> cells(static_cast<size_t>(stored));
  std::vector<uint32_t> pixels(source.size());
  ForEachDrawnRow(rows, s, [&](int32_t i, int32_t r) {
    const size_t got = ReadCells(in, 128 + 2 * uint64_t(stored) * uint64_t(r), cells);
    if (got == 0) return false;
    for (size_t k = 0; k < source.size(); ++k) {
      const size_t c = size_t(source[k]);
      if (c >= got) {
        pixels[k] = kBackgroundPixel;
        continue;
      }
      // Greys start at 32 and wrap at 256. With low 0, high 100 and LastPaletteIndex 255 the
      // factor is 2.23: cell 100 gives 255, cell 110 gives 277 and wraps to 21, and cell -20 gives
      // -13 and wraps to 243. The extra + 256 is needed because % keeps the sign of a negative
      // number.
      const int64_t g = int64_t(std::nearbyint((int32_t(cells[c]) - low) * factor)) + 32;
      pixels[k] = GreyPixel(int32_t(((g % 256) + 256) % 256));
    }
    DrawPixelRow(i, pixels);
    return true;
  });
}

// --- By extension ----------------------------------------------------------------------

void DrawReliefFilePreview(const std::string& path, const TButtonRec& box) {
  if (ExistingPath(path).empty()) return;
  if (ExtensionIsOneOf(path, ".ZRP", "", "")) {
    // Unpacked into the preview's own file, never into a relief backup.
    const std::string scratch = WorkFolder + kPackedPreviewFile;
    // Removed beforehand as well, so that a failed unpacking cannot show the relief of an earlier
    // preview.
    DeleteScratch(scratch);
    UnpackPackedRelief(path, scratch);
    FramedReliefPreview(scratch, box);
    DeleteScratch(scratch);
  } else if (ExtensionIsOneOf(path, ".ZRL", "", "")) {
    FramedReliefPreview(path, box);
  } else if (ExtensionIsOneOf(path, ".ZRS", "", "")) {
    PreviewFloatRelief(path, box);
  } else if (ExtensionIsOneOf(path, ".RLF", "", "")) {
    DrawRlfReliefPreview(path, box);
  }
}

// --- TIFF ----------------------------------------------------------------------------

void DrawTiffPreview(const std::string& path, const TButtonRec& box) {
  const std::string scratch = WorkFolder + kTiffPreviewFile;
  int16_t status = 0;
  TiffToRelief(path, scratch, 0, status);
  // Only status 0 leads to a drawing; the scratch file is deleted either way.
  if (status == 0) {
    PumpMessages();
    PreviewBoxViewport viewport(box);
    DrawReliefPreview(scratch, PreviewBoxViewport::Inner(box));
  }
  DeleteScratch(scratch);
}

// --- STL -------------------------------------------------------------------------------

void DrawStlPreview(const std::string& path, const TButtonRec& box, int16_t fillColour,
                    bool sizeLabel) {
  const std::string found = ExistingPath(path);
  if (found.empty()) return;
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(found, ec);
  if (ec) return;
  // A file at or above the limit is not converted at all; the box is filled and gets a text
  // instead.
  if (size >= uintmax_t(kStlPreviewLimit)) {
    SetFillStyle(1, fillColour);
    DrawFilledRect(0, 0, box.X2 - box.X1, box.Y2 - box.Y1);
    SetColor(kPreviewLabelColour);
    SetTransparentText(true);
    OutTextXY(8, 1, GetText(9920, -39));
    ResetWriteMode();
    return;
  }
  // The facets and the relief go to the preview's own files: the current
  // relief and the facet work file stay as they are.
  const std::string facets = WorkFolder + kStlFacetPreviewFile;
  const std::string relief = WorkFolder + kStlReliefPreviewFile;
  TBox3DRec extents{};
  std::string status;
  // The conversion reports through the global ReliefState. Its result is read first and the old
  // value is then put back, so a preview does not change the state the rest of the program sees.
  const int16_t stateBefore = ReliefState;
  ConvertStlFile(path, facets, extents, 255, status);
  const bool read = ReliefState == 0;
  ReliefState = stateBefore;
  // A relief left from an earlier preview must be gone before the hook runs; if the hook writes
  // none, the preview then finds no file and draws nothing.
  DeleteScratch(relief);
  if (read && FacetToReliefHook) {
    FacetToReliefHook(extents, facets, relief);
    FramedReliefPreview(relief, box);
  }
  DeleteScratch(relief);
  DeleteScratch(facets);
  // Written after the relief, so that its rows do not paint over the label. Extents whose maximum
  // lies below their minimum get no label.
  if (read && sizeLabel && extents.Max.X >= extents.Min.X) {
    SetColor(1);
    SetTransparentText(true);
    OutTextArialSized(box.X1 + 6, box.Y2 - 12,
                      PreviewSizeText(extents.Max.X - extents.Min.X, extents.Max.Y - extents.Min.Y),
                      4, 12);
    ResetWriteMode();
  }
}

void FramedStlPreview(const std::string& path, const TButtonRec& box) {
  PumpMessages();
  PreviewBoxViewport viewport(box);
  // The box inside the frame, in the coordinates of the new viewport.
  TButtonRec inner;
  // The coordinates are relative to the frame's viewport, so the box position drops out and only
  // its size remains: a box from 200 to 300 gives X2 = 99.
  inner.X2 = static_cast<int16_t>(box.X2 - box.X1 - 1);
  inner.Y2 = static_cast<int16_t>(box.Y2 - box.Y1 - 1);
  DrawStlPreview(path, inner, kTilePreviewFill, true);
}

// --- PCX -------------------------------------------------------------------------------

void DrawPcxPreview(const std::string& path, const TButtonRec& box) {
  const std::string found = ExistingPath(path);
  if (found.empty()) return;
  std::ifstream in(found, std::ios::binary);
  uint8_t header[128];
  if (!in.is_open() || !ReadAt(in, 0, header, sizeof header)) return;
  auto u16 = [&](int at) { return int32_t(header[at] | header[at + 1] << 8); };
  // Only pictures with a single colour plane are shown, because the loop below takes each decoded
  // line as one complete row.
  if (header[65] != 1) return;
  const int32_t bits = header[3];
  // Both corners belong to the picture, hence the + 1: columns 0 to 639 make a width of 640.
  int32_t width = u16(8) - u16(4) + 1;
  const int32_t height = u16(10) - u16(6) + 1;
  const int32_t bytesPerLine = u16(66);
  if (width <= 0 || height <= 0 || bytesPerLine <= 0) return;
  // Depths below 8 bits are widened to whole bytes: 13 pixels become 16 at 1 bit and 14 at 4 bits.
  // Depths other than 1, 4 and 8 are not drawn.
  if (bits == 1)
    width = (width + 7) / 8 * 8;
  else if (bits == 4)
    width = (width + 1) / 2 * 2;
  else if (bits != 8)
    return;
  const double s = PreviewRasterScale(width, height, box.X2 - box.X1 - 2, box.Y2 - box.Y1 - 2);
  if (s <= 0.0) return;
  const std::vector<int32_t> source = SourceColumns(width, s, width - 1);
  std::vector<uint8_t> line(static_cast<size_t>(bytesPerLine));
  std::vector<int32_t> values(size_t(width), 0);
  std::vector<uint32_t> pixels(source.size());
  // Run-length data, read in pieces of 2048 bytes; a run may reach into the
  // next row.
  std::vector<uint8_t> piece(2048);
  size_t at = 0, have = 0;
  // Hands out one byte and refills the piece when it is used up; at and have both start at 0, so
  // the first call reads. It answers false once the file gives no more bytes, which ends the
  // preview with the rows drawn so far.
  auto next = [&](uint8_t& b) {
    if (at == have) {
      in.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
      have = static_cast<size_t>(in.gcount());
      at = 0;
      if (have == 0) return false;
    }
    b = piece[at++];
    return true;
  };
  in.clear();
  in.seekg(128);
  // Run and value live outside the row loop, so what is left of a run at the end of one line
  // continues in the next.
  int32_t run = 0;
  uint8_t runValue = 0;
  int32_t counter = 0;
  for (int32_t r = 0; r < height; ++r) {
    for (int32_t i = 0; i < bytesPerLine; ++i) {
      if (run == 0) {
        uint8_t b = 0;
        if (!next(b)) return;
        // A byte from 192 up carries a count in its low six bits: 197 repeats the following byte 5
        // times. A smaller byte stands for itself once.
        if (b >= 192) {
          run = b & 63;
          if (!next(runValue)) return;
        } else {
          run = 1;
          runValue = b;
        }
        if (run == 0) {  // a run of none: the byte behind it is used up
          // Undoes the loop's increment, so the same place in the line is filled by the next code.
          --i;
          continue;
        }
      }
      line[size_t(i)] = runValue;
      --run;
    }
    for (int32_t x = 0; x < width; ++x) {
      int32_t v = 0;
      if (bits == 1) {
        const int32_t byte = x / 8;
        // The leftmost pixel is the highest bit: x = 10 is found in byte 1, shifted right by 5.
        // Pixels beyond the stored line count as 0, since width may exceed what bytesPerLine
        // holds.
        v = byte < bytesPerLine ? (line[size_t(byte)] >> (7 - x % 8)) & 1 : 0;
        v *= 255;
      } else if (bits == 4) {
        const int32_t byte = x / 2;
        // The left pixel of a pair sits in the upper half of the byte: x = 5 takes the lower half
        // of byte 2.
        v = byte < bytesPerLine ? (x % 2 == 0 ? line[size_t(byte)] >> 4 : line[size_t(byte)] & 15)
                                : 0;
      } else {
        v = x < bytesPerLine ? line[size_t(x)] : 0;
      }
      values[size_t(x)] = v;
    }
    if (counter <= r * s) {
      for (size_t k = 0; k < source.size(); ++k) pixels[k] = GreyPixel(values[size_t(source[k])]);
      DrawPixelRow(counter, pixels);
      ++counter;
    }
    if (r % 16 == 15 && PreviewEscape()) return;
  }
}

void FramedPcxPreview(const std::string& path, const TButtonRec& box) {
  PumpMessages();
  PreviewBoxViewport viewport(box);
  DrawPcxPreview(path, PreviewBoxViewport::Inner(box));
}

// --- BMP, GIF, JPEG ----------------------------------------------------------------------

void DrawPicturePreview(const std::string& path, uint8_t kind, const TButtonRec& box) {
  if (ExistingPath(path).empty()) return;
  int32_t width = 0, height = 0;
  TRasterRows rows;
  if (kind == 0)
    LoadBmpGreyRaster(path, 0, width, rows, height);
  else if (kind == 1)
    LoadGifGreyRaster(path, 0, width, rows, height);
  else if (kind == 2)
    LoadJpegGreyRaster(path, 0, width, rows, height);
  // A kind other than 0, 1 or 2 calls no loader and leaves the sizes at 0, so it ends here like a
  // picture without usable rows.
  if (width <= 0 || height <= 0 || rows.size() < size_t(height)) {
    FreeGreyRaster(width, height, rows);
    return;
  }
  const double s = PreviewRasterScale(width, height, box.X2 - box.X1 - 2, box.Y2 - box.Y1 - 2);
  if (s > 0.0) {
    const std::vector<int32_t> source = SourceColumns(width, s, width - 1);
    std::vector<uint32_t> pixels(source.size());
    // The count starts at 1, unlike in the PCX preview: at scale 0.5 source row 2 goes to drawn
    // row 1 and source row 4 to row 2.
    int32_t counter = 1;
    for (int32_t r = 0; r < height; ++r) {
      if (counter <= r * s) {
        const std::vector<int16_t>& row = rows[size_t(r)];
        for (size_t k = 0; k < source.size(); ++k) {
          const size_t c = size_t(source[k]);
          // A row may be shorter than the width; the missing pixels become background.
          pixels[k] = c < row.size() ? GreyPixel(row[c]) : kBackgroundPixel;
        }
        DrawPixelRow(counter, pixels);
        ++counter;
      }
      // Leaves the loop instead of returning, so that the raster is still freed below.
      if (PreviewEscape()) break;
    }
  }
  FreeGreyRaster(width, height, rows);
}

void FramedPicturePreview(const std::string& path, uint8_t kind, const TButtonRec& box) {
  PumpMessages();
  PreviewBoxViewport viewport(box);
  DrawPicturePreview(path, kind, PreviewBoxViewport::Inner(box));
}

}  // namespace zarn
