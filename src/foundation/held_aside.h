// Files a running command has put aside while a working copy stands in their
// place (the user's relief while a preview, a shading or a picture relief is
// shown). A close request ends the session at once, deep inside whatever
// command runs, whose own way back then never runs; the end of the session
// therefore puts every held file back, the last held first, before it
// deletes anything or asks its exit question.
//
// Holds nest: a hold is released by the command that took it, on every way
// out, once the file is back (or kept on purpose); the release takes the
// last hold on that home file.
#pragma once

#include <functional>
#include <string>

namespace zarn {

// `aside` goes back over `home` at the session's end; an empty `aside`
// means nothing stood at `home` before, and the working copy there goes.
void HoldAside(const std::string& aside, const std::string& home);
// A put-back of its own (a half-done change undone from its journal).
void HoldAside(const std::string& home, std::function<void()> putBack);
void ReleaseHeldAside(const std::string& home);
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
// put-back ends the session again.
void PutBackHeldAside();

// A hold for the time of a scope.
class TScopedHold {
 public:
  TScopedHold(const std::string& aside, const std::string& home) : home_(home) {
    HoldAside(aside, home);
  }
  TScopedHold(const std::string& home, std::function<void()> putBack) : home_(home) {
    HoldAside(home, std::move(putBack));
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

}  // namespace zarn
