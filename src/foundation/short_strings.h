// Small operations on the system's short texts (at most 255 bytes, in the
// DOS code page) and the evaluator behind every number field, which takes a
// small arithmetic expression as well as a plain number.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Rotary axis diameter in mm; a "W" in a number entry turns degrees into mm
// of its circumference. The settings fill it in when applied.
extern float RotaryDiameter;

// Sets the length of a text whose characters were filled in elsewhere; new
// characters are NUL.
void SetStrLen(std::string& s, uint8_t length);
// The substring of `count` characters from position `start` (1-based), cut
// at the end of the text: a start below 1 counts as 1, one beyond the end
// and a negative count give an empty text.
std::string CopyStr(const std::string& s, int32_t start, int32_t count);
// n blanks; n is taken as a byte (256 gives none, -1 gives 255).
std::string MakeBlanks(int32_t n);
std::string TrimLeadingBlanks(const std::string& s);
// Keeps at most the first n - 1 characters, then drops the blanks at the end.
void TrimTrailingBlanks(std::string& s, int32_t n);
// Blanks appended (PadRight) or put in front (PadLeft) up to the width, at
// most 255; a longer text is returned unchanged.
std::string PadRight(const std::string& s, int32_t width);
std::string PadLeft(const std::string& s, int32_t width);
// Drop characters from the end (CutToLength) or the start (CutFromLeft)
// until the text is at most `pixelWidth` wide in the Arial face; the text is
// changed in place and returned.
std::string CutToLength(std::string& s, int32_t pixelWidth);
std::string CutFromLeft(std::string& s, int32_t pixelWidth);
// a to z and the umlauts 228, 246, 252 become upper case (196, 214, 220).
void UpperCaseUmlauts(std::string& s);

// Whole-text number parsing. errorPos is 0 when the whole text is a valid
// number, else the 1-based position of the first character that does not
// fit (one past the end when the text stops too early, so an empty text
// gives 1); the result is then 0. Leading blanks are allowed.
int32_t ParseInt(const std::string& s, int32_t& errorPos);
// A real with "." as decimal point and an optional exponent ("1.5", ".5",
// "5.", "-2e3"); at least one mantissa digit. Values beyond the float range
// are invalid (position of the last character); tiny ones become 0.
float ParseReal(const std::string& s, int32_t& errorPos);

// The value of a number entry such as "12,5", "2+3*4" (no precedence: 20),
// "100 mm" or "W90". errorPos is that of the last number read (0 valid),
// relative to that number, or 255 when the entry held no number at all.
float EvalNumberInput(const std::string& s, int16_t& errorPos);

}  // namespace zarn
