// Files a running command has put aside while a working copy stands in their
// place (the user's relief while a filter computes, a preview, a shading or a
// picture relief is shown). A close request ends the session at once, deep
// inside whatever command runs, whose own way back then never runs; the end
// of the session therefore puts every held file back, the last held first,
// before it deletes anything or asks its exit question.
//
// A kill or a power loss ends the session without any end at all, so every
// hold stands on disk as well: a small record in the working folder,
// replaced whole (written beside and renamed) before the file moves and
// rewritten when the hold ends. The next start carries out what the record
// names before it touches any work file (PutBackRecordedHolds). A put-back
// is therefore a kind with its files, never code: the higher rooms give the
// routine of each kind (SetPutBackRoutine), which both ends run.
//
// The routines that park a file take its hold themselves, so no command has
// to remember one. A hold ends when its command has kept or put back its
// result; at the latest whoever runs the command (the main dispatcher, the
// relief module's turn, a wizard step) releases every hold the command left,
// down to a mark taken when it started, so the holds of an outer command
// stay while a nested one runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/record_names.h"  // the record's name, kHeldAsideRecordName
#include "platform/file_primitives.h"

namespace zarn {

// How a hold is put back.
enum class TPutBack : uint8_t {
  // `Aside` renamed over `Home`; an empty `Aside`: `Home` deleted.
  Rename = 1,
  // A selection parked by ParkSelection (`Extra`: the layer file it would
  // go to, `Value` 1: the working selection is kept).
  ParkedSelection = 2,
  // The free contours' kept copy (`Aside`) over the intermediate (`Home`),
  // and the selection, which holds contours taken from them, dropped.
  FreeContoursCopy = 3,
  // The selection file (`Home`) holds a copy of records that stayed in
  // their layer: dropped.
  DropSelection = 4,
  // A layer's relief parked while another layer's computes: the kept
  // layer (`Value`) made current again, `Aside` renamed over `Home`.
  LayerRelief = 5,
};
struct THeldFiles {
  TPutBack Kind = TPutBack::Rename;
  std::string Aside, Home, Extra;
  int32_t Value = 0;
};
// The routine of a kind other than Rename (a plain rename needs none).
// `atStart`: run by the next start, where no command and no screen state of
// the ended session exist. False when it could not be done: the hold stays
// recorded for a later start.
using TPutBackRoutine = bool (*)(const THeldFiles& held, bool atStart);
// The routine given before is the answer.
TPutBackRoutine SetPutBackRoutine(TPutBack kind, TPutBackRoutine routine);

// `aside` goes back over `home` at the session's end; an empty `aside`
// means nothing stood at `home` before, and the working copy there goes.
// Called once the file stands at `aside` (a copy kept before the command
// changes `home`).
void HoldAside(const std::string& aside, const std::string& home);
// The same for a hold of another kind.
void HoldAside(const THeldFiles& held);
// Called before `home` is moved to `aside`: the record says what `aside`
// will hold once moved (the bytes of `home` now), so that a start after a
// kill before the move finds a different `aside` (or none) and leaves
// `home` alone. A move that did not happen releases the hold
// (ReleaseHeldAside(aside, home)).
void HoldBeforeMoving(const THeldFiles& held);
// The same for a file that stands at `from` and is renamed to `aside`:
// the record says what `aside` will hold once renamed (the bytes of `from`
// now).
void HoldBeforeRenaming(const std::string& from, const THeldFiles& held);
// A put-back of its own that runs at a close but is not recorded: only for
// a change that keeps its own journal on disk, which the start reads.
void HoldAsideJournalled(const std::string& home, std::function<void()> putBack);
// Releases the last hold on `home`.
void ReleaseHeldAside(const std::string& home);
// Releases the last hold of `aside` over `home` (a parked file kept or put
// back) and every hold taken after it (inside the command that kept or put
// it back); holds taken before it, an outer command's, and holds kept for
// the session stay.
void ReleaseHeldAside(const std::string& aside, const std::string& home);

// The holds taken from now on lie above the mark.
using THoldMark = uint64_t;
THoldMark HeldAsideMark();
// Releases every hold above the mark except those kept for the session.
void ReleaseHeldAsideDownTo(THoldMark mark);
// The last hold on `home` outlives its command and its runner: it goes back
// at the session's end unless released by name, or dropped because the file
// it would put back is overwritten (see ForgetHeldFrom).
void KeepHeldAsideForSession(const std::string& home);
// The same for the last hold of `aside` over `home`.
void KeepHeldAsideForSession(const std::string& aside, const std::string& home);
// True while a hold of `aside` over `home` stands.
bool IsHeldAside(const std::string& aside, const std::string& home);
// A new file is parked at `aside`: every hold that would put back what stood
// there (kept for the session, or left by a command that kept its result
// without saying so) is dropped; putting it back would now bring the wrong
// file.
// Only the holds taken before `below` go when it is given.
void ForgetHeldFrom(const std::string& aside, THoldMark below = ~THoldMark(0));

// `beside`, a whole new file written next to the held `aside`, renamed over
// it: every recorded hold of `aside` first accepts both files (a start puts
// the new one back with `value` in place of the hold's, -1: the same), then
// the rename, then only the new one stays recorded. False when the record
// could not be written or the rename failed: `aside` as it was, `beside`
// left to the caller. Every RenameWorkFile over a held aside goes this way.
[[nodiscard]] bool RenameOverHeldAside(const std::string& beside, const std::string& aside,
                                       int32_t value = -1);
// The routines here that rename a file, for the source check that finds
// every move of the current relief.
inline constexpr platform::TFileRoutine kHeldAsideFileRoutines[] = {
    {"", "RenameOverHeldAside", platform::TFileDeed::Rename, 0},
};

// The number of holds taken and not released, and all of them dropped
// without a put-back (tests).
size_t HeldAsideCount();
void ForgetHeldAside();

// A hold that outlives its command (a computed relief left current while
// the user's relief waits in the one-step backup): at the session's end
// `aside` goes back over `home` only when both still hold the bytes they
// held then, so any later command that writes, renames or deletes either
// drops it without having to know of it. The
// running commands' releases leave it alone; a newer one on the same home
// replaces it.
void HoldAsideWhileUnchanged(const std::string& aside, const std::string& home);
size_t StandingHoldCount();

// Runs every put-back, the last held first, then the standing holds whose
// files are unchanged, and forgets them; each runs once even when a
// put-back ends the session again. True when no hold stays recorded (a
// put-back whose file could not be moved keeps its record).
bool PutBackHeldAside();

// The start: every hold a session ended by a kill left recorded is put
// back, the last held first, then the standing holds whose files both still
// match. A hold is dropped only where its record shows the file is not the
// user's: its aside missing, or its home still holding the recorded bytes
// (the move never happened), or an aside changed since for any kind but a
// parked selection, which its routine gives back whole. A put-back that
// could not be done stays recorded for a later start (a close of this
// session leaves it alone); the rest of the record goes. A line naming a
// file no record may name (SafeRecordedName) is not read.
struct TRecordedPutBacks {
  int32_t Done = 0;
  // Of them parked selections changed since their record, given back whole:
  // some of their records may stand twice.
  int32_t GivenWhole = 0;
  // Left recorded.
  int32_t Kept = 0;
};
TRecordedPutBacks PutBackRecordedHolds();

// A hold for the time of a scope.
class TScopedHold {
 public:
  TScopedHold(const std::string& aside, const std::string& home) : home_(home) {
    HoldAside(aside, home);
  }
  TScopedHold(const std::string& home, std::function<void()> putBack) : home_(home) {
    HoldAsideJournalled(home, std::move(putBack));
  }
  ~TScopedHold() { ReleaseHeldAside(home_); }
  TScopedHold(const TScopedHold&) = delete;
  TScopedHold& operator=(const TScopedHold&) = delete;

 private:
  std::string home_;
};

// Releases, when the scope ends, the last hold on `home` that a callee took
// and left to this caller (once Arm is called).
class TReleaseHoldAtEnd {
 public:
  explicit TReleaseHoldAtEnd(const std::string& home) : home_(home) {}
  ~TReleaseHoldAtEnd() {
    if (armed_) ReleaseHeldAside(home_);
  }
  TReleaseHoldAtEnd(const TReleaseHoldAtEnd&) = delete;
  TReleaseHoldAtEnd& operator=(const TReleaseHoldAtEnd&) = delete;
  void Arm() { armed_ = true; }

 private:
  std::string home_;
  bool armed_ = false;
};

// Takes, when the scope ends (once Arm is called), a standing hold of
// `aside` over `home`.
class TStandingHoldAtEnd {
 public:
  TStandingHoldAtEnd(const std::string& aside, const std::string& home)
      : aside_(aside), home_(home) {}
  ~TStandingHoldAtEnd() {
    if (armed_) HoldAsideWhileUnchanged(aside_, home_);
  }
  TStandingHoldAtEnd(const TStandingHoldAtEnd&) = delete;
  TStandingHoldAtEnd& operator=(const TStandingHoldAtEnd&) = delete;
  void Arm() { armed_ = true; }

 private:
  std::string aside_, home_;
  bool armed_ = false;
};

// A command's runner: every hold the command leaves is released when the
// scope ends (the command has ended, its result stands).
class THoldsOfCommand {
 public:
  THoldsOfCommand() : mark_(HeldAsideMark()) {}
  ~THoldsOfCommand() { ReleaseHeldAsideDownTo(mark_); }
  THoldsOfCommand(const THoldsOfCommand&) = delete;
  THoldsOfCommand& operator=(const THoldsOfCommand&) = delete;

 private:
  THoldMark mark_;
};

}  // namespace zarn
