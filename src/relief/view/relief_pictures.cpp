/*
 * Exports the current relief as an 8-bit grey PCX, BMP or JPG picture, and a part of the screen as
 * a BMP. Each command asks for a name, does nothing if it stays empty, and passes a writer to
 * WriteThroughTemporary, which supplies the path to write to and receives the writer's success.
 * The relief writers share OpenRelief, a grey table built once per picture and GreyRow; the two
 * BMP writers share BuildBmpHeader and its row padding. JPG output goes through an intermediate
 * BMP and a replaceable conversion routine.
 */
#include "relief/view/relief_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/platform_helpers.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "platform/files.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_header.h"
#include "ui/drawing_frame.h"
#include "ui/info_panel.h"
#include "ui/picture_menus.h"
#include "ui/progress_bar.h"
#include "ui/screen_palette.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kPictureFolderSection = 10;
constexpr uint8_t kPcxFileKind = 7;
constexpr uint8_t kPlainFileKind = 0;
constexpr uint8_t kSaveMode = 1;
constexpr int16_t kJpegQuality = 90;
constexpr size_t kPcxHeadBytes = 128;
constexpr size_t kBmpHeadBytes = 1078;
constexpr uint8_t kPcxPaletteMark = 12;
// 300 dots per inch.
constexpr float kScreenCell = 0.08466667f;
constexpr int16_t kTextScreenTitle = 3342;
constexpr int16_t kTextWorkArea = 3343;
constexpr int16_t kTextGraphicsArea = 3344;

// Low byte first, as both picture formats store numbers; bits above the sixteenth are dropped. 300
// becomes 44, 1.
void Put16(uint8_t* b, uint32_t v) {
  b[0] = uint8_t(v & 255);
  b[1] = uint8_t((v >> 8) & 255);
}
void Put32(uint8_t* b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b + 2, v >> 16);
}

// BMP rows occupy a multiple of four bytes: a width of 5 takes 8.
uint32_t PaddedRowLength(int32_t width) { return (uint32_t(width) + 3) / 4 * 4; }

// A cell size of 0 makes the resolution quotient infinite; such values and those too large for the
// integer become 0 instead of an undefined conversion.
int32_t RoundInt(double v) {
  return std::isfinite(v) && std::fabs(v) < 2e9 ? int32_t(std::nearbyint(v)) : 0;
}

// The 1078-byte head of an 8-bit BMP; the palette is left to the caller.
void BuildBmpHeader(std::array<uint8_t, kBmpHeadBytes>& b, int32_t width, int32_t height,
                    float cellX, float cellY) {
  // Clears the palette too, so callers must fill bytes 54 to 1077 after this call and not before.
  b.fill(0);
  const uint32_t image = PaddedRowLength(width) * uint32_t(height);
  // 19778 is 77 x 256 + 66, which puts the letters BM at the start of the file.
  Put16(&b[0], 19778);
  Put32(&b[2], uint32_t(kBmpHeadBytes) + image);
  Put32(&b[10], uint32_t(kBmpHeadBytes));
  Put32(&b[14], 40);
  Put32(&b[18], uint32_t(width));
  // A positive height means the bottom row is stored first, so both writers supply their rows from
  // the bottom up.
  Put32(&b[22], uint32_t(height));
  Put16(&b[26], 1);
  Put16(&b[28], 8);
  Put32(&b[34], image);
  // Cell sizes are in mm and BMP wants pixels per metre: 0.1 mm gives 10000.
  Put32(&b[38], uint32_t(RoundInt(1000.0 / cellX)));
  Put32(&b[42], uint32_t(RoundInt(1000.0 / cellY)));
  Put32(&b[46], 256);
}

// A 16-bit relief opened with its repaired header; false (closed) when it
// cannot be read.
bool OpenRelief(const std::string& name, TFileVar& in, TReliefHeader& h) {
  if (!OpenByteFile(in, name, 0)) return false;
  // After this read the file stands at the first cell of row 0, which WritePcxInto needs because
  // it reads on without seeking. Reliefs flagged as float are refused, as their cells are not
  // 16-bit integers.
  if (!ReadExactly(in, &h, sizeof h) || h.Flag == kFloatReliefFlag) {
    Close(in);
    return false;
  }
  CheckReliefHeader(h);
  return h.Rows >= 1 && h.Columns >= 1;
}

// The grey value of every possible cell, worked out once per picture: a
// division per cell took most of the time of a large relief. Empty cells
// and a flat relief give 0.
using TGreyTable = std::array<uint8_t, 65536>;
void BuildGreyTable(const TReliefHeader& h, TGreyTable& table) {
  const int32_t low = h.MinHeight, range = int32_t(h.MaxHeight) - low;
  // The counter is wider than a cell because a 16-bit one could never pass 32767 and end the loop.
  for (int32_t v = -32768; v <= 32767; ++v) {
    // Scales the relief's range to 0 to 255, cutting off fractions: between -100 and 100 a cell of
    // 0 gives 100 x 255 / 200 = 127.
    const int32_t g = range != 0 && v != kEmptyReliefCell ? (v - low) * 255 / range : 0;
    table[size_t(uint16_t(int16_t(v)))] = uint8_t(g & 255);
  }
}

// Writes exactly cells.size() bytes and leaves the rest of out alone, so the extra PCX column and
// the BMP padding keep the 0 they were created with.
void GreyRow(const std::vector<int16_t>& cells, const TGreyTable& table, uint8_t* out) {
  for (size_t c = 0; c < cells.size(); ++c) out[c] = table[size_t(uint16_t(cells[c]))];
}

// The chosen folder is remembered only when a name came back; an empty name tells the callers that
// nothing was chosen.
bool ChooseFolderName(std::string& name, const char* ext, uint8_t kind, uint8_t mode) {
  name.clear();
  ReliefFileRoutines().SelectFileName(ReadFolderSection(kPictureFolderSection), ext, kind, mode,
                                      name);
  if (name.empty()) return false;
  StoreFolderSection(kPictureFolderSection, name);
  return true;
}

// Writes head, coded rows and palette in that order. Any failed read or write, or Esc, clears
// complete, which ends the loop, leaves out the palette and makes the result false.
bool WritePcxInto(const std::string& reliefName, const std::string& target) {
  TFileVar in;
  TReliefHeader h{};
  if (!OpenRelief(reliefName, in, h)) return false;
  TFileVar out;
  if (!CreateByteFile(out, target)) {
    Close(in);
    return false;
  }
  const int32_t columns = h.Columns, rows = h.Rows;
  std::array<uint8_t, kPcxHeadBytes> head{};
  head[0] = 10;
  head[1] = 5;
  head[2] = 1;
  head[3] = 8;
  // The limits are inclusive, so 1 to columns + 1 describes columns + 1 pixels. That must agree
  // with the row length at byte 66 and the size of grey: 100 columns give 101 in all three.
  Put16(&head[4], 1);
  Put16(&head[6], 1);
  Put16(&head[8], uint32_t(columns + 1));
  Put16(&head[10], uint32_t(rows));
  // Dots per inch from the cell size in mm: 0.1 mm gives 254.
  Put16(&head[12], uint32_t(RoundInt(25.4 / h.CellX)));
  Put16(&head[14], uint32_t(RoundInt(25.4 / h.CellY)));
  head[65] = 1;
  Put16(&head[66], uint32_t(columns + 1));
  Put16(&head[68], 2);
  bool complete = WriteExactly(out, head.data(), uint32_t(head.size()));
  auto table = std::make_unique<TGreyTable>();
  BuildGreyTable(h, *table);
  std::vector<int16_t> cells(size_t(columns), 0);
  std::vector<uint8_t> grey(size_t(columns) + 1, 0), coded;
  OpenProgressBar(rows);
  for (int32_t r = 0; r < rows && complete; ++r) {
    if (!ReadExactly(in, cells.data(), uint32_t(columns) * 2)) {
      complete = false;
      break;
    }
    AdvanceProgressBar(r);
    GreyRow(cells, *table, grey.data());
    EncodePcxRow(grey, coded);
    complete = WriteExactly(out, coded.data(), uint32_t(coded.size()));
    if (CheckEscAbort()) complete = false;
  }
  ClearProgressBar();
  if (complete) {
    // PCX readers look for the 256-colour palette in the last 769 bytes, so it has to follow the
    // rows. Entry i is the grey i, which makes a pixel's value its brightness.
    std::array<uint8_t, 1 + 768> palette{};
    palette[0] = kPcxPaletteMark;
    for (size_t i = 0; i < 256; ++i) palette[1 + 3 * i] = palette[2 + 3 * i] = palette[3 + 3 * i] = uint8_t(i);
    complete = WriteExactly(out, palette.data(), uint32_t(palette.size()));
  }
  Close(out);
  Close(in);
  return complete;
}

bool WriteBmpInto(const std::string& reliefName, const std::string& target) {
  TFileVar in;
  TReliefHeader h{};
  if (!OpenRelief(reliefName, in, h)) return false;
  TFileVar out;
  if (!CreateByteFile(out, target)) {
    Close(in);
    return false;
  }
  const int32_t columns = h.Columns, rows = h.Rows;
  std::array<uint8_t, kBmpHeadBytes> head{};
  BuildBmpHeader(head, columns, rows, h.CellX, h.CellY);
  // Has to follow BuildBmpHeader, which would clear the colours again.
  SetBitmapColourTable(std::span<uint8_t>(head.data(), head.size()));
  bool complete = WriteExactly(out, head.data(), uint32_t(head.size()));
  auto table = std::make_unique<TGreyTable>();
  BuildGreyTable(h, *table);
  std::vector<int16_t> cells(size_t(columns), 0);
  std::vector<uint8_t> grey(PaddedRowLength(columns), 0);
  OpenProgressBar(rows);
  // The BMP keeps the bottom row first: the relief's rows from the last.
  for (int32_t k = 0; k < rows && complete; ++k) {
    const int32_t r = rows - 1 - k;
    // Reading moves the file forwards while the loop goes backwards, so each row needs its own
    // seek.
    Seek64(in, kReliefHeaderBytes + int64_t(r) * columns * 2);
    if (!ReadExactly(in, cells.data(), uint32_t(columns) * 2)) {
      complete = false;
      break;
    }
    AdvanceProgressBar(k);
    GreyRow(cells, *table, grey.data());
    complete = WriteExactly(out, grey.data(), uint32_t(grey.size()));
    if (CheckEscAbort()) complete = false;
  }
  ClearProgressBar();
  Close(out);
  Close(in);
  return complete;
}

// Both corners belong to the picture: x0 = 10 and x1 = 19 give a width of 10. An area with x1 < x0
// or y1 < y0 is refused before a file is created.
bool WriteScreenInto(const std::string& target, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int32_t width = x1 - x0 + 1, height = y1 - y0 + 1;
  if (width < 1 || height < 1) return false;
  TFileVar out;
  if (!CreateByteFile(out, target)) return false;
  std::array<uint8_t, kBmpHeadBytes> head{};
  BuildBmpHeader(head, width, height, kScreenCell, kScreenCell);
  // The colour table starts after the 14 and 40 bytes of the two BMP headers.
  ScreenPaletteToBmp(head.data() + 54);
  bool complete = WriteExactly(out, head.data(), uint32_t(head.size()));
  std::vector<uint8_t> row(PaddedRowLength(width), 0);
  OpenProgressBar(height);
  for (int32_t y = y1; y >= y0 && complete; --y) {
    AdvanceProgressBar(y1 - y);
    for (int32_t x = 0; x < width; ++x) row[size_t(x)] = uint8_t(GetPixelIndex(x0 + x, y));
    complete = WriteExactly(out, row.data(), uint32_t(row.size()));
    if (CheckEscAbort()) complete = false;
  }
  ClearProgressBar();
  Close(out);
  return complete;
}

}  // namespace

// Returns the one shared table by reference, so a real converter can be put in its place. The
// default reports failure, and ReliefToJpgCommand then leaves no JPG.
TReliefPictureRoutines& ReliefPictureRoutines() {
  static TReliefPictureRoutines routines{
      [](const std::string&, const std::string&, int16_t) { return false; }};
  return routines;
}

// Rewrites coded from empty, so it must not be the same vector as row. 7, 7, 7, 200, 5 becomes
// 195, 7, 193, 200, 5.
void EncodePcxRow(const std::vector<uint8_t>& row, std::vector<uint8_t>& coded) {
  coded.clear();
  size_t i = 0;
  while (i < row.size()) {
    const uint8_t v = row[i];
    size_t run = 1;
    while (i + run < row.size() && row[i + run] == v && run < 63) ++run;
    // Bytes from 192 up mark a count, so a single value in that range needs a count of 1 before
    // it. Runs end at 63 because 192 + 63 fills the byte: 70 equal values become 255, v, 199, v.
    if (run == 1 && v < 192) {
      coded.push_back(v);
    } else {
      coded.push_back(uint8_t(192 + run));
      coded.push_back(v);
    }
    i += run;
  }
}

bool ReliefToPcx(const std::string& reliefName, const std::string& pictureName) {
  return platform::WriteThroughTemporary(
      pictureName, [&](const std::string& temp) { return WritePcxInto(reliefName, temp); });
}

bool ReliefToBmp(const std::string& reliefName, const std::string& pictureName) {
  return platform::WriteThroughTemporary(
      pictureName, [&](const std::string& temp) { return WriteBmpInto(reliefName, temp); });
}

void ChoosePcxName(std::string& name, uint8_t mode) {
  ChooseFolderName(name, "", kPcxFileKind, mode);
}
void ChooseBmpName(std::string& name, uint8_t mode) {
  ChooseFolderName(name, ".BMP", kPlainFileKind, mode);
}
void ChooseJpgName(std::string& name, uint8_t mode) {
  ChooseFolderName(name, ".JPG", kPlainFileKind, mode);
}

void ReliefToPcxCommand() {
  std::string name;
  ChoosePcxName(name, kSaveMode);
  if (!name.empty()) ReliefToPcx(CurrentReliefName(), name);
}

void ReliefToBmpCommand() {
  std::string name;
  ChooseBmpName(name, kSaveMode);
  if (!name.empty()) ReliefToBmp(CurrentReliefName(), name);
}

void ReliefToJpgCommand() {
  std::string name;
  ChooseJpgName(name, kSaveMode);
  if (name.empty()) return;
  std::string folder, file;
  GetPathPart(name, 'D', folder);
  GetPathPart(name, 'N', file);
  const std::string bmp = folder + file + ".BMP";
  if (ReliefToBmp(CurrentReliefName(), bmp))
    ReliefPictureRoutines().BmpToJpeg(bmp, name, kJpegQuality);
  // Runs whether or not the conversion succeeded, so the intermediate picture does not stay
  // behind.
  DeleteFileQuiet(bmp);
}

// table must have room for 1024 bytes. BMP stores blue, green, red and a zero byte per colour;
// with a palette of fewer than 256 colours the remaining entries keep their initial value.
void ScreenPaletteToBmp(uint8_t* table) {
  std::array<platform::PaletteEntry, 256> entries{};
  const int32_t count = std::min<int32_t>(256, int32_t(CurrentPalette().size()));
  if (count > 0) GetPaletteColours(0, count, entries.data());
  for (size_t i = 0; i < 256; ++i) {
    table[4 * i] = entries[i].blue;
    table[4 * i + 1] = entries[i].green;
    table[4 * i + 2] = entries[i].red;
    table[4 * i + 3] = 0;
  }
}

bool ScreenAreaToBmp(const std::string& pictureName, int32_t x0, int32_t y0, int32_t x1,
                     int32_t y1) {
  return platform::WriteThroughTemporary(pictureName, [&](const std::string& temp) {
    return WriteScreenInto(temp, x0, y0, x1, y1);
  });
}

void ScreenToBmpCommand(uint8_t what) {
  std::string name;
  ChooseBmpName(name, kSaveMode);
  if (name.empty()) return;
  const TScreenAreaRec area = DrawingArea();
  int32_t x0 = area.Left, y0 = area.Top, x1 = area.Right, y1 = area.Bottom;
  if (what == 1) {
    int16_t ax = 0, ay = 0, bx = 0, by = 0;
    // Screen rows grow downwards, so the upper left corner takes the smallest X with the largest
    // Y.
    WorldToScreen(ax, ay, WorkArea.Min.X, WorkArea.Max.Y);
    WorldToScreen(bx, by, WorkArea.Max.X, WorkArea.Min.Y);
    x0 = std::clamp<int32_t>(ax, area.Left, area.Right);
    y0 = std::clamp<int32_t>(ay, area.Top, area.Bottom);
    x1 = std::clamp<int32_t>(bx, area.Left, area.Right);
    y1 = std::clamp<int32_t>(by, area.Top, area.Bottom);
    // A work area wholly outside the drawing area is clamped to a single column or row, so nothing
    // is written for it.
    if (x1 - x0 + 1 < 2 || y1 - y0 + 1 < 2) return;
  }
  ScreenAreaToBmp(name, x0, y0, x1, y1);
}

void ScreenPictureMenu() {
  TMenuRec menu;
  InitMenuAtPointer(menu, kTextScreenTitle);
  menu.Items[1] = GetText(kTextWorkArea, -40);
  menu.Icons[1] = "_ARBEITSRAHMEN";
  menu.Items[2] = GetText(kTextGraphicsArea, -40);
  menu.Icons[2] = "GRENZEN";
  RunMenu(menu);
  // The item numbers double as the argument: 1 saves the work area, 2 the whole drawing area. Any
  // other selection does nothing.
  if (menu.Selected == 1 || menu.Selected == 2) ScreenToBmpCommand(uint8_t(menu.Selected));
}

}  // namespace zarn
