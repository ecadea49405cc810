// The two previews the file dialog draws itself: element files (13-byte
// records) as lines, and foreign relief files as grey pixels. Both draw into
// a box of w x h pixels at the current viewport's origin and report damage
// by their result; the dialog then writes its error text.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

bool DrawElementFileBoxPreview(const std::string& path, int32_t w, int32_t h);
bool DrawForeignReliefPreview(const std::string& path, int32_t w, int32_t h);
// "ERROR !!!" three times, slightly offset, so it reads as bold.
void DrawPreviewError();

}  // namespace zarn
