#include "relief/exchange/point_readers.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_records.h"
#include "foundation/short_strings.h"
#include "foundation/silent_files.h"
#include "relief/model/files/relief_file_access.h"
#include "ui/info_panel.h"
#include "ui/progress_bar.h"

namespace zarn {

namespace {

constexpr size_t kBufferRecords = 5000;
constexpr int32_t kLineLength = 255;
constexpr double kMesUnit = 0.001;
constexpr float kSamePoint = 0.0005f;

// Output records, written 5000 at a time.
class TRecordWriter {
 public:
  bool Create(const std::string& name) { return CreateByteFile(f_, name); }
  void Put(uint8_t op, float x, float y, float z) {
    buffer_.push_back(TElementRec{op, x, y, z});
    if (buffer_.size() >= kBufferRecords) Flush();
  }
  void Flush() {
    if (!buffer_.empty() && f_.IsOpen())
      WriteExactly(f_, buffer_.data(), uint32_t(buffer_.size() * sizeof(TElementRec)));
    buffer_.clear();
  }
  void Finish() {
    Flush();
    if (f_.IsOpen()) Close(f_);
  }

 private:
  TFileVar f_;
  std::vector<TElementRec> buffer_;
};

// The common frame: opens both files and hands every non-empty line to the
// reader until the end, an error or a confirmed Esc (relief state 1).
void ReadPointLines(const std::string& inputName, const std::string& outputName,
                    const std::function<void(std::string& line, TRecordWriter& out)>& onLine) {
  PendingErrorCode = 0;
  TFileVar in;
  Assign(in, inputName);
  Reset(in, 1, 0);
  const int64_t size = in.IsOpen() ? FileSize64(in) : 0;
  if (in.IsOpen()) Close(in);
  PendingErrorCode = 0;
  if (size <= 1) {
    PendingErrorCode = 1;
    return;
  }
  Assign(in, inputName);
  if (!ResetTX(in)) {
    PendingErrorCode = 1;
    return;
  }
  TRecordWriter out;
  if (!out.Create(outputName)) {
    Close(in);
    PendingErrorCode = 1;
    return;
  }
  ReliefState = 0;
  OpenProgressBar(int32_t(std::min<int64_t>(size, INT32_MAX)));
  int64_t done = 0;
  std::string line;
  while (!Eof(in) && ReliefState <= 0 && PendingErrorCode == 0) {
    ReadLineLF(in, line, kLineLength);
    if (line.empty()) continue;
    done += int64_t(line.size()) + 2;
    AdvanceProgressBarTimed(int32_t(std::min<int64_t>(done, INT32_MAX)));
    onLine(line, out);
  }
  out.Finish();
  Close(in);
  ClearProgressBar();
  // A read error ends the reading like the end of the file: the records
  // read so far are used.
  if (PendingErrorCode >= 1001) PendingErrorCode = 0;
}

void EscAfterPoint() {
  if (CheckEscAbort()) ReliefState = 1;
}

bool MesCharacter(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-'; }
bool RealCharacter(char c) { return MesCharacter(c) || c == '.'; }

// Takes the first number of the line (the characters before it skipped)
// and deletes the line up to and including the character after it; an
// unparsable number is 0.
std::string TakeRun(std::string& line, bool (*numeric)(char)) {
  size_t i = 0;
  while (i < line.size() && !numeric(line[i])) ++i;
  size_t j = i;
  while (j < line.size() && numeric(line[j])) ++j;
  const std::string run = line.substr(i, j - i);
  line.erase(0, std::min(line.size(), j + 1));
  return run;
}

double TakeMesNumber(std::string& line) {
  const std::string run = TakeRun(line, MesCharacter);
  int32_t error = 0;
  const int32_t v = ParseInt(run, error);
  return error == 0 ? double(v) : 0.0;
}

float TakeReal(std::string& line) {
  const size_t blanks = line.find_first_not_of(' ');
  line.erase(0, blanks == std::string::npos ? line.size() : blanks);
  const std::string run = TakeRun(line, RealCharacter);
  int32_t error = 0;
  const float v = ParseReal(run, error);
  return error == 0 && std::isfinite(v) ? v : 0.0f;
}

// A line starts with a move at its first point's own height: the
// rasteriser draws a move too, as max Z - Z, and a move at Z 0 would put
// the highest height of the data into every line's first cell.
//
// IBL and MF: a point continues the line unless it repeats the last one.
struct TLineState {
  bool NewLine = true;
  float X = 0, Y = 0;
  bool Any = false;
  void Point(TRecordWriter& out, float x, float y, float z) {
    if (NewLine) {
      out.Put(11, x, y, z);
      out.Put(12, x, y, z);
      NewLine = false;
    } else if (!Any || std::fabs(x - X) > kSamePoint || std::fabs(y - Y) > kSamePoint) {
      out.Put(12, x, y, z);
    }
    X = x;
    Y = y;
    Any = true;
  }
};

}  // namespace

void ReadMesPoints(const std::string& inputName, const std::string& outputName, float& stepX,
                   float& stepY) {
  stepX = stepY = 0;
  bool header = true, first = true;
  double zReference = 0, x = 0, y = 0, z = 0, px = 0, py = 0;
  ReadPointLines(inputName, outputName, [&](std::string& line, TRecordWriter& out) {
    if (header) {
      header = false;
      double numbers[9] = {};
      for (double& n : numbers) n = TakeMesNumber(line);
      stepX = float(numbers[6] * kMesUnit);
      stepY = float(numbers[7] * kMesUnit);
      zReference = numbers[8] * kMesUnit;
      return;
    }
    while (!line.empty()) {
      const size_t blanks = line.find_first_not_of(' ');
      line.erase(0, blanks == std::string::npos ? line.size() : blanks);
      if (line.empty()) break;
      const char word = line[0];
      if (word == 'X') {
        x = TakeMesNumber(line) * kMesUnit;
      } else if (word == 'Y') {
        y = TakeMesNumber(line) * kMesUnit;
      } else if (word == 'Z') {
        z = zReference - TakeMesNumber(line) * kMesUnit;
      } else {
        // Any other word: its character is dropped and the line read on, so
        // the loop always ends.
        line.erase(0, 1);
      }
    }
    if (first) {
      out.Put(11, float(x), float(y), float(z));
      out.Put(12, float(x), float(y), float(z));
      first = false;
    } else if (std::fabs(x - px) > 0.001 || std::fabs(y - py) > 0.001) {
      if (std::fabs(x - px) > 1.9 * stepX || std::fabs(y - py) > 1.9 * stepY)
        out.Put(11, float(x), float(y), float(z));
      out.Put(12, float(x), float(y), float(z));
    }
    px = x;
    py = y;
    EscAfterPoint();
  });
  // An empty first line cannot happen (empty lines are skipped); a file of
  // only blank lines has no header.
  if (PendingErrorCode == 0 && header) PendingErrorCode = 1;
}

void ReadKuhlmannIbl(const std::string& inputName, const std::string& outputName) {
  TLineState state;
  ReadPointLines(inputName, outputName, [&](std::string& line, TRecordWriter& out) {
    if (!RealCharacter(line[0])) {
      state.NewLine = true;
      return;
    }
    const float x = TakeReal(line), y = TakeReal(line), z = TakeReal(line);
    state.Point(out, x, y, -z);
    EscAfterPoint();
  });
}

void ReadKuhlmannMf(const std::string& inputName, const std::string& outputName) {
  TLineState state;
  ReadPointLines(inputName, outputName, [&](std::string& line, TRecordWriter& out) {
    const char kind = line[0];
    if (kind != 'm' && kind != 'd') {
      state.NewLine = true;
      return;
    }
    state.NewLine = kind == 'm';
    line.erase(0, 1);
    const float x = TakeReal(line), y = TakeReal(line), z = TakeReal(line);
    state.Point(out, x, y, -z);
    EscAfterPoint();
  });
}

}  // namespace zarn
