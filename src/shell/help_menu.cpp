/*
 * Runs the help pop-up as a loop that rebuilds the menu on each pass, so that an entry's text and
 * icon show a choice just made. A web link or a result without a case of its own ends the loop.
 * The start-window switch is one bit in settings section 0 and is read from there every time, not
 * kept in memory. A visit to the language chooser is remembered over the passes and returned,
 * which makes HelpMenuCommand reload the command bar and menu page.
 */
#include "shell/help_menu.h"

#include <filesystem>

#include "foundation/checked_files.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "shell/language_files.h"
#include "shell/side_menu.h"
#include "ui/help_viewer.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/system_summary.h"
#include "ui/text_file_editing.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

// The buffer ends one byte after the start-window byte, so at must lie between 0 and 107.
uint8_t ReadSection0Byte(int at) {
  uint8_t section[kStartWindowByte + 2] = {};
  ReadSection(0, section, sizeof section);
  return section[at];
}

void WriteSection0Byte(int at, uint8_t value) {
  uint8_t section[kStartWindowByte + 2] = {};
  // The section is read before it is written back; a fresh buffer would zero the settings around
  // the changed byte.
  ReadSection(0, section, sizeof section);
  section[at] = value;
  WriteSection(0, section, sizeof section);
}

// Leaves an empty file in place and does not create a missing one; the error_code overloads keep a
// failure from throwing.
void TruncateFile(const std::string& name) {
  std::error_code ec;
  if (std::filesystem::exists(name, ec)) std::filesystem::resize_file(name, 0, ec);
}

}  // namespace

bool StartWindowWanted() { return (ReadSection0Byte(kStartWindowByte) & kStartWindowBit) != 0; }

void SetStartWindowWanted(bool on) {
  uint8_t b = ReadSection0Byte(kStartWindowByte);
  // The other seven bits stay as they are: 0x07 becomes 0x05 when switched off.
  b = on ? uint8_t(b | kStartWindowBit) : uint8_t(b & ~kStartWindowBit);
  WriteSection0Byte(kStartWindowByte, b);
}

bool HelpMenu() {
  bool languageChanged = false;
  TMenuInfoLines info;
  info[0] = GetText(2188, -39);
  info[1] = GetText(2189, -39);
  // Taken once before the loop, since the pointer moves during a choice and the menu would
  // otherwise wander with it.
  const int16_t x = MouseX, y = int16_t(MouseY - 32);
  for (;;) {
    TMenuRec menu;
    InitMenu(menu);
    menu.X = x;
    menu.Y = y;
    menu.Title = GetText(1251, -29);
    menu.Picture = "ProgrammHilfe1";
    menu.PictureWidth = 60;
    menu.PictureHeight = 40;
    menu.InfoLines = &info;
    const bool on = StartWindowWanted();
    menu.Items[1] = GetText(1155, -29) + " " + GetText(on ? 363 : 364, -10) + ".";
    menu.Icons[1] = on ? "AUSWAHL" : "NOTAUSW";
    menu.Items[2] = GetText(2636, -39);
    menu.Icons[2] = "Parameter";
    menu.Items[3] = GetText(2837, -39);
    menu.Icons[3] = "HILFE_W";
    menu.Items[4] = GetText(1008, -39);
    menu.Icons[4] = "MenueRec";
    menu.Items[5] = GetText(9893, -39);
    menu.Icons[5] = "TEXEDIT";
    menu.Items[6] = GetText(1716, -39);
    menu.Icons[6] = "FlaggeDeut";
    menu.Items[7] = GetText(3530, -39);
    menu.Icons[7] = "FlaggeDeut";
    menu.Items[8] = GetText(4024, -39);
    menu.Icons[8] = "_INTERNET";
    menu.Items[9] = GetText(9894, -39);
    menu.Icons[9] = "_INTERNET";
    menu.Selected = 1;
    RunMenu(menu);
    switch (menu.Selected) {
      case 1:
        SetStartWindowWanted(!on);
        break;
      case 2: {
        bool yes = false;
        AskYesNoTwoLines(GetText(2635, -39), GetText(1019, -39), yes);
        if (yes) {
          TruncateFile(WorkFolder + "ZARN.PAR");
          TruncateFile(WorkFolder + "ZS07.TMP");
          // Must follow both truncations, or the load could still find the old contents.
          LoadSettings();
          RequestRedraw(2);
        }
        break;
      }
      case 3:
        ShowHelpEntry(7905);
        break;
      case 4:
        AppendLogLineStamped("Edit: ");
        EditProgramList(5);
        WaitMouseRelease();
        ViewInterrupt = 0;
        break;
      case 5:
        ShowSystemSummary();
        break;
      case 6:
        ChooseLanguage();
        languageChanged = true;
        break;
      case 7:
        ChooseMenuSet();
        break;
      case 8:
        // A key absent from the store gives an empty text, which OpenUrl ignores; the menu closes
        // all the same.
        OpenUrl(ReadStoreValue(kStoreStartPage).value_or(""));
        return languageChanged;
      case 9:
        OpenUrl(ReadStoreValue(kStoreOffersPage).value_or(""));
        return languageChanged;
      default:
        return languageChanged;
    }
  }
}

void HelpMenuCommand() {
  if (HelpMenu()) {
    LoadCommandBar(0);
    ShowMenuPage(2);
  }
}

std::string ManualPath() {
  // Indices 0 and 1 select the German page, any other index the English one.
  const bool german = LanguageIndex == 0 || LanguageIndex == 1;
  return ProgramFolder + "help/" + (german ? "_PlexaArt.htm" : "_PlexaArt_en.htm");
}

void OpenManual() {
  const std::string page = ManualPath();
  if (IsFilePresent(page)) {
    OpenUrl(page);
    return;
  }
  ShowWarning(GetText(3900, -39) + "\r\n" + GetText(3901, -39) + "\r\n" + GetText(3902, -39) +
              "\r\n" + ProgramFolder + "help/");
}

void OpenUrl(const std::string& text) {
  if (!text.empty()) OpenDocument(text);
}

}  // namespace zarn
