// A program folder for the raster module's tests: the relief fixture with
// the raster texts and default settings, the raster settings edited in
// place, and the records of toolpath layer 0.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "raster/engrave/raster_dialogs.h"
#include "raster/engrave/raster_engraving.h"
#include "raster/engrave/raster_module.h"
#include "raster/engrave/raster_settings.h"
#include "relief/model/relief_fixture.h"
#include "support/element_file_io.h"

namespace zarn::testing {

// A derived fixture calls this SetUp first and installs its own hooks afterwards, since the resets
// here would wipe them. Its TearDown undoes its own hooks and then calls this one.
class RasterFixture : public ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    // The text file is closed before it is replaced and opened again afterwards, so that messages
    // come from the table below.
    CloseTextFile();
    WriteFile(kTextFileName, MakeTextFile({{8, "Error writing the file!"},
                                           {29, "Abort?"},
                                           {42, "No data!"},
                                           {58, kInvalidDataWording},
                                           {100, "yes"},
                                           {101, "no"},
                                           {2357, "No picture is stored for the job!"},
                                           {2359, "Too few rows or levels!"},
                                           {3178, "There is no relief yet!"},
                                           {5450, "Wider than 32768 cells!"}},
                                          5500));
    OpenTextFile();
    WriteDefaultSettings();
    ResetReliefFileRoutines();
    ResetRasterModuleRoutines();
    ResetRasterDialogRoutines();
    // A fixed seed makes the dither scatter the same in each run.
    DitherSeedSource = [] { return 7u; };
  }
  void TearDown() override {
    ResetRasterModuleRoutines();
    ResetRasterDialogRoutines();
    ReliefFixture::TearDown();
  }

  // Changes go through the settings file, so code that reads the settings from disk sees them; a
  // TRasterSettings read earlier does not change.
  void EditSettings(const std::function<void(TRasterSettings&)>& edit) {
    TRasterSettings s = ReadRasterSettings();
    edit(s);
    WriteRasterSettings(s);
  }

  std::string Layer(int16_t n) const {
    std::string name;
    ToolpathLayerFileName(n, name);
    return name;
  }
  Records Layer0() const { return GetRecords(Layer(0)); }
  // The records behind the 12 header records of layer 0.
  Records Marks() const {
    Records r = Layer0();
    // Twelve records or fewer give an empty list, which also keeps begin() + 12 within the vector.
    // A layer of 54 records gives 42 marks.
    return r.size() > 12 ? Records(r.begin() + 12, r.end()) : Records{};
  }
};

}  // namespace zarn::testing
