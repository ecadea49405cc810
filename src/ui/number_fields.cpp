#include "ui/number_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/short_strings.h"
#include "foundation/texts.h"
#include "ui/line_editor.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"

namespace zarn {

uint16_t WorkStartHour = 0;
uint16_t WorkStartMinute = 0;
uint16_t WorkStartSecond = 0;
uint16_t WorkStartHundredths = 0;

namespace {

constexpr size_t kMaxShortString = 255;
constexpr size_t kMaxFormatted = 20;
constexpr size_t kMaxLongText = 10;
// Number fields keep their text in a string of at most 10 characters.
constexpr size_t kMaxFieldText = 10;
constexpr int16_t kLightGrey = 260;

// A float in fixed-point notation, right-aligned in `width` characters.
std::string FixedText(int32_t width, int32_t decimals, float value) {
  // Room for the largest float with every decimal a byte can ask for.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, double(value));
  std::string s(buf);
  if (s.size() > kMaxShortString) s.resize(kMaxShortString);
  return s;
}

// Rounds to n decimals (0..5; any other n to an integer), ties to even,
// through a 64-bit integer. A value too large for that stays as it is.
float RoundToDecimalsLocal(float value, int16_t n) {
  static constexpr double kFactors[] = {1, 10, 100, 1000, 10000, 100000};
  const double factor = (n >= 0 && n <= 5) ? kFactors[n] : 1.0;
  const double scaled = std::nearbyint(double(value) * factor);
  if (!(std::fabs(scaled) < 9.0e18)) return value;
  return float(double(int64_t(scaled)) / factor);
}

// Above max gives max; anything not >= min (a not-a-number too) gives min.
template <typename T>
T Clamp(T value, T min, T max) {
  if (value > max) return max;
  if (!(value >= min)) return min;
  return value;
}

// The pattern of every real field: shown, edited, evaluated, range-checked.
void RunRealField(float& value, int16_t column, int16_t row, float max, float min,
                  uint8_t width, uint8_t decimals, bool clampOnly, uint8_t& exit) {
  min = RoundToDecimalsLocal(min, decimals);
  max = RoundToDecimalsLocal(max, decimals);
  exit = kExitNone;
  int16_t errorPos = 0;
  do {
    value = Clamp(value, min, max);
    const float shown = value;
    std::string text;
    RealToText(width, decimals, text, value);
    if (text.size() > kMaxFieldText) text.resize(kMaxFieldText);
    EditField(column, row, width, kFieldNumber, text, kFieldBlack, kFieldWhite, exit);
    value = EvalNumberInput(text, errorPos);
    if (exit == kExitWheel && (errorPos != 0 || value > max || value < min)) {
      // The wheel takes over: an entry that cannot stand is dropped, not
      // asked for again.
      value = shown;
      errorPos = 0;
    } else if (!clampOnly && exit != kExitCancel && (value > max || value < min)) {
      errorPos = -1;
      Beep();
    }
  } while (errorPos != 0);
  value = Clamp(value, min, max);
  std::string text;
  RealToText(width, decimals, text, value);
  if (text.size() > kMaxFieldText) text.resize(kMaxFieldText);
  WriteTextCell(column, row, text, false, kFieldBlack, kFieldWhite);
  ResetWriteMode();
}

// The integer fields: right-aligned text, the integer parser, no rounding.
// acceptOnly: only an accepted entry is range-checked (the status line).
template <typename T>
void RunIntField(T& value, T max, T min, int16_t width, int16_t column, int16_t row,
                 int16_t background, int16_t textColour, bool acceptOnly, uint8_t& exit) {
  exit = kExitNone;
  int32_t v = value;
  int32_t errorPos = 0;
  do {
    v = Clamp<int32_t>(v, min, max);
    // The text form keeps 10 characters; padded wider, the digits would be
    // cut off and the field could only be left by typing a new number.
    std::string text;
    LongToText(v, std::min<int16_t>(width, int16_t(kMaxLongText)), text);
    EditField(column, row, width, kFieldNumber, text, background, textColour, exit);
    v = ParseInt(text, errorPos);
    const bool checked = acceptOnly ? exit == kExitAccept : exit != kExitCancel;
    if (checked && (v > int32_t(max) || v < int32_t(min))) {
      errorPos = -1;
      Beep();
    }
  } while (errorPos != 0);
  value = T(Clamp<int32_t>(v, min, max));
}

// A text field width for the formatter: none below 1, at most a short string.
int FieldWidth(int16_t width) { return width > 0 ? std::min<int>(width, 255) : 0; }

std::string TwoWide(int32_t v) {
  std::string s;
  IntToText(int16_t(v), 2, s);
  return s;
}

}  // namespace

// --- Text forms --------------------------------------------------------------------------

void RealToText(uint8_t width, uint8_t decimals, std::string& text, float value) {
  if (decimals < width) {
    text = FixedText(width, decimals, value);
    if (text.size() > kMaxFormatted) text.resize(kMaxFormatted);
    if (width == 8 && text.size() > 8) text.resize(8);
    return;
  }
  text = FixedText(10, decimals, value);
  if (decimals > width && decimals == 3 && text.find('.') != std::string::npos) {
    // Trailing zeros of the decimals only, then a bare point.
    int dropped = 0;
    while (dropped < 3 && !text.empty() && text.back() == '0') {
      text.pop_back();
      ++dropped;
    }
    if (dropped == 3 && !text.empty() && text.back() == '.') text.pop_back();
  }
  text = TrimLeadingBlanks(text);
}

void IntToText(int16_t value, int16_t width, std::string& text) {
  char buf[300];
  std::snprintf(buf, sizeof buf, "%*d", FieldWidth(width), int(value));
  text = buf;
  if (text.size() > kMaxFormatted) text.resize(kMaxFormatted);
}

void LongToText(int32_t value, int16_t width, std::string& text) {
  char buf[300];
  std::snprintf(buf, sizeof buf, "%*ld", FieldWidth(width), long(value));
  text = buf;
  if (text.size() > kMaxLongText) text.resize(kMaxLongText);
}

void LongToZeroText(int32_t value, int16_t width, std::string& text) {
  LongToText(value, width, text);
  for (size_t i = 0; i < text.size() && int32_t(i) < width && text[i] == ' '; ++i) text[i] = '0';
}

void SecondsToText(int32_t seconds, std::string& text) {
  const int64_t s = std::llabs(int64_t(seconds));
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%02lld:%02lld:%02lld", seconds < 0 ? "-" : "",
                static_cast<long long>(s / 3600), static_cast<long long>((s / 60) % 60),
                static_cast<long long>(s % 60));
  text = buf;
}

void ByteToBinaryText(uint8_t b, std::string& text) {
  text = "(";
  for (int bit = 7; bit >= 0; --bit) text += ((b >> bit) & 1) ? '1' : '0';
  text += ")B";
}

void NibbleToBinaryText(int32_t n, std::string& text) {
  if (n < 1 || n > 15) n = 0;
  text.clear();
  for (int bit = 3; bit >= 0; --bit) text += ((n >> bit) & 1) ? '1' : '0';
}

void GetDateTimeText(std::string& text) { text = GetDateText() + GetTimeText(); }

// --- The working-time clock ----------------------------------------------------------------

void StartWorkTimer() {
  GetTime(WorkStartHour, WorkStartMinute, WorkStartSecond, WorkStartHundredths);
}

std::string WorkTimeTextAt(uint16_t hour, uint16_t minute, uint16_t second,
                           uint16_t hundredths) {
  int32_t hs = int32_t(hundredths) - WorkStartHundredths;
  int32_t s = int32_t(second) - WorkStartSecond;
  int32_t m = int32_t(minute) - WorkStartMinute;
  int32_t h = int32_t(hour) - WorkStartHour;
  if (hs < 0) {
    hs += 100;
    --s;
  }
  if (s < 0) {
    s += 60;
    --m;
  }
  if (m < 0) {
    m += 60;
    --h;
  }
  if (h < 0) h += 24;  // the run went across midnight
  std::string text = GetText(10413, -10);
  if (h > 0) text += TwoWide(h) + ":";
  text += TwoWide(m) + ":" + TwoWide(s) + ":" + TwoWide(hs);
  return text;
}

void WorkTimeText(std::string& text) {
  uint16_t h = 0, m = 0, s = 0, hs = 0;
  GetTime(h, m, s, hs);
  text = WorkTimeTextAt(h, m, s, hs);
}

void ShowWorkTime() {
  std::string text;
  WorkTimeText(text);
  WriteTextCell(1, 1, text, false, kFieldBlack, kLightGrey);
  ResetWriteMode();
}

// --- Number fields -------------------------------------------------------------------------

void EditRealField(float& value, int16_t column, int16_t row, float max, float min,
                   uint8_t decimals, uint8_t& exit) {
  RunRealField(value, column, row, max, min, 8, decimals, false, exit);
}

void EditRealFieldWidth(float& value, int16_t column, int16_t row, float max, float min,
                        uint8_t width, uint8_t decimals, uint8_t& exit) {
  RunRealField(value, column, row, max, min, width, decimals, false, exit);
}

void EditRealField3(float& value, int16_t column, int16_t row, float max, float min,
                    uint8_t& exit) {
  EditRealField(value, column, row, max, min, 3, exit);
}

void EditRealFieldClamped(float& value, int16_t column, int16_t row, float max, float min,
                          uint8_t decimals, uint8_t& exit) {
  RunRealField(value, column, row, max, min, 8, decimals, true, exit);
}

void EditLongField(int32_t& value, int32_t max, int32_t min, int16_t column, int16_t row,
                   uint8_t& exit) {
  RunIntField<int32_t>(value, max, min, 8, column, row, kFieldBlack, kFieldWhite, false, exit);
  std::string text;
  LongToText(value, 8, text);
  WriteTextCell(column, row, text, false, kFieldBlack, kFieldWhite);
  ResetWriteMode();
}

void EditIntField(int16_t& value, int16_t max, int16_t min, int16_t width, int16_t column,
                  int16_t row, uint8_t& exit) {
  RunIntField<int16_t>(value, max, min, width, column, row, kFieldBlack, kFieldWhite, false,
                       exit);
  std::string text;
  IntToText(value, width, text);
  WriteTextCell(column, row, text, false, kFieldBlack, kFieldWhite);
  ResetWriteMode();
}

void AskIntInStatusLine(const std::string& prompt, int16_t& value, int16_t max, int16_t min,
                        uint8_t& exit) {
  ShowInputPrompt(prompt);
  WaitMouseRelease();
  ClearKeyQueue();
  const int16_t old = value;
  RunIntField<int16_t>(value, max, min, 8, EditColumn, kStatusEditRow, kFieldWhite,
                       kFieldBlack, true, exit);
  ClearStatusLine();
  if (exit == kExitCancel) value = old;
}

}  // namespace zarn
