// The clipboard: one text or one picture at a time, as on the desktop.
//
// Texts cross this boundary as cp1252 bytes. While the real window runs (the
// SDL video subsystem is up) they go to and come from the desktop clipboard
// as UTF-8; headless runs and tests keep them in an in-process store.
//
// Pictures live in an in-process store only (the desktop clipboard of the
// SDL layer carries text only). A picture is kept in the form the system's
// picture takeover reads: rows of packed pixels of a given depth.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/canvas.h"

namespace zarn::platform {

// A picture on the clipboard: `height` rows of `rowBytes` bytes, top row
// first. Pixels are packed from the left of a row: 1 bit per pixel with the
// leftmost pixel in bit 7 and a set bit for white; 8, 16, 24 and 32 bits per
// pixel little-endian (24 and 32 bits in the order blue, green, red[, x]).
// Other depths may be stored; their pixels have no defined meaning.
struct ClipboardBitmap {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bitsPerPixel = 32;
  int32_t rowBytes = 0;
  std::vector<uint8_t> bits;
};

// True when the description is consistent: no negative size, rows long
// enough for `width` pixels of the depth, and `bits` holds every row.
bool IsValidClipboardBitmap(const ClipboardBitmap& bitmap);

// Empties the clipboard (text and picture). Returns false when the desktop
// clipboard refused.
bool ClearClipboard();

// Empties the clipboard and puts the text there (up to its first NUL).
// False when the desktop clipboard refused; the clipboard is then unchanged.
bool SetClipboardText(const std::string& cp1252);
// The clipboard's text; false (and an empty text) when it holds none.
// Characters that cp1252 lacks come back as '?'.
bool GetClipboardText(std::string& cp1252);

// Empties the clipboard and puts the picture there. An inconsistent
// description is refused (false) and changes nothing.
bool SetClipboardBitmap(ClipboardBitmap bitmap);
// Empties the clipboard and puts a screen picture there, as 32 bits per
// pixel (blue, green, red, 0). False for a surface whose pixels do not fit
// its size.
bool SetClipboardPicture(const Surface& picture);
bool ClipboardHasPicture();
// A copy of the picture; false when the clipboard holds none.
bool GetClipboardBitmap(ClipboardBitmap& out);

}  // namespace zarn::platform
