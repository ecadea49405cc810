/*
 * Measures toolpaths and writes text reports about a layer or a machining file. Both report
 * functions open the same file through TReport, send each line through its Line method and hand
 * the closed file to the viewer. Tools come either from the headers inside the toolpath, gathered
 * by CollectHeaderTools together with their record positions, or from the layer's own tool when
 * the file has none. Those positions cut the file into ranges, and MeasureToolpath turns each
 * range into lengths and times with that tool's feeds and depth.
 */
#include "toolpaths/layer_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "drawing/drawing_commands.h"
#include "drawing/element_utils.h"
#include "drawing/machining_records.h"
#include "fonts/text_line_file.h"
#include "fonts/text_records.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/platform_helpers.h"
#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/header_tools.h"
#include "machining/tool_table.h"
#include "ui/about_box.h"
#include "ui/element_drawing.h"
#include "ui/number_fields.h"
#include "ui/text_file_editing.h"

namespace zarn {

namespace {

constexpr float kRapidSpeed = 100.0f;  // mm/s, the fixed rapid speed of the estimate

// A number as RealToText writes it.
std::string Num(uint8_t width, uint8_t decimals, float value) {
  std::string s;
  RealToText(width, decimals, s, value);
  return s;
}

std::string Long(int32_t value, int16_t width) {
  std::string s;
  LongToText(value, width, s);
  return s;
}

// A text of the language file, cut to the width and trimmed.
std::string T(int16_t n, int16_t width = 29) { return GetText(n, int16_t(-width)); }

// Resizing both pads and cuts: a 4-letter text at width 20 gains 16 blanks, a 25-letter one loses
// its last 5.
std::string PadCut(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

// Converts m/min to mm/s: 3 m/min is 3 / 0.06 = 50 mm/s. The result is at least 0.1, even for a
// zero or non-finite feed, so the callers can divide by it.
float ClampFeed(float metresPerMinute) {
  const float mmPerSecond = metresPerMinute / 0.06f;
  if (!std::isfinite(mmPerSecond)) return 0.1f;
  return std::clamp(mmPerSecond, 0.1f, 10000.0f);
}

// The report is built in the DOS code page like every text of the system
// and leaves it in the Windows character set with CR LF.
struct TReport {
  TFileVar file;
  // The text is taken by value because the conversion changes it in place; callers pass code page
  // text and must not convert it beforehand.
  void Line(std::string s = {}) {
    OemToAnsiStr(s);
    unchecked::WriteLn(file, s);
    // A failed line is reported once, like the checked wrappers do.
    if (LastIOResult != 0 && CheckIOResult() != 0) PendingErrorCode = kErrRewriteText;
  }
};

// False when the file could not be opened; the callers then leave without writing a line or
// opening the viewer.
bool OpenReport(TReport& r) {
  Assign(r.file, WorkFolder + kLayerReportName);
  RewriteT(r.file);
  return r.file.IsOpen();
}

void CloseAndShowReport(TReport& r) {
  // The file has to be closed before the viewer opens it, so that the last lines are in it.
  Close(r.file);
  EditProgramList(2);
}

const std::string kRule(61, '-');

// Three corner lines of a box: "  ", the label, " x=", X, "   y=", Y.
void WriteBoxLines(TReport& r, float x0, float y0, float x1, float y1) {
  r.Line("  " + T(1777) + " x=" + Num(9, 3, x0) + "   y=" + Num(9, 3, y0));
  r.Line("  " + T(1778) + " x=" + Num(9, 3, x1) + "   y=" + Num(9, 3, y1));
  r.Line("  " + T(1779) + " x=" + Num(9, 3, x1 - x0) + "   y=" + Num(9, 3, y1 - y0));
}

void WriteReportHeader(TReport& r) {
  r.Line(GetProductName() + " - [" + CurrentDrawingName() + "]");
  std::string when;
  GetDateTimeText(when);
  r.Line(when);
  r.Line();
  r.Line(T(3008));
  uint8_t display[32] = {};
  ReadSection(3, display, sizeof display);
  TBoxRec area{};
  // The box lies at byte 14 of the section, an offset without guaranteed alignment, so it is
  // copied out instead of being read through a cast pointer.
  std::memcpy(&area, display + 14, sizeof area);
  WriteBoxLines(r, area.Min.X, area.Min.Y, area.Max.X, area.Max.Y);
  r.Line(kRule);
  r.Line();
}

void WriteLengthTimeLines(TReport& r, const std::string& prefix, const TToolpathMeasure& m) {
  const auto line = [&](int16_t text, float length, float time) {
    r.Line(prefix + "  " + T(text) + " " + Num(10, 3, length) + " mm  " + " " + T(9807) + " " +
           FormatDuration(time));
  };
  line(1768, m.MachiningLength, m.MachiningTime);
  line(1769, m.RapidLength, m.RapidTime);
  line(1770, m.MachiningLength + m.RapidLength, m.MachiningTime + m.RapidTime);
}

void WriteToolParameters(TReport& r, int16_t title, const TToolRec& tool) {
  r.Line("  " + PadCut(T(title), 20) + "   \"" + PadCut(ToolName(tool), 20) + "\"");
  const auto value = [&](int16_t text, uint8_t decimals, float v, const char* unit) {
    r.Line("    " + T(text) + Num(8, decimals, v) + unit);
  };
  value(1757, 3, tool.ShaftRadius, " mm");
  value(1758, 3, tool.TipRadius, " mm");
  value(1759, 3, tool.FlankAngle, " \xF8");  // the degree sign of the DOS code page
  // Ball radius and tool life are printed only when set; the other values appear even when zero.
  if (tool.BallRadius > 0) value(1760, 3, tool.BallRadius, " mm");
  value(1761, 3, tool.PlungeDepth, " mm");
  value(1762, 3, tool.ClearanceHeight, " mm");
  value(1763, 3, tool.FeedXY, " m/min");
  value(1764, 3, tool.PlungeFeed, " m/min");
  value(1765, 0, tool.SpindleSpeed, " rpm");
  if (tool.ToolLife > 0) value(1766, 0, tool.ToolLife, " mm");
  value(1767, 0, float(tool.Station), "");
  r.Line();
}

TToolpathMeasure Sum(const TToolpathMeasure& a, const TToolpathMeasure& b) {
  // The values are assigned by position, so this order must follow the field order of
  // TToolpathMeasure: both times first, then both lengths, rapid before machining.
  return {a.RapidTime + b.RapidTime, a.MachiningTime + b.MachiningTime,
          a.RapidLength + b.RapidLength, a.MachiningLength + b.MachiningLength};
}

// The tools of a toolpath file's headers and the record number of each
// one's op-150 record, on defaults in the layer colours.
void CollectHeaderTools(const std::string& file, TToolArray& tools, std::vector<int32_t>& starts) {
  // Every entry gets defaults first, so entries the file does not fill are still valid tools.
  for (int16_t i = 0; i < kToolCount; ++i) InitToolRec(tools[size_t(i)], uint16_t(LayerColour(i)));
  int16_t handle = 0;
  OpenElementFile(file, 1, handle, 0);
  // Without an open file starts stays empty, and the callers then write no tool blocks.
  if (handle == 0) return;
  TRecordNumbers records{};
  uint16_t count = 0;
  CollectFileTools(tools, records, count, handle);
  CloseFile(handle);
  starts.assign(records.begin(), records.begin() + count);
}

void WriteToolBlocks(TReport& r, const std::string& file, const std::vector<TElementRec>& records) {
  auto tools = std::make_unique<TToolArray>();
  std::vector<int32_t> starts;
  CollectHeaderTools(file, *tools, starts);
  TToolpathMeasure total;
  for (size_t j = 0; j < starts.size(); ++j) {
    const TToolRec& tool = (*tools)[j];
    WriteToolParameters(r, 1771, tool);
    // A tool's range ends where the next one starts, and the last runs to the file's end. With
    // starts 0 and 40 in a file of 100 records, the ranges are 0 to 39 and 40 to 99. Each range is
    // measured afresh, so the rapid from one block to the next is not counted.
    const int32_t end = j + 1 < starts.size() ? starts[j + 1] : int32_t(records.size());
    const TToolpathMeasure m =
        MeasureToolpath(file, starts[j], end, tool.PlungeDepth, tool.FeedXY, tool.PlungeFeed);
    WriteLengthTimeLines(r, "  ", m);
    r.Line();
    total = Sum(total, m);
  }
  // With a single tool the sum would repeat the block above, so it is written for two or more.
  if (starts.size() > 1) {
    r.Line("  " + T(1772));
    WriteLengthTimeLines(r, "  ", total);
  }
}

void WriteLayerSection(TReport& r, int16_t layer, const std::string& file,
                       const TSignTextCount& texts) {
  const std::vector<TElementRec> records = LoadRecordList(file);
  const int32_t count = int32_t(records.size());
  const bool empty = count < 1;
  // A layer holding only sign texts still gets its section, with a zero box and zero lengths; one
  // with neither records nor texts leaves no trace in the report.
  if (empty && texts.Lines <= 0) return;
  const bool has3D =
      std::any_of(records.begin(), records.end(), [](const TElementRec& e) { return e.Op == kOpDraw3D; });
  std::string number;
  IntToText(layer, 3, number);
  r.Line(T(1511, 10) + number + "    " + T(has3D ? 1773 : empty ? 1775 : 1774));
  TBox3DRec box{};
  if (!empty) GetFileBox3D(file, false, box);
  const auto corner = [&](int16_t text, float x, float y, float z) {
    r.Line("  " + T(text) + " x=" + Num(9, 3, x) + "   y=" + Num(9, 3, y) + "   z=" + Num(9, 3, z));
  };
  corner(1777, box.Min.X, box.Min.Y, box.Min.Z);
  corner(1778, box.Max.X, box.Max.Y, box.Max.Z);
  corner(1779, box.Max.X - box.Min.X, box.Max.Y - box.Min.Y, box.Max.Z - box.Min.Z);
  const int32_t contours = empty ? 0 : CountContours(file);
  if (contours > 0) r.Line("  " + T(1812) + Long(contours, 9));
  r.Line("  " + T(1780) + Long(count, 9));
  r.Line("  " + T(1781) + Long(texts.Lines, 9));
  if (texts.Lines > 0) r.Line("  " + T(1851) + Long(uint16_t(texts.Characters), 9));
  if (has3D && !empty) r.Line("  " + T(2895) + " " + Num(8, 3, box.Max.Z - box.Min.Z) + " mm");
  r.Line();
  // A toolpath layer is reported per tool in its headers; other layers are measured as one range
  // with the tool assigned to the layer.
  if (!empty && HasToolRecords(file)) {
    WriteToolBlocks(r, file, records);
  } else {
    TToolRec tool{};
    GetToolRec(tool, layer);
    // A complete tool is listed in full, an incomplete one by name only, and a nameless incomplete
    // one not at all. The measuring below runs in each case; a missing feed then counts as 0.1
    // mm/s, so 100 mm take 1000 s.
    if (FindMissingToolValues(tool, kNeedAll) == 0) {
      WriteToolParameters(r, 1782, tool);
    } else if (!Trimmed(ToolName(tool)).empty()) {
      // The name line converts from the DOS code page like every line here.
      r.Line("  " + GetText(127, 19) + "    \"" + Trimmed(ToolName(tool)) + "\"");
    }
    WriteLengthTimeLines(
        r, "  ", MeasureToolpath(file, 0, count, tool.PlungeDepth, tool.FeedXY, tool.PlungeFeed));
  }
  r.Line(kRule);
  r.Line();
}

}  // namespace

// Adds up the distances between successive path records. A move followed by a 100 mm draw, with
// depth 5, feed 3 m/min and plunge feed 0.6 m/min, takes 100 / 50 + 5 / 10 = 2.5 s and has a
// machining length of 105 mm. An empty range gives all zeros.
TToolpathMeasure MeasureToolpath(const std::string& fileName, int32_t first, int32_t end,
                                 float plungeDepth, float feedXY, float plungeFeed) {
  TToolpathMeasure m;
  if (end <= first) return m;
  const float feed = ClampFeed(feedXY);
  const float plunge = ClampFeed(plungeFeed);
  const float depth = std::isfinite(plungeDepth) ? std::clamp(plungeDepth, 0.0f, 999.999f) : 0.0f;
  const std::vector<TElementRec> records = LoadRecordList(fileName);
  const int32_t last = std::min<int32_t>(end, int32_t(records.size()));
  // Op 0 marks that no path record has been met yet, so the first move of the range adds no rapid
  // length.
  TElementRec previous{0, 0, 0, 0};
  float plungeLength = 0;
  for (int32_t i = std::max(first, 0); i < last; ++i) {
    const TElementRec& e = records[size_t(i)];
    const double dx = double(e.X) - previous.X, dy = double(e.Y) - previous.Y;
    switch (e.Op) {
      case kOpDraw:
        m.MachiningLength += float(std::sqrt(dx * dx + dy * dy));
        // Flat draws carry no depth of their own, so one plunge is added for each draw that
        // directly follows a move; the draws after it stay at depth. 3D draws include their height
        // difference in the length instead.
        if (previous.Op == kOpMove) plungeLength += depth;
        break;
      case kOpDraw3D: {
        const double dz = double(e.Z) - previous.Z;
        m.MachiningLength += float(std::sqrt(dx * dx + dy * dy + dz * dz));
        break;
      }
      case kOpMove:
      case kOpMove3D:
        if (previous.Op != 0) m.RapidLength += float(std::sqrt(dx * dx + dy * dy));
        break;
      // This continues the loop and skips the assignment to previous, so header and other records
      // between two points do not break the distance.
      default: continue;
    }
    previous = e;
  }
  // The time must be taken before the plunges join the machining length, or they would be timed at
  // the XY feed as well.
  m.MachiningTime = m.MachiningLength / feed + plungeLength / plunge;
  m.MachiningLength += plungeLength;
  m.RapidTime = m.RapidLength / kRapidSpeed;
  return m;
}

std::string FormatDuration(float seconds) {
  const double s = std::isfinite(seconds) ? std::clamp(double(seconds), 0.0, 2.0e9) : 0.0;
  // Fractions of a second are cut off: 3725.9 gives 01:02:05. Hours are not wrapped, so 360000
  // seconds give 100:00:00.
  const int64_t whole = int64_t(s);
  const auto two = [](int64_t v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); };
  return two(whole / 3600) + ":" + two(whole % 3600 / 60) + ":" + two(whole % 60);
}

int32_t CountContours(const std::string& fileName) {
  const std::vector<TElementRec> records = LoadRecordList(fileName);
  int32_t count = 0;
  // Starts at 1 because each record is compared with the one before. Move, move, draw, draw counts
  // as one contour, since only the second move is followed by a draw.
  for (size_t i = 1; i < records.size(); ++i)
    if (records[i - 1].Op == kOpMove && (records[i].Op == kOpDraw || records[i].Op == kOpDraw3D))
      ++count;
  return count;
}

void WriteLayerContentReport() {
  TSignTextCount texts[kSignTextLayers] = {};
  CountSignTexts(texts);
  TReport r;
  if (!OpenReport(r)) return;
  WriteReportHeader(r);
  std::string file;
  CurrentLayerFileName(file);
  // Clamped because the layer number indexes the text counts.
  const int16_t layer = std::clamp<int16_t>(CurrentLayer, 0, kSignTextLayers - 1);
  WriteLayerSection(r, layer, file, texts[layer]);
  CloseAndShowReport(r);
}

void WriteToolListReport(const std::string& fileName) {
  TReport r;
  if (!OpenReport(r)) return;
  r.Line(GetTitleLine());
  r.Line(GetVersionLine());
  std::string when;
  GetDateTimeText(when);
  r.Line(when);
  r.Line();
  r.Line(PadCut(T(3345, 20) + ":", 20) + CurrentDrawingName());
  uint8_t display[32] = {};
  ReadSection(3, display, sizeof display);
  TBoxRec area{};
  std::memcpy(&area, display + 14, sizeof area);
  const auto mm = [](float v) { return Num(0, 3, v) + "mm"; };
  r.Line(PadCut(T(3008) + ":", 20) + "X0=" + mm(area.Min.X) + "  Y0=" + mm(area.Min.Y) +
         "  X1=" + mm(area.Max.X) + "  Y1=" + mm(area.Max.Y));
  const auto note = [](int i) {
    // A note is stored with its length in byte 0 and its characters from byte 1; the length is
    // capped at 50 so that a damaged one cannot read further.
    return std::string(reinterpret_cast<const char*>(&SignHeader.Notes[i][1]),
                       std::min<uint8_t>(SignHeader.Notes[i][0], 50));
  };
  r.Line(PadCut(T(2824), 20) + note(0));
  // The first empty note ends the list, so later notes after a gap are not printed.
  for (int i = 1; i < 4 && !note(i).empty(); ++i) r.Line(std::string(20, ' ') + note(i));
  r.Line();
  r.Line(T(1683, 20) + ":");
  auto tools = std::make_unique<TToolArray>();
  std::vector<int32_t> starts;
  CollectHeaderTools(fileName, *tools, starts);
  // The values' labels (texts 1757 to 1767) and units.
  static constexpr const char* kUnits[11] = {" mm", " mm", " \xF8", " mm", " mm", " mm",
                                             " m/min", " m/min", " rpm", " mm", ""};
  for (size_t i = 0; i < starts.size(); ++i) {
    const TToolRec& t = (*tools)[i];
    r.Line("  " + T(501, 10) + " " + std::to_string(i));
    r.Line(PadCut("    " + T(127, 19), 27) + ToolName(t));
    // This order must match both the units above and the text numbers from 1757: index 3 is text
    // 1760, the ball radius, in mm.
    const float values[11] = {t.ShaftRadius, t.TipRadius,    t.FlankAngle,   t.BallRadius,
                              t.PlungeDepth, t.ClearanceHeight, t.FeedXY,    t.PlungeFeed,
                              t.SpindleSpeed, t.ToolLife,    float(t.Station)};
    for (size_t k = 0; k < 11; ++k)
      r.Line(PadCut("    " + T(int16_t(1757 + k), 19), 27) + Num(8, 3, values[k]) + kUnits[k]);
    r.Line();
  }
  CloseAndShowReport(r);
}

}  // namespace zarn
