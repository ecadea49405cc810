/*
 * Measures, mirrors, scales and shifts the current layer or all layers, and supplies the file
 * lists, extents and picking that the rotation commands share. A command gathers its input, asks
 * about machining data or texts where the change could harm them, and then changes the element
 * files one at a time. Text lines are kept apart from the element files and have to be transformed
 * separately with the same values. Files are changed either by TransformElementFile or by loading
 * the records, editing them and saving through a temporary file. A redraw request follows the
 * changes.
 */
#include "construct/layer_transforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawing/contour_picking.h"
#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "fonts/text_line_file.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/ram_file.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/field_dialogs.h"
#include "ui/layer_panel.h"
#include "ui/number_fields.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

// Number and leading text of the log entries written here and by the typed rotation; they have to
// be set before a command runs.
uint16_t LayerLogNumber = 0;
std::string LayerLogText;

namespace {

constexpr float kLeastSide = 0.01f;
constexpr float kLeastMeasure = 0.001f;
constexpr float kAxisFactorMin = 0.001f;
constexpr float kAxisFactorMax = 1000.0f;
constexpr int16_t kMarkColour = 12;
// Byte of settings section 0 that remembers the mirror centre: 2 is the work area, anything else
// the box of the drawing.
constexpr uint16_t kMirrorCentreByte = 138;
// Settings section holding the X, Y and Z factors as three floats.
constexpr uint16_t kAxisSection = 6;
constexpr int16_t kPictureWidth = 47;
constexpr int16_t kPictureHeight = 64;
constexpr uint8_t kExitCancelled = 3;
// One fixed name for all saves in this file, so a save has to finish before the next one starts.
constexpr const char* kReverseTemp = "VekAR2.TMP";

// Empty means inverted limits. A box around a single point has Min equal to Max and is not empty.
bool IsEmpty(const TBoxRec& b) { return b.Min.X > b.Max.X || b.Min.Y > b.Max.Y; }

// Empty boxes must not enter the minimum and maximum, as their inverted limits would distort the
// result.
void Unite(TBoxRec& box, const TBoxRec& other) {
  if (IsEmpty(other)) return;
  if (IsEmpty(box)) {
    box = other;
    return;
  }
  box.Min.X = std::min(float(box.Min.X), float(other.Min.X));
  box.Min.Y = std::min(float(box.Min.Y), float(other.Min.Y));
  box.Max.X = std::max(float(box.Max.X), float(other.Max.X));
  box.Max.Y = std::max(float(box.Max.Y), float(other.Max.Y));
}

// Also true for a flat box, such as that of a single horizontal line.
bool TooSmall(const TBoxRec& b) {
  return IsEmpty(b) || b.Max.X - b.Min.X <= kLeastSide || b.Max.Y - b.Min.Y <= kLeastSide;
}

std::string CurrentFile() {
  std::string name;
  CurrentLayerFileName(name);
  return name;
}

void Log(const std::string& text) { AppendLogLine(LayerLogNumber, LayerLogText + " . " + text); }

std::string Number(float v) {
  std::string t;
  RealToText(0, 3, t, v);
  return t;
}

// A second call with the same point removes the marker.
void MarkXor(const TProfilePointRec& p) {
  HideCursor();
  SetColorMode(platform::kRop2XorPen, kMarkColour);
  DrawMarker(2, p.X, p.Y);
  ResetWriteMode();
}

void BoxXor(const TBoxRec& b) {
  HideCursor();
  SetColorMode(platform::kRop2XorPen, kMarkColour);
  DrawBox(b);
  ResetWriteMode();
}

std::vector<TElementRec> LoadRecords(const std::string& name) {
  TElementArray a;
  LoadElementArray(name, a);
  return std::vector<TElementRec>(a.Records.get(), a.Records.get() + a.Count);
}

// Writes the records through a temporary file, so that a failed write leaves
// the layer as it was.
bool SaveRecords(const std::string& name, const std::vector<TElementRec>& records) {
  TElementArray a;
  AllocElementArrayN(a, int32_t(records.size()));
  // An array of another size than asked for means the allocation failed; nothing has been written
  // by then.
  if (a.Count != int32_t(records.size())) return false;
  std::copy(records.begin(), records.end(), a.Records.get());
  const std::string temp = WorkFolder + kReverseTemp;
  uint32_t written = 0;
  SaveElementArray(temp, a, written);
  // A short write discards the temporary file, and the layer file has not been touched.
  if (written != records.size()) {
    DeleteFileIfExists(temp);
    return false;
  }
  RenameWorkFile(temp, name);
  return true;
}

uint16_t LayerUndoFlags(bool all) {
  return all ? uint16_t(kUndoAllLayers | kUndoTextLines) : uint16_t(kUndoCurrentLayer | kUndoTextLines);
}

// The layer number for the text-line functions, where -1 stands for all layers.
int16_t TextLayer(bool all) { return all ? int16_t(-1) : CurrentLayer; }

// True when there are texts and the user refused to convert them; the caller then has to stop.
bool TextsMayBeLost() { return HasTextLines() && !AskConvertTexts(); }

[[nodiscard]] bool ScaleLayersAbout(bool all, const TProfilePointRec& centre, float fx, float fy) {
  return ChangeEachFile(ScopeLayerFiles(all), [&](const std::string& name) {
    return TransformElementFile(name, centre, MakeProfilePointRec(0, fx, fy), 4);
  });
}

}  // namespace

// --- Extents and scope -----------------------------------------------------------------------

void CurrentLayerExtents(bool withTextLines, TBoxRec& box) {
  InitBox(box);
  const std::string name = CurrentFile();
  if (FileExists(name) && CountElementRecords(name) > 0) {
    TBox3DRec b3{};
    GetAnyFileBox3D(name, b3);
    TBoxRec b;
    b.Min = MakeProfilePointRec(1, b3.Min.X, b3.Min.Y);
    b.Max = MakeProfilePointRec(5, b3.Max.X, b3.Max.Y);
    Unite(box, b);
  }
  if (withTextLines) {
    TBoxRec t;
    TextLinesExtents(CurrentLayer, t);
    Unite(box, t);
  }
}

void AllLayersExtents(bool withTextLines, TBoxRec& box) {
  InitBox(box);
  TBoxRec layers;
  LayersBoundingBox(0x80, layers);
  Unite(box, layers);
  if (withTextLines) {
    TBoxRec t;
    TextLinesExtents(-1, t);
    Unite(box, t);
  }
  // Unlike CurrentLayerExtents, an empty drawing yields the work area here.
  if (IsEmpty(box)) box = WorkArea;
}

std::vector<std::string> ScopeLayerFiles(bool allLayers) {
  std::vector<std::string> names;
  if (!allLayers) {
    names.push_back(CurrentFile());
    return names;
  }
  // HighestLayer is included, and names are listed whether or not their files exist; users of the
  // list check that.
  for (int16_t i = 0; i <= HighestLayer; ++i) {
    std::string name;
    LayerFileName(i, name);
    names.push_back(name);
  }
  return names;
}

// Stops at the first change that fails: files already changed stay changed, and later ones are not
// touched. Missing files are skipped and do not count as failures.
bool ChangeEachFile(const std::vector<std::string>& files,
                    const std::function<bool(const std::string&)>& change) {
  for (const std::string& name : files)
    if (FileExists(name) && !change(name)) return false;
  return true;
}

// --- Contour reversal ------------------------------------------------------------------------

std::vector<TElementRec> ReversedContours(const std::vector<TElementRec>& r, bool& hadDepthPoints) {
  std::vector<TElementRec> out = r;
  hadDepthPoints = false;
  const size_t n = r.size();
  size_t i = n >= 2 && r[0].Op == kOpBoxMin && r[1].Op == kOpBoxMax ? 2 : 0;
  while (i < n) {
    const uint8_t op = r[i].Op;
    if (op != kOpMove && op != kOpMove3D) {
      ++i;  // layer switches, pauses and the like stay where they are
      continue;
    }
    // After this search j stands one past the last draw of the contour.
    size_t j = i + 1;
    while (j < n && (r[j].Op == kOpDraw || r[j].Op == kOpDraw3D)) ++j;
    const float moveZ = r[i].Z;
    size_t w = i;
    for (size_t k = j - 1; k > i; --k) {
      TElementRec p = r[k];
      if (p.Op == kOpDraw) p.Z = 0;
      if (p.Op == kOpDraw3D) hadDepthPoints = true;
      out[w++] = p;
    }
    // The old start becomes the last draw. A move without draws lands in its own slot here and is
    // made a move again by the next line.
    out[w] = MakeElementRec(kOpDraw, r[i].X, r[i].Y, 0.0f);
    out[i].Op = kOpMove;
    // A negative Z of the old move passes to the new one; a positive value is dropped.
    out[i].Z = moveZ < 0 ? moveZ : 0.0f;
    i = j;
  }
  return out;
}

bool ReverseContoursInPlace(const std::string& name) {
  const std::vector<TElementRec> records = LoadRecords(name);
  // Nothing to reverse counts as success, and the file is not rewritten.
  if (records.empty()) return true;
  bool depth = false;
  const std::vector<TElementRec> reversed = ReversedContours(records, depth);
  if (!SaveRecords(name, reversed)) {
    ShowError(kTextWriteFailed);
    return false;
  }
  if (depth) ShowError(kTextNotReversed);
  return true;
}

// --- Picking ---------------------------------------------------------------------------------

namespace {

// Returns false on any button but the left one. On success the marker stays on the screen, and the
// caller has to erase it.
bool PickOne(uint16_t prompt, uint8_t scope, TProfilePointRec& point) {
  ShowInputPrompt(GetText(int16_t(prompt), -39));
  WaitForClick();
  const bool left = MouseButtonState == kButtonLeft;
  WaitMouseRelease();
  ClearStatusLine();
  if (!left) return false;
  TProfilePointRec found = MouseWorld;
  // A cleared op makes a hit recognisable: if it is still 0 after the search, no point was found
  // and the mouse position is used as it is.
  found.Op = 0;
  int32_t index = 0;
  switch (scope) {
    case 0: FileBoxFromArray(CurrentFile(), found, index, 0); break;
    case 1: NearestPointAllLayers(found, kNearestVisibleLayers); break;
    default: FileBoxFromArray(kSelectionFileName, found, index, 0); break;
  }
  point = found.Op != 0 ? found : MouseWorld;
  point.Op = kOpDraw;
  MarkXor(point);
  return true;
}

}  // namespace

void PickTwoPoints(TProfilePointRec& first, TProfilePointRec& second, uint8_t scope,
                   uint8_t& exit) {
  // Preset to cancelled, so both early returns report it. With exit 2 both markers are still
  // visible.
  exit = 3;
  if (!PickOne(11, scope, first)) return;
  if (!PickOne(12, scope, second)) {
    // Erases the first marker, since no caller will do so after a cancel.
    MarkXor(first);
    return;
  }
  exit = 2;
}

// --- Mirror ----------------------------------------------------------------------------------

void MirrorDialog() {
  uint8_t general[256];
  ReadSection(0, general, sizeof general);
  const bool all = AllLayersMode == 1;
  TFieldDescArray fields;
  TFieldDescRec& axis = fields[0];
  axis.Label = GetText(1855, -39);
  axis.Kind = 'A';
  axis.Width = 8;
  axis.Min = 1;
  axis.Max = 2;
  axis.Value = 1;
  NewChoiceList(axis.List);
  axis.List->Width = 8;
  axis.List->Entries[1] = "       X";
  axis.List->Entries[2] = "       Y";
  TFieldDescRec& about = fields[1];
  about.Label = GetText(1856, -39);
  about.Kind = 'A';
  about.Width = 16;
  about.Min = 1;
  about.Max = 2;
  about.Value = general[kMirrorCentreByte] == 2 ? 2.0f : 1.0f;
  NewChoiceList(about.List);
  about.List->Width = 16;
  about.List->Entries[1] = GetText(1857, 16);
  about.List->Entries[2] = GetText(1858, 16);
  RunFieldDialogPicture(GetText(all ? 749 : 748, -39) + " " + GetText(1007, -16), fields, 2,
                        "SpiegelnXY", kPictureWidth, kPictureHeight);
  // A cancel leaves before the settings are written, so the remembered centre stays as it was.
  if (fields[19].Decimals == kExitCancelled) return;
  const bool y = int(fields[0].Value) == 2, workArea = int(fields[1].Value) == 2;
  general[kMirrorCentreByte] = workArea ? 2 : 1;
  WriteSection(0, general, sizeof general);
  if (!Deselect()) return;
  SaveUndo(LayerUndoFlags(all));
  // Y for all layers about the work area gives 16 + 8 + 3 + 64 = 91, which MirrorLayers takes
  // apart again. The 16 asks for the contours to be reversed.
  MirrorLayers(uint8_t(16 + (all ? 8 : 0) + (y ? 3 : 2) + (workArea ? 64 : 0)));
}

// Saves no undo step itself; MirrorDialog does so before calling.
void MirrorLayers(uint8_t flags) {
  const bool all = (flags & 8) != 0;
  if (!AskRemoveMachiningData(CurrentFile(), CurrentLayerColour(), kAskDepthPoints)) return;
  if (TextsMayBeLost()) return;
  TBoxRec box;
  if ((flags & 64) != 0) {
    box = WorkArea;
  } else if (all) {
    AllLayersExtents(false, box);
  } else {
    CurrentLayerExtents(false, box);
  }
  if (TooSmall(box)) return;
  // Twice the centre, because a coordinate is mirrored by subtracting it from this sum: with edges
  // at 10 and 30, the point at 10 goes to 40 - 10 = 30.
  const TProfilePointRec sums =
      MakeProfilePointRec(0, box.Min.X + box.Max.X, box.Min.Y + box.Max.Y);
  const std::vector<std::string> files = ScopeLayerFiles(all);
  if (!ChangeEachFile(files, [&](const std::string& name) {
        return TransformElementFile(name, sums, sums, uint8_t(flags & 3));
      })) {
    // Some layers may already be mirrored, so the view is refreshed, and no contour is reversed.
    RequestRedraw(2);
    return;
  }
  // Mirroring turns a clockwise contour into an anticlockwise one; reversing the order of its
  // points restores the direction.
  if ((flags & 16) != 0) {
    bool refused = false;
    for (const std::string& name : files) {
      // The question at the start concerned the current layer only, so other layers can still hold
      // tool records or depth points. These layers stay mirrored but are not reversed, and one
      // message after the loop covers them all.
      if (all && (HasToolRecords(name) || HasDepthPoints(name))) {
        refused = true;
        continue;
      }
      ReverseContoursInPlace(name);
    }
    if (refused) ShowError(kTextNotReversed);
  }
  RequestRedraw(2);
}

// --- Size and distortion ---------------------------------------------------------------------

bool NewSizeDialog(uint8_t kind, float measured, const std::string& picture, float& size) {
  TFieldDescArray fields;
  TFieldDescRec& f = fields[0];
  f.Label = GetText(104, -9);
  f.Kind = 'R';
  f.Width = 8;
  f.Decimals = 3;
  f.Min = kLeastMeasure;
  f.Max = 9999.999f;
  // A measured length beyond the field's range is shown as the nearest limit.
  f.Value = std::clamp(measured, f.Min, f.Max);
  const int16_t title = kind == 2 || kind == 5 ? 14 : 13;
  RunFieldDialogPicture(GetText(title, -12) + " " + Number(measured), fields, 1, picture,
                        kPictureWidth, kPictureHeight);
  if (fields[19].Decimals == kExitCancelled) return false;
  size = fields[0].Value;
  return true;
}

// The low three bits of the mode choose the kind, and 8 means all layers. Kinds 1 and 2 scale both
// axes by a measured width or height, 4 changes X alone, 5 changes Y alone, and 6 takes a
// percentage for X alone.
void ScaleLayersByMeasure(uint8_t mode) {
  const uint8_t kind = mode & 7;
  const bool all = (mode & 8) != 0;
  if (!AskRemoveMachiningData(CurrentFile(), CurrentLayerColour(), kAskDepthPoints)) return;
  // These kinds stretch one axis only, which is not passed on to the text lines below.
  if (kind >= 4 && TextsMayBeLost()) return;
  float fx = 1, fy = 1;
  if (kind == 6) {
    float value = 100, unused = 0;
    uint8_t exit = 0;
    AskFourValues(GetText(106, -19), GetText(107, -9), value, "", unused, "", unused, "", unused, 1,
                  exit);
    if (exit == kExitCancelled) return;
    Log(GetText(106, -39) + " = " + Number(value));
    fx = std::fabs(value) / 100;
  } else {
    const char* picture = kind == 1 ? "MassBreiteBild" : kind == 2 ? "MassHoeheBild"
                          : kind == 4 ? "VerzBreiteBild" : "VerzHoeheBild";
    TProfilePointRec a{}, b{};
    uint8_t exit = 0;
    PickTwoPoints(a, b, all ? 1 : 0, exit);
    if (exit != 2) return;
    const bool inX = kind == 1 || kind == 4;
    const float measured = inX ? std::fabs(b.X - a.X) : std::fabs(b.Y - a.Y);
    auto eraseMarks = [&] {
      MarkXor(a);
      MarkXor(b);
    };
    // Keeps the division by the measured length away from zero, for instance when the same point
    // was picked twice.
    if (measured < kLeastMeasure) {
      eraseMarks();
      ShowError(kTextSizeRefused);
      return;
    }
    float size = measured;
    if (!NewSizeDialog(kind, measured, picture, size)) {
      eraseMarks();
      return;
    }
    Log(std::string(picture) + " = " + Number(size));
    if (size < kLeastSide) {
      ShowError(kTextSizeRefused);
      return;
    }
    // A measured 40 and a new size of 50 give 1.25. Kind 1 applies it to X and Y, kind 4 to X
    // alone.
    const float f = size / measured;
    fx = kind == 5 ? 1 : f;
    fy = kind == 4 ? 1 : f;
  }
  TBoxRec box;
  if (all) {
    AllLayersExtents(true, box);
  } else {
    CurrentLayerExtents(true, box);
  }
  // The lower-left corner keeps its place. A box too small to serve is replaced by the origin.
  const TProfilePointRec corner =
      TooSmall(box) ? MakeProfilePointRec(0, 0, 0) : MakeProfilePointRec(0, box.Min.X, box.Min.Y);
  // A distortion in Y has an X factor of 1: either factor counts.
  if (fx != 1 || fy != 1) {
    if (ScaleLayersAbout(all, corner, fx, fy) && (kind == 1 || kind == 2))
      TransformTextLines(TextLayer(all), TFramePoint{fx, fy}, TFramePoint{corner.X, corner.Y}, 4);
    RequestRedraw(2);
  }
  ClearStatusLine();
}

// --- Scaling ---------------------------------------------------------------------------------

void ScaleFileAboutOrigin(const std::string& name, float p) {
  std::vector<TElementRec> r = LoadRecords(name);
  for (TElementRec& e : r) {
    switch (e.Op) {
      // The box records are scaled with the points, so the stored extents keep fitting the
      // contours.
      case kOpBoxMin: case kOpBoxMax: case kOpDraw3D: case kOpMove3D:
        e.X = e.X * p;
        e.Y = e.Y * p;
        e.Z = e.Z * p;
        break;
      case kOpDraw: case kOpMove:
        e.X = e.X * p;
        e.Y = e.Y * p;
        break;
      default:
        break;
    }
  }
  if (!SaveRecords(name, r)) ShowError(kTextWriteFailed);
}

void ScaleFileAxes(const std::string& name, float fx, float fy, float fz) {
  std::vector<TElementRec> r = LoadRecords(name);
  for (TElementRec& e : r) {
    if (e.Op != kOpDraw && e.Op != kOpMove && e.Op != kOpDraw3D) continue;
    e.X = e.X * fx;
    e.Y = e.Y * fy;
    // The Z of a move carries object numbers and markers, not a depth.
    if (e.Op != kOpMove) e.Z = e.Z * fz;
  }
  if (!SaveRecords(name, r)) ShowError(kTextWriteFailed);
}

float LimitAxisFactor(float f) {
  // Written as a negation so that a value that is not a number is caught as well. Zero and
  // negative factors become 0.001; 5000 becomes 1000.
  if (!(f >= kAxisFactorMin)) return kAxisFactorMin;
  return std::min(f, kAxisFactorMax);
}

namespace {

// What both scalings do first: the selection back, the question about tool
// records, one undo step; false when the user declined.
bool PrepareScaling(bool all) {
  if (!Deselect()) return false;
  if (!AskRemoveMachiningData(CurrentFile(), CurrentLayerColour(), kAskToolRecords)) return false;
  // Saved last, so that a declined question leaves no undo step behind.
  SaveUndo(LayerUndoFlags(all));
  return true;
}

}  // namespace

void ScalePercentCommand() {
  const bool all = AllLayersMode == 1;
  if (PrepareScaling(all)) ScaleLayersPercent(all);
}

// Expects PrepareScaling to have run, since it neither asks about tool records nor saves an undo
// step.
void ScaleLayersPercent(bool allLayers) {
  float value = 100, unused = 0;
  uint8_t exit = 0;
  AskFourValues(GetText(105, -19), GetText(104, -9), value, "", unused, "", unused, "", unused, 1,
                exit);
  if (exit == kExitCancelled) return;
  Log(GetText(105, -39) + " = " + Number(value));
  // The sign is dropped: -50 % scales by one half.
  const float p = std::fabs(value) / 100;
  for (const std::string& name : ScopeLayerFiles(allLayers))
    if (FileExists(name)) ScaleFileAboutOrigin(name, p);
  // Uses the same factor and the same fixed point, the origin, as the files, so texts and contours
  // stay together.
  TransformTextLines(TextLayer(allLayers), TFramePoint{p, p}, TFramePoint{0, 0}, 4);
  RequestRedraw(2);
  ClearStatusLine();
}

void ScaleAxesCommand() {
  const bool all = AllLayersMode == 1;
  if (PrepareScaling(all)) ScaleLayersXYZ(all);
}

void ScaleLayersXYZ(bool allLayers) {
  if (TextsMayBeLost()) return;
  float f[3] = {1, 1, 1};
  ReadSection(kAxisSection, f, sizeof f);
  uint8_t exit = 0;
  float unused = 0;
  AskFourValues(GetText(108, -19), GetText(109, -9), f[0], GetText(110, -9), f[1],
                GetText(111, -9), f[2], "", unused, 3, exit);
  Log(GetText(109, -9) + " " + Number(f[0]) + "; " + GetText(110, -9) + " " + Number(f[1]) + "; " +
      GetText(111, -9) + " " + Number(f[2]));
  if (exit == kExitCancelled) return;
  // Limited before they are stored, so the next dialog starts from factors that can be applied.
  for (float& v : f) v = LimitAxisFactor(v);
  WriteSection(kAxisSection, f, sizeof f);
  // Nothing would change, so the files are not rewritten.
  if (f[0] == 1 && f[1] == 1 && f[2] == 1) return;
  for (const std::string& name : ScopeLayerFiles(allLayers))
    if (FileExists(name)) ScaleFileAxes(name, f[0], f[1], f[2]);
  RequestRedraw(2);
  ClearStatusLine();
}

// --- Shift -----------------------------------------------------------------------------------

void AskShift(const TBoxRec& box, uint8_t option, TProfilePointRec& shift, uint8_t& exitCode) {
  const bool toCorner = option == 2;
  const TProfilePointRec corner =
      toCorner ? MakeProfilePointRec(0, box.Min.X, box.Min.Y) : MakeProfilePointRec(0, 0, 0);
  float x = corner.X, y = corner.Y, unused = 0;
  if (toCorner) {
    BoxXor(box);
    MarkXor(corner);
  }
  exitCode = 0;
  AskFourValues(GetText(toCorner ? 113 : 112, -39), "X:", x, "Y:", y, "", unused, "", unused, 2,
                exitCode);
  // The marks go before the exit is checked, so a cancel removes them too.
  if (toCorner) {
    BoxXor(box);
    MarkXor(corner);
  }
  // After a cancel the caller receives a zero shift.
  shift = MakeProfilePointRec(0, 0, 0);
  if (exitCode == kExitCancelled) return;
  shift.X = x - corner.X;
  shift.Y = y - corner.Y;
}

void ShiftLayers(uint8_t mode) {
  const uint8_t kind = mode & 7;
  const bool all = (mode & 8) != 0;
  TBoxRec box;
  InitBox(box);
  // Only kind 2 needs the box; for the others it stays empty, and AskShift does not use it.
  if (kind == 2) {
    if (all) {
      AllLayersExtents(true, box);
    } else {
      CurrentLayerExtents(true, box);
    }
    if (IsEmpty(box)) return;
  }
  TProfilePointRec shift;
  uint8_t exit = 0;
  AskShift(box, kind == 2 ? 2 : 1, shift, exit);
  if (exit == kExitCancelled) return;
  // The log keeps the values as typed: the corner's new place for kind 2.
  const float x = kind == 2 ? box.Min.X + shift.X : shift.X;
  const float y = kind == 2 ? box.Min.Y + shift.Y : shift.Y;
  Log(GetText(kind == 2 ? 113 : 112, -39) + " X: " + Number(x) + "; Y: " + Number(y));
  const float dx = shift.X, dy = shift.Y;
  // The text lines are shifted only after every file has been. The redraw below runs in either
  // case, because a failure may come after some layers have moved.
  if (ChangeEachFile(ScopeLayerFiles(all), [&](const std::string& name) {
        return TransformElementFile(name, MakeProfilePointRec(0, 0, 0), MakeProfilePointRec(0, dx, dy), 1);
      }))
    TransformTextLines(TextLayer(all), TFramePoint{dx, dy}, TFramePoint{0, 0}, 1);
  RequestRedraw(2);
  ClearStatusLine();
}

}  // namespace zarn
