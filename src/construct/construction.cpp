/*
 * Runs one drawing command: RunConstruction opens the layer file, finds the last contour from the
 * file's tail, and Dispatch sends the command code to one construction. Points come in through
 * RunPointInput, which returns a typed or snapped position. They go out through the append
 * functions, which add records at the end of the file and pull a point lying on the contour start
 * exactly onto it. All steps share one TConstructionState, so ContourStart and RecordCount must be
 * right before a record is appended, and LastPoint before a line is drawn from it.
 */
#include "construct/construction.h"

#include <algorithm>
#include <cmath>

#include "construct/arcs.h"
#include "construct/help_lines.h"
#include "construct/lines.h"
#include "construct/object_snap.h"
#include "construct/shapes.h"
#include "construct/slots.h"
#include "construct/splines.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/main_window.h"
#include "foundation/ram_file.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/number_fields.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

// The bits 0011 repeated, so set and clear pairs alternate along the line.
constexpr uint16_t kDottedLine = 0x3333;
constexpr uint32_t kBlinkMs = 250;
// The most records, counted from the end of the file, that are searched for the start of the last
// contour.
constexpr int32_t kTailBlock = 5000;
// The drawing option bit of the selection shown after a cut.
constexpr uint8_t kSelectionDrawBit = 64;

float Dist(const TProfilePointRec& a, const TProfilePointRec& b) {
  return float(std::hypot(double(a.X) - b.X, double(a.Y) - b.Y));
}

// Codes allowed on an empty layer.
bool AllowedOnEmptyLayer(int16_t c) {
  // Codes outside these sets, such as 103 (draw to a point) and 108 (close), build on an existing
  // last point, so RunConstruction answers them with an error text on an empty layer.
  if (c >= 92 && c <= 98) return true;
  if (c >= 100 && c <= 102) return true;
  if (c >= 104 && c <= 107) return true;
  if (c >= 109 && c <= 113) return true;
  if (c >= 118 && c <= 122) return true;
  if (c >= 230 && c <= 235) return true;
  switch (c) {
    case 115: case 124: case 131: case 132: case 135: case 136: case 227: case 228:
      return true;
    default:
      return false;
  }
}

TProfilePointRec PointOf(const TElementRec& r) { return MakeProfilePointRec(r.Op, r.X, r.Y); }

// Rebuilds LastPoint and the contour start from the file, as each command begins with a fresh
// state. An empty layer gives points with op 0, which later code reads as "no point yet".
void ReadContourState(TConstructionState& s) {
  s.RecordCount = FileSize(s.File);
  if (s.RecordCount <= 0) {
    s.RecordCount = 0;
    s.LastPoint = MakeProfilePointRec(0, 0, 0);
    s.ContourStart = s.LastPoint;
    s.ContourStartIndex = 0;
    return;
  }
  // With 12000 records the block starts at 7000; a last move found at tail[4200] then gives
  // ContourStartIndex 11200.
  const int32_t from = std::max<int32_t>(0, s.RecordCount - kTailBlock);
  const std::vector<TElementRec> tail = ReadTargetRecords(s, from);
  if (tail.empty()) return;
  s.LastPoint = PointOf(tail.back());
  // No move in the last block: a move at 0, 0 whose index lies at the block
  // start, so a later cut takes nothing outside the block.
  s.ContourStart = MakeProfilePointRec(kOpMove, 0, 0);
  s.ContourStartIndex = from;
  // Walks backwards so that the first move met is the one that opened the last contour.
  for (size_t i = tail.size(); i-- > 0;) {
    if (tail[i].Op == kOpMove) {
      s.ContourStart = PointOf(tail[i]);
      s.ContourStartIndex = from + int32_t(i);
      break;
    }
  }
  // A last record that is itself a move lies at distance 0 from the start, so the op test keeps a
  // contour that has only just begun from counting as closed.
  s.NewContour = s.LastPoint.Op != kOpMove && Dist(s.LastPoint, s.ContourStart) <= kClosingTolerance;
}

void WriteRecord(TConstructionState& s, const TElementRec& r) {
  if (!s.File.IsOpen()) ReopenTarget(s);
  if (!s.File.IsOpen()) return;
  // Reads leave the file position elsewhere, so each write seeks to the end first. RecordCount is
  // left to the caller.
  Seek(s.File, FileSize(s.File));
  uint8_t bytes[kElementRecSize];
  EncodeElementRec(r, bytes);
  uint32_t written = 0;
  BlockWrL(s.File, bytes, 1, written);
}

// The length is in records, not bytes, because the target is opened with kElementRecSize as its
// unit. RecordCount is not touched.
void TruncateTarget(TConstructionState& s, int32_t records) {
  if (!s.File.IsOpen()) return;
  Seek(s.File, std::max<int32_t>(0, records));
  Truncate(s.File);
}

// Only moves and draws reach the screen; records with other ops are passed over without moving the
// pen.
void DrawRecordsAsLines(const std::vector<TElementRec>& records, int16_t colour) {
  HideCursor();
  SetColorMode(platform::kRop2CopyPen, colour);
  for (const TElementRec& r : records) {
    if (r.Op == kOpMove) {
      MoveToWorld(r.X, r.Y);
    } else if (r.Op == kOpDraw || r.Op == kOpDraw3D) {
      LineToWorld(r.X, r.Y);
    }
  }
  ResetWriteMode();
}

// Codes 96, 100, 227 and 234: the centre first, into LastPoint.
bool AskCentre(TConstructionState& s) {
  TProfilePointRec centre{};
  GetConstructionPoint(s, GetText(int16_t(kTextPointPrompt), -39), centre);
  if (s.ButtonState != kInputAccepted) return false;
  // Only the coordinates are replaced. The op stays that of the last record, so an empty layer
  // still shows op 0 here.
  s.LastPoint = MakeProfilePointRec(s.LastPoint.Op, centre.X, centre.Y);
  WaitMouseRelease();
  // Without this a centre typed as two numbers would still be in the text when the radius is asked
  // for.
  s.TypedText.clear();
  return true;
}

bool StartsNewContour(int16_t code) {
  return code == 95 || code == 98 || code == 105 || code == 131 || code == 135;
}

void Dispatch(TConstructionState& s) {
  const int16_t code = s.Code;
  // On an empty layer or after a closed contour these codes only place the start point. With code
  // 105, the first run writes a move; the next run finds that move as the last record, NewContour
  // is 0, and PolylinePoint runs.
  if (s.NewContour != 0 && StartsNewContour(code)) {
    PlacePoint(s, kOpMove, GetText(int16_t(kTextPointPrompt), -39));
    return;
  }
  switch (code) {
    case 90: DeleteLastContour(s); break;
    case 95: ConstructSpline(s, kPolylineForm); break;
    case 96: if (AskCentre(s)) EllipseCentreRadii(s, kPolylineForm); break;
    case 97: EllipseTwoCorners(s, kPolylineForm); break;
    // Codes 109 to 112 become variants 1 to 4.
    case 109: case 110: case 111: case 112: ConstructPolygon(s, uint8_t(code - 108)); break;
    case 118: ConstructRectangle(s, 3, kPolylineForm); break;
    case 119: ConstructRectangle(s, 0, kPolylineForm); break;
    case 120: ConstructRectangle(s, 1, kPolylineForm); break;
    case 121: ConstructRectangle(s, 2, kPolylineForm); break;
    case 122: ConstructStar(s); break;
    case 132: PolygonMenu(s); break;
    case 136: ConstructSlot(s); break;
    case 218: ConstructSpline(s, kObjectForm); break;
    case 230: ConstructRectangle(s, 3, kObjectForm); break;
    case 231: ConstructRectangle(s, 0, kObjectForm); break;
    case 232: ConstructRectangle(s, 1, kObjectForm); break;
    case 233: ConstructRectangle(s, 2, kObjectForm); break;
    case 234: if (AskCentre(s)) EllipseCentreRadii(s, kObjectForm); break;
    case 235: EllipseTwoCorners(s, kObjectForm); break;
    case 91: DeleteLastRecord(s, 1); break;
    case 93: PositionPoint(s); break;
    case 94: PlaceDrillPoint(s); break;
    case 98: ArcThreePoints(s, kPolylineForm); break;
    case 99: TangentArcCommand(s, kPolylineForm); break;
    case 100: if (AskCentre(s)) CircleCentreRadius(s, kPolylineForm); break;
    case 101: CircleTwoPoints(s, kPolylineForm); break;
    case 102:
      PlacePoint(s, kOpMove, GetText(int16_t(kTextPointPrompt), -39));
      break;
    case 103:
      PlacePoint(s, kOpDraw, GetText(int16_t(kTextPointPrompt), -39));
      break;
    case 104: PlaceMovePoint(s); break;
    case 105: PolylinePoint(s); break;
    case 106: SingleLine(s); break;
    case 107: FreehandLine(s); break;
    case 108: case 236: CloseContour(s); break;
    case 113: LineByValues(s, 1, kOpMove); break;
    case 114: LineByValues(s, 1, kOpDraw); break;
    case 115: LineByValues(s, 2, kOpMove); break;
    case 116: LineByValues(s, 2, kOpDraw); break;
    case 117: LineByValues(s, 3, kOpDraw); break;
    case 123: ContinuousPolyline(s); break;
    case 131: Place3DPoint(s); break;
    case 133: ArcMenu(s); break;
    case 134: TwoPointArcMenu(s); break;
    case 135: LineMenu(s); break;
    case 219: ArcThreePoints(s, kObjectForm); break;
    case 220: TangentArcCommand(s, kObjectForm); break;
    case 227: if (AskCentre(s)) CircleCentreRadius(s, kObjectForm); break;
    case 228: CircleTwoPoints(s, kObjectForm); break;
    case 229: DeleteLastRecord(s, 0); break;
    default:
      if (code >= 125 && code <= 130) {
        // The polyline codes pass the low byte of code - 129: only 130
        // reaches a defined type (1).
        TypedArc(s, uint8_t((code - 129) & 0xFF), kPolylineForm);
      } else if (code >= 221 && code <= 226) {
        // Codes 221 to 226 become types 1 to 6.
        TypedArc(s, uint8_t(code - 220), kObjectForm);
      }
      break;
  }
}

// Cuts the last contour into the selection when the right button is held at
// the end of the command.
void CutLastContour(TConstructionState& s) {
  if ((MouseButtons() & kButtonRight) == 0) return;
  if (s.FileKind != 1) return;
  const int32_t count = CountElementRecords(s.FileName);
  // After code 90 the contour is already gone and its start index equals the record count, so
  // there is nothing to cut.
  if (s.ContourStartIndex < 0 || s.ContourStartIndex >= count) {
    WaitMouseRelease();
    return;
  }
  ReopenTarget(s);
  // With 55 records and a contour start at 40, records 40 to 54 go into the selection and the
  // layer keeps the first 40.
  const std::vector<TElementRec> tail = ReadTargetRecords(s, s.ContourStartIndex);
  TElementArray selection;
  AllocElementArrayN(selection, int32_t(tail.size()));
  for (size_t i = 0; i < tail.size(); ++i) selection.Records[i] = tail[i];
  // The layer loses the contour only once the selection holds all of it
  // and its mark on disk says the contour is leaving the layer (a cut).
  const int64_t before = GetFileSize(s.FileName),
                after = int64_t(s.ContourStartIndex) * int64_t(kElementRecSize);
  const bool copied = ReplaceElementArray(SelectionFilePath(), selection);
  if (copied && !BeginCutIntoSelection(s.FileName, before, after, 0)) {
    // No room for the mark: the contour stays in the layer, the copy goes.
    ShowError(8);
    DropSelection();
  } else if (copied) {
    // The order matters: copy, mark, truncate, close, then end the cut. Truncating any earlier
    // could lose the contour if a later step failed.
    TruncateTarget(s, s.ContourStartIndex);
    CloseTarget(s);
    EndCutIntoSelection(s.FileName);
    SelectionActive = 1;
    uint8_t display[122];
    ReadSection(0, display, sizeof display);
    HideCursor();
    DrawElementFile(kSelectionFileName, platform::kRop2CopyPen, kMarkColour,
                    uint8_t(display[103] + kSelectionDrawBit));
  }
  // Does nothing after a completed cut, which has closed the target already; it closes the file
  // when the copy failed or the mark was refused.
  CloseTarget(s);
  WaitMouseRelease();
}

}  // namespace

// --- XorPreview ---------------------------------------------------------------------------

void XorPreview::Show(const TProfilePointRec& at) {
  // Two figures must not overlap, because XOR could then no longer remove them one by one. The
  // point is stored before drawing so that Hide repeats exactly the same figure.
  if (shown_) Hide();
  at_ = at;
  HideCursor();
  draw_(at_);
  // The draw callback may leave XOR mode or a line pattern set, so both are put back for whatever
  // is drawn next.
  ResetWriteMode();
  SetLineStyle(0, 0xFFFF, 1);
  shown_ = true;
}

void XorPreview::Hide() {
  if (!shown_) return;
  HideCursor();
  draw_(at_);
  ResetWriteMode();
  SetLineStyle(0, 0xFFFF, 1);
  shown_ = false;
}

// Returns true when the figure was drawn afresh, which RunPointInput uses to refresh the readout
// only on real movement. The tolerance is tested on each axis separately.
bool XorPreview::Follow(const TProfilePointRec& at) {
  if (shown_ && std::fabs(at.X - at_.X) <= kClosingTolerance &&
      std::fabs(at.Y - at_.Y) <= kClosingTolerance)
    return false;
  Hide();
  Show(at);
  return true;
}

void XorPreview::Redrawn() {
  // The flag must be cleared first. Otherwise Show would call Hide, whose XOR pass would draw the
  // figure on the fresh screen, and the next pass would wipe it out again.
  shown_ = false;
  Show(at_);
}

// --- Small helpers ------------------------------------------------------------------------

void CloseTarget(TConstructionState& s) {
  if (s.File.IsOpen()) Close(s.File);
}

void ReopenTarget(TConstructionState& s) {
  // Harmless when the file is already open. A failed open leaves the file closed, so callers test
  // IsOpen afterwards.
  if (s.File.IsOpen() || s.FileName.empty()) return;
  Assign(s.File, s.FileName);
  Reset(s.File, kElementRecSize, 2);
  if (!s.File.IsOpen()) return;
}

std::vector<TElementRec> ReadTargetRecords(TConstructionState& s, int32_t from) {
  std::vector<TElementRec> out;
  if (!s.File.IsOpen()) return out;
  const int32_t count = FileSize(s.File);
  // A start index equal to the count gives an empty list, as does a closed file. A short read
  // gives just the records that were read.
  if (from < 0 || from >= count) return out;
  std::vector<uint8_t> bytes(size_t(count - from) * kElementRecSize);
  Seek(s.File, from);
  uint32_t read = 0;
  BlockRdL(s.File, bytes.data(), uint32_t(count - from), read);
  out.reserve(read);
  for (uint32_t i = 0; i < read; ++i) out.push_back(DecodeElementRec(bytes.data() + i * kElementRecSize));
  return out;
}

uint8_t ParseTypedValues(TConstructionState& s) {
  ParsePointText(s.TypedText, s.ParsedPoint, 0, s.ParseResult);
  return s.ParseResult;
}

void DrawWorldLine(const TProfilePointRec& a, const TProfilePointRec& b, int16_t colour,
                   bool dotted) {
  HideCursor();
  SetColorMode(platform::kRop2CopyPen, colour);
  if (dotted) SetLineStyle(4, kDottedLine, 1);
  MoveToWorld(a.X, a.Y);
  LineToWorld(b.X, b.Y);
  // Puts the solid style back, or the dots would carry over to the next line drawn.
  SetLineStyle(0, 0xFFFF, 1);
  ResetWriteMode();
}

std::string ReadoutNumber(float value) {
  std::string text;
  RealToText(0, 3, text, value);
  return text;
}

void DrawRubberLine(const TConstructionState& s, const TProfilePointRec& at) {
  // Leaves XOR mode switched on; XorPreview resets it after the callback, and any other caller
  // must do so itself.
  SetColorMode(platform::kRop2XorPen, RubberBandColour);
  MoveToWorld(s.LastPoint.X, s.LastPoint.Y);
  LineToWorld(at.X, at.Y);
}

// --- Point input --------------------------------------------------------------------------

void RunPointInput(TConstructionState& s, const std::string& prompt, TPointInputOptions& o,
                   TProfilePointRec& point) {
  // Steps until a button state ends the input, then settles the point. A preview is still on the
  // screen when this returns, so the caller hides it.
  ShowInputPrompt(prompt);
  // The click that chose the command must be released first, or it would be taken as the answer to
  // this prompt.
  WaitMouseRelease();
  ClearKeyQueue();
  InputKey = kNoKey;
  int16_t panelState = 1;
  s.ButtonState = kInputNone;
  s.Closing = 0;
  s.EndKey = 0;
  ViewInterrupt = 0;
  TProfilePointRec moving = MouseWorld;
  if (o.track) o.track(moving);
  if (o.preview) {
    o.preview->Show(moving);
    if (o.readout) o.readout(moving);
  }
  while (s.ButtonState == kInputNone) {
    StatusInputStep(s.TypedText);
    if (ViewInterrupt != 0 && o.preview) {
      // The view was drawn again under the preview (1 also cancels the input).
      o.preview->Redrawn();
      if (ViewInterrupt != 1) ViewInterrupt = 0;
    }
    if (MouseButtonState == kButtonMiddle && s.FileKind == 1) {
      // The snap menu reads layer files itself, so the target is closed around it, and the preview
      // is taken off the screen and shown again at its old place.
      CloseTarget(s);
      // From here on help lines attract the point, and the catch of the contour start falls to its
      // least reach of 8 pixels.
      s.CatchPixels = 0;
      if (o.preview) o.preview->Hide();
      ObjectSnapMenu(MouseWorld, s.TypedText, -1);
      ReopenTarget(s);
      if (o.preview) o.preview->Show(o.preview->At());
    }
    if (s.CatchPixels == 0) SnapToHelpLines(MouseWorld);
    if (o.closingCatch && s.ContourStart.Op != 0) {
      // Turns pixels into drawing units: with ScaleX 4 and CatchPixels 12 the reach is 3 units;
      // with CatchPixels 5 the least value 8 applies and gives 2.
      const float reach = float(std::max(s.CatchPixels, kLeastCatchPixels)) / ScaleX;
      if (Dist(MouseWorld, s.ContourStart) < reach) {
        // Moves the mouse point itself, so the preview and the final point both land on the
        // contour start.
        MouseWorld.X = s.ContourStart.X;
        MouseWorld.Y = s.ContourStart.Y;
        s.Closing = 1;
      } else {
        s.Closing = 0;
      }
    }
    s.ButtonState = MouseButtonState;
    if (o.watchMenu) {
      UpdateSidePanelState(panelState);
      // Comes after the button is read, so moving onto the menu panels cancels even when a button
      // is pressed in the same step.
      if (panelState == 2) s.ButtonState = kInputCancelled;
    }
    if (s.ButtonState != kInputNone) s.EndKey = InputKey;
    moving = MouseWorld;
    // The callback changes only this copy; MouseWorld keeps the untracked position.
    if (o.track) o.track(moving);
    if (o.preview && o.preview->Follow(moving) && o.readout) o.readout(moving);
    if (o.afterStep) o.afterStep();
  }
  if (s.ButtonState == kInputMiddle) s.ButtonState = kInputAccepted;

  ParsePointText(s.TypedText, s.ParsedPoint, o.expected, s.ParseResult);
  // Exactly two typed values win over the mouse. With another expected count the typed text is
  // only parsed, and the point still comes from the mouse.
  if (s.ParseResult == 2 && o.expected == 2) {
    point = MakeProfilePointRec(kOpDraw, s.ParsedPoint[0].X, s.ParsedPoint[0].Y);
  } else {
    CloseTarget(s);
    const TProfilePointRec raw = MouseWorld;
    point = moving;
    if (o.snapEnd) {
      // Snapping starts from the raw mouse point, so whatever the track callback did is dropped. A
      // construction that needs its tracked point must set snapEnd to false.
      point = raw;
      SnapPointToLayer(point, SnapLayerSelector);
      // The contour start beats the layer snap. The distance is taken from the raw mouse point,
      // not from the snapped one.
      const float reach = float(std::max(s.CatchPixels, kLeastCatchPixels)) / ScaleX;
      if (s.ContourStart.Op != 0 && Dist(raw, s.ContourStart) < reach) {
        point.X = s.ContourStart.X;
        point.Y = s.ContourStart.Y;
      }
    }
    point.Op = kOpDraw;
    ReopenTarget(s);
  }
  HideCursor();
  // The point is filled in on a cancelled input too, so callers must check ButtonState before
  // using it.
  if (s.ButtonState == kInputAccepted) {
    SetColorMode(platform::kRop2CopyPen, kMarkColour);
    DrawMarker(2, point.X, point.Y);
    ResetWriteMode();
  }
}

void GetConstructionPoint(TConstructionState& s, const std::string& prompt,
                          TProfilePointRec& point) {
  TPointInputOptions o;
  RunPointInput(s, prompt, o, point);
  ClearStatusLine();
}

void RubberBandPoint(TConstructionState& s, const std::string& prompt, TProfilePointRec& point) {
  XorPreview rubber([&s](const TProfilePointRec& at) { DrawRubberLine(s, at); });
  TPointInputOptions o;
  o.preview = &rubber;
  RunPointInput(s, prompt, o, point);
  // Must happen before LastPoint changes, because the erasing pass draws from LastPoint again.
  rubber.Hide();
  ClearStatusLine();
}

// --- Writing ---------------------------------------------------------------------------------

namespace {

void WriteWithCatch(TConstructionState& s, uint8_t op, float x, float y, float z, bool always) {
  // Reset on each write, so Closed speaks only of the latest record that went through the catch.
  s.Closed = 0;
  if (always || s.ContourStart.Op != 0) {
    const TProfilePointRec p = MakeProfilePointRec(op, x, y);
    // With the start at (10, 5), a point at (10.00003, 5) is written as (10, 5), so the contour
    // ends on exactly the same coordinates it began with.
    if (Dist(p, s.ContourStart) <= kClosingTolerance) {
      x = s.ContourStart.X;
      y = s.ContourStart.Y;
      s.Closed = 1;
    }
  }
  WriteRecord(s, MakeElementRec(op, x, y, z));
  ++s.RecordCount;
  // Comes after the write because BlinkContour reads the contour back from the file.
  if (s.Closed != 0) BlinkContour(s);
}

}  // namespace

void AppendPoint(TConstructionState& s, const TProfilePointRec& point) {
  WriteWithCatch(s, point.Op, point.X, point.Y, 0.0f, false);
}

void AppendPointZ(TConstructionState& s, uint8_t op, float x, float y, float z) {
  WriteWithCatch(s, op, x, y, z, true);
}

void AppendRecordRaw(TConstructionState& s, const TProfilePointRec& point) {
  // Skips the closing catch: the coordinates go out unchanged, and Closed keeps its earlier value.
  WriteRecord(s, MakeElementRec(point.Op, point.X, point.Y, 0.0f));
  ++s.RecordCount;
}

void AppendElementRaw(TConstructionState& s, const TElementRec& record) {
  WriteRecord(s, record);
  ++s.RecordCount;
}

void AppendOutline(TConstructionState& s, const std::vector<TElementRec>& records) {
  for (const TElementRec& r : records) {
    const TProfilePointRec p = MakeProfilePointRec(r.Op == kOpMove ? kOpMove : kOpDraw, r.X, r.Y);
    if (p.Op == kOpMove) {
      // Set before AppendPoint, so the catch compares with this outline and not with the contour
      // before it. RecordCount is still the index this move is about to get.
      s.ContourStart = p;
      s.ContourStartIndex = s.RecordCount;
    }
    AppendPoint(s, p);
    HideCursor();
    SetColorMode(platform::kRop2CopyPen, s.LayerColour);
    if (p.Op == kOpMove) {
      MoveToWorld(p.X, p.Y);
    } else {
      MoveToWorld(s.LastPoint.X, s.LastPoint.Y);
      LineToWorld(p.X, p.Y);
    }
    ResetWriteMode();
    // Updated last, since the line above is drawn from the previous point.
    s.LastPoint = p;
  }
}

void CommitPoint(TConstructionState& s, const TProfilePointRec& point, uint8_t op) {
  // An exact repeat of the last record, such as a second click on the same spot, is not written
  // again.
  if (op == s.LastPoint.Op && point.X == s.LastPoint.X && point.Y == s.LastPoint.Y) return;
  const TProfilePointRec p = MakeProfilePointRec(op, point.X, point.Y);
  if (op == kOpMove) {
    s.ContourStart = p;
    s.ContourStartIndex = s.RecordCount;
    HideCursor();
    SetColorMode(platform::kRop2CopyPen, kMarkColour);
    DrawMarker(2, p.X, p.Y);
    ResetWriteMode();
  }
  AppendPoint(s, p);
  // A move is shown as a dotted jump from the old point. LastPoint stays on that old point here,
  // so the caller has to move it on, unlike with PlacePoint.
  if (s.LastPoint.Op != 0) DrawWorldLine(s.LastPoint, p, s.LayerColour, op == kOpMove);
}

void PlacePoint(TConstructionState& s, uint8_t op, const std::string& prompt) {
  TProfilePointRec point{};
  GetConstructionPoint(s, prompt, point);
  // A cancelled input leaves the file and the contour state as they were.
  if (s.ButtonState != kInputAccepted) return;
  point.Op = op;
  if (op == kOpMove) {
    s.ContourStart = point;
    s.ContourStartIndex = s.RecordCount;
  }
  AppendPoint(s, point);
  if (op == kOpDraw && s.LastPoint.Op != 0) DrawWorldLine(s.LastPoint, point, s.LayerColour);
  s.LastPoint = point;
}

void CloseContour(TConstructionState& s) {
  // Nothing is written when the last point already lies on the start, which also covers a contour
  // made of a single move.
  if (Dist(s.LastPoint, s.ContourStart) <= kClosingTolerance) return;
  const TProfilePointRec start = MakeProfilePointRec(kOpDraw, s.ContourStart.X, s.ContourStart.Y);
  AppendPoint(s, start);
  DrawWorldLine(s.LastPoint, start, s.LayerColour);
  s.LastPoint = start;
}

void DeleteLastRecord(TConstructionState& s, uint8_t variant) {
  if (s.RecordCount <= 0) return;
  if (s.RecordCount == 1) {
    TruncateTarget(s, 0);
    s.RecordCount = 0;
    return;
  }
  // Three records are enough: the last, the one before it, and the one the erased line starts from
  // if two go at once.
  const std::vector<TElementRec> tail =
      ReadTargetRecords(s, std::max<int32_t>(0, s.RecordCount - 3));
  const TElementRec& before = tail[tail.size() - 2];
  int32_t keep = s.RecordCount - 1;
  TProfilePointRec from = PointOf(before);
  // With 8 records and op 0 at index 6, variant 0 removes indexes 6 and 7, keeps 6 records and
  // erases the line from the point at index 5. Variant 1 always removes one record.
  if (variant == 0 && before.Op == 0 && s.RecordCount > 2) {
    keep = s.RecordCount - 2;
    from = PointOf(tail[tail.size() - 3]);
  }
  // Erases by drawing over in the background colour. LastPoint still names the removed point
  // afterwards; the next command reads it anew from the file.
  DrawWorldLine(from, s.LastPoint, BackgroundColour);
  TruncateTarget(s, keep);
  s.RecordCount = keep;
}

void DeleteLastContour(TConstructionState& s) {
  if (s.RecordCount <= 0) return;
  const int32_t from = std::max<int32_t>(0, s.RecordCount - kTailBlock);
  const std::vector<TElementRec> tail = ReadTargetRecords(s, from);
  // If the block holds no move, this stays 0 and the whole block goes: with 12000 records the
  // layer is cut back to 7000.
  size_t start = 0;
  for (size_t i = tail.size(); i-- > 0;) {
    if (tail[i].Op == kOpMove) {
      start = i;
      break;
    }
  }
  DrawRecordsAsLines(std::vector<TElementRec>(tail.begin() + std::ptrdiff_t(start), tail.end()),
                     BackgroundColour);
  TruncateTarget(s, from + int32_t(start));
  s.RecordCount = from + int32_t(start);
}

void BlinkContour(TConstructionState& s) {
  // Needs ContourStartIndex to match the file and LayerColour to be set, as the second pass
  // restores the contour in that colour after the pause.
  const std::vector<TElementRec> contour = ReadTargetRecords(s, s.ContourStartIndex);
  DrawRecordsAsLines(contour, kMarkColour);
  Beep();
  Delay(kBlinkMs);
  DrawRecordsAsLines(contour, s.LayerColour);
}

// --- The entry point ----------------------------------------------------------------------

void RunConstruction(const std::string& layerFile, int16_t code) {
  TConstructionState s;
  s.FileName = layerFile;
  s.Code = code;
  ClearStatusLine();
  {
    uint8_t display[122];
    ReadSection(3, display, sizeof display);
    s.CatchPixels = display[57];
  }
  s.FileKind = FileKindByExtension(layerFile);
  if (s.FileKind == 0) return;
  // A layer never drawn on has no file yet; the undo step needs one.
  if (!FileExists(layerFile)) CreateEmptyFile(layerFile);
  // A selection that can't be put down ends the command before the undo step is taken or the layer
  // is opened.
  if (!Deselect()) return;
  // Taken before the target is opened for writing, so the undo step holds the layer as it was
  // before this command.
  SaveUndo(1);
  s.Preview.assign(kPreviewPoints, TProfilePointRec{});
  s.PreviewScale = ScaleX / 16.0f;
  ReopenTarget(s);
  if (!s.File.IsOpen()) return;
  ReadContourState(s);
  s.TypedText.clear();
  // The freehand line is left out, so it can begin while the button is still held down.
  if (code != 107) WaitMouseRelease();
  if (s.RecordCount > 0 || AllowedOnEmptyLayer(code)) {
    // ReadContourState returns early on an empty layer without setting this, and Dispatch needs it
    // to begin with a move.
    if (s.RecordCount == 0) s.NewContour = 1;
    s.LayerColour = CurrentLayerColour();
    Dispatch(s);
  } else {
    ShowError(kTextEmptyLayer);
  }
  // Closed first, because CutLastContour counts the records through the file name and opens the
  // target itself.
  CloseTarget(s);
  CutLastContour(s);
  ResetWriteMode();
  UpdateCurrentLayerCount();
}

}  // namespace zarn
