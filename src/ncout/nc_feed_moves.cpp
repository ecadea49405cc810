/*
 * Writes the opening rapids, the first tool call and the feed moves of an NC program from the
 * writer state it is handed. NcLastPos ties the functions together: the start lines can set it,
 * move words are formed against it, and path length is measured from it. AddPathLength therefore
 * has to run before NcLastPos moves on to the same point. CheckToolLife compares the summed length
 * with the limit and, once it is reached, raises the tool number and records where the change
 * takes place.
 */
#include "ncout/nc_feed_moves.h"

#include <cmath>

#include "foundation/drawing_device.h"
#include "foundation/texts.h"
#include "ncout/nc_motion.h"
#include "ncout/nc_move_words.h"
#include "ncout/nc_numbers.h"
#include "ncout/nc_output.h"
#include "ncout/nc_tool_words.h"
#include "platform/canvas.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr float kParkNotSet = -9999.0f;
constexpr size_t kMostMoveWords = 80;
constexpr int16_t kTextSisterTool = 3213;
constexpr int16_t kSisterToolTextColour = 12;
constexpr int16_t kSisterToolBoxColour = 261;
constexpr int16_t kSisterToolMarker = 6;
constexpr int16_t kSisterToolMarkerColour = 14;
constexpr int16_t kPathColour = 13;

void ClearanceLine(TNcWriterState& nc) {
  NcLineWrite(nc, "G0 Z" + NcNumberFormat(nc, nc.NcSetup.ClearanceZ));
}

// The incremental words of the lathe with its C axis: W along the axis, H
// the turn, U the depth; each axis only when it moves.
std::string LatheIncrementWords(TNcWriterState& nc, const TElementRec& point) {
  TElementRec& last = nc.NcLastPos;
  float dx = point.X - last.X;
  float dy = point.Y - last.Y;
  float dz = point.Z - last.Z;
  // Each difference is rounded before it is tested and added, so the last position advances by the
  // step that is written. What rounding leaves over stays in the next difference instead of adding
  // up along the path.
  RoundToGrid(nc, dx);
  RoundToGrid(nc, dy);
  RoundToGrid(nc, dz);
  std::string words;
  if (dx != 0) {
    last.X = last.X + dx;
    words += " W" + NcNumberFormat(nc, dx);
  }
  if (dy != 0) {
    last.Y = last.Y + dy;
    // Y is the unrolled circumference: with 2 degrees per mm a step of 1.5 mm becomes an H value
    // of -3.
    words += " H" + NcNumberFormat(nc, -nc.NcDegPerMm * dy);
  }
  if (dz != 0) {
    last.Z = last.Z + dz;
    // The sign turns round for depth: a Z step of -2 is written as a U value of 2.
    words += " U" + NcNumberFormat(nc, -dz);
  }
  return words;
}

}  // namespace

void StartPositionLines(TNcWriterState& nc, int kind) {
  const TExternalSetupRec& s = nc.NcSetup;
  if (kind == 1) ClearanceLine(nc);
  // Both coordinates have to lie above -9999; if just one is unset, the path's first move is used.
  if (s.ParkPosX > kParkNotSet && s.ParkPosY > kParkNotSet) {
    NcLineWrite(nc, "G0 X" + NcNumberFormat(nc, s.ParkPosX) + " Y" +
                        NcNumberFormat(nc, s.ParkPosY));
  } else {
    const float x = nc.NcFirstMove.X;
    const float y = nc.NcFirstMove.Y;
    NcLineWrite(nc, "G0 X" + NcNumberFormat(nc, x) + " Y" + NcNumberFormat(nc, y));
    // The line is given the unrounded values, while the last position takes the rounded ones, so
    // later differences start on the grid. Z of the last position is left alone.
    float rx = x, ry = y;
    RoundToGrid(nc, rx);
    RoundToGrid(nc, ry);
    nc.NcLastPos.X = rx;
    nc.NcLastPos.Y = ry;
  }
  if (kind == 2) ClearanceLine(nc);
}

void StartPositionLine(TNcWriterState& nc) { StartPositionLines(nc, 0); }

void FirstToolLine(TNcWriterState& nc, const std::string& a, const std::string& b) {
  nc.NcToolCallNumber = nc.NcFirstToolNumber;
  nc.NcSpindleOut = nc.NcFirstSpindle;
  // Built in a statement of its own, the tool word is certain to come before the spindle word;
  // within one concatenation C++ leaves the order of the two calls open.
  const std::string tool = ToolWord(nc);
  NcLineWrite(nc, tool + a + SpindleWord(nc) + b);
  nc.NcToolCallWritten = true;
}

void FeedMoveToPoint(TNcWriterState& nc, const TElementRec& point, const TElementRec& anglePoint,
                     float feed) {
  std::string& words = nc.NcMoveWordsBuffer;
  words.clear();
  if (nc.NcLatheCylinder) {
    words = LatheIncrementWords(nc, point);
  } else if (nc.NcDialect == 39 || nc.NcDialect == 108) {
    AppendMoveWords(nc, point, words);
    words += AngleWords(nc, anglePoint);
  } else if (nc.NcDialect == 100) {
    // This lathe moves in its plane only.
    TElementRec inPlane = point;
    // With Z equal to the last Z the point has no depth difference left.
    inPlane.Z = nc.NcLastPos.Z;
    AppendMoveWords(nc, inPlane, words);
  } else {
    AppendMoveWords(nc, point, words);
  }
  if (words.size() > kMostMoveWords) words.resize(kMostMoveWords);
  WriteFeedMoveWords(nc, words, feed);
}

void AddPathLength(TNcWriterState& nc, const TElementRec& point) {
  // Z does not count, so a straight plunge adds nothing to the tool's path.
  const double dx = double(point.X) - nc.NcLastPos.X;
  const double dy = double(point.Y) - nc.NcLastPos.Y;
  nc.NcPathLength += std::sqrt(dx * dx + dy * dy);
}

void CheckToolLife(TNcWriterState& nc) {
  // The negated comparison also returns when either value is not a number. The switched flag
  // allows one change until it is reset elsewhere.
  if (nc.NcToolLifeSwitched || !(nc.NcPathLength >= nc.NcToolLifeLimit) ||
      nc.NcSetup.ReplacementToolStep <= 0)
    return;
  nc.NcToolLifeSwitched = true;
  nc.NcPendingMove = nc.NcLastPos;
  nc.NcPlungeDepth = nc.NcLastPos.Z;
  // The sister tool is found by a fixed offset: tool 3 with a step of 20 becomes tool 23.
  nc.NcToolNumber += nc.NcSetup.ReplacementToolStep;

  std::string number = std::to_string(nc.NcToolNumber);
  if (number.size() < 4) number.insert(0, 4 - number.size(), ' ');
  WriteTextCellPlain(0, 0, GetText(kTextSisterTool, -30) + number, kSisterToolTextColour,
                     kSisterToolBoxColour);
  const float x = nc.NcPendingMove.X;
  const float y = nc.NcPendingMove.Y;
  SetColorMode(platform::kRop2CopyPen, kSisterToolMarkerColour);
  DrawMarker(kSisterToolMarker, x, y);
  // Path colour and drawing position are set again after the marker, so the drawn path goes on
  // from the change point.
  SetColorMode(platform::kRop2CopyPen, kPathColour);
  MoveToWorld(x, y);
}

}  // namespace zarn
