// The line editor every own dialog edits its values with: a field of a given
// length at a text cell, a blinking cursor, insert editing, clipboard keys,
// the calculator on Alt+R, and a set of keys that leave the field with an
// exit code.
//
// The exit code is the one result byte that all input routines of the
// toolkit share (fields, spinners, lists, menus, dialogs), so that a dialog
// moves between its fields with the same keys everywhere. 0 means "no exit
// yet" and keeps an input loop running; every other value ends the routine.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// --- Exit codes ----------------------------------------------------------------------

inline constexpr uint8_t kExitNone = 0;
// Enter; Tab in the line editor; the left button; an allowed letter in the
// one-letter field; OK in the spinners.
inline constexpr uint8_t kExitAccept = 2;
// Esc; the right button; the view changed under the input; the Cancel icon.
inline constexpr uint8_t kExitCancel = 3;
inline constexpr uint8_t kExitUp = 4;        // previous field
inline constexpr uint8_t kExitDown = 5;      // next field; Tab in the letter fields
inline constexpr uint8_t kExitPageDown = 6;
inline constexpr uint8_t kExitPageUp = 7;
// F1..F8 give 8..15. F1 (8) is also the OK icon, F2 (9) also the middle button.
inline constexpr uint8_t kExitF1 = 8;
inline constexpr uint8_t kExitF2 = 9;
inline constexpr uint8_t kExitF10 = 17;
inline constexpr uint8_t kExitCtrlY = 18;    // a plain text field was emptied
// Ctrl+K with a letter A..Z gives 19..44 in a plain text field.
inline constexpr uint8_t kExitCtrlKA = 19;
inline constexpr uint8_t kExitAltE = 44;     // every field kind
inline constexpr uint8_t kExitLeft = 45;     // field kind 3 only
inline constexpr uint8_t kExitRight = 46;    // field kind 3 only
inline constexpr uint8_t kExitDel = 47;      // field kinds 3 and 4
// A turn of the mouse wheel, while a WheelEndsFields lives.
inline constexpr uint8_t kExitWheel = 48;
inline constexpr uint8_t kExitCtrlRight = 121;
inline constexpr uint8_t kExitCtrlLeft = 122;
inline constexpr uint8_t kExitCtrlHome = 123;
inline constexpr uint8_t kExitCtrlEnd = 124;
inline constexpr uint8_t kExitCtrlL = 125;
inline constexpr uint8_t kExitCtrlE = 126;
inline constexpr uint8_t kExitCtrlS = 127;
// Ctrl+B in a plain text field: this + the cursor position (1..100).
inline constexpr uint8_t kExitCtrlBBase = 155;

// --- Field kinds ----------------------------------------------------------------------

// 0 plain text: Alt+letters insert symbol characters; Ctrl+B, E, K letter,
//   L, S and Y leave the field with their codes.
inline constexpr uint8_t kFieldText = 0;
// 1 upper-case text (the DOS umlauts u, a, o become upper case too).
inline constexpr uint8_t kFieldUpper = 1;
// 2 number: a comma is entered as a point; a first key that is a digit,
//   ".", "-" or "+" replaces the whole text; Alt+R opens the calculator.
inline constexpr uint8_t kFieldNumber = 2;
// 3 number; Left and Right (Ctrl not held) leave with 45 and 46, Del with 47.
inline constexpr uint8_t kFieldNumberArrows = 3;
// 4 number; Del leaves with 47.
inline constexpr uint8_t kFieldNumberDel = 4;
// 5 first-key rule and calculator, commas kept (kinds above 6 alike).
inline constexpr uint8_t kFieldFirstKey = 5;
// 6 password: upper case, shown as "*", first-key rule and calculator, commas kept.
inline constexpr uint8_t kFieldPassword = 6;

// Colour numbers of a field being edited: numeric fields are white on black
// while edited and black on white afterwards; text fields in the status line
// the other way round.
inline constexpr int16_t kFieldWhite = 261;
inline constexpr int16_t kFieldBlack = 274;

// Alt+letter in a plain text field (and in the sign editor's line): the
// symbol character of the stroke fonts that the scan code inserts, 0 none.
uint8_t AltSymbolCharacter(uint8_t scan);

// Reads the scan code that follows a 0 in the key queue and maps it: F1..F8
// to 8..15, F10 to 17, Up 4, PgUp 7, Down 5, PgDn 6. F9 shows the help of the
// current command and leaves exit as it is; so does every other key.
void ReadFunctionKey(uint8_t& exit);

// Edits `text` in place in cells column .. column + maxLength - 1 of text row
// `row` (box x = 8 column .. 8 (column + maxLength) - 1, y = 16 row + 4 ..
// 16 row + 15) until a key or button gives an exit code other than 0. The
// cursor starts behind the text. On leaving, the text stays drawn in the
// editing colours; the caller redraws it in its own.
void EditField(int16_t column, int16_t row, int16_t maxLength, uint8_t kind, std::string& text,
               int16_t background, int16_t textColour, uint8_t& exit);

// While one lives, a turn of the mouse wheel ends the field being edited
// with kExitWheel and stays in WheelDelta for the caller: for dialogs whose
// wheel turns a value while a field stands open for typing.
class WheelEndsFields {
 public:
  WheelEndsFields();
  ~WheelEndsFields();
  WheelEndsFields(const WheelEndsFields&) = delete;
  WheelEndsFields& operator=(const WheelEndsFields&) = delete;
};

}  // namespace zarn
