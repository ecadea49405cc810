// The picture export (code 3133): an element file rendered into a picture
// of a chosen size and saved as BMP, GIF or JPEG. Also the two helpers of
// the plotter output that keep a Roland printer and hand a finished plot
// file to its print queue unchanged.
#pragma once

#include <string>

namespace zarn {

// The pending code of a failed picture write (BMP, GIF or JPEG).
inline constexpr int32_t kBitmapWriteFailed = 102;

void BitmapExport(const std::string& fileName);
// The options of the picture (settings section 3); false when cancelled.
// The JPEG quality is asked only for a ".JPG" name.
bool BitmapOptionsDialog(const std::string& fileName);
// Renders the file into a width x height picture with the options and
// saves it by the name's extension (a picture is always rendered; only
// .BMP, .GIF and .JPG are written). A failed write leaves the pending code
// kBitmapWriteFailed and the older file of that name as it was.
void RenderBitmapFile(const std::string& fileName, const std::string& pictureName);

// True when the name begins with "Roland", letter case included.
bool IsRolandPrinter(const std::string& deviceName);
// The printer dialog; a Roland printer is kept in settings section 2.
void StoreRolandPrinter();
// Hands a plot file to the kept Roland printer; "Printer error!" when that fails.
void SendPlotFileToPrinter(const std::string& fileName);
// Copies the file's bytes unchanged to the named print queue.
bool PrinterQueueCopy(const std::string& fileName, const std::string& printerName);

}  // namespace zarn
