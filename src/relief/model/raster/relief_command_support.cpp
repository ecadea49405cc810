/*
 * Carries structure in the Z values of element records: an object key on a move-to, a pen link, or
 * the marker where two files were joined. Record files are read into memory in blocks; an outline
 * is stored by rebuilding the file and swapping it in, while joining and splitting change the file
 * in place. Percent progress works in pairs, a start call yielding the start and factor that the
 * step calls take. The window record that OpenSidePanel fills gives the preview functions their
 * coordinates. The name functions map stored names to and from the project folder, and the
 * measuring loop polls the mouse until a button is down.
 */
#include "relief/model/raster/relief_command_support.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/short_strings.h"
#include "foundation/silent_files.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/files/relief_parking.h"
#include "relief/model/profiles/profile_curves.h"
#include "shell/screen_layout.h"
#include "ui/buttons.h"
#include "ui/choice_fields.h"
#include "ui/file_previews.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/progress_bar.h"
#include "ui/relief_bridge.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr size_t kBlock = 5000;
constexpr float kPenLinkZ = -10000.0f;
constexpr int16_t kPickText = 82;
constexpr int16_t kReliefPanelWidth = 208;

// Takes the start and factor made by StartPercent. With start 20 and factor 2, value 45 gives 50.
// The negated comparison also sends a NaN to 0, which a plain p < 0 would let through to the
// integer cast.
int32_t PercentOf(double factor, double start, double value) {
  const double p = std::nearbyint((value - start) * factor);
  if (!(p >= 0)) return 0;
  return int32_t(std::min(p, 100.0));
}

// A range narrower than 0.001 gets factor 100 so that nothing is divided by a near-zero width. A
// falling range works too: from 70 to 20 the factor is -2, and value 45 gives (45 - 70) x -2 = 50.
void StartPercent(double& start, double& factor, double end, double startValue) {
  start = startValue;
  factor = std::fabs(end - startValue) < 0.001 ? 100.0 : 100.0 / (end - startValue);
}

// Whole files of element records through the checked wrappers.
std::vector<TElementRec> ReadRecords(const std::string& name) {
  // An unopened file and an empty one both give an empty vector, so callers cannot tell them
  // apart.
  std::vector<TElementRec> records;
  TFileVar f;
  Assign(f, name);
  FileMode = 0;
  Reset(f, kElementRecSize, 0);
  // FileMode is global, so it goes back to 2 before the open check; otherwise the early return
  // would leave it at 0 for later opens.
  FileMode = 2;
  if (!f.IsOpen()) return records;
  std::vector<TElementRec> block(kBlock);
  uint32_t got = 0;
  // A block that is not full ends the loop. A file of exactly 5000 records therefore takes a
  // second read, which gets 0.
  do {
    BlockRdL(f, block.data(), uint32_t(kBlock), got);
    records.insert(records.end(), block.begin(), block.begin() + got);
  } while (got == kBlock);
  Close(f);
  return records;
}

// True means that every block was written in full. An empty vector still creates the file, now
// empty, and counts as success.
bool WriteRecords(const std::string& name, const std::vector<TElementRec>& records) {
  TFileVar f;
  Assign(f, name);
  Rewrite(f, kElementRecSize);
  if (!f.IsOpen()) return false;
  uint32_t written = 0;
  bool complete = true;
  for (size_t at = 0; at < records.size(); at += kBlock) {
    const uint32_t n = uint32_t(std::min(kBlock, records.size() - at));
    BlockWrL(f, records.data() + at, n, written);
    complete = complete && written == n;
  }
  Close(f);
  return complete;
}

// The records replace the file only when all of them were written.
void ReplaceRecords(const std::string& name, const std::vector<TElementRec>& records) {
  // The temporary name differs by a trailing "~" and so lies in the same folder as the file it
  // replaces.
  const std::string temporary = name + "~";
  if (WriteRecords(temporary, records))
    RenameWorkFile(temporary, name);
  else
    DeleteFileIfExists(temporary);
}

// Tested on move-tos: Z -1003 opens object 3, while a further contour inside an object, with Z 0,
// is no key.
bool IsObjectKey(float z) { return z <= -1000.0f; }

// Keeps the closing slash, so folder + rest gives the path back. A bare name has an empty folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Base name and extension of a name (the extension from the last dot).
void NameParts(const std::string& path, std::string& base, std::string& ext) {
  // The folder goes first, so that a dot in a folder name is not taken for the extension.
  // "a.b/curve" gives base "curve" and no extension; ".PLI" gives an empty base.
  const std::string file = path.substr(FolderOf(path).size());
  const size_t dot = file.find_last_of('.');
  base = dot == std::string::npos ? file : file.substr(0, dot);
  ext = dot == std::string::npos ? std::string() : file.substr(dot);
}

// A negative length means no limit. The cut is made at the end of the name, so a tight limit takes
// the extension first.
void CutTo(std::string& s, int32_t length) {
  if (length >= 0 && s.size() > size_t(length)) s.resize(size_t(length));
}

std::string InProject(const std::string& base, const std::string& ext) {
  return ProjectFolder() + base + ext;
}

// Shortens a path inside the project folder to its bare file name and leaves paths into other
// folders as they are. The folders are compared as exact text. A name without a base becomes
// emptyName, which itself has no base, so a second call gives the same result.
void ResolveInProject(std::string& name, int32_t length, const char* emptyName) {
  std::string base, ext;
  NameParts(name, base, ext);
  if (base.empty()) {
    name = emptyName;
  } else if (FolderOf(name) == ProjectFolder()) {
    name = base + ext;
  }
  CutTo(name, length);
}

}  // namespace

// --- Undo, backup and progress -----------------------------------------------------

void ReliefUndoCopy(bool withIntermediate) {
  // The properties belong to the layer's outlines: an undo that gave back an
  // outline without its property record would bring back half an object.
  const uint16_t flags = kUndoReliefLayer | kUndoProperties;
  SaveUndo(withIntermediate ? flags | kUndoIntermediate : flags);
}

void RenameReliefToBak() { ParkCurrentRelief(WorkFolder + "RELAR0.BAK", RenameWorkFile); }

void ProgressPercentStart(double& start, double& factor, double end, double startValue) {
  StartPercent(start, factor, end, startValue);
  OpenProgressBar(100);
}

void BeginRangeProgress(double& start, double& factor, double end, double startValue) {
  StartPercent(start, factor, end, startValue);
  ReliefProgressStart(100);
}

// Continues a run begun with ProgressPercentStart, which opened the bar moved here;
// StepRangeProgress belongs to BeginRangeProgress in the same way.
int32_t ProgressPercentStep(double factor, double start, double value) {
  const int32_t p = PercentOf(factor, start, value);
  AdvanceProgressBarTimed(p);
  return p;
}

int32_t StepRangeProgress(double factor, double start, double value) {
  const int32_t p = PercentOf(factor, start, value);
  ReliefProgressStep(p);
  return p;
}

// --- Selection and intermediate file -----------------------------------------------

void PickFromIntermediate(int32_t kind) {
  // A selection left from before is not written over (text 8 shown).
  if (!DiscardSelection()) return;
  WriteStatusLine(1, GetText(kPickText, -39), kStatusWhite, kStatusBlack);
  Beep();
  // The press that chose the command is no pick: the prompt stays until a
  // fresh one.
  WaitMouseRelease();
  const uint8_t flags = kind == 1 ? 24 : kind == 2 ? 20 : 16;
  SelectInteractive(kIntermediateFile, flags);
  // The idle band again, not an empty input field.
  RefreshStatusLine();
}

void StoreSelectionInIntermediate(const std::string& file, float key) {
  const std::vector<TElementRec> old = ReadRecords(file);
  const std::vector<TElementRec> outline = ReadRecords(kSelectionFile);
  // Both positions start at the end of the file, so with key 0 or a key that is not found nothing
  // is cut out and the outline is appended.
  size_t first = old.size(), after = old.size();
  if (key != 0) {
    // With move-tos keyed -1001, -1002, -1003 and key -1002, first stops at the second and after
    // at the third. Move-tos with Z 0 or with the same key in between belong to the object and go
    // with it. An empty selection thus removes the object's old contours.
    for (size_t i = 0; i < old.size(); ++i)
      if (old[i].Op == kOpMove && old[i].Z == key) {
        first = i;
        break;
      }
    // The object runs to the next move-to that carries another object's key.
    for (after = first + (first < old.size() ? 1 : 0); after < old.size(); ++after)
      if (old[after].Op == kOpMove && IsObjectKey(old[after].Z) && old[after].Z != key) break;
  }
  std::vector<TElementRec> rebuilt(old.begin(), old.begin() + std::ptrdiff_t(first));
  rebuilt.insert(rebuilt.end(), outline.begin(), outline.end());
  rebuilt.insert(rebuilt.end(), old.begin() + std::ptrdiff_t(after), old.end());
  ReplaceRecords(file, rebuilt);
  // The stored outline is also drawn at once, from the records in memory, so the screen shows it
  // without a full redraw.
  SetColorMode(platform::kRop2CopyPen, 13);
  for (const TElementRec& r : outline) {
    if (r.Op == kOpMove)
      MoveToWorld(r.X, r.Y);
    else
      LineToWorld(r.X, r.Y);
  }
}

// Changes the first record in place and leaves the file's length and other records alone. An empty
// selection stays empty.
void ClearSelectionHeaderZ() {
  TFileVar f;
  Assign(f, kSelectionFile);
  Reset(f, kElementRecSize, 2);
  if (!f.IsOpen()) return;
  TElementRec r{};
  uint32_t got = 0;
  BlockRdL(f, &r, 1, got);
  if (got == 1) {
    r.Z = 0;
    // The read moved the file position past the record, so the write needs the step back to land
    // on it.
    Seek(f, 0);
    BlockWrL(f, &r, 1, got);
  }
  Close(f);
}

void AppendMarkedFile(const std::string& target, const std::string& source) {
  std::vector<TElementRec> records = ReadRecords(source);
  if (!records.empty()) {
    // The source's first point itself becomes the marker, so no record is added and its own Z is
    // lost. Appending 10 records to 40 gives 50 with the marker at index 40, where SplitAtMarker
    // later cuts.
    records[0].Op = kOpDraw;
    records[0].Z = kSplitMarkerZ;
    TFileVar f;
    Assign(f, target);
    Reset(f, kElementRecSize, 2);
    if (f.IsOpen()) {
      // The file is opened with the record size, so the position and FileSize count records and
      // not bytes.
      Seek(f, FileSize(f));
      uint32_t written = 0;
      for (size_t at = 0; at < records.size(); at += kBlock)
        BlockWrL(f, records.data() + at, uint32_t(std::min(kBlock, records.size() - at)), written);
      Close(f);
    }
  }
  // Runs on the selection file whatever the target is, and also when the source was empty.
  ConvertPenUpMarks(kSelectionFile, 1);
}

void SplitAtMarker(const std::string& file, const std::string& secondFile) {
  const std::vector<TElementRec> records = ReadRecords(file);
  // Stays at the record count when no marker is found; the second file is then written empty and
  // the first is left untouched.
  size_t keep = records.size();
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].Z == kSplitMarkerZ) {
      keep = i;
      break;
    }
  std::vector<TElementRec> second(records.begin() + std::ptrdiff_t(keep), records.end());
  // Undoes the joining: the marker, first in this part, becomes a move-to again, and so does each
  // pen link, which separates the contours once more.
  for (TElementRec& r : second)
    if (r.Z == kPenLinkZ || r.Z == kSplitMarkerZ) {
      r.Op = kOpMove;
      r.Z = 0;
    }
  // The second file is complete before the first is cut.
  if (!WriteRecords(secondFile, second)) return;
  if (keep == records.size()) return;
  TFileVar f;
  Assign(f, file);
  Reset(f, kElementRecSize, 2);
  if (!f.IsOpen()) return;
  // Truncate cuts at the current position, so the marker and what follows it go, and the records
  // before it stay.
  Seek(f, int64_t(keep));
  Truncate(f);
  Close(f);
}

// --- Panels and previews -----------------------------------------------------------

void OpenSidePanel(int16_t row, TWindowRec& window) {
  HideCursor();
  window = TWindowRec{};
  window.X1 = int16_t(ScreenWidth - kReliefPanelWidth);
  window.X2 = ScreenWidth;
  // Y2 - Y1 is 127 for every row, so Rows below comes to (127 + 16) / 16 = 8.
  window.Y1 = int16_t(TopBandHeight + 16 * row - 1);
  window.Y2 = int16_t(TopBandHeight + 16 * row + 126);
  // The panel covers the side menu: what lies below is kept, so that
  // closing the panel puts the menu back.
  window.Rows = int16_t((window.Y2 - window.Y1 + 16) / 16);
  OpenWindow(window);
  // Set again after OpenWindow so that the panel and the previews, which measure from X2, reach
  // the screen's right edge whatever that call left in the record.
  window.X2 = ScreenWidth;
  window.TextX = int16_t(window.X1 + 8);
  window.TextY = int16_t(window.Y1 + 38);
  DrawGradientPanel(window.X1, window.Y1, window.X2, window.Y2, " ");
}

void OpenPreviewPanel(TWindowRec& window) { OpenSidePanel(2, window); }

// Needs a window already filled by OpenSidePanel. A missing profile file returns before anything
// is drawn, so the panel keeps its last picture.
void PreviewProfileCurve(const std::string& profileFile, const TWindowRec& window) {
  if (!FileExistsQuiet(profileFile)) return;
  HideCursor();
  ConvertProfileFile(profileFile, kProfilePreviewFile);
  const TButtonRec inner{1, int16_t(window.X1 + 4), int16_t(window.Y1 + 28),
                         int16_t(window.X2 - 4), int16_t(window.Y2 - 4)};
  {
    // The clip lies one pixel inside the box, while the drawing area counts from 0 within the
    // viewport. In a panel 208 wide the box spans 200 and the drawing 0 to 196. The enclosing
    // block ends the viewport before the title bar is drawn in screen coordinates.
    const TButtonRec clip{1, int16_t(inner.X1 + 1), int16_t(inner.Y1 + 1), int16_t(inner.X2 - 1),
                          int16_t(inner.Y2 - 1)};
    PreviewBoxViewport viewport(clip);
    const TButtonRec drawing{1, 0, 0, int16_t(inner.X2 - inner.X1 - 4),
                             int16_t(inner.Y2 - inner.Y1 - 4)};
    DrawElementPreview(kProfilePreviewFile, drawing, kNoPreviewFill, false);
  }
  std::string title = " ";
  // A profile file shorter than 2 bytes gets a blank title instead of its name.
  if (GetFileSizeQuiet(profileFile) >= 2) {
    title = profileFile;
    CutFromLeft(title, window.X2 - window.X1 - 12);
  }
  DrawTitleBar(window.X1, window.Y1, window.X2, int16_t(window.Y1 + 25), title);
}

void LoadStandardProfile(std::string& name, int32_t maxLength, const TWindowRec& window) {
  // Resolving comes first so that the preview is given the name as it stands afterwards.
  ResolveStandardProfile(name, maxLength, CurveQuality);
  PreviewProfileCurve(name, window);
}

void WriteStandardProfileTemp(int32_t kind, float h, float w) {
  WriteStandardProfile(kind, "VekAR2.TMP", h, w);
}

// --- Names of stored files ---------------------------------------------------------

std::string ProjectFolder() { return WorkFolder + "PROJECT/"; }

// A name without a folder is taken into the project folder even if no file lies there. A name with
// a folder gives way to a project file of the same name larger than 17 bytes, else it is kept when
// its own file has at least 18 bytes, else cleared.
void ProjectFileResolve(std::string& name, int32_t length) {
  std::string base, ext;
  NameParts(name, base, ext);
  if (base.empty()) {
    ShowWarning(GetText(1704, -39) + "\r\n" + name + "\r\n" + GetText(1809, -39));
    name.clear();
    return;
  }
  const std::string p = InProject(base, ext);
  if (FolderOf(name).empty() || GetFileSizeQuiet(p) > 17)
    name = p;
  else if (GetFileSizeQuiet(name) < 18)
    name.clear();
  CutTo(name, length);
}

// Stricter than ProjectFileResolve: a bare name is cleared too unless the project holds a file
// longer than the relief header, and an empty base gives no warning.
void ResolveReliefObjectName(std::string& name, int32_t length) {
  std::string base, ext;
  NameParts(name, base, ext);
  if (base.empty()) {
    name.clear();
    return;
  }
  const std::string p = InProject(base, ext);
  if (GetFileSizeQuiet(p) > kReliefHeaderBytes)
    name = p;
  else if (FolderOf(name).empty() || GetFileSizeQuiet(name) <= kReliefHeaderBytes)
    name.clear();
  CutTo(name, length);
}

void ProfileNameInProject(std::string& name, int32_t length) {
  ResolveInProject(name, length, ".PLI");
}

void ReliefNameInProject(std::string& name, int32_t length) {
  ResolveInProject(name, length, ".ZRL");
}

void FileNotFoundMessage(const std::string& name) {
  ShowWarning(GetText(1704, -20) + " " + name + " " + GetText(1809, -29));
}

// Any answer other than 0 or 1 leaves the text empty. Leading blanks are removed from the word.
void YesNoWord(int32_t answer, std::string& text) {
  text.clear();
  if (answer == 1) YesNoText('J', text);
  if (answer == 0) YesNoText('N', text);
  const size_t at = text.find_first_not_of(' ');
  text.erase(0, at == std::string::npos ? text.size() : at);
}

// --- Checks and measuring ----------------------------------------------------------

void CheckReliefRange() {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  const int32_t low = h.MinHeight, high = h.MaxHeight;
  // The limit lies 100 counts inside the 16-bit maximum of 32767, so the warning comes before
  // counts reach it: 32667 passes, 32668 warns.
  if (std::abs(low) > 32667 || std::abs(high) > 32667)
    ShowWarning(GetText(2607, -39) + "\r\n" + GetText(2608, -39) + "\r\n" + GetText(2609, -39));
}

double MeasureDistance() {
  TProfilePointRec first{};
  InputPoint(GetText(999, -20) + " 1:", first);
  // The click that gave the first point must not end the measuring.
  WaitMouseRelease();
  SetColorMode(platform::kRop2CopyPen, 12);
  DrawMarker(2, first.X, first.Y);
  TProfilePointRec cursor = first;
  bool lineShown = false;
  size_t shownLength = 0;
  // Drawing in XOR mode a second time along the same line erases it, so each call toggles the line
  // to the current cursor.
  auto rubber = [&]() {
    SetColorMode(platform::kRop2XorPen, 15);
    MoveToWorld(first.X, first.Y);
    LineToWorld(cursor.X, cursor.Y);
  };
  uint8_t buttons = 0;
  do {
    PollInput();
    buttons = GetMouseButtons();
    // In a do-while, continue still goes to the condition, so a click without movement ends the
    // loop. Skipping the redraw keeps a resting line from flickering.
    if (lineShown && MouseWorld.X == cursor.X && MouseWorld.Y == cursor.Y) continue;
    // The old line must go before cursor changes, since the line is erased at the position it was
    // drawn to.
    if (lineShown) rubber();
    cursor = MouseWorld;
    rubber();
    lineShown = true;
    std::string text;
    DistanceText(first, cursor, text);
    const size_t length = text.size();
    // Blanks cover the rest of a longer previous text: after 10 characters, a text of 8 gets 2
    // blanks. The unpadded length is the one remembered.
    if (text.size() < shownLength) text.append(shownLength - text.size(), ' ');
    shownLength = length;
    // In the band, over both its rows when one is too short, never over
    // the buttons right of it.
    WriteStatusLine(1, text, 15, 0);
  } while (buttons == 0);
  // Leaves the screen without the line on both ways out, before the markers or the early return.
  if (lineShown) rubber();
  if (buttons != 2) return 0.0;
  SetColorMode(platform::kRop2CopyPen, 12);
  DrawMarker(2, first.X, first.Y);
  DrawMarker(2, cursor.X, cursor.Y);
  const double dx = double(cursor.X) - first.X, dy = double(cursor.Y) - first.Y;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace zarn
