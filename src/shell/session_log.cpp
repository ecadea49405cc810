/*
 * Builds the log's lines from the settings sections, the menu file and what the system reports,
 * and hands them to the AppendLogLine family. A program start trims the log and writes a block of
 * settings and machine lines; later LogCommand adds a line for the code in CommandCode, so it must
 * run before that global is cleared. The settings lines read their sections afresh and therefore
 * show what is stored, so a dialog must write its sections before it logs them.
 */
#include "shell/session_log.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/checked_files.h"
#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/short_strings.h"
#include "fonts/text_line_file.h"
#include "geometry/correction_settings.h"
#include "shell/menu_file.h"
#include "shell/startup.h"
#include "ui/about_box.h"
#include "ui/system_summary.h"

namespace zarn {

namespace {

// A real with three decimals and no padding.
std::string Real3(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

std::string Bit(uint8_t byte, int bit) { return ((byte >> bit) & 1) ? "1" : "0"; }

// The commands whose log text is fixed rather than taken from the menu file.
struct TFixedLogText {
  int32_t code;
  const char* text;
};
// Searched before the menu file, so an entry here wins over a menu record with the same code.
constexpr TFixedLogText kFixedTexts[] = {
    {40, "MarkPos"},
    {41, "markieren"},
    {45, "markieren-SecMenu"},
    {632, "UnDo"},
    {636, "ReDo"},
    {945, "Layer- (3D-) Werkzeug"},
    {1092, "CAD-Parameter"},
    {1093, "CAD-Parameter"},
    {1101, "Grafik einstellen"},
    {1102, "Grafik Neu"},
    {1105, "Grafik NORM"},
    {1106, "Grafik ZOOM-"},
    {1107, "Grafik ZOOM+"},
    {1111, "Grafik Alles"},
    {1113, "Grafik Hintergrund"},
    {1115, "Reliefgrafik-Einstellung [N]"},
    {1306, "Fr\x84serSpur"},  // "ä" in the DOS code page
    {3189, "direct mill auto"},
    {3190, "direct mill einricht."},
    {7927, "SetAktLayer"},
    {9945, "Relief Datei:"},
    {9946, "Relief Edit:"},
    {9947, "Relief Autokorr:"},
    {9948, "Relief VTR:"},
};

// Columns 37-40 of a menu record as a number; false when they are not one
// (blanks around the digits are allowed, blanks alone are not a number).
bool CodeField(const char* record, int32_t& code) {
  // Needs a record of at least 40 bytes, which the caller checks.
  std::string field(record + 36, 4);
  size_t a = field.find_first_not_of(' ');
  if (a == std::string::npos) return false;
  size_t b = field.find_last_not_of(' ');
  // A field of two blanks and "-7" is trimmed to "-7" and gives -7, while "1 2" or a lone sign
  // fails. Four characters hold 9999 at most, so the value cannot overflow.
  field = field.substr(a, b - a + 1);
  size_t i = 0;
  bool negative = false;
  if (field[0] == '-' || field[0] == '+') {
    negative = field[0] == '-';
    i = 1;
  }
  if (i >= field.size()) return false;
  int32_t value = 0;
  for (; i < field.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(field[i]))) return false;
    value = value * 10 + (field[i] - '0');
  }
  code = negative ? -value : value;
  return true;
}

// The item text of the code's record in the menu file, searched from the
// start; empty when the search stops before a match.
std::string MenuFileText(int32_t code) {
  // A menu file that is already open is borrowed; otherwise it is opened through the local
  // variable, and just that one is closed at the end. Borrowing moves the shared file position, so
  // other readers must seek before they read.
  TFileVar local;
  TFileVar* f = &MenuFileVar;
  if (!MenuFileVar.IsOpen()) {
    Assign(local, ProgramFolder + kMenuFileName);
    Reset(local, 1, 0);
    if (!local.IsOpen()) return {};
    f = &local;
  }
  Seek(*f, 0);
  std::string text;
  char record[kMenuRecordSize];
  for (;;) {
    uint32_t got = 0;
    BlockRdL(*f, record, kMenuRecordSize, got);
    // A record cut off before column 40 has no complete code field and ends the search, as the end
    // of the file does.
    if (got < 40) break;
    int32_t found = 0;
    // A record without a number in its code field also ends the search instead of being skipped,
    // so records behind it are not found.
    if (!CodeField(record, found)) break;
    if (found == code) {
      text.assign(record, 19);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      break;
    }
  }
  if (f == &local) Close(local);
  return text;
}

}  // namespace

void AppendLogLineDated(uint16_t number, const std::string& text) {
  AppendLogLine(number, GetDateText() + GetTimeText() + " " + text);
}

void LogDisplaySettings() {
  uint8_t display[122];
  ReadSection(3, display, sizeof display);
  uint8_t general[153];
  ReadSection(0, general, sizeof general);
  AppendLogLine(9800, "EPar KA=" + std::to_string(display[8]) + " SA=" +
                          std::to_string(display[9]) + " EX=" + Real3(LoadFloatLE(display + 0)) +
                          " EY=" + Real3(LoadFloatLE(display + 4)) +
                          " CK=" + Real3(LoadFloatLE(display + 53)));
  // Assembled low byte first and then taken as signed, so two bytes of 255 give -1, the lowest
  // value the display page accepts.
  const int16_t snapLayer = int16_t(uint16_t(display[58]) | uint16_t(display[59]) << 8);
  // FR is a whole byte printed as a real: 5 is logged as 5.000.
  AppendLogLine(9801, "EPar FR=" + Real3(display[57]) + " FL=" + std::to_string(snapLayer) +
                          " KT=" + Real3(LoadFloatLE(general + 27)));
}

void LogOptionFlags() {
  uint8_t general[153];
  ReadSection(0, general, sizeof general);
  // The same bits that GraphicsOptionsPage edits. A byte 104 of 0x14 has bits 2 and 4 set and logs
  // FS=1 FK=0 KF=1.
  AppendLogLine(9802, "FPar LF=" + Bit(general[103], 3) + " FS=" + Bit(general[104], 2) +
                          " FK=" + Bit(general[104], 3) + " KF=" + Bit(general[104], 4));
}

std::string CommandLogText(int32_t code) {
  for (const TFixedLogText& fixed : kFixedTexts)
    if (fixed.code == code) return fixed.text;
  // The look-up must neither report nor hide another error.
  const int32_t pending = PendingErrorCode;
  std::string text = MenuFileText(code);
  PendingErrorCode = pending;
  return text;
}

void LogCommand() {
  // Read as unsigned, so the code fits the log line's number field, 0 to 65535.
  const int32_t code = uint16_t(CommandCode);
  if (code == 0 || code == 7926) return;
  AppendLogLineDated(uint16_t(code), CommandLogText(code));
}

std::string ComputerLogText() {
  std::string computer = GetComputerNameStr();
  // 15 characters is the length limit of a NetBIOS computer name.
  if (computer.size() > 15) computer.resize(15);
  return "Comp: " + computer + ";  User: " + GetWindowsUserName() +
         ";  Mail: " + GetDefaultMailClient() + ";";
}

void WriteSessionLog() {
  // Trimming comes first; done afterwards, the new block's lines would count toward the limit and
  // push out older ones.
  TrimSessionLog(kSessionLogKeptLines);
  AppendLogLine(0, "----------");
  AppendLogLineStamped("Start " + GetVersionLine() + ": ");
  AppendLogLine(0, "AktVerz=" + WorkFolder);
  LogDisplaySettings();
  LogOptionFlags();
  LogCorrectionSettings();
  LogTextParameters();
  LogSystemSummary();
  AppendLogLine(0, ComputerLogText());
}

}  // namespace zarn
