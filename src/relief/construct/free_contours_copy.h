// The free contours (VekArZw.TMP) kept whole while a command has taken some
// of them out. Giving picked contours back by appending can fail on a full
// disk and lose them; the kept copy comes back by rename, which needs no
// room, and holds them exactly where they were.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

class TFreeContoursCopy {
 public:
  TFreeContoursCopy();
  // Copies the free contours to VekArZw.BAK before a pick. False (text 8
  // shown) when no whole copy could be made: the command then ends before
  // it takes anything.
  bool Keep();
  // The free contours as they were kept; the copy is used up.
  void PutBack();
  // The taken contours have found their place: the copy goes.
  void Drop();
  // Appends `source` to `target` (the free contours or a layer file). When
  // the append fails (its write error shown), the free contours as they
  // were kept come back and the answer is false; otherwise the copy goes.
  bool GiveBack(const std::string& source, const std::string& target, uint8_t flags,
                int16_t colour);

 private:
  std::string copy_;
};

}  // namespace zarn
