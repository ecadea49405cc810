/*
 * Turns NCI text into element records, and toolpath records back into NCI text. On import,
 * ReadNciProgram pairs a code line with the line after it and hands both to NciReader, which
 * carries position and tool data from record to record; its Finish must run before the records are
 * saved. On export, WriteNciProgram feeds the toolpath to NciWriter between Header and End, and
 * moves and arc centres are held there until a drawing record needs them. Both classes gather
 * their output in memory, so files are written only at the end.
 */
#include "exchange/ncimport/nci_exchange.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include "exchange/exchange_files.h"
#include "exchange/exchange_settings.h"
#include "exchange/ncimport/nc_text_input.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/arc_fitting.h"
#include "geometry/arc_points.h"
#include "geometry/record_lists.h"
#include "machining/toolpath_header.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/field_dialogs.h"
#include "ui/file_selection.h"
#include "ui/info_panel.h"
#include "ui/progress_bar.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

// Shared by both directions: the import leaves its records here before they are appended, and the
// export puts the arc-fitted toolpath here. The two must not run inside each other.
constexpr const char* kReadFile = "VekAR2.TMP";
constexpr const char* kFitSource = "NciFit.TMP";
constexpr int16_t kTextWriteError = 8;
constexpr int16_t kTextToolChangeX = 220;
constexpr int16_t kTextToolChangeY = 221;
constexpr int16_t kTextClearance = 227;
constexpr int16_t kTextExportTitle = 1301;
constexpr int16_t kTextUnknownFunction = 9819;
constexpr int16_t kTextReadError = 9820;
constexpr int16_t kTextNoRadiusOffset = 9821;
constexpr int16_t kTextPathNotAtTip = 9822;
constexpr int16_t kTextWrongPlane = 9823;
constexpr int16_t kTextNotVersion8 = 9824;
constexpr int16_t kNcSetupSection = 14;
constexpr uint16_t kNcSetupSize = 8096;

// Keeps what later records rely on: the position from which the next arc starts, and the tool data
// that go into a block header. In 3D a tool change leads to a block of header records, elements
// and one closing record; in 2D there are elements alone.
class NciReader {
 public:
  NciReader(uint8_t mode, TNciResult& result) : threeD_(mode == kNci3D), result_(result) {
    box_ = EmptyBox();
  }

  void Record(const std::string& code, const std::string& params) {
    std::string rest = params;
    std::array<double, 18> v{};
    // Takes n numbers (at most 18, the size of v) off the front of rest, each with the one
    // character behind it. The first unreadable number counts one error and stops the reading, so
    // that half a record never changes a member.
    auto read = [&](int n) {
      for (int k = 0; k < n; ++k) {
        size_t end = 0;
        const std::string text = ScanNumberText(rest, 0, "0123456789+-.", end);
        rest.erase(0, std::min(rest.size(), end + 1));
        if (!ReadNcReal(text, v[size_t(k)])) {
          ReadError();
          return false;
        }
      }
      return true;
    };
    if (code == "0" || code == "1") {
      if (!read(5)) return;
      // The sign of Z turns here: the numbers "0 12.5 4. -3. 200." give X 12.5, Y 4 and depth 3.
      const float x = float(v[1]), y = float(v[2]), z = float(-v[3]);
      TElementRec r{};
      if (code == "1") r = {threeD_ ? kOpDraw3D : kOpDraw, x, y, z};
      else r = threeD_ ? TElementRec{kOpMove3D, x, y, z} : TElementRec{kOpMove, x, y, 0};
      // Without depths, a plunge or retract on the spot would be a step of no length, so 2D leaves
      // it out.
      if (threeD_ || r.X != last_.X || r.Y != last_.Y) Add(r);
      // Follows dropped records too, because Arc takes its start from here.
      last_ = r;
    } else if (code == "2" || code == "3") {
      if (!read(8)) return;
      // End and centre are both absolute positions; the radius is worked out from them.
      Arc(code == "3", v[2], v[3], v[4], v[5], -v[6]);
    } else if (code == "1001" || code == "1002") {
      if (!read(18)) return;
      toolNumber_ = v[3];
      spindle_ = v[7];
      feed_ = v[8];
      // The block is not opened yet: records that still follow, such as 1013 or 20004, may
      // complete the tool. The next element added opens it.
      toolPending_ = true;
    } else if (code == "1003") {
      read(3);
    } else if (code == "1011" || code == "1012") {
      read(10);
    } else if (code == "1013") {
      if (!read(9)) return;
      if (v[0] != 0) ToolWarning(GetText(kTextNoRadiusOffset, -39));
      tipRadius_ = v[1] / 2;
      ballRadius_ = v[2];
      if (v[3] != 1) ToolWarning(GetText(kTextPathNotAtTip, -39));
      if (v[4] != 1) ToolWarning(GetText(kTextWrongPlane, -39));
    } else if (code == "1050") {
      size_t end = 0;
      double version = 0;
      ReadNcReal(ScanNumberText(rest, 0, "0123456789+-.", end), version);
      if (version != 8) ToolWarning(GetText(kTextNotVersion8, -39));
    } else if (code == "20001") {
      toolName_ = params.substr(0, 40);
    } else if (code == "20002" || code == "20003") {
      toolName_ = (toolName_ + params).substr(0, 40);
    } else if (code == "20004") {
      if (!read(8)) return;
      toolNumber_ = v[0];
      toolType_ = v[1];
      // Only this type takes its dimensions from 20004 and 20006; the type is remembered, so 20004
      // has to come before 20006. For other types the radii of record 1013 stay in force.
      if (toolType_ == 12) {
        radius12_ = v[4] / 2;
        ballRadius_ = v[5];
        flankAngle_ = v[7];
      }
    } else if (code == "20006") {
      if (toolType_ == 12 && read(6)) tipRadius_ = v[5] / 2;
    } else if (code == "1000" || code == "1014" || code == "1016" || code == "1017" ||
               code == "1020" || code == "1025" || code == "20007") {
      // skipped
    } else {
      // An unknown code is counted and shown, and the import goes on with the next pair of lines.
      ++result_.UnknownCodes;
      WriteStatusLine(0, code.substr(0, 10) + " : " + params, 261, 12);
      WriteStatusLine(1, GetText(kTextUnknownFunction, -39), 261, 12);
    }
  }

  void Finish() { CloseBlock(); }
  const std::vector<TElementRec>& Records() const { return out_; }

 private:
  static TBoxRec EmptyBox() {
    TBoxRec b{};
    b.Min = {kOpBoxMin, kEmptyBoxLow, kEmptyBoxLow};
    b.Max = {kOpBoxMax, kEmptyBoxHigh, kEmptyBoxHigh};
    return b;
  }

  void ReadError() {
    ++result_.ReadErrors;
    WriteStatusLine(1, GetText(kTextReadError, -39), 261, 13);
    Beep();
  }

  void ToolWarning(const std::string& text) {
    ++result_.ToolWarnings;
    WriteStatusLine(-0, "", 261, 12);
    WriteStatusLine(1, text, 261, 12);
    SignalAttention();
  }

  void Arc(bool ccw, double ex, double ey, double cx, double cy, double z) {
    // The radius is the distance from end to centre. Below 0.001 there is no usable angle, and the
    // arc shrinks to a straight step to its end.
    const double r = std::hypot(ex - cx, ey - cy);
    const uint8_t op = threeD_ ? kOpDraw3D : kOpDraw;
    if (r >= 0.001) {
      double a0 = 0, w = 0;
      NcArcAngles(last_.X, last_.Y, ex, ey, cx, cy, r, ccw, a0, w);
      std::vector<TElementRec> points(kCurvePointsMax);
      uint16_t n = 0;
      AppendArcPoints(last_.X, last_.Y, float(z), float(r), float(r), float(a0), float(w), points, n);
      // The last computed point is left out; the end as given in the file takes its place, so that
      // rounding in the angles cannot shift the start of the next element.
      for (uint16_t k = 0; k + 1 < n; ++k) {
        TElementRec p = points[k];
        p.Op = op;
        Add(p);
      }
    }
    const TElementRec end{op, float(ex), float(ey), float(z)};
    Add(end);
    last_ = end;
  }

  // Completes the open block once its extent is known. It does nothing in 2D or when no block is
  // open, so OpenBlock and Finish can both call it freely.
  void CloseBlock() {
    if (!threeD_ || result_.Blocks == 0 || !blockOpen_) return;
    // Taken before the closing record is added, so the patched header gets the index just behind
    // the last element.
    const int32_t end = int32_t(out_.size());
    PatchElementFileHeader(0, box_, header_, blockStart_, end);
    // Of the header records already in the output only the first four are replaced by their
    // patched form; record 12 of the header then closes the block.
    std::copy(header_.Records, header_.Records + 4, out_.begin() + blockStart_);
    out_.push_back(header_.Records[12]);
    // The next block measures only its own elements.
    box_ = EmptyBox();
    blockOpen_ = false;
  }

  void OpenBlock() {
    CloseBlock();
    const double rounded = std::nearbyint(toolNumber_);
    // A tool number is rounded and held to 16 bits: 3.6 becomes 4, -1 becomes 0 and 70000 becomes
    // 65535.
    const int32_t t = int32_t(std::clamp(rounded, 0.0, 65535.0));
    TToolRec tool;
    InitToolRec(tool, uint16_t(LayerColour(0)));
    // The name is a length byte followed by its characters; the cut to 40 characters in Record
    // bounds this copy.
    tool.Name[0] = uint8_t(toolName_.size());
    std::memcpy(tool.Name + 1, toolName_.data(), toolName_.size());
    tool.PlungeDepth = 0;
    tool.ClearanceHeight = 1.0f;
    tool.TipRadius = float(tipRadius_);
    tool.FlankAngle = float(flankAngle_);
    tool.BallRadius = float(ballRadius_);
    tool.ShaftRadius = float(toolType_ == 12 ? radius12_ : tipRadius_);
    tool.FeedXY = float(feed_);
    tool.PlungeFeed = float(feed_);
    tool.SpindleSpeed = float(spindle_);
    tool.Station = uint16_t(t);
    // LayerColour takes a signed 16-bit number, so tool 40000 keeps its station but gets the
    // colour of 32767.
    tool.Colour = uint16_t(LayerColour(int16_t(std::min(t, 32767))));
    BuildElementFileHeader(uint16_t(t), tool, header_, KindBits(kKindMachiningFile));
    blockStart_ = int32_t(out_.size());
    for (int k = 0; k < kHeaderRecords; ++k) out_.push_back(header_.Records[k]);
    ++result_.Blocks;
    blockOpen_ = true;
    toolPending_ = false;
  }

  void Add(const TElementRec& r) {
    // Has to come before the record is stored, or the first element of the new tool would end up
    // in the block of the old one.
    if (threeD_ && toolPending_) OpenBlock();
    out_.push_back(r);
    DrawElementRecord(r);
    // Only these record kinds widen the block's box; others are stored and drawn without touching
    // it.
    switch (r.Op) {
      case 10: case 11: case 12: case 17: case 18: case 27:
      {
        // Packed fields are copied out, never bound to references.
        const float x = r.X, y = r.Y;
        box_.Min.X = std::min(float(box_.Min.X), x);
        box_.Min.Y = std::min(float(box_.Min.Y), y);
        box_.Max.X = std::max(float(box_.Max.X), x);
        box_.Max.Y = std::max(float(box_.Max.Y), y);
      }
        break;
      default:
        break;
    }
  }

  bool threeD_;
  TNciResult& result_;
  std::vector<TElementRec> out_;
  TElementRec last_{kOpMove, 0, 0, 0};
  double toolNumber_ = 0, toolType_ = 0, spindle_ = 0, feed_ = 0;
  double tipRadius_ = 0, ballRadius_ = 0, flankAngle_ = 0, radius12_ = 0;
  std::string toolName_;
  bool toolPending_ = false, blockOpen_ = false;
  int32_t blockStart_ = 0;
  TBoxRec box_{};
  TElementFileHeader header_{};
};

// --- Export ---------------------------------------------------------------------

struct TNciPoint {
  // Z is a depth as in element records; Point turns the sign when it writes.
  double X = 0, Y = 0, Z = 0;
};

// Works as a small state machine: records 155 to 157 set feeds, depths and tool, a move and an arc
// centre are only remembered, and a drawing record makes Approach write the way there before its
// own line. last_ is the position the written program has reached.
class NciWriter {
 public:
  explicit NciWriter(const std::array<float, 3>& values) : values_(values) {}

  void Header() {
    Line("1011");
    std::string p;
    for (int k = 0; k < 10; ++k) p += (k ? " " : "") + NciDecimal(0);
    Line(p);
    Line("1012");
    Line("0 0 1 0 0 0 0 0 0 0");
    Line("1013");
    Line("0 " + NciDecimal(10) + " " + NciDecimal(0) + " 1 0 0 0 0 2 C:\\");
  }

  void Take(const TElementRec& r) {
    switch (r.Op) {
      case 157:
        headerSpindle_ = r.X;
        headerTool_ = int32_t(std::clamp(std::nearbyint(double(r.Z)), -1.0e6, 1.0e6));
        break;
      case 156:
        feed_ = r.X;
        plungeDepth_ = r.Y;
        clearance_ = r.Z;
        break;
      case 155:
        // A negative value leaves the earlier plunge feed in force.
        if (r.Z >= 0) plungeFeed_ = r.Z;
        break;
      case kOpMove:
        MoveToWorld(r.X, r.Y);
        // Nothing is written yet, so of several moves in a row only the last reaches the program.
        pending_ = {r.X, r.Y, -clearance_};
        movePending_ = true;
        break;
      case 19:
        arc_ = r;
        // This record holds centre and direction; the drawing record after it supplies the end.
        arcPending_ = true;
        break;
      case kOpDraw: {
        if (arcPending_) {
          Approach(plungeDepth_);
          WriteArc(r);
          break;
        }
        const double x = Round3(r.X), y = Round3(r.Y);
        // A step that changes neither position nor depth is left out. The same position at a new
        // plunge depth is still written.
        if (x != last_.X || y != last_.Y || plungeDepth_ != last_.Z) {
          Approach(plungeDepth_);
          LineToWorldOrDot(r.X, r.Y);
          Linear({x, y, plungeDepth_}, feed_);
        }
        break;
      }
      case kOpDraw3D: {
        if (arcPending_) {
          // The depth held here is normally the clearance height, so Approach adds no plunge; the
          // depth comes from the 3D record itself.
          Approach(pending_.Z);
          WriteArc(r);
          break;
        }
        const double x = Round3(r.X), y = Round3(r.Y), z = r.Z;
        if (x != last_.X || y != last_.Y || z != last_.Z) {
          // Decided before Approach, which overwrites last_. A purely vertical step runs at the
          // plunge feed.
          const bool moved = x != last_.X || y != last_.Y;
          Approach(pending_.Z);
          if (moved) {
            LineToWorldOrDot(r.X, r.Y);
            Linear({x, y, z}, feed_);
          } else {
            Linear({x, y, z}, plungeFeed_);
          }
        }
        break;
      }
      default:
        break;
    }
  }

  void End() {
    Line("1003");
    Line(NciDecimal(values_[0]) + " " + NciDecimal(values_[1]) + " " + NciDecimal(values_[2]));
  }

  const std::string& Text() const { return text_; }

 private:
  // Rounds to the three decimals the text can show, 12.3456 to 12.346, so that steps that would
  // print alike compare as equal.
  static double Round3(double v) { return std::nearbyint(v * 1000) / 1000; }

  void Line(const std::string& s) { text_ += s + "\r\n"; }

  std::string Point(const TNciPoint& p) const {
    return NciDecimal(p.X) + " " + NciDecimal(p.Y) + " " + NciDecimal(-p.Z);
  }

  // Writes a held move in up to three steps: up to the clearance height on the spot, across at
  // that height, then down to d at the plunge feed. With clearance 2 and both depths 3, the Z
  // values written are 2., 2. and -3.; the raise is skipped when the tool is already up.
  void Approach(double d) {
    if (!movePending_) return;
    if (-clearance_ != last_.Z) {
      last_.Z = -clearance_;
      Rapid(last_);
    }
    pending_.Z = -clearance_;
    Rapid(pending_);
    if (d > pending_.Z) {
      pending_.Z = d;
      Linear(pending_, plungeFeed_);
    }
    movePending_ = false;
  }

  // A rapid also carries the tool change, since the first one after a new tool number finds
  // headerTool_ and currentTool_ different. The first change writes 1001 in place of the move;
  // later ones write the move and then 1002.
  void Rapid(const TNciPoint& p) {
    if (headerTool_ == currentTool_) {
      Line("0");
      Line("0 " + Point(p) + " " + NciDecimal(-2));
    } else {
      if (firstToolChange_) {
        Line("1001");
        firstToolChange_ = false;
      } else {
        Line("0");
        Line("0 " + Point(p) + " " + NciDecimal(-2));
        Line("1002");
      }
      currentTool_ = headerTool_;
      spindleWritten_ = headerSpindle_;
      const std::string t = std::to_string(currentTool_);
      // Eighteen numbers, with the tool at index 3, the spindle at 7 and the feed at 8, which is
      // where NciReader looks for them.
      Line("0 1 1 " + t + " " + t + " " + t + " 0 " +
           std::to_string(int64_t(std::nearbyint(std::clamp(spindleWritten_, -1.0e9, 1.0e9)))) + " " +
           NciDecimal(feed_) + " 0 " + NciDecimal(0) + " " + NciDecimal(0) + " " + NciDecimal(0) +
           " " + NciDecimal(values_[0]) + " " + NciDecimal(values_[1]) + " " +
           NciDecimal(values_[2]) + " 0 " + NciDecimal(1));
    }
    last_ = p;
  }

  // A feed is written only when it changes, and -1 stands for the one before: 1.5 twice in a row
  // gives "1500." and then "-1.".
  std::string FeedText(double feed) {
    if (feed != feedWritten_) {
      feedWritten_ = feed;
      return NciDecimal(feed * 1000);
    }
    return NciDecimal(-1);
  }

  void Linear(const TNciPoint& p, double feed) {
    Line("1");
    Line("0 " + Point(p) + " " + FeedText(feed));
    last_ = p;
  }

  // The arc lies at last_.Z, the depth reached so far, so Approach has to run first. Code 3 is
  // counter-clockwise, as in NciReader.
  void WriteArc(const TElementRec& end) {
    Line(arc_.Z != 0 ? "3" : "2");
    Line("0 0 " + NciDecimal(end.X) + " " + NciDecimal(end.Y) + " " + NciDecimal(arc_.X) + " " +
         NciDecimal(arc_.Y) + " " + NciDecimal(-last_.Z) + " " + FeedText(feed_));
    last_.X = end.X;
    last_.Y = end.Y;
    MarkPointSquare(1, end.X, end.Y);
    MoveToWorld(end.X, end.Y);
    arcPending_ = false;
  }

  std::array<float, 3> values_;
  std::string text_;
  TNciPoint last_{0, 0, 0};
  TNciPoint pending_{0, 0, 0};
  // Starts as true, so a path that begins with a drawing record still gets an approach.
  bool movePending_ = true;
  bool arcPending_ = false;
  TElementRec arc_{};
  int32_t currentTool_ = 0, headerTool_ = 0;
  double headerSpindle_ = 1000, spindleWritten_ = 1000;
  double feedWritten_ = 0, feed_ = 1.0, plungeFeed_ = 1.0, plungeDepth_ = 0, clearance_ = 0;
  bool firstToolChange_ = true;
};

}  // namespace

std::string NciDecimal(double v) {
  if (!std::isfinite(v)) v = 0;
  char buffer[64];
  // The limit keeps the text well inside the buffer. Three decimals are always printed, so the
  // point is there to stop the removal of zeros: 10.000 becomes "10." and not "1".
  std::snprintf(buffer, sizeof buffer, "%.3f", std::clamp(v, -1.0e12, 1.0e12));
  std::string s = buffer;
  while (!s.empty() && s.back() == '0') s.pop_back();
  // A small negative value such as -0.0002 prints as "-0.000" and would keep its sign.
  if (s == "-0.") s = "0.";
  return s;
}

TNciResult ReadNciProgram(const std::string& nciFile, const std::string& output, uint8_t mode) {
  TNciResult result;
  NcTextReader in;
  if (!in.Open(nciFile)) {
    ShowError(uint16_t(10000 + 2));
    return result;
  }
  result.Opened = true;
  OpenProgressBar(int32_t(std::min<int64_t>(in.Size(), INT32_MAX)));
  SetColorMode(platform::kRop2CopyPen, CurrentLayerColour());
  NciReader reader(mode, result);
  std::string code, params;
  int64_t consumed = 0, position = 0;
  while (in.ReadLine(code, consumed)) {
    position += consumed;
    size_t start = 0;
    while (start < code.size() && (uint8_t(code[start]) < '!' || uint8_t(code[start]) > 'z')) ++start;
    code.erase(0, start);
    while (!code.empty() && code.back() == ' ') code.pop_back();
    if (code.empty()) continue;
    // Cleared first, so a file that ends after a code line gives that code an empty parameter line
    // and not the one before.
    params.clear();
    if (in.ReadLine(params, consumed)) position += consumed;
    AdvanceProgressBar(int32_t(std::min<int64_t>(position, INT32_MAX)));
    reader.Record(code, params);
  }
  reader.Finish();
  SaveRecordList(output, reader.Records());
  RefreshStatusLine();
  return result;
}

TNciResult AppendNciResult(const std::string& nciFile, const std::string& target, uint8_t mode) {
  const TNciResult result = ReadNciProgram(nciFile, kReadFile, mode);
  // Without this return, whatever the work file held from before would be appended to the target.
  if (!result.Opened) return result;
  if (!WriteRecordsToUserFile(target, LoadRecordList(kReadFile), true)) ShowError(kTextWriteError);
  UpdateCurrentLayerCount();
  return result;
}

void ImportNciFile(const std::string& target, uint8_t mode) {
  const std::string chosen = ChooseNcImportFile(".NCI");
  if (!chosen.empty()) AppendNciResult(chosen, target, mode);
}

bool WriteNciProgram(const std::string& toolpathFile, const std::string& nciFile) {
  std::vector<uint8_t> setup(kNcSetupSize, 0);
  ReadSection(kNcSetupSection, setup.data(), kNcSetupSize);
  std::array<float, 3> values{};
  for (int k = 0; k < 3; ++k) {
    // The three values are floats at bytes 12, 16 and 20 of the section. The whole section is read
    // and written back, so its other bytes are kept.
    std::memcpy(&values[size_t(k)], setup.data() + 12 + 4 * k, 4);
    if (!std::isfinite(values[size_t(k)])) values[size_t(k)] = 0;
  }
  float unused = 0;
  uint8_t exitCode = 0;
  AskFourValues(GetText(kTextExportTitle, -39), GetText(kTextToolChangeX, -39), values[0],
                GetText(kTextToolChangeY, -39), values[1], GetText(kTextClearance, -39), values[2],
                "", unused, 3, exitCode);
  // Cancelling leaves before the section is written, so the stored values stay as they were.
  if (exitCode == 3) return false;
  for (int k = 0; k < 3; ++k) std::memcpy(setup.data() + 12 + 4 * k, &values[size_t(k)], 4);
  WriteSection(kNcSetupSection, setup.data(), kNcSetupSize);

  std::string source = toolpathFile;
  const float tolerance = ExportArcTolerance();
  if (tolerance > 0) {
    // The fitting snaps its source in place: it works on a copy, never on
    // the user's toolpath.
    CopyFileAtomically(toolpathFile, kFitSource);
    NormaliseAndFitArcs(kFitSource, kReadFile, kFitFormCentres, float(std::numbers::pi), tolerance,
                        10000);
    DeleteFileIfExists(kFitSource);
    source = kReadFile;
  }
  SetColorMode(platform::kRop2CopyPen, 13);
  NciWriter writer(values);
  writer.Header();
  const std::vector<TElementRec> records = LoadRecordList(source);
  for (const TElementRec& r : records) {
    writer.Take(r);
    // Esc ends only the loop: the closing record still follows, and the file is written with the
    // path so far.
    if (CheckEscAbort()) break;
  }
  writer.End();
  if (!WriteFileAtomically(nciFile, writer.Text())) {
    ShowError(kTextWriteError);
    return false;
  }
  return true;
}

void ExportNci(const std::string& toolpathFile) {
  if (CountElementRecords(toolpathFile) <= 0) return;
  const std::string chosen = ChooseExchangeFile(kLastExportFolderSection, ".NCI", kFileModeSave);
  if (!chosen.empty()) WriteNciProgram(toolpathFile, chosen);
}

}  // namespace zarn
