// The text forms of numbers that dialogs, the status line, reports and files
// share, and the in-place number fields built on the line editor: a number
// is shown in a field, edited as text, evaluated, range-checked and shown
// again. A field being edited is white on black; afterwards it is black on
// white, always as a text-cell line.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// --- Text forms -------------------------------------------------------------------------

// decimals < width: fixed-point with `decimals` digits, right-aligned in
// `width` characters (wider when needed, at most 20); with width 8 a longer
// result is cut to its first 8 characters.
// decimals >= width (the compact form, used with width 0): fixed-point with
// `decimals` digits; with 3 decimals (and decimals > width) trailing zeros of
// the decimals are dropped, then a bare point; leading blanks are removed.
void RealToText(uint8_t width, uint8_t decimals, std::string& text, float value);
// width <= 0 gives the plain decimal text, otherwise the text right-aligned
// with blanks in `width` characters; at most 20 characters.
void IntToText(int16_t value, int16_t width, std::string& text);
// The same for a 32-bit value, cut to its first 10 characters.
void LongToText(int32_t value, int16_t width, std::string& text);
// LongToText with the leading blanks (up to character `width`) made "0":
// 42 with width 4 gives "0042".
void LongToZeroText(int32_t value, int16_t width, std::string& text);
// Hours, minutes and seconds joined by ":", each at least two digits:
// 3725 gives "01:02:05".
void SecondsToText(int32_t seconds, std::string& text);
// "(" + the eight bits, most significant first + ")B": 5 gives "(00000101)B".
void ByteToBinaryText(uint8_t b, std::string& text);
// 1..15 as four binary digits (5 gives "0101"); anything else "0000".
void NibbleToBinaryText(int32_t n, std::string& text);
// The date text followed by the time text.
void GetDateTimeText(std::string& text);

// --- The working-time clock ---------------------------------------------------------------

// When StartWorkTimer ran (wall clock).
extern uint16_t WorkStartHour;
extern uint16_t WorkStartMinute;
extern uint16_t WorkStartSecond;
extern uint16_t WorkStartHundredths;

void StartWorkTimer();
// "ArbZeit=" and the time since StartWorkTimer: [hours ":"] minutes ":"
// seconds ":" hundredths, each a two-character field padded with a blank;
// hours only when above 0. A run across midnight counts on.
void WorkTimeText(std::string& text);
// The same text for a given present time.
std::string WorkTimeTextAt(uint16_t hour, uint16_t minute, uint16_t second,
                           uint16_t hundredths);
// WorkTimeText as a cell line at column 1, text row 1, black on light grey.
void ShowWorkTime();

// --- Number fields ---------------------------------------------------------------------------
// Each shows the number, runs the line editor with field kind 2 and loops
// until the value is acceptable. An invalid or out-of-range entry is edited
// again with a signal, even after Esc; the value is stored even when the
// field is left with Esc (callers that want Esc to restore keep the old
// value themselves). exit is the line editor's exit code.

// An 8-character field; min and max are first rounded to `decimals`.
void EditRealField(float& value, int16_t column, int16_t row, float max, float min,
                   uint8_t decimals, uint8_t& exit);
// The same with a field of `width` characters.
void EditRealFieldWidth(float& value, int16_t column, int16_t row, float max, float min,
                        uint8_t width, uint8_t decimals, uint8_t& exit);
// EditRealField with 3 decimals.
void EditRealField3(float& value, int16_t column, int16_t row, float max, float min,
                    uint8_t& exit);
// As EditRealField, but an out-of-range entry only sounds the signal and is
// clamped instead of being edited again.
void EditRealFieldClamped(float& value, int16_t column, int16_t row, float max, float min,
                          uint8_t decimals, uint8_t& exit);
// A 32-bit integer in an 8-character field.
void EditLongField(int32_t& value, int32_t max, int32_t min, int16_t column, int16_t row,
                   uint8_t& exit);
// A 16-bit integer in a field of `width` characters.
void EditIntField(int16_t& value, int16_t max, int16_t min, int16_t width, int16_t column,
                  int16_t row, uint8_t& exit);
// A 16-bit integer typed into the status line after the prompt; Esc gives
// the old value back.
void AskIntInStatusLine(const std::string& prompt, int16_t& value, int16_t max, int16_t min,
                        uint8_t& exit);

}  // namespace zarn
