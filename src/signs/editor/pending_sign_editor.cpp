// Least forms of the sign editor's neighbouring routines (see
// pending_sign_editor.h): the block rule and the line writer in the form the
// typing needs, the XOR marks as shown flags only, and the dialogs as the
// "not available" note.
#include "signs/editor/pending_sign_editor.h"

#include <cmath>
#include <cstring>

#include "fonts/text_line_file.h"
#include "foundation/checked_files.h"
#include "foundation/folders.h"
#include "shell/pending_commands.h"

namespace zarn {

uint8_t BlockMode = 1;
uint8_t MultiLineFlag = 1;
TBoxRec BlockBox{};
uint8_t FrameShown = 0, MarkerShown = 0, CaretShown = 0;

void NextLinePosition(const TTextLineRec& prev, const TTextLineRec& next, float& x, float& y) {
  float h = next.Height;
  if (prev.Height > h) h += 0.3f * (prev.Height - h);
  x = prev.X;
  y = next.LineSpacing >= 0 ? prev.Y - h * next.LineSpacing / 10.0f : prev.Y - h + next.LineSpacing;
  if (prev.Angle != 0) {
    const double a = prev.Angle * M_PI / 180.0;
    const double dx = x - prev.X, dy = y - prev.Y;
    x = float(prev.X + dx * std::cos(a) - dy * std::sin(a));
    y = float(prev.Y + dx * std::sin(a) + dy * std::cos(a));
  }
}

bool SameTextBlock(const TTextLineRec& a, const TTextLineRec& b) {
  if (a.ArcRadius != 0 || b.ArcRadius != 0 || a.Alignment != b.Alignment || a.ArcSide != b.ArcSide)
    return false;
  float x = 0, y = 0;
  NextLinePosition(a, b, x, y);
  return std::fabs(b.X - x) <= 0.002f && std::fabs(b.Y - y) <= 0.002f;
}

void FindTextBlock(int16_t line, uint8_t blockFlag, int16_t& first, int16_t& last) {
  first = last = line;
  if (blockFlag == 0) return;
  LoadSignHeader();
  TTextLineRec a, b;
  while (first > 1) {
    LoadTextLine(int16_t(first - 1), a);
    LoadTextLine(first, b);
    if (!SameTextBlock(a, b)) break;
    --first;
  }
  while (last < SignHeader.LineCount) {
    LoadTextLine(last, a);
    LoadTextLine(int16_t(last + 1), b);
    if (!SameTextBlock(a, b)) break;
    ++last;
  }
}

void ApplyLineProperty(int16_t line, const TTextLineRec& tmpl, int16_t) {
  TTextLineRec rec = tmpl;
  WriteCurrentLine(line, rec);
  LoadTextLine(line, CurrentTextLine);
}

void DrawBlockFrame(int16_t) { FrameShown = 1; }

void WriteCurrentLine(int16_t line, TTextLineRec& rec) {
  SanitizeTextLine(rec);
  const std::string name = WorkFolder + kTextLineFileName;
  TFileVar f;
  Assign(f, name);
  Reset(f, 1, 2);
  if (!f.IsOpen()) return;
  const int32_t at = kSignHeaderSize + kTextSlotSize * (int32_t(line) - 1);
  const int32_t size = FileSize(f);
  Seek(f, at);
  uint32_t put = 0;
  BlockWrL(f, &rec, kTextLineSize, put);
  if (size < at + kTextSlotSize) {
    TTextFrameRec frame{};
    BlockWrL(f, &frame, sizeof frame, put);
  }
  Close(f);
}

void DrawTextLines(int16_t, int16_t, int16_t) {}
void ShowPositionMarker() { MarkerShown = 1; }
void ErasePositionMarker() { MarkerShown = 0; }
void EraseBlockFrame() { FrameShown = 0; }
void ShowCaret(int16_t) { CaretShown = 1; }
void EraseCaret() { CaretShown = 0; }
void HidePreviewMarks() { FrameShown = MarkerShown = CaretShown = 0; }
void ShowLineProperties() {}
void PropertySpinner(int16_t) { CommandNotAvailable(); }
void ChooseLineFont() { CommandNotAvailable(); }
void ChooseLineCase() { CommandNotAvailable(); }
void ChooseLineAlignment() { CommandNotAvailable(); }
void ChooseLineDirection() { CommandNotAvailable(); }
void ChooseLineSpacing() { CommandNotAvailable(); }
void ArcWidthMenu() { CommandNotAvailable(); }

bool FitTextsDialog() {
  CommandNotAvailable();
  return false;
}

void TextLineSubMode(int16_t) { CommandNotAvailable(); }
void ClickInSignEditor() { CommandNotAvailable(); }
void PositionCommand(uint8_t) { CommandNotAvailable(); }
void PlaceTextAtContour() { CommandNotAvailable(); }
int16_t FindTextLineAt(const std::string&, int16_t, float, float) { return 0; }

}  // namespace zarn
