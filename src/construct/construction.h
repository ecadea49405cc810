// The construction dispatcher: command codes 90 to 399 build geometry at the
// end of the current layer file from mouse and keyboard input. One command
// opens the layer file, reads the state of its last contour, takes one undo
// step, runs one construction and closes the file. The constructions share
// the state below, one point-input loop with an XOR preview, one record
// writer with the closing catch, and the tail-editing actions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_records.h"
#include "ui/point_input.h"

namespace zarn {

constexpr int kPreviewPoints = 1001;
// Points this close count as the contour start.
constexpr float kClosingTolerance = 0.00005f;
// The tracking catch never reaches less than this many pixels.
constexpr uint8_t kLeastCatchPixels = 8;
// Button states of a point input.
constexpr uint8_t kInputNone = 0;
constexpr uint8_t kInputMiddle = 1;
constexpr uint8_t kInputAccepted = 2;
constexpr uint8_t kInputCancelled = 4;

// Texts.
constexpr uint16_t kTextPointPrompt = 32;
// The polyline's next point, which the E key takes as a click does.
constexpr int16_t kTextPolylineNextPoint = 10434;
constexpr uint16_t kTextFirstPoint = 11;
constexpr uint16_t kTextSecondPoint = 12;
constexpr uint16_t kTextEmptyLayer = 67;
// Colour of markers and of a blinking contour.
constexpr int16_t kMarkColour = 12;

struct TConstructionState {
  std::string FileName;
  int16_t Code = 0;
  uint8_t FileKind = 0;
  TFileVar File;  // the open target (the element-file handle of the command)
  int32_t RecordCount = 0;
  TProfilePointRec LastPoint{};
  TProfilePointRec ContourStart{};
  int32_t ContourStartIndex = 0;
  uint8_t NewContour = 0;
  std::string TypedText;
  uint8_t ParseResult = 0;
  TPointTriple ParsedPoint{};
  uint8_t ButtonState = 0;
  uint8_t EndKey = 0;  // the key that ended the last point input (27, 'N', ...)
  int16_t LayerColour = 0;
  uint8_t CatchPixels = 0;
  uint8_t Closing = 0;
  uint8_t Closed = 0;
  float PreviewScale = 1.0f;
  std::vector<TProfilePointRec> Preview;
  uint16_t PreviewCount = 0;
};

// A figure drawn in XOR for a moving point: drawing it a second time at the
// same point removes it. Hide is safe on every path out (it does nothing
// when the figure is not on the screen, also after the view was redrawn).
class XorPreview {
 public:
  explicit XorPreview(std::function<void(const TProfilePointRec&)> draw) : draw_(std::move(draw)) {}
  XorPreview(const XorPreview&) = delete;
  XorPreview& operator=(const XorPreview&) = delete;
  ~XorPreview() { Hide(); }
  void Show(const TProfilePointRec& at);
  void Hide();
  // Moves the figure when the point moved by more than the closing tolerance.
  bool Follow(const TProfilePointRec& at);
  // The screen was redrawn under the figure: it is gone and drawn again.
  void Redrawn();
  bool Shown() const { return shown_; }
  const TProfilePointRec& At() const { return at_; }

 private:
  std::function<void(const TProfilePointRec&)> draw_;
  bool shown_ = false;
  TProfilePointRec at_{};
};

// What a point input does besides the common steps.
struct TPointInputOptions {
  XorPreview* preview = nullptr;
  // Turns the mouse point into the moving point (e.g. onto 15° directions).
  std::function<void(TProfilePointRec&)> track;
  // Shows the readout for the moving point.
  std::function<void(const TProfilePointRec&)> readout;
  // Runs after each step; may set the state's ButtonState to end the input.
  std::function<void()> afterStep;
  bool watchMenu = true;      // the pointer onto the menu panels cancels
  bool closingCatch = true;   // the tracking catch of the contour start
  bool snapEnd = true;        // the mouse point is snapped at the end
  uint8_t expected = 2;       // values expected in the typed text
};

// --- The entry point ----------------------------------------------------------------------

void RunConstruction(const std::string& layerFile, int16_t code);

// --- Point input --------------------------------------------------------------------------

// The common loop: steps until a button state; then the typed point (when
// the text holds the expected values) or the snapped mouse point.
void RunPointInput(TConstructionState& s, const std::string& prompt, TPointInputOptions& options,
                   TProfilePointRec& point);
void GetConstructionPoint(TConstructionState& s, const std::string& prompt,
                          TProfilePointRec& point);
// The same with a rubber line from LastPoint to the moving point.
void RubberBandPoint(TConstructionState& s, const std::string& prompt, TProfilePointRec& point);
// The rubber line drawn in XOR from LastPoint.
void DrawRubberLine(const TConstructionState& s, const TProfilePointRec& at);

// --- Writing --------------------------------------------------------------------------------

void AppendPoint(TConstructionState& s, const TProfilePointRec& point);
void AppendPointZ(TConstructionState& s, uint8_t op, float x, float y, float z);
void AppendRecordRaw(TConstructionState& s, const TProfilePointRec& point);
// The record as it is, Z included, without the closing catch.
void AppendElementRaw(TConstructionState& s, const TElementRec& record);
// A closed outline (op 11 first, then op 10) through AppendPoint, each move
// starting a contour, drawn in the layer colour; LastPoint ends on its last point.
void AppendOutline(TConstructionState& s, const std::vector<TElementRec>& records);
void CommitPoint(TConstructionState& s, const TProfilePointRec& point, uint8_t op);
void PlacePoint(TConstructionState& s, uint8_t op, const std::string& prompt);
void CloseContour(TConstructionState& s);
void DeleteLastRecord(TConstructionState& s, uint8_t variant);
void DeleteLastContour(TConstructionState& s);
void BlinkContour(TConstructionState& s);

// --- Small helpers the constructions share ---------------------------------------------------

// The typed values (any count) of the state's text; the count.
uint8_t ParseTypedValues(TConstructionState& s);
// A line from a to b in a colour, copy mode (dotted when dotted is set).
void DrawWorldLine(const TProfilePointRec& a, const TProfilePointRec& b, int16_t colour,
                   bool dotted = false);
// The number as the readouts show it (3 decimals, compact).
std::string ReadoutNumber(float value);
// Reopens and closes the target around work that reads layer files itself.
void CloseTarget(TConstructionState& s);
void ReopenTarget(TConstructionState& s);
// The records from index on, read from the open target.
std::vector<TElementRec> ReadTargetRecords(TConstructionState& s, int32_t from);

}  // namespace zarn
