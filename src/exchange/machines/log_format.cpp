/*
 * Turns LOG text into element records on import and element records back into LOG text on export.
 * The import feeds header lines to a LogReader until the closing brace, then body lines; the
 * reader keeps a pen position in file units, applies offset and scale as a record leaves, and
 * collects the records in memory. They are appended to the layer file in one step at the end,
 * after Finish has released the record held back from the last tool header. The export walks the
 * record list once and remembers the last position, which decides whether a draw is repeated and
 * where an arc ends.
 */
#include "exchange/machines/log_format.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "drawing/element_utils.h"
#include "exchange/exchange_files.h"
#include "exchange/exchange_settings.h"
#include "exchange/vectors/vector_text.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/record_defaults.h"
#include "foundation/texts.h"
#include "geometry/arc_fitting.h"
#include "geometry/arc_points.h"
#include "geometry/curve_builder.h"
#include "geometry/record_lists.h"
#include "machining/toolpath_header.h"
#include "platform/files.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/file_selection.h"
#include "ui/info_panel.h"
#include "ui/progress_bar.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
// The SOR import and export use a work file of the same name, so its contents last only until the
// next run of either format.
constexpr const char* kArcFile = "VekAR2.TMP";
constexpr size_t kOutBuffer = 5000;
constexpr size_t kLineLength = 4096;
constexpr int kCurveStore = 8;
// A file that would give more records than this is refused as damaged.
constexpr size_t kMaxRecords = 5'000'000;
constexpr float kImportedKind = 80.0f;

constexpr int16_t kTextWriteError = 8;
constexpr int16_t kTextScaleZero = 5502;
constexpr int16_t kTextCurveTooLong = 5503;
constexpr int16_t kTextTooLarge = 5504;
constexpr int16_t kTextUnknownFunction = 9819;

// The equals sign, blanks and tabs end a word, so "SCALE=1000" gives the word SCALE and leaves
// 1000 for Number. Both braces count as word characters, which lets HeaderLine see "}" as a word.
bool WordChar(uint8_t c) { return (c >= '!' && c <= '<') || (c >= '>' && c <= '}'); }
// An exponent letter is not part of a number: 1e5 reads as 1 and then 5.
bool NumberChar(uint8_t c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// One line: its words and numbers in turn.
class LogLine {
 public:
  explicit LogLine(const std::string& s) : s_(s) {}
  std::string Word() {
    while (p_ < s_.size() && !WordChar(uint8_t(s_[p_]))) ++p_;
    std::string w;
    while (p_ < s_.size() && WordChar(uint8_t(s_[p_]))) w += s_[p_++];
    return w;
  }
  // 0 when no number follows or it does not convert to a finite value.
  double Number() {
    while (p_ < s_.size() && !NumberChar(uint8_t(s_[p_]))) ++p_;
    std::string t;
    while (p_ < s_.size() && NumberChar(uint8_t(s_[p_]))) t += s_[p_++];
    if (t.empty()) return 0;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // The whole token has to convert, so something like 1-2 gives 0 and not 1.
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return 0;
    return v;
  }

 private:
  // Only a reference is held, so the line must outlive this object. Word and Number share p_, and
  // the order of the calls decides which field each one gets.
  const std::string& s_;
  size_t p_ = 0;
};

class LogReader {
 public:
  LogReader() : curve_(std::make_unique<TCurveBuilder>()) {
    InitToolRec(tool_, uint16_t(CurrentLayerColour()));
    const size_t n = std::strlen(kLogToolName);
    // The name is stored with its length in byte 0 and the characters after it, without a
    // terminating zero.
    tool_.Name[0] = uint8_t(n);
    std::memcpy(tool_.Name + 1, kLogToolName, n);
  }

  std::vector<TElementRec> out;
  bool tooLarge = false;

  // Header lines; true once the closing brace was met.
  bool HeaderLine(const std::string& text) {
    LogLine line(text);
    const std::string w = line.Word();
    if (w == "}") return true;
    if (w == "SCALE") {
      const double x = line.Number();
      // The file's scale divides 1000: SCALE=1000 gives factor 1 and SCALE=500 gives factor 2.
      double s = x != 0 ? 1000.0 / x : 0.0;
      if (!(std::isfinite(s) && s != 0)) {
        // A scale of 0 (or one that overflows) reads at scale 1.
        ShowWarning(GetText(kTextScaleZero, -39));
        s = 1.0;
      }
      scaleX_ = s;
      // Keeps the sign an earlier INFO line may have set, so SCALE and INFO can come in either
      // order. After MGCAD scaleY_ is -1, and SCALE=500 then makes it -2.
      scaleY_ = scaleY_ < 0 ? -s : s;
    } else if (w == "SIZE") {
      for (int i = 0; i < 5; ++i) line.Number();
    } else if (w == "OFFSET") {
      offX_ = line.Number();
      offY_ = line.Number();
      offZ_ = line.Number();
    } else if (w == "INFO") {
      if (line.Word() == "MGCAD") scaleY_ = -scaleY_;
    }
    return false;
  }

  void BodyLine(const std::string& text) {
    LogLine line(text);
    const std::string k = line.Word();
    // The values are read into variables or by separate statements before use, because C++ does
    // not fix the order in which call arguments are evaluated.
    auto n = [&] { return line.Number(); };
    if (k == ">") {
      line.Word();
      n();
    } else if (k == "ENDOBJ") {
    } else if (k == "GE" || k == "GEU") {
      const double x = n(), y = n();
      Point(kOpDraw, x, y, 0);
    } else if (k == "GEO") {
      const double x = n(), y = n();
      Point(kOpMove, x, y, 0);
    } else if (k == "GD" || k == "GDU" || k == "GDO") {
      const double x = n(), y = n(), z = n();
      Point(k == "GDO" ? kOpMove : kOpDraw3D, x, y, z);
    } else if (k == "GR" || k == "GRU" || k == "GRO") {
      const double dx = n(), dy = n();
      // Relative steps start from cur_, which is still without offset and scale; Output applies
      // those once to the sum.
      Point(k == "GRO" ? kOpMove : kOpDraw, cur_.X + dx, cur_.Y + dy, 0);
    } else if (k == "GW" || k == "GWU" || k == "GWO") {
      const double len = n(), a = n() * kDeg;
      Point(k == "GWO" ? kOpMove : kOpDraw, cur_.X + len * std::cos(a), cur_.Y + len * std::sin(a), 0);
    } else if (k == "KW" || k == "KWP" || k == "KWU" || k == "KWN") {
      const double r = n(), a = n(), s = n();
      // The angle in the file is the direction of travel at the start, while Arc wants the angle
      // from the centre to the pen. Heading 0 with a positive turn puts the centre above the pen,
      // so the start angle is -90; with a negative turn it is +90.
      if (k == "KWN") Arc(r, (a + 90) * kDeg, -s * kDeg);
      else Arc(r, (a - 90) * kDeg, s * kDeg);
    } else if (k == "KE" || k == "KEP" || k == "KEN") {
      const double cx = n(), cy = n(), x = n(), y = n();
      const double r = std::hypot(x - cx, y - cy);
      // Written as a negation so that a radius that is not a number is refused too. The pen stays
      // where it was.
      if (!(r >= 0.001) || !std::isfinite(r)) return;
      const double start = PointAngleOnCircle(float(cur_.X), float(cur_.Y), float(cx), float(r), float(cy));
      const double end = PointAngleOnCircle(float(x), float(y), float(cx), float(r), float(cy));
      double sweep = k == "KEN" ? end - start + 2 * kPi : end - start - 2 * kPi;
      if (sweep > 2 * kPi) sweep -= 2 * kPi;
      if (sweep < -2 * kPi) sweep += 2 * kPi;
      Arc(r, start, sweep);
    } else if (k == "KV" || k == "KVN" || k == "KVP") {
      const double r = n(), cx = n(), cy = n();
      // The pen is put at the rightmost point of the circle, which is where start angle 0 lies.
      cur_.X = cx + r;
      cur_.Y = cy;
      Arc(r, 0, 2 * kPi);
    } else if (k == "EB") {
      const double count = n();
      // After a refusal curveWanted_ is unchanged, so with no curve open the points that follow
      // come out as plain lines.
      if (count > kCurveStore - 1) {
        // The store holds the start and seven more points.
        WriteStatusLine(1, GetText(kTextCurveTooLong, -39), kStatusWhite, kStatusBlack);
        return;
      }
      if (count < 1) return;
      // The pen position becomes the curve's first point; the next "count" point keywords are
      // collected by Point instead of being output.
      curvePoints_[0] = cur_;
      curveWanted_ = int(count);
      curveHeld_ = 0;
    } else if (k == "DF") {
      // changed_ is not set here, so a new colour goes into the file with the next header that
      // another tool line asks for.
      tool_.Colour = uint16_t(LayerColour(int16_t(std::clamp(n(), 0.0, 50.0))));
    } else if (k == "MAF") {
      tool_.PlungeDepth = Limit(n(), 0, 1000);
      changed_ = true;
    } else if (k == "MAS") {
      tool_.ClearanceHeight = Limit(n(), 0, 1000);
      changed_ = true;
    } else if (k == "MP") {
      tool_.PlungeDepth = 0.001f;
    } else if (k == "MV") {
      // A file value of 100 becomes 6. WriteLog divides by the same 0.06 on the way out.
      tool_.FeedXY = Limit(n() * 0.06, 0, 20);
    } else if (k == "MVZ") {
      tool_.PlungeFeed = Limit(n() * 0.06, 0, 20);
    } else if (k == "MVS") {
      tool_.SpindleSpeed = Limit(n(), 0, 100000);
      changed_ = true;
    } else if (k == "WZ") {
      tool_.Station = uint16_t(std::nearbyint(Limit(n(), 0, 999)));
      changed_ = true;
    } else if (k == "WV") {
      tool_.Station = uint16_t(std::nearbyint(Limit(n(), 0, 999)));
      tool_.FeedXY = Limit(n() * 0.06, 0, 20);
      tool_.PlungeFeed = Limit(n() * 0.06, 0, 20);
      tool_.SpindleSpeed = Limit(n(), 0, 100000);
      changed_ = true;
    } else if (k == "WD") {
      tool_.Station = uint16_t(std::nearbyint(Limit(n(), 0, 999)));
      tool_.TipRadius = Limit(n(), 0, 100);
      // The file gives the full angle and the tool record holds half of it: 60 becomes 30.
      // WriteLog doubles it again.
      tool_.FlankAngle = Limit(n(), 0, 179) / 2;
      changed_ = true;
    } else {
      WriteStatusLine(0, text.substr(0, 80), kStatusWhite, kStatusBlack);
      WriteStatusLine(1, GetText(kTextUnknownFunction, -39), kStatusWhite, kStatusBlack);
      Beep();
      Delay(50);
    }
  }

  // Has to run after the last line, since the closing record of the last header exists only in
  // heldEnd_ until then. A second call adds nothing.
  void Finish() {
    if (held_) Add(heldEnd_);
    held_ = false;
  }

 private:
  struct P {
    double X = 0, Y = 0, Z = 0;
  };
  static float Limit(double v, double lo, double hi) { return float(std::clamp(v, lo, hi)); }

  // The limit is checked per record because one arc or curve line can produce many of them. Once
  // tooLarge is set, ImportLog drops the whole result.
  void Add(const TElementRec& r) {
    if (out.size() >= kMaxRecords) {
      tooLarge = true;
      return;
    }
    out.push_back(r);
  }

  // Closes the previous toolpath first, then adds the new header except for its last record, which
  // is held back until the geometry is through. Two tools therefore give header, geometry, end,
  // header, geometry, end.
  void Header() {
    if (held_) Add(heldEnd_);
    TElementFileHeader h;
    BuildElementFileHeader(tool_.Station, tool_, h, KindBits(kImportedKind));
    for (int i = 0; i < kHeaderRecords; ++i) Add(h.Records[i]);
    heldEnd_ = h.Records[kHeaderRecords];
    held_ = true;
    changed_ = false;
  }

  void Output(uint8_t op, double x, double y, double z) {
    // The header waits for the first geometry after a tool change, so several tool lines in a row
    // produce a single header.
    if (changed_) Header();
    // Offsets are in file units for X and Y and are added before scaling: with OFFSET 10 and
    // factor 2, x = 5 becomes 30. Z gets its offset but no scale.
    const TElementRec r{op, float((x + offX_) * scaleX_), float((y + offY_) * scaleY_), float(z + offZ_)};
    if (!std::isfinite(r.X) || !std::isfinite(r.Y) || !std::isfinite(r.Z)) return;
    DrawElementRecord(r);
    Add(r);
  }

  // A point keyword: straight out, or into the open curve.
  void Point(uint8_t op, double x, double y, double z) {
    // The pen also moves while a curve is being collected, so relative points inside a curve build
    // on one another.
    cur_ = P{x, y, z};
    if (curveWanted_ == 0) {
      Output(op, x, y, z);
      return;
    }
    // Slots 1 up to curveWanted_ are filled; the limit in the EB branch keeps the index within
    // kCurveStore.
    curvePoints_[size_t(++curveHeld_)] = cur_;
    if (curveHeld_ < curveWanted_) return;
    TCurveBuilder& b = *curve_;
    // The builder is reused from curve to curve, so its count is set back before the control
    // points go in.
    b.CollectedCount = 1;
    auto rec = [](const P& p) { return TElementRec{kOpDraw, float(p.X), float(p.Y), 0}; };
    // The points between the first and the last are control points: for a count of 3, slots 1 and
    // 2 steer the curve and slot 3 is its end.
    for (int i = 1; i < curveWanted_; ++i) CurveAddControlPoint(b, rec(curvePoints_[size_t(i)]));
    CurveEmitSegment(b, rec(curvePoints_[0]), rec(cur_));
    curveWanted_ = 0;
    for (uint16_t i = 0; i < b.ResultCount; ++i) Output(kOpDraw, b.Result[i].X, b.Result[i].Y, 0);
    // The pen takes the last point really output, so what follows joins on there. If the builder
    // gave nothing, it stays at the last point read.
    if (b.ResultCount > 0) cur_ = P{b.Result[b.ResultCount - 1].X, b.Result[b.ResultCount - 1].Y, 0};
  }

  void Arc(double r, double start, double sweep) {
    if (!std::isfinite(r) || !std::isfinite(start) || !std::isfinite(sweep)) return;
    std::vector<TElementRec> points(kCurvePointsMax);
    uint16_t count = 0;
    // The arc is split in file units and Output then scales each point, so a mirrored Y axis needs
    // no change to the angles.
    AppendArcPoints(float(cur_.X), float(cur_.Y), float(cur_.Z), float(r), float(r), float(start),
                    float(sweep), points, count);
    for (uint16_t i = 0; i < count; ++i) Output(kOpDraw, points[i].X, points[i].Y, cur_.Z);
    if (count > 0) cur_ = P{points[count - 1].X, points[count - 1].Y, cur_.Z};
  }

  TToolRec tool_{};
  std::unique_ptr<TCurveBuilder> curve_;
  P cur_;
  P curvePoints_[kCurveStore];
  // curveWanted_ is 0 when no curve is open; curveHeld_ counts the points collected after the
  // start point.
  int curveWanted_ = 0, curveHeld_ = 0;
  double scaleX_ = 1, scaleY_ = 1, offX_ = 0, offY_ = 0, offZ_ = 0;
  // changed_ starts false, so a file without tool lines gives bare geometry with no header. held_
  // tells whether heldEnd_ still has to be written.
  bool changed_ = false, held_ = false;
  TElementRec heldEnd_{};
};

std::string Num(double v) { return FormatShortNumber(v); }

}  // namespace

bool ImportLog(const std::string& logFileName, const std::string& layerFileName) {
  const std::string found = platform::FindFileCaseInsensitive(platform::ToHostPath(logFileName));
  if (found.empty()) return false;
  std::ifstream in(found, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  OpenProgressBar(int32_t(std::min<std::streamoff>(size, INT32_MAX)));
  SetColorMode(platform::kRop2CopyPen, CurrentLayerColour());
  LogReader reader;
  CrLfLineReader lines(in, kLineLength);
  std::string line;
  bool header = true, stop = false;
  while (!stop && !reader.tooLarge && lines.Next(line)) {
    AdvanceProgressBar(int32_t(std::min<int64_t>(lines.Position(), INT32_MAX)));
    // The line with the closing brace is itself consumed as header. In a file without that brace
    // every line counts as header and no geometry results.
    if (header) header = !reader.HeaderLine(line);
    else reader.BodyLine(line);
    // Esc ends the reading but not the import: what was read so far is finished and appended
    // below.
    stop = CheckEscAbort();
  }
  reader.Finish();
  if (reader.tooLarge) {
    ShowWarning(GetText(kTextTooLarge, -39));
    return false;
  }
  if (!AppendRecordsSafely(layerFileName, reader.out)) {
    ShowError(kTextWriteError);
    return false;
  }
  return true;
}

void ImportLogFile() {
  const std::string chosen = ChooseExchangeFile(kLastImportFolderSection, ".LOG", kFileModeOpen, 0);
  if (chosen.empty()) return;
  std::string layer;
  CurrentLayerFileName(layer);
  ImportLog(chosen, layer);
  // Counts and view are refreshed whatever ImportLog returned.
  UpdateAllLayerCounts();
  ZoomToExtents("", kViewDrawing);
}

bool WriteLog(const std::string& elementFileName, const std::string& logFileName,
              const TBox3DRec& extents) {
  std::string source = elementFileName;
  const float tolerance = ExportArcTolerance();
  // With a tolerance set, the arc fitting writes to a work file and the export reads that one;
  // otherwise the element file is read directly.
  if (tolerance > 0.0f) {
    source = WorkFolder + kArcFile;
    NormaliseAndFitArcs(elementFileName, source, 0, float(2 * kPi), tolerance, 10000.0f);
  }
  const std::vector<TElementRec> records = LoadRecordList(source);
  OpenProgressBar(int32_t(std::min<size_t>(records.size(), INT32_MAX)));
  return WriteTextFileSafely(logFileName, kOutBuffer, [&](TextLineOut& out) {
    const float x1 = extents.Min.X, y1 = extents.Min.Y, x2 = extents.Max.X, y2 = extents.Max.Y;
    // SCALE=1000 and INFO=ZARN make ImportLog read the coordinates back at factor 1 with Y not
    // mirrored. The fifth SIZE value is the width.
    for (const std::string& s :
         {std::string(">\tKOPF"), std::string("{"), std::string("COPYRIGHT=free"),
          std::string("LOGO=none"), std::string("V=3.0"), std::string("INFO=ZARN"),
          "SIZE=" + Num(x1) + "\t" + Num(y1) + "\t" + Num(x2) + "\t" + Num(y2) + "\t" + Num(x2 - x1),
          std::string("SCALE=1000"), std::string("OFFSET=0,0,0"), std::string("}")})
      out.Line(s);
    int object = 0;
    bool open = false;
    // Op 0 means there is no previous draw to compare with, so the next draw is written in any
    // case. X and Y stay valid through such a reset because the arc case needs them.
    TElementRec last{0, 0, 0, 0};
    // Record 150 brings the tip and flank values, but the WD line needs them together with the
    // number from record 157, so they are kept until then.
    float tip = 0, flank = 0;
    auto openObject = [&] {
      if (open) return;
      out.Line(">\tOBJ=" + std::to_string(object));
      open = true;
    };
    auto closeObject = [&] {
      if (!open) return;
      out.Line("ENDOBJ");
      open = false;
      ++object;
    };
    for (size_t i = 0; i < records.size(); ++i) {
      const TElementRec& r = records[i];
      switch (r.Op) {
        case kOpMove:
          openObject();
          out.Line("GEO\t" + Num(r.X) + "\t" + Num(r.Y));
          last = r;
          break;
        case kOpDraw:
          // last is not moved on when a draw is dropped, so tiny steps add up: with steps of
          // 0.0004 the third one, at 0.0012, is written. A draw right after a move is kept even at
          // the same place.
          if (last.Op == kOpDraw && std::fabs(r.X - last.X) < 0.001f && std::fabs(r.Y - last.Y) < 0.001f) break;
          out.Line("GE\t" + Num(r.X) + "\t" + Num(r.Y));
          last = r;
          break;
        case kOpDraw3D:
          if (last.Op == kOpDraw3D && std::fabs(r.X - last.X) < 0.001f &&
              std::fabs(r.Y - last.Y) < 0.001f && std::fabs(r.Z - last.Z) < 0.001f)
            break;
          out.Line("GD\t" + Num(r.X) + "\t" + Num(r.Y) + "\t" + Num(r.Z));
          last = r;
          break;
        case 13: {
          double a = r.Y;
          // An endless negative angle would keep the loop below from ending.
          if (!std::isfinite(a)) a = 0;
          while (a < 0) a += 2 * kPi;
          double deg = a / kDeg;
          const double sweep = std::fabs(double(r.Z)) / kDeg;
          if (r.Z > 0) {
            // The reverse of the KW import: the start angle turned by 90 degrees gives the
            // direction of travel. A start of 300 becomes 390 and is written as 30.
            deg += 90;
            while (deg > 360) deg -= 360;
            out.Line("KWP\t" + Num(r.X) + "\t" + Num(deg) + "\t" + Num(sweep));
          } else {
            deg -= 90;
            while (deg < 0) deg += 360;
            out.Line("KWN\t" + Num(r.X) + "\t" + Num(deg) + "\t" + Num(sweep));
          }
          float ex = 0, ey = 0;
          // An arc record has no end point, so it is worked out from the last position. Marking it
          // as a draw drops a following draw to the same spot.
          ArcEndPoint(last.X, last.Y, r.X, r.Y, r.Z, ex, ey);
          last = TElementRec{kOpDraw, ex, ey, 0};
          break;
        }
        case kOpBlockEnd:
        case kOpLayer:
          closeObject();
          last.Op = 0;
          break;
        case 132: last.Op = 0; break;
        case 150:
          openObject();
          tip = r.Y;
          flank = r.Z;
          last.Op = 0;
          break;
        case 151:
          out.Line("DF\t" + std::to_string(RgbToColourNumber(ElementRecRawZ(r))));
          last.Op = 0;
          break;
        case 155:
          out.Line("MVZ\t" + Num(double(r.Z) / 0.06));
          last.Op = 0;
          break;
        case 156:
          out.Line("MV\t" + Num(double(r.X) / 0.06));
          out.Line("MAF\t" + Num(r.Y));
          out.Line("MAS\t" + Num(r.Z));
          last.Op = 0;
          break;
        case 157:
          out.Line("MVS\t" + Num(r.X));
          out.Line("WD\t" + Num(r.Z) + "\t" + Num(tip) + "\t" + Num(2.0 * double(flank)));
          last.Op = 0;
          break;
        default: break;
      }
      if ((i + 1) % 5000 == 0) {
        AdvanceProgressBar(int32_t(i + 1));
        // Output errors are looked at every 5000 records so that a failed export does not run
        // through the whole list.
        if (out.Failed()) return false;
      }
    }
    closeObject();
    return !out.Failed();
  });
}

void ExportLogFile(const std::string& elementFileName) {
  const std::string target = ChooseExchangeFile(kLastExportFolderSection, ".LOG", kFileModeSave, 0);
  if (target.empty()) return;
  TBox3DRec box{};
  // The box is measured on the element file itself, before any arc fitting.
  GetFileBox3D(elementFileName, true, box);
  if (!WriteLog(elementFileName, target, box)) ShowError(kTextWriteError);
}

}  // namespace zarn
