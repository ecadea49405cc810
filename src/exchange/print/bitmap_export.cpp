/*
 * Renders a drawing into a picture file and, separately, sends plot files to a printer queue.
 * BitmapExport asks for name and options, then calls RenderBitmapFile; the options pass from one
 * to the other through the stored print options, not as arguments. The last folder and the plot
 * printer are length-prefixed strings inside settings sections. StoreRolandPrinter writes the
 * printer name that SendPlotFileToPrinter reads later.
 */
#include "exchange/print/bitmap_export.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "exchange/exchange_settings.h"
#include "exchange/print/print_job.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/short_strings.h"
#include "foundation/texts.h"
#include "raster/drawing_bitmap.h"
#include "ui/choice_lists.h"
#include "ui/field_dialogs.h"
#include "ui/file_selection.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kFolderSection = 11;
constexpr uint16_t kFolderSize = 256;
constexpr int16_t kPlotterSection = 2;
constexpr uint16_t kPlotterSize = 846;
constexpr uint16_t kPlotPrinterByte = 54;
constexpr uint8_t kPictureKind = 21;
constexpr int16_t kTextExport = 193;
constexpr int16_t kTextTitle = 3476;
constexpr int16_t kTextBitmap = 9811;
constexpr int16_t kTextPrinterError = 9812;

// Keeps the dot and the case, so comparisons with ".JPG" need a name in upper case. A dot in a
// folder does not count: "/a.b/c" gives an empty extension.
std::string ExtensionOf(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return name.substr(dot);
}

std::string ReadShortString(int16_t section, uint16_t size, uint16_t at) {
  std::vector<uint8_t> s(size);
  ReadSection(section, s.data(), size);
  // The length byte is capped at what the section holds behind it, so a damaged value cannot read
  // past the buffer.
  const size_t n = std::min<size_t>(s[at], size - at - 1u);
  return std::string(reinterpret_cast<const char*>(s.data() + at + 1), n);
}

void WriteShortString(int16_t section, uint16_t size, uint16_t at, const std::string& text,
                      size_t limit) {
  std::vector<uint8_t> s(size);
  // The whole section is read and written back, because the other settings in it must survive. The
  // limit must fit both a length byte and the space behind at: 255 just fits 256 bytes at offset
  // 0.
  ReadSection(section, s.data(), size);
  const size_t n = std::min(text.size(), limit);
  s[at] = uint8_t(n);
  std::memcpy(s.data() + at + 1, text.data(), n);
  WriteSection(section, s.data(), size);
}

}  // namespace

// Expects the name in upper case, as BitmapExport passes it; otherwise the quality field is
// missing for a JPEG. Fields count from 1.
bool BitmapOptionsDialog(const std::string& fileName) {
  TPrintOptions o = ReadPrintOptions();
  const bool jpeg = ExtensionOf(fileName) == ".JPG";
  TFieldDescArray f;
  RenderingField(f[1], -29, o.Rendering);
  auto integer = [&](int i, int16_t text, int16_t value, float min, float max) {
    f[size_t(i)].Label = GetText(text, -29);
    f[size_t(i)].Kind = 'I';
    f[size_t(i)].Width = 5;
    f[size_t(i)].Min = min;
    f[size_t(i)].Max = max;
    // A stored value outside the range is shown as the nearest allowed one.
    f[size_t(i)].Value = float(std::clamp<float>(value, min, max));
  };
  integer(2, 3352, o.PenWidth, 1, 100);
  integer(3, 3477, o.PictureWidth, 10, 10000);
  integer(4, 3478, o.PictureHeight, 10, 10000);
  if (jpeg) integer(5, 3479, o.JpegQuality, 1, 100);
  uint8_t exitCode = 0;
  RunFieldDialog(GetText(kTextTitle, -29), f, jpeg ? 5 : 4, 0, exitCode);
  // Leaving with this code stores nothing, and BitmapExport then writes no picture.
  if (exitCode == 3) return false;
  o.Rendering = RenderingOfField(f[1]);
  o.PenWidth = int16_t(std::nearbyint(f[2].Value));
  o.PictureWidth = int16_t(std::nearbyint(f[3].Value));
  o.PictureHeight = int16_t(std::nearbyint(f[4].Value));
  // For other formats the field does not exist, so the stored quality is kept.
  if (jpeg) o.JpegQuality = int16_t(std::nearbyint(f[5].Value));
  WritePrintOptions(o);
  return true;
}

void RenderBitmapFile(const std::string& fileName, const std::string& pictureName) {
  const TPrintOptions o = ReadPrintOptions();
  // Clamped again because the stored options are read afresh here and need not have passed through
  // the dialog.
  const int32_t width = std::clamp<int32_t>(o.PictureWidth, 10, 10000);
  const int32_t height = std::clamp<int32_t>(o.PictureHeight, 10, 10000);
  TDrawingBitmap bitmap;
  CreateDrawingBitmap(bitmap, width, height);
  SetViewPort(0, 0, width, height);
  const TPageTransform t = FitBoxToRect(WorkArea, 0, 0, width, height);
  // A work area of practically no size leaves the picture white.
  if (t.Valid) RenderByOption(o.Rendering, fileName, t, std::max<int16_t>(1, o.PenWidth), true);
  // Set back even when nothing was rendered, so later drawing is not cut to the picture's size.
  SetFullViewPort();
  // Any format that fails to be written says so (the dispatcher shows the
  // write error); the older picture of that name is kept.
  if (!SaveDrawingBitmap(bitmap, pictureName, o.JpegQuality)) PendingErrorCode = kBitmapWriteFailed;
}

void BitmapExport(const std::string& fileName) {
  // A file of one record or none counts as having nothing to export, so no dialog opens.
  if (CountElementRecords(fileName) <= 1) return;
  std::string name;
  SelectFileName(ReadShortString(kFolderSection, kFolderSize, 0), "", kPictureKind, 1, name);
  if (name.empty()) return;
  std::string folder;
  // Taken before the name is turned to upper case, so the remembered folder keeps its spelling. It
  // is stored even if the options dialog is cancelled afterwards.
  GetPathPart(name, 'D', folder);
  WriteShortString(kFolderSection, kFolderSize, 0, folder, 255);
  ClearStatusLine();
  UpperCaseUmlauts(name);
  const std::string ext = ExtensionOf(name);
  if (ext == ".BMP" || ext == ".GIF" || ext == ".JPG")
    WriteStatusLine(1, GetText(kTextExport, -8) + " " + GetText(kTextBitmap, -39) + " " + ext.substr(1), 261,
                    12);
  if (!BitmapOptionsDialog(name)) return;
  RenderBitmapFile(fileName, name);
}

// Case matters and the word must come first; a shorter or empty name simply does not match.
bool IsRolandPrinter(const std::string& deviceName) {
  return deviceName.compare(0, 6, "Roland") == 0;
}

// Choosing any other printer leaves the stored name as it was.
void StoreRolandPrinter() {
  ChoosePrinter();
  const std::string device = PrinterDeviceName();
  if (IsRolandPrinter(device))
    WriteShortString(kPlotterSection, kPlotterSize, kPlotPrinterByte, device, 127);
}

// True only when the lp command ends with code 0; an empty printer name or a missing file fails
// before it is started.
bool PrinterQueueCopy(const std::string& fileName, const std::string& printerName) {
  if (printerName.empty() || !FileExists(fileName)) return false;
  // The bytes go to the printer unchanged ("raw"); "--" ends the options.
  return RunAndWait({"lp", "-d", printerName, "-o", "raw", "--", fileName}, true) == 0;
}

void SendPlotFileToPrinter(const std::string& fileName) {
  const std::string printer = ReadShortString(kPlotterSection, kPlotterSize, kPlotPrinterByte);
  // With no printer stored the name is empty, so the copy fails and the same warning appears.
  if (!PrinterQueueCopy(fileName, printer)) ShowWarning(GetText(kTextPrinterError, -39));
}

}  // namespace zarn
