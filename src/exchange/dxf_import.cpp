/*
 * Brings a DXF file into the drawing through a chain of temporary files. ReadDxfFile splits the
 * DXF into elements, texts and line types; the elements are expanded, cut into dashes, joined on
 * request and spread over the layers, and the texts are then appended to the text line file. The
 * steps hand their data on only through the fixed file names, some of which are used twice, so the
 * order in ImportDxfFile matters. Failures of the reader end the import before the drawing is
 * changed; its warnings are gathered into one report at the end.
 */
#include "exchange/dxf_import.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "drawing/import_postprocess.h"
#include "drawing/selection.h"
#include "exchange/exchange_files.h"
#include "fonts/text_line_file.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/contour_chaining.h"
#include "ui/file_selection.h"
#include "ui/status_line.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"
#include "ui/window_title.h"

namespace zarn {

namespace {

constexpr int16_t kTextCannotRead = 28;
constexpr int16_t kTextWriteError = 8;
constexpr int16_t kText3DEntities = 807;
constexpr int16_t kTextJoinPieces = 3721;
constexpr int16_t kTextBadGroupCode = 4460;
constexpr int16_t kTextSelfInsert = 4461;
constexpr int16_t kTextExpansionCut = 4462;
constexpr int16_t kTextNoEndOfFile = 4463;
constexpr int16_t kTextSkippedHeading = 4464;
constexpr int16_t kTextImportStopped = 4465;
constexpr int16_t kTextUnknownBlock = 4466;

constexpr const char* kReaderElements = "VekAR3.TMP";
constexpr const char* kTexts = "VekAR2.TMP";
constexpr const char* kLineTypes = "Linetype.TMP";
constexpr const char* kExpanded = "VekAR1.TMP";
// Shares its name with kReaderElements: the dashed copy overwrites the reader's output, which is
// no longer needed once ExpandCurveRecords has run.
constexpr const char* kDashed = "VekAR3.TMP";
constexpr const char* kLayerPieces = "VekAR4.TMP";
constexpr const char* kTextsAside = "VekAR10.TMP";
constexpr size_t kBlock = 5000;

// A file that is missing or empty gives an empty list, and an incomplete record at the end is
// dropped.
std::vector<TElementRec> LoadRecords(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<TElementRec> r(bytes.size() / sizeof(TElementRec));
  if (!r.empty()) std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TElementRec));
  return r;
}

bool SaveRecords(const std::string& name, const std::vector<TElementRec>& records) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(records.data()),
            std::streamsize(records.size() * sizeof(TElementRec)));
  return bool(out);
}

// The error_code form keeps a missing file from throwing.
void RemoveFile(const std::string& name) {
  std::error_code ec;
  std::filesystem::remove(name, ec);
}

// Does nothing when the source is missing, so callers need not know whether the earlier step
// produced a file.
void RenameFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, to, ec);
}

// The walk of ApplyLineTypes: cuts draws into dashes and gaps.
class DashWalk {
 public:
  explicit DashWalk(std::vector<TLineTypeFileRec> types) : types_(std::move(types)) {}

  // Line type records (22) steer the walk and are not passed on. Moves and draws update the last
  // position even when drawn solid, because Dash needs the start of the next draw.
  void Take(const TElementRec& r, std::vector<TElementRec>& out) {
    switch (r.Op) {
      case 22:
        Switch(r);
        return;
      case kOpMove:
        out.push_back(r);
        SetLast(r);
        return;
      case kOpDraw:
      case kOpDraw3D:
        if (solid_ || items_ <= 1) out.push_back(r);
        else Dash(r, out);
        SetLast(r);
        return;
      default:
        out.push_back(r);
        return;
    }
  }

 private:
  void SetLast(const TElementRec& r) {
    lastX_ = r.X;
    lastY_ = r.Y;
  }

  void Switch(const TElementRec& r) {
    const double x = std::nearbyint(double(r.X));
    // NaN or a value too large for int32_t becomes -1, which means solid.
    const int32_t index = std::fabs(x) < 1e9 ? int32_t(x) : -1;
    // Repeating the current type must not restart its pattern, or the dashes would begin anew at
    // each such record.
    if (index == current_) return;
    current_ = index;
    // Solid is set first, so each early return below leaves an unknown or unusable type drawn
    // solid.
    solid_ = true;
    if (index < 0 || size_t(index) >= types_.size()) return;
    const TLineTypeFileRec& t = types_[size_t(index)];
    if (!(t.PatternLength > 0.0001f)) return;
    // Twelve is the size of dashes_; a larger count in the file would read past it.
    items_ = std::min<int>(int(t.ItemCount), 12);
    for (int i = 0; i < 12; ++i) dashes_[i] = t.Dashes[i];
    // A pattern of dots only never advances along a line: drawn solid.
    double sum = 0;
    for (int i = 0; i < items_; ++i) sum += std::fabs(dashes_[i]);
    if (sum <= 0.0001) return;
    solid_ = false;
    k_ = 1;
    NextElement();
  }

  // Zero or positive lengths are pen down, negative ones are gaps. k_ counts from 1 and already
  // points to the element after the one loaded.
  void NextElement() {
    if (k_ > items_) k_ = 1;
    const float v = dashes_[k_ - 1];
    penDown_ = v >= 0;
    length_ = std::fabs(double(v));
    ++k_;
  }

  // length_ is what remains of the current element and carries over to the next draw, so the
  // pattern runs on around corners. With dashes 5, -3 and a draw of 10: draw to 5, move to 8, draw
  // the last 2, and 3 of that dash remain for the next draw.
  void Dash(const TElementRec& r, std::vector<TElementRec>& out) {
    const double dx = double(r.X) - lastX_, dy = double(r.Y) - lastY_;
    const double total = std::hypot(dx, dy);
    double d = total;
    double x = lastX_, y = lastY_;
    // The lower bound also keeps a draw of no length out of the loop, where total would be a zero
    // divisor.
    while (d > 0.001 && d >= length_) {
      x += dx / total * length_;
      y += dy / total * length_;
      if (penDown_) out.push_back({r.Op, float(x), float(y), r.Z});
      else out.push_back({kOpMove, float(x), float(y), 0});
      d -= length_;
      NextElement();
    }
    if (d <= 0) return;
    // A gap reaching the end of the draw writes nothing; its move follows when the gap ends within
    // a later draw.
    if (penDown_) out.push_back(r);
    length_ -= d;
  }

  std::vector<TLineTypeFileRec> types_;
  int32_t current_ = -1;
  bool solid_ = true;
  int items_ = 0;
  float dashes_[12] = {};
  int k_ = 1;
  bool penDown_ = true;
  double length_ = 0;
  double lastX_ = 0, lastY_ = 0;
};

}  // namespace

// Lines are separated by CR LF with none at the end, and a skipped kind reads like "HATCH: 2". An
// empty result tells the caller to show no window. The 3D warning is not included, as
// ImportDxfFile puts it on the status line.
std::string DxfImportReport(uint8_t warnings, const DxfSkippedKinds& skipped) {
  std::string text;
  bool first = true;
  auto line = [&](const std::string& s) {
    if (!first) text += "\r\n";
    text += s;
    first = false;
  };
  if (warnings & kDxfUnknownBlock) line(GetText(kTextUnknownBlock, -40));
  if (warnings & kDxfSelfInsert) line(GetText(kTextSelfInsert, -40));
  if (warnings & kDxfExpansionCut) line(GetText(kTextExpansionCut, -40));
  if (warnings & kDxfNoEndOfFile) line(GetText(kTextNoEndOfFile, -40));
  if (!skipped.empty()) {
    line(GetText(kTextSkippedHeading, -40));
    for (const auto& [kind, count] : skipped) line(kind + ": " + std::to_string(count));
  }
  return text;
}

void ApplyLineTypes() {
  std::ifstream in(kLineTypes, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  // Removed before any return, so that a later import cannot pick up this one's line types.
  RemoveFile(kLineTypes);
  std::vector<TLineTypeFileRec> types(bytes.size() / sizeof(TLineTypeFileRec));
  if (!types.empty()) std::memcpy(types.data(), bytes.data(), types.size() * sizeof(TLineTypeFileRec));
  // With fewer than two types the expanded file stays as it is, its line type records included.
  if (types.size() < 2) return;
  // One walk serves all blocks, since the position and the pattern must continue across a block
  // boundary.
  DashWalk walk(std::move(types));
  std::ifstream src(kExpanded, std::ios::binary);
  std::ofstream dst(kDashed, std::ios::binary | std::ios::trunc);
  std::vector<TElementRec> block(kBlock), out;
  while (src) {
    src.read(reinterpret_cast<char*>(block.data()), std::streamsize(kBlock * sizeof(TElementRec)));
    const size_t n = size_t(src.gcount()) / sizeof(TElementRec);
    if (n == 0) break;
    out.clear();
    for (size_t i = 0; i < n; ++i) walk.Take(block[i], out);
    dst.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size() * sizeof(TElementRec)));
  }
  src.close();
  const bool written = bool(dst);
  dst.close();
  // The undashed file is still in place at this point, so after a failed write the import goes on
  // with solid lines.
  if (!written) {
    ShowError(kTextWriteError);
    RemoveFile(kDashed);
    return;
  }
  RemoveFile(kExpanded);
  RenameFile(kDashed, kExpanded);
}

void JoinImportedPieces() {
  if (!AskYesNo(GetText(kTextJoinPieces, -39))) return;
  // The texts are parked under another name while the contours are chained; whatever then stands
  // under kTexts is deleted before they are put back.
  RenameFile(kTexts, kTextsAside);
  const std::vector<TElementRec> in = LoadRecords(kExpanded);
  std::vector<TElementRec> out, pieces;
  out.reserve(in.size());
  auto endLayer = [&] {
    if (pieces.empty()) return;
    // Pieces that could not be joined whole are imported as they came.
    const bool joinedWhole = SaveRecords(kLayerPieces, pieces) && ChainContoursQuiet(kLayerPieces);
    const std::vector<TElementRec> joined = joinedWhole ? LoadRecords(kLayerPieces) : pieces;
    out.insert(out.end(), joined.begin(), joined.end());
    pieces.clear();
  };
  for (const TElementRec& r : in) {
    if (r.Op == kOpDraw || r.Op == kOpMove || r.Op == kOpDraw3D) {
      pieces.push_back(r);
      continue;
    }
    // The pieces of the layer before must go out ahead of the new layer record, or they would land
    // on the wrong layer. Other records are copied at once and so precede the pieces still being
    // collected.
    if (r.Op == kOpLayer) endLayer();
    out.push_back(r);
  }
  // No layer record follows the last layer, so its pieces are written here.
  endLayer();
  if (!SaveRecords(kExpanded, out)) ShowError(kTextWriteError);
  RemoveFile(kLayerPieces);
  RemoveFile(kTexts);
  RenameFile(kTextsAside, kTexts);
}

void AppendImportedTexts() {
  TDrawingHeaderRec header;
  ReadSignHeader(header);
  std::vector<uint8_t> file = ReadFileBytes(kTextLineFileName);
  const int32_t lines = std::clamp<int32_t>(int32_t(header.LineCount), 0, kMaxTextLines);
  // Cuts or pads the file to exactly the slots the header counts, so that the first new text
  // starts at the next slot boundary.
  file.resize(size_t(kSignHeaderSize) + size_t(kTextSlotSize) * size_t(lines), 0);
  std::ifstream in(kTexts, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int32_t added = 0;
  // Stops at an incomplete record and at kMaxTextLines; texts beyond that limit are left out.
  for (size_t at = 0; at + kTextLineSize <= bytes.size() && lines + added < kMaxTextLines;
       at += kTextLineSize) {
    TTextLineRec line;
    std::memcpy(&line, bytes.data() + at, sizeof line);
    line.Layer = ReduceLayerNumber(float(line.Layer));
    if (std::fabs(line.FrameWidth) < 0.01f && line.FrameType == 'V' && std::fabs(line.WidthFactor) >= 0.01f)
      line.FrameWidth = 1.0f;
    TTextFrameRec frame;
    ClearTextLineExtra(frame);
    const uint8_t* l = reinterpret_cast<const uint8_t*>(&line);
    const uint8_t* f = reinterpret_cast<const uint8_t*>(&frame);
    // A slot is the line record followed directly by its frame record; together they must fill
    // kTextSlotSize, the step used in the resize above.
    file.insert(file.end(), l, l + sizeof line);
    file.insert(file.end(), f, f + sizeof frame);
    ++added;
  }
  if (added == 0) return;
  // The header is put back over the start of the bytes only now that the number of texts taken is
  // known, and the file is then replaced as a whole.
  header.LineCount = int16_t(lines + added);
  std::memcpy(file.data(), &header, sizeof header);
  if (!ReplaceFileBytes(kTextLineFileName, file)) ShowError(kTextWriteError);
}

void ImportDxfFile(const std::string& name, bool askJoin) {
  // The import is expanded in the selection file: a selection of the
  // user's there is never written over (text 8 shown).
  if (!DiscardSelection()) return;
  uint8_t warnings = 0, result = 0;
  DxfSkippedKinds skipped;
  ReadDxfFile(name, kReaderElements, kTexts, warnings, result, kLineTypes, &skipped);
  // Each result but kDxfDone returns before the drawing is touched, and without the warnings
  // report.
  switch (result) {
    case kDxfDone: break;
    case kDxfCannotRead: ShowError(kTextCannotRead); return;
    case kDxfCannotCreate:
    case kDxfWriteFailed: ShowError(kTextWriteError); return;
    case kDxfStopped: ShowError(kTextImportStopped); return;
    default: ShowError(kTextBadGroupCode); return;  // a damaged file is said so
  }
  HideCursor();
  // Expansion comes before the line types because DashWalk cuts only draws; a curve record would
  // pass through undashed.
  ExpandCurveRecords(kReaderElements, kExpanded, CurrentLayerColour(), 0);
  ApplyLineTypes();
  if (askJoin) JoinImportedPieces();
  DistributeImportToLayers(kExpanded);
  UpdateWindowTitle(kProgramVersion);
  if (CountElementRecords(kTexts) > 0) AppendImportedTexts();
  // Runs after both the elements and the texts have arrived, so that the counts can take in both.
  UpdateAllLayerCounts();
  ZoomToExtents("", kViewAllLayers);
  if (warnings & kDxf3DEntities) WriteStatusLine(1, GetText(kText3DEntities, -40), 12, 15);
  const std::string report = DxfImportReport(warnings, skipped);
  if (!report.empty()) ShowWarning(report);
}

// An empty name means no file was chosen. Started from here, the import asks whether to join the
// pieces.
void ImportDxf() {
  const std::string chosen = ChooseExchangeFile(kLastImportFolderSection, ".DXF", kFileModeOpen);
  if (!chosen.empty()) ImportDxfFile(chosen, true);
}

}  // namespace zarn
