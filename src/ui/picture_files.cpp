#include "ui/picture_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "platform/canvas.h"
#include "platform/files.h"

namespace zarn {

namespace {

int16_t I16(int32_t v) { return int16_t(v); }

uint16_t U16(const uint8_t* b) { return uint16_t(b[0] | (b[1] << 8)); }
uint32_t U32(const uint8_t* b) {
  return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

// A screen pixel of DrawImage32: blue, green, red, unused.
uint32_t PixelOf(const platform::PaletteEntry& e) {
  return uint32_t(e.blue) | (uint32_t(e.green) << 8) | (uint32_t(e.red) << 16);
}

TPicturePalette GreyRamp() {
  TPicturePalette p{};
  for (int i = 0; i < 256; ++i) p[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
  return p;
}

void NoRaster(int32_t& width, int32_t& height, TRasterRows& rows) {
  width = 0;
  height = 0;
  rows.clear();
}

// Rows of width cells; false when the memory is not there.
bool AllocateRows(TRasterRows& rows, int32_t width, int32_t height) {
  try {
    rows.assign(size_t(height), std::vector<int16_t>(size_t(width), 0));
    return true;
  } catch (const std::bad_alloc&) {
    rows.clear();
    return false;
  }
}

// Reads and decodes a picture file; a failure is logged with its reason.
using Decoder = bool (*)(std::span<const uint8_t>, TDecodedPicture&, std::string&);
bool DecodeFile(const std::string& name, Decoder decode, TDecodedPicture& picture) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (ReadPictureFile(name, bytes, why) && decode(bytes, picture, why)) return true;
  AppendLogLine(0, "ZImage . Datei " + name + " nicht lesbar: " + why);
  return false;
}

void LoadGrey(const std::string& name, Decoder decode, int16_t mode, int32_t& width,
              TRasterRows& rows, int32_t& height) {
  NoRaster(width, height, rows);
  TDecodedPicture picture;
  if (DecodeFile(name, decode, picture)) BitmapToGreyRaster(picture, mode, width, rows, height);
}

void LoadIndexed(const std::string& name, Decoder decode, int32_t& width, int32_t& height,
                 TPicturePalette& palette, TRasterRows& rows) {
  NoRaster(width, height, rows);
  TDecodedPicture picture;
  if (DecodeFile(name, decode, picture)) {
    BitmapToIndexedRaster(picture, width, height, palette, rows);
  }
}

}  // namespace

// --- Rasters -----------------------------------------------------------------------------

int16_t GreyOfPixel(uint8_t blue, uint8_t green, uint8_t red) {
  // Exactly in hundredths, so that halves go to the even neighbour.
  const int32_t v = GreyOfPixelFine(blue, green, red);
  int32_t q = v / 100;
  const int32_t r = v % 100;
  if (r > 50 || (r == 50 && (q & 1) != 0)) ++q;
  return I16(q);
}

int16_t GreyOfPixelFine(uint8_t blue, uint8_t green, uint8_t red) {
  return I16(11 * blue + 59 * green + 30 * red);
}

void BitmapToGreyRaster(const TDecodedPicture& p, int16_t mode, int32_t& width, TRasterRows& rows,
                        int32_t& height) {
  NoRaster(width, height, rows);
  if (p.Empty()) return;
  if (p.Format == TPixelFormat::Bits32) {
    PendingErrorCode = kErrPictureFormat;
    return;
  }
  // Grey of each palette entry, by the normal formula; 1 bit ignores the palette.
  int16_t table[256];
  for (int i = 0; i < 256; ++i) {
    const platform::PaletteEntry& e = p.Palette[size_t(i)];
    table[i] = GreyOfPixel(e.blue, e.green, e.red);
  }
  if (p.Format == TPixelFormat::Bits1) {
    table[0] = 0;
    table[1] = 255;
  }
  if (!AllocateRows(rows, p.Width, p.Height)) return;
  const size_t w = size_t(p.Width);
  for (size_t y = 0; y < size_t(p.Height); ++y) {
    std::vector<int16_t>& row = rows[y];
    if (p.Indexed()) {
      const uint8_t* in = p.Indices.data() + y * w;
      for (size_t x = 0; x < w; ++x) row[x] = table[in[x]];
    } else {
      const uint8_t* in = p.Bgr.data() + y * w * 3;
      for (size_t x = 0; x < w; ++x, in += 3) {
        row[x] = mode == 1 ? GreyOfPixelFine(in[0], in[1], in[2]) : GreyOfPixel(in[0], in[1], in[2]);
      }
    }
  }
  width = p.Width;
  height = p.Height;
}

void BitmapToIndexedRaster(const TDecodedPicture& p, int32_t& width, int32_t& height,
                           TPicturePalette& palette, TRasterRows& rows) {
  NoRaster(width, height, rows);
  if (p.Empty()) return;
  const bool known = p.Format == TPixelFormat::Bits1 || p.Format == TPixelFormat::Bits8 ||
                     p.Format == TPixelFormat::Bits24 || p.Format == TPixelFormat::Bits32;
  if (!known) return;
  if (!AllocateRows(rows, p.Width, p.Height)) return;
  if (p.Format == TPixelFormat::Bits8) palette = p.Palette;
  const size_t w = size_t(p.Width);
  for (size_t y = 0; y < size_t(p.Height); ++y) {
    std::vector<int16_t>& row = rows[y];
    if (p.Indexed()) {
      const uint8_t* in = p.Indices.data() + y * w;
      const bool bits1 = p.Format == TPixelFormat::Bits1;
      for (size_t x = 0; x < w; ++x) row[x] = bits1 ? (in[x] != 0 ? 255 : 0) : in[x];
    } else {
      const uint8_t* in = p.Bgr.data() + y * w * 3;
      for (size_t x = 0; x < w; ++x, in += 3) row[x] = GreyOfPixel(in[0], in[1], in[2]);
    }
  }
  width = p.Width;
  height = p.Height;
}

void LoadBmpGreyRaster(const std::string& name, int16_t mode, int32_t& width, TRasterRows& rows,
                       int32_t& height) {
  LoadGrey(name, DecodeBmp, mode, width, rows, height);
}

void LoadGifGreyRaster(const std::string& name, int16_t mode, int32_t& width, TRasterRows& rows,
                       int32_t& height) {
  LoadGrey(name, DecodeGif, mode, width, rows, height);
}

void LoadJpegGreyRaster(const std::string& name, int16_t mode, int32_t& width, TRasterRows& rows,
                        int32_t& height) {
  LoadGrey(name, DecodeJpeg, mode, width, rows, height);
}

void LoadBmpIndexedRaster(const std::string& name, int32_t& width, int32_t& height,
                          TPicturePalette& palette, TRasterRows& rows) {
  LoadIndexed(name, DecodeBmp, width, height, palette, rows);
}

void LoadGifIndexedRaster(const std::string& name, int32_t& width, int32_t& height,
                          TPicturePalette& palette, TRasterRows& rows) {
  LoadIndexed(name, DecodeGif, width, height, palette, rows);
}

void FreeGreyRaster(int32_t, int32_t, TRasterRows& rows) {
  rows.clear();
  rows.shrink_to_fit();
}

void ConvertGifToBmp(const std::string& gifName, const std::string& bmpName) {
  TDecodedPicture picture;
  if (!DecodeFile(gifName, DecodeGif, picture)) return;
  const std::vector<uint8_t> image = EncodeBmp8(picture);
  if (image.empty()) return;
  TFileVar f;
  Assign(f, bmpName);
  Rewrite(f, 1);
  if (!f.IsOpen()) return;
  uint32_t written = 0;
  BlockWrL(f, image.data(), uint32_t(image.size()), written);
  Close(f);
}

uint32_t PaletteEntryColour(const TPicturePalette& palette, int32_t index) {
  if (index < 0 || index > 255) return 0;
  const platform::PaletteEntry& e = palette[size_t(index)];
  return uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
}

// --- Picture archives --------------------------------------------------------------------

void UpperCaseString(std::string& s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
}

int32_t ExtractArchiveMember(const std::string& archiveName, const std::string& memberName,
                             const std::string& destinationName) {
  constexpr int64_t kHeader = 11;
  constexpr int64_t kEntry = 44;
  constexpr uint16_t kPiece = 65535;
  std::string wanted = memberName;
  UpperCaseString(wanted);
  // A picture archive that is not installed holds no member: the picture is
  // left out, which is no file error worth a message box.
  if (!IsFilePresent(archiveName)) return 0;

  TFileVar archive;
  Assign(archive, archiveName);
  Reset(archive, 1, 0);
  int64_t count = -1;
  int64_t found = -1;
  int64_t start = 0, end = 0;
  uint8_t entry[kEntry];
  uint16_t got = 0;
  int64_t size = 0;
  if (archive.IsOpen()) {
    size = FileSize64(archive);
    uint8_t header[kHeader];
    if (BlockRead(archive, header, uint16_t(kHeader), got) == kHeader) count = int32_t(U32(header + 7));
    // The count is held to the entries the file can hold.
    count = std::min<int64_t>(count, (size - kHeader) / kEntry - 1);
    // Entry 0 up to the closing entry, until one's name is the member's.
    for (int64_t k = 0; k <= count; ++k) {
      if (BlockRead(archive, entry, uint16_t(kEntry), got) != kEntry) break;
      const uint8_t length = entry[0];
      if (length <= 39 && wanted.size() == length &&
          std::memcmp(entry + 1, wanted.data(), length) == 0) {
        found = k;
        start = int32_t(U32(entry + 40));
        // The next entry's offset ends the member; the closing entry ends the last one.
        end = BlockRead(archive, entry, uint16_t(kEntry), got) == kEntry ? int32_t(U32(entry + 40))
                                                                          : start;
        break;
      }
    }
  }

  TFileVar destination;
  Assign(destination, destinationName);
  Rewrite(destination, 1);
  // A member must lie inside the file, its end not before its start.
  const int64_t base = kHeader + kEntry * count;
  if (found >= 0 && (start < 0 || end < start || base + end > size)) found = -1;
  if (found >= 0 && destination.IsOpen()) {
    const int64_t position = base + start;
    if (end > start && position >= 0 && position <= INT32_MAX) {
      Seek(archive, int32_t(position));
      std::vector<uint8_t> buffer(kPiece);
      int64_t remaining = end - start;
      while (remaining > 0) {
        const uint16_t piece = uint16_t(std::min<int64_t>(remaining, kPiece));
        BlockRead(archive, buffer.data(), piece, got);
        uint16_t written = 0;
        if (got > 0) BlockWrite(destination, buffer.data(), got, written);
        remaining -= got;
        if (got < piece) break;
      }
    }
  }
  if (destination.IsOpen()) Close(destination);
  if (archive.IsOpen()) Close(archive);
  return found >= 0 ? 1 : 0;
}

// --- Display -------------------------------------------------------------------------------

std::string FileExtension(const std::string& name) {
  const size_t slash = name.find_last_of("/\\:");
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return name.substr(dot);
}

std::string UpperExtension(const std::string& name) {
  std::string ext = FileExtension(name);
  UpperCaseString(ext);
  return ext;
}

float PictureFitScale(const TButtonRec& box, int16_t margin, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return 0.0f;
  const double across = double(int32_t(box.X2) - box.X1 - 2 * int32_t(margin)) / double(width);
  const double down = double(int32_t(box.Y2) - box.Y1 - 2 * int32_t(margin)) / double(height);
  const float s = float(std::min(across, down));
  return std::isfinite(s) && s > 0.0f ? s : 0.0f;
}

void DrawPictureFile(const std::string& name, const TButtonRec& box, int16_t margin) {
  if (!IsFilePresent(name)) {
    AppendLogLine(0, "ZImage . Datei " + name + " nicht gefunden!");
    return;
  }
  const std::string ext = UpperExtension(name);
  // Pictures without a palette of their own (JPEG, and the grey values of
  // true-colour and 1-bit BMPs) are shown through the grey ramp.
  TPicturePalette palette = GreyRamp();
  TRasterRows rows;
  int32_t width = 0, height = 0;
  if (ext == ".BMP") {
    LoadBmpIndexedRaster(name, width, height, palette, rows);
  } else if (ext == ".GIF") {
    LoadGifIndexedRaster(name, width, height, palette, rows);
  } else if (ext == ".JPG" || ext == ".JPEG") {
    LoadJpegGreyRaster(name, 0, width, rows, height);
  } else {
    return;
  }
  if (width == 0 || height == 0) return;
  const float s = PictureFitScale(box, margin, width, height);
  if (s <= 0.0f) {
    FreeGreyRaster(width, height, rows);
    return;
  }
  // Rows wider than a device image can be are cut; they lie far off the screen.
  const int32_t n = int32_t(std::min(std::trunc(double(width) * s), 65534.0));
  std::vector<int32_t> column(size_t(n) + 2);
  for (int32_t k = 0; k <= n + 1; ++k) {
    column[size_t(k)] = std::min(int32_t(std::nearbyint(double(k) / s)), width - 1);
  }
  uint32_t colour[256];
  for (int i = 0; i < 256; ++i) colour[i] = PixelOf(palette[size_t(i)]);
  std::vector<uint32_t> line(size_t(n) + 1);
  const TImage32Rec image{uint16_t(n + 1), 1, line.data()};

  // A box reaching past the clip its caller draws with (the full viewport
  // leaves out the window's last column and row, which frame it) is cut
  // there: what is drawn outside it would stay when the caller draws its
  // area again.
  const platform::Rect callerClip = CurrentCanvas().ClipRect();
  SetViewPort(box.X1 + margin, box.Y1 + margin, box.X2 - margin, box.Y2 - margin);
  const platform::Point origin = CurrentCanvas().Origin();
  CurrentCanvas().IntersectClip(platform::Rect{callerClip.left - origin.x,
                                               callerClip.top - origin.y,
                                               callerClip.right - origin.x,
                                               callerClip.bottom - origin.y});
  // Source row i covers the screen rows from round(i s) up to round((i + 1) s)
  // - 1: enlarged rows repeat, reduced ones that cover no row are skipped.
  // The first source row lands on screen row 0, so no row of the picture is
  // lost and the picture starts at the inner box's top.
  int32_t y = 0;
  for (int32_t i = 0; i < height && ViewInterrupt == 0; ++i) {
    const int32_t end = int32_t(std::nearbyint(double(i + 1) * s));
    if (end <= y) continue;
    const std::vector<int16_t>& row = rows[size_t(i)];
    for (int32_t k = 0; k <= n; ++k) {
      line[size_t(k)] = colour[std::clamp<int32_t>(row[size_t(column[size_t(k)])], 0, 255)];
    }
    for (; y < end; ++y) DrawImage32(0, y, image);
  }
  SetFullViewPort();
  FreeGreyRaster(width, height, rows);
}

void ShowIndexedBmp(const std::string& name, int16_t keyMode, int16_t x, float fade, int16_t y,
                    int16_t width, int16_t height) {
  constexpr size_t kHead = 1078;  // file header, information header, 256 palette entries
  const std::string path = platform::FindFileCaseInsensitive(platform::ToHostPath(name));
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return;
  std::ifstream in(path, std::ios::binary);
  uint8_t head[kHead];
  if (!in.read(reinterpret_cast<char*>(head), kHead)) return;
  const int32_t storedWidth = int32_t(U32(head + 18));
  const int32_t storedHeight = int32_t(U32(head + 22));
  if (head[0] != 'B' || head[1] != 'M' || U16(head + 26) != 1 || U16(head + 28) != 8 ||
      U32(head + 30) != 0 || storedWidth >= 8192) {
    return;
  }
  const int64_t dataOffset = U32(head + 10);
  const int32_t rowLength = storedWidth <= 0 ? 0 : (storedWidth + 3) / 4 * 4;
  const int32_t drawnWidth = std::min<int32_t>(width, rowLength);
  const int32_t drawnHeight = std::min<int32_t>(height, storedHeight);
  if (drawnWidth <= 0 || drawnHeight <= 0) return;

  const bool transparent = keyMode == 256;
  // Fading pales the colours towards white: c / F + 255 - 256 / F.
  uint8_t channel[256];
  const bool fading = transparent && fade != 1.0f && std::isfinite(fade) && fade > 0.0f;
  for (int c = 0; c < 256; ++c) {
    const double v = fading ? std::nearbyint(double(c) / fade + 255.0 - 256.0 / fade) : c;
    channel[c] = uint8_t(std::clamp(v, 0.0, 255.0));
  }
  uint32_t colour[256];
  for (int i = 0; i < 256; ++i) {
    const uint8_t* e = head + 54 + 4 * i;  // blue, green, red, unused
    colour[i] = uint32_t(channel[e[0]]) | (uint32_t(channel[e[1]]) << 8) |
                (uint32_t(channel[e[2]]) << 16);
  }

  std::vector<uint8_t> row(static_cast<size_t>(drawnWidth));
  std::vector<uint32_t> pixels(static_cast<size_t>(drawnWidth));
  // Stored row `stored` into `row`; false when the file does not hold it.
  auto readRow = [&](int64_t stored) {
    in.clear();
    in.seekg(std::streamoff(dataOffset + int64_t(rowLength) * stored));
    return bool(in.read(reinterpret_cast<char*>(row.data()), std::streamsize(row.size())));
  };
  int32_t key = -1;
  if (transparent) {
    // The key is the top-left pixel: the first byte of the last stored row.
    if (!readRow(int64_t(storedHeight) - 1)) return;
    key = row[0];
  }
  // Rows 0 to drawnHeight - 1, the top row of the picture (stored last)
  // first; rows the file lacks are left out.
  for (int32_t r = 0; r < drawnHeight; ++r) {
    const int64_t stored = int64_t(storedHeight) - 1 - r;
    if (stored < 0) break;
    if (!readRow(stored)) continue;
    if (!transparent) {
      for (int32_t i = 0; i < drawnWidth; ++i) pixels[size_t(i)] = colour[row[size_t(i)]];
      DrawImage32(x, y + r, TImage32Rec{uint16_t(drawnWidth), 1, pixels.data()});
      continue;
    }
    // Each run of pixels that are not the key colour; key pixels stay untouched.
    for (int32_t i = 0; i < drawnWidth;) {
      if (row[size_t(i)] == key) {
        ++i;
        continue;
      }
      const int32_t runStart = i;
      while (i < drawnWidth && row[size_t(i)] != key) {
        pixels[size_t(i - runStart)] = colour[row[size_t(i)]];
        ++i;
      }
      DrawImage32(x + runStart, y + r, TImage32Rec{uint16_t(i - runStart), 1, pixels.data()});
    }
  }
}

void ShowArchivePicture(const std::string& archiveName, const std::string& memberName, int16_t x,
                        int16_t y, int16_t width, int16_t height, int16_t, float fade) {
  const std::string extracted = kExtractTempName + FileExtension(memberName);
  const bool found = ExtractArchiveMember(archiveName, memberName, extracted) == 1;
  if (found && IsFilePresent(extracted)) {
    if (UpperExtension(extracted) == ".GIF") {
      ConvertGifToBmp(extracted, kConvertedTempName);
    } else {
      // Other members are shown as they are: an 8-bit BMP member is drawn,
      // anything else is ignored by the display.
      ShowIndexedBmp(extracted, 256, x, fade, y, width, height);
    }
  }
  // The extraction leaves an (empty) file even for a member it did not find.
  DeleteFileIfPresent(extracted);
  ShowIndexedBmp(kConvertedTempName, 256, x, fade, y, width, height);
  DeleteFileIfPresent(kConvertedTempName);
}

void ShowCornerArchivePicture(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                              const std::string& memberName, int16_t unused, float fade,
                              int16_t width, int16_t height, int16_t margin) {
  const int32_t inset = margin >= 0 ? margin + 15 : 6;
  const int32_t fitMargin = margin >= 0 ? 31 : 6;
  const int32_t bottomInset = margin >= 0 ? 15 : 6;
  if (int32_t(x2) - x1 - 2 * inset > width && int32_t(y2) - y1 - 2 * fitMargin > height) {
    ShowArchivePicture(kProgramPictureArchive, memberName, I16(x2 - width - inset),
                       I16(y2 - height - bottomInset), width, height, unused, fade);
  }
}

void DrawLogo(int16_t x1, int16_t y1, int16_t x2, int16_t y2, float fade) {
  if (ProductLine == 13) {
    ShowCornerArchivePicture(x1, y1, x2, y2, kWideLogoMember, 0, fade, 185, 44, 0);
  } else {
    ShowCornerArchivePicture(x1, y1, x2, y2, kLogoMember, 0, fade, 97, 60, -1);
  }
}

void ShowArchivePictureInBox(const std::string& archiveName, const std::string& memberName,
                             int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t margin) {
  const std::string target = kBoxTempName + FileExtension(memberName);
  if (ExtractArchiveMember(archiveName, memberName, target) == 1 && IsFilePresent(target)) {
    TButtonRec box;
    box.X1 = x1;
    box.Y1 = y1;
    box.X2 = x2;
    box.Y2 = y2;
    DrawPictureFile(target, box, margin);
  }
  DeleteFileIfPresent(target);
}

void ShowArchivePictureInRect(const std::string& archiveName, const std::string& memberName,
                              int16_t x, int16_t y, int16_t width, int16_t height) {
  ShowArchivePictureInBox(archiveName, memberName, x, y, I16(x + width), I16(y + height), 0);
}

void DrawDialogPicture(const std::string& name, int16_t x, int16_t y, int16_t width,
                       int16_t height, int16_t keyMode) {
  const std::string last4 = name.size() >= 4 ? name.substr(name.size() - 4) : name;
  if (last4 == ".hpx" || last4 == ".BMP") {
    ShowIndexedBmp(name, keyMode, x, 1.0f, y, width, height);
  } else if (last4 == ".GIF" || last4 == ".JPG") {
    ShowArchivePictureInRect(kPictureArchive, name, x, y, width, height);
  } else {
    DrawBitmapResource(x, y, width, height, name, platform::kRop3SrcCopy);
  }
}

void DeleteFileIfPresent(const std::string& name) {
  if (!IsFilePresent(name)) return;
  TFileVar f;
  Assign(f, name);
  Erase(f);
}

}  // namespace zarn
