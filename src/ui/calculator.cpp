#include "ui/calculator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"

namespace zarn {

namespace {

constexpr int16_t kBlack = 274;
constexpr int16_t kWhite = 261;
constexpr int16_t kLightGrey = 260;

// DOS code page characters of the tape and the keypad.
constexpr char kDegreeSign = char(248);
constexpr char kSuperscriptTwo = char(253);
constexpr char kRootSign = char(251);
constexpr char kPlusMinusSign = char(241);
constexpr char kPiSign = char(227);
constexpr char kDoubleBar = char(186);

// The window and the tape box.
constexpr int16_t kWindowRight = 416;
constexpr int16_t kWindowBottom = 159;
constexpr int16_t kWindowRows = 10;
constexpr int16_t kBoxLeft = 6, kBoxTop = 14, kBoxRight = 410, kBoxBottom = 34;
constexpr int16_t kIndicatorX = 8, kTapeX = 40, kTextY = 20;

// Keypad geometry: four rows, nine columns. The digit block (keys 1 to 12)
// is numbered row by row like a keypad, the other columns top down.
constexpr int16_t kRowY[4] = {43, 72, 101, 130};
constexpr int16_t kColumnX[9] = {6, 34, 62, 90, 118, 178, 238, 298, 358};
constexpr int16_t kKeyHeight = 22;
constexpr int16_t kNarrowKey = 20;
constexpr int16_t kWideKey = 52;

// Angles: the factor from degrees to radians.
constexpr double kDegree = std::numbers::pi / 180.0;
// Stands in for a zero divisor of 1/x and of the arc functions.
constexpr float kTiny = 0.0000001f;

bool IsNumberChar(char ch) {
  return (ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == 'E';
}

// Length of the number run that ends the tape. An exponent written with a
// plus sign ("1.0000000E+0007") is part of the run, so that a large result
// reads back as itself and not as its exponent.
size_t NumberRunLength(const std::string& d) {
  size_t n = 0;
  while (n < d.size()) {
    const size_t i = d.size() - 1 - n;
    const char ch = d[i];
    const bool exponentSign = ch == '+' && i > 0 && d[i - 1] == 'E';
    if (!IsNumberChar(ch) && !exponentSign) break;
    ++n;
  }
  return n;
}

// Appends at the right end; the tape scrolls to the left by the length.
void ShiftIn(TCalculatorState& c, const std::string& s) {
  const std::string joined = c.Display + s;
  c.Display = joined.substr(joined.size() - kCalcDisplayLength);
}

bool EndsWithBlankZero(const TCalculatorState& c) {
  return c.Display[kCalcDisplayLength - 2] == ' ' && c.Display[kCalcDisplayLength - 1] == '0';
}

// The number at the end of the tape replaced by `text`; what stands left of
// it stays, and the line is right-aligned to the tape's length again.
void ReplaceNumber(TCalculatorState& c, const std::string& text) {
  const size_t run = NumberRunLength(c.Display);
  std::string line = c.Display.substr(0, c.Display.size() - run) + text;
  if (line.size() < size_t(kCalcDisplayLength)) {
    line.insert(0, size_t(kCalcDisplayLength) - line.size(), ' ');
  } else {
    line.erase(0, line.size() - size_t(kCalcDisplayLength));
  }
  c.Display = line;
}

// A new calculation after a result: a separator on the tape, nothing pending.
void StartNewCalculation(TCalculatorState& c) {
  c.ResultShown = 0;
  ShiftIn(c, std::string(" ") + kDoubleBar + " ");
  c.Accumulator = 0.0f;
  c.AccEmpty = 1;
  c.PointEntered = 0;
  c.PendingOp = 0;
}

void ApplyPending(TCalculatorState& c) {
  const double a = c.Accumulator, b = c.Operand;
  switch (c.PendingOp) {
    case kCalcAdd: c.Accumulator = float(a + b); break;
    case kCalcSubtract: c.Accumulator = float(a - b); break;
    case kCalcMultiply: c.Accumulator = float(a * b); break;
    case kCalcDivide: c.Accumulator = float(a / b); break;
    default: break;
  }
}

// Reads the operand from the tape; false without a number.
bool ReadOperand(TCalculatorState& c) {
  float v = 0.0f;
  const bool ok = CalcDisplayNumber(c.Display, v);
  c.Operand = ok ? v : 0.0f;
  return ok;
}

// The typed keys: digits and the point edit the tape at once; the others
// give the key code of their button.
void HandleTypedKey(TCalculatorState& c, uint8_t key, int16_t& keyCode) {
  if (key == ',') key = '.';
  const bool digit = key >= '0' && key <= '9';
  if (digit || key == '.') {
    if (c.FreshStart != 0) {
      c.Display.assign(kCalcDisplayLength, ' ');
      c.FreshStart = 0;
      c.ResultShown = 0;
    }
    if (c.ResultShown != 0) StartNewCalculation(c);
  }
  switch (key) {
    case 8:
    case 83:  // Backspace, Del or S
      if (IsNumberChar(c.Display.back())) {
        if (c.Display.back() == '.') c.PointEntered = 0;
        c.Display = " " + c.Display.substr(0, kCalcDisplayLength - 1);
      }
      break;
    case 25: keyCode = kCalcClear; break;  // Ctrl+Y
    case '*': keyCode = kCalcMultiply; break;
    case '+': keyCode = kCalcAdd; break;
    case '-': keyCode = kCalcSubtract; break;
    case '/':
    case ':': keyCode = kCalcDivide; break;
    case '.':
      if (c.PointEntered == 0) {
        ShiftIn(c, ".");
        c.PointEntered = 1;
      }
      break;
    case '0':
      if (!EndsWithBlankZero(c)) ShiftIn(c, "0");
      break;
    case 59:   // F1
    case 210:  // Alt+R
      keyCode = kCalcOk;
      break;
    case '=': keyCode = kCalcEquals; break;
    case 'C': keyCode = kCalcCos; break;
    case 'G':
    case 248: keyCode = kCalcDegrees; break;
    case 'M': keyCode = kCalcStore; break;
    case 'R': keyCode = kCalcRecall; break;
    case 'T': keyCode = kCalcTan; break;
    case 177: keyCode = kCalcReciprocal; break;  // Alt+1
    case 195: keyCode = kCalcArcCos; break;      // Alt+C
    case 208: keyCode = kCalcPi; break;          // Alt+P
    case 209: keyCode = kCalcSquare; break;      // Alt+Q
    case 211: keyCode = kCalcArcSin; break;      // Alt+S
    case 212: keyCode = kCalcArcTan; break;      // Alt+T
    case 214: keyCode = kCalcPlusMinus; break;   // Alt+V
    case 215: keyCode = kCalcRoot; break;        // Alt+W
    default:
      if (key >= '1' && key <= '9') {
        if (EndsWithBlankZero(c)) {
          c.Display.back() = char(key);
        } else {
          ShiftIn(c, std::string(1, char(key)));
        }
      }
      break;
  }
}

// The functions: the result value and the text that replaces the operand.
void ApplyFunction(TCalculatorState& c, int16_t key) {
  double x = c.Operand;
  const double toRadians = c.Degrees != 0 ? kDegree : 1.0;
  double r = 0.0;
  std::string text;
  auto arcDivisor = [](double v) {
    const double s = std::sqrt(1.0 - v * v);
    return s == 0.0 ? double(kTiny) : s;
  };
  switch (key) {
    case kCalcSquare:
      r = x * x;
      text = CalcNumberText(float(x)) + kSuperscriptTwo + "=";
      break;
    case kCalcRoot:
      r = std::sqrt(std::fabs(x));
      text = std::string(1, kRootSign) + CalcNumberText(float(x)) + "=";
      break;
    case kCalcReciprocal:
      if (x == 0.0) x = kTiny;
      r = 1.0 / x;
      text = "1/" + CalcNumberText(float(x)) + "=";
      break;
    case kCalcSin:
      r = std::sin(x * toRadians);
      text = "sin(" + CalcNumberText(float(x)) + ")=";
      break;
    case kCalcCos:
      r = std::cos(x * toRadians);
      text = "cos(" + CalcNumberText(float(x)) + ")=";
      break;
    case kCalcTan: {
      const double co = std::cos(x * toRadians);
      r = co == 0.0 ? 0.0 : std::sin(x * toRadians) / co;
      text = "tan(" + CalcNumberText(float(x)) + ")=";
      break;
    }
    case kCalcArcSin:
    case kCalcArcCos:
      // Beyond 1 only the fractional part is taken, so the root stays real.
      if (std::fabs(x) > 1.0) x -= std::trunc(x);
      r = std::atan(x / arcDivisor(x));
      if (key == kCalcArcCos) r = std::numbers::pi / 2.0 - r;
      r /= toRadians;
      text = std::string(key == kCalcArcSin ? "asin(" : "acos(") + CalcNumberText(float(x)) + ")=";
      break;
    case kCalcArcTan:
      r = std::atan(x) / toRadians;
      text = "atan(" + CalcNumberText(float(x)) + ")=";
      break;
    default:
      return;
  }
  c.Accumulator = float(r);
  ReplaceNumber(c, text + CalcNumberText(c.Accumulator));
  c.PendingOp = key;
  c.ResultShown = 1;
  c.PointEntered = 0;
}

TWindowRec CalculatorWindow() {
  TWindowRec w;
  w.X1 = 0;
  w.Y1 = 0;
  w.X2 = kWindowRight;
  w.Y2 = kWindowBottom;
  w.Rows = kWindowRows;
  return w;
}

// The three signs of the tape that the screen's code page lacks (root, pi
// and the double bar) are drawn as small figures in their 8-pixel cells, so
// that they do not show as foreign letters. y is the text's y as OutTextXY
// takes it; the digits stand from y to y + 11.
void DrawSignFigure(int32_t x, int32_t y, char sign) {
  SetLineStyle(0, 0xFFFF, 1);
  switch (sign) {
    case kRootSign: {
      const int32_t p[] = {x, y + 6, x + 2, y + 5, x + 4, y + 11, x + 7, y - 1, x + 8, y - 1};
      DrawPolyline(5, p);
      break;
    }
    case kPiSign:
      DrawLine(x, y + 2, x + 7, y + 2);
      DrawLine(x + 2, y + 2, x + 2, y + 11);
      DrawLine(x + 5, y + 2, x + 5, y + 10);
      DrawLine(x + 6, y + 11, x + 7, y + 10);
      break;
    case kDoubleBar:
      DrawLine(x + 2, y - 3, x + 2, y + 12);
      DrawLine(x + 5, y - 3, x + 5, y + 12);
      break;
    default:
      break;
  }
}

bool IsFigure(char ch) { return ch == kRootSign || ch == kPiSign || ch == kDoubleBar; }

// Text in the fixed 8-pixel font with the figures of DrawSignFigure.
void DrawTapeText(int32_t x, int32_t y, const std::string& text) {
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !IsFigure(text[i])) continue;
    if (i > start) OutTextXY(x + 8 * int32_t(start), y, text.substr(start, i - start));
    if (i < text.size()) DrawSignFigure(x + 8 * int32_t(i), y, text[i]);
    start = i + 1;
  }
}

void DrawIndicator(const TCalculatorState& c) {
  SetFillStyle(1, kWhite);
  DrawFilledRect(kIndicatorX, kBoxTop + 1, kTapeX - 1, kBoxBottom - 1);
  SetColor(kBlack);
  OutTextXY(kIndicatorX, kTextY, CalcAngleIndicator(c));
}

void DrawTape(const TCalculatorState& c) {
  SetFillStyle(1, kWhite);
  DrawFilledRect(kTapeX, kBoxTop + 1, kBoxRight - 1, kBoxBottom - 1);
  SetColor(kBlack);
  DrawTapeText(kTapeX, kTextY, c.Display);
}

void DrawCalculator(TWindowRec& w, const TCalculatorState& c) {
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, "");
  SetFillStyle(1, kWhite);
  DrawFilledRect(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
  SetLineStyle(0, 0xFFFF, 1);
  SetColor(kBlack);
  DrawRectOutline(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
  DrawIndicator(c);
  DrawTape(c);
  for (int16_t k = 1; k <= kCalcKeyCount; ++k) {
    const TButtonRec b = CalculatorButton(k);
    const std::string caption = CalculatorCaption(k);
    if (caption.size() == 1 && IsFigure(caption[0])) {
      DrawButton(" ", b, kLightGrey, kBlack, false);
      SetColor(kBlack);
      DrawSignFigure((b.X1 + b.X2) / 2 - 4, (b.Y1 + b.Y2) / 2 - 5, caption[0]);
    } else {
      DrawButton(caption, b, kLightGrey, kBlack, false);
    }
  }
  ResetWriteMode();
}

}  // namespace

void ResetCalculator(TCalculatorState& c) {
  c.Display = " Vor-nek" + std::string(37, ' ') + "0";
  c.FreshStart = 1;
  c.PointEntered = 0;
  c.ResultShown = 0;
  c.AccEmpty = 1;
  c.Accumulator = 0.0f;
  c.Memory = 0.0f;
  c.Operand = 0.0f;
}

void OpenCalculatorState(TCalculatorState& c) {
  ResetCalculator(c);
  c.PendingOp = 0;
  c.Degrees = 1;
}

std::string CalcNumberText(float x) {
  // A negative zero shows as zero.
  const double v = x == 0.0f ? 0.0 : double(x);
  const double a = std::fabs(v);
  char buffer[64];
  if (a <= 9999999.999) {
    int decimals = 8;
    if (a > 999999.999) {
      decimals = 0;
    } else if (a > 99999.999) {
      decimals = 1;
    } else if (a > 9999.999) {
      decimals = 2;
    } else if (a > 999.999) {
      decimals = 3;
    } else if (a > 99.999) {
      decimals = 4;
    } else if (a > 9.999) {
      decimals = 5;
    } else if (a > 0.999) {
      decimals = 6;
    } else if (a >= 0.001) {
      decimals = 7;
    }
    std::snprintf(buffer, sizeof buffer, "%8.*f", decimals, v);
    return std::string(buffer).substr(0, 20);
  }
  if (!std::isfinite(v)) {
    const char* word = std::isnan(v) ? "Nan" : (v > 0 ? "+Inf" : "-Inf");
    std::snprintf(buffer, sizeof buffer, "%16s", word);
    return buffer;
  }
  // Exponent form: sign place, one digit, seven decimals, "E", sign and four digits.
  std::snprintf(buffer, sizeof buffer, "%.7E", a);
  std::string digits(buffer);
  const size_t e = digits.find('E');
  const int exponent = std::atoi(digits.c_str() + e + 1);
  digits.resize(e);
  std::snprintf(buffer, sizeof buffer, "%c%sE%c%04d", v < 0 ? '-' : ' ', digits.c_str(),
                exponent < 0 ? '-' : '+', std::abs(exponent));
  return std::string(buffer).substr(0, 20);
}

bool CalcDisplayNumber(const std::string& display, float& value) {
  value = 0.0f;
  const size_t run = NumberRunLength(display);
  if (run == 0) return false;
  int16_t error = 0;
  const float v = EvalNumberInput(display.substr(display.size() - run), error);
  if (error != 0) return false;
  value = v;
  return true;
}

std::string CalcAngleIndicator(const TCalculatorState& c) {
  return c.Degrees != 0 ? std::string(1, kDegreeSign) + "  |" : "rad|";
}

bool CalculatorAction(TCalculatorState& c, uint8_t inputKey, int16_t keyCode,
                      std::string& result) {
  if (inputKey <= 225) {
    HandleTypedKey(c, inputKey, keyCode);
  } else if (keyCode >= 1 && keyCode <= kCalcKeyCount && keyCode != kCalcBlank2) {
    c.FreshStart = 0;
  }
  switch (keyCode) {
    case kCalcAdd:
    case kCalcSubtract:
    case kCalcMultiply:
    case kCalcDivide: {
      if (!ReadOperand(c)) break;
      if (c.AccEmpty != 0) {
        c.Accumulator = c.Operand;
      } else {
        ApplyPending(c);
      }
      static constexpr const char* kSigns[4] = {" + ", " - ", " * ", " : "};
      ShiftIn(c, kSigns[keyCode - kCalcAdd]);
      c.PendingOp = keyCode;
      c.AccEmpty = 0;
      c.ResultShown = 0;
      c.PointEntered = 0;
      break;
    }
    case kCalcEquals: {
      if (!ReadOperand(c) || c.PendingOp == 0) break;
      ApplyPending(c);
      const std::string r = CalcNumberText(c.Accumulator);
      ShiftIn(c, " = " + r);
      c.ResultShown = 1;
      c.AccEmpty = 1;
      break;
    }
    case kCalcSquare:
    case kCalcRoot:
    case kCalcReciprocal:
    case kCalcSin:
    case kCalcCos:
    case kCalcTan:
    case kCalcArcSin:
    case kCalcArcCos:
    case kCalcArcTan:
      if (ReadOperand(c)) ApplyFunction(c, keyCode);
      break;
    case kCalcPlusMinus:
      // The sign of the number at the end changes; a pending operation still
      // applies to it, so 2 + 5 +/- = gives -3.
      if (ReadOperand(c)) {
        ReplaceNumber(c, CalcNumberText(-c.Operand));
        c.ResultShown = 1;
        c.PointEntered = 0;
      }
      break;
    case kCalcDegrees:
      c.Degrees = c.Degrees != 0 ? 0 : 1;
      break;
    case kCalcPi:
      if (EndsWithBlankZero(c)) c.Display.assign(kCalcDisplayLength, ' ');
      if (c.ResultShown != 0) StartNewCalculation(c);
      ShiftIn(c, "3.1415926536");
      c.PointEntered = 1;
      break;
    case kCalcStore:
      if (ReadOperand(c)) c.Memory = c.Operand;
      break;
    case kCalcRecall:
      ShiftIn(c, " RCL" + CalcNumberText(c.Memory));
      c.ResultShown = 0;
      break;
    case kCalcBlank1:
    case kCalcBlank2:
    case kCalcBlank3:
      ShiftIn(c, " ");
      break;
    case kCalcClear:
      ResetCalculator(c);
      // Nothing stays pending either: after Clr, 5 = shows 5.
      c.PendingOp = 0;
      break;
    case kCalcEscape:
      result.clear();
      return true;
    case kCalcOk:
      result = ReadOperand(c) ? CalcNumberText(c.Operand) : std::string();
      return true;
    default:
      break;
  }
  return false;
}

TButtonRec CalculatorButton(int16_t keyCode) {
  TButtonRec b;
  if (keyCode < 1 || keyCode > kCalcKeyCount) return b;
  int column = 0, row = 0;
  if (keyCode <= 12) {
    column = (keyCode - 1) % 3;
    row = (keyCode - 1) / 3;
  } else {
    column = 3 + (keyCode - 13) / 4;
    row = (keyCode - 13) % 4;
  }
  b.State = 1;
  b.X1 = kColumnX[column];
  b.Y1 = kRowY[row];
  b.X2 = int16_t(b.X1 + (column < 4 ? kNarrowKey : kWideKey));
  b.Y2 = int16_t(b.Y1 + kKeyHeight);
  return b;
}

std::string CalculatorCaption(int16_t keyCode) {
  static const std::string kCaptions[kCalcKeyCount] = {
      "1",    "2",      "3",     "4",
      "5",    "6",      "7",     "8",
      "9",    "0",      ".",     std::string(1, kPlusMinusSign),
      "+",    "-",      "*",     ":",
      std::string("x") + kSuperscriptTwo, "sqr(x)", "1/X", "=",
      "sin",  "cos",    "tan",   std::string(1, kDegreeSign) + "/rad",
      "asin", "acos",   "atan",  std::string(1, kPiSign),
      "STO",  "RCL",    " ",     " ",
      " ",    "Clr",    "Esc",   "OK",
  };
  if (keyCode < 1 || keyCode > kCalcKeyCount) return {};
  return kCaptions[keyCode - 1];
}

int16_t CalculatorKeyAt(int32_t x, int32_t y) {
  for (int16_t k = 1; k <= kCalcKeyCount; ++k) {
    if (ButtonContains(CalculatorButton(k), x, y)) return k;
  }
  return 0;
}

void RunCalculator(std::string& result) {
  result.clear();
  HideCursor();
  CursorMode = kCursorArrow;
  TWindowRec w = CalculatorWindow();
  OpenWindow(w);
  TCalculatorState c;
  OpenCalculatorState(c);
  DrawCalculator(w, c);

  for (;;) {
    TrackMouse();
    int16_t keyCode = 0;
    uint8_t key = InputKey;
    if (MouseButtonState == kButtonLeft) {
      keyCode = CalculatorKeyAt(MouseX, MouseY);
      // The digit keys and the point type their character.
      if (keyCode >= 1 && keyCode <= 9) key = uint8_t('0' + keyCode);
      if (keyCode == 10) key = '0';
      if (keyCode == 11) key = '.';
    } else if (MouseButtonState == kButtonRight) {
      keyCode = kCalcEscape;
      key = kNoKey;
    }
    if (key == kNoKey && keyCode == 0 && MouseButtonState == kButtonNone) continue;
    const bool done = CalculatorAction(c, key, keyCode, result);
    if (done) break;
    HideCursor();
    DrawIndicator(c);
    DrawTape(c);
    ResetWriteMode();
    WaitMouseRelease();
  }

  HideCursor();
  CursorMode = DefaultCursorMode;
  CloseWindow(w);
  ClearKeyQueue();
}

void InstallCalculator() { CalculatorHook = [](std::string& r) { RunCalculator(r); }; }

}  // namespace zarn
