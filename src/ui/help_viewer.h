// The help viewer. Context help is a plain text file of numbered entries:
// a header line "#nnnn title" starts an entry, its lines follow up to the
// next '#' line. The first character of a line marks it: '!' red, '%' fixed
// pitch, '&' a picture ("&name width height"), '|' the end of the first
// page (shown in blue in the full window), '$nnnn' the lines of entry nnnn
// inserted in its place (one level deep); any other line is plain text.
//
// An entry is shown in the text page window, or in the text editor when the
// user prefers (settings section 0, byte 106, bit 0); the popup shows the
// first page of an entry beside the pointer (menu hover help).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/own_windows.h"

namespace zarn {

inline constexpr const char* kHelpFileName = "Z4HELP.TXT";
inline constexpr const char* kHelpFallbackFileName = "Z4Helpde.txt";
inline constexpr const char* kHelpEditorFileName = "Z4HELP.TMP";
inline constexpr const char* kHelpNotFound = "Help not found!";
inline constexpr int kHelpTextMaxLines = 400;   // read from one entry
inline constexpr int kHelpTextSlots = 401;  // kept after the includes
inline constexpr int kHelpTextChars = 100;
// The hint under a popup whose entry has more than its first page.
inline constexpr int16_t kTextMoreHelp = 3111;
// The caption of the box for an entry that neither file holds.
inline constexpr int16_t kTextHelpCaption = 4937;

// Set while the user asked for help (help mode: the next command shows its
// help instead of running); cleared when the help has been shown.
extern uint8_t HelpMode;

// Entry n of the file; header receives the header line. False when the file
// cannot be opened or has no entry n.
bool ReadHelpEntry(const std::string& fileName, int32_t n, std::string& header,
                   std::vector<std::string>& lines, int32_t& count);
// Replaces every '$nnnn' line by the lines of entry nnnn (1..9998) of the
// main help file; lines of included entries are not expanded again, a '$'
// line that cannot be resolved is dropped, at most 401 lines are kept.
void ExpandHelpIncludes(std::vector<std::string>& lines);
// The lines of entry n as the full display shows them: the main file, the
// fallback file when the main one gave no lines, "Help not found!" when
// neither did (under a header of its own: the number and text 4937);
// includes expanded.
void CollectHelpEntry(int32_t n, std::string& header, std::vector<std::string>& lines);
// Writes the entry for the text editor: the title (header characters 7-24)
// first, then every line but the '&' lines, with the mark of '!', '%' and
// '|' lines removed.
void WriteHelpForEditor(const std::string& fileName, const std::string& header,
                        const std::vector<std::string>& lines);
// Whether help goes to the text editor (settings section 0, byte 106, bit 0).
bool HelpInTextEditor();

// Shows entry n; always 0.
uint8_t ShowHelpEntry(int16_t n);
void ShowHelp(int16_t n);
// When show: the help of entry n, and help mode ends.
void ShowHelpFor(int16_t& n, bool show);
// The help of the current command (CommandCode); installed as HelpHook.
void ShowCommandHelp();
// The entry's lines of the main file joined with CR LF; "no data" when the
// file or the entry is missing.
std::string HelpEntryText(int16_t n);

// What the popup of an entry shows: its rows (0: no popup), the number of
// the entry's lines on its page, and whether the "more" hint follows.
struct THelpPopupPage {
  int16_t Rows = 0;
  int16_t PageLines = 0;
  bool Hint = false;
  int32_t Width = 0;  // of the text, without the margins
};
// The popup page of the lines: up to the first '|' line or empty line, cut
// to the screen's row limit (ScreenLastRow / 14 - 4, at most 40).
THelpPopupPage MeasureHelpPopup(const std::string& header, const std::vector<std::string>& lines);
// Opens the popup for entry n of the main file at the pointer; window.Rows
// is 0 when nothing was shown.
bool ShowHelpPopup(int16_t n, TWindowRec& window);
void CloseHelpPopup(TWindowRec& window);

}  // namespace zarn
