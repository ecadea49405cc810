#include "signs/editor/pending_sign_editor.h"

#include <cmath>

#include "fonts/text_layout.h"
#include "fonts/text_line_file.h"
#include "platform/canvas.h"

namespace zarn {

uint8_t BlockMode = 1;

void NextLinePosition(const TTextLineRec& previous, const TTextLineRec& next, float& x, float& y) {
  float h = next.Height;
  if (previous.Height > h) h += 0.3f * (previous.Height - h);
  x = previous.X;
  const float s = next.LineSpacing;
  y = s >= 0 ? previous.Y - h * s / 10.0f : previous.Y - h + s;
  if (previous.Angle != 0.0f) {
    const double a = double(previous.Angle) * 3.14159265358979323846 / 180.0;
    const double dx = x - previous.X, dy = y - previous.Y;
    x = float(previous.X + dx * std::cos(a) - dy * std::sin(a));
    y = float(previous.Y + dx * std::sin(a) + dy * std::cos(a));
  }
}

void FindTextBlock(int16_t line, uint8_t, int16_t& first, int16_t& last) { first = last = line; }

void ApplyLineProperty(int16_t line, const TTextLineRec& templateLine, int16_t) {
  TTextLineRec copy = templateLine;
  WriteCurrentLine(line, copy);
  LoadTextLine(line, CurrentTextLine);
}

void DrawBlockFrame(int16_t line) {
  LoadSignHeader();
  TTextLineRec l;
  LoadTextLine(line, l);
  TextLineFrame(SignHeader, l, CurrentTextFrame, false, platform::kRop2CopyPen, 0);
}

void WriteCurrentLine(int16_t line, TTextLineRec& record) {
  SanitizeTextLine(record);
  TTextFrameRec frame{};
  StoreTextLine(line, record, frame);
}

void ShowLineOrCreate() {
  LoadSignHeader();
  if (CurrentTextLineNumber <= SignHeader.LineCount) {
    LoadTextLine(CurrentTextLineNumber, CurrentTextLine);
    return;
  }
  CurrentTextLineNumber = int16_t(SignHeader.LineCount + 1);
  TTextLineRec next = CurrentTextLine;
  NextLinePosition(CurrentTextLine, next, next.X, next.Y);
  SetTextLineText(next, "");
  CurrentTextLine = next;
  WriteCurrentLine(CurrentTextLineNumber, CurrentTextLine);
}

void ShowLineProperties() {}

}  // namespace zarn
