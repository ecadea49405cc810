#include "exchange/ncimport/ncd_import.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "exchange/ncimport/nc_text_input.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/element_drawing.h"
#include "ui/progress_bar.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kTextWriteError = 8;

bool IsDigitOrPoint(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// The layer of a tool number after the header: n - 1 for n above 0, held
// to 0 .. HighestLayer.
int16_t LayerOfTool(int32_t n) {
  if (n > 0) n -= 1;
  return int16_t(std::clamp<int32_t>(n, 0, std::max<int16_t>(HighestLayer, 0)));
}

// A hole: a small cross on the screen, a move and a draw of zero length.
void AddHole(std::vector<TElementRec>& out, double x, double y, int16_t colour) {
  const float fx = float(x), fy = float(y);
  int32_t sx = 0, sy = 0;
  WorldToScreen32(sx, sy, fx, fy);
  SetColorMode(platform::kRop2CopyPen, colour);
  DrawLine(sx - 1, sy, sx + 1, sy);
  DrawLine(sx, sy - 1, sx, sy + 1);
  out.push_back(TElementRec{kOpMove, fx, fy, 0});
  out.push_back(TElementRec{kOpDraw, fx, fy, 0});
}

// The common frame of both readers: the lines of the file with their
// leading blanks dropped, empty lines left out.
template <typename F>
bool ForEachDrillLine(const std::string& file, F handle) {
  NcTextReader in;
  if (!in.Open(file)) {
    ShowError(uint16_t(10000 + 2));
    return false;
  }
  HideCursor();
  OpenProgressBar(int32_t(std::min<int64_t>(in.Size(), INT32_MAX)));
  std::string line;
  int64_t consumed = 0, position = 0;
  while (in.ReadLine(line, consumed)) {
    position += consumed;
    AdvanceProgressBar(int32_t(std::min<int64_t>(position, INT32_MAX)));
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    handle(line.substr(start));
  }
  return true;
}

void Finish() {
  UpdateAllLayerCounts();
  ZoomToExtents("", kViewDrawing);
}

// The integer of the first reader: digits and points from the first digit
// or point on; 0 when it cannot be read.
int32_t FixedInteger(const std::string& s, size_t from, size_t& end) {
  size_t i = from;
  while (i < s.size() && !IsDigitOrPoint(s[i])) ++i;
  const size_t start = i;
  while (i < s.size() && IsDigitOrPoint(s[i])) ++i;
  end = i;
  int32_t v = 0;
  ReadNcInt(s.substr(start, i - start), v);
  return v;
}

}  // namespace

double NcdFixedDigitValue(const std::string& s, size_t from, size_t& end) {
  size_t i = from;
  while (i < s.size() && !IsDigitOrPoint(s[i]) && s[i] != '-' && s[i] != '+') ++i;
  double sign = 1;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    if (s[i] == '-') sign = -1;
    ++i;
  }
  const size_t start = i;
  while (i < s.size() && IsDigitOrPoint(s[i])) ++i;
  end = i;
  const std::string digits = s.substr(start, i - start);
  if (digits.empty()) return 0;
  if (digits.find('.') != std::string::npos) {
    double v = 0;
    ReadNcReal(digits, v);
    return sign * v;
  }
  if (digits.size() <= 3) return sign * std::stoi(digits);
  const std::string whole = digits.substr(0, 3);
  const std::string fraction = digits.substr(3, 4);
  return sign * (std::stoi(whole) + std::stoi(fraction) * std::pow(10.0, -double(fraction.size())));
}

bool ReadNcdGerber(const std::string& file) {
  bool headerEnded = false;
  int16_t layer = 0;
  int16_t colour = CurrentLayerColour();
  // The holes of each layer in their order; written once the file is read.
  std::map<int16_t, std::vector<TElementRec>> byLayer;
  const bool opened = ForEachDrillLine(file, [&](const std::string& line) {
    size_t end = 0;
    switch (line[0]) {
      case '%':
        headerEnded = true;
        break;
      case 'M':
        FixedInteger(line, 1, end);
        break;
      case 'T':
        if (!headerEnded) break;
        layer = LayerOfTool(FixedInteger(line, 1, end));
        colour = LayerColour(layer);
        break;
      case 'X': {
        const double x = NcdFixedDigitValue(line, 1, end);
        const double y = NcdFixedDigitValue(line, end, end);
        AddHole(byLayer[layer], x, y, colour);
        break;
      }
      default:
        break;
    }
  });
  if (!opened) return false;
  for (const auto& [n, records] : byLayer) {
    std::string name;
    LayerFileName(n, name);
    if (!WriteRecordsToUserFile(name, records, true)) ShowError(kTextWriteError);
  }
  Finish();
  return true;
}

bool ReadNcdExcellon(const std::string& file, const std::string& target) {
  bool headerEnded = false;
  double unit = 0.001;   // per integer step
  double decimalUnit = 1.0;  // per unit of a number written with a point
  double x = 0, y = 0;
  int16_t colour = CurrentLayerColour();
  std::vector<TElementRec> out;
  // The number of the second reader from s[from] on; a number with a point
  // is a value in the file's unit. False when there is none.
  auto number = [](const std::string& s, size_t from, size_t& end, double& value, bool& decimal) {
    const std::string text =
        ScanNumberText(s, from, "0123456789+-.", end, "ABCDEFGHIJKLMNOPQRSTUVWXYZ%");
    decimal = text.find('.') != std::string::npos;
    if (text.empty()) {
      value = 0;
      return false;
    }
    if (decimal) return ReadNcReal(text, value);
    int32_t v = 0;
    const bool ok = ReadNcInt(text, v);
    value = v;
    return ok;
  };
  const bool opened = ForEachDrillLine(file, [&](const std::string& line) {
    bool hole = false;
    size_t at = 0;
    // A line of only "%" ends the header too.
    while (line.size() - at > 1 || (at < line.size() && line[at] == '%')) {
      const char c = line[at];
      size_t end = at + 1;
      double value = 0;
      bool decimal = false;
      if (c == '%') {
        headerEnded = true;
        break;
      }
      if (c == 'I') {
        if (line.rfind("INCH", 0) == 0) {
          unit = 0.00254;
          decimalUnit = 25.4;
        }
        break;
      }
      if (c == 'M') {
        if (line.rfind("METRIC", 0) == 0) {
          unit = 0.001;
          decimalUnit = 1.0;
        }
        break;
      }
      if (c == 'T') {
        if (!headerEnded) break;
        if (!number(line, at + 1, end, value, decimal)) break;
        const int32_t n = int32_t(std::clamp(value, -1.0e6, 1.0e6));
        if (n >= 1) {
          const int16_t layer = LayerOfTool(n);
          colour = LayerColour(layer);
          out.push_back(TElementRec{kOpLayer, float(layer), 0, 0});
        }
        at = end;
        continue;
      }
      if (c == 'X' || c == 'Y') {
        hole = true;
        const bool read = number(line, at + 1, end, value, decimal);
        const double v = value * (decimal ? decimalUnit : unit);
        if (c == 'X') x = read ? v : 0;
        else y = read ? v : 0;
        if (!read) break;
        at = end;
        continue;
      }
      break;
    }
    if (hole) AddHole(out, x, y, colour);
  });
  if (!opened) return false;
  if (!WriteRecordsToUserFile(target, out, true)) ShowError(kTextWriteError);
  Finish();
  return true;
}

void ImportNcdGerber(const std::string&) {
  const std::string chosen = ChooseNcImportFile(".NCD");
  if (!chosen.empty()) ReadNcdGerber(chosen);
}

void ImportNcdExcellon(const std::string& target) {
  const std::string chosen = ChooseNcImportFile(".NCD");
  if (!chosen.empty()) ReadNcdExcellon(chosen, target);
}

}  // namespace zarn
