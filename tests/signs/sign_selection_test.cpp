#include "signs/sign_render.h"

#include <gtest/gtest.h>

#include "drawing/selection.h"
#include "foundation/element_file_utils.h"
#include "foundation/texts.h"
#include "support/command_state.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

class SignSelection : public TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    EnsureHeadlessWindow(800, 600);
    WriteFile(kTextFileName, MakeTextFile({{42, "No data"}, {3738, "Selection used"}}, 4000));
    OpenTextFile();
    ResetCommandState();
    SilentMode = 1;  // the warning box is not waited for
  }
  void TearDown() override {
    SilentMode = 0;
    CloseTextFile();
    FreeUndoStores();
    TempProgramFolder::TearDown();
  }
  void PutLayer(const Records& r) {
    std::string name;
    CurrentLayerFileName(name);
    PutRecords(name, r);
  }
};

TEST_F(SignSelection, TheLayerIsRenderedUnlessAValidSelectionExists) {
  const Records square{Move(0, 0), Draw(1, 0), Draw(1, 1), Draw(0, 0)};
  PutLayer(square);
  EXPECT_EQ(RenderSignToSelection(), 4);
  EXPECT_EQ(GetRecords(SelectionFilePath()).size(), 4u);
  EXPECT_EQ(PendingErrorCode, 0);

  // A selection of two records or more stays as it is.
  PutRecords(SelectionFilePath(), {Move(5, 5), Draw(6, 6)});
  SelectionActive = 1;
  EXPECT_EQ(RenderSignToSelection(), 2);
  EXPECT_EQ(float(GetRecords(SelectionFilePath())[0].X), 5.0f);

  // A flag over a selection of one record is cleared and the layer rendered.
  PutRecords(SelectionFilePath(), {Move(5, 5)});
  SelectionActive = 1;
  EXPECT_EQ(RenderSignToSelection(), 4);
  EXPECT_EQ(SelectionActive, 0);
}

TEST_F(SignSelection, AnEmptyLayerSetsCodeOne) {
  PutLayer({Move(0, 0)});
  EXPECT_EQ(RenderSignToSelection(), 1);
  EXPECT_EQ(PendingErrorCode, 1);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
