#include "drawing/selection.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "drawing/contour_picking.h"
#include "drawing/drawing_layers.h"
#include "drawing/machining_records.h"
#include "drawing/selection_mark.h"
#include "drawing/selection_parking.h"
#include "drawing/undo.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/held_aside.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "platform/file_stops.h"
#include "platform/files.h"
#include "ui/buttons.h"
#include "ui/drawing_frame.h"
#include "ui/element_display.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

uint8_t SelectionActive = 0;

namespace {

// The mark of SelectionHoldsUserRecords; it counts only while the
// selection is active.
bool UserRecordsSelected = false;
// Set while the intermediate holds a parked user's selection that could not
// be taken back: the next parking adds to it instead of writing over it.
bool ParkedSelectionKept = false;

constexpr uint16_t kTextShortWrite = 8;

constexpr int16_t kSelectedColour = 12;
constexpr uint16_t kTextNothingToWorkOn = 42;
constexpr int16_t kTextSelectPrompt = 82;
constexpr uint8_t kKeyF1 = 59;
// Six screen pixels tell a click from a drag.
constexpr float kClickPixels = 6.0f;
constexpr int32_t kBlock = kElementBlock;

bool DeviceDraws() { return DrawingState == 2; }

// With no active selection the selection file is emptied for a new one,
// which holds nothing of the user's yet.
void StartSelectionIfNone() {
  if (SelectionActive) return;
  // The mark first: an emptied file needs no copy of what it held.
  RemoveSelectionMark();
  CreateEmptyFile(SelectionFilePath());
  UserRecordsSelected = false;
}

// The mark on disk for the selection file as it stands, in the current
// layer; an empty selection needs none. False when it could not be written.
bool MarkSelectionFileNow() {
  TSelectionMark mark;
  if (!StampLeadingBytes(SelectionFilePath(), -1, mark.Selection) || mark.Selection.Size == 0) {
    RemoveSelectionMark();
    return true;
  }
  // Records added to a marked selection join its layer.
  TSelectionMark before;
  mark.Layer = ReadSelectionMark(before) && (SelectionMatchesMark(before) || before.Kept)
                   ? before.Layer
                   : CurrentLayer;
  return WriteSelectionMark(mark);
}

// The user's selection as the mark on disk has it, re-marked first when a
// command rewrote the file of a selection this session holds as the user's.
// False when the selection file holds nothing of the user's.
bool UsersSelectionMark(TSelectionMark& mark) {
  if (ReadSelectionMark(mark) && SelectionMatchesMark(mark)) return true;
  if (!SelectionHoldsUserRecords() || !MarkSelectionFileNow()) return false;
  return ReadSelectionMark(mark) && SelectionMatchesMark(mark);
}

// Picks from the parked selection are a module's own; picks from any other
// file are the user's records.
bool PickedFromUserFile(const std::string& fileName) {
  const std::string bare = kIntermediateFile;
  return fileName.size() < bare.size() ||
         fileName.compare(fileName.size() - bare.size(), bare.size(), bare) != 0;
}

std::string WorkFile(const char* name) { return WorkFolder + name; }

std::string CurrentLayerFile() {
  std::string name;
  CurrentLayerFileName(name);
  return name;
}

int32_t RecordsIn(const std::string& name) {
  return FileExists(name) ? CountElementRecords(name) : 0;
}


// Rubber band of the interactive selection, drawn in XOR.
// The poll between two draws may leave another mode set, so the XOR mode is
// set for every draw.
void DrawRubberBox(const TBoxRec& box) {
  if (!DeviceDraws()) return;
  SetColorMode(platform::kRop2XorPen, RubberBandColour);
  DrawBox(box);
}

}  // namespace

bool CopyComplete(const std::string& source, const std::string& target, uint8_t flags,
                  int16_t colour, TBytesStamp* targetStamp) {
  const bool overwrite = (flags & kCopyOverwrite) != 0;
  if (RecordsIn(source) <= 0) {
    if (overwrite) CreateEmptyFile(target);
    return true;
  }
  if (!overwrite) EnsureFileExists(target);
  const int64_t before = overwrite ? 0 : GetFileSize(target);
  const int32_t pending = PendingErrorCode;
  PendingErrorCode = 0;
  if (!DeviceDraws()) flags = uint8_t(flags & ~kCopyDraw);
  // A short write shows text 8 and leaves the pending code; a copy that
  // could not start (a file that would not open) has set that code too.
  platform::TFileStamp stamp;
  if (targetStamp != nullptr) stamp = {targetStamp->Size, targetStamp->Digest};
  const bool copied =
      CopyElementFile(source, target, flags, colour, targetStamp != nullptr ? &stamp : nullptr);
  if (copied && PendingErrorCode == 0) {
    PendingErrorCode = pending;
    if (targetStamp != nullptr) *targetStamp = {stamp.Size, stamp.Digest};
    return true;
  }
  if (!overwrite) TruncateBytes(target, before);
  return false;
}

void TruncateBytes(const std::string& name, int64_t bytes) {
  if (!FileExists(name)) return;
  TFileVar f;
  Assign(f, name);
  Reset(f, 1, 2);
  if (!f.IsOpen()) return;
  if (FileSize(f) > bytes) {
    Seek(f, int32_t(bytes));
    Truncate(f);
  }
  Close(f);
}

std::string SelectionFilePath() { return WorkFolder + kSelectionFileName; }

namespace {

// The number of a drawing layer's file ("Layer" n ".TMP"); -1 for any
// other name.
int16_t LayerOfFile(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  constexpr std::string_view head = "Layer", tail = ".TMP";
  if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return -1;
  int layer = 0;
  for (size_t i = head.size(); i < name.size() - tail.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || layer > kLayerTableSize) return -1;
    layer = layer * 10 + (name[i] - '0');
  }
  return layer <= HighestLayer && layer < kLayerTableSize ? int16_t(layer) : int16_t(-1);
}

// At a close there is no one left to tell, nor at the next start. The
// parked selection goes back over the working one only once that stands
// elsewhere too: behind the parked one, or else (at a close) in the current
// layer. Its records belong to the layer the record names.
bool PutBackParkedSelection(const THeldFiles& held, bool atStart) {
  return PutParkedSelectionBack(held.Aside, held.Value, LayerOfFile(held.Extra), atStart);
}

// The selection held a copy of records that stayed where they were.
bool DropHeldSelection(const THeldFiles&, bool) {
  DropSelection();
  return true;
}

// The hold's value: the working selection is kept (joins the parked one),
// the parked one is the user's.
constexpr int32_t kKeepWorking = 1, kParkedUsers = 2;

// The working selection joined behind the parked file
// `aside`: the whole joined file written beside it and renamed over it, its
// hold re-recorded on the way, so that a start puts back the joined file as
// the user's with nothing more to join, or the parked one as it was. False
// (nothing changed) when it could not be written.
bool JoinParked(const std::string& aside, int32_t value) {
  const std::string beside = aside + ".ADD";
  if (CopyComplete(aside, beside, kCopyOverwrite, 0) &&
      CopyComplete(SelectionFilePath(), beside, 0, 0) &&
      RenameOverHeldAside(beside, aside, (value & ~kKeepWorking) | kParkedUsers))
    return true;
  DeleteFileIfExists(beside);
  return false;
}

[[maybe_unused]] const bool kSelectionPutBacks =
    (SetPutBackRoutine(TPutBack::ParkedSelection, PutBackParkedSelection),
     SetPutBackRoutine(TPutBack::DropSelection, DropHeldSelection), true);

}  // namespace

bool ParkSelection(const std::string& aside, bool keepWorking) {
  const std::string home = SelectionFilePath();
  TSelectionMark mark;
  const bool users = UsersSelectionMark(mark);
  // The hold stands on disk before the selection moves.
  HoldBeforeMoving(THeldFiles{TPutBack::ParkedSelection, aside, home, CurrentLayerFile(),
                              (keepWorking ? 1 : 0) | (users ? 2 : 0)});
  RenameWorkFile(home, aside);
  if (FileExists(home) || !FileExists(aside)) {
    ReleaseHeldAside(aside, home);
    return false;
  }
  return true;
}

bool PutParkedSelectionBack(const std::string& aside, int32_t value, int16_t layer,
                            bool atStart) {
  const std::string home = SelectionFilePath();
  bool keepWorking = (value & kKeepWorking) != 0;
  const bool users = (value & kParkedUsers) != 0;
  if (keepWorking) {
    // Only what the working selection's mark shows taken out of the user's
    // files joins the parked one (a pick an end came before left a copy);
    // at a close the session holds it as the user's whole.
    int16_t itsLayer = CurrentLayer;
    const bool joined = (!atStart || SettleMarkedSelection(itsLayer)) && RecordsIn(home) > 0;
    if (joined && !JoinParked(aside, value)) {
      // At a close the working records may go to the current layer instead.
      if (atStart || !CopyComplete(home, CurrentLayerFile(), 0, 0)) return false;
    }
    keepWorking = joined;
  }
  // The mark accepts the parked bytes before they stand in the selection
  // file, in the layer the record names: without it nothing is renamed.
  if ((users || keepWorking) && !NoteSelectionRewrite(aside, layer)) return false;
  RenameWorkFile(aside, home);
  if (FileExists(aside)) return false;
  // It is the selection again, and the user's when it was or when the
  // working one joined it as the user's.
  SelectionActive = RecordsIn(home) > 0 ? 1 : 0;
  UserRecordsSelected = SelectionActive && (users || keepWorking);
  if (UserRecordsSelected) (void)MarkSelectionFileNow();
  else RemoveSelectionMark();
  return true;
}

void ReturnParkedSelection(const std::string& aside) {
  RenameWorkFile(aside, SelectionFilePath());
  ReleaseHeldAside(aside, SelectionFilePath());
}

bool TakeBackParkedSelections(const std::vector<std::string>& asides) {
  const std::string home = SelectionFilePath();
  // The copy takes the selection's place by a rename: a selection with
  // records would be written over.
  if (asides.empty() || RecordsIn(home) > 0) return false;
  std::string joined;
  for (const std::string& aside : asides) {
    std::ifstream in(aside, std::ios::binary);
    if (!in) return false;
    joined.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
  }
  const std::string kept = WorkFile(kSelectionKeptFileName);
  TSelectionMark mark;
  mark.Selection = StampOfBytes(joined.data(), joined.size());
  mark.Layer = CurrentLayer;
  mark.Kept = true;
  // The mark names the copy only once it stands whole; a copy no mark
  // names is dropped by the next marking.
  const bool written =
      platform::WriteThroughTemporary(kept, [&joined](const std::string& temporary) {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(joined.data(), std::streamsize(joined.size()));
        out.close();
        return bool(out);
      });
  if (!written || !WriteSelectionMark(mark)) {
    DeleteFileIfExists(kept);
    ShowError(kTextShortWrite);
    return false;
  }
  // The first hold and every one taken after it, in one record.
  ReleaseHeldAside(asides.front(), home);
  // Should the rename fail, the mark keeps the copy for the close or the
  // next start, which put it in the selection's place; the caller leaves
  // the selection alone then.
  if (!PutBackKeptSelection()) return false;
  SelectionActive = 1;
  UserRecordsSelected = true;
  return true;
}

namespace {

// The whole source in place of the target: written beside it and renamed,
// so the target is either as it was or the whole copy. False (shown) when
// the copy or the rename failed; the target is then untouched.
bool ReplaceWhole(const std::string& source, const std::string& target) {
  const std::string beside = target + ".NEW";
  if (!CopyComplete(source, beside, kCopyOverwrite, 0)) {
    DeleteFileIfExists(beside);
    return false;
  }
  RenameWorkFile(beside, target);
  if (!FileExists(beside)) return true;
  DeleteFileIfExists(beside);
  return false;
}

}  // namespace

bool SelectionHoldsUserRecords() { return SelectionActive != 0 && UserRecordsSelected; }

void MarkSelectionUserRecords() {
  if (!SelectionActive) return;
  UserRecordsSelected = true;
  // Without room for the mark the session still holds the selection as the
  // user's; the next marking step writes it.
  (void)MarkSelectionFileNow();
}

void KeepSelectionMarkCurrent() {
  if (!SelectionHoldsUserRecords()) return;
  TSelectionMark mark;
  TBytesStamp now;
  if (ReadSelectionMark(mark) && mark.CutSource.empty() && mark.AppendTarget.empty() &&
      mark.Rewritten.Size == 0 && !mark.Kept && StampLeadingBytes(SelectionFilePath(), -1, now) &&
      now == mark.Selection)
    return;
  (void)MarkSelectionFileNow();
}

int16_t SelectionHomeLayer() {
  TSelectionMark mark;
  if (!UsersSelectionMark(mark)) return -1;
  return mark.Layer <= HighestLayer ? mark.Layer : CurrentLayer;
}

void HandSelectionToLayer(int16_t layer) {
  TSelectionMark mark;
  if (!UsersSelectionMark(mark) || !mark.CutSource.empty() || !mark.AppendTarget.empty()) return;
  mark.Layer = layer;
  // Without room the mark keeps the old layer, where a start after a kill
  // gives the selection back whole.
  (void)WriteSelectionMark(mark);
}

bool NoteSelectionRewrite(const std::string& incoming, int16_t layer) {
  TSelectionMark mark;
  if (!UsersSelectionMark(mark)) {
    // Nothing of the user's stands there: the incoming bytes alone are.
    mark = TSelectionMark{};
    mark.Layer = CurrentLayer;
  }
  if (layer >= 0) mark.Layer = layer;
  mark.CutSource.clear();
  mark.AppendTarget.clear();
  mark.Replacement = {};
  if (!StampLeadingBytes(incoming, -1, mark.Rewritten)) return false;
  if (mark.Selection.Size == 0) mark.Selection = mark.Rewritten;
  return WriteSelectionMark(mark);
}

namespace {

bool IsSelectionFile(const std::string& name) {
  std::error_code error;
  const std::filesystem::path file = std::filesystem::absolute(name, error).lexically_normal();
  return !error && file == std::filesystem::absolute(SelectionFilePath(), error).lexically_normal();
}

// Set while a whole-file change of the user's selection is noted in its
// mark and not yet renamed into place.
bool SelectionRewriteNoted = false;

// The whole-file changes (the transforms) replace the selection file by a
// copy beside it: a selection of the user's has the copy's bytes noted in
// its mark first, so that an end on either side of the rename finds them
// marked, and is marked as it stands after it. Without room for the note
// the change is not made.
bool BeforeReplacing(const std::string& name, const std::string& beside,
                     const TWrittenBytes* held) {
  if (!IsSelectionFile(name)) return true;
  TSelectionMark mark;
  if (!UsersSelectionMark(mark)) return true;
  // The copy's bytes at hand are stamped in memory, not read back.
  if (held != nullptr) KnowStampOfWrittenFile(beside, StampOfBytes(held->Data, held->Size));
  SelectionRewriteNoted = NoteSelectionRewrite(beside);
  return SelectionRewriteNoted;
}

void AfterReplacing(const std::string&) {
  if (!SelectionRewriteNoted) return;
  SelectionRewriteNoted = false;
  (void)MarkSelectionFileNow();
}

[[maybe_unused]] const bool kSelectionReplaceWatch =
    (void(SetReplaceWatch({BeforeReplacing, AfterReplacing})), true);

// Whether a changed file is the selection file: the bare name first, as
// every file change passes here.
bool NamesSelectionFile(const char* name) {
  const std::string_view changed = name == nullptr ? std::string_view() : std::string_view(name);
  const std::string_view bare = kSelectionFileName;
  if (changed.size() < bare.size() ||
      !platform::EqualsIgnoringCase(changed.substr(changed.size() - bare.size()), bare))
    return false;
  return IsSelectionFile(std::string(changed));
}

// Every change of the selection file, from whatever routine, passes here:
// one no step records finds the user's bytes kept first (a rename of bytes
// noted as rewritten needs none). What was known of any changed file's
// bytes goes once that is done.
void BeforeChangingAFile(const char* deed, const char* name, int64_t at) {
  static bool inside = false;
  if (!inside && !WorkFolder.empty() && NamesSelectionFile(name)) {
    inside = true;
    KeepSelectionBeforeChange(at, std::string_view(deed) == "rename");
    inside = false;
  }
  if (name != nullptr) ForgetWhatIsKnownOf(name);
}

[[maybe_unused]] const bool kSelectionChangeWatch =
    (void(platform::SetFileChangeWatch(BeforeChangingAFile)), true);

}  // namespace

bool BeginCutIntoSelection(const std::string& source, int64_t sourceBefore, int64_t sourceAfter,
                           int64_t selectionBefore) {
  if (!PickedFromUserFile(source)) return true;
  TSelectionMark mark;
  if (!StampLeadingBytes(SelectionFilePath(), -1, mark.Selection)) return false;
  // What the selection held before stays the user's only when it was.
  TSelectionMark prior;
  if (selectionBefore > 0 && UsersSelectionMark(prior) &&
      prior.Selection.Size == selectionBefore)
    mark.Prior = prior.Selection;
  mark.Layer = CurrentLayer;
  mark.CutSource = source;
  mark.CutBefore = sourceBefore;
  mark.CutAfter = sourceAfter;
  return WriteSelectionMark(mark);
}

void EndCutIntoSelection(const std::string& source) {
  if (!PickedFromUserFile(source)) return;
  UserRecordsSelected = true;
  // Should this fail, the mark of the cut stays, which a start reads the
  // same way: the source has its size after the cut.
  (void)MarkSelectionFileNow();
}

TSelectionMarks CurrentSelectionMarks() { return {UserRecordsSelected, ParkedSelectionKept}; }

void RestoreSelectionMarks(const TSelectionMarks& marks) {
  UserRecordsSelected = marks.UserRecords;
  ParkedSelectionKept = marks.ParkedKept;
}

void DropSelection() {
  // The mark first: an emptied file needs no copy of what it held.
  RemoveSelectionMark();
  CreateEmptyFile(SelectionFilePath());
  SelectionActive = 0;
  UserRecordsSelected = false;
}

bool DiscardSelection() {
  if (SelectionHoldsUserRecords() && RecordsIn(SelectionFilePath()) > 0) {
    // Its records stand nowhere else.
    ShowError(kTextShortWrite);
    return false;
  }
  DropSelection();
  return true;
}

namespace {

// GiveSelectionBack for both its names.
bool GiveBack(const std::string& fileName, uint8_t flags) {
  // A selection of the user's goes back even where no one made it active
  // (a tool waiting with its pick): the mark on disk says what it is.
  TSelectionMark mark;
  const bool users = UsersSelectionMark(mark);
  if (!SelectionActive && !users) {
    DropSelection();
    return true;
  }
  if (users) {
    // The length before the append, so that a start after an end inside it
    // cuts the torn piece off before it gives the selection back again.
    mark.AppendTarget = fileName;
    mark.AppendFrom = FileExists(fileName) ? GetFileSize(fileName) : 0;
    mark.Replacement = {};
    (void)WriteSelectionMark(mark);
  }
  if (!CopyComplete(SelectionFilePath(), fileName, flags, CurrentLayerColour())) {
    // The elements stay selected rather than being lost; now they stand
    // nowhere else, whoever put them there.
    SelectionActive = 1;
    UserRecordsSelected = true;
    (void)MarkSelectionFileNow();
    return false;
  }
  DropSelection();
  return true;
}

}  // namespace

bool GiveSelectionBack(const std::string& fileName, uint8_t flags) {
  return GiveBack(fileName, flags);
}

namespace {

// The exit of the module that runs; none outside the modules.
bool (*RunningModuleSelectionEnd)() = nullptr;

}  // namespace

TModuleSelectionEnd::TModuleSelectionEnd(bool (*end)())
    : end_(end), outer_(RunningModuleSelectionEnd) {
  RunningModuleSelectionEnd = end;
}

TModuleSelectionEnd::~TModuleSelectionEnd() { RunningModuleSelectionEnd = outer_; }

void EndModuleSelection() {
  if (RunningModuleSelectionEnd == nullptr || SelectionHoldsUserRecords()) return;
  (void)RunningModuleSelectionEnd();
}

std::string SelectionHomeFile() {
  std::string layer;
  const int16_t home = SelectionHomeLayer();
  if (home >= 0)
    LayerFileName(home, layer);
  else
    CurrentLayerFileName(layer);
  return layer;
}

void DropSelectionPutBack() {
  if (!SelectionHoldsUserRecords()) {
    DropSelection();
    return;
  }
  if (GiveSelectionBack(SelectionHomeFile(), 0)) return;
  // Without room the records stay selected and marked as the user's (text 8
  // shown): the close or the next start gives them home.
}

namespace {

// Runs `append` on `target` with the step recorded in the mark of a
// selection of the user's first (when `record`): a replacement whose result
// `result` stamps, or with an empty stamp the selection's own bytes, which
// a start cuts off the target again before it gives the selection home. An
// append that is not whole puts the mark back. False when the mark (text 8
// shown) or the append failed.
bool AppendAsRecordedStep(const std::string& target, const TBytesStamp& result, bool record,
                          const std::function<bool()>& append) {
  TSelectionMark mark;
  const bool users = record && UsersSelectionMark(mark);
  if (users) {
    // The pick that filled the selection is over: the step under way is the
    // append alone.
    TSelectionMark step = mark;
    step.CutSource.clear();
    step.CutBefore = step.CutAfter = -1;
    step.Prior = {};
    step.AppendTarget = target;
    step.AppendFrom = FileExists(target) ? GetFileSize(target) : 0;
    step.Replacement = result;
    if (!WriteSelectionMark(step)) {
      ShowError(kTextShortWrite);
      return false;
    }
  }
  if (!append()) {
    if (users) (void)WriteSelectionMark(mark);
    return false;
  }
  return true;
}

}  // namespace

bool ReplaceSelectionBy(const std::string& target, const TBytesStamp& result,
                        const std::function<bool()>& append) {
  if (!AppendAsRecordedStep(target, result, result.Size > 0, append)) return false;
  // The selection lives on in the result.
  DropSelection();
  return true;
}

bool AppendSelectionCopy(const std::string& target, const std::function<bool()>& append) {
  return AppendAsRecordedStep(target, TBytesStamp{}, true, append);
}

// A failure keeps the elements selected and marked; the copy has said why.
void ReturnSelectionTo(const std::string& fileName) { GiveBack(fileName, kCopyDraw); }

bool Deselect() {
  const bool whole = GiveSelectionBack(CurrentLayerFile(), kCopyDraw);
  UpdateCurrentLayerCount();
  return whole;
}

bool SelectionToIntermediate() {
  const std::string intermediate = WorkFile(kIntermediateFile);
  if (ParkedSelectionKept && RecordsIn(intermediate) > 0) {
    // The user's selection still parked there from before is kept; the
    // selection joins it (an append that is not whole is cut back).
    if (SelectionActive && !CopyComplete(SelectionFilePath(), intermediate, 0, 0)) return false;
  } else if (SelectionActive) {
    if (!ReplaceWhole(SelectionFilePath(), intermediate)) return false;
    ParkedSelectionKept = false;
  } else {
    CreateEmptyFile(intermediate);
    ParkedSelectionKept = false;
  }
  DropSelection();
  return true;
}

bool IntermediateToSelection() {
  const std::string intermediate = WorkFile(kIntermediateFile);
  if (RecordsIn(intermediate) <= 0) {
    // Nothing parked: a module's own picks go; a selection of the user's
    // stays selected.
    if (!SelectionHoldsUserRecords()) DropSelection();
    ParkedSelectionKept = false;
    return true;
  }
  // A file that ends inside a record was cut short: it is not taken.
  if (GetFileSize(intermediate) % int64_t(sizeof(TElementRec)) != 0) {
    ShowError(kTextShortWrite);
    ParkedSelectionKept = true;
    return false;
  }
  if (HasToolRecords(CurrentLayerFile()))
    ShowWarning(GetText(1505, -29) + "\r\n" + GetText(1632, -39) + "\r\n" + GetText(1035, -39) +
                "\r\n" + GetText(1036, -39));
  // A selection of the user's is added to, a module's picks are replaced;
  // a copy that is not whole leaves both files as they were.
  const bool whole = SelectionHoldsUserRecords()
                         ? CopyComplete(intermediate, SelectionFilePath(), 0, 0)
                         : ReplaceWhole(intermediate, SelectionFilePath());
  if (!whole) {
    ParkedSelectionKept = true;
    return false;
  }
  SelectionActive = 1;
  MarkSelectionUserRecords();
  ParkedSelectionKept = false;
  CreateEmptyFile(intermediate);
  return true;
}

void ClearClipboardFile() { CreateEmptyFile(WorkFile(kClipboardFile)); }

void CutSelection() {
  if (SelectionActive && !CopyComplete(SelectionFilePath(), WorkFile(kClipboardFile),
                                       kCopyOverwrite | kCopyDraw, BackgroundColour))
    return;
  DropSelection();
}

void CopySelection() {
  // The selection stays as it is; a clipboard that cannot be written has
  // been shown (text 8).
  if (SelectionActive)
    (void)CopyComplete(SelectionFilePath(), WorkFile(kClipboardFile), kCopyOverwrite, 0);
}

void PasteClipboard() {
  const std::string clipboard = WorkFile(kClipboardFile);
  if (RecordsIn(clipboard) <= 0) return;
  StartSelectionIfNone();
  SaveUndo(kUndoCurrentLayer | kUndoSelection);
  if (!CopyComplete(clipboard, SelectionFilePath(), kCopyDraw, kSelectedColour)) return;
  SelectionActive = 1;
  // Inside a module the pasted records are the module's own: they still
  // stand in the clipboard, so a module's command may replace them and its
  // end may drop them. A mark already set stays.
  if (ModuleMode == 0) MarkSelectionUserRecords();
}

bool SelectCommandResult(const std::vector<TElementRec>& records) {
  if (SelectionActive && !DiscardSelection()) return false;
  // The file is replaced whole, so a torn result is never selected; no
  // mark of an earlier selection may claim it.
  if (!SelectionActive) RemoveSelectionMark();
  if (!ReplaceElementRecords(SelectionFilePath(), records.data(), records.size())) {
    ShowError(kTextShortWrite);
    DropSelection();
    return false;
  }
  SelectionActive = 1;
  if (ModuleMode == 0) MarkSelectionUserRecords();
  return true;
}

namespace {

// Every record of the file joins the selection, as a pick from it would
// take them: cut out (marked as the user's only when the file is the
// user's), or copied with kSelectCopy.
void SelectWholeFile(const std::string& file, uint8_t flags) {
  StartSelectionIfNone();
  if (RecordsIn(file) <= 0) {
    ShowError(kTextNothingToWorkOn);
    return;
  }
  const int64_t selectionBefore = GetFileSize(SelectionFilePath());
  if ((flags & kSelectCopy) != 0) {
    if (CopyComplete(file, SelectionFilePath(), kCopyDraw, kSelectedColour)) SelectionActive = 1;
    return;
  }
  // The records are stamped as they are copied, so that marking the cut
  // reads none of them back: from the stamp of what the selection held.
  TBytesStamp stamp{0, platform::kEmptyStampDigest};
  const bool stamped =
      selectionBefore <= 0 || StampLeadingBytes(SelectionFilePath(), selectionBefore, stamp);
  if (!CopyComplete(file, SelectionFilePath(), kCopyDraw, kSelectedColour,
                    stamped ? &stamp : nullptr))
    return;
  if (stamped) KnowStampOfWrittenFile(SelectionFilePath(), stamp);
  // The mark of the cut first: until the file is emptied the copy is not
  // the user's, after it the selection is.
  if (!BeginCutIntoSelection(file, GetFileSize(file), 0, selectionBefore)) {
    TruncateBytes(SelectionFilePath(), selectionBefore);
    ShowError(kTextShortWrite);
    return;
  }
  CreateEmptyFile(file);
  SelectionActive = 1;
  EndCutIntoSelection(file);
}

}  // namespace

void SelectAll() { SelectWholeFile(CurrentLayerFile(), 0); }

void DeselectPicked() {
  WaitMouseRelease();
  if (!SelectionActive) {
    ShowError(kTextNothingToWorkOn);
    return;
  }
  const std::string rest = WorkFile(kDeselectRestFileName);
  const bool restMarked = SelectionHoldsUserRecords();
  // The picked records go to the layer, the rest stays selected; a close
  // while picking hands both back.
  if (!ParkSelection(rest, true)) return;
  // The records stand in the rest file now.
  DropSelection();
  SelectInteractive(rest, 0);
  // The picks go to the layer as a recorded give-back, so that an end
  // inside it leaves them once; what cannot go there joins the rest, which
  // is replaced whole with its hold re-recorded.
  const bool picksBack = GiveSelectionBack(CurrentLayerFile(), kCopyDraw);
  if (picksBack || JoinParked(rest, kKeepWorking | kParkedUsers)) {
    if (restMarked || !picksBack) (void)NoteSelectionRewrite(rest);
    ReturnParkedSelection(rest);
  } else if (CopyComplete(rest, SelectionFilePath(), 0, 0)) {
    // Both stand in the selection now: marked whole before the hold ends
    // and the rest file goes.
    (void)MarkSelectionFileNow();
    ReleaseHeldAside(rest, SelectionFilePath());
    DeleteFileIfExists(rest);
  }
  // With no room for either, the rest waits in its own file (the picks
  // stay selected) rather than being written over.
  SelectionActive = RecordsIn(SelectionFilePath()) > 0 ? 1 : 0;
  UserRecordsSelected = SelectionActive && (restMarked || !picksBack);
  if (UserRecordsSelected) (void)MarkSelectionFileNow();
  else if (!SelectionActive) RemoveSelectionMark();
  UpdateCurrentLayerCount();
}

void SelectInteractive(const std::string& fileName, uint8_t flags) {
  StartSelectionIfNone();
  ClearKeyQueue();
  for (;;) {
    PollInput();
    // F1 takes all of the file the pick reads, never another one (the
    // current layer, while a module picks from its free contours).
    if (InputKey == kKeyF1 && ExtendedKey == 1) {
      SelectWholeFile(fileName, flags);
      return;
    }
    if (MouseButtonState != kButtonNone) break;
    Delay(1);
  }
  if (MouseButtonState != kButtonLeft) return;

  const float startX = MouseWorld.X, startY = MouseWorld.Y;
  TBoxRec box{{1, startX, startY}, {5, startX, startY}};
  if (IsShiftUp() && (flags & kSelectKeep) == 0) {
    if ((flags & kSelectNoUndo) == 0) SaveUndo(kUndoCurrentLayer | kUndoSelection);
    ReturnSelectionTo(fileName);
    UpdateCurrentLayerCount();
  }

  Delay(20);
  DrawRubberBox(box);
  for (;;) {
    PollInput();
    // The release point ends the box too, so a last move that came with
    // the release is not lost.
    const bool released = MouseButtonState == kButtonNone;
    const float mx = MouseWorld.X, my = MouseWorld.Y;
    const float cx = box.Max.X, cy = box.Max.Y;
    if (mx != cx || my != cy) {
      HideCursor();
      DrawRubberBox(box);
      box.Max.X = mx;
      box.Max.Y = my;
      DrawRubberBox(box);
    }
    if (released) break;
    Delay(1);
  }
  const TBoxRec drawn = box;
  const float x1 = box.Min.X, y1 = box.Min.Y, x2 = box.Max.X, y2 = box.Max.Y;
  box.Min.X = std::min(x1, x2);
  box.Min.Y = std::min(y1, y2);
  box.Max.X = std::max(x1, x2);
  box.Max.Y = std::max(y1, y2);

  const float scale = ScaleX;
  const float t = scale > 0 ? kClickPixels / scale : kClickPixels;
  const float width = box.Max.X - box.Min.X, height = box.Max.Y - box.Min.Y;
  uint8_t found = 0;
  if (width > t || height > t) {
    SelectInRectangle(fileName, box, flags, found);
  } else {
    uint8_t pick = kPickDraw;
    if ((flags & kSelectLoose) == 0) pick |= kPickSegmentRule;
    if ((flags & kSelectCopy) == 0) pick |= kPickCut;
    if (flags & kSelectKeep) pick |= kPickDrawErase;
    PickContour(fileName, box.Min, pick, found);
  }
  // A cut has marked the records as the user's itself.
  if (found) SelectionActive = 1;
  if (DeviceDraws()) {
    FlushPolylineBuffer();
    DrawRubberBox(drawn);
    SetColorMode(platform::kRop2CopyPen, kSelectedColour);
  }
}

void SelectUntilRightButton(const std::string& fileName, uint8_t flags) {
  do {
    SelectInteractive(fileName, flags);
  } while (MouseButtonState != kButtonRight);
  WaitMouseRelease();
}

void SelectCommand(const std::string& fileName, uint8_t flags) {
  if (IsCtrlUp()) {
    const int16_t answer = AskRemoveToolRecords(CurrentLayerFile());
    if (answer == kAnswerKeep || answer == kAnswerRemove) {
      SaveUndo(kUndoCurrentLayer | kUndoSelection);
      WaitMouseRelease();
    }
    if (answer >= kAnswerKeep) SelectInteractive(fileName, flags);
  } else {
    StartSelectionIfNone();
    ClearKeyQueue();
    do {
      PollInput();
    } while (MouseButtonState == kButtonNone);
    PickContourAllLayers(7);
  }
  WaitMouseRelease();
}

int16_t NearestContourLayer(const TProfilePointRec& point) {
  int16_t bestLayer = -1;
  float best = kNoPickDistance;
  auto tryLayer = [&](int16_t n) {
    std::string name;
    LayerFileName(n, name);
    int32_t index = 0;
    float distance = kNoPickDistance;
    NearestSegmentDistance(name, point, index, distance);
    if (index > 0 && distance < best) {
      best = distance;
      bestLayer = n;
    }
  };
  tryLayer(CurrentLayer);
  for (int16_t n = 0; n <= HighestLayer && n < kLayerTableSize; ++n)
    if (n != CurrentLayer) tryLayer(n);
  return bestLayer;
}

void PickContourAllLayers(uint8_t flags) {
  if ((MouseButtons() & kButtonLeft) == 0) return;
  const TProfilePointRec point = MouseWorld;
  const int16_t bestLayer = NearestContourLayer(point);
  if (bestLayer < 0) return;
  HideCursor();
  // A selection that stayed (text 8 shown) is not joined by the pick.
  if (!Deselect()) return;
  if ((flags & 0x80) == 0 && bestLayer != CurrentLayer) {
    CurrentLayer = bestLayer;
    if (DeviceDraws()) DrawLayerButton(bestLayer, false);
  }
  std::string name;
  LayerFileName(bestLayer, name);
  PickContour(name, point, uint8_t(flags & 127), SelectionActive);
  if (DeviceDraws()) {
    SetColorMode(platform::kRop2CopyPen, kSelectedColour);
    SetFillStyle(8, kSelectedColour);
    FlushPolylineBuffer();
  }
}

namespace {

bool PromptAndSelect() {
  WriteStatusLine(1, GetText(kTextSelectPrompt, -39), kStatusWhite, kStatusBlack);
  Beep();
  WaitMouseRelease();
  SelectInteractive(CurrentLayerFile(), 0);
  ClearStatusLine();
  WaitMouseRelease();
  return true;
}

bool SelectionHoldsRecords() {
  return SelectionActive != 0 && RecordsIn(SelectionFilePath()) >= 1;
}

}  // namespace

bool EnsureSelection() {
  if (!SelectionActive) {
    if (RecordsIn(CurrentLayerFile()) <= 0) {
      ShowError(kTextNothingToWorkOn);
      return false;
    }
    PromptAndSelect();
  }
  return SelectionHoldsRecords();
}

bool EnsureSelectionClean() {
  if (!SelectionActive) {
    if (RecordsIn(CurrentLayerFile()) <= 0) {
      ShowError(kTextNothingToWorkOn);
      return false;
    }
    if (AskRemoveToolRecords(CurrentLayerFile()) > kAnswerCancel) PromptAndSelect();
  }
  return SelectionHoldsRecords();
}

void ConvertPenUpMarks(const std::string& fileName, uint8_t mode) {
  if (!FileExists(fileName)) return;
  TFileVar f;
  Assign(f, fileName);
  Reset(f, uint32_t(kElementRecSize), 0);
  if (!f.IsOpen()) return;
  std::vector<TElementRec> records(static_cast<size_t>(std::max(FileSize(f), 0)));
  uint32_t got = 0;
  if (!records.empty()) BlockRdL(f, records.data(), uint32_t(records.size()), got);
  Close(f);
  if (got < records.size()) return;
  bool changed = false;
  bool firstMoveSeen = false;
  for (TElementRec& r : records) {
    const float z = r.Z;
    if (mode == 0) {
      if (r.Op == kOpDraw && z <= -10000.0f) {
        r = TElementRec{kOpMove, r.X, r.Y, 0.0f};
        changed = true;
      }
    } else if (mode == 1 && r.Op == kOpMove) {
      if (firstMoveSeen) {
        r = TElementRec{kOpDraw, r.X, r.Y, -10000.0f};
        changed = true;
      }
      firstMoveSeen = true;
    }
  }
  // The file may be the user's only copy: it is replaced by a whole copy
  // beside it, never changed in place (text 8 shown: it stays as it was).
  if (changed) (void)ReplaceElementRecords(fileName, records.data(), records.size());
}

TSelectionStatistics GatherSelectionStatistics(const std::string& fileName) {
  TSelectionStatistics s;
  if (!FileExists(fileName)) return s;
  TFileVar f;
  Assign(f, fileName);
  Reset(f, uint32_t(kElementRecSize), 0);
  if (!f.IsOpen()) return s;
  const int32_t size = FileSize(f);
  std::vector<TElementRec> block(static_cast<size_t>(kBlock));
  float minX = kEmptyBoxLow, minY = kEmptyBoxLow, maxX = kEmptyBoxHigh, maxY = kEmptyBoxHigh;
  bool hasPrevious = false;
  float prevX = 0, prevY = 0;
  // The contour being counted: its start and its last point.
  bool inContour = false;
  float startX = 0, startY = 0, lastX = 0, lastY = 0;
  auto endContour = [&] {
    if (!inContour) return;
    if (SamePoint(PointXY(startX, startY), PointXY(lastX, lastY)))
      ++s.ClosedContours;
    else
      ++s.OpenContours;
    inContour = false;
  };
  // Without any move the first draw record of the file counts.
  bool drawAfterMove = true;
  for (int32_t at = 0; at < size;) {
    const uint32_t want = uint32_t(std::min(kBlock, size - at));
    uint32_t got = 0;
    BlockRdL(f, block.data(), want, got);
    if (got == 0) break;
    for (uint32_t i = 0; i < got; ++i) {
      const TElementRec r = block[i];
      const uint8_t op = r.Op;
      if (op != kOpDraw && op != kOpMove && op != kOpDraw3D) continue;
      const float x = r.X, y = r.Y;
      minX = std::min(minX, x);
      minY = std::min(minY, y);
      maxX = std::max(maxX, x);
      maxY = std::max(maxY, y);
      if (op == kOpMove) {
        endContour();
        inContour = true;
        startX = lastX = x;
        startY = lastY = y;
        drawAfterMove = true;
        s.HasFirstDraw = false;
      } else {
        if (hasPrevious) {
          const double dx = double(x) - prevX, dy = double(y) - prevY;
          s.PathLength += std::sqrt(dx * dx + dy * dy);
        }
        if (op == kOpDraw3D) s.Has3D = true;
        if (!inContour) {
          // Draw records before any move form a contour of their own.
          inContour = true;
          startX = x;
          startY = y;
        }
        lastX = x;
        lastY = y;
        if (drawAfterMove) {
          s.FirstDrawZ = r.Z;
          s.HasFirstDraw = true;
          drawAfterMove = false;
        }
      }
      prevX = x;
      prevY = y;
      hasPrevious = true;
    }
    at += int32_t(got);
  }
  endContour();
  Close(f);
  if (minX > maxX) return s;
  s.HasPoints = true;
  s.Records = size;
  s.MinX = minX;
  s.MinY = minY;
  s.MaxX = maxX;
  s.MaxY = maxY;
  return s;
}

int16_t ContourKindText(float markZ, bool closed) {
  const long z = std::lround(markZ);
  if (z >= -917 && z <= -915) return 2730;
  if (z >= -908 && z <= -907) return 1279;
  if (z >= -906 && z <= -905) return closed ? 2728 : 2729;
  if (z >= -904 && z <= -903) return 1305;
  if (z >= -902 && z <= -901) return 1278;
  if (z == 0) return 2727;
  return 0;
}

void ShowSelectionStatistics() {
  const TSelectionStatistics s = GatherSelectionStatistics(SelectionFilePath());
  constexpr int16_t kWidth = 248, kHeight = 191, kRow = 16;
  TWindowRec w;
  w.X1 = int16_t(((ScreenLastColumn + 1 - kWidth) / 8) * 8);
  if (w.X1 < 0) w.X1 = 0;
  w.X2 = int16_t(w.X1 + kWidth - 1);
  w.Y1 = TopBandHeight;
  w.Y2 = int16_t(w.Y1 + kHeight - 1);
  w.Rows = int16_t((kHeight + 15) / 16);
  OpenWindow(w);
  DrawWindowFrame(w, GetText(2731, -29));
  SetColor(0);
  int16_t y = w.TextY;
  const int16_t right = int16_t(w.X2 - 10);
  auto row = [&](const std::string& label, const std::string& value) {
    OutTextXY(w.TextX, y, label);
    OutTextXY(right - int32_t(value.size()) * 8, y, value);
    y = int16_t(y + kRow);
  };
  auto length = [](float v) {
    std::string text;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%8.3f", double(v));
    text = buffer;
    return text;
  };
  const int32_t contours = s.ClosedContours + s.OpenContours;
  const std::string dims = s.Has3D ? " 3D" : " 2D";
  if (contours == 1) {
    const int16_t kind = ContourKindText(s.FirstDrawZ, s.ClosedContours == 1);
    row(kind != 0 && s.HasFirstDraw ? GetText(kind, -29) : std::string(), "");
  } else {
    row(GetText(2732, -20) + dims, std::to_string(s.ClosedContours));
    row(GetText(2733, -20) + dims, std::to_string(s.OpenContours));
  }
  row(GetText(2734, -29), std::to_string(s.HasPoints ? s.Records : 0));
  if (s.HasPoints) {
    row(GetText(2735, -29), length(s.MaxX - s.MinX));
    row(GetText(2736, -29), length(s.MaxY - s.MinY));
    row(GetText(2737, -29), length((s.MinX + s.MaxX) / 2));
    row(GetText(2738, -29), length((s.MinY + s.MaxY) / 2));
    row(GetText(1461, -29), length(s.MinX));
    row(GetText(1462, -29), length(s.MinY));
  }
  row(GetText(3315, -29), length(float(s.PathLength)));
  WaitKeyOrClick();
  CloseWindow(w);
  WaitMouseRelease();
}

}  // namespace zarn
