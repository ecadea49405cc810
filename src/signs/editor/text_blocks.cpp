/*
 * Groups consecutive text lines into blocks, lays a block out again after a property change, and
 * draws the preview marks over the drawing. The text-line file is the shared store: block walks
 * read it afresh, and a change is written slot by slot before the texts are drawn from it.
 * ApplyLineProperty ties this together by painting the old texts out, writing the edited line,
 * moving the block's lines under one another, reloading the current line and drawing the block
 * with its frame. Each mark keeps a copy of what was drawn, because XOR erases only when exactly
 * the same pixels are hit again.
 */
#include "signs/editor/text_blocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "fonts/text_layout.h"
#include "fonts/text_line_file.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "platform/canvas.h"
#include "ui/element_drawing.h"
#include "ui/screen_palette.h"
#include "ui/world_view.h"

namespace zarn {

uint8_t BlockMode = 1;
uint8_t MultiLineFlag = 1;
TBoxRec BlockBox{{1, kEmptyBoxLow, kEmptyBoxLow}, {5, kEmptyBoxHigh, kEmptyBoxHigh}};
uint8_t FrameShown = 0;
uint8_t MarkerShown = 0;
uint8_t CaretShown = 0;

namespace {

constexpr int32_t kCopyMode = platform::kRop2CopyPen;
constexpr int32_t kXorMode = platform::kRop2XorPen;
constexpr float kBlockTolerance = 0.002f;
constexpr int16_t kMarkerType = 9;
constexpr double kDegree = std::numbers::pi / 180.0;

// Where the shown marker and caret stand, so that they can be erased
// wherever the current line has gone meanwhile.
TFramePoint ShownMarker{};
TFramePoint ShownCaret[2]{};
// The frame as it was drawn: erasing it must hit the same pixels even when
// the current frame or box has changed since.
TTextFrameRec ShownFrame{};
TBoxRec ShownBox{};
uint8_t ShownMulti = 0;

std::string SignPath() { return WorkFolder + kTextLineFileName; }

// The lines of the text-line file read once, for the block walks; a line
// beyond the highest line or the file is the default line, as ReadTextLine
// gives it.
class SignLines {
 public:
  // The file is read when the object is made, so lines written later are not seen. Make a new
  // object after each write.
  SignLines() : bytes_(ReadFileBytes(SignPath())) {}
  TTextLineRec Line(int16_t n) const {
    TTextLineRec line;
    const size_t at = size_t(kSignHeaderSize) + size_t(kTextSlotSize) * size_t(n - 1);
    if (n < 1 || n > SignHeader.LineCount || at + kTextLineSize > bytes_.size()) {
      DefaultTextLine(line);
      return line;
    }
    std::memcpy(&line, bytes_.data() + at, kTextLineSize);
    SanitizeTextLine(line);
    return line;
  }

 private:
  std::vector<uint8_t> bytes_;
};

// Packed fields are read into values first: a reference to one may be misaligned.
void ExtendBox(TBoxRec& box, const TFramePoint& p) {
  const float x = p.X, y = p.Y;
  const float x1 = box.Min.X, y1 = box.Min.Y, x2 = box.Max.X, y2 = box.Max.Y;
  box.Min.X = std::min(x1, x);
  box.Min.Y = std::min(y1, y);
  box.Max.X = std::max(x2, x);
  box.Max.Y = std::max(y2, y);
}

// The frame or block box, XOR with the dotted pattern: drawn twice it is gone.
void XorShownFrame() {
  SetColorMode(kXorMode, XorColourNumber);
  SetLineStyle(4, 0x3333, 1);
  if (ShownMulti)
    DrawBox(ShownBox);
  else
    DrawTextFrameOutline(ShownFrame);
  SetLineStyle(0, 0xFFFF, 1);
  ResetWriteMode();
}

void XorMarker(const TFramePoint& at) {
  SetColorMode(kXorMode, XorColourNumber);
  DrawMarker(kMarkerType, at.X, at.Y);
  ResetWriteMode();
}

// An I-beam from a to b, its bars 4 pixels wide.
void XorCaret(const TFramePoint (&ends)[2]) {
  // The bars are offset in screen x only, so they stay horizontal even when the text is rotated.
  SetColorMode(kXorMode, XorColourNumber);
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  WorldToScreen32(x1, y1, ends[0].X, ends[0].Y);
  WorldToScreen32(x2, y2, ends[1].X, ends[1].Y);
  DrawLine(x1, y1, x2, y2);
  DrawLine(x1 - 2, y1, x1 + 2, y1);
  DrawLine(x2 - 2, y2, x2 + 2, y2);
  ResetWriteMode();
}

// The caret's ends for the current line before character `cursor`: a copy
// holding the text before the cursor is laid out from the full text's start.
void CaretEnds(int16_t cursor, TFramePoint (&ends)[2]) {
  TTextLineRec full = CurrentTextLine;
  TTextFrameRec fullFrame;
  TextLineFrame(SignHeader, full, fullFrame, false, 0, 0);
  TTextLineRec copy = full;
  const std::string text = TextLineText(full);
  // The cursor is 1-based: with "ABC" and cursor 3, two characters are kept and the caret stands
  // after "AB". Cursor 1 keeps nothing, and a cursor past the end keeps the whole text.
  const size_t keep = size_t(std::clamp<int>(cursor - 1, 0, int(text.size())));
  SetTextLineText(copy, text.substr(0, keep));
  // The line's own alignment would shift the shorter text, so the copy gets a fixed one and is
  // placed at corner 0 of the full frame.
  copy.Alignment = 76;
  copy.X = fullFrame.Corners[0].X;
  copy.Y = fullFrame.Corners[0].Y;
  if (copy.FrameType == 'T') {
    copy.FrameType = 'V';
    float h = 0, w = 0;
    // Measured on a second copy, so that the measuring cannot alter the record laid out below.
    // With a frame width of 100, a text before the cursor 80 wide stays 'V' and one 120 wide
    // becomes 'B'.
    TTextLineRec measured = copy;
    MeasureTextLine(SignHeader, measured, h, w);
    if (w > std::fabs(full.FrameWidth) + kBlockTolerance) copy.FrameType = 'B';
  }
  if (full.ArcRadius != 0.0f) {
    // The copy gets a positive radius, so the height shift of a negative one is worked in here.
    // Radius -50 and height 10 give 45 for alignment bits 128, 40 for bits 192 and 50 otherwise.
    float radius = std::fabs(full.ArcRadius);
    if (full.ArcRadius < 0.0f) {
      if ((full.Alignment & 192) == 128) radius -= full.Height / 2.0f;
      if ((full.Alignment & 192) == 192) radius -= full.Height;
    }
    copy.ArcRadius = radius;
    // Start1 is in radians and Angle in degrees. A start of 90 degrees gives angle 180 for 'P' and
    // 0 for the other direction.
    const float start = float(fullFrame.Start1 / kDegree);
    if (full.ArcSide == 'P') {
      copy.Angle = start + 90.0f;
      copy.X = fullFrame.Corners[3].X;
      copy.Y = fullFrame.Corners[3].Y;
    } else {
      copy.Angle = start - 90.0f;
    }
  }
  TTextFrameRec frame;
  TextLineFrame(SignHeader, copy, frame, false, 0, 0);
  // These two corners form the edge where the text before the cursor ends.
  ends[0] = frame.Corners[1];
  ends[1] = frame.Corners[2];
}

}  // namespace

void NextLinePosition(const TTextLineRec& previous, const TTextLineRec& next, float& x, float& y) {
  float h = next.Height;
  if (previous.Height > next.Height) h += 0.3f * (previous.Height - next.Height);
  x = previous.X;
  const float s = next.LineSpacing;
  y = s >= 0.0f ? previous.Y - h * s / 10.0f : previous.Y - h + s;
  if (previous.Angle != 0.0f) {
    const double a = previous.Angle * kDegree;
    const double dx = x - previous.X, dy = y - previous.Y;
    x = float(previous.X + dx * std::cos(a) - dy * std::sin(a));
    y = float(previous.Y + dx * std::sin(a) + dy * std::cos(a));
  }
}

// The order matters: a is the upper line. Font, height, layer and b's angle are not compared, so
// lines that differ in these can still share a block.
bool SameTextBlock(const TTextLineRec& a, const TTextLineRec& b) {
  if (a.ArcRadius != 0.0f || b.ArcRadius != 0.0f) return false;
  if (a.Alignment != b.Alignment || a.ArcSide != b.ArcSide) return false;
  float x = 0, y = 0;
  NextLinePosition(a, b, x, y);
  return std::fabs(b.X - x) <= kBlockTolerance && std::fabs(b.Y - y) <= kBlockTolerance;
}

// Walks outwards from the line in both directions and stops at the first neighbour that does not
// fit. Only neighbours are compared, so one line moved out of place splits a block in two.
void FindTextBlock(int16_t line, uint8_t blockFlag, int16_t& first, int16_t& last) {
  first = last = line;
  if (!blockFlag) return;
  const SignLines lines;
  const int16_t highest = SignHeader.LineCount;
  while (first > 1 && SameTextBlock(lines.Line(int16_t(first - 1)), lines.Line(first))) --first;
  while (last < highest && SameTextBlock(lines.Line(last), lines.Line(int16_t(last + 1)))) ++last;
}

void TakeOverProperty(TTextLineRec& line, const TTextLineRec& source, int16_t kind) {
  switch (kind) {
    case kPropDirection: line.ArcSide = source.ArcSide; break;
    case kPropCase: line.CaseMode = source.CaseMode; break;
    case kPropFont: std::memcpy(line.FontFile, source.FontFile, sizeof line.FontFile); break;
    case kPropAlignment: line.Alignment = source.Alignment; break;
    case kPropLayer: line.Layer = source.Layer; break;
    case kPropFrameType:
      // 'V' takes over only the width factor, 'B' only the frame width, and other types take both.
      // The value that is left out stays as the line had it.
      line.FrameType = source.FrameType;
      if (source.FrameType != 'B') line.WidthFactor = source.WidthFactor;
      if (source.FrameType != 'V') line.FrameWidth = source.FrameWidth;
      break;
    case kPropLineSpacing: line.LineSpacing = source.LineSpacing; break;
    case kPropWidthFactor: line.WidthFactor = source.WidthFactor; break;
    case kPropBoxWidth: line.FrameWidth = source.FrameWidth; break;
    case kPropCharSpacing: line.CharSpacing = source.CharSpacing; break;
    case kPropArcRadius: line.ArcRadius = source.ArcRadius; break;
    case kPropHeight: line.Height = source.Height; break;
    case kPropSlant: line.SlantAngle = source.SlantAngle; break;
    case kPropAngle: line.Angle = source.Angle; break;
    default: break;  // positions only, or the current line alone
  }
}

void ApplyLineProperty(int16_t line, const TTextLineRec& source, int16_t kind) {
  const bool wholeBlock = kind == kPropLineSpacing || kind == kPropHeight;
  int16_t first = line, last = line;
  // The block must be found before anything is written: a new height, spacing or alignment would
  // make the lines no longer match their neighbours.
  FindTextBlock(line, wholeBlock ? 1 : BlockMode, first, last);

  // Caret and marker go first, because painting over XOR marks would leave remains when they are
  // erased later. They are not shown again here.
  EraseCaret();
  ErasePositionMarker();
  DrawTextLines(first, last, BackgroundColour);
  {
    // The current line in memory can differ from its slot in the file, so it is painted out as
    // well as the stored texts.
    TTextLineRec shown = CurrentTextLine;
    TTextFrameRec frame;
    TextLineFrame(SignHeader, shown, frame, false, 0, 0);
    SetColorMode(kCopyMode, BackgroundColour);
    TextLineToElements(SignHeader, shown, frame, 0);
  }
  // WriteCurrentLine repairs the record it is given, so it gets a copy and the template stays
  // unchanged.
  TTextLineRec written = source;
  WriteCurrentLine(line, written);

  if (last > first) {
    TTextLineRec before;
    // The first line is the anchor: it keeps its place and the later lines are put under it.
    LoadTextLine(first, before);
    if (BlockMode) {
      TakeOverProperty(before, source, kind);
      WriteCurrentLine(first, before);
    }
    for (int16_t i = int16_t(first + 1); i <= last; ++i) {
      TTextLineRec next;
      LoadTextLine(i, next);
      // Outside block mode only the edited line takes the new value and the others merely move. If
      // the edited line is the first, it already holds the value from the write above.
      if (BlockMode || i == line) TakeOverProperty(next, source, kind);
      float x = 0, y = 0;
      NextLinePosition(before, next, x, y);
      next.X = x;
      next.Y = y;
      WriteCurrentLine(i, next);
      // The next step builds on this line as just moved and repaired, so a shift runs through to
      // the block's end.
      before = next;
    }
  }

  LoadTextLine(line, CurrentTextLine);
  DrawTextLines(first, last, LayerColour(CurrentTextLine.Layer));
  DrawBlockFrame(line);
}

void DrawBlockFrame(int16_t line) {
  // The old frame is erased before the box and the flag change.
  EraseBlockFrame();
  InitBox(BlockBox);
  int16_t first = line, last = line;
  FindTextBlock(line, BlockMode, first, last);
  TTextFrameRec frame{};
  for (int16_t i = first; i <= last; ++i) {
    TTextLineRec l;
    LoadTextLine(i, l);
    TextLineFrame(SignHeader, l, frame, false, 0, 0);
    for (const TFramePoint& p : frame.Corners) ExtendBox(BlockBox, p);
  }
  MultiLineFlag = last > first ? 1 : 0;
  if (!MultiLineFlag) CurrentTextFrame = frame;
  ShowBlockFrame();
}

void WriteCurrentLine(int16_t line, TTextLineRec& record) {
  // A line number outside 1 .. kMaxTextLines writes nothing, and the caller is not told.
  if (line < 1 || line > kMaxTextLines) return;
  SanitizeTextLine(record);
  const std::string name = SignPath();
  if (GetFileSize(name) < kSignHeaderSize) WriteDrawingHeader(SignHeader, 0);
  TFileVar f;
  Assign(f, name);
  Reset(f, 1, 2);
  if (!f.IsOpen()) return;
  const int32_t at = kSignHeaderSize + kTextSlotSize * (line - 1);
  const int32_t size = FileSize(f);
  uint32_t put = 0;
  if (size < at) {
    // Slots the file does not reach yet are cleared.
    const std::vector<uint8_t> gap(size_t(at - size), 0);
    Seek(f, size);
    BlockWrL(f, gap.data(), uint32_t(gap.size()), put);
  }
  Seek(f, at);
  BlockWrL(f, &record, kTextLineSize, put);
  // Uses the size before writing. A slot already complete in the file keeps its frame record; a
  // new or cut-off one gets a cleared record right behind the line.
  if (size < at + kTextSlotSize) {
    TTextFrameRec cleared;
    ClearTextLineExtra(cleared);
    BlockWrL(f, &cleared, sizeof cleared, put);
  }
  Close(f);
}

void DrawTextLines(int16_t first, int16_t last, int16_t colour) {
  if (last < first) return;
  // Draws what the file holds, so changed lines must be written before this call.
  const SignLines lines;
  for (int16_t i = std::max<int16_t>(first, 1); i <= last; ++i) {
    TTextLineRec l = lines.Line(i);
    if (l.Text[0] == 0) continue;
    TTextFrameRec frame;
    TextLineFrame(SignHeader, l, frame, false, 0, 0);
    SetColorMode(kCopyMode, colour);
    TextLineToElements(SignHeader, l, frame, 0);
  }
}

void EraseBlockFrame() {
  if (!FrameShown) return;
  XorShownFrame();
  FrameShown = 0;
}

void ShowBlockFrame() {
  // Drawing a shown frame again would erase it, so a changed frame needs EraseBlockFrame first.
  if (FrameShown) return;
  ShownFrame = CurrentTextFrame;
  ShownBox = BlockBox;
  ShownMulti = MultiLineFlag;
  XorShownFrame();
  FrameShown = 1;
}

void ShowPositionMarker() {
  ErasePositionMarker();
  ShownMarker = {CurrentTextLine.X, CurrentTextLine.Y};
  XorMarker(ShownMarker);
  MarkerShown = 1;
}

void ErasePositionMarker() {
  if (!MarkerShown) return;
  XorMarker(ShownMarker);
  MarkerShown = 0;
}

// Erases the previous caret itself, so it can be called after each cursor move.
void ShowCaret(int16_t cursor) {
  EraseCaret();
  CaretEnds(cursor, ShownCaret);
  XorCaret(ShownCaret);
  CaretShown = 1;
}

void EraseCaret() {
  if (!CaretShown) return;
  XorCaret(ShownCaret);
  CaretShown = 0;
}

void EraseAllPreviewMarks() {
  EraseCaret();
  ErasePositionMarker();
  EraseBlockFrame();
}

void HidePreviewMarks() { FrameShown = MarkerShown = CaretShown = 0; }

}  // namespace zarn
