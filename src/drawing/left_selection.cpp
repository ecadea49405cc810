#include "drawing/left_selection.h"

#include <fstream>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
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

ParkPhase ReadPhase() {
  char phase = 0;
  if (!FileExists(Work(kParkMarkFileName))) return kNoMark;
  if (!ReadFileHead(Work(kParkMarkFileName), &phase, 1)) return kNoMark;
  return phase == kParking || phase == kParked || phase == kTakingBack ? ParkPhase(phase) : kNoMark;
}

// The mark is replaced whole (written beside it and renamed), so that an
// end in between leaves the old phase or the new one, never a torn one.
[[nodiscard]] bool WritePhase(ParkPhase phase) {
  return platform::WriteThroughTemporary(Work(kParkMarkFileName), [phase](const std::string& temporary) {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.put(char(phase));
    out.close();
    return bool(out);
  });
}

void RemoveMark() {
  const std::string mark = Work(kParkMarkFileName);
  if (FileExists(mark)) DeleteFileIfExists(mark);
}

// The user's selection is in the intermediate, judged by the mark's phase.
bool IntermediateIsTheUsers(ParkPhase phase) {
  switch (phase) {
    case kParked: return true;
    case kParking: return RecordsIn(SelectionFilePath()) <= 0;
    case kTakingBack: return RecordsIn(Work(kIntermediateFile)) > 0;
    case kNoMark: return false;
  }
  return false;
}

// What the mark says, made the state of the selection file: the user's
// parked selection replaces the module's picks (a rename, which needs no
// room on the disk), and the intermediate is left empty.
void SettleParkedSelection() {
  const ParkPhase phase = ReadPhase();
  if (phase == kNoMark) {
    RemoveMark();
    return;
  }
  const std::string intermediate = Work(kIntermediateFile);
  if (IntermediateIsTheUsers(phase)) {
    if (RecordsIn(intermediate) > 0) {
      RenameWorkFile(intermediate, SelectionFilePath());
      // A rename that failed has been shown; the parked records keep their
      // mark for the next start, and the module's picks go no further.
      if (FileExists(intermediate) && RecordsIn(intermediate) > 0) {
        DropSelection();
        return;
      }
    } else {
      DropSelection();
    }
  }
  // Otherwise the selection file is the whole one and the intermediate at
  // most a copy of it.
  CreateEmptyFile(intermediate);
  RemoveMark();
}

void TellUser(bool givenBack) {
  std::string text = GetText(kTextLeftSelection, -39) + "\r\n";
  if (givenBack)
    text += GetText(kTextBackInLayer, -39) + " " + std::to_string(CurrentLayer) + ".";
  else
    text += GetText(kTextNotGivenBack, -39) + "\r\n" + GetText(kTextStaysSelected, -39) + "\r\n" +
            GetText(kTextMakeRoom, -39);
  AppendLogLine(0, givenBack ? "Auswahl der letzten Sitzung in Layer " + std::to_string(CurrentLayer)
                             : "Auswahl der letzten Sitzung bleibt ausgewaehlt");
  ShowWarning(text);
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
  SettleParkedSelection();
  const std::string selection = SelectionFilePath();
  if (RecordsIn(selection) <= 0) {
    CreateEmptyFile(selection);
    SelectionActive = 0;
    return LeftSelection::None;
  }
  SelectionActive = 1;
  MarkSelectionUserRecords();
  std::string layer;
  CurrentLayerFileName(layer);
  const bool givenBack = GiveSelectionBack(layer, 0);
  if (givenBack) UpdateCurrentLayerCount();
  TellUser(givenBack);
  return givenBack ? LeftSelection::GivenBack : LeftSelection::KeptSelected;
}

}  // namespace zarn
