// libFuzzer target of the Type 1 font reader: any bytes as the font file,
// and the same bytes as its metrics and as the character map. The reader
// must neither crash, hang nor read out of bounds.
// Built only on request (see ZARN_BUILD_FUZZ in CMakeLists.txt), with clang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fonts/type1_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  zarn::TType1Font font;
  font.Mapping = size > 0 && data[0] % 2 == 1;
  zarn::ReadType1Metrics(font, &bytes, &bytes);
  zarn::ReadType1Outlines(font, bytes);
  if (font.Result >= 0) (void)zarn::Type1FontFileBytes(font, font.FullName, size % 2 ? 224 : 0);
  return 0;
}
