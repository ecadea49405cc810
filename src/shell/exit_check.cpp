#include "shell/exit_check.h"

#include <string>

#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/texts.h"
#include "shell/main_loop.h"
#include "shell/pending_commands.h"
#include "shell/pending_startup.h"
#include "shell/startup.h"
#include "ui/info_panel.h"
#include "ui/layer_panel.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/work_file_cleanup.h"

namespace zarn {

namespace {

// The relief work file holds a relief once it is larger than its header.
constexpr int64_t kReliefHeaderBytes = 64;
constexpr uint16_t kKeepRelief = 0x0800;

bool ReliefPresent() { return GetFileSize(WorkFolder + "RELAR0.TMR") > kReliefHeaderBytes; }

std::string Subject(uint8_t what) {
  const std::string drawing = GetText(738, -12);
  const std::string texts = GetText(2885, -19);
  const std::string relief = GetText(697, -19);
  switch (what) {
    case 1: return drawing;
    case 2: return texts;
    case 3: return drawing + " + " + texts;
    case 4: return relief;
    case 5: return drawing + " + " + relief;
    case 6: return texts + " + " + relief;
    default: return drawing + ", " + texts + " + " + relief;
  }
}

// What a clear of the kind removes. The choice dialog of kind 1 comes with
// the settings dialogs; until then kind 1 drops the kinds of data that do
// not exist, as that dialog starts out.
uint16_t ClearMask(int16_t kind) {
  if (kind == 0) return uint16_t(~kKeepRelief);
  if (kind != 1) return 0xFFFF;
  uint16_t mask = uint16_t(~kKeepRelief);
  bool layers = false;
  bool texts = false;
  DrawingHasContent(layers, texts);
  if (!layers) mask &= uint16_t(~0x002E);
  if (!texts) mask &= uint16_t(~0x0010);
  if (GetFileSize(WorkFolder + "RAHMEN.TMP") == 0) mask &= uint16_t(~0x0080);
  if (!AnyLayerHasData(1)) mask &= uint16_t(~0x0100);
  if (!AnyLayerHasData(2)) mask &= uint16_t(~0x0200);
  if (GetFileSize(WorkFolder + "LG_LDP.TMP") == 0) mask &= uint16_t(~0x0400);
  if (ReliefPresent()) mask |= kKeepRelief;
  if (GetFileSize(WorkFolder + "Scan0.TMP") == 0) mask &= uint16_t(~0x1000);
  return mask;
}

void ClearWorkData(int16_t kind) {
  const uint16_t mask = ClearMask(kind);
  if (mask == 0) return;
  CurrentLayer = 0;
  ClearWorkFiles(mask);
  ToolpathLayersPresent = AnyLayerHasData(1) ? 1 : 0;
  PathLayersPresent = AnyLayerHasData(2) ? 1 : 0;
  RefreshLayerState();
}

}  // namespace

uint8_t ExistingWorkData(int16_t kind) {
  bool layers = false;
  bool texts = false;
  DrawingHasContent(layers, texts);
  uint8_t what = 0;
  if (layers) what |= 1;
  if (texts) what |= 2;
  if (kind == -1 && ReliefPresent()) what |= 4;
  return what;
}

int16_t ExitCheck(int16_t kind, uint16_t flags) {
  std::string layer;
  CurrentLayerFileName(layer);
  ReturnSelectionTo(layer);
  const uint8_t what = ExistingWorkData(kind);
  int16_t result = 2;
  if (what != 0) {
    WaitMouseRelease();
    const std::string question = Subject(what) + "\r\n" + GetText(40, -39);
    if (flags & 2) {
      result = AskYesNo(question) ? 1 : 2;
    } else {
      int16_t answer = 0;
      ButtonMessageBox("", question, GetText(100, -39), "SpeichUnter", GetText(101, -39),
                       "LOESCHEN", GetText(609, -39), "Abbruch", 0, 0, answer);
      result = answer;
    }
    if (result == 1) {
      // The save reports no success yet, so the work data stay as they are.
      SaveDrawing(1);
      if (kind == -1) WriteStatusLine(1, GetText(1042, -39), kStatusWhite, kStatusBlack);
    } else if (result == 2) {
      ClearWorkData(kind);
    }
  }
  ResetStatusLine();
  return result;
}

}  // namespace zarn
