// A program folder with the default settings, the texts the stone commands
// warn with and a headless window for their message boxes.
#pragma once

#include <string>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "signs/rhinestone/rhinestone_params.h"
#include "signs/rhinestone/stone_placement.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn::testing {

// Gives the stone tests a common start: SetUp builds the environment on top of the base folder and
// TearDown undoes it in reverse. Tests turn coordinates into records with StonePoints, store them
// under a name from Layer, run a stone command and read the layer back.
class StoneFolder : public TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    EnsureHeadlessWindow(800, 600);
    // Tests search the message boxes for parts of these texts, such as "narrower" or "Too many",
    // so rewording one can break them. The file must exist before OpenTextFile.
    WriteFile(kTextFileName, MakeTextFile({{42, "No data!"},
                                           {1097, "Too many elements!"},
                                           {1425, "The hole is narrower than the tool!"},
                                           {1505, "Attention!"},
                                           {3954, "Spacing shrunk to 1 %"},
                                           {3955, "The layer holds more than stones!"}},
                                          5000));
    OpenTextFile();
    WriteDefaultSettings();
    ClearKeyQueue();
  }
  void TearDown() override {
    // Drops keys the test pushed but no dialog took, so they cannot answer a later test's dialog.
    ClearKeyQueue();
    CloseTextFile();
    TempProgramFolder::TearDown();
  }


 public:
  // The n stone points as a layer's records.
  static Records StonePoints(const std::vector<std::pair<float, float>>& at) {
    Records r;
    for (auto [x, y] : at) {
      // A stone is a move and a draw to the same point, so n points give 2n records: {10, 0}
      // becomes Move(10, 0), Draw(10, 0).
      r.push_back(Move(x, y));
      r.push_back(Draw(x, y));
    }
    return r;
  }
  static std::string Layer(int16_t n) {
    std::string name;
    LayerFileName(n, name);
    return name;
  }
};

}  // namespace zarn::testing
