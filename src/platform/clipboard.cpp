/*
 * Holds one text or one picture as the current clipboard content. Each call asks SDL afresh
 * whether its video subsystem is up: if so text goes through SDL, otherwise through the static
 * store, while pictures use the store in both cases. Storing one kind drops the other, and a
 * setter that returns false does so before it touches the store.
 */
#include "platform/clipboard.h"

#include <SDL.h>

#include <climits>
#include <utility>

#include "platform/backends.h"

namespace zarn::platform {
namespace {

struct ClipboardStore {
  bool hasText = false;
  std::string text;  // cp1252, used while the desktop clipboard is not reachable
  bool hasPicture = false;
  ClipboardBitmap picture;
};

// A function-local static is built on first use, so callers don't depend on the initialisation
// order of other globals.
ClipboardStore& Store() {
  static ClipboardStore store;
  return store;
}

// The desktop clipboard is reachable while the real window's video subsystem
// is up; headless runs never start it.
bool DesktopClipboard() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// SDL takes a C string and would stop at the first NUL, so cutting here gives both text routes the
// same content: "ab\0c" becomes "ab".
std::string UpToNul(const std::string& s) {
  const size_t nul = s.find('\0');
  return nul == std::string::npos ? s : s.substr(0, nul);
}

void DropPicture() {
  Store().hasPicture = false;
  Store().picture = ClipboardBitmap{};
}

}  // namespace

bool IsValidClipboardBitmap(const ClipboardBitmap& b) {
  if (b.width < 0 || b.height < 0 || b.rowBytes < 0 || b.bitsPerPixel == 0) return false;
  // Rounds the row up to whole bytes: 9 pixels of 1 bit need (9 + 7) / 8 = 2. The 64-bit product
  // can't overflow for large widths.
  const int64_t usedBytes = (int64_t(b.width) * b.bitsPerPixel + 7) / 8;
  if (int64_t(b.rowBytes) < usedBytes) return false;
  return int64_t(b.bits.size()) >= int64_t(b.rowBytes) * b.height;
}

bool ClearClipboard() {
  if (DesktopClipboard() && SDL_SetClipboardText("") != 0) return false;
  Store().hasText = false;
  Store().text.clear();
  DropPicture();
  return true;
}

bool SetClipboardText(const std::string& cp1252) {
  const std::string text = UpToNul(cp1252);
  if (DesktopClipboard()) {
    if (SDL_SetClipboardText(Cp1252ToUtf8(text).c_str()) != 0) return false;
  } else {
    Store().text = text;
    Store().hasText = true;
  }
  DropPicture();
  return true;
}

bool GetClipboardText(std::string& cp1252) {
  cp1252.clear();
  if (DesktopClipboard()) {
    if (!SDL_HasClipboardText()) return false;
    char* utf8 = SDL_GetClipboardText();
    if (utf8 == nullptr) return false;
    // SDL allocated this string, so it is converted to a copy first and then released with
    // SDL_free.
    cp1252 = Utf8ToCp1252(utf8);
    SDL_free(utf8);
    return true;
  }
  if (!Store().hasText) return false;
  cp1252 = Store().text;
  return true;
}

bool SetClipboardBitmap(ClipboardBitmap bitmap) {
  if (!IsValidClipboardBitmap(bitmap)) return false;
  // One thing at a time: the picture replaces any text.
  if (DesktopClipboard()) SDL_SetClipboardText("");
  Store().hasText = false;
  Store().text.clear();
  Store().picture = std::move(bitmap);
  Store().hasPicture = true;
  return true;
}

bool SetClipboardPicture(const Surface& picture) {
  // The negative checks must come first, as the casts to size_t would turn a negative size into a
  // huge one. The limit on width * 4 keeps rowBytes within int32_t.
  if (picture.width < 0 || picture.height < 0 || int64_t(picture.width) * 4 > INT32_MAX ||
      picture.pixels.size() < size_t(picture.width) * size_t(picture.height))
    return false;
  ClipboardBitmap b;
  b.width = picture.width;
  b.height = picture.height;
  b.bitsPerPixel = 32;
  b.rowBytes = picture.width * 4;
  b.bits.resize(size_t(b.rowBytes) * size_t(b.height));
  size_t o = 0;
  for (int32_t y = 0; y < picture.height; ++y) {
    for (int32_t x = 0; x < picture.width; ++x) {
      const Pixel p = picture.At(x, y) & kPixelMask;
      // Lowest byte first: a masked pixel 0x112233 is stored as 33 22 11 00.
      b.bits[o++] = uint8_t(p);
      b.bits[o++] = uint8_t(p >> 8);
      b.bits[o++] = uint8_t(p >> 16);
      b.bits[o++] = 0;
    }
  }
  return SetClipboardBitmap(std::move(b));
}

bool ClipboardHasPicture() { return Store().hasPicture; }

bool GetClipboardBitmap(ClipboardBitmap& out) {
  if (!Store().hasPicture) return false;
  out = Store().picture;
  return true;
}

}  // namespace zarn::platform
