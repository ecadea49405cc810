/*
 * Reads two text forms of point lists into polylines for a layer file, and runs the menu that
 * offers them beside the NCI import. ForEachLine feeds the lines to a reader's lambda, which takes
 * numbers off the front with NextNumber and hands points to a PointWriter. That object carries the
 * contour state and the last written point across lines, so one serves a whole file. WriteOut
 * passes on the records after the reading has ended.
 */
#include "exchange/ncimport/point_lists.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "exchange/dispatch/exchange_menus.h"
#include "exchange/ncimport/nc_text_input.h"
#include "exchange/ncimport/nci_exchange.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/error_report.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "ui/info_panel.h"
#include "ui/picture_menus.h"
#include "ui/progress_bar.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr int16_t kTextNoData = 42;
constexpr int16_t kTextWriteError = 8;
constexpr int16_t kTextMenuTitle = 9825;
constexpr int16_t kTextAsciiPoints = 9826;
const std::string kNumeric = "0123456789+-.E";

// The next number of the line (E, and e after a digit, belong to it); the
// line is cut one character behind it. False when it cannot be read.
bool NextNumber(std::string& line, double& value, const std::string& stop = "") {
  size_t end = 0;
  const std::string text = ScanNumberText(line, 0, kNumeric, end, stop, true);
  line.erase(0, std::min(line.size(), end + 1));
  return ReadNcReal(text, value);
}

// Collects the points of the contours and writes them to the target.
class PointWriter {
 public:
  explicit PointWriter(double spacing) : spacing_(spacing) {}

  void Point(double x, double y, double z, bool fia) {
    const float fx = float(x), fy = float(y), fz = float(z);
    if (first_) {
      // With fia a contour starts with a flat move and then a draw down to the first depth;
      // otherwise the move itself carries the depth.
      if (fia) out_.push_back(TElementRec{kOpMove, fx, fy, 0});
      out_.push_back(TElementRec{fia ? kOpDraw3D : kOpMove, fx, fy, fz});
      // Measured from the last point written, not the last one read, so small steps add up: with
      // 0.005 and X at 0, 0.003 and 0.006, the second is dropped and the third kept. A change in Z
      // alone does not count.
      first_ = false;
    } else if (std::fabs(x - lastX_) > spacing_ || std::fabs(y - lastY_) > spacing_) {
      out_.push_back(TElementRec{kOpDraw3D, fx, fy, fz});
    } else {
      return;
    }
    lastX_ = x;
    lastY_ = y;
  }
  void NewContour() { first_ = true; }
  const std::vector<TElementRec>& Records() const { return out_; }

 private:
  double spacing_;
  bool first_ = true;
  double lastX_ = 0, lastY_ = 0;
  std::vector<TElementRec> out_;
};

// Returns false only when the file cannot be opened. A handler that returns false, or Esc, ends
// the reading early, and the points gathered so far still count.
template <typename F>
bool ForEachLine(const std::string& file, F handle) {
  NcTextReader in;
  if (!in.Open(file)) {
    ShowError(uint16_t(10000 + 2));
    return false;
  }
  OpenProgressBar(int32_t(std::min<int64_t>(in.Size(), INT32_MAX)));
  std::string line;
  int64_t consumed = 0, position = 0;
  while (in.ReadLine(line, consumed)) {
    position += consumed;
    AdvanceProgressBar(int32_t(std::min<int64_t>(position, INT32_MAX)));
    if (!handle(line)) break;
    if (CheckEscAbort()) break;
  }
  return true;
}

bool WriteOut(const std::string& target, const std::vector<TElementRec>& records) {
  if (records.empty()) return false;
  if (!WriteRecordsToUserFile(target, records, true)) {
    ShowError(kTextWriteError);
    return false;
  }
  return true;
}

}  // namespace

bool ReadDocPoints(const std::string& file, const std::string& target, double spacing) {
  if (GetFileSize(file) < 2) {
    ShowError(kTextNoData);
    return false;
  }
  PointWriter writer(spacing);
  if (!ForEachLine(file, [&](std::string line) {
        double x = 0, y = 0, z = 0;
        // The first line without three readable numbers ends the list; the points before it are
        // written.
        if (!NextNumber(line, x) || !NextNumber(line, y) || !NextNumber(line, z)) return false;
        writer.Point(x, y, z, false);
        return true;
      }))
    return false;
  return WriteOut(target, writer.Records());
}

bool ReadFiaPoints(const std::string& file, const std::string& target, double spacing) {
  PointWriter writer(spacing);
  // Declared outside the lambda because the words are modal: after "X10 Y5 Z1", a line "X12" gives
  // the point 12, 5, 1.
  double x = 0, y = 0, z = 0;
  if (GetFileSize(file) > 1) {
    if (!ForEachLine(file, [&](std::string line) {
          bool coordinate = false;
          for (;;) {
            const size_t start = line.find_first_not_of(' ');
            if (start == std::string::npos) break;
            line.erase(0, start);
            const char c = line[0];
            if (c == 'M') {
              writer.NewContour();
              // Removes the M and the two characters behind it, as in "M03".
              line.erase(0, std::min<size_t>(3, line.size()));
              continue;
            }
            // Any other character ends the line, but coordinates already read from it still make a
            // point.
            if (c != 'X' && c != 'Y' && c != 'Z') break;
            line.erase(0, 1);
            double v = 0;
            if (!NextNumber(line, v, "XYZM")) break;
            (c == 'X' ? x : c == 'Y' ? y : z) = v;
            coordinate = true;
          }
          // The point is written after the whole line, so an M read anywhere in it makes this
          // point the first of the new contour.
          if (coordinate) writer.Point(x, y, z, true);
          return true;
        }))
      return false;
  }
  if (writer.Records().empty()) {
    ShowError(kTextNoData);
    return false;
  }
  return WriteOut(target, writer.Records());
}

bool ImportDocPoints(const std::string& target) {
  const std::string chosen = ChooseNcImportFile(".DOC");
  if (chosen.empty()) return false;
  ReadDocPoints(chosen, target, kPointListSpacing);
  return true;
}

bool ImportFiaPoints(const std::string& target) {
  const std::string chosen = ChooseNcImportFile(".FIA");
  if (chosen.empty()) return false;
  ReadFiaPoints(chosen, target, kPointListSpacing);
  return true;
}

void ImportMastercamMenu() {
  PendingErrorCode = 0;
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  menu.Title = GetText(kTextMenuTitle, -29);
  menu.Items[1] = "*.NCI (3D)";
  menu.Items[2] = "*.NCI (2D)";
  menu.Items[3] = GetText(kTextAsciiPoints, -20) + " *.DOC";
  menu.Items[4] = GetText(kTextAsciiPoints, -20) + " *.FIA";
  menu.Selected = 1;
  ExchangeMenuRunner(menu);
  std::string layer;
  CurrentLayerFileName(layer);
  bool imported = false;
  switch (menu.Selected) {
    case 1: ImportNciFile(layer, 1); break;
    case 2: ImportNciFile(layer, 2); break;
    case 3: imported = ImportDocPoints(layer); break;
    case 4: imported = ImportFiaPoints(layer); break;
    default: break;
  }
  // Only the point lists need this; the NCI import updates the layer count itself and leaves the
  // view alone.
  if (imported) {
    UpdateAllLayerCounts();
    ZoomToExtents("", kViewDrawing);
  }
}

}  // namespace zarn
