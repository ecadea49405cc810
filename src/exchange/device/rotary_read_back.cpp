/*
 * Cuts a plot file into commands and turns the move and tool commands into element records, which
 * gather in the shared ElementBuffer and are written to the end of the current target file.
 * RotaryReader opens and closes its files itself; a caller constructs it, asks Ready and then
 * calls Run once. The buffer holds records for one target at a time, so they are flushed before
 * the target changes, before a file size is taken and before a stored header is edited.
 * ReadRotaryPlotFile puts the buffer setup and the screen update around this.
 */
#include "exchange/device/rotary_read_back.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "drawing/element_ops.h"
#include "exchange/exchange_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/record_defaults.h"
#include "machining/header_tools.h"
#include "machining/toolpath_header.h"
#include "ui/element_drawing.h"
#include "ui/view_commands.h"

namespace zarn {

namespace {

constexpr size_t kReadBuffer = 50000;
constexpr size_t kMaxCommand = 255;
constexpr float kReadBackKind = 80.0f;

// The cast keeps bytes above 127 from reaching isdigit as negative values, which it does not
// accept. An exponent letter does not belong to a number here, so "1e3" yields 1.
bool IsNumberChar(char c) { return std::isdigit(uint8_t(c)) || c == '.' || c == '-' || c == '+'; }

class RotaryReader {
 public:
  RotaryReader(const std::string& plotFile, const std::string& zeroFile, const std::string& halfFile)
      : in_(plotFile, std::ios::binary), zeroName_(zeroFile), halfName_(halfFile) {
    buffer_.resize(kReadBuffer);
    zero_ = OpenTarget(zeroFile);
    half_ = zeroFile == halfFile ? zero_ : OpenTarget(halfFile);
    target_ = half_;
  }
  // Pending records go out before the handles close, and a handle shared by both targets is closed
  // once.
  ~RotaryReader() {
    Flush();
    if (half_ != 0 && half_ != zero_) CloseFile(half_);
    if (zero_ != 0) CloseFile(zero_);
  }

  bool Ready() const { return bool(in_) && zero_ != 0 && half_ != 0; }

  void Run() {
    while (!eof_) {
      const std::string c = ReadPlotCommand();
      // The axis commands are compared whole and then still run as moves: in "GA,,,18000" the
      // three commas are empty X, Y and Z fields, so a move to the last position is appended to
      // the file just selected.
      if (c == "GA,,,18000") SwitchTo(half_);
      else if (c == "GA,,,0") SwitchTo(zero_);
      if (c.empty()) continue;
      switch (c[0]) {
        case '/': ReadToolCommentLine(c); break;
        case 'G':
        case 'P': ReadMoveCommand(c); break;
        case 'T': ReadToolCommand(c); break;
        default: break;
      }
    }
  }

 private:
  // Mode 1 is used for a name that can be read, mode 2 for one that cannot. A handle still 0
  // counts as a failed opening, which Ready reports.
  static int16_t OpenTarget(const std::string& name) {
    int16_t h = 0;
    std::ifstream probe(name);
    OpenElementFile(name, probe ? 1 : 2, h, 2);
    if (h != 0) SeekElementFileEnd(h);
    return h;
  }

  // Without the flush the size would miss the buffered records and the header position taken from
  // it would be too low.
  int64_t RecordNumber() {
    Flush();
    return ElementFileSize64(target_);
  }

  void Flush() {
    if (count_ == 0 || target_ == 0) return;
    uint16_t written = 0;
    SeekElementFileEnd(target_);
    WriteElementRecords(target_, count_, written);
    count_ = 0;
  }

  void SwitchTo(int16_t handle) {
    Flush();
    target_ = handle;
    SeekElementFileEnd(target_);
  }

  void Append(const TElementRec& r) {
    if (count_ >= kElementBlock) Flush();
    ElementBuffer[count_++] = r;
  }

  // Gives the byte as 0 to 255, which leaves -1 free for the end. A short last block is still used
  // up, since eof_ is set only when a read delivers nothing.
  int Next() {
    if (pos_ >= size_) {
      in_.read(buffer_.data(), std::streamsize(kReadBuffer));
      size_ = size_t(in_.gcount());
      pos_ = 0;
      if (size_ == 0) {
        eof_ = true;
        return -1;
      }
    }
    return uint8_t(buffer_[pos_++]);
  }

  // A semicolon ends a command and is dropped; a carriage return ends it too but stays as its last
  // character. After "PA1,2;" and a line break the next command is therefore a lone carriage
  // return, which Run ignores. Characters beyond kMaxCommand are read but not kept, and text
  // before the end of the file is still returned.
  std::string ReadPlotCommand() {
    std::string c;
    for (;;) {
      const int ch = Next();
      if (ch < 0) break;
      if (ch == ';') break;
      if (ch == '\n') continue;
      if (c.size() < kMaxCommand) c += char(ch);
      if (ch == '\r') break;
    }
    return c;
  }

  // Takes one field and its separator off the front of rest. With factor 0.001, "1000,,500" gives
  // 1.0 and leaves ",500"; the next call finds an empty field, returns the fallback and leaves
  // "500". A malformed or too large number sets error_ and also returns the fallback, so callers
  // must clear error_ before and test it after.
  float ParseCoordinateField(std::string& rest, double factor, float fallback) {
    if (rest.empty() || rest[0] == ',') {
      if (!rest.empty()) rest.erase(0, 1);
      return fallback;
    }
    size_t i = 0;
    while (i < rest.size() && !IsNumberChar(rest[i])) ++i;
    const size_t start = i;
    while (i < rest.size() && IsNumberChar(rest[i])) ++i;
    const std::string number = rest.substr(start, i - start);
    rest.erase(0, std::min(rest.size(), i + 1));
    char* end = nullptr;
    const double v = number.empty() ? 0 : std::strtod(number.c_str(), &end);
    if (number.empty() || end != number.c_str() + number.size() || !std::isfinite(v * factor) ||
        std::fabs(v * factor) > 3e38) {
      error_ = -2;
      return fallback;
    }
    return float(v * factor);
  }

  void ReadMoveCommand(const std::string& c) {
    if (c.size() < 2 || c[1] != 'A') return;
    error_ = 0;
    std::string rest = c.substr(2);
    TElementRec r{};
    r.Op = c[0] == 'G' ? kOpMove3D : kOpDraw3D;
    r.X = ParseCoordinateField(rest, 0.001, last_.X);
    r.Y = ParseCoordinateField(rest, 0.001, last_.Y);
    r.Z = ParseCoordinateField(rest, 0.001, last_.Z);
    // One bad field drops the whole move and leaves last_ alone, so later empty fields refer to
    // the last accepted position.
    if (error_ != 0) return;
    Append(r);
    last_ = r;
  }

  void ReadToolCommand(const std::string& c) {
    if (c == "T10" || c == "T20") return;
    if (c == "T0") {
      Append(TElementRec{kOpBlockEnd, 0, 0, 0});
      return;
    }
    std::string rest = c.substr(1);
    error_ = 0;
    const float n = ParseCoordinateField(rest, 1, 0);
    if (!(n > 0) || n > 65535) return;
    tool_ = int32_t(std::nearbyint(n));
    if (headerAt_ >= 0) Append(TElementRec{kOpBlockEnd, 0, 0, 0});
    TToolRec t;
    InitToolRec(t, 12);
    t.Station = uint16_t(tool_);
    // The position is taken after the closing record of the previous block is appended and before
    // the header records are, so it points at the first record of this header.
    headerAt_ = RecordNumber();
    TElementFileHeader header;
    uint32_t kind = 0;
    // The bit pattern of the float is passed on, not its value converted to an integer.
    std::memcpy(&kind, &kReadBackKind, sizeof kind);
    BuildElementFileHeader(0, t, header, kind);
    const TElementRec* records = header.Records;
    for (int i = 0; i < kHeaderRecords; ++i) Append(records[i]);
  }

  // Eats the line from the front in four-character keys, each known key followed by its number;
  // unknown keys are skipped. Only "Spd=" leads on to the writing step, so a line that ends
  // without it changes nothing. The feeds are scaled by 0.001: "VXY=1500" becomes 1.5.
  void ReadToolCommentLine(std::string text) {
    TToolRec t;
    InitToolRec(t, 12);
    error_ = 0;
    for (;;) {
      if (text.rfind("/T", 0) == 0) {
        text.erase(0, std::min<size_t>(4, text.size()));
      } else {
        const std::string key = text.substr(0, 4);
        text.erase(0, std::min<size_t>(4, text.size()));
        if (key.empty() || key == "/Bla") return;
        if (key == "FrS=") t.TipRadius = ParseCoordinateField(text, 1, 0);
        else if (key == "FrK=") t.BallRadius = ParseCoordinateField(text, 1, 0);
        else if (key == "FWi=") t.FlankAngle = ParseCoordinateField(text, 1, 0);
        else if (key == "SnR=") t.ShaftRadius = ParseCoordinateField(text, 1, 0);
        else if (key == "FEt=") t.PlungeDepth = ParseCoordinateField(text, 1, 0);
        else if (key == "VXY=") t.FeedXY = ParseCoordinateField(text, 0.001, 0);
        else if (key == "VEZ=") t.PlungeFeed = ParseCoordinateField(text, 0.001, 0);
        else if (key == "Spd=") {
          t.SpindleSpeed = ParseCoordinateField(text, 1, 0);
          break;
        }
      }
      const size_t first = text.find_first_not_of(' ');
      text.erase(0, first == std::string::npos ? text.size() : first);
    }
    // A comment before the first tool command has no block to fill.
    if (error_ != 0 || headerAt_ < 0) return;
    // The header may still be in the buffer, and the tool record can only be replaced once it is
    // in the file.
    Flush();
    t.Station = uint16_t(std::clamp(tool_, 0, 65535));
    t.Colour = uint16_t(LayerColour(int16_t(std::clamp(tool_, 0, 32767))));
    WriteToolIntoHeaderByHandle(target_, int32_t(headerAt_ + kToolRecordOffset), t);
    SeekElementFileEnd(target_);
  }

  std::ifstream in_;
  std::string zeroName_, halfName_;
  std::vector<char> buffer_;
  size_t pos_ = 0, size_ = 0;
  bool eof_ = false;
  int16_t zero_ = 0, half_ = 0, target_ = 0;
  uint16_t count_ = 0;
  TElementRec last_{};
  // Position of the latest tool header; -1 until a tool command has been read.
  int64_t headerAt_ = -1;
  int32_t tool_ = 0;
  int error_ = 0;
};

}  // namespace

std::string ChooseRotaryPlotFile() { return ChooseExchangeFile(kLastImportFolderSection, "", 0); }

void ImportRotaryPlotFile(const std::string& zeroDegreeFile, const std::string& halfTurnFile) {
  const std::string plot = ChooseRotaryPlotFile();
  if (plot.empty()) return;
  ReadRotaryPlotFile(plot, zeroDegreeFile, halfTurnFile);
}

void ReadRotaryPlotFile(const std::string& plotFile, const std::string& zeroDegreeFile,
                        const std::string& halfTurnFile) {
  AllocRecordBuffer(1, 1);
  {
    // The inner block ends the reader's life early: its destructor writes the last records and
    // closes the files before the buffer call with 0, the layer counts and the zoom.
    RotaryReader reader(plotFile, zeroDegreeFile, halfTurnFile);
    if (reader.Ready()) reader.Run();
  }
  AllocRecordBuffer(1, 0);
  UpdateAllLayerCounts();
  ZoomToExtents(zeroDegreeFile, 2);
}

}  // namespace zarn
