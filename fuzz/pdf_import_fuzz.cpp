// libFuzzer target of the PDF conversion over qpdf: the library's own
// errors must arrive as reports, never as a crash or an escaped exception.
#include <filesystem>

#include "exchange/pdf/pdf_import.h"
#include "nc_import_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zarn::fuzzing::EnterScratchFolder("zarn-pdf-fuzz");
  zarn::PdfPreviewRenderer = nullptr;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarn::fuzzing::WriteInput("in.pdf", data, size);
  zarn::PdfImportRun("in.pdf", "ergp.vns", "", 1 + int(size % 3));
  return 0;
}
