// A program folder with the default tool table, the texts of the tool
// routines and a headless window for their message boxes; and a short
// constructor of tool records.
#pragma once

#include <cstring>
#include <deque>
#include <initializer_list>

#include <gtest/gtest.h>
#include <string>

#include "foundation/element_files.h"
#include "foundation/main_window.h"
#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "drawing/undo.h"
#include "machining/toolpath_header.h"
#include "support/paced_input.h"
#include "ui/own_windows.h"
#include "ui/screen_palette.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn::testing {

struct ToolValues {
  const char* name = "";
  uint16_t station = 0;
  float tip = 0, flank = 0, ball = 0, shaft = 2, depth = 0;
};

// InitToolRec with colour 0, then the given values.
inline TToolRec MakeTool(const ToolValues& v) {
  TToolRec t{};
  InitToolRec(t, 0);
  const size_t n = std::strlen(v.name);
  t.Name[0] = uint8_t(n);
  std::memcpy(t.Name + 1, v.name, n);
  t.Station = v.station;
  t.TipRadius = v.tip;
  t.FlankAngle = v.flank;
  t.BallRadius = v.ball;
  t.ShaftRadius = v.shaft;
  t.PlungeDepth = v.depth;
  return t;
}

inline std::string NameOf(const TToolRec& t) {
  return std::string(reinterpret_cast<const char*>(t.Name + 1), t.Name[0]);
}

// Appends one block with the path records to an element file, as a path
// generator does: the tool's header, the records, the patched box and end.
inline void AppendToolBlock(const std::string& name, const TToolRec& tool, uint16_t number,
                            const Records& path, const TBoxRec& box, int32_t& start) {
  int16_t h = 0;
  OpenElementFile(name, 1, h, 2);
  ASSERT_NE(h, 0);
  SeekElementFileEnd(h);
  TElementFileHeader header;
  int32_t end = -1;
  WriteElementFileHeader(number, h, tool, KindBits(kKindContour), header, start, end);
  EXPECT_EQ(start, end);
  uint16_t written = 0;
  if (!path.empty()) BlockWrite(ElementFiles[h], path.data(), uint16_t(path.size()), written);
  end = FileSize(ElementFiles[h]);
  PatchElementFileHeader(h, box, header, start, end);
  CloseFile(h);
}

// The same built in memory (no handles, no box patch): the tool's header,
// the path and the end record, the header's record count set. Returns the
// record number of the block's op-1 record.
inline int32_t AppendHeaderBlock(const std::string& name, const TToolRec& tool,
                                 const Records& path) {
  Records file = GetRecords(name);
  const size_t first = file.size();
  TElementFileHeader h;
  BuildElementFileHeader(0, tool, h, KindBits(kKindContour));
  file.insert(file.end(), h.Records, h.Records + 12);
  file.insert(file.end(), path.begin(), path.end());
  file.push_back(h.Records[12]);
  SetElementRecRawZ(file[first], int32_t(13 + path.size()));
  PutRecords(name, file);
  return int32_t(first);
}

class ToolTableFolder : public TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    EnsureHeadlessWindow(800, 600);
    WriteFile(kTextFileName, MakeTextFile({{554, "Reading the tools"},
                                           {1031, "The tool has no cutting depth!"},
                                           {1032, "The tool has no radius!"},
                                           {1033, "The tool has no feed!"},
                                           {1034, "The tool has no changer station!"},
                                           {1091, "File type not accepted!"},
                                           {1496, "Tools of one station must be alike:"},
                                           {1497, "check the tool table."},
                                           {1505, "Attention!"},
                                           {1608, "Changer station"},
                                           {2625, "The path file holds no block."},
                                           {2626, "The path file holds one block."},
                                           {4991, "Implausible tool values, first tool"},
                                           {4992, "This is not a tool file!"}},
                                          5000));
    OpenTextFile();
    WriteDefaultSettings();
    ClearKeyQueue();
  }
  void TearDown() override {
    ClearKeyQueue();
    CloseTextFile();
    TempProgramFolder::TearDown();
  }
};

// The same with the own windows, the palette and the undo stores that the
// machining dialogs and commands use, and keys fed to their input fields.
class MachiningDialogFolder : public ToolTableFolder {
 protected:
  void SetUp() override {
    ToolTableFolder::SetUp();
    InitOwnWindows();
    BuildBasePalette();
    AllocUndoStores();
    ViewInterrupt = 0;
  }
  void TearDown() override {
    SettleInput();
    FreeUndoStores();
    ToolTableFolder::TearDown();
  }
  // The key strokes (by name, "F1", "Tab"...) after a pointer move away from
  // the dialogs.
  static void FeedKeys(std::initializer_list<const char*> keys) {
    std::deque<platform::Message> steps;
    steps.push_back(MoveTo(700, 590));
    for (const char* k : keys)
      for (const auto& m : KeyStrokeOf(k)) steps.push_back(m);
    UseFieldFeed(std::move(steps));
  }
};

}  // namespace zarn::testing
