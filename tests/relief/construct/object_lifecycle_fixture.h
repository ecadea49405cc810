// A program folder for the relief object lifecycle: a flat relief, the relief
// layer, the texts these commands show, the real new-relief hooks, and a
// small kind of the test's own ("KONTUR" row) whose recompute follows the
// common frame: its property line holds the combine mode, its raster is the
// object's RO<n>.TMR written by the test. Every global the lifecycle touches
// is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "machining/property_store.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/layer_insert.h"
#include "relief/construct/relief_kinds.h"
#include "relief/construct/relief_object_commands.h"
#include "relief/construct/relief_object_list.h"
#include "relief/construct/relief_recompute.h"
#include "relief/filter/relief_mirror_menu.h"
#include "relief/model/files/relief_views.h"
#include "relief/texture/new_relief.h"
#include "support/element_file_io.h"
#include "support/text_file.h"
#include "../model/relief_fixture.h"

namespace zarn::testing {

inline constexpr int16_t kProbeKind = -975;  // "KONTUR"

// The tag of object n on its move-to.
inline float Tag(int32_t n) { return -1000.0f - float(n); }

// The installed routines capture this and point into members, so they are valid only between SetUp
// and TearDown. A derived fixture that overrides either must call this one's version too.
class ObjectLifecycleFixture : public ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    // The text file is closed before it is overwritten and opened again afterwards, so that
    // lookups read the texts below.
    CloseTextFile();
    WriteFile(kTextFileName, MakeTextFile({{8, "Write error"},
                                           {29, "Abort the current operation?"},
                                           {42, "No data: layer or selection is empty!"},
                                           {58, "Invalid values or data!"},
                                           {82, "Click or frame the elements to work on."},
                                           {787, "OK"},
                                           {1511, "Layer"},
                                           {1460, "New relief"},
                                           {1930, "The cell size does not divide the area."},
                                           {1931, "Points"},
                                           {1932, "Adjust the cells or keep them?"},
                                           {1950, "Calculate"},
                                           {2266, " KB needed"},
                                           {2267, " KB free"},
                                           {2275, "The current layer cannot be"},
                                           {2276, "inserted into itself!"},
                                           {2277, "This layer holds no relief"},
                                           {2278, "objects in its first 500 records!"},
                                           {3178, "There is no relief yet!"},
                                           {4105, "The relief is too large!"},
                                           {8961, "holds no relief objects to copy:"},
                                           {8962, "the relief stays as it was."}},
                                          9000));
    OpenTextFile();
    // Saving has to come before the assignments further down; a global first changed and then
    // saved would carry the test's value into the next test.
    kept_.workArea = WorkArea;
    kept_.currentLayer = CurrentLayer;
    kept_.reliefLayer = ReliefDrawingLayer;
    kept_.reliefLayerFile = ReliefDrawingLayerFile;
    kept_.highest = HighestLayer;
    kept_.colour = CurrentColourNumber;
    std::memcpy(kept_.counts, LayerRecordCounts, sizeof LayerRecordCounts);
    std::memcpy(kept_.outlines, ReliefOutlineFlags, sizeof ReliefOutlineFlags);
    std::memcpy(kept_.overlays, ReliefOverlayFlags, sizeof ReliefOverlayFlags);
    ReadSection(3, kept_.section3.data(), uint16_t(kept_.section3.size()));
    ReadSection(58, kept_.section58.data(), uint16_t(kept_.section58.size()));
    kept_.selection = SelectionActive;
    // Matches the loop below, which writes an empty file for each layer from 0 to 15.
    HighestLayer = 15;
    CurrentLayer = ReliefDrawingLayer = 2;
    // Must follow the assignment of ReliefDrawingLayer: the file name is a global of its own and
    // does not change with the number.
    UpdateReliefDrawingLayerFile();
    std::memset(LayerRecordCounts, 0, sizeof LayerRecordCounts);
    WorkArea = TBoxRec{{1, 0, 0}, {5, 20, 20}};
    ReliefLayerHooks().FillNewRelief = FillNewRelief;
    ReliefLayerHooks().SetCurrentLayer = SetCurrentLayer;
    ReliefLayerHooks().NewReliefCommand = NewReliefCommand;
    ReliefLayerHooks().CopyReliefFlipped = ReverseReliefRows;
    ReliefRecomputeHook = nullptr;
    ReliefObjectListPosition = 0;
    LayerInsertNesting = 0;
    SelectionActive = 0;
    WriteRelief(CurrentReliefName(), Flat(0), Cells(0));
    PutRecords(kSelectionFile, {});
    PutRecords(kIntermediateFile, {});
    for (int16_t n = 0; n <= 15; ++n) PutRecords("Layer" + std::to_string(n) + ".TMP", {});
    WriteFile(kPropertyStoreName, "");
    InstallProbeKind();
    // Reports 2^40 free bytes whatever the machine has, so a test's outcome does not hang on the
    // real free space.
    RecomputeRoutines().FreeBytes = [] { return int64_t(1) << 40; };
    RecomputeRoutines().ShowStatus = [this](const std::string& s) { status.push_back(s); };
    // Does nothing, so a command that reaches this step goes straight on.
    ObjectCommandRoutines().MoveWithHandles = [] {};
  }

  void TearDown() override {
    // Drops the probe's lambdas, which hold this, before the fixture is destroyed.
    ClearReliefKindRoutines();
    ReliefLayerHooks() = {};
    ReliefRecomputeHook = nullptr;
    ResetRecomputeRoutines();
    ResetObjectCommandRoutines();
    ResetObjectListRoutines();
    ResetNewReliefRoutines();
    ReliefObjectListPosition = 0;
    LayerInsertNesting = 0;
    WorkArea = kept_.workArea;
    CurrentLayer = kept_.currentLayer;
    ReliefDrawingLayer = kept_.reliefLayer;
    // Put back from its own copy rather than derived from the layer number, so the name returns
    // exactly as it was found.
    ReliefDrawingLayerFile = kept_.reliefLayerFile;
    HighestLayer = kept_.highest;
    CurrentColourNumber = kept_.colour;
    std::memcpy(LayerRecordCounts, kept_.counts, sizeof LayerRecordCounts);
    std::memcpy(ReliefOutlineFlags, kept_.outlines, sizeof ReliefOutlineFlags);
    std::memcpy(ReliefOverlayFlags, kept_.overlays, sizeof ReliefOverlayFlags);
    WriteSection(3, kept_.section3.data(), uint16_t(kept_.section3.size()));
    WriteSection(58, kept_.section58.data(), uint16_t(kept_.section58.size()));
    SelectionActive = kept_.selection;
    ReliefFixture::TearDown();
  }

  // A relief of 10 columns and 8 rows (large enough for the raster loader),
  // cells 1 mm, step 0.01, range 0 .. max.
  static constexpr size_t kColumns = 10;
  // The 8 rows and kColumns columns must agree with Cells, since the two are written together as
  // one relief. With step 0.01 a max of 100 stands for 1 mm.
  static TReliefHeader Flat(int16_t max) {
    TReliefHeader h{};
    FillReliefHeader(h, 8, kColumns, 0, max, 1.0f, 1.0f, 0.01f, 0.0f, 0.0f, 0.0f, "Flat");
    return h;
  }
  static std::vector<std::vector<int16_t>> Cells(int16_t v) {
    return std::vector<std::vector<int16_t>>(8, std::vector<int16_t>(kColumns, v));
  }
  // Object n's cached raster: every cell the count.
  void WriteObjectRaster(int32_t n, int16_t count) {
    // The header's maximum stays 100 whatever the count, so a count from 0 to 100 keeps the cells
    // within the header's range.
    WriteRelief(ObjectReliefFileName(n), Flat(100), Cells(count));
  }
  // The probe's property line: its combine mode.
  static std::string ProbeLine(int32_t n, int mode) {
    // The word KONTUR must be the one the probe's Read looks for. ProbeLine(3, 1) gives object 3's
    // number line followed by "KONTUR 1", which Read turns into mode 1.
    return "#" + FormatObjectNumber(n) + "\r\nKONTUR " + std::to_string(mode) + "\r\n";
  }
  // A small closed outline of object n (tag 0: untagged) at (x, y).
  static Records Outline(int32_t n, float x, float y) {
    // Five records, the last back on the first point to close the unit square. The tag sits in the
    // move's third value: object 7 gets -1007, and n of 0 or less gets 0.
    return {Move(x, y, n > 0 ? Tag(n) : 0.0f), Draw(x + 1, y), Draw(x + 1, y + 1), Draw(x, y + 1),
            Draw(x, y)};
  }
  std::string LayerFile(int16_t n) const { return "Layer" + std::to_string(n) + ".TMP"; }

  std::vector<std::string> status;
  std::vector<int32_t> recomputed;  // the probe objects in the order computed

 private:
  // Clearing first leaves just two kinds with routines, the probe and the layer insert.
  void InstallProbeKind() {
    ClearReliefKindRoutines();
    probe_.Row = FindReliefKind(kProbeKind);
    probe_.Title = "Probe";
    // The frame sees the mode through this pointer, so Read only has to store into mode_.
    probe_.Mode = &mode_;
    probe_.Read = [this](int32_t n) {
      TPropertyBuffer b;
      ReadPropertyRecord(n, b);
      std::string values;
      FindPropertyValues(b, "KONTUR", values);
      // Falls back to 4, the same value mode_ starts with, when no mode can be taken from the
      // line.
      mode_ = TakeByteOr(values, 4);
    };
    TReliefKindRoutines r;
    r.Command = [](uint8_t, uint8_t) {};
    r.Recompute = [this](int32_t n) {
      // Noted before the frame runs, so an object is listed even if its recompute ends early, and
      // ahead of objects computed from within it.
      recomputed.push_back(n);
      RunRecomputeFrame(probe_, n);
    };
    SetReliefKindRoutines(kProbeKind, r);
    SetReliefKindRoutines(kKindLayerInsert,
                          {[](uint8_t isNew, uint8_t) { LayerInsertCommand(isNew); }, nullptr,
                           RecomputeLayerInsert});
  }

  // The arrays must be at least as large as their globals, because the copies in SetUp and
  // TearDown count the bytes of the global, not of the array. The two section buffers set the
  // length both read and written back.
  struct {
    TBoxRec workArea{};
    int16_t currentLayer = 0, reliefLayer = 0, highest = 0, colour = 0;
    std::string reliefLayerFile;
    int32_t counts[kLayerTableSize] = {};
    uint8_t outlines[kReliefOutlineFlagCount] = {};
    uint8_t overlays[2] = {};
    std::array<uint8_t, 122> section3{};
    std::array<uint8_t, 116> section58{};
    uint8_t selection = 0;
  } kept_;
  TConstructionKind probe_;
  uint8_t mode_ = 4;
};

}  // namespace zarn::testing
