// Yes/no switches and choices among a few named settings, each chosen by its
// key letter, as short in-place fields in text cells next to the number
// fields. They move a dialog on with the line editor's exit codes.
//
// A yes/no answer is stored as a letter: "J" for yes (also taken: "O" and
// "Y"), "N" for no, a blank for "not set"; every byte but the yes letters
// counts as no.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Texts 100 (yes) and 101 (no) of the language text file.
inline constexpr int16_t kYesTextNumber = 100;
inline constexpr int16_t kNoTextNumber = 101;
// A letter-choice field offers up to six options.
inline constexpr int kChoiceOptionCount = 6;

bool IsYesLetter(char answer);

// Three blanks and the yes text (5 characters) for a yes letter, else three
// blanks and the no text.
void YesNoText(char answer, std::string& text);
// 1.0 for a yes letter, else 0.0 (where a switch enters a calculation).
float YesKeyValue(char answer);

// A one-character field at a text cell that takes one of the `allowed`
// letters (as typed, or upper-cased) with exit 2; Tab gives 5, Enter 2,
// Esc 3, the buttons 2, 3 and 9, the function keys their codes.
void EditLetterField(char& ch, const std::string& allowed, int16_t column, int16_t row,
                     uint8_t& exit);

// One option of a letter-choice field: its key letter and text (at most 20
// characters shown).
struct TChoiceOption {
  char letter = ' ';
  std::string text;
};

// A field that shows the text of the option whose letter is ch. Typed keys
// (upper-cased; "O" counts as "J") choose an option, a blank chooses
// "not set"; choosing does not end the field. Tab 5, Enter 2, Esc 3, the
// buttons and function keys as in EditLetterField. A ch that matches no
// option becomes 0 at the start.
void EditLetterChoice(char& ch, const TChoiceOption (&options)[kChoiceOptionCount],
                      int16_t column, int16_t row, uint8_t& exit);
void EditLetterChoice(char& ch, char letter1, const std::string& text1, char letter2,
                      const std::string& text2, char letter3, const std::string& text3,
                      char letter4, const std::string& text4, char letter5,
                      const std::string& text5, char letter6, const std::string& text6,
                      int16_t column, int16_t row, uint8_t& exit);

// A small picture menu at pixel (x, y) with the title and the items yes
// (icon "OK") and no (icon "Abbruch"): yes gives "J", no "N", the third
// result a blank; closing it otherwise leaves the answer.
void AskYesNoMenu(int16_t x, int16_t y, const std::string& title, char& answer);

// Turns the exit code of a yes/no field into an answer: PgDn (6) sets "N",
// PgUp (7) "J"; F2 or a middle click (9) opens AskYesNoMenu just below the
// field's row and sets exit to 0, so the dialog stays on the field.
void ExitKeyToYesNo(char& answer, uint8_t& exit, int16_t x, int16_t row);

}  // namespace zarn
