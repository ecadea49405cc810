/*
 * Keeps a choice field in its own input loop until a key or mouse button sets a non-zero exit
 * code, which the calling dialog uses to move on. Both field kinds take their input through
 * NextInput, which puts buttons before keys, and draw themselves highlighted while active and
 * normal when they end. Answers are stored as single letters in the caller's variable and change
 * as soon as a key matches, so Esc does not bring the earlier letter back. Yes/no answers can also
 * come from a picture menu, reached through the exit code of a field that has already ended.
 */
#include "ui/choice_fields.h"


#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "platform/clock.h"
#include "ui/line_editor.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"

namespace zarn {
namespace {

constexpr size_t kMaxOptionText = 20;
constexpr size_t kMaxMenuTitle = 49;
// The yes and no texts are taken this wide.
constexpr int16_t kAnswerTextWidth = 5;

// Highlighted: white on black; normal: black on white.
void DrawChoice(int16_t column, int16_t row, const std::string& text, bool highlighted) {
  WriteTextCell(column, row, text, highlighted, kFieldBlack, kFieldWhite);
  ResetWriteMode();
}

// The exit code of a mouse button state: left 2, right (4 or more) 3, middle 9.
uint8_t ExitOfButtons(uint8_t buttons) {
  // Middle is tested first so that the >= comparison below cannot claim it; what is left cancels
  // from kButtonRight upwards and accepts below that.
  if (buttons == kButtonMiddle) return kExitF2;
  return buttons >= kButtonRight ? kExitCancel : kExitAccept;
}

// Besides a to z, three codes above 127 have an upper-case partner; every other byte comes back
// unchanged, so digits and control keys pass through.
uint8_t UpperCaseLetter(uint8_t c) {
  if (c >= 'a' && c <= 'z') return uint8_t(c - 'a' + 'A');
  switch (c) {
    case 129: return 154;
    case 132: return 142;
    case 148: return 153;
    default: return c;
  }
}

// Waits for the next input of a choice field: a button gives its exit code
// (returned as true with key 0), a key comes back in `key`.
bool NextInput(uint8_t& key, uint8_t& exit) {
  // A pressed button wins over a waiting key, which stays in the queue. A key of 0 with a false
  // result announces a function key, whose code the caller must still fetch with ReadFunctionKey.
  for (;;) {
    const uint8_t buttons = PollMouseButtons();
    if (buttons != kButtonNone) {
      exit = ExitOfButtons(buttons);
      return true;
    }
    if (KeyPressed()) {
      key = ReadKey();
      return false;
    }
    // Gives up the processor between polls; without the pause the wait would keep it fully busy.
    platform::SleepMs(1);
  }
}

// The option of a letter; slots with a blank or NUL letter are unused.
const TChoiceOption* FindOption(const TChoiceOption (&options)[kChoiceOptionCount], char letter) {
  // TChoiceOption starts with a blank letter, so without this test a blank would match the first
  // unused slot. If two options share a letter, the first one wins.
  if (letter == ' ' || letter == '\0') return nullptr;
  for (const TChoiceOption& o : options) {
    if (o.letter == letter) return &o;
  }
  return nullptr;
}

std::string OptionText(const TChoiceOption& o) { return o.text.substr(0, kMaxOptionText); }

}  // namespace

// Only capitals count: a stored "j" is a no.
bool IsYesLetter(char answer) { return answer == 'J' || answer == 'O' || answer == 'Y'; }

void YesNoText(char answer, std::string& text) {
  text = "   " + GetText(IsYesLetter(answer) ? kYesTextNumber : kNoTextNumber, kAnswerTextWidth);
}

float YesKeyValue(char answer) { return IsYesLetter(answer) ? 1.0f : 0.0f; }

void EditLetterField(char& ch, const std::string& allowed, int16_t column, int16_t row,
                     uint8_t& exit) {
  exit = kExitNone;
  DrawChoice(column, row, std::string(1, ch), true);
  // A button still held from reaching the field, or keys typed ahead, would otherwise answer it at
  // once.
  WaitMouseRelease();
  ClearKeyQueue();
  while (exit == kExitNone) {
    uint8_t key = 0;
    if (NextInput(key, exit)) break;
    if (key == 0) {
      ReadFunctionKey(exit);
    } else if (key == 9) {
      exit = kExitDown;
    } else if (key == 13) {
      exit = kExitAccept;
    } else if (key == 27) {
      exit = kExitCancel;
    } else if (allowed.find(char(key)) != std::string::npos) {
      // The typed form is tried before the upper-cased one: with "jN" allowed, "j" is stored as
      // "j", while "n" fails here and is stored as "N" by the next branch.
      ch = char(key);
      exit = kExitAccept;
    } else if (allowed.find(char(UpperCaseLetter(key))) != std::string::npos) {
      ch = char(UpperCaseLetter(key));
      exit = kExitAccept;
    }
  }
  DrawChoice(column, row, std::string(1, ch), false);
}

void EditLetterChoice(char& ch, const TChoiceOption (&options)[kChoiceOptionCount],
                      int16_t column, int16_t row, uint8_t& exit) {
  exit = kExitNone;
  std::string shown;
  if (const TChoiceOption* o = FindOption(options, ch)) {
    shown = OptionText(*o);
  } else if (ch == ' ') {
    shown = " ";
  } else {
    // An unknown letter is cleared and the field starts with an empty text; Enter then leaves ch
    // at 0.
    ch = '\0';
  }
  DrawChoice(column, row, shown, true);
  // A shorter text must not leave the end of a longer one standing.
  auto show = [&](const std::string& text) {
    // The old text is blanked at its own length before shown is replaced: going from 9 characters
    // to 3 first draws 9 blanks. Swapping the steps would lose the old length.
    if (text.size() < shown.size()) DrawChoice(column, row, std::string(shown.size(), ' '), false);
    shown = text;
    DrawChoice(column, row, shown, true);
  };
  while (exit == kExitNone) {
    uint8_t key = 0;
    if (NextInput(key, exit)) break;
    // Options are looked up by the upper-cased key, so an option with a lower-case letter can be
    // shown at the start but not chosen by typing.
    key = UpperCaseLetter(key);
    if (key == 0) {
      ReadFunctionKey(exit);
    } else if (key == 9) {
      exit = kExitDown;
    } else if (key == 13) {
      exit = kExitAccept;
    } else if (key == 27) {
      exit = kExitCancel;
    } else {
      // The yes option must therefore carry the letter "J"; one lettered "O" cannot be reached
      // from the keyboard.
      if (key == 'O') key = 'J';
      if (const TChoiceOption* o = FindOption(options, char(key))) {
        ch = o->letter;
        show(OptionText(*o));
      } else if (key == ' ') {
        ch = ' ';
        show(" ");
      }
    }
    if (exit == kExitNone) DrawChoice(column, row, shown, true);
  }
  DrawChoice(column, row, shown, false);
}

void EditLetterChoice(char& ch, char letter1, const std::string& text1, char letter2,
                      const std::string& text2, char letter3, const std::string& text3,
                      char letter4, const std::string& text4, char letter5,
                      const std::string& text5, char letter6, const std::string& text6,
                      int16_t column, int16_t row, uint8_t& exit) {
  // Callers with fewer than six options pass a blank or NUL letter for the rest, which FindOption
  // skips.
  const TChoiceOption options[kChoiceOptionCount] = {{letter1, text1}, {letter2, text2},
                                                     {letter3, text3}, {letter4, text4},
                                                     {letter5, text5}, {letter6, text6}};
  EditLetterChoice(ch, options, column, row, exit);
}

void AskYesNoMenu(int16_t x, int16_t y, const std::string& title, char& answer) {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = x;
  menu.Y = y;
  menu.Title = title.substr(0, kMaxMenuTitle);
  menu.Items[1] = GetText(kYesTextNumber, -kAnswerTextWidth);
  menu.Icons[1] = "OK";
  menu.Items[2] = GetText(kNoTextNumber, -kAnswerTextWidth);
  menu.Icons[2] = "Abbruch";
  // The menu starts on yes whatever the current answer is. RunMenu puts its outcome in Selected,
  // and a value outside 1 to 3 leaves the answer alone.
  menu.Selected = 1;
  RunMenu(menu);
  switch (menu.Selected) {
    case 1: answer = 'J'; break;
    case 2: answer = 'N'; break;
    case 3: answer = ' '; break;
    default: break;
  }
}

// Called after a field has ended. PgDn and PgUp keep their exit code, so the dialog still moves on
// with the new answer.
void ExitKeyToYesNo(char& answer, uint8_t& exit, int16_t x, int16_t row) {
  switch (exit) {
    case kExitPageDown:
      answer = 'N';
      break;
    case kExitPageUp:
      answer = 'J';
      break;
    case kExitF2:
      // Turns the text row into a pixel position: row 10 gives 16 * 10 + 18 = 178, two pixels
      // below the lower edge of its 16-pixel cell.
      AskYesNoMenu(x, int16_t(16 * int32_t(row) + 18), "", answer);
      exit = kExitNone;
      break;
    default:
      break;
  }
}

}  // namespace zarn
