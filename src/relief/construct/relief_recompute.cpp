#include "relief/construct/relief_recompute.h"

#include <algorithm>
#include <cmath>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/held_aside.h"
#include "foundation/platform_helpers.h"
#include "foundation/texts.h"
#include "geometry/engine_files.h"
#include "machining/property_store.h"
#include "platform/files.h"
#include "relief/construct/relief_kinds.h"
#include "relief/model/files/kept_relief.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_parking.h"
#include "relief/model/files/restore_copies.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/relief_raster.h"
#include "ui/element_display.h"
#include "ui/number_fields.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"
#include "ui/window_title.h"

namespace zarn {

namespace {

constexpr int32_t kMinLayerBytes = 26;
constexpr uint16_t kNothingText = 42;
constexpr int64_t kReservedBytes = 524288000;  // 500 MiB kept free for the system
constexpr int16_t kDiskTexts[] = {2266, 2267, 2268, 2269, 2270, 7003};
constexpr float kTitleVersion = 8011.0f;
constexpr uint8_t kReliefView = 7;
constexpr int16_t kCopyColour = 12;
constexpr const char* kSecondReliefFile = "RELAR1.TMR";
constexpr const char* kReliefBeforeRecompute = "RELAR03.BAK";

TRecomputeRoutines DefaultRoutines() {
  TRecomputeRoutines r;
  r.FreeBytes = [] { return DiskFreeBytes(0); };
  r.ShowStatus = [](const std::string& text) { WriteTextCell(1, 1, text, false, 274, 260); };
  return r;
}

int64_t KiloClamped(int64_t bytes) {
  return std::clamp<int64_t>(bytes / 1024, -2147483647, 2147483647);
}

}  // namespace

std::function<void()> ReliefRecomputeHook;

TReliefLayerHooks& ReliefLayerHooks() {
  static TReliefLayerHooks hooks;
  return hooks;
}

TRecomputeRoutines& RecomputeRoutines() {
  static TRecomputeRoutines routines = DefaultRoutines();
  return routines;
}

void ResetRecomputeRoutines() { RecomputeRoutines() = DefaultRoutines(); }

std::vector<TElementRec> ReadWholeElementFile(const std::string& name) {
  std::vector<TElementRec> out;
  if (!FileExistsQuiet(name)) return out;
  TElementArray a;
  LoadElementArrayQuiet(name, a);
  if (a.Count > 0) out.assign(a.Records.get(), a.Records.get() + a.Count);
  return out;
}

bool WriteWholeElementFile(const std::string& name, const std::vector<TElementRec>& records) {
  TElementArray a;
  a.Count = int32_t(records.size());
  AllocElementArrayQuiet(a);
  if (a.Count > 0) std::copy(records.begin(), records.end(), a.Records.get());
  // Through a temporary file: a layer written short on a full disk would
  // otherwise lose the user's objects.
  return platform::WriteThroughTemporary(name, [&](const std::string& temporary) {
    uint32_t written = 0;
    SaveElementArrayQuiet(temporary, a, written);
    return written == records.size();
  });
}

int32_t CountReliefObjects() {
  int32_t total = 0;
  for (const TElementRec& r : ReadWholeElementFile(ReliefDrawingLayerFile))
    if (IsTaggedMove(r)) ++total;
  return total;
}

bool CheckRecomputeDiskRoom(int32_t total, bool fromEmpty) {
  const int64_t size = GetFileSize(CurrentReliefName());
  // From an empty relief the relief as it was is kept whole, and the
  // emptied relief is written whole beside it before it replaces it.
  const int64_t need = size * (int64_t(total) + 1 + (fromEmpty ? 2 : 0));
  const int64_t room = RecomputeRoutines().FreeBytes() - kReservedBytes;
  if (need < room) {
    ObjectCopySpaceLimit = 0;
    return true;
  }
  std::string text = std::to_string(KiloClamped(need)) + GetText(kDiskTexts[0], -39) + "\r\n" +
                     std::to_string(KiloClamped(room)) + GetText(kDiskTexts[1], -39);
  for (size_t i = 2; i < std::size(kDiskTexts); ++i) text += "\r\n" + GetText(kDiskTexts[i], -39);
  if (AskYesNo(text)) {
    ObjectCopySpaceLimit = size;
    return true;
  }
  ObjectCopySpaceLimit = 0;
  return false;
}

TReliefBeforeRecompute::TReliefBeforeRecompute() = default;

TReliefBeforeRecompute::~TReliefBeforeRecompute() { Release(); }

bool TReliefBeforeRecompute::Keep() {
  const std::string relief = CurrentReliefName();
  const bool present = FileExists(relief);
  // The relief as it was becomes the one-step backup, which stays behind a
  // finished recompute for Undo relief; a command that has kept its backup
  // already (New relief's) keeps that one.
  const bool data = present && ReliefFileHasData(relief);
  byCommand_ = data && ReliefKeptByCommand();
  asBackup_ = data && !byCommand_;
  if (byCommand_) {
    // The command has kept the relief as it was, with its objects' rasters
    // (New relief): a stop puts that back, and nothing is copied here.
  } else if (asBackup_) {
    if (!HoldReliefRestoreCopy()) return false;
    copy_ = ReliefBackupName();
  } else {
    copy_ = WorkFolder + kReliefBeforeRecompute;
    if (present && !KeepRestoreCopy(relief, copy_)) return false;
    // Without a relief before, a close leaves none.
    HoldAside(present ? copy_ : std::string(), relief);
  }
  held_ = true;
  kept_ = present;
  return true;
}

void TReliefBeforeRecompute::Release() {
  if (held_ && !byCommand_) {
    if (asBackup_)
      ReleaseParkedRelief(copy_);
    else
      ReleaseHeldAside(CurrentReliefName());
  }
  held_ = false;
}

void TReliefBeforeRecompute::PutBack() {
  if (!held_) return;
  if (byCommand_)
    PutBackKeptRelief();
  else if (!kept_)
    DeleteFileIfExists(CurrentReliefName());
  else if (FileExists(copy_))
    RenameWorkFile(copy_, CurrentReliefName());
  Release();
}

void TReliefBeforeRecompute::Drop() {
  if (!held_) return;
  if (kept_ && !asBackup_ && !byCommand_) DeleteFileIfExists(copy_);
  Release();
}

bool StartFromEmptyRelief(TReliefBeforeRecompute& before) {
  if (!before.Keep()) {
    PendingErrorCode = 1;
    return false;
  }
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  if (h.Rows > 0 && h.Columns > 0) {
    if (ReliefLayerHooks().FillNewRelief) ReliefLayerHooks().FillNewRelief(h, 0);
  } else {
    WaitMouseRelease();
    if (ReliefLayerHooks().NewReliefCommand) ReliefLayerHooks().NewReliefCommand();
  }
  if (PendingErrorCode != 1) return true;
  before.PutBack();
  return false;
}

int32_t CopyNextObjectOutline(int32_t& position) {
  const std::vector<TElementRec> records = ReadWholeElementFile(ReliefDrawingLayerFile);
  std::vector<TElementRec> copied;
  int32_t m = 0;
  bool copying = false;
  int32_t tag = 0;
  for (size_t k = size_t(std::max(position, 0)); k < records.size(); ++k) {
    const TElementRec& r = records[k];
    if (r.Op == kOpMove) {
      if (!copying) {
        if (r.Z < -1000.0f) {
          tag = int32_t(std::nearbyint(r.Z));
          m = ObjectNumberFromZ(r.Z);
          copying = true;
        }
      } else if (r.Z >= -1000.0f || int32_t(std::nearbyint(r.Z)) != tag) {
        break;
      }
      if (copying) copied.push_back(r);
    } else if ((r.Op == kOpDraw || r.Op == kOpDraw3D) && copying) {
      copied.push_back(r);
    }
    ++position;
  }
  // Written over in place, not emptied first: each object's outline takes
  // the place of the one before, and a file emptied and closed again would
  // be sent to the disk at once (a wait for every object on a busy disk).
  SaveWorkRecords(kSelectionFile, copied);
  if (!copied.empty()) DrawElementFile(kSelectionFile, 0, kCopyColour, 0);
  return m;
}

void RecomputeReliefObjects(uint8_t flag) {
  if (GetFileSizeQuiet(ReliefDrawingLayerFile) < kMinLayerBytes) {
    ShowError(kNothingText);
    return;
  }
  // A selection left from before is not written over (text 8 shown).
  if (!DiscardSelection()) return;
  const int32_t total = CountReliefObjects();
  if (!CheckRecomputeDiskRoom(total, flag == 1)) return;
  TReliefBeforeRecompute before;
  if (flag == 1) {
    PendingErrorCode = 0;
    StartWorkTimer();
    // Cancelled, or the relief as it was or the emptied relief could not be
    // written (the relief stays as it was): no object is merged.
    if (!StartFromEmptyRelief(before)) return;
  }
  UpdateWindowTitle(kTitleVersion);
  int32_t position = 0;
  DrawIdleStatusLine();
  int32_t i = 0;
  int32_t m = 0;
  do {
    m = CopyNextObjectOutline(position);
    if (m >= 1) {
      ++i;
      RecomputeRoutines().ShowStatus("Obj:" + std::to_string(i) + "/" + std::to_string(total) +
                                     "  EigNr:" + std::to_string(m));
      if (!RecomputeReliefObjectByKind(m)) DropSelection();
    }
  } while (m >= 1 && PendingErrorCode == 0);
  DropSelection();
  if (flag == 1) {
    // Stopped or failed half way: the relief as it was, not a part of the
    // objects on an emptied relief.
    if (PendingErrorCode != 0)
      before.PutBack();
    else
      before.Drop();
    RedrawDrawing(ReliefDrawingLayerFile, kReliefView);
    CreateEmptyFileQuiet(kSecondReliefFile);
  }
  CheckReliefRange();
}

void RecomputeLayerObjects() { RecomputeReliefObjects(0); }

}  // namespace zarn
