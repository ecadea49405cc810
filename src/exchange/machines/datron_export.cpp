/*
 * Turns an element file into a macro program for a milling machine. The command asks for the
 * target, the options dialog settles the start point, park position and tool numbering, and
 * WriteDatronProgram writes a header and hands the records one by one to a McrWriter. That writer
 * is a state machine: move, feed and depth records change only its fields, and the lines they lead
 * to come out when a cut needs them. Begin has to run before the first Take and End after the
 * last, because both set the height from which Z is reckoned.
 */
#include "exchange/machines/datron_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "drawing/element_utils.h"
#include "exchange/exchange_files.h"
#include "exchange/exchange_settings.h"
#include "exchange/vectors/vector_text.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/arc_fitting.h"
#include "geometry/arc_points.h"
#include "geometry/basic_geometry.h"
#include "geometry/record_lists.h"
#include "machining/header_tools.h"
#include "ui/choice_lists.h"
#include "ui/field_dialogs.h"
#include "ui/file_selection.h"
#include "ui/info_panel.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr const char* kArcFile = "VekAR2.TMP";
constexpr size_t kOutBuffer = 5000;
constexpr int16_t kPathColour = 13;
// Whoever made the program, as the first header line names it.
constexpr const char* kMakerName = "Engraving CAD";

// The options in settings section 2.
constexpr int16_t kOptionsSection = 2;
constexpr uint16_t kOptionsSize = 846;
// Byte offsets into the section, packed without gaps: a float takes four bytes and an option one.
// So 819, 823 and 827 lead to the tool-number byte at 831, and the park option at 845 is the last
// of the 846 bytes.
constexpr uint16_t kStartXByte = 819, kStartYByte = 823, kStartZByte = 827;
constexpr uint16_t kToolNumbersByte = 831;
constexpr uint16_t kParkXByte = 832, kParkYByte = 836, kParkZByte = 840;
constexpr uint16_t kStartOptionByte = 844, kParkOptionByte = 845;

constexpr int16_t kTextTitle = 931, kTextTitle2 = 757;
constexpr int16_t kTextStart = 4107, kTextPark = 4111, kTextToolNumbers = 945;
constexpr int16_t kTextStartX = 228, kTextStartY = 229, kTextStartZ = 4076;
constexpr int16_t kTextParkX = 220, kTextParkY = 221, kTextParkZ = 227;

// Trims trailing zeros, then a bare point: 2.5 prints as "2.5" and 100 as "100", since the four
// decimals keep the point in front of the zeros that go. A tiny negative such as -0.00001 would
// end as "-0" and becomes "0"; a value that is not finite prints as 0.
std::string Num(double v) {
  if (!std::isfinite(v)) v = 0;
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", v);
  std::string s(text);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

// Copies the bytes because an offset such as 819 is not aligned for a float.
float GetFloat(const uint8_t* p) {
  float v = 0;
  std::memcpy(&v, p, sizeof v);
  return std::isfinite(v) ? v : 0.0f;
}
void PutFloat(uint8_t* p, float v) { std::memcpy(p, &v, sizeof v); }

// Z inside the writer counts down from the clearance height z0_, so 0 is the rapid height and the
// printed Z is z0_ - Z. With clearance 2 and plunge depth 0.5 the draw depth is 2.5: a rapid
// prints 2, a cut prints -0.5.
class McrWriter {
 public:
  McrWriter(TextLineOut& out, char toolNumbers) : out_(out), toolNumbers_(toolNumbers) {}

  // An empty string writes nothing, so a blank line has to be passed as a single space.
  void Line(const std::string& s) {
    if (!s.empty()) out_.Line(s);
  }
  // cur_ must follow each position that is written: Retract, the arcs and the test for a repeated
  // point all start from it.
  void Rapid(const TElementRec& q) {
    Line("Axyz 1," + Num(q.X) + "," + Num(q.Y) + "," + Num(double(z0_) - double(q.Z)) + ",0,0;");
    MoveToWorld(q.X, q.Y);
    cur_ = q;
  }
  // Feed and spindle lines that are still waiting go out first, so they are in force for this cut.
  void Feed(const TElementRec& q) {
    if (feedPending_) {
      Line("Vorschub " + Num(feed_) + ", " + Num(plungeFeed_) + ", " + Num(feed_) + ", " +
           Num(feed_) + ";");
      feedPending_ = false;
    }
    Spindle();
    Line("Axyz 0," + Num(q.X) + "," + Num(q.Y) + "," + Num(double(z0_) - double(q.Z)) + ",0,0;");
    LineToWorld(q.X, q.Y);
    cur_ = q;
  }
  // The speed is written in thousands: 18000 gives "Drehzahl 3, 18, 0, 0;".
  void Spindle() {
    if (!spindlePending_) return;
    Line("Drehzahl 3, " + std::to_string(long(std::nearbyint(double(speed_) / 1000.0))) + ", 0, 0;");
    spindlePending_ = false;
  }
  // Lifts straight up at the current point; a tool already at rapid height writes nothing.
  void Retract() {
    if (cur_.Z == 0.0f) return;
    cur_.Z = 0;
    Rapid(cur_);
  }
  // Carries out the remembered move: up, across at rapid height, then down at feed to `depth`.
  // With depth 0 it stays up, and the caller's next cut leads down from there. Without a waiting
  // move the cut goes on from cur_.
  void Plunge(float depth) {
    if (!pending_) return;
    Retract();
    Spindle();
    move_.Z = 0;
    Rapid(move_);
    if (depth > 0) {
      move_.Z = depth;
      Feed(move_);
    }
    pending_ = false;
  }

  // The start height serves as z0_ until the first 156 record replaces it. With op 0 no line is
  // written, only the position is noted.
  void Begin(const TElementRec& start) {
    z0_ = twin_ = start.Z;
    cur_ = TElementRec{kOpMove, start.X, start.Y, 0};
    if (start.Op == kOpMove) Rapid(cur_);
  }

  void Take(const TElementRec& r) {
    switch (r.Op) {
      case kOpMove:
        // A move is only remembered, so of several in a row just the last is written, and one with
        // no cut behind it is dropped.
        move_ = r;
        pending_ = true;
        skip_ = false;
        break;
      case kOpDraw:
        // Directly after an arc, a draw that merely repeats the arc's end point is left out; the
        // next draw is written in any case.
        if (!(skip_ && SamePoint(r, cur_))) {
          Plunge(drawDepth_);
          Feed(TElementRec{kOpDraw, r.X, r.Y, drawDepth_});
        }
        skip_ = false;
        break;
      case kOpDraw3D:
        // No straight plunge here, as each 3D point brings its own depth. Adding twin_ cancels z0_
        // in the output: a record Z of 0.3 prints as -0.3.
        Plunge(0);
        Feed(TElementRec{kOpDraw3D, r.X, r.Y, r.Z + twin_});
        skip_ = false;
        break;
      case 13: {
        // Must run before ArcEndPoint, which works from cur_ as the point where the arc begins.
        Plunge(drawDepth_);
        skip_ = true;
        float x = 0, y = 0;
        ArcEndPoint(cur_.X, cur_.Y, r.X, r.Y, r.Z, x, y);
        cur_.X = x;
        cur_.Y = y;
        // The record holds radius, start angle and sweep in radians; the line wants diameter and
        // degrees. Radius 5, start 0 and a quarter turn give "Kreis 10,0,0,0,0,90,0,0,2,1,0;", and
        // the same turn backwards has -360 in the fourth place and -90 as its end.
        const double a1 = double(r.Y) * 180.0 / kPi, a2 = double(r.Y + r.Z) * 180.0 / kPi;
        Line("Kreis " + Num(2.0 * double(r.X)) + ",0,0," + (r.Z > 0 ? "0," : "-360,") + Num(a1) +
             "," + Num(a2) + ",0,0,2,1,0;");
        LineToWorld(x, y);
        MarkPointSquare(1, x, y);
        break;
      }
      // Only stored here; the 157 record prints it doubled, so 150 has to come first in the block.
      case 150: tipRadius_ = r.Y; break;
      case 155:
        if (r.Z > 0) plungeFeed_ = r.Z;
        break;
      case 156:
        feed_ = r.X;
        feedPending_ = true;
        // Plunge depth plus clearance, to match a Z that counts from the clearance height.
        drawDepth_ = r.Y + r.Z;
        z0_ = twin_ = r.Z;
        break;
      case 157:
        if (r.X != speed_) spindlePending_ = true;
        speed_ = r.X;
        if (r.Z != lastTool_) {
          lastTool_ = r.Z;
          // The tool has to be up before it is changed. If the block's 156 came first, z0_ already
          // holds the new clearance, and the lift goes to that height.
          Retract();
          const long n = toolNumbers_ == 'J' && std::isfinite(r.Z) ? long(std::nearbyint(double(r.Z))) : 0;
          Line("Werkzeug " + std::to_string(n) + ", 0, 0, 1;");
          Line("Fdurch " + Num(2.0 * double(tipRadius_)) + ", 0.2, 1;");
        }
        break;
      default: break;
    }
  }

  // Lifts on the spot first and travels to the park point afterwards, so the tool does not cross
  // the work at depth.
  void End(const TElementRec& park) {
    z0_ = twin_ = park.Z;
    cur_.Z = 0;
    Rapid(cur_);
    // Coordinates of -9999 or below mean retract only: neither a further move nor "Park" is
    // written.
    if (park.Op == kOpMove && park.X > -9999.0f && park.Y > -9999.0f) {
      cur_.X = park.X;
      cur_.Y = park.Y;
      Rapid(cur_);
    } else if (park.Op == 0) {
      Line("Park");
    }
    Line(";!Programmende!");
  }

 private:
  TextLineOut& out_;
  char toolNumbers_;
  TElementRec cur_{kOpMove, 0, 0, 0}, move_{kOpMove, 0, 0, 0};
  bool pending_ = false, skip_ = false;
  float z0_ = 0, twin_ = 0, drawDepth_ = 0;
  float feed_ = 1.0f, plungeFeed_ = 1.0f, speed_ = 30000.0f, lastTool_ = 0, tipRadius_ = 0;
  // Both start as true, so the first cut writes feed and speed even if no header record has set
  // them.
  bool feedPending_ = true, spindlePending_ = true;
};

// The tools of the file's headers, on defaults.
std::vector<TToolRec> FileTools(const std::string& name) {
  auto tools = std::make_unique<TToolArray>();
  for (TToolRec& t : *tools) InitToolRec(t, 0);
  TRecordNumbers records{};
  uint16_t count = 0;
  int16_t handle = 0;
  OpenElementFile(name, 1, handle, 0);
  if (handle == 0) return {};
  // Only the first `count` entries are filled, and the return below cuts off the rest.
  CollectFileTools(*tools, records, count, handle);
  CloseFile(handle);
  return std::vector<TToolRec>(tools->begin(), tools->begin() + count);
}

}  // namespace

bool WriteDatronProgram(const std::string& elementFileName, const std::string& mcrFileName,
                        const TElementRec& start, char toolNumbers, const TElementRec& park) {
  std::string source = elementFileName;
  const float tolerance = ExportArcTolerance();
  // With a tolerance of 0 the element file is used as it is; otherwise all later steps read the
  // work file with the fitted arcs.
  if (tolerance > 0.0f) {
    source = WorkFolder + kArcFile;
    NormaliseAndFitArcs(elementFileName, source, 0, float(2 * kPi), tolerance, 10000.0f);
  }
  TBox3DRec box{};
  GetFileBox3D(source, true, box);
  float thickness = std::isfinite(box.Max.Z) ? box.Max.Z : 0.0f;
  const std::vector<TToolRec> tools = FileTools(source);
  const bool readable = FileExists(source);
  const std::vector<TElementRec> records = LoadRecordList(source);
  SetColorMode(platform::kRop2CopyPen, kPathColour);
  return WriteTextFileSafely(mcrFileName, kOutBuffer, [&](TextLineOut& out) {
    McrWriter w(out, toolNumbers);
    w.Line(std::string("!") + kMakerName + "  " + GetDateText() + GetTimeText() + "!");
    // \x84 is the a-umlaut of the DOS code pages. The literal is split because the following "c"
    // would otherwise be read as part of the hex escape.
    w.Line("!Bearbeitungsnullpunkt (Z=0) = Materialoberfl\x84" "che!");
    w.Line(" ");
    w.Line("_sprache 0;");
    w.Line("Dimension 1;");
    w.Line(" ");
    for (const TToolRec& t : tools) {
      std::string line;
      FormatToolLine(t, line);
      w.Line(";!(" + line + ")!");
      // The workpiece must be as thick as the deepest cut: with a box depth of 1.5 and plunge
      // depths of 0.5 and 2, thickness becomes 2 and wdef gets 2.02.
      if (t.PlungeDepth > thickness) thickness = t.PlungeDepth;
    }
    w.Line(" ");
    w.Line("wdef " + Num(WorkArea.Max.X - WorkArea.Min.X) + ", " +
           Num(WorkArea.Max.Y - WorkArea.Min.Y) + ", " + Num(1.01 * double(thickness)) + ", " +
           Num(WorkArea.Min.X) + ", " + Num(WorkArea.Min.Y) + ", 1, 0");
    if (!readable) return !out.Failed();
    w.Begin(start);
    for (size_t i = 0; i < records.size(); ++i) {
      w.Take(records[i]);
      // Returning false gives up the program, so the target stays as it was. The check runs once
      // per 5000 records and once more before the end is written.
      if ((i + 1) % 5000 == 0 && CheckEscAbort()) return false;
    }
    if (CheckEscAbort()) return false;
    w.End(park);
    return !out.Failed();
  });
}

bool ExportDatron(const std::string& elementFileName, const std::string& mcrFileName) {
  TElementRec first{kOpMove, 0, 0, 0};
  const std::vector<TElementRec> records = LoadRecordList(elementFileName);
  // Looks for the default start among the first 5000 records only; if none of them is a point, it
  // stays at 0, 0.
  for (size_t i = 0; i < records.size() && i < 5000; ++i) {
    const uint8_t op = records[i].Op;
    if (op == kOpDraw || op == kOpMove || op == kOpDraw3D) {
      first = records[i];
      break;
    }
  }
  uint8_t s[kOptionsSize];
  // The whole section is read and later written back, so the bytes in front of the options are
  // kept.
  ReadSection(kOptionsSection, s, sizeof s);
  const int16_t previousCode = CommandCode;
  CommandCode = 3117;
  auto optionIndex = [](uint8_t c) { return c == 'N' ? 1.0f : c == 'J' ? 2.0f : 3.0f; };
  TFieldDescArray f;
  // `first` is a text number here and hides the start point of the same name. The three entries
  // use the texts right behind it: 4107 gives 4108 to 4110.
  auto choice = [&](size_t i, int16_t label, int16_t first, uint8_t value) {
    f[i].Label = GetText(label, -39);
    f[i].Kind = 'A';
    f[i].Width = 8;
    f[i].Value = optionIndex(value);
    f[i].Max = 3;
    f[i].Min = 1;
    NewChoiceList(f[i].List);
    for (int k = 0; k < 3; ++k) f[i].List->Entries[size_t(k + 1)] = GetText(int16_t(first + 1 + k), -8);
  };
  auto number = [&](size_t i, int16_t label, uint16_t at) {
    f[i].Label = GetText(label, -39);
    f[i].Kind = 'S';
    f[i].Width = 8;
    f[i].Decimals = 3;
    f[i].Value = GetFloat(s + at);
    f[i].Max = 9999.999f;
    f[i].Min = -9999.999f;
  };
  choice(0, kTextStart, kTextStart, s[kStartOptionByte]);
  number(1, kTextStartX, kStartXByte);
  number(2, kTextStartY, kStartYByte);
  number(3, kTextStartZ, kStartZByte);
  choice(4, kTextPark, kTextPark, s[kParkOptionByte]);
  number(5, kTextParkX, kParkXByte);
  number(6, kTextParkY, kParkYByte);
  number(7, kTextParkZ, kParkZByte);
  f[8].Label = GetText(kTextToolNumbers, -39);
  f[8].Kind = 'B';
  f[8].Width = 5;
  f[8].Value = s[kToolNumbersByte] == 'J' ? 1.0f : 0.0f;
  f[8].Max = 1;
  f[8].Min = 0;
  RunFieldDialogPlain(GetText(kTextTitle, -29) + "  " + GetText(kTextTitle2, -29), f, 9);
  // Restored before the test below, so that giving up leaves the global unchanged too.
  CommandCode = previousCode;
  // The dialog reports through the last record of the array: 3 there means it was not accepted,
  // and nothing is stored.
  if (f[kFieldRecordCount - 1].Decimals == 3) return false;
  // The reverse of optionIndex; a value that is not finite counts as the third choice.
  auto optionChar = [](float v) {
    const long n = std::isfinite(v) ? std::lround(v) : 3;
    return uint8_t(n == 1 ? 'N' : n == 2 ? 'J' : '0');
  };
  s[kStartOptionByte] = optionChar(f[0].Value);
  s[kParkOptionByte] = optionChar(f[4].Value);
  const uint16_t at[6] = {kStartXByte, kStartYByte, kStartZByte, kParkXByte, kParkYByte, kParkZByte};
  const size_t field[6] = {1, 2, 3, 5, 6, 7};
  for (int k = 0; k < 6; ++k) PutFloat(s + at[k], std::isfinite(f[field[k]].Value) ? f[field[k]].Value : 0.0f);
  s[kToolNumbersByte] = f[8].Value == 1.0f ? 'J' : 'N';
  WriteSection(kOptionsSection, s, sizeof s);
  const float startZ = GetFloat(s + kStartZByte), parkZ = GetFloat(s + kParkZByte);
  // Op 0 stands for the third choice: no approach to a start point, and a plain "Park" line at the
  // end.
  TElementRec start{0, GetFloat(s + kStartXByte), GetFloat(s + kStartYByte), startZ};
  TElementRec park{0, 0, 0, parkZ};
  // Only X and Y come from the first point; the height is the one entered in the dialog.
  if (s[kStartOptionByte] == 'J') start = TElementRec{kOpMove, first.X, first.Y, startZ};
  else if (s[kStartOptionByte] == 'N') start = TElementRec{kOpMove, GetFloat(s + kStartXByte), GetFloat(s + kStartYByte), startZ};
  if (s[kParkOptionByte] == 'J') park = TElementRec{kOpMove, -9999.999f, -9999.999f, parkZ};
  else if (s[kParkOptionByte] == 'N') park = TElementRec{kOpMove, GetFloat(s + kParkXByte), GetFloat(s + kParkYByte), parkZ};
  return WriteDatronProgram(elementFileName, mcrFileName, start, char(s[kToolNumbersByte]), park);
}

void ExportDatronMcr(const std::string& elementFileName) {
  if (CountElementRecords(elementFileName) < 1) return;
  const std::string target = ChooseExchangeFile(kLastExportFolderSection, ".MCR", kFileModeSave, 0);
  if (target.empty()) return;
  ExportDatron(elementFileName, target);
}

}  // namespace zarn
