// The template's fields as text lines (see layout_lines.h).
#include "signs/layout/layout_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "drawing/undo.h"
#include "fonts/text_layout.h"
#include "fonts/text_line_file.h"
#include "fonts/text_lists.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "signs/layout/layout_dialogs.h"
#include "ui/drawing_frame.h"
#include "ui/status_line.h"
#include "ui/text_file_editing.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

std::string SignPath() { return WorkFolder + kTextLineFileName; }

// Slots count from 0 and have a fixed size. Each holds the text line record and, from
// kTextLineSize on, its frame record.
size_t SlotAt(int32_t i) { return size_t(kSignHeaderSize) + size_t(kTextSlotSize) * size_t(i); }

// Puts the place, size, alignment and font of a field on a line and makes it straight and level,
// whatever arc or angle it had. The text stays. An empty one gets the placeholder character, so
// the field can be told from a typed text later.
void PutField(TTextLineRec& line, const TLayoutField& f, const std::string& font) {
  line.X = f.X;
  line.Y = f.Y;
  line.Height = f.Height;
  line.FrameType = 'T';
  line.FrameWidth = f.MaxWidth;
  line.Alignment = f.Alignment;
  line.ArcRadius = 0;
  line.Angle = 0;
  line.ArcSide = 'P';
  line.LineSpacing = f.LineSpacing;
  SetTextLineFont(line, font.substr(0, 12));
  if (line.Text[0] == 0) SetTextLineText(line, std::string(1, kPlaceholderChar));
}

// At most three decimals without closing zeros: 12.500 gives "12.5" and 120.000 gives "120". The
// point stops the removal, so the zeros of a whole number stay.
std::string Compact(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", double(v));
  std::string s = buffer;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// A box filled and outlined on the screen.
void FillWorldBox(const TBoxRec& box, uint32_t rgb) {
  int16_t x1, y1, x2, y2;
  WorldToScreen(x1, y1, box.Min.X, box.Min.Y);
  WorldToScreen(x2, y2, box.Max.X, box.Max.Y);
  // The corners are sorted because a larger world Y can be a smaller screen Y.
  FillBarRGB(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), rgb);
  SetColorMode(platform::kRop2CopyPen, 0);
  DrawBox(box);
}

// Clears the drawing area, so a preview calls it before it draws its own boxes.
void DrawPlate(const TSignLayoutRec& s) {
  ClearDrawingArea();
  FillWorldBox(LayoutBox(0, 0, s.PlateWidth, s.PlateHeight), 0xD2FFD2);
  DrawWorkAreaFrame(false);
}

// The four margins written at the middle of the plate's edges.
void DrawMarginLabels(const TSignLayoutRec& s) {
  SetColorMode(platform::kRop2CopyPen, 0);
  char b[24];
  const float cx = s.PlateWidth / 2, cy = s.PlateHeight / 2;
  // Draws the measured stretch and writes its length at the middle. A right margin of 10 on a
  // plate 200 wide runs from 190 to 200 with its label at 195.
  auto dim = [&](float x1, float y1, float x2, float y2, float value) {
    MoveToWorld(x1, y1);
    LineToWorld(x2, y2);
    std::snprintf(b, sizeof b, "%.2f", double(value));
    DrawWorldLabel(b, 0, 0, (x1 + x2) / 2, (y1 + y2) / 2);
  };
  dim(0, cy, s.MarginLeft, cy, s.MarginLeft);
  dim(s.PlateWidth - s.MarginRight, cy, s.PlateWidth, cy, s.MarginRight);
  dim(cx, 0, cx, s.MarginBottom, s.MarginBottom);
  dim(cx, s.PlateHeight - s.MarginTop, cx, s.PlateHeight, s.MarginTop);
}

// The box of a field: from its anchor across its maximum width, its text
// height up from the baseline.
TBoxRec FieldBox(const TLayoutField& f) {
  // With X at 100 and a width of 40 the box runs from 100 to 140 for left, 80 to 120 for 'Z' and
  // 60 to 100 for 'R'.
  float x1 = f.X;
  if (f.Alignment == 'Z')
    x1 -= f.MaxWidth / 2;
  else if (f.Alignment == 'R')
    x1 -= f.MaxWidth;
  return LayoutBox(x1, f.Y, x1 + f.MaxWidth, f.Y + f.Height);
}

}  // namespace

// Only the last three digits are shown: 7 gives "<007>" and 1005 gives "<005>".
std::string PlaceholderLabel(int32_t n) {
  char b[16];
  std::snprintf(b, sizeof b, "<%03d>", int(n % 1000));
  return b;
}

// Builds the whole file anew with one line for each field. Lines already there keep their text and
// take over the fields in order, missing ones are added with a placeholder, and lines beyond the
// last field are dropped. Returns the number of lines written.
int32_t WriteLayoutFields(const std::vector<TLayoutField>& fields, const std::string& font,
                          const TFieldWriteRules& rules) {
  TDrawingHeaderRec header;
  ReadSignHeader(header);
  std::vector<uint8_t> bytes = ReadFileBytes(SignPath());
  // A missing or short file is filled up to a full header, so the subtraction below cannot go
  // under zero.
  if (bytes.size() < size_t(kSignHeaderSize)) bytes.resize(kSignHeaderSize, 0);
  // Lines that exist: as many as the header counts and at least one byte of
  // their slot is there.
  int32_t existing = std::clamp<int32_t>(+header.LineCount, 0, kMaxTextLines);
  // Rounded up, so a slot cut short still counts: two full slots and one more byte give 3.
  const int32_t present =
      int32_t((bytes.size() - size_t(kSignHeaderSize) + kTextSlotSize - 1) / kTextSlotSize);
  existing = std::min(existing, present);

  std::vector<uint8_t> out(bytes.begin(), bytes.begin() + kSignHeaderSize);
  int32_t count = int32_t(fields.size());
  // With no lines to write over, the file is still written, with a line count of 0.
  if (rules.OnlyOverExisting && existing == 0) count = 0;
  if (count > kMaxTextLines) {
    count = kMaxTextLines;
    ShowWarning(GetText(kTextLayoutTooMany, -39));
  }
  // The line before the current one, for repairs and for new lines. The default line stands in for
  // it at the first slot.
  TTextLineRec last;
  DefaultTextLine(last);
  TTextFrameRec lastFrame{};
  for (int32_t i = 0; i < count; ++i) {
    TTextLineRec line;
    TTextFrameRec frame;
    if (i < existing) {
      // A damaged or short slot is repaired over the line before it and
      // keeps its place and its text.
      uint8_t slot[kTextSlotSize];
      // The slot starts as a copy of the line before it, and the bytes from the file go over that.
      // Whatever a short slot lacks thus comes from its neighbour.
      std::memcpy(slot, &last, sizeof last);
      std::memcpy(slot + kTextLineSize, &lastFrame, sizeof lastFrame);
      const size_t at = SlotAt(i);
      std::memcpy(slot, bytes.data() + at, std::min<size_t>(kTextSlotSize, bytes.size() - at));
      std::memcpy(&line, slot, sizeof line);
      std::memcpy(&frame, slot + kTextLineSize, sizeof frame);
      if (TextLineInvalid(line) || line.Layer < 0 || line.Layer > 50 ||
          bytes.size() - at < size_t(kTextSlotSize))
        SanitizeTextLine(line);
      PutField(line, fields[size_t(i)], font);
      // A negative rule keeps the layer each line has.
      if (rules.ExistingLayer >= 0) line.Layer = rules.ExistingLayer;
      last = line;
      lastFrame = frame;
    } else {
      // A new line takes what is not set here from the last existing line, or from the default
      // line. The text is emptied before PutField, which would otherwise keep the copied one and
      // set no placeholder. As last is not moved on here, all new lines start from the same model.
      line = last;
      frame = lastFrame;
      line.Text[0] = 0;
      PutField(line, fields[size_t(i)], font);
      line.CaseMode = 'K';
      line.WidthFactor = 1.0f;
      line.SlantAngle = 0;
      line.CharSpacing = 2.5f;
      line.Layer = rules.NewLayer;
    }
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(&line),
               reinterpret_cast<const uint8_t*>(&line) + sizeof line);
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(&frame),
               reinterpret_cast<const uint8_t*>(&frame) + sizeof frame);
  }
  // The count goes into the header only now, after the limit and the rules have settled it.
  header.LineCount = int16_t(count);
  std::memcpy(out.data(), &header, sizeof header);
  ReplaceFileBytes(SignPath(), out);
  // The header in memory must agree with the file, since measuring and the status line use it.
  SignHeader = header;
  return count;
}

void WriteRowLayoutLines(const TLayoutRowRec* rows, const TSignLayoutRec& s) {
  std::vector<TLayoutField> fields;
  const int32_t n = std::clamp<int32_t>(+s.RowCount, 1, kLayoutMaxRows);
  // PlaceRowLine takes the field number from 0, although the row list counts from 1.
  for (int32_t i = 0; i < n; ++i) fields.push_back(PlaceRowLine(s, rows, i, 0, 0));
  TFieldWriteRules rules;
  // A row layout moves all its lines, old and new, to the current layer. The table layout below
  // leaves old lines on theirs and puts new ones on layer 0.
  rules.ExistingLayer = CurrentLayer;
  rules.NewLayer = CurrentLayer;
  WriteLayoutFields(fields, LayoutFontName(s), rules);
}

// The gap comes before the height here, but PlaceTableLine takes the height first. Both are
// floats, so a mix-up would compile.
void WriteTableLayoutLines(const TLayoutColumnRec* columns, const TSignLayoutRec& s, float rowGap,
                           float rowHeight) {
  std::vector<TLayoutField> fields;
  const int32_t n = TableFieldCount(s);
  for (int32_t i = 0; i < n; ++i)
    fields.push_back(PlaceTableLine(s, columns, rowHeight, rowGap, i, 0, 0));
  TFieldWriteRules rules;
  rules.ExistingLayer = -1;
  rules.NewLayer = 0;
  WriteLayoutFields(fields, LayoutFontName(s), rules);
}

// Does nothing without a column list. The height is worked out first because the gap depends on
// it.
void ApplyTableLayout(const TSignLayoutRec& s) {
  if (!LayoutState || !LayoutState->Columns) return;
  const float h = TableRowHeight(s);
  WriteTableLayoutLines(LayoutState->Columns.get(), s, TableRowGap(s, h), h);
}

namespace {

// The text line file held in memory, so that many lines can be changed and then written back in
// one go.
struct TLinesImage {
  TDrawingHeaderRec Header;
  std::vector<uint8_t> Bytes;
  int32_t Count = 0;
  bool Read(int32_t i, TTextLineRec& line) const {
    const size_t at = SlotAt(i);
    // Count comes from the header and may promise more than the file holds, so the bytes are
    // checked as well.
    if (i >= Count || at + kTextSlotSize > Bytes.size()) return false;
    std::memcpy(&line, Bytes.data() + at, sizeof line);
    return true;
  }
  // Does not check the index, so it may be called only for a line that Read has accepted. Without
  // a frame the stored frame stays.
  void Write(int32_t i, const TTextLineRec& line, const TTextFrameRec* frame) {
    const size_t at = SlotAt(i);
    std::memcpy(Bytes.data() + at, &line, sizeof line);
    if (frame) std::memcpy(Bytes.data() + at + kTextLineSize, frame, sizeof *frame);
  }
};

TLinesImage LoadLines() {
  TLinesImage image;
  ReadSignHeader(image.Header);
  image.Bytes = ReadFileBytes(SignPath());
  image.Count = std::clamp<int32_t>(+image.Header.LineCount, 0, kMaxTextLines);
  return image;
}

// The width at a width factor of 1 and with frame type 'V'. The line comes by value, so these
// changes stay out of the file.
float NaturalWidth(TTextLineRec line) {
  line.FrameType = 'V';
  line.WidthFactor = 1;
  float h = 0, w = 0;
  MeasureTextLine(SignHeader, line, h, w);
  return w;
}

// Lines that fail here do not count towards the widest width, but modes 2 and 3 still give them
// the factor of their group.
bool Measurable(const TTextLineRec& line) {
  return !TextLineInvalid(line) && line.Layer <= 50;
}

// Fits the lines first to last, both included and counted from 0, to the usable width uw. It
// changes only the image, which the caller has to save. Numbers past the end do no harm, since
// Read refuses them.
void FitGroup(TLinesImage& image, int32_t first, int32_t last, int16_t mode, float uw) {
  // Mode 1 leaves the fitting to each line's own frame: type 'T', factor 1 and a newly worked out
  // frame. An invalid line gets a cleared frame.
  if (mode == 1) {
    for (int32_t i = first; i <= last; ++i) {
      TTextLineRec line;
      if (!image.Read(i, line)) continue;
      line.FrameType = 'T';
      line.WidthFactor = 1.0f;
      TTextFrameRec frame;
      ClearTextLineExtra(frame);
      if (!TextLineInvalid(line)) TextLineFrame(SignHeader, line, frame, false, 0, 0);
      image.Write(i, line, &frame);
    }
    return;
  }
  if (mode == 2) {
    float widest = 0;
    for (int32_t i = first; i <= last; ++i) {
      TTextLineRec line;
      if (image.Read(i, line) && Measurable(line)) widest = std::max(widest, NaturalWidth(line));
    }
    // Mode 2 gives the whole group one factor and only ever narrows it. With 180 usable and a
    // widest line of 240 all lines get 0.75. When all fit, their factors stay as they are.
    if (!(widest > uw)) return;
    for (int32_t i = first; i <= last; ++i) {
      TTextLineRec line;
      if (!image.Read(i, line)) continue;
      line.WidthFactor = uw / widest;
      image.Write(i, line, nullptr);
    }
    return;
  }
  // Mode 3: the widest natural width of each text height sets the width
  // factor of every line of that height.
  std::map<int32_t, float> widest;
  for (int32_t i = first; i <= last; ++i) {
    TTextLineRec line;
    if (!image.Read(i, line) || !Measurable(line)) continue;
    // Heights are compared in whole thousandths, so 12.5 becomes 12500 and tiny rounding
    // differences do not split a group.
    const int32_t key = int32_t(std::lround(double(line.Height) * 1000.0));
    const float w = NaturalWidth(line);
    auto it = widest.find(key);
    if (it != widest.end())
      it->second = std::max(it->second, w);
    else if (widest.size() < 1000)
      widest.emplace(key, w);
  }
  for (int32_t i = first; i <= last; ++i) {
    TTextLineRec line;
    if (!image.Read(i, line)) continue;
    const int32_t key = int32_t(std::lround(double(line.Height) * 1000.0));
    auto it = widest.find(key);
    // Mode 3 can also widen: 180 usable over a widest line of 90 gives 2. A height without a
    // measured width, or beyond the 1000 heights kept, gets 1.
    line.WidthFactor = it != widest.end() && it->second > 0 ? uw / it->second : 1.0f;
    image.Write(i, line, nullptr);
  }
}

}  // namespace

// Picks the groups that share a width and saves the file once at the end. Without lines nothing is
// written.
void FitLayoutTexts(bool afterRowDialog) {
  TSignLayoutRec s;
  ReadLayoutSettings(s);
  TLinesImage image = LoadLines();
  if (image.Count == 0) return;
  const int16_t mode = std::clamp<int16_t>(+s.SizeMode, 1, 3);
  const float uw = UsableWidth(s);
  const int32_t n = std::clamp<int32_t>(+s.RowCount, 1, kLayoutMaxRows);
  if (afterRowDialog) {
    // Only the first template's lines are fitted here, whatever the size scope says.
    FitGroup(image, 0, n - 1, mode, uw);
  } else if (s.SizeScope == 1 && mode != 1) {
    for (int32_t g = 0; g < std::max<int32_t>(+s.SignCount, 1); ++g) {
      if (g * n >= image.Count) break;
      FitGroup(image, g * n, (g + 1) * n - 1, mode, uw);
    }
  } else {
    FitGroup(image, 0, image.Count - 1, mode, uw);
  }
  ReplaceFileBytes(SignPath(), image.Bytes);
}

namespace {

// The list shows a placeholder as nothing, so text typed into its line
// arrives behind the placeholder's character; that character goes.
void DropTypedPlaceholders() {
  TLinesImage image = LoadLines();
  bool changed = false;
  for (int32_t i = 0; i < image.Count; ++i) {
    TTextLineRec line;
    if (!image.Read(i, line)) continue;
    const std::string text = TextLineText(line);
    // A placeholder standing alone stays, as it marks a field still empty.
    if (text.size() > 1 && text[0] == kPlaceholderChar) {
      SetTextLineText(line, text.substr(1));
      image.Write(i, line, nullptr);
      changed = true;
    }
  }
  if (changed) ReplaceFileBytes(SignPath(), image.Bytes);
}

}  // namespace

void EditLayoutTexts() {
  TSignLayoutRec s;
  ReadLayoutSettings(s);
  int32_t count = 0;
  ExportTextList(SignPath(), s.NumberedList == 1, count);
  EditTextFileLines(75, count, ExpandPath(kTextListName));
  // The undo copy must be taken before the import changes the lines.
  SaveUndo(kUndoTextLines);
  if (count > 0)
    ImportTextList(SignPath(), false, s.NumberedList == 1, 0, int16_t(count - 1));
  // Has to follow the import, which brings the typed texts into the line file.
  DropTypedPlaceholders();
  LoadSignHeader();
  // The layers too: a matrix's cut lines stay in view.
  RedrawCurrentView();
}

// Lets a range of lines be typed as a list and puts the texts into those lines, with separate
// remembered ranges for the matrix and the template. The range counts from 1, as the user sees it.
void FillLayoutFromTextList(bool matrix) {
  TSignLayoutRec s;
  ReadLayoutSettings(s);
  LoadSignHeader();
  const int32_t lines = std::clamp<int32_t>(+SignHeader.LineCount, 0, kMaxTextLines);
  if (lines < 1) return;
  int32_t first = matrix ? s.MatrixFirst : s.TemplateFirst;
  int32_t last = matrix ? s.MatrixLast : s.TemplateLast;
  // The remembered range may come from a longer file. With 12 lines, 5 to 20 becomes 5 to 12, and
  // 30 to 40 becomes 12 to 12.
  first = std::clamp<int32_t>(first, 1, lines);
  last = std::clamp<int32_t>(last, first, lines);
  // A refused dialog leaves the stored range and the lines unchanged.
  if (!AskLineRange(first, last, lines)) return;
  if (matrix) {
    s.MatrixFirst = first;
    s.MatrixLast = last;
  } else {
    s.TemplateFirst = first;
    s.TemplateLast = last;
  }
  WriteLayoutSettings(s);
  std::vector<std::string> list;
  // A numbered list starts with one prefix for each line, such as "007:", and any other list
  // starts empty.
  if (s.NumberedList == 1) {
    for (int32_t i = first; i <= last; ++i) {
      char b[16];
      std::snprintf(b, sizeof b, "%03d:", int(i % 1000));
      list.push_back(b);
    }
  }
  {
    std::string text;
    for (const std::string& l : list) text += l + "\r\n";
    // Written even when empty, so the list of an earlier edit does not appear again.
    ReplaceFileBytes(WorkFolder + kTextListName, std::vector<uint8_t>(text.begin(), text.end()));
  }
  EditTextFileLines(75, last - first + 1, ExpandPath(kTextListName));
  SaveUndo(kUndoTextLines);
  ImportTextList(SignPath(), false, s.NumberedList == 1, int16_t(first - 1), int16_t(last - 1));
  LoadSignHeader();
  RedrawDrawing(WorkFolder + "VekAR2.TMP", 0);
}

// Draws over what is on the screen and does not clear it. The first line that cannot be read, is
// invalid or lies above layer 50 ends the drawing, so lines behind it get no box.
void DrawTextLineFrames() {
  TLinesImage image = LoadLines();
  for (int32_t i = 0; i < image.Count; ++i) {
    TTextLineRec line;
    if (!image.Read(i, line) || TextLineInvalid(line) || line.Layer > 50) break;
    TTextFrameRec frame;
    ClearTextLineExtra(frame);
    TextLineFrame(image.Header, line, frame, false, 0, 0);
    // The corners may belong to a turned line, so the box drawn is the upright one around all of
    // them.
    float x1 = frame.Corners[0].X, y1 = frame.Corners[0].Y, x2 = x1, y2 = y1;
    for (const TFramePoint& p : frame.Corners) {
      const float px = p.X, py = p.Y;  // by value: the record is packed
      x1 = std::min(x1, px);
      x2 = std::max(x2, px);
      y1 = std::min(y1, py);
      y2 = std::max(y2, py);
    }
    const TBoxRec box = LayoutBox(x1, y1, x2, y2);
    FillWorldBox(box, 0xEBEBF0);
    LabelLayoutBox(i + 1, box, line.Alignment);
  }
}

// Stacks the rows downwards from the top margin, with half of each gap above its row and half
// below. On a plate 100 high with a top margin of 10, a row of height 20 and gap 4 fills 68 to 88,
// and the next one starts from 66.
void DrawRowLayoutPreview(const TLayoutRowRec* rows, const TSignLayoutRec& s) {
  DrawPlate(s);
  const int32_t n = std::clamp<int32_t>(+s.RowCount, 1, kLayoutMaxRows);
  float top = s.PlateHeight - s.MarginTop;
  for (int32_t i = 1; i <= n; ++i) {
    const float y2 = top - rows[i].Gap / 2;
    const TBoxRec box = LayoutBox(s.MarginLeft, y2 - rows[i].Height, s.PlateWidth - s.MarginRight, y2);
    FillWorldBox(box, 0xD2D2FF);
    LabelLayoutBox(i, box, uint8_t(s.Alignment));
    top -= rows[i].Height + rows[i].Gap;
  }
  DrawMarginLabels(s);
}

// Uses the same placing as WriteTableLayoutLines, so the boxes show where the lines will stand.
void DrawTableLayoutPreview(const TLayoutColumnRec* columns, const TSignLayoutRec& s, float rowGap,
                            float rowHeight) {
  DrawPlate(s);
  const int32_t n = TableFieldCount(s);
  for (int32_t i = 0; i < n; ++i) {
    const TLayoutField f = PlaceTableLine(s, columns, rowHeight, rowGap, i, 0, 0);
    const TBoxRec box = FieldBox(f);
    FillWorldBox(box, 0xD2D2FF);
    LabelLayoutBox(i + 1, box, f.Alignment);
  }
  DrawMarginLabels(s);
}

// The texts come last because clearing the area and drawing the work area would cover them.
void RedrawSignTexts() {
  ClearDrawingArea();
  DrawWorkArea(true);
  DrawSignTexts();
}

void LabelLayoutBox(int32_t number, const TBoxRec& box, uint8_t alignment) {
  int16_t x1, y1, x2, y2;
  WorldToScreen(x1, y1, box.Min.X, box.Min.Y);
  WorldToScreen(x2, y2, box.Max.X, box.Max.Y);
  const int32_t height = std::abs(int32_t(y1) - int32_t(y2));
  const int32_t width = std::abs(int32_t(x2) - int32_t(x1));
  // A box of nine pixels or less is too low for the writing and gets no number, marker or size.
  if (height <= 9) return;
  // Screen Y grows downwards, so the lower edge is the larger value.
  const int32_t left = std::min(x1, x2), bottom = std::max(y1, y2);
  SetColorMode(platform::kRop2CopyPen, 0);
  SetTransparentText(true);
  OutTextXY(left + 2, bottom - 14, PlaceholderLabel(number));
  // The marker stands on the lower edge at the point the text is aligned to: left, right or
  // middle. Another alignment gets none.
  const int16_t marker = height > 22 ? 9 : 14;
  if (alignment == 'L')
    DrawMarker(marker, box.Min.X, box.Min.Y);
  else if (alignment == 'R')
    DrawMarker(marker, box.Max.X, box.Min.Y);
  else if (alignment == 'Z')
    DrawMarker(marker, (box.Min.X + box.Max.X) / 2, box.Min.Y);
  const std::string size =
      Compact(box.Max.X - box.Min.X) + "x" + Compact(box.Max.Y - box.Min.Y);
  // Counts 8 pixels for each character and 40 more, so "120x12.5" needs a box wider than 104
  // pixels. Otherwise the size is left out.
  if (int32_t(size.size()) * 8 + 40 < width) OutTextXY(left + 50, bottom - 14, size);
}

// The number counts from 1. Beyond the last line the default line's text is shown, and a lone
// placeholder appears as its label, such as "<007>".
void ShowLineTextInStatus(int32_t n) {
  TTextLineRec line;
  if (n > SignHeader.LineCount)
    DefaultTextLine(line);
  else
    LoadTextLine(int16_t(n), line);
  std::string text = TextLineText(line);
  if (text == std::string(1, kPlaceholderChar)) text = PlaceholderLabel(n);
  WriteStatusLine(1, text, 15, 0);
}

}  // namespace zarn
