// The state a drawing-file test starts from: a program folder with the
// default settings, a text file, a one-font catalogue, 16 layers, and the
// scripted input that cancels every dialog nobody answers.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "drawing/drawing_file.h"
#include "fonts/text_line_file.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "platform/window.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn::testing {

inline std::string Bytes(const void* p, size_t n) {
  return std::string(static_cast<const char*>(p), n);
}

class DrawingFileFixture : public TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    EnsureHeadlessWindow(1024, 768);
    UseScriptedInput({});
    WriteFile(kTextFileName, MakeTextFile({{8, "Error writing the file!"},
                                           {29, "Abort?"},
                                           {40, "Save it first?"},
                                           {1513, "More layers"},
                                           {1514, "were added."},
                                           {1625, "Newer version."},
                                           {1626, "Only its layers are read."},
                                           {3278, "No header."},
                                           {3279, "Tool depth 0.5."},
                                           {4941, "The drawing file cannot be opened:"},
                                           {4942, "The file is shorter than its header."},
                                           {4943, "A section lies outside the file."},
                                           {4944, "The text-line count does not fit."},
                                           {4945, "The layer data are cut off."}},
                                          5000));
    OpenTextFile();
    // The settings image and the globals the drawing changes go back as
    // they were, so the tests after these find what they expect.
    std::memcpy(&savedSettings_, &SettingsBlock, sizeof SettingsBlock);
    savedWorkArea_ = WorkArea;
    savedMargins_ = WorkMargins;
    savedHighest_ = HighestLayer;
    savedAsk3D_ = Ask3DPointsOption;
    savedAskTools_ = AskToolRecordsOption;
    WriteDefaultSettings();
    HighestLayer = 15;
    CurrentLayer = 0;
    MouseButtonState = 0;
    for (int16_t i = 0; i <= HighestLayer; ++i) WriteFile("Layer" + std::to_string(i) + ".TMP", "");
    // One font the text lines can use.
    std::string catalogue(2 + 25 + 33, '\0');
    catalogue[0] = 2;
    catalogue[2] = 8;
    std::memcpy(&catalogue[3], "TEST.ZZE", 8);
    WriteFile("ZARNZZE.PAR", catalogue);
    WriteFile("TEST.ZZE", std::string(2000, 'f'));
    NewSign();
  }

  void TearDown() override {
    ClearKeyQueue();
    // The next tests find the window as the others leave it.
    platform::UseHeadlessBackend(800, 600);
    EnsureHeadlessWindow(800, 600);
    MouseKeyFlags = 0;  // no button left held by a rescue click
    MouseButtonState = 0;
    std::memcpy(&SettingsBlock, &savedSettings_, sizeof SettingsBlock);
    WorkArea = savedWorkArea_;
    WorkMargins = savedMargins_;
    HighestLayer = savedHighest_;
    CurrentLayer = 0;
    Ask3DPointsOption = savedAsk3D_;
    AskToolRecordsOption = savedAskTools_;
    TempProgramFolder::TearDown();
  }

  // Runs f with Enter keys waiting for the message boxes it shows.
  template <typename F>
  auto Answering(F f) {
    ClearKeyQueue();
    for (int i = 0; i < 4; ++i) PushKey(13);
    auto result = f();
    ClearKeyQueue();
    return result;
  }
  bool Read(const std::string& name, uint8_t mode) {
    return Answering([&] { return ReadDrawingFile(Path(name), mode); });
  }

  std::string Layer(int n) const { return ReadFile("Layer" + std::to_string(n) + ".TMP"); }
  void PutLayer(int n, const Records& r) const {
    PutRecords("Layer" + std::to_string(n) + ".TMP", r);
    UpdateAllLayerCounts();
  }

  // Appends a text line with the text in the test font to ZS01.TMP.
  void AddTextLine(const std::string& text, int16_t layer = 0) {
    TTextLineRec line;
    DefaultTextLine(line);
    SetTextLineText(line, text);
    SetTextLineFont(line, "TEST.ZZE");
    line.Layer = layer;
    TTextFrameRec frame{};
    TDrawingHeaderRec header;
    ReadSignHeader(header);
    StoreTextLine(int16_t(header.LineCount + 1), line, frame);
    LoadSignHeader();
  }

  // The 160 bytes of text line n (from 1) of ZS01.TMP.
  std::string TextLineBytes(int n) const {
    const std::string sign = ReadFile(kTextLineFileName);
    const size_t at = size_t(kSignHeaderSize) + size_t(n - 1) * kTextSlotSize;
    return at + kTextLineSize <= sign.size() ? sign.substr(at, kTextLineSize) : std::string();
  }

  TSettingsBlock savedSettings_{};
  TBoxRec savedWorkArea_{}, savedMargins_{};
  int16_t savedHighest_ = 0;
  uint8_t savedAsk3D_ = 0, savedAskTools_ = 0;

  std::string Section(int16_t n) const {
    std::string s(kSectionSizes[size_t(n)], '\0');
    ReadSection(n, s.data(), uint16_t(s.size()));
    return s;
  }
};

}  // namespace zarn::testing
