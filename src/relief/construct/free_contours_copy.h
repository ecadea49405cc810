// The free contours (VekArZw.TMP) kept whole while a command has taken some
// of them out. Giving picked contours back by appending can fail on a full
// disk and lose them; the kept copy comes back by rename, which needs no
// room, and holds them exactly where they were.
//
// The copy is held for a close request as well: until the taken contours
// have found their place (Drop, GiveBack) or the copy has come back
// (PutBack), the session's end brings the copy back and drops what the
// selection took from them (records marked as the user's go back to their
// layer), so the free contours end the session as before the command.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

class TFreeContoursCopy {
 public:
  TFreeContoursCopy();
  ~TFreeContoursCopy();
  TFreeContoursCopy(const TFreeContoursCopy&) = delete;
  TFreeContoursCopy& operator=(const TFreeContoursCopy&) = delete;
  // Copies the free contours to VekArZw.BAK before a pick and holds the
  // copy. False (text 8 shown) when no whole copy could be made: the command
  // then ends before it takes anything.
  bool Keep();
  // The free contours as they were kept; the copy is used up. The
  // selection, which held contours taken from them, is dropped; records in
  // it marked as the user's go back to their layer instead.
  void PutBack();
  // The taken contours have found their place: the copy goes.
  void Drop();
  // Appends `source` to `target` (the free contours or a layer file). When
  // the append fails (its write error shown), the free contours as they
  // were kept come back, the selection is left to the caller, and the
  // answer is false; otherwise the copy goes.
  bool GiveBack(const std::string& source, const std::string& target, uint8_t flags,
                int16_t colour);

 private:
  void Restore();
  void Release();

  std::string copy_;
  bool held_ = false;
};

// A relief object's outline copied into the selection while it stays in the
// layer file (a re-edit, a move of the outline, a copy from the object
// list). Until the command has done with the copy, a close drops it, as
// Escape does, instead of giving it back to the layer file a second time.
// The routines that copy an outline into the selection call Take; the hold
// ends with this object, in the command that asked for the copy.
class TOutlineCopyHold {
 public:
  TOutlineCopyHold() = default;
  ~TOutlineCopyHold();
  TOutlineCopyHold(const TOutlineCopyHold&) = delete;
  TOutlineCopyHold& operator=(const TOutlineCopyHold&) = delete;
  void Take();

 private:
  bool held_ = false;
};

}  // namespace zarn
