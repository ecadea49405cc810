// Serial signs (see serial_signs.h).
#include "signs/layout/serial_signs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "drawing/undo.h"
#include "fonts/font_catalogue.h"
#include "fonts/text_layout.h"
#include "fonts/text_line_file.h"
#include "fonts/text_lists.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "signs/layout/sign_matrix.h"
#include "ui/buttons.h"
#include "ui/choice_fields.h"
#include "ui/dialog_frames.h"
#include "ui/drawing_frame.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/field_dialogs.h"
#include "ui/layer_chooser.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/text_file_editing.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

// The limit counts bytes of the one-byte code page. SignLines, DataLine, InsertDataLines and
// PlaceSerialLines cut at it, so a line that grew by inserted data meets the same limit as one
// taken straight from the file.
constexpr size_t kMaxLineText = 100;
constexpr uint16_t kTextNoDataFile = 78;
constexpr uint16_t kTextBlockTooTall = 334;

// The characters of the Windows code page at bytes 0x80 to 0x9F (0: none).
constexpr uint16_t kWindows80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The code points of valid UTF-8, or false.
bool DecodeUtf8(const std::string& s, std::vector<uint32_t>& out) {
  // At the start of a pass i stands on a lead byte, which sets the number of continuation bytes;
  // each of those adds six bits. E2 82 AC gives 2, then 2*64+2 = 130, then 130*64+44 = 8364, which
  // is 0x20AC, the euro sign. On false, out may already hold the code points before the bad byte,
  // so the caller must discard it.
  for (size_t i = 0; i < s.size();) {
    const uint8_t b = uint8_t(s[i]);
    int extra = 0;
    uint32_t cp = 0;
    if (b < 0x80) {
      cp = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      cp = b & 0x07;
    } else {
      // A continuation byte in lead position, C0 and C1 (which could start nothing but overlong
      // two-byte forms) and F5 upward end here. A lone umlaut in Windows text, such as FC, fails
      // this way, and that is how SerialTextToWindows tells the two encodings apart.
      return false;
    }
    // The last continuation byte sits at i + extra, so that index has to exist; a sequence cut off
    // by the end of the text is refused before the loop reads it.
    if (extra > 0 && i + size_t(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const uint8_t c = uint8_t(s[i + size_t(k)]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values beyond the range are not UTF-8.
    if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    out.push_back(cp);
    i += size_t(extra) + 1;
  }
  return true;
}

// Code points below 0x80 and from 0xA0 to 0xFF keep their value as a byte; the others are searched
// in the table, where the index gives the byte: 0x2013 stands at index 22 and becomes 0x80 + 22 =
// 0x96. A code point without a place in the code page becomes '?', so each code point yields
// exactly one byte.
char WindowsByte(uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return char(cp);
  for (int i = 0; i < 32; ++i)
    if (kWindows80[i] != 0 && kWindows80[i] == cp) return char(0x80 + i);
  return '?';
}

// compare clips its range to the string, so a line shorter than the prefix is simply unequal and
// an empty line matches none of the dot commands.
bool StartsWith(const std::string& s, const char* prefix) {
  return s.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string DataPath() { return WorkFolder + kSerialDataName; }

void ReadSerialRecord(TSerialSignRec& r) { ReadSection(kSerialSection, &r, sizeof r); }
// The record is written whole, so saving one changed value also saves whatever else was edited in
// r since it was read.
void WriteSerialRecord(const TSerialSignRec& r) { WriteSection(kSerialSection, &r, sizeof r); }

// The text area of a sign box by the record's margins in percent.
TBoxRec TextArea(const TSerialSignRec& r, const TBoxRec& b) {
  // The margins are shares of the sign, not lengths: a sign from 0 to 60 with 10 percent left and
  // 5 percent right has its text area from 6 to 57.
  const float w = b.Max.X - b.Min.X, h = b.Max.Y - b.Min.Y;
  return LayoutBox(b.Min.X + w * r.LeftPercent / 100, b.Min.Y + h * r.BottomPercent / 100,
             b.Max.X - w * r.RightPercent / 100, b.Max.Y - h * r.TopPercent / 100);
}

// The height of TextArea without needing a placed sign: 20 high with 5 percent below and 10 above
// leaves 17. Both functions must treat the margins alike, because this one decides whether a block
// fits and the other where it goes.
float TextAreaHeight(const TSerialSignRec& r) {
  return r.SignHeight * (100 - r.BottomPercent - r.TopPercent) / 100;
}

void RemoveChar(std::string& s, char c) { s.erase(std::remove(s.begin(), s.end(), c), s.end()); }

}  // namespace

// Pure ASCII and text that is not valid UTF-8 come back unchanged; the latter is taken to be in
// the Windows code page already. Only a text that decodes completely is converted, so one stray
// byte keeps the whole text as it was.
std::string SerialTextToWindows(const std::string& raw) {
  const bool ascii = std::all_of(raw.begin(), raw.end(), [](char c) { return uint8_t(c) < 0x80; });
  std::vector<uint32_t> cps;
  if (ascii || !DecodeUtf8(raw, cps)) return raw;
  std::string out;
  out.reserve(cps.size());
  for (uint32_t cp : cps) out.push_back(WindowsByte(cp));
  return out;
}

// The encoding is settled on the whole text before it is split, and each line is then turned into
// the DOS character set for the text lines. Empty lines are kept because they count as lines of a
// sign.
std::vector<std::string> SerialDataLines(const std::string& raw) {
  const std::string text = SerialTextToWindows(raw);
  std::vector<std::string> lines;
  std::string line;
  auto finish = [&] {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    AnsiToDosText(line);
    lines.push_back(line);
    line.clear();
  };
  for (char c : text) {
    if (c == '\n')
      finish();
    else
      line.push_back(c);
  }
  // A last line without a line feed still counts, while a file ending in a line feed gets no extra
  // empty line.
  if (!line.empty()) finish();
  return lines;
}

// Takes lines from the shared read position until n are found, the data ends or a ".p" line closes
// the sign early. The ".p" is used up; other lines beginning with a dot are skipped and do not
// count towards n. Fewer than n lines, even none, is a normal result.
std::vector<std::string> SerialDataReader::SignLines(int32_t n) {
  std::vector<std::string> out;
  while (int32_t(out.size()) < n && next_ < lines_.size()) {
    const std::string& line = lines_[next_++];
    if (StartsWith(line, ".p")) break;
    if (StartsWith(line, ".")) continue;
    out.push_back(line.substr(0, kMaxLineText));
  }
  return out;
}

// One line for one data marker, from the same read position SignLines moves on. A line with two
// dots is skipped, whereas one with a single dot is used up and yields empty text, so it can stand
// for a value left blank. At the end of the data the result stays empty.
std::string SerialDataReader::DataLine() {
  while (next_ < lines_.size()) {
    const std::string& line = lines_[next_++];
    if (StartsWith(line, "..")) continue;
    if (StartsWith(line, ".")) return "";
    return line.substr(0, kMaxLineText);
  }
  return "";
}

// Replaces the number behind the first marker and keeps the marker itself, so that a line
// processed again finds its field; PlaceSerialLines removes the markers later. With step 1, "#007"
// becomes "#008" if increase is set and stays "#007" otherwise. A marker without a number
// continues from run.Counter, which the lines and signs of one run share.
void SubstituteCounter(std::string& line, TSerialRunState& run, int32_t step, bool increase,
                       char marker) {
  const size_t at = line.find(marker);
  if (at == std::string::npos) return;
  size_t end = at + 1;
  while (end < line.size() && line[end] != marker &&
         ((line[end] >= '0' && line[end] <= '9') || line[end] == '+' || line[end] == '-'))
    ++end;
  const std::string field = line.substr(at + 1, end - at - 1);
  // The digits the user wrote set the width of the result; a sign is not counted as a digit.
  size_t width = field.size();
  if (!field.empty() && (field[0] == '+' || field[0] == '-')) --width;
  // 32-bit arithmetic that wraps as the counter's registers do.
  auto add = [](int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); };
  int32_t value = 0;
  if (!field.empty()) {
    char* stop = nullptr;
    // A field that does not parse to its end, such as "12-5", or that exceeds 32 bits counts as 0.
    const long long parsed = std::strtoll(field.c_str(), &stop, 10);
    if (stop && *stop == 0 && stop != field.c_str() && parsed >= INT32_MIN && parsed <= INT32_MAX)
      value = int32_t(parsed);
    // Remembered for later markers without a number: after "#007" the width is 3, so a bare marker
    // reached at counter 9 with step 1 prints "010". The width is taken from the value before the
    // step; 0 and negative values reset it to 1.
    run.CounterWidth = uint8_t(value > 0 ? std::min<size_t>(width, 255) : 1);
    if (increase) value = add(value, step);
  } else {
    value = add(run.Counter, step);
  }
  run.Counter = value;
  std::string number = std::to_string(value);
  if (number.size() < run.CounterWidth)
    number.insert(0, run.CounterWidth - number.size(), value > 0 ? '0' : ' ');
  // The field's own width applies as well, which matters when CounterWidth fell to 1: "#000"
  // stepped by 1 gives "1", then "001".
  if (number.size() < width) number.insert(0, width - number.size(), '0');
  line = line.substr(0, at + 1) + number + line.substr(end);
}

// Each pass replaces the first marker by the next data line. A marker inside the inserted text is
// replaced in turn, which still ends, because the data runs out and DataLine then returns empty
// text that removes one marker a pass. Markers left when the length limit is reached use up no
// data.
void InsertDataLines(std::string& text, SerialDataReader& data, char marker) {
  for (;;) {
    const size_t at = text.find(marker);
    if (at == std::string::npos || text.size() >= kMaxLineText) break;
    text = text.substr(0, at) + data.DataLine() + text.substr(at + 1);
  }
  if (text.size() > kMaxLineText) text.resize(kMaxLineText);
}

// The spacing has two meanings: from 0 up it is the line distance in tenths of the height, below 0
// its amount is a gap added to the height. Three lines of height 5 take 5 + 2*5*15/10 = 20 with
// spacing 15, and 5 + 2*(5+2) = 19 with spacing -2. PlaceSerialLines steps down by the same two
// rules, so a change has to be made in both.
float TextBlockHeight(int32_t n, float h, float s) {
  if (n < 1) return 0;
  return s >= 0 ? h + float(n - 1) * h * s / 10 : h + float(n - 1) * (h - s);
}

namespace {

// Whole signs with their spacing across and up the area (0 when none fits).
void SerialSignGrid(const TSerialSignRec& r, const TBoxRec& area, int32_t& columns,
                    int32_t& rows) {
  columns = rows = 0;
  const float px = r.SignWidth + r.SpacingX, py = r.SignHeight + r.SpacingY;
  // Written as negated comparisons so that a NaN from the record is refused along with 0 and
  // negative pitches, before the division.
  if (!(px > 0) || !(py > 0)) return;
  // The spacing counts for the last sign too: an area 200 wide with signs of 60 and spacing 5
  // holds trunc(200/65) = 3 columns.
  const float cf = std::trunc((area.Max.X - area.Min.X) / px);
  const float rf = std::trunc((area.Max.Y - area.Min.Y) / py);
  if (!(cf >= 1) || !(rf >= 1)) return;
  // Limited while still a float, since converting a value beyond the integer's range is undefined.
  columns = int32_t(std::min(cf, 100000.0f));
  rows = int32_t(std::min(rf, 100000.0f));
}

}  // namespace

int64_t SerialSignPlaceCount(const TSerialSignRec& r, const TBoxRec& area) {
  int32_t columns = 0, rows = 0;
  SerialSignGrid(r, area, columns, rows);
  // With both limits reached the product is 10,000,000,000, so it is formed in 64 bits.
  return int64_t(columns) * rows;
}

std::vector<TBoxRec> SerialSignPlaces(const TSerialSignRec& r, const TBoxRec& area,
                                      int32_t count) {
  std::vector<TBoxRec> places;
  const float px = r.SignWidth + r.SpacingX, py = r.SignHeight + r.SpacingY;
  int32_t columns = 0, rows = 0;
  SerialSignGrid(r, area, columns, rows);
  for (int32_t row = 0; row < rows && int32_t(places.size()) < count; ++row)
    for (int32_t c = 0; c < columns && int32_t(places.size()) < count; ++c) {
      const float x1 = area.Min.X + float(c) * px;
      // Row order 1 fills from the bottom up, otherwise rows run from the top down; columns go
      // left to right in both. The box hangs from y2, so the vertical spacing lies below the sign
      // either way: with height 20 and spacing 5 the first row covers 5 to 25 above the bottom
      // edge, or the top 20 of the area.
      const float y2 = r.RowOrder == 1 ? area.Min.Y + float(row + 1) * py
                                       : area.Max.Y - float(row) * py;
      places.push_back(LayoutBox(x1, y2 - r.SignHeight, x1 + r.SignWidth, y2));
    }
  return places;
}

namespace {

// The text-line file as it is built in memory: room for the header, then a line record and its
// frame record for each of the Lines. The header is copied in at the end, when the count is known.
struct TSerialOutput {
  TDrawingHeaderRec Header;
  std::vector<uint8_t> Bytes;
  int32_t Lines = 0;
};

// Places one sign's lines; false when the text-line file is full.
bool PlaceSerialLines(const TSerialSignRec& r, const TBoxRec& sign,
                      const std::vector<std::string>& texts, SerialDataReader* data,
                      TSerialRunState& run, TSerialOutput& out) {
  // A copy of the template, so position and text change from line to line while font, size and
  // layer stay the same for the sign.
  TTextLineRec line = r.Template;
  const TBoxRec area = TextArea(r, sign);
  const float h = line.Height, s = line.LineSpacing;
  int32_t n = 0;
  for (const std::string& t : texts)
    if (!t.empty()) ++n;
  if (n == 0) return true;
  const float block = TextBlockHeight(n, h, s);
  // The alignment byte holds the vertical part in its top two bits and the horizontal part in the
  // lower six.
  const uint8_t vertical = line.Alignment & 0xC0, horizontal = line.Alignment & 0x3F;
  // q starts one height above the first line's Y, because the first step below subtracts h. Y is
  // the line's bottom, middle or top according to the alignment. For three lines of height 5 with
  // a block of 20 in an area from 0 to 40, bottom alignment gives Y 15, 7.5 and 0; middle
  // alignment starts at (40+20+5)/2 = 32.5 and gives 27.5, 20 and 12.5, even about the centre.
  float q = vertical == 64    ? area.Min.Y + block
            : vertical == 128 ? (area.Min.Y + area.Max.Y + block + h) / 2
                              : area.Max.Y + h;
  bool first = true;
  for (const std::string& source : texts) {
    if (source.empty()) continue;
    // Empty source lines were skipped and take no row. A line that becomes empty only here, by
    // missing data, was counted in n and keeps its row, so the lines below it do not move up.
    std::string text = source.substr(0, kMaxLineText);
    // Data goes in before the markers are stripped, since the data marker shows where it belongs.
    // Without a reader the marker is just removed.
    if (data) InsertDataLines(text, *data, r.DataMarker);
    RemoveChar(text, r.CounterMarker);
    RemoveChar(text, r.DataMarker);
    line.X = horizontal == 12 ? area.Min.X : horizontal == 18 ? area.Max.X
                                                                : (area.Min.X + area.Max.X) / 2;
    if (first)
      q -= h;
    else if (s >= 0)
      q -= s * h / 10;
    else
      q = q - h + s;
    first = false;
    line.Y = q;
    SetTextLineText(line, text);
    TTextFrameRec frame;
    ClearTextLineExtra(frame);
    // The frame was cleared before, so a line that cannot be laid out is stored with an empty
    // frame instead of the one of the line before.
    if (!text.empty() && !TextLineInvalid(line)) {
      TextLineFrame(out.Header, line, frame, true, platform::kRop2CopyPen, 3);
      SetColorMode(platform::kRop2CopyPen, LayerColour(line.Layer));
      TextLineToElements(out.Header, line, frame, 0);
      // The width is taken over all corners of the frame, as slanted or mirrored text does not
      // keep its extremes in fixed corners.
      float x1 = frame.Corners[0].X, x2 = x1;
      for (const TFramePoint& p : frame.Corners) {
        x1 = std::min(x1, p.X);
        x2 = std::max(x2, p.X);
      }
      const float room = area.Max.X - area.Min.X;
      if (x2 - x1 > room) {
        ++run.Overflows;
        // The ratio tells by how much the widest line exceeds its room: 60 in a room of 50 gives
        // about 1.2, and RunSerialGeneration divides the width factor by it. The 0.001 makes the
        // result slightly narrower than the room, so rounding does not report it again.
        run.LargestRatio = std::max(run.LargestRatio, (x2 - x1 + 0.001f) / room);
      }
    }
    // A single space is the way to leave a blank row: q has already moved down, but no record is
    // stored.
    if (text == " ") continue;
    // Lines of this sign stored before the limit stay in the output; the caller then ends the run
    // without a border for the sign and without counting it.
    if (out.Lines >= kMaxTextLines) {
      run.Stopped = true;
      return false;
    }
    out.Bytes.insert(out.Bytes.end(), reinterpret_cast<const uint8_t*>(&line),
                     reinterpret_cast<const uint8_t*>(&line) + sizeof line);
    out.Bytes.insert(out.Bytes.end(), reinterpret_cast<const uint8_t*>(&frame),
                     reinterpret_cast<const uint8_t*>(&frame) + sizeof frame);
    ++out.Lines;
  }
  return true;
}

}  // namespace

// Mode 1 reads the lines of each sign from the data file. Mode 2 reads one set of lines as a
// template for the signs, and what follows in the file replaces its data markers. The checks stand
// before NewSign and the emptying of the border layer, so a refused run leaves the present sign as
// it is.
TSerialRunState GenerateSerialSigns(TSerialSignRec& r, int16_t mode) {
  TSerialRunState run;
  if (!FileExists(DataPath())) {
    CreateEmptyFile(DataPath());
    ShowError(kTextNoDataFile);
    return run;
  }
  // A record holding 0 or 50 lines is treated as 1 or 20, the range the parameter window accepts.
  const int32_t perSign = std::clamp<int32_t>(+r.LinesPerSign, 1, 20);
  if (TextBlockHeight(perSign, r.Template.Height, r.Template.LineSpacing) > TextAreaHeight(r)) {
    ShowError(kTextBlockTooTall);
    return run;
  }
  std::string borderFile;
  if (r.BorderKind > 0) {
    LayerFileName(r.BorderLayer, borderFile);
    // SaveUndo is called for the current layer, so the border layer is made current for the moment
    // of saving; its file is emptied only after that.
    const int16_t layer = CurrentLayer;
    CurrentLayer = r.BorderLayer;
    SaveUndo(kUndoCurrentLayer | kUndoTextLines);
    CreateEmptyFile(borderFile);
    CurrentLayer = layer;
  }
  NewSign();
  const std::vector<uint8_t> raw = ReadFileBytes(DataPath());
  SerialDataReader data(SerialDataLines(std::string(raw.begin(), raw.end())));

  FitViewToBox(WorkArea);
  {
    int16_t x1, y1, x2, y2;
    WorldToScreen(x1, y1, WorkArea.Min.X, WorkArea.Min.Y);
    WorldToScreen(x2, y2, WorkArea.Max.X, WorkArea.Max.Y);
    SetFillStyle(1, 7);
    DrawFilledRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    SetColorMode(platform::kRop2CopyPen, 13);
    DrawBox(WorkArea);
  }
  TSerialOutput out;
  ReadSignHeader(out.Header);
  CheckDrawingHeader(out.Header);
  // The sign header's running number serves as the counter's step, not as its start.
  const int32_t step = out.Header.RunningNumber;
  // Reserves the header's place; the records of PlaceSerialLines are appended behind it.
  out.Bytes.resize(kSignHeaderSize);
  CreateEmptyFile(WorkFolder + "VekAR2.TMP");

  const std::vector<TBoxRec> places = SerialSignPlaces(r, WorkArea, r.SignCount);
  std::vector<std::string> templ;
  // The template must be read before the loop: it moves the reader to the first data line.
  if (mode == 2) templ = data.SignLines(perSign);
  for (size_t p = 0; p < places.size(); ++p) {
    const TBoxRec& sign = places[p];
    SetColorMode(platform::kRop2CopyPen, 12);
    DrawBox(sign);
    std::vector<std::string> texts;
    if (mode == 2) {
      // The template itself is changed, so a counter goes on from the number the previous sign
      // left in it. The first sign shows the written number: "#05" with step 1 gives 05, 06, 07.
      for (std::string& t : templ) SubstituteCounter(t, run, step, p > 0, r.CounterMarker);
      texts = templ;
    } else {
      texts = data.SignLines(perSign);
      // Numbers written in the file are taken as they stand; only a bare counter marker steps on
      // from the last value.
      for (std::string& t : texts) SubstituteCounter(t, run, step, false, r.CounterMarker);
    }
    const bool fits = PlaceSerialLines(r, sign, texts, mode == 2 ? &data : nullptr, run, out);
    if (!fits) break;
    if (r.BorderKind > 0)
      WriteBorderRecords(r.BorderKind, borderFile, LayerColour(r.BorderLayer), sign);
    ++run.SignsMade;
    // Mode 1 ends with the data even if places are left. Mode 2 goes on through the places, and
    // its data markers then yield empty text.
    if (mode == 1 && data.AtEnd()) break;
  }
  run.LinesWritten = out.Lines;
  out.Header.LineCount = int16_t(out.Lines);
  // Done after the loop because appending may have moved the buffer and the line count was not
  // known before. SignHeader is set from the same header, so memory and file agree.
  std::memcpy(out.Bytes.data(), &out.Header, sizeof out.Header);
  ReplaceFileBytes(WorkFolder + kTextLineFileName, out.Bytes);
  SignHeader = out.Header;
  if (run.Stopped) ShowWarning(GetText(kTextSerialTooMany, -39));
  WriteStatusLine(1,
                  std::to_string(run.SignsMade) + "/" + std::to_string(r.SignCount) + " " +
                      GetText(2101, -39),
                  15, 0);
  if (r.BorderKind > 0) UpdateLayerCount(r.BorderLayer);
  return run;
}

// Each pass generates the signs anew and stores the record, until no line is too wide or the user
// leaves. Choices 1 and 2 change r and go round again; choice 3 also closes the calling menu,
// while leaving without a choice returns to it with the signs as generated.
void RunSerialGeneration(int16_t mode, TSerialSignRec& r, bool& closeMenu, bool& changed) {
  for (;;) {
    const TSerialRunState run = GenerateSerialSigns(r, mode);
    WriteSerialRecord(r);
    if (run.Overflows == 0) {
      closeMenu = true;
      return;
    }
    TMenuRec menu;
    InitMenuAtPointer(menu, 1505);
    menu.Items[1] = GetText(3149, -39);
    menu.Icons[1] = "OK";
    menu.Items[2] = GetText(3150, -39);
    menu.Icons[2] = "OK";
    menu.Items[3] = GetText(2830, -39);
    menu.Icons[3] = "Abbruch";
    TMenuInfoLines info;
    info[0] = std::to_string(run.Overflows) + " " + GetText(1170, -30);
    info[1] = GetText(3145, -39);
    info[2] = GetText(3146, -39);
    info[3] = GetText(3147, -39);
    info[4] = GetText(3148, -39);
    menu.InfoLines = &info;
    RunMenu(menu);
    if (menu.Selected == 1) {
      // Narrowing by the largest ratio fits the widest line: a factor of 1 with ratio 1.2 becomes
      // about 0.83. The other lines get narrower too, as they share the template.
      r.Template.WidthFactor /= run.LargestRatio;
    } else if (menu.Selected == 2) {
      EditSerialSignParameters(r);
      changed = true;
    } else if (menu.Selected == 3) {
      closeMenu = true;
      return;
    } else {
      return;
    }
  }
}

namespace {

// The parameter window: one field a text row, grouped in framed panels.
constexpr int16_t kParamX2 = 336;
constexpr int16_t kParamY1 = 32;
constexpr int16_t kParamHeight = 511;
constexpr int16_t kParamLabelColumn = 2;
constexpr int16_t kParamValueColumn = 31;
constexpr int16_t kParamWidth = 8;
constexpr int16_t kParamCountRow = 30;
// The dialog rows that hold a field; 6, 12, 16 and 19 separate the panels.
constexpr int16_t kParamRows[] = {2,  3,  4,  5,  7,  8,  9,  10, 11, 13, 14, 15,
                                  17, 18, 20, 21, 22, 23, 24, 25, 26, 27, 28};
constexpr int16_t kParamPanels[][2] = {{2, 5}, {7, 11}, {13, 15}, {17, 18}, {20, 28}};
constexpr uint16_t kTextWidthTooWide = 1201;
constexpr uint16_t kTextValueTooSmall = 1610;

// A field's row number is its key: kParamRows, Grey, Value, Label, ShowRow and Edit all refer to
// it, and row 28 is the default case in Value and Edit. A new or moved field has to be changed in
// each of them. r refers to the caller's record, so edits take effect there at once.
struct SerialParameterWindow {
  TSerialSignRec& r;
  TWindowRec window{};
  TButtonRec cancel{}, ok{};

  // Text cells are 16 pixels high, so the window's top at 32 shifts rows by 2: dialog row 5 is
  // screen row 7.
  static int16_t ScreenRow(int16_t row) { return int16_t(kParamY1 / 16 + row); }
  TTextLineRec& T() { return r.Template; }

  float TextAreaWidth() const { return r.SignWidth * (100 - r.LeftPercent - r.RightPercent) / 100; }
  // Rows 23 and 24 exclude each other: the width comes either from the width factor (type 'V') or
  // from a frame width (type 'B'). Greying affects the display only; Edit still accepts a value
  // there and switches the type.
  bool Grey(int16_t row) const {
    if (row == 18) return r.BorderKind == 0;
    if (row == 23) return r.Template.FrameType != 'V';
    if (row == 24) return r.Template.FrameType != 'B';
    return false;
  }
  static std::string Number(float v) {
    std::string t;
    RealToText(8, 3, t, v);
    return t;
  }
  std::string Value(int16_t row) const {
    const TTextLineRec& t = r.Template;
    switch (row) {
      case 2: return Number(r.SignWidth);
      case 3: return Number(r.SignHeight);
      case 4: return Number(r.SpacingX);
      case 5: return Number(r.SpacingY);
      case 7: return Number(r.LeftPercent);
      case 8: return Number(r.BottomPercent);
      case 9: return Number(r.RightPercent);
      case 10: return Number(r.TopPercent);
      case 11: {
        std::string name;
        AttributeName(t.Alignment, name);
        return PadRight(name, kParamWidth);
      }
      case 13: return PadLeft(std::to_string(r.SignCount), kParamWidth);
      case 14: return PadLeft(std::to_string(r.LinesPerSign), kParamWidth);
      case 15: return PadRight(GetText(r.RowOrder == 1 ? 362 : 360, -8), kParamWidth);
      case 17: return BorderKindName(r.BorderKind);
      case 18: return PadLeft(std::to_string(r.BorderLayer), kParamWidth);
      case 20: return PadRight(GetText(t.CaseMode == 'K' ? 100 : 101, -8), kParamWidth);
      case 21: {
        std::string font = TextLineFont(t);
        const size_t dot = font.find('.');
        if (dot != std::string::npos) font.resize(dot);
        return PadRight(font.substr(0, 8), kParamWidth);
      }
      case 22: return Number(t.Height);
      case 23: return Number(t.WidthFactor);
      case 24: return Number(t.FrameWidth);
      case 25: return Number(t.SlantAngle);
      case 26: return Number(t.CharSpacing);
      case 27: return Number(t.LineSpacing);
      default: return PadLeft(std::to_string(t.Layer), kParamWidth);
    }
  }
  // Most labels follow the row in unbroken text numbers, for example row 9 gives 1181 + 2 = 1183;
  // the switch takes out the rows that do not fit this pattern before the formulas apply.
  static int16_t Label(int16_t row) {
    switch (row) {
      case 15: return 3524;
      case 13: return 1186;
      case 14: return 1187;
      case 17: return 1188;
      case 18: return 1189;
      default: break;
    }
    if (row <= 5) return int16_t(1177 + row - 2);
    if (row <= 11) return int16_t(1181 + row - 7);
    return int16_t(1190 + row - 20);  // rows 20 to 28: texts 1190 to 1198
  }
  void ShowRow(int16_t row) {
    const bool grey = Grey(row);
    WriteTextCellPlain(kParamLabelColumn, ScreenRow(row),
                       PadRight(GetText(Label(row), -28), 28), grey ? 7 : 0, 260);
    DrawInsetCellField(kParamValueColumn, ScreenRow(row), kParamWidth);
    int16_t back = 15, fore = grey ? 7 : 0;
    // The layer fields show the layer's own colour as background, with a text colour chosen to
    // contrast.
    if ((row == 18 && !grey) || row == 28) {
      const int16_t layer = row == 18 ? r.BorderLayer : r.Template.Layer;
      back = LayerColour(layer);
      fore = ContrastTextColour(layer);
    }
    WriteTextCellPlain(kParamValueColumn, ScreenRow(row), Value(row), fore, back);
  }
  void ShowCount() {
    const int64_t n = std::min<int64_t>(SerialSignPlaceCount(r, WorkArea), 9999);
    WriteTextCellPlain(kParamLabelColumn, ScreenRow(kParamCountRow),
                       PadRight(GetText(2846, -30) + " " + PadLeft(std::to_string(n), 4), 38), 0,
                       260);
  }
  void ShowHint() {
    WriteTextCellPlain(kParamLabelColumn, ScreenRow(kParamCountRow),
                       PadRight(GetText(1200, -38), 38), 0, 260);
  }
  void Open() {
    window.X1 = 0;
    window.X2 = kParamX2;
    window.Y1 = kParamY1;
    window.Y2 = int16_t(kParamY1 + kParamHeight);
    window.Rows = int16_t(kParamHeight / 16 + 1);
    OpenWindow(window);
    DrawDialogFrame(window, GetText(1176, -39), false, cancel, ok);
    for (const auto& p : kParamPanels)
      DrawGrooveFrame(4, int16_t(ScreenRow(p[0]) * 16 - 3), int16_t(kParamX2 - 4),
                      int16_t(ScreenRow(p[1]) * 16 + 18));
    for (int16_t row : kParamRows) ShowRow(row);
    ShowCount();
  }
  // Only a message: the value stays, so height, spacing and line count can be changed one after
  // another. GenerateSerialSigns makes the same comparison and refuses to run.
  void CheckBlock() {
    if (TextBlockHeight(r.LinesPerSign, r.Template.Height, r.Template.LineSpacing) >
        TextAreaHeight(r))
      ShowError(kTextBlockTooTall);
  }
  void EditNumber(float& value, float lo, float hi, int16_t row, uint8_t& exit) {
    EditRealField3(value, kParamValueColumn, ScreenRow(row), hi, lo, exit);
  }
  // Page keys step the layer by one within 0 to HighestLayer, and F2 opens the chooser. The
  // caller's loop does not move the cursor on the page codes, so the field stays active for
  // further steps.
  void EditLayer(int16_t& layer, int16_t row, uint8_t& exit) {
    ShowHint();
    EditIntField(layer, HighestLayer, 0, kParamWidth, kParamValueColumn, ScreenRow(row), exit);
    if (exit == kExitPageDown) layer = int16_t(std::max(0, layer - 1));
    if (exit == kExitPageUp) layer = int16_t(std::min<int>(HighestLayer, layer + 1));
    if (exit == kExitF2) ChooseLayerNumber(layer);
  }
  void ChooseRowOrder() {
    TMenuRec menu;
    InitMenu(menu);
    menu.X = int16_t(kParamValueColumn * 8);
    menu.Y = int16_t(ScreenRow(15) * 16);
    menu.Title = GetText(1987, -39);
    menu.Items[1] = GetText(3328, -20) + " " + GetText(3331, -20);
    menu.Items[2] = GetText(3328, -20) + " " + GetText(3329, -20);
    // Menu entries count from 1 and the row order from 0, hence the shift by one here and when
    // storing.
    menu.Selected = r.RowOrder == 1 ? 2 : 1;
    RunMenu(menu);
    if (menu.Selected == 1 || menu.Selected == 2) r.RowOrder = int16_t(menu.Selected - 1);
  }
  // One field; the exit code moves the cursor.
  void Edit(int16_t row, uint8_t entered, uint8_t& exit) {
    TTextLineRec& t = T();
    // Rows that open a menu, or are skipped, set no direction of their own. They pass the cursor
    // on the way it came, otherwise moving up would turn back down at such a row.
    const uint8_t onward = entered == kExitUp ? kExitUp : kExitDown;
    // The record is packed: its fields are edited through copies.
    auto number = [&](float v, float lo, float hi, auto store) {
      EditNumber(v, lo, hi, row, exit);
      store(v);
    };
    // The upper limit comes first here, unlike in number, which takes the lower one first.
    auto integer = [&](int16_t v, int16_t hi, int16_t lo, auto store) {
      EditIntField(v, hi, lo, kParamWidth, kParamValueColumn, ScreenRow(row), exit);
      store(v);
    };
    auto layer = [&](int16_t v, auto store) {
      EditLayer(v, row, exit);
      store(v);
    };
    switch (row) {
      case 2: number(r.SignWidth, 0.1f, 1000, [&](float v) { r.SignWidth = v; }); break;
      case 3: number(r.SignHeight, 0.1f, 1000, [&](float v) { r.SignHeight = v; }); break;
      case 4: number(r.SpacingX, 0, 1000, [&](float v) { r.SpacingX = v; }); break;
      case 5: number(r.SpacingY, 0, 1000, [&](float v) { r.SpacingY = v; }); break;
      case 7: number(r.LeftPercent, 0, 49.99f, [&](float v) { r.LeftPercent = v; }); break;
      case 8: number(r.BottomPercent, 0, 49.99f, [&](float v) { r.BottomPercent = v; }); break;
      case 9: number(r.RightPercent, 0, 49.99f, [&](float v) { r.RightPercent = v; }); break;
      case 10: number(r.TopPercent, 0, 49.99f, [&](float v) { r.TopPercent = v; }); break;
      case 11: {
        uint8_t alignment = t.Alignment;
        ChooseTextAlignment(GetText(1199, -39), alignment);
        t.Alignment = alignment;
        exit = onward;
        break;
      }
      case 13:
        integer(r.SignCount, 900, 1, [&](int16_t v) { r.SignCount = v; });
        break;
      case 14:
        integer(r.LinesPerSign, 20, 1, [&](int16_t v) { r.LinesPerSign = v; });
        if (exit != kExitCancel) CheckBlock();
        break;
      case 15: ChooseRowOrder(); exit = onward; break;
      case 17: {
        int16_t kind = r.BorderKind;
        ChooseSerialBorder(kind);
        r.BorderKind = kind;
        exit = onward;
        break;
      }
      case 18:
        if (r.BorderKind == 0) {
          exit = onward;
          break;
        }
        layer(r.BorderLayer, [&](int16_t v) { r.BorderLayer = v; });
        break;
      case 20: {
        std::string yes, no;
        YesNoText('J', yes);
        YesNoText('N', no);
        char ch = t.CaseMode == 'K' ? 'J' : 'N';
        EditLetterChoice(ch, 'J', yes, 'N', no, '\0', "", '\0', "", '\0', "", '\0', "",
                         kParamValueColumn, ScreenRow(row), exit);
        if (ch == 'J') t.CaseMode = 'K';
        if (ch == 'N') t.CaseMode = 'G';
        break;
      }
      case 21: {
        std::string font = TextLineFont(t);
        ChooseFont(font, "ABC abc 123");
        const size_t slash = font.find_last_of('/');
        // The chosen font may carry a folder; only the file name goes into the line record, cut to
        // 12 characters, the length of an 8.3 name.
        if (slash != std::string::npos) font = font.substr(slash + 1);
        if (!font.empty()) SetTextLineFont(t, font.substr(0, 12));
        exit = onward;
        break;
      }
      case 22:
        number(t.Height, 0.1f, 100, [&](float v) { t.Height = v; });
        if (exit != kExitCancel) CheckBlock();
        break;
      case 23: {
        const float before = t.WidthFactor;
        float v = before;
        EditNumber(v, -10, 10, row, exit);
        // Passing through with an unchanged value must not switch a line from frame width to width
        // factor. Accept on an unchanged value does count as a choice. Row 24 follows the same
        // rule the other way round.
        if (exit == kExitCancel || (v == before && exit != kExitAccept)) break;
        if (std::fabs(v) < 0.01f) {
          ShowWarning(GetText(kTextValueTooSmall, -39));
          break;
        }
        // The unused measure is set to 0 along with the type, so the two never apply together.
        t.WidthFactor = v;
        t.FrameWidth = 0;
        t.FrameType = 'V';
        break;
      }
      case 24: {
        const float before = t.FrameWidth;
        float v = before;
        EditNumber(v, -999, 999, row, exit);
        if (exit == kExitCancel || (v == before && exit != kExitAccept)) break;
        if (std::fabs(v) < 0.1f) {
          ShowWarning(GetText(kTextValueTooSmall, -39));
          break;
        }
        t.FrameWidth = v;
        t.WidthFactor = 0;
        t.FrameType = 'B';
        if (v > TextAreaWidth()) ShowError(kTextWidthTooWide);
        break;
      }
      case 25: number(t.SlantAngle, -45, 45, [&](float v) { t.SlantAngle = v; }); break;
      case 26: number(t.CharSpacing, 0, 10, [&](float v) { t.CharSpacing = v; }); break;
      case 27: number(t.LineSpacing, 0, 100, [&](float v) { t.LineSpacing = v; }); break;
      default: layer(t.Layer, [&](int16_t v) { t.Layer = v; }); break;
    }
  }
  // The field row under a click in the value or label column, else 0.
  static int16_t RowAt(int16_t x, int16_t y) {
    if (x < 8 || x >= (kParamValueColumn + kParamWidth) * 8) return 0;
    for (int16_t row : kParamRows)
      if (y >= ScreenRow(row) * 16 && y < ScreenRow(row) * 16 + 16) return row;
    return 0;
  }
};

}  // namespace

// Returns false with r as it was on cancel, true with the edited values otherwise. Nothing is
// written to the settings here; that is left to the caller.
bool EditSerialSignParameters(TSerialSignRec& r) {
  const TSerialSignRec before = r;
  HideCursor();
  SerialParameterWindow d{r};
  d.Open();
  SetArrowCursor();
  size_t at = 0;
  uint8_t exit = kExitNone, entered = kExitNone;
  while (true) {
    const int16_t row = kParamRows[at];
    exit = kExitNone;
    d.Edit(row, entered, exit);
    // One edit can change other rows, for instance a border kind ungreys the border layer, so all
    // rows and the count of places are redrawn.
    for (int16_t k : kParamRows) d.ShowRow(k);
    d.ShowCount();
    int16_t x = 0, y = 0;
    const uint8_t button = PollMouse(x, y);
    // A mouse button overrides the code the field ended with.
    if (button == kButtonRight) exit = kExitCancel;
    if (button == kButtonLeft) {
      if (ButtonContains(d.cancel, x, y)) {
        exit = kExitCancel;
      } else if (ButtonContains(d.ok, x, y)) {
        exit = kExitF1;
      } else if (const int16_t hit = SerialParameterWindow::RowAt(x, y); hit != 0) {
        // RowAt returns only rows from kParamRows or 0, so the search finds its entry. The button
        // has to be released first, or the same press would be read again after the next field.
        at = size_t(std::find(std::begin(kParamRows), std::end(kParamRows), hit) -
                    std::begin(kParamRows));
        entered = kExitNone;
        WaitMouseRelease();
        continue;
      }
    }
    if (exit == kExitCancel || exit == kExitF1) break;
    entered = exit;
    if (exit == kExitAccept || exit == kExitDown) {
      // The cursor stops at the last and first row instead of wrapping round.
      if (at + 1 < std::size(kParamRows)) ++at;
    } else if (exit == kExitUp) {
      if (at > 0) --at;
    }
  }
  CloseWindow(d.window);
  if (exit == kExitCancel) {
    r = before;
    return false;
  }
  DrawSerialPreview(r);
  return true;
}

// An emptied field keeps the old marker, so neither marker can be lost. The record is saved at
// once, together with parameters changed earlier in the dialog.
void EditSerialMarkers(TSerialSignRec& r) {
  TFieldDescArray f;
  for (int i = 0; i < 2; ++i) {
    f[size_t(i)] = TFieldDescRec{};
    f[size_t(i)].Label = GetText(int16_t(2446 + i), -39);
    f[size_t(i)].Kind = 'T';
    f[size_t(i)].Width = 1;
    f[size_t(i)].Text = std::string(1, i == 0 ? r.CounterMarker : r.DataMarker);
  }
  uint8_t exit = 0;
  RunFieldDialog(GetText(2448, -39), f, 2, 5, exit);
  if (exit == 3) return;
  if (!f[0].Text.empty()) r.CounterMarker = f[0].Text[0];
  if (!f[1].Text.empty()) r.DataMarker = f[1].Text[0];
  WriteSerialRecord(r);
}

void EditSerialDataFile() {
  if (!FileExists(DataPath())) CreateEmptyFile(DataPath());
  EditTextFile(ExpandPath(kSerialDataName), 75, 0);
}

// Turns rows of tab-separated cells into one line a cell, the form the serial data is read in:
// "A", tab, "B" becomes two lines. An empty cell gives an empty line, so later cells keep their
// place within the sign.
void ImportSerialSpreadsheet() {
  const std::string backup = WorkFolder + kSerialBackupName;
  if (!FileExists(DataPath())) return;
  RenameWorkFile(DataPath(), backup);
  const std::vector<uint8_t> raw = ReadFileBytes(backup);
  // The fields stay in the Windows code page the data file is read in.
  const std::string text = SerialTextToWindows(std::string(raw.begin(), raw.end()));
  std::string out;
  std::string line;
  auto flush = [&] {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    int32_t fields = 1;
    size_t start = 0;
    for (;;) {
      const size_t tab = line.find('\t', start);
      out += line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
      out += "\r\n";
      // The count rises only at a tab, so exactly kMaxFields cells are written before the rest of
      // the row is dropped.
      if (tab == std::string::npos || ++fields > kMaxFields) break;
      start = tab + 1;
    }
    line.clear();
  };
  for (char c : text) {
    if (c == '\n')
      flush();
    else
      line.push_back(c);
  }
  if (!line.empty()) flush();
  // The backup goes only after the new file was written; if that fails, the original data is still
  // there under the backup name.
  if (ReplaceFileBytes(DataPath(), std::vector<uint8_t>(out.begin(), out.end())))
    DeleteFileIfExists(backup);
}

// Uses the same SerialSignPlaces and TextArea as the generation, so the boxes shown are the ones
// the signs will fill. The error tells that the area holds fewer signs than asked for.
void DrawSerialPreview(const TSerialSignRec& r) {
  FitViewToBox(WorkArea);
  ClearDrawingArea();
  DrawWorkArea(true);
  const std::vector<TBoxRec> places = SerialSignPlaces(r, WorkArea, r.SignCount);
  for (const TBoxRec& b : places) {
    int16_t x1, y1, x2, y2;
    WorldToScreen(x1, y1, b.Min.X, b.Min.Y);
    WorldToScreen(x2, y2, b.Max.X, b.Max.Y);
    FillBarRGB(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), 0xF0F0FF);
    SetColorMode(platform::kRop2CopyPen, 12);
    DrawBox(b);
    SetLineStyle(1, 0xF0F0, 1);
    DrawBox(TextArea(r, b));
    SetLineStyle(0, 0xFFFF, 1);
  }
  if (int32_t(places.size()) < r.SignCount) ShowError(1169);
}

// Leaves the window open for the caller, which must close it after its menu. The text goes through
// SerialDataLines, so it appears as the generation reads it, dot lines included.
void OpenSerialDataPreview(TWindowRec& window) {
  constexpr int16_t kWidth = 220, kHeight = 160;
  window = TWindowRec{};
  window.X2 = int16_t(ScreenLastColumn);
  window.X1 = int16_t(window.X2 - kWidth);
  window.Y1 = 0;
  window.Y2 = kHeight;
  window.Rows = int16_t(kHeight / 16 + 1);
  OpenWindow(window);
  DrawWindowPanel(window.X1, window.Y1, window.X2, window.Y2, GetText(2428, -39), 4);
  const std::vector<uint8_t> raw =
      FileExists(DataPath()) ? ReadFileBytes(DataPath()) : std::vector<uint8_t>{};
  const std::vector<std::string> lines = SerialDataLines(std::string(raw.begin(), raw.end()));
  const int32_t room = window.X2 - window.X1 - 12;
  SetColor(0);
  SetTransparentText(true);
  int32_t y = window.Y1 + 28;
  for (const std::string& line : lines) {
    // Stops before a line would cross the lower edge: with the window from 0 to 160 and lines of
    // 11 from 28 on, 11 lines fit.
    if (y + 11 > window.Y2 - 2) break;
    std::string shown = line;
    while (!shown.empty() && TextWidthArialSized(shown, 0, 11) > room) shown.pop_back();
    OutTextArialSized(window.X1 + 6, y, shown, 0, 11);
    y += 11;
  }
}

void SerialSignDialog() {
  TSerialSignRec r;
  ReadSerialRecord(r);
  // The margins are global, so they are set to 0 for the dialog and put back after the loop; a
  // return from inside the loop would leave them at 0.
  const TBoxRec margins = WorkMargins;
  WorkMargins.Min.X = WorkMargins.Min.Y = WorkMargins.Max.X = WorkMargins.Max.Y = 0;
  bool changed = false;
  bool close = false;
  while (!close) {
    DrawSerialPreview(r);
    TMenuRec menu;
    InitMenu(menu);
    menu.X = ScreenLastColumn;
    menu.Y = 160;
    menu.Title = GetText(1202, -39);
    menu.Picture = "SerienSchild";
    menu.PictureWidth = 150;
    menu.PictureHeight = 100;
    TMenuInfoLines info;
    info[0] = GetText(2198, -39);
    info[1] = GetText(2199, -39);
    info[2] = GetText(2200, -39);
    menu.InfoLines = &info;
    const std::pair<int16_t, const char*> items[] = {{1203, "Schild"},    {2448, "AKTNAVIG"},
                                                     {1204, "TEXEDIT"},   {3993, "_TextExcel"},
                                                     {1205, "SchErzeug"}, {1206, "SchMulti"}};
    for (size_t i = 0; i < std::size(items); ++i) {
      // Menu entries count from 1, so the order of the table fixes the case numbers below.
      menu.Items[i + 1] = GetText(items[i].first, -39);
      menu.Icons[i + 1] = items[i].second;
    }
    TWindowRec preview;
    OpenSerialDataPreview(preview);
    RunMenu(menu);
    CloseWindow(preview);
    switch (menu.Selected) {
      case 1:
        EditSerialSignParameters(r);
        changed = true;
        break;
      case 2: EditSerialMarkers(r); break;
      case 3: EditSerialDataFile(); break;
      case 4: ImportSerialSpreadsheet(); break;
      // Generation may set close to end the dialog. It stores the record itself, and changed may
      // be set if the parameters were edited on the way.
      case 5: RunSerialGeneration(1, r, close, changed); break;
      case 6: RunSerialGeneration(2, r, close, changed); break;
      default:
        // Leaving the menu asks about saving only if the parameter window was opened; without
        // saving, the edits in r end with the dialog.
        if (changed) {
          bool save = false;
          AskYesNoTwoLines(GetText(1203, -39), GetText(40, -39), save);
          if (save) WriteSerialRecord(r);
        }
        close = true;
        break;
    }
  }
  WorkMargins = margins;
}

}  // namespace zarn
