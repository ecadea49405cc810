#include "drawing/left_selection.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "drawing/selection_mark.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/texts.h"
#include "platform/files.h"

namespace zarn {

namespace {

constexpr uint16_t kTextWriteError = 8;
// The message of the start: the selection left behind is back in the layer
// (the layer's number follows), or it could not go back and stays selected.
constexpr int16_t kTextLeftSelection = 10171;
constexpr int16_t kTextBackInLayer = 10172;
constexpr int16_t kTextNotGivenBack = 10173;
constexpr int16_t kTextStaysSelected = 10174;
constexpr int16_t kTextMakeRoom = 10175;

// The phases of the mark. While parking, the selection file is whole until
// the intermediate is; while the module runs, the intermediate is the user's
// selection and the selection file the module's own; while taking back,
// the intermediate is whole until the selection file is.
enum ParkPhase : char { kNoMark = 0, kParking = 'P', kParked = 'M', kTakingBack = 'U' };

std::string Work(const char* name) { return WorkFolder + name; }

int32_t RecordsIn(const std::string& name) {
  return FileExists(name) ? CountElementRecords(name) : 0;
}

// The layer the parked selection belongs to, written behind the phase.
int16_t ReadParkLayer() {
  char head[8] = {};
  const int64_t size = FileExists(Work(kParkMarkFileName)) ? GetFileSize(Work(kParkMarkFileName)) : 0;
  if (size < 2 || size > int64_t(sizeof head) ||
      !ReadFileHead(Work(kParkMarkFileName), head, uint16_t(size)))
    return CurrentLayer;
  int layer = 0;
  for (int64_t i = 1; i < size; ++i) {
    if (head[i] < '0' || head[i] > '9') return CurrentLayer;
    layer = layer * 10 + (head[i] - '0');
  }
  return layer <= HighestLayer && layer < kLayerTableSize ? int16_t(layer) : CurrentLayer;
}

ParkPhase ReadPhase() {
  char phase = 0;
  if (!FileExists(Work(kParkMarkFileName))) return kNoMark;
  if (!ReadFileHead(Work(kParkMarkFileName), &phase, 1)) return kNoMark;
  return phase == kParking || phase == kParked || phase == kTakingBack ? ParkPhase(phase) : kNoMark;
}

// The mark is replaced whole (written beside it and renamed), so that an
// end in between leaves the old phase or the new one, never a torn one.
// The layer behind it is the current one, or the parked selection's.
[[nodiscard]] bool WritePhase(ParkPhase phase, int16_t layer = CurrentLayer) {
  return platform::WriteThroughTemporary(Work(kParkMarkFileName), [phase, layer](const std::string& temporary) {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.put(char(phase));
    out << layer;
    out.close();
    return bool(out);
  });
}

void RemoveMark() {
  const std::string mark = Work(kParkMarkFileName);
  if (FileExists(mark)) DeleteFileIfExists(mark);
}

// Whether the selection file ends in every byte of the intermediate: a
// take-back that copied the parked records but was stopped before it
// emptied the intermediate.
bool SelectionEndsInIntermediate() {
  const std::string intermediate = Work(kIntermediateFile);
  const int64_t parked = FileExists(intermediate) ? GetFileSize(intermediate) : 0;
  const std::string selection = SelectionFilePath();
  const int64_t size = FileExists(selection) ? GetFileSize(selection) : 0;
  if (parked <= 0 || size < parked) return false;
  return TailBeginsFile(selection, size - parked, intermediate);
}

// The user's selection is in the intermediate, judged by the mark's phase.
// A take-back that copied it into the selection file has taken it.
bool IntermediateIsTheUsers(ParkPhase phase) {
  switch (phase) {
    case kParked: return true;
    case kParking: return RecordsIn(SelectionFilePath()) <= 0;
    case kTakingBack:
      return RecordsIn(Work(kIntermediateFile)) > 0 && !SelectionEndsInIntermediate();
    case kNoMark: return false;
  }
  return false;
}

// A parked selection of the user's waits in the intermediate.
bool ParkedSelectionWaits() {
  const ParkPhase phase = ReadPhase();
  return phase != kNoMark && IntermediateIsTheUsers(phase) &&
         RecordsIn(Work(kIntermediateFile)) > 0;
}

// Marks the selection file's first `bytes` bytes (all with -1) as the
// user's, in the layer.
bool MarkAsUsers(const std::string& file, int16_t layer) {
  TSelectionMark mark;
  mark.Layer = layer;
  return StampLeadingBytes(file, -1, mark.Selection) && mark.Selection.Size > 0 &&
         WriteSelectionMark(mark);
}

// What the park mark says, made the state of the selection file: the
// user's parked selection replaces the module's picks (a rename, which
// needs no room on the disk), marked as the user's in its layer and the
// mark's phase made "taking back" before the rename; the intermediate is
// emptied before the park mark goes, so that an end between any two steps
// finds the parked records either still parked or the marked selection.
// True when the selection file holds the user's parked selection now;
// `marked` when its mark is written. Without room for that mark nothing is
// renamed: the selection stays parked for a later start (text 8 shown).
bool SettleParkedSelection(bool& marked) {
  marked = false;
  const ParkPhase phase = ReadPhase();
  if (phase == kNoMark) {
    RemoveMark();
    return false;
  }
  const std::string intermediate = Work(kIntermediateFile);
  const std::string selection = SelectionFilePath();
  const int16_t layer = ReadParkLayer();
  if (IntermediateIsTheUsers(phase) && RecordsIn(intermediate) > 0) {
    if (!MarkAsUsers(intermediate, layer) || !WritePhase(kTakingBack, layer)) {
      // The module's picks go; the parked records wait under the mark.
      DropSelection();
      ShowError(kTextWriteError);
      return false;
    }
    RenameWorkFile(intermediate, selection);
    // A rename that failed has been shown; the parked records keep their
    // mark for the next start, and the module's picks go no further.
    if (FileExists(intermediate) && RecordsIn(intermediate) > 0) {
      DropSelection();
      return false;
    }
    marked = true;
  } else if (RecordsIn(selection) > 0 && (phase != kParked || SelectionMarkedOnDisk())) {
    // The selection file is the whole one and the intermediate at most a
    // copy of it; under "parked" with nothing parked only a selection its
    // mark shows the user's is (a module's own picks are not).
    marked = phase == kParked || MarkAsUsers(selection, layer);
    if (!marked) return true;
  } else {
    if (phase == kParked) DropSelection();
    CreateEmptyFile(intermediate);
    RemoveMark();
    return false;
  }
  CreateEmptyFile(intermediate);
  RemoveMark();
  return true;
}

void TellUser(bool givenBack, int16_t layer) {
  std::string text = GetText(kTextLeftSelection, -39) + "\r\n";
  if (givenBack)
    text += GetText(kTextBackInLayer, -39) + " " + std::to_string(layer) + ".";
  else
    text += GetText(kTextNotGivenBack, -39) + "\r\n" + GetText(kTextStaysSelected, -39) + "\r\n" +
            GetText(kTextMakeRoom, -39);
  AppendLogLine(0, givenBack ? "Auswahl der letzten Sitzung in Layer " + std::to_string(layer)
                             : "Auswahl der letzten Sitzung bleibt ausgewaehlt");
  ShowWarning(text);
}

// The settled, marked selection back to its layer through the checked
// give-back, the user told.
LeftSelection GiveLeftBack(int16_t layer) {
  SelectionActive = 1;
  MarkSelectionUserRecords();
  std::string name;
  LayerFileName(layer, name);
  const bool givenBack = GiveSelectionBack(name, 0);
  if (givenBack) UpdateCurrentLayerCount();
  TellUser(givenBack, layer);
  return givenBack ? LeftSelection::GivenBack : LeftSelection::KeptSelected;
}

}  // namespace

bool ParkSelectionForModule() {
  if (!WritePhase(kParking)) {
    ShowError(kTextWriteError);
    return false;
  }
  if (!SelectionToIntermediate()) {
    // Not parked whole: the selection stayed where it was.
    RemoveMark();
    return false;
  }
  if (!WritePhase(kParked)) {
    // The parking phase stays: the intermediate holds the records and the
    // selection file is empty, which that phase reads the same way.
    ShowError(kTextWriteError);
  }
  return true;
}

bool TakeBackParkedSelection() {
  // Without room for the new phase the parked one stays, which reads the
  // intermediate as the user's until it has been taken.
  (void)WritePhase(kTakingBack);
  const bool whole = IntermediateToSelection();
  if (RecordsIn(Work(kIntermediateFile)) <= 0) RemoveMark();
  else (void)WritePhase(kParked);
  return whole;
}

bool SelectionParked() { return IntermediateIsTheUsers(ReadPhase()); }

LeftSelection RecoverLeftSelection() {
  // A change no step recorded, cut short or never marked: the selection
  // as before the command.
  (void)PutBackKeptSelection();
  int16_t layer = CurrentLayer;
  bool users = SettleMarkedSelection(layer);
  if (users && ParkedSelectionWaits()) {
    // Both the selection and a parked one are the user's: the selection
    // goes back first, so that neither is renamed over the other. When the
    // layer cannot take it, the parked one waits for a later start.
    const LeftSelection first = GiveLeftBack(layer);
    if (first != LeftSelection::GivenBack) return first;
    users = false;
  }
  bool marked = false;
  if (SettleParkedSelection(marked)) {
    layer = ReadParkLayer();
    users = !marked || SettleMarkedSelection(layer);
  }
  if (!users) {
    // Whatever else the selection file holds is a command's scratch.
    DropSelection();
    return LeftSelection::None;
  }
  const LeftSelection result = GiveLeftBack(layer);
  if (result == LeftSelection::GivenBack && ReadPhase() != kNoMark) {
    // The parked selection that could not be marked is back in its layer.
    CreateEmptyFile(Work(kIntermediateFile));
    RemoveMark();
  }
  return result;
}

}  // namespace zarn
