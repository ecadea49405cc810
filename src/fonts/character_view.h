// The pieces of the font editor that its commands share: the character
// chooser (a panel across the top of the screen with a cell for every code
// 32 to 255 and a live preview of the glyph), the drawing of the character
// file with the direction of every stroke, and the extents of the character
// file, which give a stored character its advance width. All three read the
// element records of one glyph in font units.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fonts/font_editor.h"
#include "foundation/element_records.h"
#include "geometry/arc_points.h"

namespace zarn {

// The chooser panel: x 0 to 705, y 0 to 66, text cells of 8 x 16 pixels.
inline constexpr int16_t kChooserRight = 705;
inline constexpr int16_t kChooserPreviewLeft = 616;
inline constexpr int16_t kChooserBottom = 66;

// The text cell (column, row) of a character code 32 to 255 in the chooser.
void ChooserCell(int32_t code, int16_t& column, int16_t& row);
// The code a key moves the chooser to from `code`: a character key (32 and
// above) its own code; the extended keys by their scan codes (Home, End,
// Left, Right, Up, PgUp, Down, PgDn). Other keys leave the code.
int32_t ChooserKeyStep(int32_t code, uint8_t key, bool extended);
// The label of a code in the chooser and the shift list: the code as three
// digits, two blanks, and "'c'" with four blanks ("'SPACE'" for 32).
std::string CharacterLabel(int32_t code);

// Mode 1 offers the characters of the current font that have glyph data;
// mode 2 the characters of a loaded ZEI file. The chosen code (32 to 255)
// comes back in code, 0 when the user cancelled. The screen band is
// restored in both cases.
void ChooseCharacter(uint8_t mode, const TFontEditState& state, uint16_t& code);

// Draws an element file of a glyph in the current view; with `arrows` the
// contour starts and the direction of every stroke are marked. Files
// shorter than one record draw nothing.
void DrawCharacterFile(const std::string& fileName, int32_t rasterMode, int16_t colour,
                       bool arrows);

// The extents of VekAR3.TMP; an empty or missing file gives the box from
// (900, 900) to (-900, -900).
void CharacterExtents(TBoxRec& box);
// The same for any list of records, for the tests and the other commands.
TBoxRec RecordExtents(const std::vector<TElementRec>& records);

// A spline run: an op-17 record opens it with a handle (the curve leaves
// the pen towards it), op-18 points lie on the curve, and a second op-17
// record closes it with a handle towards which the curve ends at its last
// op-18 point. Each span between neighbouring points is a cubic in the chord
// length whose tangents are Akima means of the chord directions; a span is
// given out as soon as the points it depends on are known. A run that closes
// with one op-18 point gives the one span from the pen to it; one without
// op-18 points gives nothing. Nothing reads outside the points held.
class SplineRun {
 public:
  using Emit = std::function<void(float x, float y)>;
  bool IsOpen() const { return open_; }
  // Opens at the pen with the opening handle.
  void Start(PointXY pen, PointXY handle);
  // An op-18 point; spans become due as the window fills.
  void Add(PointXY point, int32_t pieces, const Emit& emit);
  // The closing handle: the remaining spans; the run is closed.
  void Close(PointXY handle, int32_t pieces, const Emit& emit);
  // The run ends without its closing record (no more spans).
  void Abandon() { open_ = false; }
  // The last point on the curve (the pen before the first op-18 point).
  PointXY Last() const { return points_.empty() ? PointXY{} : points_.back(); }

 private:
  PointXY Direction(size_t from) const;  // unit chord from points_[from]
  PointXY Tangent(size_t i, bool closed) const;
  void EmitSpan(size_t k, bool closed, int32_t pieces, const Emit& emit) const;
  std::vector<PointXY> points_;  // the phantom point, the pen, the op-18 points
  PointXY handle_;               // the closing handle once closed
  size_t emitted_ = 1;           // spans 1 .. emitted_ - 1 are out
  bool open_ = false;
};

}  // namespace zarn
