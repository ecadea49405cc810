/*
 * Reads an APT text statement by statement, draws its motion on the screen at once and gathers it
 * as records in memory. The block begins with twelve provisional header records, since the box,
 * the smallest feed and the largest spindle speed are known only at the end. They are then
 * overwritten in place and the whole block is appended to the target in a single write, so nothing
 * reaches the target while reading is still going on.
 */
#include "exchange/ncimport/apt_import.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

#include "exchange/ncimport/nc_text_input.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/info_panel.h"
#include "ui/progress_bar.h"
#include "ui/status_line.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kTextWriteError = 8;
constexpr int16_t kTextNumberTakenAsZero = 4702;
constexpr uint32_t kNavy = 0x00800000;
constexpr int32_t kLastScreenRow = 25;

// The statements of the file: one line each, upper case, runs of blanks
// made one, at most 255 characters.
class StatementReader {
 public:
  bool Open(const std::string& name) {
    in_.open(name, std::ios::binary);
    return bool(in_);
  }
  // False at the end of the file with nothing read.
  bool Next(std::string& s, int64_t& consumed) {
    // Any character below 14 ends a statement, which covers line feed, carriage return and tab,
    // and leading ones are skipped, so empty lines are not delivered. The consumed count includes
    // the separators and the characters dropped beyond the length limit, because the progress bar
    // is measured against the file size.
    s.clear();
    consumed = 0;
    std::streambuf* b = in_.rdbuf();
    int c = b->sbumpc();
    while (c != EOF && c < 14) {
      ++consumed;
      c = b->sbumpc();
    }
    if (c == EOF) return false;
    for (; c != EOF && c >= 14; c = b->sbumpc()) {
      ++consumed;
      const char u = char(std::toupper(c));
      if (u == ' ' && !s.empty() && s.back() == ' ') continue;
      if (s.size() < kNcLineLength) s.push_back(u);
    }
    if (c != EOF) ++consumed;
    return true;
  }

 private:
  std::ifstream in_;
};

// Copies 12 bytes across X, Y and Z, so it relies on these three floats lying directly one after
// the other.
void SetNamePiece(TElementRec& r, const char (&text)[12]) { std::memcpy(&r.X, text, 12); }

}  // namespace

// AptImport copies this array over the first twelve records of its block, so both the number and
// the order of the entries must stay the same in its two calls.
std::array<TElementRec, 12> AptBlockHeader(float minX, float minY, float maxX, float maxY,
                                           float minFeed, float maxSpindle) {
  std::array<TElementRec, 12> h{};
  h[0] = {kOpBoxMin, minX, minY, 0};
  SetElementRecRawZ(h[0], 0);
  h[1] = {kOpBoxMax, maxX, maxY, 1.0f};
  h[2] = {kOpHeader6, 1.0f, 0, 0};
  h[3] = {kOpHeader7, 1.0f, 0, 0};
  SetElementRecRawZ(h[3], 1);
  h[4] = {150, 2.0f, 0, 0};
  h[5] = {151, 0, 0, 0};
  SetElementRecRawZ(h[5], int32_t(kNavy));
  h[6] = {152, 0, 0, 0};
  SetNamePiece(h[6], {11, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0});
  h[7] = {153, 0, 0, 0};
  SetNamePiece(h[7], {11, ' ', ' ', ' ', ' ', ' ', ' ', ' ', 'V', 'N', 'S', 0});
  h[8] = {154, 0, 0, 0};
  h[9] = {155, 0, 0, minFeed};
  h[10] = {156, minFeed, 0, 0};
  h[11] = {157, maxSpindle, 0, 1.0f};
  return h;
}

TAptResult AptImport(const std::string& aptFile, const std::string& target) {
  TAptResult result;
  StatementReader in;
  HideCursor();
  OpenProgressBar(int32_t(std::min<int64_t>(GetFileSize(aptFile), INT32_MAX)));
  if (!in.Open(aptFile)) {
    ShowError(uint16_t(10000 + 2));
    result.State = kAptCannotOpen;
    return result;
  }
  TElementRec from{kOpMove, 0, 0, 0};
  TElementRec last{kOpMove, 0, 0, 0};
  // The box starts inside out, so that the first point within this range sets both its lower and
  // its upper corner.
  float minX = 10000, minY = 10000, maxX = -10000, maxY = -10000;
  // Starting values that also act as limits: the feed in the header can only fall below 10 and the
  // spindle speed only rise above 1000. FEDRAT/2000 counts as 2 and is taken, FEDRAT/12000 counts
  // as 12 and changes nothing.
  float minFeed = 10.0f, maxSpindle = 1000.0f;
  int32_t row = 3;
  std::vector<TElementRec> out;
  const std::array<TElementRec, 12> initial = AptBlockHeader(minX, minY, maxX, maxY, minFeed, maxSpindle);
  out.assign(initial.begin(), initial.end());
  SetColorMode(platform::kRop2CopyPen, CurrentLayerColour());

  std::string s;
  int64_t consumed = 0, characters = 0;
  // Numbers one after the other from the statement, each cut off with what
  // lies before it.
  auto nextNumber = [&](std::string& rest) {
    // Each call shortens the rest, so the order of the calls decides which number becomes x, y or
    // z.
    size_t end = 0;
    const std::string text = ScanNumberText(rest, 0, "0123456789+-.", end);
    rest.erase(0, end);
    double v = 0;
    if (!ReadNcReal(text, v)) ++result.BadNumbers;
    return v;
  };
  auto widen = [&](float x, float y) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  };
  auto take = [&](const std::string& keyword, std::string& rest) {
    if (s.compare(0, keyword.size(), keyword) != 0) return false;
    rest = s.substr(keyword.size());
    return true;
  };
  while (result.State == kAptReading && in.Next(s, consumed)) {
    characters += consumed;
    // Touches the bar only when the count falls on a multiple of 16, not for every statement.
    if (characters % 16 == 0) AdvanceProgressBar(int32_t(std::min<int64_t>(characters, INT32_MAX)));
    const size_t start = s.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    s.erase(0, start);
    std::string rest;
    if (take("GOTO/", rest)) {
      const double x = nextNumber(rest), y = nextNumber(rest);
      // Heights are stored relative to the Z of the last FROM/. After FROM/0,0,50 a GOTO/10,0,45
      // has the height -5.
      const double z = nextNumber(rest) - double(from.Z);
      TElementRec r{kOpDraw3D, float(x), float(y), float(z)};
      // At height 0 the tool only moves if it was already there or has come straight up. From (10,
      // 0, -5) a GOTO to height 0 at the same X and Y is a move, but one that also goes sideways
      // is still a draw.
      if (r.Z == 0 && (last.Z == 0 || (r.X == last.X && r.Y == last.Y))) r.Op = kOpMove;
      if (r.Op == kOpMove) MoveToWorld(r.X, r.Y);
      else LineToWorldOrDot(r.X, r.Y);
      out.push_back(r);
      last = r;
      widen(r.X, r.Y);
    } else if (take("FROM/", rest)) {
      const double x = nextNumber(rest), y = nextNumber(rest), z = nextNumber(rest);
      from = TElementRec{kOpMove, float(x), float(y), float(z)};
      // The FROM/ point itself becomes height 0, so a following GOTO/ at the same Z counts as a
      // move.
      last = TElementRec{kOpMove, float(x), float(y), 0};
      out.push_back(last);
      widen(last.X, last.Y);
      MoveToWorld(last.X, last.Y);
      // The statement right after FROM/ is read and not interpreted.
      if (in.Next(s, consumed)) characters += consumed;
    } else if (take("FEDRAT/", rest)) {
      const double f = nextNumber(rest) / 1000;
      if (f < minFeed) minFeed = float(f);
    } else if (take("SPINDL/", rest)) {
      const double v = nextNumber(rest);
      if (v > maxSpindle) maxSpindle = float(v);
    } else if (take("CUTTER/", rest) || take("$$", rest)) {
      // Rows 3 to 24 are used, so the first 22 such lines appear and later ones are passed over
      // without being counted.
      if (row < kLastScreenRow) {
        OutTextXY(4, 16 * row, rest);
        ++row;
        ++result.ScreenLines;
      }
    }
    if (CheckEscAbort()) result.State = kAptStopped;
  }
  // A stop with Esc keeps what was read as a whole block, like the end of
  // the file does.
  out.push_back(TElementRec{kOpBlockEnd, 0, 0, 0});
  const std::array<TElementRec, 12> header = AptBlockHeader(minX, minY, maxX, maxY, minFeed, maxSpindle);
  // The final header has as many records as the provisional one, so the motion behind it stays
  // where it is.
  std::copy(header.begin(), header.end(), out.begin());
  if (!WriteRecordsToUserFile(target, out, true)) {
    result.State = kAptWriteFailed;
    ShowError(kTextWriteError);
  }
  if (result.BadNumbers > 0)
    WriteStatusLine(1, GetText(kTextNumberTakenAsZero, -39), 261, 12);
  UpdateAllLayerCounts();
  ZoomToExtents("", kViewDrawing);
  // After a normal end State is still kAptReading, which is therefore the value for success.
  return result;
}

void ImportAptProgram(const std::string& target) {
  const std::string chosen = ChooseNcImportFile(".APT");
  if (!chosen.empty()) AptImport(chosen, target);
}

}  // namespace zarn
