/*
 * Turns an HPGL plot file into element records appended to layer files, drawing them on screen as
 * it goes. ImportHpglFile prepares the record buffer and the input, then Run reads blocks and lets
 * Step consume them one item at a time. Step passes two-letter codes to Instruction and bare
 * numbers to EmitPoint, and geometry ends in Put, which fills the shared ElementBuffer. A pen
 * change switches the output file. Damaged data or a failed write sets stop_, which ends the
 * parsing; codes that are not converted are collected and shown.
 */
#include "machine/plot/hpgl_import.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "exchange/exchange_files.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machine/plot/plotter_settings.h"
#include "ui/element_drawing.h"
#include "ui/file_selection.h"
#include "ui/pointer_input.h"
#include "ui/progress_bar.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/view_commands.h"
#include "ui/world_view.h"

namespace zarn {

// Codes the last import skipped, each followed by a semicolon, such as "LB;FT;". It is cleared at
// the start of an import, so it is also empty when the plot file cannot be opened.
std::string LastHpglNotConverted;

namespace {

constexpr uint16_t kTextBadData = 58;
constexpr uint16_t kTextNotConverted = 284;
constexpr int32_t kReadBufferSize = 3000;
// Unless the last block is reached, parsing pauses when no more than this many bytes remain, so
// that an instruction is not cut off from parameters in the next block.
constexpr int32_t kParseMargin = 80;
constexpr int kNumberRun = 39;
constexpr double kTwoPi = 6.283185307179586;
// A full circle as the plotter's single-precision turn.
constexpr float kFullTurn = 6.2831855f;
// More points than any sane arc needs: a sweep asking for more is damage.
constexpr double kMaxArcSteps = 1000000;

// Exponent letters are not included, since a letter after a number begins the next instruction.
bool IsNumberChar(uint8_t c) { return std::isdigit(c) || c == '.' || c == '-' || c == '+'; }

class HpglImport {
 public:
  // Starts at the origin, in absolute mode with the pen up, writing to the given layer file. If
  // that file cannot be opened, Stopped() is already true after construction.
  HpglImport(const std::string& layerFile, float unit, uint8_t defaultSteps)
      : unit_(unit), defaultSteps_(defaultSteps) {
    current_.Op = kOpMove;
    SetDrawColour(LayerColour(CurrentLayer));
    OpenOutput(layerFile);
  }

  void Run(TFileVar& in);
  bool Stopped() const { return stop_; }
  const std::string& NotConverted() const { return notConverted_; }
  // Needed after a stop too: it writes the records still in the buffer before closing the file.
  void Finish() {
    FlushRecords();
    if (handle_ != 0) CloseFile(handle_);
    handle_ = 0;
  }

 private:
  // --- buffer ---
  uint8_t At(int32_t i) const { return i >= 0 && i < size_ ? buf_[size_t(i)] : 0; }
  // Reads 0 beyond the data, so comparing with a character needs no bounds check. Loops that skip
  // until a character appears must still test pos_, or they would never end.
  uint8_t Cur() const { return At(pos_); }
  void Advance(int32_t n = 1) { pos_ = std::min(pos_ + n, size_); }

  // --- output ---
  void OpenOutput(const std::string& name) {
    OpenElementFile(name, 1, handle_, 2);
    // Writing begins at the end, so existing elements of the layer are kept.
    if (handle_ != 0) SeekElementFileEnd(handle_);
    else stop_ = true;
    // A newly opened file needs a move first, or its first line would continue from the last
    // element already there.
    newBlock_ = true;
  }
  void FlushRecords() {
    if (count_ == 0) return;
    uint16_t written = 0;
    if (handle_ != 0) WriteElementRecords(handle_, count_, written);
    // A short write, or a missing file handle, stops the import.
    if (written != count_) stop_ = true;
    count_ = 0;
  }
  void Put(const TElementRec& r) {
    // Infinite or NaN coordinates must not reach the layer file, so they stop the import instead.
    if (!std::isfinite(r.X) || !std::isfinite(r.Y)) {
      stop_ = true;
      return;
    }
    if (count_ >= kElementBlock) FlushRecords();
    ElementBuffer[count_++] = r;
    if (r.Op == kOpMove) MoveToWorld(r.X, r.Y);
    else LineToWorldOrDot(r.X, r.Y);
  }
  static TElementRec Rec(uint8_t op, double x, double y) {
    TElementRec r{};
    r.Op = op;
    r.X = float(x);
    r.Y = float(y);
    r.Z = 0;
    return r;
  }
  void StartBlockAtCurrent() {
    if (newBlock_) Put(Rec(kOpMove, current_.X, current_.Y));
    newBlock_ = false;
  }

  void EmitPoint(TElementRec p) {
    // Uses the position before this point updates it, so the block starts where the pen stood.
    if (newBlock_ && p.Op != kOpMove) Put(Rec(kOpMove, current_.X, current_.Y));
    newBlock_ = false;
    // In relative mode the point is an offset: from (10, 5), the pair 3, -2 gives (13, 3).
    if (!absolute_) {
      p.X = float(double(current_.X) + p.X);
      p.Y = float(double(current_.Y) + p.Y);
    }
    current_.Op = p.Op;
    current_.X = p.X;
    current_.Y = p.Y;
    current_.Z = 0;
    p.Z = 0;
    Put(p);
  }

  // --- numbers ---
  double Number() {
    // Passes over at most 39 foreign bytes to find the number, so a missing parameter cannot make
    // it search the whole buffer.
    for (int i = 0; i < kNumberRun && pos_ < size_ && !IsNumberChar(Cur()); ++i) Advance();
    char text[kNumberRun + 1];
    int n = 0;
    while (n < kNumberRun && pos_ < size_ && IsNumberChar(Cur())) {
      text[n++] = char(Cur());
      Advance();
    }
    text[n] = 0;
    char* end = nullptr;
    const double v = n > 0 ? std::strtod(text, &end) : 0.0;
    // The whole run of number characters must parse. "12-5" is rejected rather than split into two
    // numbers, and any failure sets stop_ and returns 0, so callers test stop_ before using the
    // values.
    if (n == 0 || end != text + n || !std::isfinite(v)) {
      stop_ = true;
      return 0;
    }
    return v;
  }
  void Pair(double& x, double& y) {
    x = Number() * unit_;
    Advance();  // the separator
    y = Number() * unit_;
  }

  // Reads the optional chord angle in degrees and returns steps per radian: 5 gives 52 / 5 = 10.4,
  // rounded to 10 if the settings' limits allow it. Without a number the default from the settings
  // applies. The result is at least 1, because Arc divides by it.
  double StepsPerRadian() {
    uint8_t c = Cur();
    if (c == ' ' || c == '\n' || c == '\r' || c == ',' || c == ';') {
      Advance();
      c = Cur();
    }
    if (pos_ < size_ && IsNumberChar(c)) {
      const double chord = Number();
      // A chord angle of 0 asks for infinitely many steps: take the most the
      // settings allow.
      double k = chord == 0 ? double(ArcStepsMax) : 52.0 / chord;
      k = std::max(k, double(ArcStepsMin));
      k = std::min(k, double(ArcStepsMax));
      return std::max(1.0, std::nearbyint(k));
    }
    return std::max<double>(1.0, defaultSteps_);
  }

  static double AngleAround(double px, double py, double cx, double cy, double r) {
    const double f = r == 0 ? 0 : (px - cx) / r;
    // An arc cosine written with the arc tangent. The constant slightly above 1 keeps the root
    // away from zero for points level with the centre, where f is 1 or -1.
    double a = kTwoPi / 4 - std::atan(f / std::sqrt(std::fabs(1.00001 - f * f)));
    // The cosine cannot tell above from below, so points below the centre are mirrored: for (0,
    // -5) around the origin, a quarter turn becomes three quarters.
    if (py < cy) a = kTwoPi - a;
    return a;
  }

  // Writes a polyline from angle a0 over the signed sweep s, both in radians, with k steps per
  // radian. A sweep of 1.571 with k = 10 gives n = 15.7, so 15 points 0.1 apart and then the exact
  // end point. Points go straight to Put, as they are absolute whatever the coordinate mode.
  void Arc(double cx, double cy, double r, double a0, double s, double k, bool circle) {
    StartBlockAtCurrent();
    const double n = s * k;
    if (!std::isfinite(n) || std::fabs(n) > kMaxArcSteps) {
      stop_ = true;
      return;
    }
    // A clockwise sweep makes n negative; negating k lets the same loop count the angle downwards.
    if (n < 0) k = -k;
    auto point = [&](double a) { return Rec(kOpDraw, cx + r * std::cos(a), cy + r * std::sin(a)); };
    // The pen stands at the centre of a circle, so a move to the rim must come before the first
    // line.
    if (circle) {
      TElementRec m = point(a0);
      m.Op = kOpMove;
      Put(m);
    }
    if (std::fabs(n) > 2) {
      const int64_t steps = int64_t(std::nearbyint(std::fabs(n))) - 1;
      for (int64_t i = 1; i <= steps && !stop_; ++i) Put(point(a0 + double(i) / k));
    } else {
      // Very short arcs get just their midpoint and end point.
      Put(point(a0 + s / 2));
    }
    const TElementRec end = point(a0 + s);
    Put(end);
    // The next instruction continues from the arc's end.
    current_ = end;
  }

  void ArcAround(bool relativeCentre) {
    double cx, cy;
    Pair(cx, cy);
    if (relativeCentre) {
      cx += current_.X;
      cy += current_.Y;
    }
    double sweep = Number();
    if (stop_) return;
    // Converts degrees, or hundredths of a degree after TA, to radians.
    sweep = (hundredths_ ? sweep / 100 : sweep) * kTwoPi / 360;
    const double k = StepsPerRadian();
    if (stop_) return;
    const double r = std::hypot(double(current_.X) - cx, double(current_.Y) - cy);
    const double a0 = AngleAround(current_.X, current_.Y, cx, cy, r);
    Arc(cx, cy, r, a0, sweep, k, false);
  }

  void ThreePointArc(bool relative) {
    double x1, y1, x2, y2;
    Pair(x1, y1);
    Advance();
    Pair(x2, y2);
    if (stop_) return;
    if (relative) {
      x1 += current_.X;
      y1 += current_.Y;
      x2 += x1;
      y2 += y1;
    }
    const double k = StepsPerRadian();
    if (stop_) return;
    const double p0x = current_.X;
    double p0y = current_.Y;
    double d1x = x1 - p0x, d1y = y1 - p0y, d2x = x2 - p0x, d2y = y2 - p0y;
    // A horizontal chord has no finite slope: nudge the start. Far from the
    // origin the nudge may vanish in the rounding, so it is tried a few times.
    for (int tries = 0; (d1y == 0 || d2y == 0) && tries < 16; ++tries) {
      p0y += 0.001;
      d1y = y1 - p0y;
      d2y = y2 - p0y;
    }
    if (d1y == 0 || d2y == 0) return;
    // Each slope ratio describes the perpendicular bisector of a chord from the start, and the
    // bisectors cross at the centre. For (0, 0), (2, 4) and (8, 4) the ratios are 0.5 and 2,
    // giving cx = 7.5 / 1.5 = 5 and cy = 0, with radius 5.
    const double m1 = d1x / d1y, m2 = d2x / d2y;
    // Equal ratios mean parallel bisectors, which have no crossing point, so nothing is drawn.
    if (m1 == m2) return;
    const double cx = ((d2x / 2 + p0x) * m2 + d2y / 2 - d1y / 2 - (d1x / 2 + p0x) * m1) / (m2 - m1);
    const double cy = d1y / 2 + p0y + (d1x / 2 + p0x) * m1 - m1 * cx;
    const double r = std::hypot(cx - p0x, cy - p0y);
    if (!std::isfinite(r)) return;
    const double a0 = AngleAround(p0x, p0y, cx, cy, r);
    const double a2 = AngleAround(x2, y2, cx, cy, r);
    // The sign of this cross product tells the direction through the middle point: positive is
    // counter-clockwise. The sweep is then brought to that sign within one turn. In the example
    // above it is -24, and the sweep comes to about -2.21.
    const double t = d1x * d2y - d1y * d2x;
    double s = t > 0 ? a2 - a0 + kTwoPi : a2 - a0 - kTwoPi;
    if (s > kTwoPi) s -= kTwoPi;
    if (s < -kTwoPi) s += kTwoPi;
    // The centre is recomputed from the true pen position, so the arc starts there despite the
    // nudge and the approximated angle.
    Arc(current_.X - r * std::cos(a0), current_.Y - r * std::sin(a0), r, a0, s, k, false);
  }

  void Circle() {
    const double r = Number() * unit_;
    if (stop_) return;
    const double k = StepsPerRadian();
    if (stop_) return;
    const TElementRec centre = current_;
    Arc(centre.X, centre.Y, r, 0, kFullTurn, k, true);
    // Arc leaves the position on the rim; restoring the centre keeps later relative coordinates
    // correct.
    current_ = centre;
  }

  void Rectangle(bool relative) {
    double cx, cy;
    Pair(cx, cy);
    if (stop_) return;
    if (relative) {
      cx += current_.X;
      cy += current_.Y;
    }
    // Checked only after the corner has been read, so that its numbers are consumed with the pen
    // up as well.
    if (!penDown_) return;
    const TElementRec p0 = current_;
    const uint8_t keep = absolute_;
    // The corners are already absolute; in relative mode EmitPoint would add the position again.
    // From (0, 0) with corner (4, 3) it draws to (4, 0), (4, 3), (0, 3) and back.
    absolute_ = 1;
    EmitPoint(Rec(kOpDraw, cx, p0.Y));
    EmitPoint(Rec(kOpDraw, cx, cy));
    EmitPoint(Rec(kOpDraw, p0.X, cy));
    EmitPoint(Rec(kOpDraw, p0.X, p0.Y));
    absolute_ = keep;
    current_ = p0;
  }

  void SelectPen() {
    if (pos_ >= size_ || !IsNumberChar(Cur())) return;
    // The limit keeps the conversion to a 64-bit integer defined for huge pen numbers.
    const double v = std::clamp(std::nearbyint(Number()), -1e15, 1e15);
    if (stop_) return;
    // Pen numbers wrap around: with HighestLayer 15, pen 3 selects layer 2 and pen 17 selects
    // layer 0. A result of 0, or the pen already selected, changes nothing.
    const int64_t p = int64_t(v) % (int64_t(HighestLayer) + 1);
    if (p <= 0 || p - 1 == penLayer_) return;
    penLayer_ = int16_t(p - 1);
    // The buffered records belong to the old layer and must be written before its file is closed.
    FlushRecords();
    if (handle_ != 0) CloseFile(handle_);
    handle_ = 0;
    std::string name;
    LayerFileName(penLayer_, name);
    OpenOutput(name);
    SetDrawColour(LayerColour(penLayer_));
  }

  static void SetDrawColour(int16_t colour) { SetColor(colour); }

  // --- skipping ---
  void SkipToNextLetter() {
    while (pos_ < size_ && !std::isalpha(Cur())) Advance();
    // This skip cannot resume in the next block, so running out of data before the last one counts
    // as damage.
    if (pos_ >= size_ && !lastShort_) stop_ = true;
  }
  void SkipTo(const char* stops) {
    while (pos_ < size_ && !std::strchr(stops, char(Cur()))) Advance();
  }
  // Label text and comments are skipped up to their terminator, across
  // block reads; what has no terminator runs to the end of the file.
  void StartSkip(uint8_t terminator) {
    skipUntil_ = terminator;
    ContinueSkip();
  }
  void ContinueSkip() {
    while (pos_ < size_ && Cur() != skipUntil_) Advance();
    // No terminator in this block: skipUntil_ stays set, and Step carries on with the skip after
    // the next read.
    if (pos_ >= size_) return;
    Advance();
    skipUntil_ = -1;
  }
  // Label terminator: DT's character, ";" or nothing after DT restoring
  // ETX; a mode after a comma is read over.
  void DefineTerminator() {
    if (pos_ >= size_ || Cur() == ';') {
      terminator_ = 3;
      return;
    }
    terminator_ = Cur();
    Advance();
    if (Cur() != ',') return;
    Advance();
    while (pos_ < size_ && std::isdigit(Cur())) Advance();
  }
  // A comment: its quoted string, or without quotes up to the ";".
  void Comment() {
    while (pos_ < size_ && Cur() == ' ') Advance();
    if (Cur() == '"') {
      Advance();
      StartSkip('"');
    } else {
      StartSkip(';');
    }
  }
  void ReportOnce(const std::string& m) {
    // Entries are two characters and a semicolon, so only a match at a multiple of 3 is a real
    // entry.
    for (size_t at = 0; (at = notConverted_.find(m + ";", at)) != std::string::npos; at += 3)
      if (at % 3 == 0) return;
    Report(m);
  }
  void Report(const std::string& m) {
    if (notConverted_.empty() && !reported_) WriteStatusLine(1, GetText(kTextNotConverted, -39), 261, 12);
    reported_ = true;
    // The list stops growing at 255 characters, that is 85 entries.
    if (notConverted_.size() < 253) notConverted_ += m + ";";
    int w = std::max(1, (ScreenLastColumn + 1) / 8 - 3);
    std::string shown = notConverted_;
    // When the list is wider than the screen its end is shown, so the newest code stays visible.
    if (int(shown.size()) > w) shown = shown.substr(shown.size() - size_t(w + 1));
    WriteTextCellPlain(1, 2, shown, 12, 15);
  }

  void Escape() {
    const uint8_t c = Cur();
    if (c == '%') {
      Advance(3);
    } else if (c == 'E') {
      Advance();
    } else if (c == '.') {
      Advance();
      const uint8_t d = Cur();
      // strchr also finds the terminating zero, so without the test for 0 the end of the data
      // would count as a match.
      if (std::strchr("()BEJKLORYZ", char(d)) && d != 0) {
        Advance();
      } else if (d != 0 && std::strchr("@HIMN", char(d))) {
        while (pos_ < size_ && Cur() != ':') Advance();
        if (pos_ >= size_) stop_ = true;
        else Advance();
      }
    }
  }

  void Instruction(const std::string& m);
  void Step();

  float unit_;
  uint8_t defaultSteps_;
  uint8_t buf_[kReadBufferSize] = {};
  int32_t pos_ = 0, size_ = 0;
  bool lastShort_ = false;
  TElementRec current_{};
  uint8_t absolute_ = 1;
  bool penDown_ = false;
  bool hundredths_ = false;
  bool newBlock_ = true;
  int16_t penLayer_ = -1;
  int16_t handle_ = 0;
  uint16_t count_ = 0;
  bool stop_ = false;
  bool reported_ = false;
  uint8_t terminator_ = 3;  // of label text
  int skipUntil_ = -1;      // the byte a skip in progress ends at
  std::string notConverted_;
};

bool InList(const std::string& m, const char* const* list) {
  for (; *list; ++list)
    if (m == *list) return true;
  return false;
}

// InList walks these tables until the null pointer, which must stay last. "N " is a one-letter
// code with the blank as its second character.
const char* const kReportOnly[] = {"EP", "FP", "PE", "UL", "SA", "SS", "FR", "OH", "OI",
                                   "OP", "OS", "FI", "N ", "SB", "DC", "DP", "OD", nullptr};
// Their parameters are passed over up to the next letter; left in place, Step would take the
// numbers for coordinates.
const char* const kSkipAndReport[] = {
    "EW", "PM", "WG", "AC", "FT", "LA", "LT", "PW", "RF", "WU", "IW", "PG", "RO", "RP", "SC", "AD",
    "CF", "CP", "DI", "DR", "DV", "ES", "LO", "SD", "SI", "SL", "SR", "TD", "BP", "CT", "DL",
    "EC", "MC", "MG", "MT", "PS", "QL", "ST", "CR", "NP", "PC", "SV", "TR", "Z0", "SF", nullptr};

// Pen and mode codes only set flags, and the coordinates after them are left to Step.
// "PD10,20,30,40" therefore lowers the pen here and then yields two drawn points.
void HpglImport::Instruction(const std::string& m) {
  if (m == "AA") ArcAround(false);
  else if (m == "AR") ArcAround(true);
  else if (m == "AT") ThreePointArc(false);
  else if (m == "RT") ThreePointArc(true);
  else if (m == "CI") Circle();
  else if (m == "PA" || m == "A ") absolute_ = 1;
  else if (m == "PR") absolute_ = 0;
  else if (m == "PD" || m == "D ") penDown_ = true;
  else if (m == "PU" || m == "U ") penDown_ = false;
  else if (m == "EA" || m == "RA") Rectangle(false);
  else if (m == "ER" || m == "RR") Rectangle(true);
  else if (m == "SP") SelectPen();
  else if (m == "IP" || m == "IR") {
    // One or two points are read and dropped, which keeps Step from plotting them.
    double x, y;
    Pair(x, y);
    const uint8_t c = Cur();
    if (c == '\n' || c == '\r' || c == ' ' || c == ';') Advance();
    if (pos_ < size_ && IsNumberChar(Cur())) Pair(x, y);
  } else if (m == "LB") {
    ReportOnce(m);
    StartSkip(terminator_);
  } else if (m == "CO") {
    ReportOnce(m);
    Comment();
  } else if (m == "DT") {
    DefineTerminator();
    Report(m);
  } else if (m == "IN" || m == "VS") {
    if (m == "IN") terminator_ = 3;
    SkipToNextLetter();
  } else if (m == "TA") {
    SkipToNextLetter();
    // From here to the end of the import, ArcAround divides sweeps by 100, so 9000 means 90
    // degrees.
    hundredths_ = true;
  } else if (m == "DF") {
    terminator_ = 3;
  } else if (m == "SM" || m == "FN" || m == "FO") Advance();
  else if (m == "UP") {
    Report(m);
    SkipTo(";");
  } else if (InList(m, kReportOnly)) Report(m);
  else if (InList(m, kSkipAndReport)) {
    SkipToNextLetter();
    Report(m);
  } else {
    Report(m);
    SkipTo("; \r\n");
  }
}

// Consumes one item: a piece of a pending skip, a separator, an escape sequence, a coordinate pair
// or an instruction. Each path advances at least one byte, which is what lets the loop in Run
// finish.
void HpglImport::Step() {
  // Tested first, because label text may contain letters and digits that would otherwise be run as
  // instructions.
  if (skipUntil_ >= 0) {
    ContinueSkip();
    return;
  }
  const uint8_t c = Cur();
  if (c == ';' || c == ' ' || c == '\r' || c == '\n' || c == 3) {
    Advance();
  } else if (c == 27) {
    Advance();
    Escape();
  } else if (IsNumberChar(c)) {
    double x, y;
    Pair(x, y);
    if (stop_) return;
    EmitPoint(Rec(penDown_ ? kOpDraw : kOpMove, x, y));
    if (Cur() == ';') Advance();
  } else if (std::isalpha(c)) {
    std::string m;
    m += char(std::toupper(c));
    m += char(std::toupper(At(pos_ + 1)));
    Advance(2);
    Instruction(m);
    if (Cur() == ';') Advance();
    if (Cur() == '\r') Advance();
    if (Cur() == '\n') Advance();
  } else {
    Advance();
  }
}

void HpglImport::Run(TFileVar& in) {
  int32_t kept = 0;
  int64_t total = 0;
  for (;;) {
    const uint32_t asked = uint32_t(kReadBufferSize - kept);
    uint32_t got = 0;
    BlockRdL(in, buf_ + kept, asked, got);
    total += got;
    AdvanceProgressBar(int32_t(std::min<int64_t>(total, INT32_MAX)));
    size_ = kept + int32_t(got);
    pos_ = 0;
    // A read shorter than requested marks the end of the file and allows parsing into the margin.
    lastShort_ = got < asked;
    while (!stop_ && (pos_ < size_ - kParseMargin || (lastShort_ && pos_ < size_))) Step();
    // The unparsed rest moves to the front and the next read fills up behind it: stopping at 2950
    // of 3000 keeps 50 bytes and asks for 2950. The ranges may overlap, hence memmove.
    kept = std::max(0, size_ - pos_);
    if (kept > 0) std::memmove(buf_, buf_ + pos_, size_t(kept));
    if (lastShort_ || stop_) break;
  }
}

}  // namespace

std::string ChooseHpglFile() {
  return ChooseExchangeFile(kLastImportFolderSection, "", 0);
}

void ImportHpglCommand(const std::string& layerFileName) {
  const std::string chosen = ChooseHpglFile();
  if (chosen.empty()) return;
  ImportHpglFile(layerFileName, chosen);
}

void ImportHpglFile(const std::string& layerFileName, const std::string& hpglFileName) {
  if (hpglFileName.empty()) return;
  TPlotterSettingsRec s;
  ReadPlotterSettings(s);
  uint8_t display[16] = {};
  ReadSection(3, display, sizeof display);
  AllocRecordBuffer(1, 1);
  TFileVar in;
  Assign(in, hpglFileName);
  Reset(in, 1, 0);
  LastHpglNotConverted.clear();
  if (!in.IsOpen()) {
    // The record buffer is already allocated at this point and has to be released on this way out
    // too.
    AllocRecordBuffer(1, 0);
    return;
  }
  bool stopped = false;
  {
    HpglImport import(layerFileName, s.Step, display[8]);
    OpenProgressBar(int32_t(std::min<int64_t>(FileSize64(in), INT32_MAX)));
    // A stopped import still goes through Finish, so the elements converted before the damage
    // remain in the layer files.
    if (!import.Stopped()) import.Run(in);
    import.Finish();
    ClearProgressBar();
    LastHpglNotConverted = import.NotConverted();
    stopped = import.Stopped();
    if (stopped) ShowError(kTextBadData);
  }
  WaitMouseRelease();
  ClearKeyQueue();
  Close(in);
  // Released only after Finish has flushed, since the pending records live in this buffer.
  AllocRecordBuffer(1, 0);
  UpdateAllLayerCounts();
  ZoomToExtents(layerFileName, 2);
  // 1 after a stop and 0 after a complete import; the early returns above leave the code as it
  // was.
  PendingErrorCode = stopped ? 1 : 0;
}

}  // namespace zarn
