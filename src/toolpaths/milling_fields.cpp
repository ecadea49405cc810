/*
 * Fills the field descriptions of milling dialogs, appends toolpath blocks to layer files and
 * disposes of the contours they came from. A command holds its target files, calls
 * BeginMillingBlock, writes its records and finishes with EndMillingBlock, or with
 * DropMillingBlock if the path failed. TMillingBlock carries the record counts from one step to
 * the next, and the holds share one list of file names so that nested ones do not overlap.
 * DisposeSourceContours comes last, as it may shift the block within its file.
 */
#include "toolpaths/milling_fields.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "fonts/text_line_file.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/held_aside.h"
#include "foundation/short_strings.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/record_appends.h"
#include "machining/toolpath_header.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr int16_t kLabelWidth = 30;

std::string Label(int16_t text) { return GetText(text, -kLabelWidth); }

// Clamped before the cast, because converting a float outside the int16_t range is undefined:
// 40000 becomes 32767, and NaN or infinity gives 0.
int16_t Whole(float v) {
  if (!std::isfinite(v)) return 0;
  return int16_t(std::clamp(std::nearbyint(v), -32768.0f, 32767.0f));
}

}  // namespace

std::string ListErrorEntry() { return "   " + GetText(10083, -39); }

void SetPicture(TFieldDescRec& f, const char* name, int16_t width, int16_t height) {
  f.Picture = name;
  f.PictureWidth = width;
  f.PictureHeight = height;
}

void ToolNumberField(TFieldDescRec& f, int16_t text, int16_t tool) {
  f = TFieldDescRec{};
  f.Label = Label(text);
  f.Kind = 'W';
  f.Width = 4;
  f.Value = float(std::clamp<int16_t>(tool, 0, 199));
  f.Min = 0.0f;
  f.Max = 199.0f;
  f.ToolLink = 1;
  SetPicture(f, kPicTool, 200, 120);
}

void TargetLayerField(TFieldDescRec& f, int16_t layer) {
  f = TFieldDescRec{};
  f.Label = Label(1423);
  f.Kind = 'L';
  f.Width = 4;
  f.Value = float(layer);
  f.Min = 0.0f;
  f.Max = float(HighestLayer);
  SetPicture(f, kPicTargetLayer, 203, 120);
}

void YesNoField(TFieldDescRec& f, int16_t text, bool yes, uint8_t width) {
  f = TFieldDescRec{};
  f.Label = Label(text);
  f.Kind = 'B';
  f.Width = width;
  f.Value = yes ? 1.0f : 0.0f;
}

// Needs min no greater than max, as std::clamp demands. A value of 12 in a range of 0 to 10 shows
// 10; NaN or infinity shows min.
void NumberField(TFieldDescRec& f, int16_t text, float value, float min, float max,
                 uint8_t decimals, uint8_t width) {
  f = TFieldDescRec{};
  f.Label = Label(text);
  f.Kind = decimals == 0 ? 'I' : 'S';
  f.Width = width;
  f.Decimals = decimals;
  // A stored value outside the field's range is brought into it.
  f.Value = std::isfinite(value) ? std::clamp(value, min, max) : min;
  f.Min = min;
  f.Max = max;
}

// Entries sit at 1 to count, leaving slot 0 alone, so the field value is the index. With three
// entries a stored 7 puts the error text in slot 4 and sets Value to 4 above a Max of 3, which is
// how ListShowsError recognises it.
void ListField(TFieldDescRec& f, int16_t text, int16_t value, const std::vector<std::string>& entries,
               uint8_t width) {
  f = TFieldDescRec{};
  f.Label = Label(text);
  f.Kind = 'A';
  f.Width = width;
  const int16_t count = int16_t(std::min<size_t>(entries.size(), kChoiceEntryCount - 1));
  f.Min = 1.0f;
  f.Max = float(count);
  NewChoiceList(f.List);
  f.List->Width = width;
  for (int16_t i = 0; i < count; ++i) f.List->Entries[size_t(i + 1)] = entries[size_t(i)];
  if (value >= 1 && value <= count) {
    f.Value = float(value);
  } else {
    // A stored value outside the list is shown, not used: the entry behind
    // the list names it until the user picks a real one.
    f.List->Entries[size_t(count + 1)] = ListErrorEntry();
    f.Value = float(count + 1);
  }
}

bool ListShowsError(const TFieldDescRec& f) {
  return f.Kind == 'A' && (f.Value < f.Min || f.Value > f.Max);
}

// Gives count + 1 while the error entry is showing, so ListShowsError has to be asked first.
int16_t ListValue(const TFieldDescRec& f) { return Whole(f.Value); }

uint8_t YesNoChar(const TFieldDescRec& f) { return f.Value == 1.0f ? 'J' : 'N'; }

// The position is the value: 1 is 2D, 2 is 2D+3D and 3 is 3D. Reordering would give stored values
// another meaning.
std::vector<std::string> CorrectionEntries() {
  return {PadLeft("2D", 8), PadLeft("2D+3D", 8), PadLeft("3D", 8)};
}

std::vector<std::string> SideEntries() {
  return {PadLeft(GetText(1549, -8), 8), PadLeft(GetText(1550, -8), 8)};
}

std::vector<std::string> DirectionEntries() {
  return {PadLeft(GetText(1472, -8), 8), PadLeft(GetText(1473, -8), 8)};
}

std::vector<std::string> ClearingEntries() {
  return {PadLeft(GetText(529, -8), 8), PadLeft(GetText(2897, -8), 8), PadLeft(GetText(530, -8), 8),
          PadLeft(GetText(531, -8), 8)};
}

std::string MillingTitle(int16_t n) { return GetText(n, -39) + " " + GetText(757, -39); }

// The hold comes before the file is created, so that a put-back knows it was missing.
// RecordsBefore is counted ahead of the header: in a layer of 120 records the block begins at 120.
// If the file does not open, WithHeader stays false and EndMillingBlock patches nothing.
void BeginMillingBlock(TBlockLayersHold& held, int16_t layer, const TToolRec& tool, float kind,
                       bool withHeader, TMillingBlock& block) {
  held.Add(layer);
  block = TMillingBlock{};
  block.Layer = layer;
  std::string name;
  LayerFileName(layer, name);
  if (!FileExists(name)) CreateEmptyFile(name);
  block.RecordsBefore = CountElementRecords(name);
  block.Start = block.RecordsBefore;
  if (!withHeader) return;
  int16_t h = 0;
  OpenElementFile(name, 1, h, 2);
  if (h == 0) return;
  SeekElementFileEnd(h);
  int32_t end = 0;
  WriteElementFileHeader(uint16_t(layer), h, tool, KindBits(kind), block.Header, block.Start, end);
  CloseFile(h);
  block.WithHeader = true;
}

void EndMillingBlock(const TBoxRec& box, TMillingBlock& block) {
  std::string name;
  LayerFileName(block.Layer, name);
  if (block.WithHeader) {
    int16_t h = 0;
    OpenElementFile(name, 1, h, 2);
    if (h != 0) {
      SeekElementFileEnd(h);
      const int32_t end = FileSize(ElementFiles[h]);
      PatchElementFileHeader(h, box, block.Header, block.Start, end);
      CloseFile(h);
    }
  }
  UpdateLayerCount(block.Layer);
}

// Cuts the file back to its old length, so whatever was appended after the block goes too; call it
// before starting another block in the same layer.
void DropMillingBlock(const TMillingBlock& block) {
  std::string name;
  LayerFileName(block.Layer, name);
  CutRecordListTo(name, block.RecordsBefore);
  UpdateLayerCount(block.Layer);
}

namespace {

// Drops the first `records` records of the layer file; the rest is written
// through a temporary file, so the layer is either as it was or cut.
void DropLeadingRecords(int16_t layer, int32_t records) {
  std::string name;
  LayerFileName(layer, name);
  std::ifstream in(name, std::ios::binary);
  if (!in) return;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const size_t cut = std::min(bytes.size(), size_t(records) * sizeof(TElementRec));
  WriteFileAtomically(name, bytes.substr(cut));
}

}  // namespace

namespace {

// The files held by the holds of this session: a nested hold leaves them
// to the outer one, whose copy is the older.
std::vector<std::string>& HeldBlockFiles() {
  static std::vector<std::string> files;
  return files;
}

}  // namespace

TBlockLayersHold::TBlockLayersHold(std::initializer_list<int16_t> layers) {
  for (const int16_t layer : layers) Add(layer);
}

void TBlockLayersHold::Add(int16_t layer) {
  std::string home;
  LayerFileName(layer, home);
  AddFile(home);
}

void TBlockLayersHold::AddFile(const std::string& home) {
  std::vector<std::string>& files = HeldBlockFiles();
  if (std::find(files.begin(), files.end(), home) != files.end()) return;
  if (!FileExists(home)) {
    // Nothing stood there: a put-back removes what the command began.
    HoldAside(std::string(), home);
  } else {
    std::string copy;
    ChangeExtension(home, ".HLD", copy);
    if (!CopyFileBytesQuiet(home, copy, false)) {
      // Removes a partly written copy. The file is not entered in the list, so a later Add tries
      // again.
      DeleteFileQuiet(copy);
      return;
    }
    HoldAside(copy, home);
    held_.emplace_back(copy, home);
    files.push_back(home);
    return;
  }
  held_.emplace_back(std::string(), home);
  files.push_back(home);
}

// Each hold ends before its copy is deleted; the other way round, a stop in between would leave a
// hold whose copy is gone. Clearing held_ makes the destructor's second call harmless.
void TBlockLayersHold::Release() {
  std::vector<std::string>& files = HeldBlockFiles();
  for (auto h = held_.rbegin(); h != held_.rend(); ++h) {
    ReleaseHeldAside(h->second);
    if (!h->first.empty()) DeleteFileQuiet(h->first);
    std::erase(files, h->second);
  }
  held_.clear();
}

TBlockLayersHold::~TBlockLayersHold() { Release(); }

// Call it after EndMillingBlock, which still needs block.Start: when source and target are the
// same layer, the cut moves the block to the front and its stored positions no longer fit.
void DisposeSourceContours(uint8_t deleteFlag, bool hadSelection, const TMillingBlock& block) {
  if (deleteFlag != 'J') {
    // One that cannot go back whole stays selected (text 8 shown).
    if (hadSelection && !Deselect()) RequestRedraw(kViewDrawing);
    return;
  }
  if (hadSelection) {
    // Consumed: the paths stand in their layer.
    DropSelection();
    return;
  }
  if (block.Layer == CurrentLayer) {
    // The block went into the layer whose contours are the source: only
    // the records that were there before it go.
    DropLeadingRecords(CurrentLayer, block.RecordsBefore);
  } else {
    std::string name;
    CurrentLayerFileName(name);
    CreateEmptyFile(name);
  }
  UpdateLayerCount(CurrentLayer);
  if (HasTextLines()) DeleteTextLinesOfLayer(CurrentLayer);
}

}  // namespace zarn
