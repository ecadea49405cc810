/*
 * Reads Illustrator-style PostScript text line by line and turns its path operators into element
 * records in millimetres. ReadAiPaths skips the prolog and feeds the lines to AiReader, which
 * gathers a path, moves it to the output when a paint operator comes, and appends the output to
 * the layer's file at a layer change and at the end. Its status ends the reading on a trailer or
 * an error, and the messages are shown only after the last records have been written.
 */
#include "exchange/vectors/ai_eps_import.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

#include "exchange/exchange_files.h"
#include "exchange/vectors/vector_text.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/error_report.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/file_selection.h"
#include "ui/help_viewer.h"
#include "ui/progress_bar.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

// A point is 1/72 inch, so 72 points make 25.4 mm.
constexpr double kScale = double(0.35277778f);  // points to millimetres
constexpr size_t kMaxOperands = 50;
constexpr size_t kMaxWord = 32;
constexpr size_t kLineLength = 255;
constexpr int16_t kTextCannotOpen = 2042;
constexpr int16_t kTextNoData = 42;
constexpr int16_t kTextOperands = 764;
constexpr int16_t kTextNumber = 58;
constexpr int16_t kHelpEntry = 3006;
constexpr uint8_t kEpsFileKind = 9;

// Any value but kReading stops the loops in Line and ReadAiPaths. kEnd is the normal end at the
// trailer, the other two are errors.
enum Status { kReading = 0, kEnd = 1, kOperandError = 3, kNumberError = 4 };

bool StartsWithNoCase(const std::string& s, size_t at, const char* key) {
  const size_t n = std::strlen(key);
  // The order matters: the sizes are unsigned, so the subtraction would wrap round if at lay
  // beyond the end.
  if (at > s.size() || s.size() - at < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(uint8_t(s[at + i])) != std::tolower(uint8_t(key[i]))) return false;
  return true;
}

bool NumberChar(char c) { return std::isdigit(uint8_t(c)) || c == '+' || c == '-' || c == '.'; }

bool WordEnd(char c) {
  return c == ' ' || c == '%' || c == '(' || c == ')' || c == '+' || c == '-' || c == '/' ||
         std::isdigit(uint8_t(c)) || c == '[' || c == ']' || c == '{' || c == '}';
}

class AiReader {
 public:
  AiReader(const std::string& target, int steps) : steps_(steps) {
    layer_ = CurrentLayer;
    // The starting layer writes to the given target; files of further layers are looked up by
    // SwitchLayer.
    files_[layer_] = target;
  }

  int status = kReading;
  int32_t written = 0;

  void Line(const std::string& line, CrLfLineReader& lines) {
    SpinProgress();
    SetColor(LayerColour(layer_));
    // Operands do not carry over, so an operator must stand on the same line as its numbers.
    operands_.clear();
    size_t i = 0;
    while (status == kReading && i < line.size()) {
      const char c = line[i];
      if (c == ' ') {
        ++i;
      } else if (c == '%' && i + 1 < line.size() && line[i + 1] == '%') {
        if (StartsWithNoCase(line, i + 1, "%BeginSetup")) {
          std::string skipped;
          // Takes lines from the caller's reader, so the whole setup block is gone when Line
          // returns. Without an end mark this runs to the end of the file.
          while (lines.Next(skipped))
            if (StartsWithNoCase(skipped, 0, "%%EndSetup")) break;
          return;
        }
        if (StartsWithNoCase(line, i + 1, "%Trailer")) {
          status = kEnd;
          return;
        }
        // Steps onto the second percent sign, which the next round treats as an ordinary comment.
        ++i;
      } else if (c == '%') {
        if (StartsWithNoCase(line, i + 1, "AI5_EndLayer--")) {
          SwitchLayer();
          i += 1 + std::strlen("AI5_EndLayer--");
        } else {
          return;
        }
      } else if (c == '(' || c == '/' || c == '[' || c == '@') {
        return;
      } else if (NumberChar(c)) {
        std::string number;
        while (i < line.size() && NumberChar(line[i])) number += line[i++];
        // The 51st number waiting on a line ends the import with an operand error.
        if (operands_.size() == kMaxOperands) {
          status = kOperandError;
          return;
        }
        operands_.push_back(number.substr(0, 32));
      } else {
        std::string word;
        while (i < line.size() && !WordEnd(line[i]) && word.size() < kMaxWord) word += line[i++];
        // Characters such as ")" or "}" end a word but start nothing. They must be stepped over
        // here or the loop would never move on.
        if (word.empty()) {
          ++i;
          continue;
        }
        if (!Operator(word)) return;
      }
    }
  }

  // A last path painted only by "B" or "F" still goes out; what follows
  // it unpainted (guide lines, a path without a paint operator) does not.
  void Finish() {
    if (status == kReading || status == kEnd) {
      // Cuts off what came after the last "B" or "F". After an error the open path is dropped
      // whole, but records already transferred are still written.
      path_.resize(painted_);
      Transfer();
    }
    FlushLayer();
  }

  bool WriteFailed() const { return writeFailed_; }

 private:
  // False: the rest of the line is skipped.
  bool Operator(const std::string& word) {
    double v[6];
    // Painted, but transferred only with the next path ended otherwise.
    if (word == "B" || word == "F") {
      // Remembers how much of the path is painted, so that Finish can keep just that part.
      painted_ = path_.size();
      return false;
    }
    switch (word[0]) {
      case 'm':
        if (!Take(v, 2, true)) return true;
        cx_ = sx_ = v[0];
        cy_ = sy_ = v[1];
        Add(kOpMove, v[0], v[1]);
        return true;
      case 'L':
      case 'l':
        // Words such as "Lb" and "LB" are not lines. Without this exit they would ask for two
        // coordinates and could end the import with an operand error.
        if (word.size() >= 2 && (word[1] == 'B' || word[1] == 'b')) return true;
        if (!Take(v, 2, true)) return true;
        cx_ = v[0];
        cy_ = v[1];
        Add(kOpDraw, v[0], v[1]);
        return true;
      case 'C':
      case 'c':
        if (!Take(v, 6, true)) return true;
        Curve(v[0], v[1], v[2], v[3], v[4], v[5]);
        return true;
      case 'V':
      case 'v':
        if (!Take(v, 4, true)) return true;
        // The current point serves as the first control point.
        Curve(cx_, cy_, v[0], v[1], v[2], v[3]);
        return true;
      case 'Y':
      case 'y':
        if (!Take(v, 4, true)) return true;
        // The end point serves as the second control point as well.
        Curve(v[0], v[1], v[2], v[3], v[2], v[3]);
        return true;
      case 'R':
        if (operands_.size() < 4) return true;
        if (!Take(v, 4, false)) return true;
        // The four numbers are read as two opposite corners, not as corner and size: one move and
        // four draws go round and close the rectangle.
        Add(kOpMove, v[0], v[1]);
        Add(kOpDraw, v[2], v[1]);
        Add(kOpDraw, v[2], v[3]);
        Add(kOpDraw, v[0], v[3]);
        Add(kOpDraw, v[0], v[1]);
        cx_ = v[2];
        cy_ = v[3];
        return true;
      case 'S':
      case 'U':
      case 'b':
      case 'f':
      case 's':
        Transfer();
        return true;
      default:
        return false;
    }
  }

  // The last n operands in order, in millimetres; a shortage is an
  // operand error, a text that is no number a number error.
  bool Take(double* v, size_t n, bool needed) {
    if (operands_.size() < n) {
      if (needed) status = kOperandError;
      return false;
    }
    // Takes the operands nearest the operator: "5 5 10 20 m" uses 10 and 20 and leaves 5 and 5 in
    // the list.
    const size_t first = operands_.size() - n;
    for (size_t k = 0; k < n; ++k) {
      const std::string& text = operands_[first + k];
      char* end = nullptr;
      const double x = std::strtod(text.c_str(), &end);
      // The whole text must be one number, so "1-2" or "+" is an error. The limit keeps the value
      // within the range of a float.
      if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(x) || std::fabs(x) > 1e30) {
        status = kNumberError;
        return false;
      }
      v[k] = x * kScale;
    }
    operands_.resize(first);
    return true;
  }

  void Curve(double x1, double y1, double x2, double y2, double x3, double y3) {
    // Without steps the curve stays a curve, as records 14 and 15 for the control points and 16
    // for the end. Otherwise it is cut into steps_ straight draws.
    if (steps_ <= 0) {
      path_.push_back(TElementRec{14, float(x1), float(y1), 0});
      path_.push_back(TElementRec{15, float(x2), float(y2), 0});
      path_.push_back(TElementRec{16, float(x3), float(y3), 0});
    } else {
      const double x0 = cx_, y0 = cy_;
      // Starts at 1 because the start point is already in the path; the last step has t = 1 and
      // hits the end point exactly. At t = 0.5 the four points weigh 0.125, 0.375, 0.375 and
      // 0.125.
      for (int i = 1; i <= steps_; ++i) {
        const double t = double(i) / steps_, s = 1 - t;
        const double a = s * s * s, b = 3 * t * s * s, c = 3 * t * t * s, d = t * t * t;
        Add(kOpDraw, a * x0 + b * x1 + c * x2 + d * x3, a * y0 + b * y1 + c * y2 + d * y3);
      }
    }
    cx_ = x3;
    cy_ = y3;
  }

  void Add(uint8_t op, double x, double y) { path_.push_back(TElementRec{op, float(x), float(y), 0}); }

  // A move that no draw follows (the lone move of a guide line left
  // unpainted) draws nothing and is not transferred.
  void Transfer() {
    int32_t n = 0;
    for (size_t i = 0; i < path_.size(); ++i) {
      const TElementRec& r = path_[i];
      if (r.Op == kOpMove && (i + 1 == path_.size() || path_[i + 1].Op == kOpMove)) continue;
      DrawElementRecord(r);
      out_.push_back(r);
      ++n;
    }
    written += n;
    path_.clear();
    // Counts records of path_, so it must be reset together with it.
    painted_ = 0;
  }

  void FlushLayer() {
    // A failure is only remembered here and reported once by ReadAiPaths, so the import goes on
    // with the next layer.
    if (!AppendRecordsSafely(files_[layer_], out_)) writeFailed_ = true;
    out_.clear();
  }

  void SwitchLayer() {
    // A layer that brought no records does not use up a layer number.
    if (written == writtenAtSwitch_) return;
    writtenAtSwitch_ = written;
    // Must come before the layer number changes, because FlushLayer writes to the file of layer_.
    FlushLayer();
    ++layer_;
    // After the highest layer the count goes on at 0. A file name already known is kept, so coming
    // round to the starting layer still means the target.
    if (layer_ > HighestLayer) layer_ = 0;
    if (!files_.count(layer_)) LayerFileName(layer_, files_[layer_]);
  }

  int steps_;
  int16_t layer_;
  std::map<int16_t, std::string> files_;
  std::vector<std::string> operands_;
  std::vector<TElementRec> path_, out_;
  size_t painted_ = 0;  // records of path_ painted by a "B" or "F" word
  double cx_ = 0, cy_ = 0, sx_ = 0, sy_ = 0;
  int32_t writtenAtSwitch_ = 0;
  bool writeFailed_ = false;
};

}  // namespace

bool CheckNotPdf(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    ShowWarning(GetText(kTextCannotOpen, -39));
    return false;
  }
  char head[8] = {};
  in.read(head, 8);
  // Uses the count really read, so a file shorter than 8 bytes is compared correctly. The warning
  // shows these first bytes.
  const std::string first(head, size_t(in.gcount()));
  if (first.rfind("%PDF", 0) == 0) {
    ShowWarning(first + "\r\n" + GetText(3142, -39) + "\r\n" + GetText(4073, -39) + "\r\n" + GetText(4074, -39));
    return false;
  }
  return true;
}

void ReadAiPaths(const std::string& file, const std::string& target, int steps) {
  HideCursor();
  std::ifstream in(file, std::ios::binary);
  AiReader reader(target, steps);
  CrLfLineReader lines(in, kLineLength);
  std::string line;
  bool prolog = true;
  // Without an end-of-prolog line the whole file is used up here, and the import ends with the
  // no-data message.
  while (prolog && lines.Next(line))
    if (StartsWithNoCase(line, 0, "%%EndProlog")) prolog = false;
  OpenProgressBar(20);
  while (reader.status == kReading && lines.Next(line)) reader.Line(line, lines);
  // Must come before the checks below: it may still transfer a last path and so raise written
  // above 0.
  reader.Finish();
  if (reader.WriteFailed()) ShowError(8);
  int16_t text = 0;
  if (reader.status == kOperandError) text = kTextOperands;
  else if (reader.status == kNumberError) text = kTextNumber;
  else if (reader.written == 0) text = kTextNoData;
  if (text != 0) {
    ShowError(uint16_t(text));
    // The help page goes with the error box, and is silenced with it.
    if (SilentMode == 0) ShowHelp(kHelpEntry);
  }
  UpdateAllLayerCounts();
  ZoomToExtents("", kViewDrawing);
  // Set last, so that the redraw's own file reports do not replace it.
  if (text != 0) PendingErrorCode = 1;
}

void ImportPostScriptVectors(const std::string& target) {
  const std::string chosen = ChooseExchangeFile(kLastImportFolderSection, "", kFileModeOpen, kEpsFileKind);
  if (chosen.empty() || !CheckNotPdf(chosen)) return;
  // CurveQuality becomes the number of line steps per curve; 0 keeps the curves as curve records.
  ReadAiPaths(chosen, target, int(CurveQuality));
}

}  // namespace zarn
