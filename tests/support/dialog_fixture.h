// A program folder for driving the own dialogs: the headless window, the
// given texts, the default settings, the own windows and the palette; keys
// and clicks are fed one poll at a time, and once they run out a long wait
// ends any window with the right button, so a wrong path fails instead of
// hanging.
#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <string>

#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/named_bitmaps.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/own_windows.h"
#include "ui/screen_palette.h"

namespace zarn::testing {

class DialogFolder : public TempProgramFolder {
 protected:
  // The text file holds `records` texts (numbers from 0).
  explicit DialogFolder(std::map<int, std::string> texts, int records = 5000)
      : texts_(std::move(texts)), records_(records) {}
  void SetUp() override {
    TempProgramFolder::SetUp();
    EnsureHeadlessWindow(800, 600);
    WriteFile(kTextFileName, MakeTextFile(texts_, records_));
    OpenTextFile();
    WriteDefaultSettings();
    InitOwnWindows();
    BuildBasePalette();
    ViewInterrupt = 0;
    CurrentLayer = 0;
    ClearKeyQueue();
  }
  void TearDown() override {
    SettleInput();
    CloseTextFile();
    TempProgramFolder::TearDown();
  }
  void Feed(std::deque<platform::Message> steps) {
    steps.push_front(MoveTo(790, 590));
    feed_ = UseFieldFeed(std::move(steps));
  }
  static void Key(std::deque<platform::Message>& steps, const std::string& name) {
    for (const auto& m : KeyStrokeOf(name)) steps.push_back(m);
  }
  // The program's own texts and pictures, for looking at a dialog whole.
  void UseShippedTextsAndPictures() {
    OpenShippedTexts();
    LoadBitmapStore(ZARN_SHIPPED);
  }
  static void ClickIn(std::deque<platform::Message>& steps, int32_t x, int32_t y) {
    for (const auto& m : ClickAt(x, y)) steps.push_back(m);
  }
  FieldFeed* feed_ = nullptr;

 private:
  std::map<int, std::string> texts_;
  int records_;
};

}  // namespace zarn::testing
