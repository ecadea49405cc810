#include "foundation/error_report.h"

#include <string>

#include "foundation/checked_files.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"

namespace zarn {

namespace {

enum class Box { None, Error, Warning };

struct Report {
  Box box = Box::None;
  std::string text;
};

std::string Lines(int16_t first, int16_t second) {
  return GetText(first, -39) + "\r\n" + GetText(second, -39);
}

// The engines' messages: one text, or the first line and the two lines that
// ask for less data.
Report ErrorOf(int16_t n) { return {Box::Error, GetText(n, -39)}; }
Report LessenData(int16_t n) { return {Box::Warning, GetText(n, -39) + "\r\n" + Lines(9611, 9612)}; }

// The message of an engine code; Box::None for the codes that only log.
Report ReportFor(int32_t n) {
  switch (n) {
    case 2: return ErrorOf(9600);
    case 3: return ErrorOf(9601);
    case 4: return ErrorOf(9602);
    case 6:
    case 8:
    case 11: return ErrorOf(9603);
    case 7: return LessenData(9604);
    case 9: return ErrorOf(9605);
    case 10: return {Box::Error, Lines(9606, 9607)};
    case 12: return LessenData(9608);
    case 13: return ErrorOf(9609);
    case 14: return ErrorOf(9610);
    case 40: return ErrorOf(9613);
    case 41: return ErrorOf(9614);
    case 42: return ErrorOf(9615);
    case 43: return ErrorOf(9616);
    case 44: return ErrorOf(9617);
    case 45: return ErrorOf(9618);
    case 51: return ErrorOf(1106);
    case 52: return ErrorOf(9619);
    case 54: return ErrorOf(685);
    case 100: return ErrorOf(9620);
    case 101: return ErrorOf(9621);
    case 103:
    case 104: return ErrorOf(9622);
    case 105: return {Box::Warning, GetText(2330, -39)};
    case 200: return {Box::Warning, GetText(9623, -39)};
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
