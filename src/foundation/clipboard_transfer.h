// Short texts to and from the clipboard (the line editor's clipboard keys),
// and a picture on the clipboard taken over as the 1-bit scan raster, so
// that a picture pasted from any other program can be traced like a scan.
#pragma once

#include <string>

namespace zarn {

// Empties the clipboard and puts the text there (at most 255 characters,
// up to a NUL), turned from the DOS code page into the desktop's. When the
// clipboard refuses, it is left alone.
void CopyTextToClipboard(const std::string& s);

// The clipboard's text cut to 255 characters, in the DOS code page; the
// empty text when the clipboard holds none.
void GetClipboardText(std::string& s);

// True when the clipboard holds a picture.
bool ClipboardHasBitmap();

// Writes the clipboard picture to the scan raster "Scan0.TMP" in the current
// folder and sets ScanWidth (the picture's width rounded up to a multiple of
// 8) and ScanHeight (its height). Each picture row becomes a row of
// ScanWidth / 8 bytes with a set bit for every dark pixel; one row of zeros
// follows the picture. Dark is a clear bit at 1 bit per pixel and the value
// 0 at 8, 16 and 24 bits; at 32 bits a value below 1 taken as signed; other
// depths have no dark pixels. Columns from the picture's width on are light.
// False when the clipboard holds no picture. File errors go through the
// checked wrappers (pending error code and log) and end the writing.
bool ClipboardPictureToScan();

}  // namespace zarn
