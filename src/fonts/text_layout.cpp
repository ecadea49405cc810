/*
 * Turns one text line into placed glyphs. Measuring and layout walk the text with the same
 * toggling state and the same skipping rules, so the width that shapes the frame is the width the
 * glyphs later fill; a change to one walk has to be made in the other. The frame carries the
 * result between them: its first corner and first arc are where the pen starts and how it travels.
 * Mirrored text takes a detour through a scratch file that is read back and reversed. Records pass
 * through the shared element buffer, which must be allocated before they do.
 */
#include "fonts/text_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "fonts/font_file.h"
#include "fonts/glyph_render.h"
#include "foundation/drawing_device.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "ui/world_view.h"

namespace zarn {

uint8_t TextFrameDisplay = 0;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
// A longer text is measured as if it were empty and is not laid out.
constexpr size_t kMaxTextLength = 100;

bool IsLayoutControl(uint8_t b) {
  switch (b) {
    case 4: case 15: case 19: case 24: case 25: case 26: case 27: case 29: case 30: case 31:
      return true;
    default:
      return false;
  }
}

// Case mode "G": lower case as small capitals.
uint8_t CaseConverted(uint8_t b, char caseMode, bool& smallCapital) {
  // Small letters move to their capitals, 'a' (97) to 65 and 132 to 142, and the flag tells
  // Advance to shrink them by the small percentage. A byte without a capital comes back unchanged
  // with the flag off.
  smallCapital = false;
  if (caseMode != 'G') return b;
  uint8_t upper = 0;
  if (b >= 'a' && b <= 'z') upper = uint8_t(b - 32);
  switch (b) {
    case 129: upper = 154; break;  // ü
    case 130: upper = 144; break;  // é
    case 132: upper = 142; break;  // ä
    case 134: upper = 143; break;  // å
    case 145: upper = 146; break;  // æ
    case 148: upper = 153; break;  // ö
    default: break;
  }
  if (upper == 0) return b;
  smallCapital = true;
  return upper;
}

// The next byte behind position i that is no layout control code; -1 when
// there is none.
int32_t KerningPartner(const std::string& text, size_t i) {
  // Control codes between two letters do not break a pair: in "A", 24, "V" the partner of A is V.
  for (size_t j = i + 1; j < text.size(); ++j)
    if (!IsLayoutControl(uint8_t(text[j]))) return uint8_t(text[j]);
  return -1;
}

// The states that the control codes toggle, shared by measuring and layout.
struct LayoutState {
  LayoutState(const TDrawingHeaderRec& h, const TTextLineRec& line, double baseWidthFactor)
      : header(h),
        lineHeight(line.Height),
        charSpacing(line.CharSpacing),
        slantAngle(line.SlantAngle),
        baseWidth(baseWidthFactor),
        size(line.Height / 10.0),
        spacing(line.CharSpacing),
        widthFactor(baseWidthFactor),
        slant(std::tan(line.SlantAngle * kDegree)),
        glyphScale(line.Height / 10.0) {}

  // A percentage change of the size and its undoing; a percentage of 0
  // would lose the size, so it leaves it alone.
  static double Grow(double v, double percent, bool on) {
    // Undoing divides instead of restoring a saved size, so large and small may overlap and end in
    // either order: at 150 percent a size of 2 becomes 3 and then 2 again.
    if (percent == 0.0) return v;
    return on ? v * percent / 100.0 : v / percent * 100.0;
  }

  // Applies a control code: the step along the text and the move of the
  // baseline that it makes.
  struct Move {
    double advance = 0.0;
    double shift = 0.0;
  };
  Move Control(uint8_t code) {
    double advance = 0.0;
    double shift = 0.0;
    // The new state after this code. The code indexes the array directly, so callers pass only
    // bytes that IsLayoutControl accepts, all below 32.
    const bool on = (toggles[code] = !toggles[code]);
    switch (code) {
      case 4:
        shear = on ? std::tan(header.ShearAngle * kDegree) : 0.0;
        break;
      case 15:
        slant = std::tan((slantAngle + (on ? header.ExtraSlant : 0.0f)) * kDegree);
        break;
      case 19:  // the spacing is scaled by the size here and again per character
        spacing = charSpacing * size * baseWidth * (on ? header.WidePercent / 100.0 : 1.0);
        break;
      case 24:
        size = Grow(size, header.LargePercent, on);
        break;
      case 25:
        size = Grow(size, header.SmallPercent, on);
        break;
      case 26:
        // A half step holds no state; the flag is reset so that the code acts alike each time.
        toggles[code] = false;
        // Uses the scale of the last character, or the line's own scale before the first one:
        // height 20 and width factor 1 give a step of 0.5 * 2 = 1.
        advance = 0.5 * glyphScale * widthFactor;
        break;
      case 27:
        toggles[code] = false;
        advance = -0.5 * glyphScale * widthFactor;
        break;
      case 29:
        widthFactor = baseWidth * (on ? header.WidePercent / 100.0 : 1.0);
        break;
      case 30:
        // Based on the line height, not the current size, so that the way back equals the way up
        // even if the size changed in between: height 20 at 50 percent moves +10, then -10.
        shift = (on ? 1.0 : -1.0) * lineHeight * header.RaisePercent / 100.0;
        break;
      case 31:
        shift = (on ? -1.0 : 1.0) * lineHeight * header.LowerPercent / 100.0;
        break;
      default:
        break;
    }
    return {advance, shift};
  }

  // The glyph scale of a character and its advance.
  double Advance(uint8_t ch, bool smallCapital) {
    // Sets the scale that Gap, the half steps and the glyph placement read afterwards, so it must
    // run first for each character.
    glyphScale = smallCapital ? size * header.SmallPercent / 100.0 : size;
    double w = CharAdvance(ch) * glyphScale * widthFactor;
    if (ch == ' ') w *= header.WordSpacing;
    return w;
  }

  double Gap(uint8_t ch, int32_t next) const {
    // Nothing follows the last character, so the width ends with its advance and has no trailing
    // spacing.
    if (next < 0) return 0.0;
    return (GetKerning(ch, uint8_t(next)) / 10.0 + spacing) * glyphScale * widthFactor;
  }

  const TDrawingHeaderRec& header;
  // The line's own values, down to baseWidth, stay fixed; the toggles derive the current values
  // below from them.
  double lineHeight;
  double charSpacing;
  float slantAngle;
  double baseWidth;
  double size;
  double spacing;
  double widthFactor;
  double slant;
  double shear = 0.0;
  double glyphScale;
  bool toggles[32] = {};
};

TFramePoint Point(double x, double y) { return TFramePoint{float(x), float(y)}; }

TFramePoint RotatedAbout(TFramePoint p, double cx, double cy, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double dx = p.X - cx;
  const double dy = p.Y - cy;
  return Point(cx + dx * c - dy * s, cy + dx * s + dy * c);
}

// The end of an arc that starts at p under the start angle.
TFramePoint ArcEnd(TFramePoint p, double radius, double start, double sweep) {
  // The centre is p minus the radius along the start angle. From (10, 0) with radius 10, start 0
  // and a sweep of a quarter turn the end is (0, 10).
  return Point(p.X - radius * (std::cos(start) - std::cos(start + sweep)),
               p.Y - radius * (std::sin(start) - std::sin(start + sweep)));
}

void WriteRecords(int16_t handle, const std::vector<TElementRec>& records) {
  for (size_t at = 0; at < records.size();) {
    const uint16_t n = uint16_t(std::min<size_t>(records.size() - at, kElementBlock));
    // Overwrites the shared buffer, so a caller must have copied whatever it still needs from
    // there.
    std::copy_n(records.begin() + ptrdiff_t(at), n, ElementBuffer);
    uint16_t written = 0;
    WriteElementRecords(handle, n, written);
    at += n;
  }
}

// Copies the mirrored layout from the scratch file to the handle with the
// points of every subpath in reverse order.
void WriteSubpathsReversed(const std::string& scratch, int16_t handle) {
  int16_t in = 0;
  OpenElementFile(scratch, 1, in, 0);
  if (in == 0) return;
  std::vector<TElementRec> subpath;  // in the order read
  std::vector<TElementRec> block;
  std::vector<TElementRec> out;
  bool seenMove = false;
  auto flush = [&] {
    if (subpath.empty()) return;
    // Move A, draw B, draw C leaves as move C, draw B, draw A: the original move was stored as a
    // draw, and the point that now comes first becomes the move.
    out.assign(subpath.rbegin(), subpath.rend());
    out.front().Op = kOpMove;
    WriteRecords(handle, out);
    subpath.clear();
  };
  for (uint16_t got = 0;;) {
    ReadElementRecords(in, kElementBlock, got);
    // The records are copied out because flush writes through the same buffer in the middle of
    // this loop.
    block.assign(ElementBuffer, ElementBuffer + got);
    for (const TElementRec& r : block) {
      if (r.Op == kOpDraw || r.Op == kOpDraw3D) {
        subpath.push_back(TElementRec{r.Op, r.X, r.Y, 0.0f});
      } else if (r.Op == kOpMove) {
        if (seenMove) flush();
        seenMove = true;
        subpath.push_back(TElementRec{kOpDraw, r.X, r.Y, 0.0f});
      }
    }
    // A block that is not full is the last one of the file.
    if (got < kElementBlock) break;
  }
  // No move follows the last subpath, so it is written here.
  flush();
  CloseFile(in);
}

}  // namespace

std::string TextLineText(const TTextLineRec& line) { return HeaderString(line.Text, sizeof line.Text); }
void SetTextLineText(TTextLineRec& line, const std::string& text) {
  SetHeaderString(line.Text, sizeof line.Text, text);
}
std::string TextLineFont(const TTextLineRec& line) {
  return HeaderString(line.FontFile, sizeof line.FontFile);
}
void SetTextLineFont(TTextLineRec& line, const std::string& font) {
  SetHeaderString(line.FontFile, sizeof line.FontFile, font);
}

void MeasureTextLine(const TDrawingHeaderRec& header, TTextLineRec& line, float& height,
                     float& width) {
  height = line.Height;
  // Type "B" is measured at factor 1, which makes the factor found below independent of the one
  // stored before.
  const double f = line.FrameType == 'B' ? 1.0 : line.WidthFactor;
  // A text longer than 100 characters has no width.
  const std::string text = line.Text[0] > kMaxTextLength ? std::string() : TextLineText(line);
  double w = 0.0;
  if (!text.empty()) {
    // The advances and kerning below are asked for without naming a font, so the line's font has
    // to be loaded first.
    LoadFontFile(TextLineFont(line));
    LayoutState st(header, line, f);
    for (size_t i = 0; i < text.size(); ++i) {
      const uint8_t b = uint8_t(text[i]);
      if (IsLayoutControl(b)) {
        w += st.Control(b).advance;
        continue;
      }
      bool smallCapital = false;
      const uint8_t ch = CaseConverted(b, line.CaseMode, smallCapital);
      // Other codes below 32 take no width here and draw nothing in LayoutTextLine.
      if (ch < 32) continue;
      w += st.Advance(ch, smallCapital);
      w += st.Gap(ch, KerningPartner(text, i));
    }
  }
  // Keeps the divisions below away from zero and gives an empty text a frame that is not quite
  // flat.
  if (std::fabs(w) < 0.01) w = 0.01;
  width = float(w);
  switch (line.FrameType) {
    case 'B':
      // Stretches or squeezes the text to the frame: a natural width of 50 in a frame of 100 gives
      // factor 2.
      line.WidthFactor = w > 0.0 ? float(line.FrameWidth / w) : 1.0f;
      width = line.FrameWidth;
      break;
    case 'T':
      // Only squeezes: a width of 120 at factor 1 in a frame of 100 gives about 0.83, while a
      // shorter text keeps its factor.
      if (w > line.FrameWidth) line.WidthFactor = float(line.FrameWidth * line.WidthFactor / w);
      width = line.FrameWidth;
      break;
    case 'V':
      line.FrameWidth = width;
      break;
    default:
      break;
  }
}

void TextLineFrame(const TDrawingHeaderRec& header, TTextLineRec& line, TTextFrameRec& frame,
                   bool draw, int32_t rop, int16_t colour) {
  if (draw) DrawTextFrame(frame, rop, colour);
  float hf = 0.0f;
  float wf = 0.0f;
  MeasureTextLine(header, line, hf, wf);
  const double H = hf;
  const double W = wf;
  const double A = line.Angle * kDegree;
  double s = std::fabs(line.ArcRadius);
  const bool onArc = line.ArcRadius != 0.0f;

  // The top two bits of the alignment choose the share of the height between the line's point and
  // the frame, the low six bits the horizontal side: 154 is 128 + 26, half the height and centred.
  double v = 0.0;
  if ((line.Alignment & 192) == 128) v = H / 2.0;
  if ((line.Alignment & 192) == 192) v = H;

  double cx = line.X;
  double cy = line.Y;
  // A negative radius makes X, Y the centre of the circle. With radius -50, angle 0, side P and an
  // offset of 5, cy goes to Y - 50 and then Y - 45 while s drops to 45, so the centre cy + s is Y
  // again.
  if (line.ArcRadius < 0.0f) {
    const double rho = line.ArcSide == 'P' ? double(line.ArcRadius) : s;
    cx = line.X - std::sin(A) * rho;
    cy = line.Y + std::cos(A) * rho;
    s -= v;
  }
  double c = v;
  // Straight text on side N is turned by half a circle below, so its offset has to run the other
  // way.
  if ((onArc && line.ArcSide == 'P') || (!onArc && line.ArcSide == 'N')) c = -c;
  cx += std::sin(A) * c;
  cy -= std::cos(A) * c;

  std::memset(&frame, 0, sizeof frame);
  TFramePoint* k = frame.Corners;
  const uint8_t horizontal = line.Alignment & 63;
  if (s == 0.0) {
    double left = cx;  // 12 and anything else: left
    if (horizontal == 18) left = cx - W;
    if (horizontal == 26) left = cx - W / 2.0;
    // The upper edge is shifted by the slant: 10 degrees at height 20 moves it by about 3.5.
    const double lean = std::tan(line.SlantAngle * kDegree) * H;
    k[0] = Point(left, cy);
    k[1] = Point(left + W, cy);
    k[2] = Point(left + W + lean, cy + H);
    k[3] = Point(left + lean, cy + H);
    if (A != 0.0 || line.ArcSide == 'N') {
      const double turn = A + (line.ArcSide == 'N' ? kPi : 0.0);
      for (int i = 0; i < 4; ++i) k[i] = RotatedAbout(k[i], cx, cy, turn);
    }
    frame.ArcFlag = 0;
    if (draw) DrawTextFrame(frame, rop, colour);
    return;
  }

  // The width is measured along radius s: 100 at radius 50 sweeps 2 radians.
  const double D = W / s;
  const bool sideN = line.ArcSide == 'N';
  // The direction from the centre to the line's point; at angle 0 that is straight down for side P
  // and straight up for side N.
  const double C = A + (sideN ? kPi / 2.0 : -kPi / 2.0);
  double start1 = C;
  double start2 = C;
  if (sideN) {
    // The second arc runs back, so it starts where the first one ends. Centred with a sweep of 2,
    // side N starts at C + 1 and returns from C - 1.
    if (horizontal == 18) start1 = C + D, start2 = C;
    else if (horizontal == 26) start1 = C + D / 2.0, start2 = C - D / 2.0;
    else start1 = C, start2 = C - D;
    frame.Radius1 = float(s);
    frame.Sweep1 = float(-D);
    frame.Radius2 = float(s + H);
    frame.Sweep2 = float(D);
  } else {
    if (horizontal == 18) start1 = C - D, start2 = C;
    else if (horizontal == 26) start1 = C - D / 2.0, start2 = C + D / 2.0;
    else start1 = C, start2 = C + D;
    frame.Radius1 = float(s + H);
    frame.Sweep1 = float(D);
    frame.Radius2 = float(s);
    frame.Sweep2 = float(-D);
  }
  frame.Start1 = float(start1);
  frame.Start2 = float(start2);
  const double r1 = frame.Radius1;
  if (sideN) {
    k[0] = Point(cx + s * (std::cos(start1) - std::cos(C)), cy + s * (std::sin(start1) - std::sin(C)));
  } else {
    // On side P the first corner lies on the outer arc, H farther from the centre than the line's
    // point.
    k[0] = Point(cx + H * std::cos(C) + (s + H) * (std::cos(start1) - std::cos(C)),
                 cy + H * std::sin(C) + (s + H) * (std::sin(start1) - std::sin(C)));
  }
  k[1] = ArcEnd(k[0], r1, start1, frame.Sweep1);
  // The step from the first arc to the second: outwards on side N, inwards on side P.
  const double out = sideN ? H : -H;
  k[2] = Point(k[1].X + out * std::cos(start2), k[1].Y + out * std::sin(start2));
  k[3] = ArcEnd(k[2], frame.Radius2, start2, frame.Sweep2);
  frame.ArcFlag = 1;
  if (draw) DrawTextFrame(frame, rop, colour);
}

void LayoutTextLine(const TDrawingHeaderRec& header, const TTextLineRec& line,
                    const TTextFrameRec& frame, int16_t handle) {
  // The frame width divides the sweep below, so a width of 0 ends here.
  if (line.Text[0] > kMaxTextLength || line.FrameWidth == 0.0f) return;
  const std::string text = TextLineText(line);
  if (text.empty()) return;
  LoadFontFile(TextLineFont(line));

  TGlyphPlacementRec pl{};
  pl.Handle = handle;
  pl.CentrePivot = frame.ArcFlag;
  pl.Draw = 1;
  const bool onArc = frame.ArcFlag != 0;
  const double direction = line.Angle * kDegree + (line.ArcSide == 'N' ? kPi : 0.0);
  const double dirX = std::cos(direction);
  const double dirY = std::sin(direction);
  // Radians for each unit of text width: a sweep of 2 over a width of 100 gives 0.02, so an
  // advance of 10 turns by 0.2.
  const double perMm = onArc ? frame.Sweep1 / line.FrameWidth : 0.0;
  double penX = frame.Corners[0].X;
  double penY = frame.Corners[0].Y;
  double arcPosition = 0.0;
  double radial = 0.0;
  LayoutState st(header, line, line.WidthFactor);

  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t b = uint8_t(text[i]);
    if (IsLayoutControl(b)) {
      const LayoutState::Move m = st.Control(b);
      if (onArc) {
        arcPosition += m.advance;
        radial += m.shift;
      } else {
        // The shift goes at right angles to the writing direction, so raised text stays raised on
        // a turned line.
        penX += m.advance * dirX - m.shift * dirY;
        penY += m.advance * dirY + m.shift * dirX;
      }
      continue;
    }
    bool smallCapital = false;
    const uint8_t ch = CaseConverted(b, line.CaseMode, smallCapital);
    if (ch < 32) continue;
    const double w = st.Advance(ch, smallCapital);
    pl.Character = ch;
    pl.Scale = float(st.glyphScale);
    pl.WidthFactor = float(st.widthFactor);
    pl.Slant = float(st.slant);
    pl.VerticalShear = float(st.shear);
    if (onArc) {
      // A glyph on an arc is turned to the tangent at the middle of its advance, and its origin is
      // then set back by half that advance along the tangent.
      const double e = frame.Start1 + (arcPosition + w / 2.0) * perMm;
      const double qx = frame.Corners[0].X + frame.Radius1 * (std::cos(e) - std::cos(frame.Start1));
      const double qy = frame.Corners[0].Y + frame.Radius1 * (std::sin(e) - std::sin(frame.Start1));
      const double ga = e + (line.ArcSide == 'N' ? -kPi / 2.0 : kPi / 2.0);
      pl.Angle = float(ga);
      pl.OriginX = float(qx - w / 2.0 * std::cos(ga) - radial * std::sin(ga));
      pl.OriginY = float(qy - w / 2.0 * std::sin(ga) + radial * std::cos(ga));
    } else {
      pl.Angle = float(direction);
      pl.OriginX = float(penX);
      pl.OriginY = float(penY);
    }
    RenderGlyph(pl);
    const double step = w + st.Gap(ch, KerningPartner(text, i));
    if (onArc) {
      arcPosition += step;
    } else {
      penX += step * dirX;
      penY += step * dirY;
    }
  }
}

void TextLineToElements(const TDrawingHeaderRec& header, TTextLineRec& line,
                        const TTextFrameRec& frame, int16_t handle) {
  const TTextLineRec saved = line;
  TTextFrameRec placed = frame;
  // Callers hold the shared buffer; one that does not gets it for the line.
  const bool ownsBuffer = ElementBuffer == nullptr;
  if (ownsBuffer) AllocRecordBuffer(1, 1);
  if (line.FrameType == 'T') {
    // The factor was already squeezed, so the frame can shrink to the text itself. Right-aligned
    // text 60 wide in a frame of 100 then starts 60 before its point instead of 100.
    line.FrameType = 'V';
    TextLineFrame(header, line, placed, false, 0, 0);
  }
  if (line.WidthFactor >= 0.0f || handle == 0) {
    LayoutTextLine(header, line, placed, handle);
  } else {
    const std::string scratch = WorkFolder + kMirrorScratchFile;
    int16_t h = 0;
    OpenElementFile(scratch, 2, h, 0);
    if (h != 0) {
      LayoutTextLine(header, line, placed, h);
      // The scratch file has to be closed before it is opened again for reading.
      CloseFile(h);
      WriteSubpathsReversed(scratch, handle);
    }
  }
  if (ownsBuffer) AllocRecordBuffer(1, 0);
  line = saved;
}

bool TextFrameOffScreen(const TTextFrameRec& frame) {
  float minX = frame.Corners[0].X, maxX = minX;
  float minY = frame.Corners[0].Y, maxY = minY;
  for (const TFramePoint& p : frame.Corners) {
    minX = std::min(minX, float(p.X));
    maxX = std::max(maxX, float(p.X));
    minY = std::min(minY, float(p.Y));
    maxY = std::max(maxY, float(p.Y));
  }
  return maxX < ViewLeft || minX > ViewRight || maxY < ViewBottom || minY > ViewTop;
}

void DrawTextFrame(const TTextFrameRec& frame, int32_t rop, int16_t colour) {
  if (!TextFrameDisplay) return;
  SetColorMode(rop, colour);
  DrawTextFrameOutline(frame);
}

void DrawTextFrameOutline(const TTextFrameRec& frame) {
  const TFramePoint* k = frame.Corners;
  if (frame.ArcFlag) {
    DrawFrameArc(frame.Sweep1, frame.Start1, frame.Radius1, k[0]);
    LineToWorld(k[2].X, k[2].Y);
    DrawFrameArc(frame.Sweep2, frame.Start2, frame.Radius2, k[2]);
    LineToWorld(k[0].X, k[0].Y);
    return;
  }
  if (k[0].X == k[1].X && k[0].Y == k[1].Y) return;
  MoveToWorld(k[0].X, k[0].Y);
  for (int i : {1, 2, 3, 0}) LineToWorld(k[i].X, k[i].Y);
}

void DrawFrameArc(float sweep, float startAngle, float radius, TFramePoint start) {
  const double cx = start.X - radius * std::cos(startAngle);
  const double cy = start.Y - radius * std::sin(startAngle);
  double steps = std::fabs(radius) * ScaleX / 30.0;
  // The upper limit is raised to the lower one if the settings cross, because clamp needs them in
  // order.
  steps = std::clamp(steps, double(ArcStepMin), double(std::max(ArcStepMin, ArcStepMax)));
  auto at = [&](double a) {
    LineToWorld(float(cx + radius * std::cos(a)), float(cy + radius * std::sin(a)));
  };
  MoveToWorld(start.X, start.Y);
  // Steps are counted per radian: 10 of them with a sweep of 1.5 give t = 15, so 14 inner points
  // 0.1 apart.
  const double t = std::fabs(sweep * steps);
  if (t > 2.0 && steps > 0.0) {
    const double step = (sweep < 0 ? -1.0 : 1.0) / steps;
    const int64_t inner = int64_t(std::nearbyint(t)) - 1;
    for (int64_t i = 1; i <= inner; ++i) at(startAngle + double(i) * step);
  } else {
    // A short arc gets its middle point and its end.
    at(startAngle + sweep / 2.0);
  }
  // The end is computed from the sweep itself, so rounding of the step count does not move it.
  at(double(startAngle) + sweep);
}

}  // namespace zarn
