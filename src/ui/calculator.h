// The pocket calculator that Alt+R opens while a number is being typed. It
// keeps a one-line tape of 46 characters: numbers, operators, function results
// and separators scroll to the left as new entries come in at the right end,
// and the number being worked on is the run of number characters that ends
// the tape. OK hands that number back to the field; Esc hands back nothing.
//
// The arithmetic runs left to right without precedence, as on a pocket
// calculator: 2 + 3 * 4 = gives 20.
#pragma once

#include <cstdint>
#include <string>

#include "ui/buttons.h"

namespace zarn {

constexpr int kCalcDisplayLength = 46;
constexpr int kCalcKeyCount = 36;

// Key codes of the keypad (the buttons are numbered column by column).
enum CalcKey : int16_t {
  kCalcNone = 0,
  kCalcPlusMinus = 12,
  kCalcAdd = 13,
  kCalcSubtract = 14,
  kCalcMultiply = 15,
  kCalcDivide = 16,
  kCalcSquare = 17,
  kCalcRoot = 18,
  kCalcReciprocal = 19,
  kCalcEquals = 20,
  kCalcSin = 21,
  kCalcCos = 22,
  kCalcTan = 23,
  kCalcDegrees = 24,
  kCalcArcSin = 25,
  kCalcArcCos = 26,
  kCalcArcTan = 27,
  kCalcPi = 28,
  kCalcStore = 29,
  kCalcRecall = 30,
  kCalcBlank1 = 31,
  kCalcBlank2 = 32,
  kCalcBlank3 = 33,
  kCalcClear = 34,
  kCalcEscape = 35,
  kCalcOk = 36,
};

// The calculator's state while it is open.
struct TCalculatorState {
  std::string Display;       // exactly 46 characters, the tape
  float Accumulator = 0.0f;  // the running result
  float Operand = 0.0f;      // the number last read from the tape
  float Memory = 0.0f;       // STO and RCL
  int16_t PendingOp = 0;     // the last operator or function key (13 + 14 - 15 * 16 :)
  uint8_t Degrees = 1;       // 1 angles in degrees, 0 radians
  uint8_t FreshStart = 1;    // the next digit clears the tape first
  uint8_t ResultShown = 0;   // the tape ends with a result; a digit starts anew
  uint8_t PointEntered = 0;  // the number being typed has its point already
  uint8_t AccEmpty = 1;      // the next operator takes the operand as the accumulator
};

// The state of a freshly opened calculator (degrees, nothing pending).
void OpenCalculatorState(TCalculatorState& c);
// The Clr key: the tape " Vor-nek", blanks and "0"; accumulator, memory and
// operand 0. The angle mode stays.
void ResetCalculator(TCalculatorState& c);

// The text of a result: up to 9999999.999 in fixed point, 8 wide, with
// fewer decimals the larger the value; larger values in exponent form, 16
// wide.
std::string CalcNumberText(float x);
// Reads the number that ends the tape: the longest run of digits, ".", "-"
// and "E" (and the sign right after an exponent's "E") that ends at the last
// character. False when there is none or it does not evaluate.
bool CalcDisplayNumber(const std::string& display, float& value);
// The four characters left of the tape: degree sign, two blanks and "|", or "rad|".
std::string CalcAngleIndicator(const TCalculatorState& c);

// One action of the calculator. inputKey is the key the poll read (255: none,
// upper-cased, Alt+letter as the letter + 128); keyCode the button clicked (0:
// none). Returns true when the calculator ends; result is then the number for
// OK or empty.
bool CalculatorAction(TCalculatorState& c, uint8_t inputKey, int16_t keyCode,
                      std::string& result);

// The rectangle of key 1..36 in client pixels (the window lies at the top
// left of the screen).
TButtonRec CalculatorButton(int16_t keyCode);
// The caption of key 1..36, in the DOS code page.
std::string CalculatorCaption(int16_t keyCode);
// The first key whose rectangle holds (x, y), edges included; 0 for none.
int16_t CalculatorKeyAt(int32_t x, int32_t y);

// Opens the calculator, runs it until OK or Esc and closes it again. result
// is the number at the end of the tape for OK, empty for Esc or without one.
void RunCalculator(std::string& result);
// Makes Alt+R in the status-line input open this calculator.
void InstallCalculator();

}  // namespace zarn
