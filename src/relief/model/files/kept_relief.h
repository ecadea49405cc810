// The relief a command replaced as a whole, kept with its objects' rasters
// until the command ends. The rasters of the relief objects (RO<n>.TMR)
// belong to the relief they were merged into: when a new relief takes its
// place, they go aside beside the kept relief (RO<n>.TMK), held as it is
// (foundation/held_aside.h), so that a kill, a close or a stop before the
// command ends brings back the old relief and its rasters together, and
// after it ends the new relief stands with the rasters its objects got.
#pragma once

#include <string>

namespace zarn {

// The name a relief object's raster has while it waits aside.
std::string ObjectRasterAsideName(const std::string& raster);
// The old relief's object rasters, once a new relief stands in its place:
// while the relief as it was is held in the one-step backup (by
// ReplaceCurrentRelief, in the running command), each goes aside, its hold
// recorded before it moves; otherwise they are deleted, as nothing could
// bring them back with their relief. Rasters a finished command left aside
// go first.
void HoldObjectRastersAside();
// Deletes the rasters aside whose holds have ended (the command that put
// them there has ended and its new relief stands); the start too, after
// the recorded holds are put back, for a kill between a command's end and
// this.
void DropReleasedObjectRasters();
// Declared before a command runner's THoldsOfCommand: once the command's
// holds have ended, the rasters it left aside go.
class TDropRastersAfterCommand {
 public:
  TDropRastersAfterCommand() = default;
  ~TDropRastersAfterCommand() { DropReleasedObjectRasters(); }
  TDropRastersAfterCommand(const TDropRastersAfterCommand&) = delete;
  TDropRastersAfterCommand& operator=(const TDropRastersAfterCommand&) = delete;
};
// True while the running command holds the relief as it was in the backup.
bool ReliefKeptByCommand();
// The relief the running command kept back in its place with its object
// rasters (a stop after the new relief was made): each raster, then the
// relief renamed back; their holds end. Nothing when no relief is kept.
void PutBackKeptRelief();

// Ends a scope in which a command may replace the relief: a relief it kept
// (none was kept when the scope began) comes back unless Keep was called.
class TKeptReliefScope {
 public:
  TKeptReliefScope() : before_(ReliefKeptByCommand()) {}
  ~TKeptReliefScope() {
    if (!kept_ && !before_) PutBackKeptRelief();
  }
  TKeptReliefScope(const TKeptReliefScope&) = delete;
  TKeptReliefScope& operator=(const TKeptReliefScope&) = delete;
  // The new relief is the command's result.
  void Keep() { kept_ = true; }
  // True when the scope's command replaced the relief.
  bool Replaced() const { return !before_ && ReliefKeptByCommand(); }

 private:
  bool before_;
  bool kept_ = false;
};

}  // namespace zarn
