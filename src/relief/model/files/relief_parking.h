// The parkings of the current relief: every routine that moves the relief
// away under another name while a command works in its place (the backup
// moves, the spare, the render source, a command's own parking name, a
// checked copy kept aside) goes through these, and the relief is then held
// where it was put (foundation/held_aside.h) until the command keeps or puts
// back its result, so a close request in between gives it back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/held_aside.h"

namespace zarn {

// `move` renames the relief to `aside`; the relief is then held there. A
// hold that would put back another file from `aside` is dropped first. With no current relief nothing is held (the move runs
// and fails as it always did). False when the relief is still in its place.
// `kind` and `value`, when given, replace the plain rename back at a close
// and at the next start.
bool ParkCurrentRelief(const std::string& aside,
                       const std::function<void(const std::string&, const std::string&)>& move,
                       TPutBack kind = TPutBack::Rename, int32_t value = 0);
// The command has kept its result (or put the relief back) from `aside`:
// the hold ends, with every hold taken inside it.
void ReleaseParkedRelief(const std::string& aside);
// The relief parked at `aside` comes back in its place (checked rename) and
// the hold ends.
void ReturnParkedRelief(const std::string& aside);

// A checked copy of the current relief at `copy`, kept while the command
// changes the relief in its place, and held like a parked relief: a close
// request in between puts the copy back. False (text 8 shown, the copy
// deleted, nothing held) when no whole copy could be written; with no
// current relief true and nothing held.
bool HoldReliefCopy(const std::string& copy);
// The command's way out of such a copy: it comes back over the relief
// (putBack) or becomes the one-step backup behind the command's result; the
// hold ends either way.
void EndReliefCopy(const std::string& copy, bool putBack);
// A restore copy of the current relief in its backup (KeepRestoreCopy, text 8
// and false when it cannot be made whole) while the command changes the
// relief in place; held until the command's runner ends it.
bool HoldReliefRestoreCopy();
// The current relief replaced as a whole (emptied, or a new relief in its
// place) by `write`, which writes it through a temporary file and says
// whether the new relief stands. A checked copy of the relief as it was is
// kept and held first, and becomes the one-step backup, held until the
// command's runner ends it, once the new relief stands: Undo relief gives
// it back. Once a command: while the command's backup is held (kept or
// parked by the same command), it stays as it is, and with no relief with
// cells there is nothing to keep. False, text 8 shown, when no whole copy
// could be written (nothing is written) or `write` failed (the relief and
// the older backup as they were).
[[nodiscard]] bool ReplaceCurrentRelief(const std::function<bool()>& write);

}  // namespace zarn
