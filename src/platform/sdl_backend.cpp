// The real window through SDL: events become the window messages, the
// framebuffer is shown through a streaming texture.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/backends.h"
#include "platform/clock.h"
#include "platform/text_render.h"

namespace zarn::platform {
namespace {

// Drives one SDL window for the rest of the program. Open makes the window and renderer; after
// that Poll drains SDL's event queue and Translate turns events into queued messages, except size
// changes and exposures, which call straight into the platform code. Key presses go through a
// table and a few computed ranges, while printable text arrives as separate SDL text events. In
// the other direction, Present copies a finished frame into a texture that is kept until the frame
// size changes. The window, renderer, texture and cursors are owned here and released by Close.
struct SdlKey {
  SDL_Scancode code;
  KeyInfo info;
};

// Keys with a meaning of their own; letters, digits and F1..F10 are computed.
const SdlKey kSdlKeys[] = {
    {SDL_SCANCODE_RETURN, {kVkReturn, 28, false, 13, 13}},
    {SDL_SCANCODE_KP_ENTER, {kVkReturn, 28, true, 13, 13}},
    {SDL_SCANCODE_ESCAPE, {kVkEscape, 1, false, 27, 27}},
    {SDL_SCANCODE_TAB, {kVkTab, 15, false, 9, 9}},
    {SDL_SCANCODE_BACKSPACE, {kVkBack, 14, false, 8, 8}},
    {SDL_SCANCODE_SPACE, {kVkSpace, 57, false, 0, 0}},
    {SDL_SCANCODE_DELETE, {kVkDelete, 83, true, 0, 0}},
    {SDL_SCANCODE_INSERT, {kVkInsert, 82, true, 0, 0}},
    {SDL_SCANCODE_UP, {kVkUp, 72, true, 0, 0}},
    {SDL_SCANCODE_DOWN, {kVkDown, 80, true, 0, 0}},
    {SDL_SCANCODE_LEFT, {kVkLeft, 75, true, 0, 0}},
    {SDL_SCANCODE_RIGHT, {kVkRight, 77, true, 0, 0}},
    {SDL_SCANCODE_HOME, {kVkHome, 71, true, 0, 0}},
    {SDL_SCANCODE_END, {kVkEnd, 79, true, 0, 0}},
    {SDL_SCANCODE_PAGEUP, {kVkPrior, 73, true, 0, 0}},
    {SDL_SCANCODE_PAGEDOWN, {kVkNext, 81, true, 0, 0}},
    {SDL_SCANCODE_F11, {kVkF11, 87, false, 0, 0}},
    {SDL_SCANCODE_F12, {kVkF12, 88, false, 0, 0}},
    {SDL_SCANCODE_LCTRL, {kVkControl, 29, false, 0, 0}},
    {SDL_SCANCODE_RCTRL, {kVkControl, 29, true, 0, 0}},
    {SDL_SCANCODE_LSHIFT, {kVkShift, 42, false, 0, 0}},
    {SDL_SCANCODE_RSHIFT, {kVkShift, 54, false, 0, 0}},
    {SDL_SCANCODE_LALT, {kVkMenu, 56, false, 0, 0}},
    {SDL_SCANCODE_RALT, {kVkMenu, 56, true, 0, 0}},
};

// The table is searched first, so its keys keep their fixed meaning whatever the layout says. Then
// come F1 to F10 by position, then letters, digits and other characters by the layout's symbol.
// False means the key has no translation, and the caller drops it.
bool KeyOfScancode(SDL_Scancode sc, SDL_Keycode sym, KeyInfo& out) {
  for (const SdlKey& k : kSdlKeys) {
    if (k.code == sc) {
      out = k.info;
      return true;
    }
  }
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) {
    int f = sc - SDL_SCANCODE_F1;
    // Scan codes run on from 59, so F5 (f = 4) gets 63 and F10 gets 68. F11 and F12 break the run
    // with 87 and 88, which is why they sit in the table.
    out = KeyInfo{uint32_t(kVkF1 + f), uint32_t(59 + f), false, 0, 0};
    return true;
  }
  // Letters and digits by the layout's meaning of the key.
  if (sym >= 'a' && sym <= 'z') return LookupKeyName(std::string(1, char(sym)), out);
  if (sym >= '0' && sym <= '9') return LookupKeyName(std::string(1, char(sym)), out);
  // SDL gives keys without a character a symbol with a high bit set, far above 0xFFFF, so they
  // fail this test and are reported as unknown.
  if (sym > 0 && sym < 0x10000) {
    // Another character key (umlauts and the like): only its character matters.
    out = KeyInfo{0, uint32_t(sc) & 0x7F, false, UnicodeToCp1252(char32_t(sym)), 0};
    return true;
  }
  return false;
}

// Pointer pictures, 16 x 16: 'X' black, '.' white, ' ' transparent.
constexpr const char* kHelpPointer[16] = {
    "X               ", "XX              ", "X.X      XXXX   ", "X..X    X....X  ",
    "X...X  X..XX..X ", "X....X X.X  X.X ", "X.....X XX  X.X ", "X......X   X..X ",
    "X....XXXX X..X  ", "X.X..X    X.X   ", "XX X..X   XXX   ", "X  X..X   X.X   ",
    "    X..X  XXX   ", "    X..X        ", "     XX         ", "                ",
};
constexpr const char* kReliefPointer[16] = {
    "      XXXX      ", "    XX....XX    ", "   X........X   ", "  X..........X  ",
    " X.....XX.....X ", " X....X..X....X ", "X....X....X....X", "X...X..XX..X...X",
    "X...X..XX..X...X", "X....X....X....X", " X....X..X....X ", " X.....XX.....X ",
    "  X..........X  ", "   X........X   ", "    XX....XX    ", "      XXXX      ",
};

// Builds the two one-bit planes SDL wants, two bytes a row with the leftmost pixel in the top bit.
// 'X' sets both planes (black), '.' only the mask (white), a space neither (transparent). Pixel x
// = 10, y = 3 lands in byte 7, bit 0x20.
SDL_Cursor* CursorFromPicture(const char* const (&rows)[16], int hotX, int hotY) {
  Uint8 data[32] = {}, mask[32] = {};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const char c = rows[y][x];
      const int byte = y * 2 + x / 8;
      const Uint8 bit = Uint8(0x80 >> (x % 8));
      if (c == 'X') data[byte] |= bit;
      if (c != ' ') mask[byte] |= bit;
    }
  }
  return SDL_CreateCursor(data, mask, 16, 16, hotX, hotY);
}

class SdlBackend : public Backend {
 public:
  // Close nulls what it frees, so running it again after an explicit Close does nothing.
  ~SdlBackend() override { Close(); }

  bool Open(const std::string& title, int32_t& w, int32_t& h, ShowMode mode) override {
    // Without a desktop session SDL may still find a console driver and
    // "succeed" with nothing on screen; say plainly that there is no display.
    const bool desktop = std::getenv("DISPLAY") != nullptr ||
                         std::getenv("WAYLAND_DISPLAY") != nullptr ||
                         std::getenv("SDL_VIDEODRIVER") != nullptr;
    // The order matters: without a desktop SDL is not started at all, and the message below then
    // leaves out SDL's error text, since there is none to report.
    if (!desktop || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr,
                   "zarn: no display is available%s%s%s.\n"
                   "Run it under a desktop session, or headless with ZARN_HEADLESS=1 "
                   "or a ZARN_SCRIPT file.\n",
                   desktop ? " (" : "", desktop ? SDL_GetError() : "", desktop ? ")" : "");
      ExitProgram(3);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (mode == kShowHidden) flags |= SDL_WINDOW_HIDDEN;
    if (mode == kShowMaximised) flags |= SDL_WINDOW_MAXIMIZED;
    window_ = SDL_CreateWindow(title.c_str(), 50, 50, w, h, flags);
    if (window_ == nullptr) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) return false;
    SetPointer(CurrentPointer());
    // Let the window manager settle a maximised size before the first layout.
    SDL_PumpEvents();
    // The caller's w and h are overwritten with the size really obtained, which can differ from
    // the one asked for.
    SDL_GetWindowSize(window_, &w, &h);
    // Translate relies on text input events for printable characters; key events alone do not
    // carry them.
    SDL_StartTextInput();
    return true;
  }

  // Appends messages for everything SDL has pending. It blocks only when resting is allowed and
  // `waiting` exceeds 200, and then for at most 5 ms, so the caller's loop keeps turning.
  void Poll(std::deque<Message>& queue, uint32_t waiting) override {
    SDL_Event e;
    if (!PollMayRest()) {
      // A computation looks for Escape between its steps: never wait, and
      // pump the system's queue only every few tens of milliseconds, which
      // a key stroke does not notice and a loop of a million steps does.
      const auto now = std::chrono::steady_clock::now();
      // Events skipped here stay with the system and SDL until a later call pumps them.
      if (now - lastWorkPump_ < kWorkPumpInterval) return;
      lastWorkPump_ = now;
    } else if (waiting > 200) {
      // The program only waits: rest until something arrives.
      if (SDL_WaitEventTimeout(&e, 5)) Translate(e, queue);
    }
    while (SDL_PollEvent(&e)) Translate(e, queue);
  }

  void Present(const Surface& frame) override {
    if (renderer_ == nullptr || frame.width <= 0 || frame.height <= 0) return;
    // A texture's size is fixed at creation, so a frame of another size needs a new one; otherwise
    // the old one is reused.
    if (texture_ == nullptr || texW_ != frame.width || texH_ != frame.height) {
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                   SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
      texW_ = frame.width;
      texH_ = frame.height;
    }
    // If creation failed, this frame is dropped, and the null texture makes the next call try
    // again.
    if (texture_ == nullptr) return;
    // The pitch is in bytes: four per pixel with no padding between rows, which the frame's pixel
    // array must match.
    SDL_UpdateTexture(texture_, nullptr, frame.pixels.data(), frame.width * 4);
    SDL_RenderClear(renderer_);
    // Null rectangles stretch the whole frame over the whole window, so a frame still of the old
    // size fills it during a resize.
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  void SetTitle(const std::string& utf8) override {
    if (window_ != nullptr) SDL_SetWindowTitle(window_, utf8.c_str());
  }

  Point WindowOrigin() override {
    int x = 0, y = 0;
    if (window_ != nullptr) SDL_GetWindowPosition(window_, &x, &y);
    return Point{x, y};
  }

  void WarpPointer(int32_t x, int32_t y) override {
    if (window_ != nullptr) SDL_WarpMouseInWindow(window_, x, y);
  }

  void SetCapture(bool on) override { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }

  void SetPointer(PointerShape shape) override {
    if (shape == PointerShape::Hidden) {
      SDL_ShowCursor(SDL_DISABLE);
      return;
    }
    // A reference to the slot, so a cursor created below is kept for the next call. Hidden has
    // already returned and needs no slot; any other shape's value must stay below the array's size
    // of 5.
    SDL_Cursor*& cursor = cursors_[int(shape)];
    if (cursor == nullptr) {
      switch (shape) {
        case PointerShape::Cross:
          cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
          break;
        case PointerShape::Help: cursor = CursorFromPicture(kHelpPointer, 0, 0); break;
        case PointerShape::Relief: cursor = CursorFromPicture(kReliefPointer, 7, 7); break;
        default: cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW); break;
      }
    }
    // When creation failed, the previous picture stays and the slot remains empty for another try.
    // Showing the cursor afterwards undoes an earlier Hidden.
    if (cursor != nullptr) SDL_SetCursor(cursor);
    SDL_ShowCursor(SDL_ENABLE);
  }

  void SetIcon(const Surface& icon) override {
    if (window_ == nullptr || icon.width <= 0 || icon.height <= 0) return;
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormat(0, icon.width, icon.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (picture == nullptr) return;
    for (int32_t y = 0; y < icon.height; ++y) {
      // Rows are found through the pitch in bytes, because SDL may pad them beyond width * 4.
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(picture->pixels) +
                                            size_t(y) * size_t(picture->pitch));
      for (int32_t x = 0; x < icon.width; ++x) {
        const Uint32 rgb = icon.At(x, y) & 0xFFFFFFu;
        // Light grey 0xC0C0C0 is the icon's transparent colour and becomes 0; any other colour
        // gets full alpha, so 0x102030 becomes 0xFF102030.
        row[x] = rgb == 0xC0C0C0u ? 0u : (0xFF000000u | rgb);
      }
    }
    SDL_SetWindowIcon(window_, picture);
    SDL_FreeSurface(picture);
  }

  // The texture belongs to the renderer and the renderer to the window, so they go in that order.
  // The nulls make the other methods' checks skip a closed window.
  void Close() override {
    for (SDL_Cursor*& cursor : cursors_) {
      if (cursor != nullptr) SDL_FreeCursor(cursor);
      cursor = nullptr;
    }
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
  }

 private:
  uint32_t KeyStateBits() const {
    Uint32 b = SDL_GetMouseState(nullptr, nullptr);
    SDL_Keymod mod = SDL_GetModState();
    return ((b & SDL_BUTTON_LMASK) ? kKeyStateLeft : 0) |
           ((b & SDL_BUTTON_RMASK) ? kKeyStateRight : 0) |
           ((b & SDL_BUTTON_MMASK) ? kKeyStateMiddle : 0) |
           ((mod & KMOD_SHIFT) ? kKeyStateShift : 0) | ((mod & KMOD_CTRL) ? kKeyStateCtrl : 0);
  }

  void Translate(const SDL_Event& e, std::deque<Message>& queue) {
    switch (e.type) {
      case SDL_QUIT:
        queue.push_back(Message{1, kMsgClose, 0, 0, 0});
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          ResizeClient(e.window.data1, e.window.data2);
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          InvalidateClient(nullptr);
        } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          queue.push_back(Message{1, kMsgClose, 0, 0, 0});
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        KeyInfo key;
        if (!KeyOfScancode(e.key.keysym.scancode, e.key.keysym.sym, key)) break;
        SDL_Keymod mod = SDL_Keymod(e.key.keysym.mod);
        // The Alt key itself does not count as an Alt combination; it is made a system key
        // separately below.
        bool alt = (mod & KMOD_ALT) != 0 && key.vk != kVkMenu;
        bool ctrl = (mod & KMOD_CTRL) != 0;
        bool down = e.type == SDL_KEYDOWN;
        uint32_t flags = (key.extended ? kKeyExtendedBit : 0) | (alt ? kKeyAltBit : 0);
        // A release reports the key as previously down and now changing; an auto-repeated press
        // reports only the former.
        if (!down) flags |= kKeyPreviousBit | kKeyTransitionBit;
        if (down && e.key.repeat) flags |= kKeyPreviousBit;
        bool sys = alt || key.vk == kVkF10 || key.vk == kVkMenu;
        uint32_t msg = sys ? (down ? kMsgSysKeyDown : kMsgSysKeyUp) : (down ? kMsgKeyDown : kMsgKeyUp);
        uint32_t ch = 0;
        if (down) {
          // Printable characters come as text input; keys without text, Ctrl
          // letters and Alt combinations get their character from here.
          if (ctrl && !alt && key.vk >= 'A' && key.vk <= 'Z') {
            // Ctrl with a letter gives its control character: Ctrl+C is 'C' - 'A' + 1 = 3.
            ch = key.vk - 'A' + 1;
          } else if (alt) {
            ch = key.plain;
          } else if (key.plain != 0 && key.plain < 32) {
            // Only control characters such as Return (13) or Tab (9) are sent from here; a
            // printable one would arrive twice, once more as text.
            ch = key.plain;
          }
        }
        if (key.vk == 0 && !alt) break;  // a text-only key: its character comes as text
        queue.push_back(Message{1, msg, key.vk, KeyParam(key.scan, flags), ch});
        break;
      }
      case SDL_TEXTINPUT: {
        SDL_Keymod mod = SDL_GetModState();
        // Ctrl and Alt combinations already got their character with the key press.
        if (mod & (KMOD_CTRL | KMOD_ALT)) break;
        for (char c : Utf8ToCp1252(e.text.text)) {
          // One text event can hold several characters, each its own message. The cast keeps codes
          // above 127 positive: 0xE9 stays 233 where char is signed.
          queue.push_back(Message{1, kMsgChar, uint8_t(c), KeyParam(0), 0});
        }
        break;
      }
      case SDL_MOUSEMOTION:
        queue.push_back(
            Message{1, kMsgMouseMove, KeyStateBits(), MouseParam(e.motion.x, e.motion.y), 0});
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        uint32_t msg = 0;
        if (e.button.button == SDL_BUTTON_LEFT) msg = down ? kMsgLeftDown : kMsgLeftUp;
        if (e.button.button == SDL_BUTTON_RIGHT) msg = down ? kMsgRightDown : kMsgRightUp;
        if (e.button.button == SDL_BUTTON_MIDDLE) msg = down ? kMsgMiddleDown : kMsgMiddleUp;
        // Buttons other than these three leave msg at 0 and are ignored.
        if (msg != 0) {
          queue.push_back(Message{1, msg, KeyStateBits(), MouseParam(e.button.x, e.button.y), 0});
        }
        break;
      }
      case SDL_MOUSEWHEEL: {
        int delta = e.wheel.y * 120;
        // SDL marks reversed scrolling as flipped; negating restores the usual sign.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        if (delta != 0) {
          // The delta goes in the high 16 bits, the button and modifier bits in the low ones. One
          // notch back is -120, or 0xFF88, giving 0xFF880000; the unsigned 16-bit step stops the
          // sign from spreading further up.
          queue.push_back(Message{1, kMsgWheel,
                                  (uintptr_t(uint16_t(int16_t(delta))) << 16) | KeyStateBits(),
                                  MouseParam(x, y), 0});
        }
        break;
      }
      default:
        break;
    }
  }

  SDL_Cursor* cursors_[5] = {};  // by PointerShape, made on first use
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  // Size of the current texture, compared by Present with each frame.
  int texW_ = 0, texH_ = 0;
  static constexpr std::chrono::milliseconds kWorkPumpInterval{20};
  std::chrono::steady_clock::time_point lastWorkPump_{};
};

}  // namespace

// The backend comes back without a window; Open has to succeed before anything can be shown.
std::unique_ptr<Backend> MakeSdlBackend() { return std::make_unique<SdlBackend>(); }

}  // namespace zarn::platform
