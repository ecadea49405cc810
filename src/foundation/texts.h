// Texts by number from the language text file, and the message boxes the
// system uses for warnings, errors and yes/no questions.
//
// The language text file "ZARN.TX0" holds fixed records of 42 bytes: 40
// characters in the DOS code page and CR LF; text n is the record at byte
// 42 * n. It stays open for the whole session in TextFileVar.
//
// Message boxes are drawn by the program itself, centred in the main window,
// with the warning icon and the buttons the flags ask for; they wait for a
// key or a click on a button and put back the screen under them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "platform/canvas.h"

namespace zarn {

constexpr int32_t kTextRecordSize = 42;
constexpr int32_t kTextWidth = 40;
// Name of the language text file in the program folder.
extern const char* const kTextFileName;  // "ZARN.TX0"

// The language text file, opened read only with record size 1.
extern TFileVar TextFileVar;

// While set, ShowWarning, ShowError and ShowWarningBuffer show nothing and
// AskYesNoTwoLines answers no (batch runs that must not stop for a box).
extern uint8_t SilentMode;

// Opens ProgramFolder + "ZARN.TX0" into TextFileVar (checked Assign and
// Reset, read only, record size 1); CloseTextFile closes it again, for
// instance to copy a language variant over it.
void OpenTextFile();
void CloseTextFile();

// |w| characters of record n (1 <= |w| <= 40; larger widths read 40); with
// w < 0 trailing blanks are removed. The text stays in the DOS code page.
// Characters missing at the end of the file read as blanks; a negative
// number makes the read fail (pending error code 1011).
std::string GetText(int16_t n, int16_t w);
// The first 39 characters of record n, untrimmed.
std::string GetTextRaw(uint16_t n);
// Two blanks, then GetText(n, w).
std::string GetTextIndented(int16_t n, int16_t w);

// Message box flags (the low nibble chooses the buttons).
enum MessageBoxFlags : uint16_t {
  kMbOk = 0x0000,
  kMbOkCancel = 0x0001,
  kMbAbortRetryIgnore = 0x0002,
  kMbYesNoCancel = 0x0003,
  kMbYesNo = 0x0004,
  kMbRetryCancel = 0x0005,
  kMbIconWarning = 0x0030,
  kMbDefaultButton2 = 0x0100,
  kMbDefaultButton3 = 0x0200,
  kMbSystemModal = 0x1000,
};
// The button that answered a box.
enum MessageBoxAnswer : int32_t {
  kIdNone = 0,
  kIdOk = 1,
  kIdCancel = 2,
  kIdAbort = 3,
  kIdRetry = 4,
  kIdIgnore = 5,
  kIdYes = 6,
  kIdNo = 7,
};

// What the last message box showed and how it was answered. Kept for tests
// and diagnostics; the boxes never read it.
struct TMessageBoxRecord {
  std::string caption;  // DOS code page, as the caller gave it
  std::string text;
  uint16_t flags = 0;  // as shown: the caller's flags with the warning icon and system-modal
  int32_t answer = kIdNone;
  bool result = false;
  uint32_t shownCount = 0;  // boxes shown since the start
  platform::Rect box{};     // client pixels, right and bottom exclusive
  std::vector<platform::Rect> buttons;  // in the order shown
};
const TMessageBoxRecord& LastMessageBox();

// A modal box with the caption, the text (lines split at CR LF) and the
// buttons of the flags, always with the warning icon. True for OK, Abort,
// Ignore and Yes; false for Cancel, Retry and No. Enter takes the default
// button, Escape the last button that answers false (OK when there is
// none), letters their button (Y or J, N, O, C, A, R, I); Tab and the arrow
// keys move the focus. A close request of the window answers as Escape and
// is passed on once the box is gone.
bool ShowMessageBox(const std::string& caption, const std::string& text, uint16_t flags);
// The same for a long NUL-terminated text (at most 1023 characters are read).
bool ShowMessageBoxLong(const std::string& caption, const char* text, uint16_t flags);

// Waits until no mouse button is held, then asks with the product name as
// caption and Yes/No buttons; true for Yes.
bool AskYesNo(const std::string& text);
// AskYesNo of text n (width -39); the answer is also stored in `answer`.
bool AskYesNoText(int16_t n, bool& answer);
// AskYesNo of the two lines joined by CR LF.
void AskYesNoTwoLines(const std::string& first, const std::string& second, bool& answer);
// Waits as AskYesNo, then an OK box with the product name as caption.
void ShowWarning(const std::string& text);

// A text buffer of 1024 bytes: NUL-terminated text of at most 1023
// characters, with its length kept apart.
constexpr size_t kTextBufferSize = 1024;
// Appends s (at most 255 characters); when the length would reach 1024,
// only 1023 - length characters are appended. The text is NUL-terminated
// again. A length outside 0..1023 is taken as the nearest valid one.
void AppendToTextBuffer(char (&buffer)[kTextBufferSize], int16_t& length, const std::string& s);
// Waits as AskYesNo, then an OK box of the buffer's text.
void ShowWarningBuffer(const char (&buffer)[kTextBufferSize]);

// Error box captioned "Error": for n up to 10000 text n (width -39); above,
// " File-Error IOResult=" and n - 10000 at least three wide; at most 40
// characters.
void ShowError(uint16_t n);
std::string ErrorText(uint16_t n);
// Error box of a text.
void ShowErrorText(const std::string& text);

// The system sound of a kind: 2 information, 3 the default sound, 4
// warning, 5 error, 6 question, any other value the simple beep.
void BeepByKind(int16_t kind);

}  // namespace zarn
