/*
 * Turns a pending move into program lines: a retract to the clearance height, a rapid positioning
 * and a feed down to the cutting depth. WriteApproach drives this; WritePositioning picks the
 * order of lines by dialect, and WriteRetract records the height in both NcLastPos and
 * NcPendingMove, where the plunge then starts. After a 3D cut with no move pending, the
 * positioning is skipped and the feed starts from NcLastPos. WriteRotaryIndex is called separately
 * and first cancels, in some dialects, a compensation that the positioning switched on.
 */
#include "ncout/nc_approach.h"

#include <string>

#include "ncout/nc_coolant_lines.h"
#include "ncout/nc_feed_moves.h"
#include "ncout/nc_motion.h"
#include "ncout/nc_move_words.h"
#include "ncout/nc_numbers.h"
#include "ncout/nc_output.h"
#include "ncout/nc_tool_words.h"

namespace zarn {

namespace {

constexpr size_t kMostAxisWord = 40;

std::string Fmt(const TNcWriterState& nc, float v) { return NcNumberFormat(nc, v); }

void Rapid(TNcWriterState& nc, const std::string& words) { WriteToolChange(nc, words); }

std::string PendingWords(TNcWriterState& nc) { return MoveWords(nc, nc.NcPendingMove); }

// Positioning with the compensation code of the side before the words.
void RapidWithSide(TNcWriterState& nc, uint8_t side) {
  if (side == 2 || side == 3) {
    Rapid(nc, (side == 2 ? " G41" : " G42") + PendingWords(nc));
    // Remembered so that WriteRotaryIndex can write G40 before the rotary axis turns.
    nc.NcCompActive = true;
  } else {
    Rapid(nc, PendingWords(nc));
  }
}

void WritePositioning(TNcWriterState& nc) {
  switch (nc.NcDialect) {
    case 5:
      WriteRetract(nc);
      RapidWithSide(nc, nc.NcCompSide);
      break;
    case 12:
      // This dialect goes by the request flag instead of the side, so it gets G41 or no code, but
      // not G42.
      WriteRetract(nc);
      RapidWithSide(nc, nc.NcCompRequested ? 2 : 0);
      break;
    case 39:
    case 108: {
      WriteRetract(nc);
      // Built in a statement of its own, because the two calls inside one sum could run in either
      // order.
      std::string words = PendingWords(nc);
      Rapid(nc, words + AngleWords(nc, nc.NcPrevMove));
      break;
    }
    case 81:
      WriteRetract(nc);
      Rapid(nc, PendingWords(nc));
      if (nc.NcCompSide == 2 || nc.NcCompSide == 3) {
        NcLineWrite(nc, nc.NcCompSide == 2 ? " G41" : " G42");
        nc.NcCompActive = true;
      }
      break;
    case 100: {
      // The lathe positions in its plane (Y carries the depth), then
      // plunges with the plunge feed.
      nc.NcLastPos.Z = nc.NcLastPos.Y;
      WriteRetract(nc);
      const float y = nc.NcPendingMove.Y;
      nc.NcPendingMove.Y = -nc.NcPendingMove.Z;
      if (nc.NcPendingMove.X != nc.NcLastPos.X || nc.NcPendingMove.Y != nc.NcLastPos.Y)
        Rapid(nc, PendingWords(nc));
      nc.NcPendingMove.Y = y;
      WriteFeedMove(nc, PendingWords(nc), nc.NcPlungeFeed);
      break;
    }
    case 102:
      if (nc.NcToolCallNumber == nc.NcToolNumber) {
        WriteRetract(nc);
        Rapid(nc, PendingWords(nc));
      } else {
        // Here the tool first travels at its old depth and retracts afterwards, the reverse of the
        // other dialects.
        TElementRec level = nc.NcPendingMove;
        level.Z = nc.NcLastPos.Z;
        Rapid(nc, MoveWords(nc, level));
        WriteRetract(nc);
      }
      break;
    default:
      WriteRetract(nc);
      Rapid(nc, PendingWords(nc));
      break;
  }
}

}  // namespace

void WriteRetract(TNcWriterState& nc) {
  const float h = nc.NcClearance;
  // Z counts downwards, so a clearance of 5 is kept as -5 although most dialects print 5. A new
  // clearance value makes the test fail and brings a new retract.
  if (nc.NcLastPos.Z != -h) {
    switch (nc.NcDialect) {
      case 11: Rapid(nc, " Y" + Fmt(nc, h)); break;
      case 25:
      case 81:
      case 113:
        Rapid(nc, " Z" + Fmt(nc, -h));
        if (nc.NcHeadDown) {
          NcLineWrite(nc, "M22");
          nc.NcHeadDown = false;
        }
        break;
      case 31:
      case 45:
      case 80: Rapid(nc, " Z" + Fmt(nc, -h)); break;
      case 32: Rapid(nc, (nc.NcLatheCylinder ? " X" : " Z") + Fmt(nc, h)); break;
      // Nothing is written for these two, yet the position below still counts as retracted.
      case 38:
      case 93: break;
      case 39:
      case 108: Rapid(nc, " Z" + Fmt(nc, h) + AngleWords(nc, nc.NcPrevMove)); break;
      case 44: Rapid(nc, "Z " + Fmt(nc, h)); break;
      case 74: Rapid(nc, " X" + Fmt(nc, h)); break;
      case 87: Rapid(nc, " Z" + Fmt(nc, h) + ToolOffsetWord(nc.NcToolCallNumber)); break;
      case 100:
        Rapid(nc, " Z" + Fmt(nc, h));
        nc.NcLastPos.Y = h;
        break;
      // The height is added to the rotary diameter: clearance 5 and diameter 40 give an X of 45.
      case 102: Rapid(nc, " X" + Fmt(nc, h + nc.NcSetup.RotaryDiameter)); break;
      case 107:
      case 111:
      case 117: NcLineWrite(nc, "S0"); break;
      default: Rapid(nc, " Z" + Fmt(nc, h)); break;
    }
    nc.NcLastPos.Z = -h;
  }
  // Set even when no line was needed, since WriteApproach compares the depth with this Z.
  nc.NcPendingMove.Z = -h;
}

void WriteApproach(TNcWriterState& nc, float x) {
  if (!nc.NcRapidPending && !nc.NcIn3DSequence) return;
  if (nc.NcRapidPending)
    WritePositioning(nc);
  else
    nc.NcPendingMove = nc.NcLastPos;  // the plunge starts where the 3D cut ended

  // With clearance 5 a depth of 0 is below -5 and is fed to; a depth of -5 needs no plunge. After
  // a 3D cut the feed move is made whatever the depth.
  if (x > nc.NcPendingMove.Z || nc.NcIn3DSequence) {
    const int32_t d = nc.NcDialect;
    if (d == 25 || d == 113 || d == 81) {
      // Forgetting the last feed makes the next nonzero feed differ from it, so its word is
      // written again.
      nc.NcLastFeedOut = 0;
      if (!nc.NcHeadDown && (d == 81 || nc.NcToolNumber <= 1000)) {
        NcLineWrite(nc, "M12");
        nc.NcHeadDown = true;
      }
    }
    nc.NcPendingMove.Z = x;
    AddPathLength(nc, nc.NcPendingMove);
    // Below the depth offset the plunge feed applies; at or above it the XY feed does.
    if (x > nc.NcDepthOffset) {
      nc.NcFeedKind = 1;
      FeedMoveToPoint(nc, nc.NcPendingMove, nc.NcPrevMove, nc.NcPlungeFeed);
    } else {
      nc.NcFeedKind = 0;
      FeedMoveToPoint(nc, nc.NcPendingMove, nc.NcPrevMove, nc.NcFeedXY);
    }
    CheckToolLife(nc);
  }
  // With both flags cleared, further calls return at once until another move or 3D cut sets one.
  nc.NcRapidPending = false;
  nc.NcIn3DSequence = false;
  nc.NcZBase = nc.NcDepthOffset;
}

void WriteRotaryIndex(TNcWriterState& nc, const TElementRec& record) {
  if (!nc.NcCylinderMode) {
    std::string a;
    switch (nc.NcRotaryAxisLetter) {
      case 1: a = " A"; break;
      case 2: a = " B"; break;
      case 3: a = " C"; break;
      default: break;
    }
    if (!a.empty()) a = (a + Fmt(nc, record.X)).substr(0, kMostAxisWord);
    switch (nc.NcDialect) {
      case 1:
      case 42: NcLineWrite(nc, "G00" + a); break;
      case 4: NcLineWrite(nc, "R" + a); break;
      case 5:
      case 81:
        if (nc.NcCompActive) {
          NcLineWrite(nc, "G40");
          nc.NcCompActive = false;
        }
        NcLineWrite(nc, "G0" + a);
        break;
      case 9: NcLineWrite(nc, "FASTABS" + a); break;
      case 12:
        // CoolantWord clears NcToolCallWritten, so this line is not repeated at the next index.
        if (nc.NcToolCallWritten) NcLineWrite(nc, CoolantWord(nc));
        if (nc.NcCompActive) {
          NcLineWrite(nc, "G0 G40" + a);
          nc.NcCompActive = false;
        } else {
          NcLineWrite(nc, "G0" + a);
        }
        break;
      case 22:
      case 47:
      case 54: NcLineWrite(nc, "L" + a + " R FMAX M"); break;
      case 69:
      case 93:
      case 105:
      case 114: NcLineWrite(nc, "L" + a + " F MAX"); break;
      case 70:
      case 71: NcLineWrite(nc, "L" + a + " F5000"); break;
      case 106:
        CoolantOffLine(nc);
        NcLineWrite(nc, "FASTABS" + a);
        break;
      default: NcLineWrite(nc, "G0" + a); break;
    }
  }
  // Outside the cylinder test on purpose of order: the offset is taken over in cylinder mode too,
  // where no rotary line is written.
  if (nc.NcDialect == 55 && nc.NcSetup.SkipRotaryOffsetLine == 1) nc.NcLineYOffset = record.Y;
}

}  // namespace zarn
