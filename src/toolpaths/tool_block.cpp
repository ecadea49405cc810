/*
 * Cuts a toolpath file down to the block of one tool that the user picks from a list. The tools
 * and their record numbers are collected side by side, so the list position chosen also finds the
 * record from which the rewrite starts.
 */
#include "toolpaths/tool_block.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/element_files.h"
#include "foundation/main_window.h"
#include "foundation/record_defaults.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/header_tools.h"
#include "machining/tool_list.h"
#include "ui/element_drawing.h"
#include "ui/view_content.h"

namespace zarn {

namespace {
constexpr int32_t kToolRecordAfterStart = 4;  // the op-150 record is the fifth of a header
}

bool KeepToolBlockFrom(const std::string& fileName, int32_t toolRecord) {
  const std::vector<TElementRec> in = LoadRecordList(fileName);
  // Op-150 record 16 makes the block start at record 12; the clamp keeps the start inside the
  // list.
  const size_t start = size_t(std::clamp<int32_t>(toolRecord - kToolRecordAfterStart, 0, int32_t(in.size())));
  auto end = std::find_if(in.begin() + long(start), in.end(),
                          [](const TElementRec& e) { return e.Op == kOpBlockEnd; });
  // Steps past the op 9 so that it is kept as well.
  if (end != in.end()) ++end;
  return ReplaceRecordList(fileName, std::vector<TElementRec>(in.begin() + long(start), end));
}

void KeepOneToolBlock(const std::string& fileName) {
  auto tools = std::make_unique<TToolArray>();
  for (int16_t i = 0; i < kToolCount; ++i) InitToolRec((*tools)[size_t(i)], uint16_t(LayerColour(i)));
  TRecordNumbers records{};
  uint16_t count = 0;
  int16_t handle = 0;
  OpenElementFile(fileName, 1, handle, 0);
  if (handle != 0) {
    CollectFileTools(*tools, records, count, handle);
    CloseFile(handle);
  }
  // A file that could not be opened also ends here, as count is still 0.
  if (count == 0) {
    ShowError(42);
  } else {
    int16_t current = 0;
    if (ShowToolList(GetText(2442, -20), tools->data(), current, 0, int16_t(count - 1)) &&
        current >= 0 && current < int16_t(count)) {
      KeepToolBlockFrom(fileName, records[size_t(current)]);
      RedrawDrawing(fileName, 2);
    }
  }
  ClearKeyQueue();
}

}  // namespace zarn
