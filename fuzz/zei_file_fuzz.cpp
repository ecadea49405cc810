// libFuzzer target of the ZEI reader: any bytes as a ZEI file, every
// character decoded, and character 33 (the drawing of a series) turned into
// element records. Nothing may crash, hang or read out of bounds.
#include "fonts/zei_drawings.h"
#include "fonts/zei_font.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "nc_import_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zarn::fuzzing::EnterScratchFolder("zarn-zei-fuzz");
  zarn::ProgramFolder = zarn::WorkFolder = std::filesystem::current_path().string() + "/";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarn::fuzzing::WriteInput("IN.ZEI", data, size);
  zarn::LoadZeiFile("IN.ZEI");
  bool error = false;
  for (int32_t i = 0; i <= 100; ++i) zarn::DecodeZeiCharacter(i, error);
  zarn::fuzzing::WriteInput("OUT.TMP", nullptr, 0);
  zarn::AllocRecordBuffer(1, 1);
  int16_t h = 0;
  zarn::OpenElementFile("OUT.TMP", 1, h, 2);
  if (h != 0) {
    zarn::TZeiPlacement placement;
    placement.Draw = false;
    placement.ArcResolution = 10.0f;
    zarn::ZeiToElements(h, 33, placement);
    zarn::CloseFile(h);
  }
  zarn::AllocRecordBuffer(1, 0);
  zarn::ReleaseZeiBuffer();
  return 0;
}
