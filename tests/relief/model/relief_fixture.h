// A program folder with a headless window and the relief texts, and small
// helpers that write and read 16-bit and float relief files byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/element_files.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/relief_raster.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn::testing {

inline constexpr const char* kInvalidDataWording = "Invalid values or data!";

class ReliefFixture : public TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    EnsureHeadlessWindow(800, 600);
    WriteFile(kTextFileName, MakeTextFile({{29, "Abort the current operation?"},
                                           {58, kInvalidDataWording},
                                           {697, "Relief"},
                                           {787, "OK"},
                                           {1950, "Calculate"},
                                           {3178, "There is no relief yet!"},
                                           {4105, "The relief is too large!"}},
                                          4200));
    OpenTextFile();
    SilentMode = 0;
    ReliefState = 0;
    FloatReliefMode = false;
    ObjectCopySpaceLimit = 0;
    ClearKeyQueue();
  }
  void TearDown() override {
    ResetReliefFileRoutines();
    CloseOpenElementFiles();
    FreeHeightBuffer();
    ClearKeyQueue();
    CloseTextFile();
    ReliefState = 0;
    FloatReliefMode = false;
    ObjectCopySpaceLimit = 0;
    CurrentRasterRow = nullptr;
    CurrentFloatRow = nullptr;
    TempProgramFolder::TearDown();
  }

  static std::string Bytes(const void* p, size_t n) {
    return std::string(static_cast<const char*>(p), n);
  }

  // A 16-bit header: rows, columns, range, cells 1 mm, the step.
  static TReliefHeader Header16(uint16_t rows, uint16_t columns, int16_t min, int16_t max,
                                float step) {
    TReliefHeader h{};
    h.Format = 2;
    h.Rows = rows;
    h.Columns = columns;
    h.MinHeight = min;
    h.MaxHeight = max;
    h.CellX = h.CellY = 1.0f;
    h.HeightStep = step;
    h.MinZ = float(min) * step;
    h.MaxZ = float(max) * step;
    return h;
  }

  // A float header: rows, columns, the range in mm, cells 1 mm.
  static TReliefHeader HeaderFloat(uint16_t rows, uint16_t columns, float minZ, float maxZ) {
    TReliefHeader h{};
    h.Format = h.Flag = kFloatReliefFlag;
    h.Rows = rows;
    h.Columns = columns;
    h.CellX = h.CellY = h.HeightStep = 1.0f;
    h.MinZ = minZ;
    h.MaxZ = maxZ;
    return h;
  }
  void WriteFloatRelief(const std::string& name, const TReliefHeader& h,
                        const std::vector<float>& cells) const {
    WriteFile(name, Bytes(&h, sizeof h) + Bytes(cells.data(), cells.size() * 4));
  }

  // A 16-bit relief file: the header, then the rows as given (stored order).
  void WriteRelief(const std::string& name, const TReliefHeader& h,
                   const std::vector<std::vector<int16_t>>& rows) const {
    std::string bytes = Bytes(&h, sizeof h);
    for (const auto& row : rows) bytes += Bytes(row.data(), row.size() * 2);
    WriteFile(name, bytes);
  }

  // A small relief of one value, to tell reliefs apart.
  void WriteMark(const std::string& name, int16_t value) const {
    WriteRelief(name, Header16(1, 2, 0, 100, 0.01f), {{value, value}});
  }

  // A packed relief file's bytes: the tagged header (range 0..100, square
  // cells of the size, step 0.01) and every row raw, top row first.
  static std::string PackedReliefBytes(float cell, const std::vector<std::vector<int16_t>>& rows) {
    auto i16 = [](int16_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };
    auto f32 = [](float v) { return Bytes(&v, 4); };
    const int16_t columns = int16_t(rows.empty() ? 0 : rows[0].size());
    std::string b = "\x01" + i16(2) + "\x03" + i16(int16_t(rows.size())) + "\x04" + i16(columns) +
                    "\x06" + i16(100) + "\x07" + f32(cell) + "\x08" + f32(cell) + "\x09" +
                    f32(0.01f) + "\x3c";
    for (const auto& row : rows) b += "\x0a" + Bytes(row.data(), row.size() * 2);
    return b;
  }

  // "Plate": 3 rows x 5 columns, min -40, max 300, cells 0.2 x 0.4, step
  // 0.05, origin (10, -5), Z offset 1.5, name "Plate", no tag; its rows
  // from the top: 10, 12, 12, 12, 300 twice, then -40 five times.
  static TReliefHeader PlateHeader() {
    TReliefHeader h{};
    FillReliefHeader(h, 3, 5, -40, 300, 0.2f, 0.4f, 0.05f, 10.0f, -5.0f, 1.5f, "Plate");
    return h;
  }
  void WritePlate(const std::string& name) const {
    WriteRelief(name, PlateHeader(),
                {{10, 12, 12, 12, 300}, {10, 12, 12, 12, 300}, {-40, -40, -40, -40, -40}});
  }

  // The texts of the relief files' messages, the default settings and the
  // relief texts above, in place of the start's set.
  void UseReliefFileTexts() {
    CloseTextFile();
    WriteFile(kTextFileName, MakeTextFile({{8, "Error writing the file!"},
                                           {28, "The file cannot be read!"},
                                           {38, "Undo the last relief change?"},
                                           {42, "No data!"},
                                           {58, kInvalidDataWording},
                                           {632, "Cell sizes differ!"},
                                           {697, "Relief"},
                                           {1282, "Relief files"},
                                           {1283, "Packed files"},
                                           {2611, "Option"},
                                           {2914, "Slope factor"},
                                           {4105, "The relief is too large!"},
                                           {4106, "Colours by height instead."},
                                           {8935, "The undo copy is incomplete: not taken!"},
                                           {8945, "Relief file damaged: wrong file length!"}},
                                          8951));
    OpenTextFile();
    WriteDefaultSettings();
  }

  // The relief file commands' dialogs answered with `chosenFile` (the file
  // kinds asked for kept in `dialogKinds`); the view and the title left
  // alone.
  void AnswerFileDialogs() {
    ResetReliefFileRoutines();
    ReliefFileRoutines().SelectFileName = [this](const std::string&, const std::string&,
                                                 uint8_t kind, uint8_t, std::string& name) {
      dialogKinds.push_back(kind);
      name = chosenFile;
    };
    ReliefFileRoutines().SetViewAndRedraw = [](const std::string&, const TBoxRec&, uint8_t) {};
    ReliefFileRoutines().UpdateWindowTitle = [] {};
    ReliefFileRoutines().ClearDrawingArea = [] {};
  }
  std::string chosenFile;
  std::vector<int> dialogKinds;

  // The first 128 bytes only: some test files are large and sparse.
  TReliefHeader HeaderOf(const std::string& name) const {
    TReliefHeader h{};
    std::ifstream in(Path(name), std::ios::binary);
    in.read(reinterpret_cast<char*>(&h), sizeof h);
    return h;
  }

  // The stored rows of a 16-bit file of the given width.
  std::vector<std::vector<int16_t>> RowsOf(const std::string& name, size_t columns) const {
    const std::string bytes = ReadFile(name);
    std::vector<std::vector<int16_t>> rows;
    for (size_t at = 128; at + columns * 2 <= bytes.size(); at += columns * 2) {
      rows.emplace_back(columns);
      std::memcpy(rows.back().data(), bytes.data() + at, columns * 2);
    }
    return rows;
  }
};

}  // namespace zarn::testing
