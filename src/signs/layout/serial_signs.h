// Serial signs: equal signs laid out in a grid over the work area, each with
// its own text lines, taken either from consecutive lines of the data file
// "SERTXT.TXT" (signs from data) or from one set of template lines repeated
// with running numbers and inserted data lines (numbered signs). The result
// is one text line per printed line in "ZS01.TMP" and optional borders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fonts/text_records.h"
#include "ui/own_windows.h"
#include "foundation/element_records.h"

namespace zarn {

inline constexpr int16_t kSerialSection = 33;
inline constexpr const char* kSerialDataName = "SERTXT.TXT";
inline constexpr const char* kSerialBackupName = "SERTXT.BAK";
inline constexpr uint16_t kTextSerialTooMany = 5391;

#pragma pack(push, 1)
struct TSerialSignRec {
  float SignWidth;
  float SignHeight;
  uint8_t TextAreaOp1;
  float LeftPercent;
  float BottomPercent;
  uint8_t TextAreaOp2;
  float RightPercent;
  float TopPercent;
  int16_t SignCount;
  float SpacingX;
  float SpacingY;
  int16_t LinesPerSign;
  int16_t RowOrder;
  int16_t BorderKind;
  int16_t BorderLayer;
  TTextLineRec Template;
  char CounterMarker;
  char DataMarker;
};
#pragma pack(pop)
static_assert(sizeof(TSerialSignRec) == 206);
static_assert(offsetof(TSerialSignRec, LeftPercent) == 9);
static_assert(offsetof(TSerialSignRec, RightPercent) == 18);
static_assert(offsetof(TSerialSignRec, SignCount) == 26);
static_assert(offsetof(TSerialSignRec, Template) == 44);
static_assert(offsetof(TSerialSignRec, CounterMarker) == 204);

struct TSerialRunState {
  int32_t Counter = 0;
  uint8_t CounterWidth = 0;
  int16_t Overflows = 0;
  float LargestRatio = 1;
  int16_t SignsMade = 0;
  int32_t LinesWritten = 0;
  bool Stopped = false;  // the text-line file was full
};

// The data file as texts of the DOS code page: a file that is valid UTF-8
// and holds non-ASCII characters is decoded and taken to the Windows code
// page first; any other file is taken as Windows bytes.
std::string SerialTextToWindows(const std::string& raw);
std::vector<std::string> SerialDataLines(const std::string& raw);

// The lines of the data file, read one after another.
class SerialDataReader {
 public:
  explicit SerialDataReader(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  bool AtEnd() const { return next_ >= lines_.size(); }
  // The lines of one sign (at most n; ".p" ends the sign, other "." lines
  // are skipped).
  std::vector<std::string> SignLines(int32_t n);
  // The next data line for a data-line marker ("" at the end, for a "."
  // line; ".." lines are skipped).
  std::string DataLine();

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

// Updates the number behind the first counter marker of the line.
void SubstituteCounter(std::string& line, TSerialRunState& run, int32_t step, bool increase,
                       char marker);
// Every data-line marker replaced by the next data line (while the text is
// shorter than 100 characters; cut at 100).
void InsertDataLines(std::string& text, SerialDataReader& data, char marker);
float TextBlockHeight(int32_t n, float height, float spacing);
// The number of sign places the area holds (columns times rows).
int64_t SerialSignPlaceCount(const TSerialSignRec& r, const TBoxRec& area);
// The sign rectangles over the work area, at most `count`.
std::vector<TBoxRec> SerialSignPlaces(const TSerialSignRec& r, const TBoxRec& area, int32_t count);

// Mode 1 signs from data, 2 numbered signs.
TSerialRunState GenerateSerialSigns(TSerialSignRec& r, int16_t mode);
void RunSerialGeneration(int16_t mode, TSerialSignRec& r, bool& closeMenu, bool& changed);
void SerialSignDialog();
// The window at the top right that shows the lines of SERTXT.TXT.
void OpenSerialDataPreview(TWindowRec& window);
bool EditSerialSignParameters(TSerialSignRec& r);
void EditSerialMarkers(TSerialSignRec& r);
void EditSerialDataFile();
void ImportSerialSpreadsheet();
void DrawSerialPreview(const TSerialSignRec& r);

}  // namespace zarn
