// libFuzzer target of the HP-GL import: any bytes as a plot file, imported
// into the layer files of a scratch folder.
#include <filesystem>

#include "foundation/element_file_utils.h"
#include "foundation/settings_defaults.h"
#include "machine/plot/hpgl_import.h"
#include "machine/plot/plotter_settings.h"
#include "nc_import_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zarn::fuzzing::EnterScratchFolder("zarn-hpgl-fuzz");
  zarn::WriteDefaultSection(zarn::kPlotterSection);
  zarn::WriteDefaultSection(3);
  zarn::HighestLayer = 5;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarn::fuzzing::WriteInput("in.plt", data, size);
  for (int16_t n = 0; n <= 5; ++n) {
    std::string name;
    zarn::LayerFileName(n, name);
    std::filesystem::remove(name);
    zarn::fuzzing::WriteInput(name, nullptr, 0);
  }
  std::string layer0;
  zarn::LayerFileName(0, layer0);
  zarn::ImportHpglFile(layer0, "in.plt");
  return 0;
}
