/*
 * Translates a DIN/ISO program into element records and puts them into the target. The reader
 * keeps the words of earlier lines, because a line may give only what changes, and acts once per
 * line after its words are stored. The records then pass through two work files: an offered depth
 * shift, tidying of flat moves and the expansion of arcs into drawable records. Only the finished
 * second work file replaces the target or is added to it, so a failure on the way leaves the
 * target as it was.
 */
#include "exchange/ncimport/din_iso_import.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "drawing/import_postprocess.h"
#include "exchange/ncimport/nc_text_input.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "geometry/record_lists.h"
#include "machining/toolpath_header.h"
#include "ui/element_drawing.h"
#include "ui/field_dialogs.h"
#include "ui/info_panel.h"
#include "ui/progress_bar.h"
#include "ui/status_line.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr int16_t kTextWriteError = 8;
constexpr int16_t kTextNextDisk = 15;
constexpr int16_t kTextBadValues = 58;
constexpr int16_t kTextAbsolute = 336;
constexpr int16_t kTextRelative = 337;
constexpr int16_t kTextReading = 663;
constexpr int16_t kTextCentres = 674;
constexpr int16_t kText3D = 675;
constexpr int16_t kTextTitle = 676;
constexpr int16_t kTextNothingDrawn1 = 1451;
constexpr int16_t kTextNothingDrawn2 = 1452;
constexpr int16_t kTextKeepBlocks = 2034;
constexpr int16_t kTextKQuestion = 2323;
constexpr int16_t kTextAutomatic = 2671;
constexpr int16_t kTextMixed1 = 2694;
constexpr int16_t kTextMetric = 2698;
constexpr int16_t kTextLinesNotRead = 4701;
constexpr int16_t kTextStoppedInLine = 4703;

constexpr const char* kReadFile = "VekAR2.TMP";
constexpr const char* kExpandedFile = "VekAR3.TMP";
constexpr uint16_t kGeneralSettingsSize = 153;
// Given coordinates are recognised by being greater than this value, so it must lie below every
// coordinate a program is to use.
constexpr float kNotGiven = -10000.0f;
constexpr size_t kRecordLimit = 50'000'000;  // a sane ceiling on a program's records

// What the automatic mode has found out about arc centres; once it has left kUndecided it stays
// for the rest of the program.
enum class Decision { kUndecided, kRelative, kAbsolute };

// strchr also finds the terminating zero of the list, hence the separate test for it.
bool IsAddress(char c) { return std::strchr("ABCFGIJKRSTXYZ", c) != nullptr && c != '\0'; }
bool IsComment(char c) { return c == '(' || c == ';' || c == '[' || c == '{'; }
bool IsNumeric(char c) { return (c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == '.'; }

// Lines this reader does not understand and skips whole: parameters (#),
// expressions in brackets after an address letter, and o-words.
bool UsesUnreadableWords(const std::string& s) {
  if (s.size() >= 2 && (s[0] == 'o' || s[0] == 'O') &&
      (std::isdigit(uint8_t(s[1])) || s[1] == '<'))
    return true;
  // The first telling character decides. A '#' inside a comment does not count because the
  // comment's opening ends the search. "X[1+2]" and "X [1+2]" are refused, while a bracket not
  // preceded by a letter is left to ParseWords as a comment.
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '(' || c == ';' || c == '{') return false;
    if (c == '#') return true;
    if (c == '[') {
      size_t k = i;
      while (k > 0 && s[k - 1] == ' ') --k;
      if (k > 0 && std::isalpha(uint8_t(s[k - 1]))) return true;
      return false;
    }
  }
  return false;
}

// Call CountLine before Line for each line and Finish once at the end. Positions are kept in the
// program's own unit; the change to millimetres happens when a record is added.
class DinIsoReader {
 public:
  DinIsoReader(uint8_t options, const std::string& ncFile, std::vector<TElementRec>& out)
      : out_(out), ncName_(NameAndExtension(ncFile)) {
    threeD_ = (options & kDinIso3D) != 0;
    unit_ = (options & kDinIsoInch) ? 25.4 : 1.0;
    const uint8_t centres = options & kDinIsoCentreMask;
    // 1 decides from the arcs themselves and 2 measures centres from the start point. Any other
    // stored value, 0 included, means absolute centres.
    centreMode_ = centres == 1 ? 1 : centres == 2 ? 2 : 3;
  }

  void Line(const std::string& raw, TDinIsoResult& result) {
    size_t start = 0;
    while (start < raw.size() && (uint8_t(raw[start]) < '!' || uint8_t(raw[start]) > '}')) ++start;
    const std::string s = raw.substr(start);
    if (UsesUnreadableWords(s)) {
      ++result.LinesNotRead;
      return;
    }
    // Lines that do not begin with a letter are passed over without being counted as not read.
    if (s.empty() || !std::isalpha(uint8_t(s[0]))) return;
    // Words in lower case are the same words; comments are never parsed.
    std::string upper = s;
    for (char& ch : upper) ch = char(std::toupper(uint8_t(ch)));
    ParseWords(upper, raw);
  }

  void Finish(TDinIsoResult& result) {
    if (error_ == kDinIsoRunning && blockOpen_) Add(TElementRec{kOpBlockEnd, 0, 0, 0}, false);
    result.Error = error_;
    result.Drawn = drawn_;
    result.RelativeArcs = relCount_;
    result.AbsoluteArcs = absCount_;
    result.LargestZ = float(largestZ_ * unit_);
    result.ErrorLine = errorLine_;
    result.ErrorWord = errorWord_;
  }

  void CountLine() { ++fileLine_; }
  uint8_t Error() const { return error_; }

 private:
  // Stores the words of the line and carries out at most one action after them. "G1" alone only
  // sets the mode, while a later "X10" alone draws in that mode. Digits need no skipping of their
  // own, as they are no address letters.
  void ParseWords(const std::string& s, const std::string& raw) {
    numberRead_ = false;
    size_t i = 0;
    while (i < s.size() && error_ == kDinIsoRunning) {
      const char c = s[i];
      if (IsComment(c)) break;
      if (!IsAddress(c)) {
        ++i;
        continue;
      }
      if (c == 'G') {
        if (!GWord(s, i)) break;
        ++i;
        continue;
      }
      double v = 0;
      size_t end = 0;
      const std::string text = ScanNumberText(s, i + 1, "0123456789+,-.", end, "ABCFGIJKRSTXYZ([;{");
      if (!ReadNcReal(text, v)) {
        error_ = kDinIsoBadNumber;
        errorLine_ = fileLine_;
        errorWord_ = WordAt(raw, s, i);
        break;
      }
      numberRead_ = true;
      if (!NumberWord(c, v)) break;
      ++i;
    }
    // When a G word has ended the line early, the number words before it are still carried out.
    if (error_ == kDinIsoRunning && numberRead_) Execute();
  }

  // The word at s[i] as the program spells it: its letter and what follows
  // up to the next blank or address letter, at most 20 characters.
  static std::string WordAt(const std::string& raw, const std::string& s, size_t i) {
    // The checked text is the raw line without its leading characters and has the same length
    // otherwise, so this offset finds the original spelling of the word.
    const size_t offset = raw.size() - s.size();
    std::string word(1, raw[offset + i]);
    for (size_t k = i + 1; k < s.size() && word.size() < 20; ++k) {
      if (s[k] == ' ' || IsAddress(s[k]) || IsComment(s[k])) break;
      word += raw[offset + k];
    }
    return word;
  }
  // The G word at s[i]; false when the rest of the line is to be ignored.
  bool GWord(const std::string& s, size_t i) {
    const size_t n = s.size();
    const char c1 = i + 1 < n ? s[i + 1] : '\0';
    const char c2 = i + 2 < n ? s[i + 2] : '\0';
    const bool c2Digit = c2 >= '0' && c2 <= '9';
    // The modes are 1 for G0, 2 for G1, 3 for G2 and 4 for G3; 0 means that coordinates are stored
    // but nothing is done with them. A G without a number gives 0.
    if (i + 1 >= n) {
      mode_ = 0;
      return false;
    }
    if (c1 == '0' && i + 2 >= n) {
      mode_ = 1;
      return false;
    }
    if (c1 == '0') {
      // "G01" gives mode 2 and "G0X10" gives mode 1, while "G04" leaves the mode as it was.
      if (c2 >= '0' && c2 <= '3') mode_ = 1 + (c2 - '0');
      else if (!c2Digit) mode_ = 1;
      return true;
    }
    // The character after the digit must not continue the number: "G1 X5" is a line, but "G17"
    // falls through and changes nothing.
    if (c1 >= '1' && c1 <= '3' && !(i + 2 < n && IsNumeric(c2))) {
      mode_ = 2 + (c1 - '1');
      return true;
    }
    if (c1 == '3' && (c2 == '0' || c2 == '1')) {
      mode_ = 0;
      return true;
    }
    if (c1 == '9' && c2 == '8') return false;
    return true;
  }

  // A numbered word; false when the line ends here.
  bool NumberWord(char letter, double v) {
    switch (letter) {
      // A feed above 30 is divided by 1000: F1200 becomes 1.2, F20 stays 20.
      case 'F': f_ = float(v > 30 ? v / 1000 : v); break;
      case 'S': s_ = float(v); break;
      case 'T':
        t_ = float(v == 0 ? 1 : v);
        toolPending_ = true;
        break;
      // The last of I, J or R given decides how the centre is found, and this stays valid for
      // later arcs without any of them.
      case 'I': i_ = float(v); arcByR_ = false; break;
      case 'J': j_ = float(v); arcByR_ = false; break;
      case 'R': r_ = float(v); arcByR_ = true; break;
      case 'K':
        // A line with K is not carried out, unless another number word follows the K. The question
        // comes once per program, and the answer no ends the reading.
        numberRead_ = false;
        if (!kAsked_) {
          kAsked_ = true;
          if (!AskYesNo(GetText(kTextKQuestion, -39) + "\r\n" + GetText(kTextNextDisk, -39))) {
            error_ = kDinIsoStoppedAtK;
            return false;
          }
        }
        break;
      case 'X': x_ = float(v); break;
      case 'Y': y_ = float(v); break;
      case 'Z': z_ = float(v); break;
      default: break;  // A, B, C
    }
    return true;
  }

  // A program starts at (0, 0, 0): a move needs X and Y given, Z has its
  // start value until a Z word comes.
  bool XYGiven() const { return x_ > kNotGiven && y_ > kNotGiven; }

  void Execute() {
    // The tool change goes before the record of the movement, so that the block header stands in
    // front of it. Heights are negated for the records, and nothing is written until both X and Y
    // have been given.
    switch (mode_) {
      case 1:
        ToolChange();
        if (XYGiven()) {
          if (threeD_) Add(TElementRec{kOpMove3D, x_, y_, -z_}, true);
          else Add(TElementRec{kOpMove, x_, y_, 0}, true);
          SetPosition(x_, y_, z_);
        }
        break;
      case 2:
        if (!XYGiven()) break;
        // Starts at 0 and grows only with straight draws, so it is 0 when no draw lies above the
        // zero height.
        largestZ_ = std::max(largestZ_, double(z_));
        ToolChange();
        if (threeD_) Add(TElementRec{kOpDraw3D, x_, y_, -z_}, true);
        else Add(TElementRec{kOpDraw, x_, y_, 0}, true);
        SetPosition(x_, y_, z_);
        drawn_ = true;
        break;
      case 3:
      case 4:
        // Only an arc written draws something.
        if (arcByR_) ArcByR();
        else ArcByIJ();
        break;
      default:
        break;
    }
  }

  void SetPosition(double x, double y, double z) {
    posX_ = x;
    posY_ = y;
    posZ_ = z;
  }

  // Starts a new block for the last T word, but only in 3D and only once a straight movement
  // follows. Several T words in a row therefore leave no empty blocks.
  void ToolChange() {
    if (!threeD_ || !toolPending_) return;
    if (blockOpen_) Add(TElementRec{kOpBlockEnd, 0, 0, 0}, false);
    const double rounded = std::nearbyint(double(t_));
    // Clamped before the conversion, because turning a float outside the integer's range into an
    // integer is undefined.
    const int32_t t = int32_t(std::clamp(rounded, -32768.0, 65535.0));
    TToolRec tool;
    std::memset(&tool, 0, sizeof tool);
    std::string name = "DIN/ISO " + ncName_;
    if (name.size() > 40) name.resize(40);
    tool.Name[0] = uint8_t(name.size());
    std::memcpy(tool.Name + 1, name.data(), name.size());
    tool.ShaftRadius = 3.0f;
    tool.FeedXY = f_;
    tool.PlungeFeed = f_;
    tool.SpindleSpeed = s_;
    tool.Station = uint16_t(std::clamp(t, 0, 65535));
    // Layers repeat every 50 tools: T1 gives 0, T50 gives 49 and T51 gives 0 again. The remainder
    // of a negative number is negative in C++, so 50 is added.
    int32_t layer = (t - 1) % 50;
    if (layer < 0) layer += 50;
    tool.Colour = uint16_t(LayerColour(int16_t(layer)));
    TElementFileHeader header;
    BuildElementFileHeader(uint16_t(std::clamp(t, 0, 65535)), tool, header,
                           KindBits(kKindImported));
    for (int k = 0; k < kHeaderRecords; ++k) Add(header.Records[k], false);
    blockOpen_ = true;
    toolPending_ = false;
  }

  // Scales and adds a record unless it repeats the last one written.
  void Add(TElementRec r, bool scale) {
    if (scale) {
      r.X = float(r.X * unit_);
      // In an arc record (13) only X is a length, the radius. Y and Z are angles and must not be
      // scaled: in inches a radius of 0.5 becomes 12.7 and the angles stay.
      if (r.Op != 13) {
        r.Y = float(r.Y * unit_);
        r.Z = float(r.Z * unit_);
      }
    }
    // The comparison starts out with a move to (0, 0), so a first flat G0 X0 Y0 is held back.
    // EnsureArcStart makes up for this when an arc follows.
    if (r.Op == last_.Op && r.X == last_.X && r.Y == last_.Y && r.Z == last_.Z) return;
    Push(r);
  }

  void Push(const TElementRec& r) {
    // The error set here also ends the reading loop.
    if (out_.size() >= kRecordLimit) {
      error_ = kDinIsoWriteFailed;
      return;
    }
    out_.push_back(r);
    last_ = r;
    if (r.Op == kOpMove || r.Op == kOpDraw || r.Op == kOpDraw3D || r.Op == kOpMove3D)
      pointWritten_ = true;
  }

  // An arc starts at the previous point of the records: before the first
  // point of the program the start position is written as a move, which
  // the duplicate test would otherwise hold back.
  void EnsureArcStart() {
    if (pointWritten_) return;
    const float x = float(posX_ * unit_), y = float(posY_ * unit_);
    if (threeD_) Push(TElementRec{kOpMove3D, x, y, float(0.0 - posZ_ * unit_)});
    else Push(TElementRec{kOpMove, x, y, 0});
  }

  // The end of an arc: a coordinate not yet given is the position's.
  double EndX() const { return x_ > kNotGiven ? double(x_) : posX_; }
  double EndY() const { return y_ > kNotGiven ? double(y_) : posY_; }

  void Decide(double sx, double sy, double ex, double ey) {
    const double g = std::hypot(sx - i_, sy - j_);
    const double h = std::hypot(ex - i_, ey - j_);
    const double c = std::hypot(sx - ex, sy - ey) / 2;
    const double t = std::hypot(double(i_), double(j_));
    const bool absFits = g - h < 0.003 && c <= g;
    const bool relFits = c <= t;
    switch (decision_) {
      case Decision::kUndecided:
        // Absolute is tried first, so it wins when both readings fit the first arc.
        if (absFits) {
          ++absCount_;
          decision_ = Decision::kAbsolute;
        } else if (relFits) {
          ++relCount_;
          decision_ = Decision::kRelative;
        }
        break;
      // The decision no longer changes from here on; the counters only record how many arcs fit
      // each reading, for the later warning about mixed programs.
      case Decision::kRelative:
        if (relFits) ++relCount_;
        else if (absFits) ++absCount_;
        break;
      case Decision::kAbsolute:
        if (absFits) ++absCount_;
        else if (relFits) ++relCount_;
        break;
    }
  }

  void ArcByIJ() {
    const double sx = posX_, sy = posY_, ex = EndX(), ey = EndY();
    bool relative = centreMode_ == 2;
    if (centreMode_ == 1) {
      Decide(sx, sy, ex, ey);
      relative = decision_ == Decision::kRelative;
    }
    const double cx = relative ? sx + i_ : i_;
    const double cy = relative ? sy + j_ : j_;
    WriteArc(cx, cy);
  }

  void ArcByR() {
    const double sx = posX_, sy = posY_, ex = EndX(), ey = EndY();
    const double h = std::hypot(ex - sx, ey - sy) / 2;
    const double mx = (sx + ex) / 2, my = (sy + ey) / 2;
    const double rr = r_;
    // No circle of this radius reaches both points, so the arc is left out and the position stays.
    if (h > std::fabs(rr)) return;
    double u = std::sqrt(std::max(0.0, rr * rr - h * h));
    // Two centres are possible, one on each side of the chord, and the direction and the sign of R
    // choose between them. From (10, 0) to (0, 10) with R10 the middle is (5, 5) and u is 7.07: G3
    // gives the centre (0, 0), G2 gives (10, 10).
    if ((mode_ == 3 && rr >= 0) || (mode_ == 4 && rr < 0)) u = -u;
    double cx = mx, cy = my;
    // Equal start and end would divide by zero. The centre then stays on the start point, and
    // WriteArc drops the arc for its zero radius.
    if (h > 0) {
      cx = mx + u * (-(ey - my)) / h;
      cy = my + u * (ex - mx) / h;
    }
    WriteArc(cx, cy);
  }

  void WriteArc(double cx, double cy) {
    const double sx = posX_, sy = posY_, ex = EndX(), ey = EndY();
    const double r = std::hypot(sx - cx, sy - cy);
    if (!(r >= 0.001) || !std::isfinite(r)) return;
    // Must come before the arc is added, because the arc record holds only radius and angles and
    // takes its start from the point before it.
    EnsureArcStart();
    double a0 = 0, w = 0;
    NcArcAngles(sx, sy, ex, ey, cx, cy, r, mode_ == 4, a0, w);
    Add(TElementRec{13, float(r), float(a0), float(w)}, true);
    drawn_ = true;
    posX_ = ex;
    posY_ = ey;
  }

  std::vector<TElementRec>& out_;
  std::string ncName_;
  bool threeD_ = false;
  double unit_ = 1.0;
  int centreMode_ = 3;

  float x_ = kNotGiven, y_ = kNotGiven, z_ = 0;
  float i_ = 0, j_ = 0, r_ = 0, f_ = 0, s_ = 0, t_ = 0;
  // Coordinates before any G word are drawn as straight lines.
  int mode_ = 2;
  bool arcByR_ = false;
  double posX_ = 0, posY_ = 0, posZ_ = 0;
  TElementRec last_{kOpMove, 0, 0, 0};
  Decision decision_ = Decision::kUndecided;
  int32_t relCount_ = 0, absCount_ = 0;
  bool toolPending_ = false, blockOpen_ = false, drawn_ = false, kAsked_ = false;
  bool numberRead_ = false;
  bool pointWritten_ = false;
  int32_t fileLine_ = 0, errorLine_ = 0;
  std::string errorWord_;
  double largestZ_ = 0;
  uint8_t error_ = kDinIsoRunning;
};

uint8_t ReadOptionsByte() {
  uint8_t general[kGeneralSettingsSize] = {};
  ReadSection(0, general, sizeof general);
  return general[kDinIsoOptionsOffset];
}

}  // namespace

TDinIsoResult ReadDinIsoProgram(const std::string& ncFile, uint8_t options,
                                std::vector<TElementRec>& records) {
  TDinIsoResult result;
  NcTextReader in;
  if (!in.Open(ncFile)) {
    result.Error = kDinIsoCannotOpen;
    return result;
  }
  WriteStatusLine(1, GetText(kTextReading, -39), 261, 274);
  OpenProgressBar(int32_t(std::min<int64_t>(in.Size(), INT32_MAX)));
  DinIsoReader reader(options, ncFile, records);
  std::string line;
  int64_t consumed = 0, position = 0;
  bool first = true;
  while (reader.Error() == kDinIsoRunning && in.ReadLine(line, consumed)) {
    // Esc ends the loop without setting an error, so what was read up to then is used like a
    // complete program. The first line is read before Esc is asked for.
    if (!first && CheckEscAbort()) break;
    first = false;
    position += consumed;
    AdvanceProgressBar(int32_t(std::min<int64_t>(position, INT32_MAX)));
    reader.CountLine();
    reader.Line(line, result);
  }
  reader.Finish(result);
  return result;
}

// Keeps only the last of several moves in a row and drops a first draw that stays within 0.001 of
// its move if another drawing record follows. Move (0, 0), move (5, 5), draw (5, 5), draw (9, 5)
// becomes move (5, 5), draw (9, 5). A move at the very end is dropped.
std::vector<TElementRec> TidyFlatMoves(const std::vector<TElementRec>& in) {
  enum class State { kNormal, kMovePending, kFirstDrawPending };
  std::vector<TElementRec> out;
  out.reserve(in.size());
  State state = State::kNormal;
  TElementRec move{}, draw{};
  auto near = [](const TElementRec& a, const TElementRec& b) {
    return std::hypot(double(a.X) - b.X, double(a.Y) - b.Y) < 0.001;
  };
  for (const TElementRec& r : in) {
    if (r.Op == kOpMove) {
      // A draw that is the only one after its move is kept even when it has no length, so a single
      // point does not vanish.
      if (state == State::kFirstDrawPending) out.push_back(draw);
      move = r;
      state = State::kMovePending;
      continue;
    }
    switch (state) {
      case State::kNormal:
        out.push_back(r);
        break;
      case State::kMovePending:
        out.push_back(move);
        if (r.Op == kOpDraw) {
          draw = r;
          state = State::kFirstDrawPending;
        } else {
          out.push_back(r);
          state = State::kNormal;
        }
        break;
      case State::kFirstDrawPending:
        if (!near(draw, move)) out.push_back(draw);
        out.push_back(r);
        state = State::kNormal;
        break;
    }
  }
  if (state == State::kFirstDrawPending) out.push_back(draw);
  return out;
}

bool DinIsoImportOptions() {
  uint8_t general[kGeneralSettingsSize] = {};
  // The whole section is read and later written back, so that the settings around the options byte
  // survive.
  ReadSection(0, general, sizeof general);
  uint8_t& options = general[kDinIsoOptionsOffset];
  TFieldDescArray fields;
  TFieldDescRec& centres = fields[0];
  centres.Label = GetText(kTextCentres, -39);
  centres.Kind = 'A';
  centres.Width = 8;
  centres.Min = 1;
  centres.Max = 3;
  const int stored = options & kDinIsoCentreMask;
  // An unset choice is shown as 3, the same meaning the reader gives it.
  centres.Value = float(stored == 0 ? 3 : stored);
  NewChoiceList(centres.List);
  centres.List->Width = 8;
  const int16_t entries[3] = {kTextAutomatic, kTextRelative, kTextAbsolute};
  for (int k = 0; k < 3; ++k) {
    std::string e = GetText(entries[k], -39);
    if (e.size() > 8) e.resize(8);
    // Entries count from 1, so a choice equals the number stored in the option bits. Texts are cut
    // or padded on the left to 8 characters.
    centres.List->Entries[size_t(k + 1)] = std::string(8 - e.size(), ' ') + e;
  }
  auto yesNo = [](TFieldDescRec& f, int16_t label, bool value) {
    f.Label = GetText(label, -39);
    f.Kind = 'B';
    f.Width = 5;
    f.Max = 1;
    f.Value = value ? 1.0f : 0.0f;
  };
  yesNo(fields[1], kText3D, options & kDinIso3D);
  yesNo(fields[2], kTextKeepBlocks, options & kDinIsoKeepBlocks);
  // The dialog asks for metric but the stored bit means inches, so the value is turned round here
  // and again when it is taken back.
  yesNo(fields[3], kTextMetric, !(options & kDinIsoInch));
  RunFieldDialogPlain(GetText(kTextTitle, -39), fields, 4);
  const int choice = std::clamp(int(std::nearbyint(fields[0].Value)), 0, 3);
  options = uint8_t((options & ~kDinIsoCentreMask) | choice);
  options = uint8_t(fields[1].Value != 0 ? options | kDinIso3D : options & ~kDinIso3D);
  options = uint8_t(fields[2].Value != 0 ? options | kDinIsoKeepBlocks : options & ~kDinIsoKeepBlocks);
  options = uint8_t(fields[3].Value != 1 ? options | kDinIsoInch : options & ~kDinIsoInch);
  // Written before the outcome of the dialog is looked at, so the values are stored even when
  // false is returned and the import does not go on.
  WriteSection(0, general, sizeof general);
  return fields[kFieldRecordCount - 1].Decimals != 3;
}

TDinIsoResult DinIsoImport(const std::string& ncFile, const std::string& target,
                           uint8_t callerFlags) {
  uint8_t options = 5;
  if (!(callerFlags & kDinIsoNoDialog)) {
    if (!DinIsoImportOptions()) return {};
    options = ReadOptionsByte();
  }
  const bool threeD = (options & kDinIso3D) != 0;
  std::vector<TElementRec> records;
  TDinIsoResult result = ReadDinIsoProgram(ncFile, options, records);
  if (result.Error == kDinIsoCannotOpen) {
    ShowError(uint16_t(10000 + 2));
    return result;
  }
  if (result.Error == kDinIsoBadNumber && SilentMode == 0)
    ShowErrorText(GetText(kTextBadValues, -39) + "\r\n" + GetText(kTextStoppedInLine, -39) + " " +
                  std::to_string(result.ErrorLine) + ": " + result.ErrorWord);
  if (result.Error == kDinIsoWriteFailed) ShowError(kTextWriteError);
  ResetStatusLine();
  if (result.RelativeArcs > 0 && result.AbsoluteArcs > 0) {
    const double hi = std::max(result.RelativeArcs, result.AbsoluteArcs);
    const double lo = std::min(result.RelativeArcs, result.AbsoluteArcs);
    // A few odd arcs in a large program raise no warning: 5000 against 3 is a ratio above 1000.
    // Both counts are above zero here, so the division is valid.
    if (hi / lo < 1000) {
      std::string text;
      for (int16_t n = kTextMixed1; n < kTextMixed1 + 4; ++n) {
        if (!text.empty()) text += "\r\n";
        text += GetText(n, -39);
      }
      ShowWarning(text);
    }
  }
  if (result.LinesNotRead > 0)
    WriteStatusLine(1, std::to_string(result.LinesNotRead) + GetText(kTextLinesNotRead, -39), 261, 12);
  // A program whose reading broke off keeps what was read before the
  // damage; a failed write or a stop at the K question gives nothing.
  if (result.Error != kDinIsoRunning && result.Error != kDinIsoBadNumber) return result;
  const bool append = (callerFlags & kDinIsoAppend) != 0;
  if (!result.Drawn) {
    ShowWarning(GetText(kTextNothingDrawn1, -39) + "\r\n" + GetText(kTextNothingDrawn2, -39));
    // When replacing, the target is emptied even though nothing was drawn; when appending it is
    // left alone.
    if (!append && !WriteRecordsToUserFile(target, {}, false)) ShowError(kTextWriteError);
    return result;
  }
  // The work files must be complete before anything reaches the target.
  auto writeFailed = [&] {
    ShowError(kTextWriteError);
    result.Error = kDinIsoWriteFailed;
    DeleteFileIfExists(kExpandedFile);
    return result;
  };
  if (!ReplaceRecordList(kReadFile, records)) return writeFailed();
  if (!(callerFlags & kDinIsoNoDepthOffer) && std::fabs(result.LargestZ) > 0.01f)
    OfferDepthShift(kReadFile, CurrentLayer, -result.LargestZ);
  // The list is loaded again from the work file and not taken from memory, because the depth shift
  // offered before works on that file.
  if (!threeD && !ReplaceRecordList(kReadFile, TidyFlatMoves(LoadRecordList(kReadFile))))
    return writeFailed();
  // An expanded file left from an earlier run must go first, or the existence test after the
  // expansion would accept it.
  DeleteFileIfExists(kExpandedFile);
  const int32_t pending = PendingErrorCode;
  // Cleared so that an error from the expansion can be told from one already waiting. The earlier
  // code is put back if the expansion reports none.
  PendingErrorCode = 0;
  ExpandCurveRecords(kReadFile, kExpandedFile, CurrentLayerColour(), threeD ? kExpandAs3D : 0);
  if (PendingErrorCode == kErrBlock || !FileExists(kExpandedFile)) return writeFailed();
  if (PendingErrorCode == 0) PendingErrorCode = pending;
  // Replacing: the completely written work file takes the target's place
  // in one step.
  if (!append && std::rename(kExpandedFile, target.c_str()) == 0) {
    UpdateAllLayerCounts();
    ZoomToExtents("", kViewDrawing);
    return result;
  }
  // Reached when appending, and also when the rename did not succeed; the records are then written
  // to the target directly.
  std::vector<TElementRec> expanded = LoadRecordList(kExpandedFile);
  DeleteFileIfExists(kExpandedFile);
  // Added records normally lose their block frame, that is the box, the header, the tool records
  // and the block end. Only a 3D import with the option to keep blocks retains them.
  if (append && !((options & kDinIso3D) && (options & kDinIsoKeepBlocks))) {
    std::erase_if(expanded, [](const TElementRec& r) {
      return r.Op == kOpBoxMin || r.Op == kOpBoxMax || r.Op == kOpHeader6 ||
             r.Op == kOpHeader7 || r.Op == kOpBlockEnd ||
             (r.Op >= kOpToolFirst && r.Op <= kOpToolLast);
    });
  }
  if (!WriteRecordsToUserFile(target, expanded, append)) ShowError(kTextWriteError);
  UpdateAllLayerCounts();
  ZoomToExtents("", kViewDrawing);
  return result;
}

void ImportDinIsoProgram(const std::string& target) {
  const std::string chosen = ChooseNcImportFile("");
  // An empty name means that no file was chosen, and nothing happens.
  if (!chosen.empty()) DinIsoImport(chosen, target, kDinIsoAppend);
}

}  // namespace zarn
