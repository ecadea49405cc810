// A text line becomes vectors in three steps: MeasureTextLine finds its
// width and applies the frame type, TextLineFrame computes its frame (a box,
// or two arcs for text on an arc), and TextLineToElements lays the
// characters out along that frame and renders each glyph of the line's font
// into an element file.
//
// Bytes below 32 in a text are control codes: 4 vertical shear, 15 extra
// slant, 19 wide spacing, 24 large, 25 small, 26 and 27 half steps right
// and left, 29 wide, 30 raised, 31 lowered. Each toggles its state.
#pragma once

#include <cstdint>

#include "fonts/text_records.h"

namespace zarn {

// Set by the sign editor while its text-line editing shows the plate: text
// frames are drawn then, and texts too small or outside the view skipped.
extern uint8_t TextFrameDisplay;

// The scratch files of mirrored writing.
inline constexpr const char* kMirrorScratchFile = "VekAR4.TMP";

// height := Height; the width of the text by the layout's rules, at least
// 0.01; adjusts WidthFactor (frame types "B", "T") or FrameWidth ("V").
void MeasureTextLine(const TDrawingHeaderRec& header, TTextLineRec& line, float& height,
                     float& width);
// The frame of the line into `frame` (and the frame type's change of the
// line); with draw set the frame held before and the new one are drawn.
void TextLineFrame(const TDrawingHeaderRec& header, TTextLineRec& line, TTextFrameRec& frame,
                   bool draw, int32_t rop, int16_t colour);
// Lays the line out into the element file under the handle (0: only
// drawn). The line is unchanged afterwards. With a negative width factor
// every subpath reaches the file reversed, so mirrored outlines keep their
// direction of travel.
void TextLineToElements(const TDrawingHeaderRec& header, TTextLineRec& line,
                        const TTextFrameRec& frame, int16_t handle);
// The layout itself, writing straight to the handle.
void LayoutTextLine(const TDrawingHeaderRec& header, const TTextLineRec& line,
                    const TTextFrameRec& frame, int16_t handle);
// True when the box of the four corners lies entirely outside the view.
bool TextFrameOffScreen(const TTextFrameRec& frame);
// The frame on the screen, only while TextFrameDisplay is set.
void DrawTextFrame(const TTextFrameRec& frame, int32_t rop, int16_t colour);
// The frame's outline in the current colour and mode: the two arcs joined
// by lines, or the quadrilateral unless its first two corners coincide.
void DrawTextFrameOutline(const TTextFrameRec& frame);
// A screen arc from the start point (the centre lies at the start point
// minus radius * (cos start, sin start)).
void DrawFrameArc(float sweep, float startAngle, float radius, TFramePoint start);

}  // namespace zarn
