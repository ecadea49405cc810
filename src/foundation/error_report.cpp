#include "foundation/error_report.h"

#include <string>

#include "foundation/checked_files.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"

namespace zarn {

namespace {

// The engines' own messages, as their authors wrote them. They are kept in
// the DOS code page like every text of the program (0x81 u-umlaut, 0x84
// a-umlaut, 0x94 o-umlaut, 0x9A capital U-umlaut); literals are split after
// each escape so that no following letter is read as a hex digit.
const char* const kLessenDataLines =
    "Reduzieren Sie die Datenmenge und/oder\r\n"
    "erh\x94" "hen Sie den Abrundungswinkel!";

enum class Box { None, Error, Warning };

struct Report {
  Box box = Box::None;
  std::string text;
};

// The message of an engine code; Box::None for the codes that only log.
Report ReportFor(int32_t n) {
  switch (n) {
    case 2: return {Box::Error, "ZRKORRD : zuviele Vektoren pro Bahn"};
    case 3: return {Box::Error, "ZRKORRD : zuviele Konturen (>20000)"};
    case 4: return {Box::Error, "ZRKORRD : Disketten/Plattenfehler"};
    case 6:
    case 8:
    case 11: return {Box::Error, "ZRKORRD : \x9A" "berschneidung in Bahn(en)?"};
    case 7:
      return {Box::Warning,
              std::string("ZRKORRD : zuviele Kontrollvektoren!\r\n") + kLessenDataLines};
    case 9: return {Box::Error, "ZRKORRD : Rechentiefe \x81" "berschritten"};
    case 10: return {Box::Error, "ZRKORRD :\r\nZu viele 3D-Vektoren aus einem Konturvektor!"};
    case 12: return {Box::Warning, std::string("ZRKORRD Zu viele Punkte.\r\n") + kLessenDataLines};
    case 13: return {Box::Error, "ZRKORRD : Fehler in der Kontur!"};
    case 14: return {Box::Error, "ZRKORRD : Zu wenig Speicher!"};
    case 40: return {Box::Error, "ZSCHRAFF : falsche Abr\x84" "umgrenze"};
    case 41: return {Box::Error, "ZSCHRAFF : keine Daten - leeres Feld"};
    case 42: return {Box::Error, "ZSCHRAFF : falsche Abr\x84" "umdaten"};
    case 43: return {Box::Error, "ZSCHRAFF : Fehler 23"};
    case 44: return {Box::Error, "ZSCHRAFF : zuviele Abr\x84" "umbahnen"};
    case 45: return {Box::Error, "ZSCHRAFF : falscher Abr\x84" "umwinkel"};
    case 51: return {Box::Error, GetText(1106, -39)};
    case 52: return {Box::Error, "Kein Werkzeugwinkel!"};
    case 54: return {Box::Error, GetText(685, -39)};
    case 100: return {Box::Error, "KONTBILD : keine Daten"};
    case 101: return {Box::Error, "KONTBILD : zuviele Teilbahnen"};
    case 103:
    case 104: return {Box::Error, "KONTBILD : Bahnerzeugung unm\x94" "glich"};
    case 105: return {Box::Warning, GetText(2330, -39)};
    case 200: return {Box::Warning, "Dieses Bildformat wird nicht unterst\x81" "tzt!"};
    default: break;
  }
  if (n >= 120 && n <= 199) return {Box::Error, "Error: " + std::to_string(n)};
  return {};
}

}  // namespace

void ShowEngineError() {
  const int32_t n = PendingErrorCode;
  if (n == 0) return;
  if (n >= 1000 && n <= 1100) {
    ShowError(uint16_t(n + 10000));
    AppendLogLine(0, "IOFehler " + std::to_string(n));
    PendingErrorCode = 0;
    return;
  }
  if (n == 1) {
    MarkLogLineAborted(CommandCode);
    PendingErrorCode = 1;
  } else if (n == 50 || n == 102) {
    ShowError(8);
  } else if (n == 60) {
    ShowError(59);
  } else {
    // The text of a numbered message is read first: a failing read sets its
    // own file code, which the next report shows.
    const Report r = ReportFor(n);
    if (r.box == Box::Error) ShowErrorText(r.text);
    if (r.box == Box::Warning) ShowWarning(r.text);
  }
  AppendLogLine(0, "Fehler " + std::to_string(n));
}

void ReportPendingError() {
  ShowEngineError();
  PendingErrorCode = 0;
}

}  // namespace zarn
