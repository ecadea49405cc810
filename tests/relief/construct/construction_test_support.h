// Helpers of the construction command tests: the frame's menu answered by
// the texts of the entries to choose, and profile curves written as point
// files.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "foundation/element_records.h"
#include "relief/construct/construction_frame.h"
#include "ui/picture_menus.h"

namespace zarn::testing {

// The menu answered by the texts of the entries to choose, one a round;
// "" closes it without a choice. Each round's menu is kept in `seen`.
inline void AnswerConstructionMenu(std::vector<TMenuRec>& seen, std::vector<std::string> choices) {
  ConstructionFrameRoutines().RunMenu = [&seen, choices](TMenuRec& menu) {
    seen.push_back(menu);
    const size_t round = seen.size() - 1;
    menu.Selected = 0;
    if (round >= choices.size() || choices[round].empty()) return;
    for (size_t i = 1; i < menu.Items.size(); ++i)
      if (menu.Items[i] == choices[round]) menu.Selected = int16_t(i);
    ASSERT_GT(menu.Selected, 0) << choices[round];
  };
}

// A profile curve of (X, Y) points as a point file (a move-to, then draws).
inline void WriteProfilePoints(const std::string& path,
                               const std::vector<std::pair<float, float>>& points) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  for (size_t i = 0; i < points.size(); ++i) {
    const TProfilePointRec p{uint8_t(i == 0 ? kOpMove : kOpDraw), points[i].first,
                             points[i].second};
    std::fwrite(&p, sizeof p, 1, f);
  }
  std::fclose(f);
}

}  // namespace zarn::testing
