// A one-line input window that asks for a set of numbers written as a list
// with ranges ("1,3,7-11 15") and returns it as 200 flags, with the layers it
// is built from: the placement of a box on the screen by a code 1..9 (the
// same grid the field dialogs use), a small captioned input window with OK
// and Cancel icons, and a filter that accepts only a given set of characters.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zarn {

inline constexpr int kNumberSetSize = 200;
using TNumberSetFlags = std::array<uint8_t, kNumberSetSize>;

// The language text warning of a wrong number list.
inline constexpr int16_t kNumberListError = 9949;

// Top left corner of a box of width x height pixels: codes 1..3 at the top
// of the drawing area (left, centred, right edge of the screen), 4..6 at the
// screen's middle, 7..9 at its bottom; 0 and every other code centred. x is
// taken down to a multiple of 8, y to one of 16.
void PlaceBox(int16_t code, int16_t width, int16_t height, int16_t& y, int16_t& x);

// A captioned window with a prompt and one field of fieldWidth characters,
// edited with the line editor's `kind`; exitCode 8 (OK icon or F1) or 3
// (cancel). Enter only ends one editing pass.
void RunInputWindow(const std::string& title, const std::string& prompt, std::string& text,
                    uint8_t kind, int16_t placement, int16_t fieldWidth, uint8_t& exitCode);
// RunInputWindow until the text holds only characters of `allowed` (empty:
// all); exitCode 2 accepted, 3 cancelled (text is then put back).
void RunFilteredInput(const std::string& title, const std::string& prompt, std::string& text,
                      uint8_t kind, const std::string& allowed, int16_t placement,
                      int16_t fieldWidth, uint8_t& exitCode);

// The parser of a number list: sets the flags of the numbers and ranges and
// returns false when a number is above 199, a range runs backwards or a
// number does not convert (the flags set before stay set). Flags are not
// cleared first.
bool ParseNumberList(const std::string& text, TNumberSetFlags& flags);

// Asks for a number list; all flags are cleared, then set for the listed
// numbers. exitCode 3 when cancelled or when the list was wrong (after the
// warning), else 2.
void AskNumberSet(const std::string& title, const std::string& prompt, TNumberSetFlags& flags,
                  int16_t placement, int16_t fieldWidth, uint8_t& exitCode);

}  // namespace zarn
