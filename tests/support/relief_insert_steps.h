// Insert relief as the whole-program runs use it, at 1280 x 800: a small
// relief of a tool's conical tip as the file to insert, and the steps that
// place it by typed values and stamp it.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "support/close_box_run.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn::testing {

// A tool's conical tip: 21 x 21 cells of 0.5 mm, 5 mm high with its tip
// over column 8 and row 12 from the bottom, falling 1 mm a millimetre (row
// 0 of the file is the top, row 20 from the bottom).
inline void WriteToolTip(const std::filesystem::path& file) {
  WriteReliefFrom(file.string(), 21, 21, 0.5f, "Tool", [](int row, int column) {
    const double d = 0.5 * std::hypot(column - 8, 20 - row - 12);
    return std::max(0L, std::lround(100 * (5 - d)));
  });
}

// In the relief module: VTR 2, "Insert relief", TOOL.ZRL typed into the
// open dialog; in the placement menu "Values", X 30, Y 20, OK, then a
// click on "Calculate".
inline std::string ToolTipInsertedAtThirtyTwenty() {
  return "key Alt+W\n" + Idle(20) + Click("264 249", 0) + "settle\n" + Idle(30) +
         "text \"TOOL.ZRL\"\nkey Enter\nsettle\n" + Idle(30) + Click("1128 431", 30) +
         "settle\n" + "text \"30\"\nkey Enter\n" + Idle(3) + "text \"20\"\nkey Enter\n" +
         Idle(3) + Click("698 302", 30) + "settle\n" + Idle(10) + Click("1134 599", 0);
}

// The relief module's tab at 1280 x 800, from the main screen.
inline std::string ReliefTabAt1280() { return Click("1204 109", 300) + "settle\n"; }

}  // namespace zarn::testing
