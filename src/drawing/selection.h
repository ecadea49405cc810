// The selection: whole contours physically cut out of a drawing file
// (normally the layer file of CurrentLayer) into the work file "VekAR1.TMP".
// While elements are selected they exist only there. Beside it the
// intermediate "VekArZw.TMP" parks the selection while a module runs that
// must not see it, and "VekArZwC.TMP" is the clipboard of cut, copy and
// paste.
//
// Returning the selection always appends it at the end of the target file.
// Every move here drops or empties its source only after the copy is
// complete; a short write shows error text 8 and leaves the source as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "platform/file_primitives.h"

namespace zarn {

struct TBytesStamp;

inline constexpr const char* kSelectionFileName = "VekAR1.TMP";
// The rest of the selection while the user picks elements to deselect.
inline constexpr const char* kDeselectRestFileName = "VekARH0.TMP";

// On while the selection file holds elements cut out of a file that must go
// back; when off, the content of the selection file means nothing.
extern uint8_t SelectionActive;

// The selection file in the working folder.
std::string SelectionFilePath();

// CopyElementFile that tells whether the copy arrived whole. A failed copy
// (error 8 or a file error, shown by the copy itself) takes back what an
// append had written, so callers drop or empty their source only after a
// complete copy. A source without records copies nothing and succeeds.
// Drawing is left out while the device does not draw. With `targetStamp`
// (the stamp of the target's bytes before an append, of none for an
// overwrite) a whole copy leaves the stamp of the target's bytes in it,
// stamped from the records as they were written.
[[nodiscard]] bool CopyComplete(const std::string& source, const std::string& target, uint8_t flags,
                  int16_t colour, TBytesStamp* targetStamp = nullptr);

// Cuts a file back to the byte size it had before an append (one that
// already has that size or less stays as it is).
void TruncateBytes(const std::string& name, int64_t bytes);

// On while the active selection holds records that stand nowhere else: the
// user's contours moved out of their file (a pick, Select all, Paste, a
// parked selection taken back, a give-back that failed, a selection kept
// from an earlier session). Program-made records written into the
// selection (outlines, a module's picks, frames, import results) leave it
// off. Such a selection is never emptied unread.
bool SelectionHoldsUserRecords();
// Sets that mark on the active selection, for the routines outside this
// file that move the user's records into it; the mark on disk
// (drawing/selection_mark.h) then records the selection file as it stands.
void MarkSelectionUserRecords();
// The cut of the pickers: the records appended to the selection file since
// `selectionBefore` bytes leave `source`, which is replaced whole and goes
// from `sourceBefore` to `sourceAfter` bytes. Before the replacement the
// mark on disk says so (false, nothing marked: the caller takes the appended
// records back and leaves the source); after it the selection is marked as
// the user's, whether or not a caller makes it active. Records cut out of
// the parked intermediate are a module's own and stay unmarked.
[[nodiscard]] bool BeginCutIntoSelection(const std::string& source, int64_t sourceBefore,
                                         int64_t sourceAfter, int64_t selectionBefore);
void EndCutIntoSelection(const std::string& source);
// Before `incoming` is renamed over the selection file (a rewrite of the
// user's selection, a parked one put back): the mark accepts its bytes too,
// so that an end on either side of the rename finds the user's records
// marked. The caller marks the selection (MarkSelectionUserRecords) once
// the rename is done. False when the mark could not be written. `layer` (0
// or more): the layer the records belong to, in place of the mark's.
[[nodiscard]] bool NoteSelectionRewrite(const std::string& incoming, int16_t layer = -1);
// After a command: a selection held as the user's whose file a command
// rewrote in place is marked as it stands now.
void KeepSelectionMarkCurrent();
// The layer the user's selection goes back to: the layer its mark on disk
// names (-1 when the selection file holds nothing of the user's). A
// command may make another layer current for a while; the selection still
// belongs where it was made, or where the layer list handed it.
int16_t SelectionHomeLayer();
// The file of that layer; the current layer's when the mark names none.
std::string SelectionHomeFile();
// The layer list made `layer` current with the selection kept: the
// selection now belongs there, after a close as after a kill.
void HandSelectionToLayer(int16_t layer);
// The marks of the selection and of the intermediate, taken and put back
// whole (a test's guard of the program's state).
struct TSelectionMarks {
  bool UserRecords = false;
  bool ParkedKept = false;
};
TSelectionMarks CurrentSelectionMarks();
void RestoreSelectionMarks(const TSelectionMarks& marks);

// A command's result made the selection: the records written whole as the
// selection file and selected. In 2D (ModuleMode 0) they stand nowhere else
// and are marked as the user's; inside a module they are the module's own,
// as its picks are. A selection of the user's is never written over: false
// (text 8 shown) then, and when the records could not be written (nothing
// selected). The one way a command leaves records of its own making
// selected.
[[nodiscard]] bool SelectCommandResult(const std::vector<TElementRec>& records);

// The deliberate drop: empties the selection file, clears SelectionActive
// and the mark. Only for records that stand somewhere else by now (an undo
// step, the clipboard, a whole copy) or that a command consumed into its
// result.
void DropSelection();
// Empties a selection of program-made records. A selection holding the
// user's records is kept (and stays active) with text 8: false then, and a
// caller that would go on to overwrite the selection file stops.
[[nodiscard]] bool DiscardSelection();

// When a selection exists, appends it to the file drawn in the current
// layer's colour; then drops it. When the append is not whole (text 8
// shown, the file cut back) the elements stay selected, marked as the
// user's.
void ReturnSelectionTo(const std::string& fileName);
// The same with the copy flags (kCopyDraw, kCopyDropHeaders); false when
// the elements stayed selected.
[[nodiscard]] bool GiveSelectionBack(const std::string& fileName, uint8_t flags);
// The selection replaced by the result a command built from it: `append`
// appends the result, whose bytes `result` stamps, to the target (a short
// write cut back and shown), and the selection is dropped once it stands
// there whole. A selection of the user's has the replacement recorded in
// its mark first, so that a start after an end at any instant finds the
// selection given back or the result whole in the target, never both and
// never a torn piece of the result. False when the mark or the result could
// not be written (text 8 shown): the target and the selection are as they
// were, for the caller to give back.
[[nodiscard]] bool ReplaceSelectionBy(const std::string& target, const TBytesStamp& result,
                                      const std::function<bool()>& append);
// A copy of the selection appended to `target` by `append` (a short write
// cut back and shown), the selection kept. A selection of the user's has
// the append recorded in its mark first, as a give-back to the target, so
// that a start after an end at any instant cuts the target back to its
// length before and gives the selection home: the target then holds no
// copy, never a torn piece. The mark stays so until the selection's next
// step (a give-back, a drop) rewrites it. False when the mark or the copy
// could not be written (text 8 shown): the target and the mark are as they
// were.
[[nodiscard]] bool AppendSelectionCopy(const std::string& target,
                                       const std::function<bool()>& append);
// A command's end once its kept copy has put the file it picked from back
// as it was: the selection, whose records stand there again, is dropped.
// Records marked as the user's stand nowhere else and go back to the layer
// their mark names instead (they stay selected, text 8 shown, when they
// cannot).
void DropSelectionPutBack();
// What a module's own exit does with the selection (a paste made inside the
// module is the module's, not the user's), for the time the module runs: a
// close inside the module does the same with a selection that holds
// nothing of the user's (EndModuleSelection), before the session's end
// gives the selection back. The module's exit calls Run.
class TModuleSelectionEnd {
 public:
  // `end` false: the selection stayed (text 8 shown).
  explicit TModuleSelectionEnd(bool (*end)());
  ~TModuleSelectionEnd();
  TModuleSelectionEnd(const TModuleSelectionEnd&) = delete;
  TModuleSelectionEnd& operator=(const TModuleSelectionEnd&) = delete;
  [[nodiscard]] bool Run() const { return end_(); }

 private:
  bool (*end_)();
  bool (*outer_)();
};
// The session's end inside a module: the running module's exit over a
// selection that holds nothing of the user's.
void EndModuleSelection();
// ReturnSelectionTo the current layer file and a fresh layer count; true
// when the selection went back whole or there was none, false when it
// stayed selected (text 8 shown): the caller then leaves the selection file
// alone.
[[nodiscard]] bool Deselect();
// Parks the selection in "VekArZw.TMP" (empties that file when there is
// none) and drops it. The intermediate is written beside and renamed, so it
// is never torn: false (text 8 shown) leaves the selection and the
// intermediate as they were, and the module must not run. A parked user's
// selection that could not be taken back is kept: a selection parked over
// it is added to it.
[[nodiscard]] bool SelectionToIntermediate();
// Makes the parked selection the selection again (with a warning when the
// current layer holds tool records); "VekArZw.TMP" is empty afterwards.
// Only a whole intermediate is taken, and only by a whole copy: false
// (text 8 shown) leaves it parked and the selection as it was.
[[nodiscard]] bool IntermediateToSelection();

// The clipboard.
void ClearClipboardFile();
void CutSelection();    // code 414: selection over the clipboard, erased from the screen
void CopySelection();   // code 415: selection over the clipboard; it stays selected
void PasteClipboard();  // code 416: the clipboard joins the selection

// Code 43: the whole current layer becomes the selection.
void SelectAll();
// Code 44: what the user picks or frames leaves the selection for the
// current layer.
void DeselectPicked();

// Flags of SelectInteractive.
enum SelectFlags : uint8_t {
  kSelectLoose = 0x01,     // rectangle: any vertex inside; click: nearest vertex
  kSelectCopy = 0x04,      // copy instead of cut
  kSelectKeep = 0x08,      // keep the previous selection, draw in BackgroundColour
  kSelectNoUndo = 0x10,    // take no undo snapshot
};
// One mouse selection on the file: a click picks a contour, a drag frames.
void SelectInteractive(const std::string& fileName, uint8_t flags);
// Selections on the file one after another until the right button ends
// them; returns only once that button is up again, so that a selection
// that follows does not take the still held button for its own end.
void SelectUntilRightButton(const std::string& fileName, uint8_t flags);
// Code 41/411: the select command (with Ctrl: pick over all layers).
void SelectCommand(const std::string& fileName, uint8_t flags);
// The layer (the current one first, ties to it) holding the contour
// segment nearest to the point; -1 when no layer holds one.
int16_t NearestContourLayer(const TProfilePointRec& point);
// Picks the contour nearest to the mouse over all layers while the left
// button is held; bit 7 of flags keeps CurrentLayer.
void PickContourAllLayers(uint8_t flags);

// A selection with records, asking the user for one when none is active.
bool EnsureSelection();
// The same, asking first about the tool records of the current layer.
bool EnsureSelectionClean();

// Mode 0: pen-up draws (op 10, Z <= -10000) become moves (op 11, Z 0).
// Mode 1: every move but the first becomes such a pen-up draw.
void ConvertPenUpMarks(const std::string& fileName, uint8_t mode);

// The statistics window of the selection.
void ShowSelectionStatistics();

// The figures of the statistics window, gathered from an element file.
struct TSelectionStatistics {
  int32_t Records = 0;  // 0 when the file holds no point
  float MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
  bool HasPoints = false;
  double PathLength = 0;
  int32_t ClosedContours = 0;
  int32_t OpenContours = 0;
  bool Has3D = false;
  // Z of the first draw record after the last move (its construction mark).
  float FirstDrawZ = 0;
  bool HasFirstDraw = false;
};
TSelectionStatistics GatherSelectionStatistics(const std::string& fileName);
// The text number naming a single contour's kind by its construction mark,
// 0 for none.
int16_t ContourKindText(float markZ, bool closed);

// The routines here that rename, copy or erase a file, for the source check
// that finds every move of the current relief.
inline constexpr platform::TFileRoutine kSelectionFileRoutines[] = {
    {"", "CopyComplete", platform::TFileDeed::Copy, 0},
};

}  // namespace zarn
