#include "geometry/record_lists.h"

#include <algorithm>

#include "drawing/drawing_layers.h"
#include "foundation/element_file_utils.h"
#include "foundation/ram_file.h"

namespace zarn {

namespace {

TElementArray ToArray(const std::vector<TElementRec>& records) {
  TElementArray array;
  AllocElementArrayN(array, int32_t(records.size()));
  if (!records.empty()) std::copy(records.begin(), records.end(), array.Records.get());
  array.Count = int32_t(records.size());
  return array;
}

}  // namespace

std::vector<TElementRec> LoadRecordList(const std::string& name) {
  TElementArray array;
  LoadElementArrayQuiet(name, array);
  if (array.Count <= 0) return {};
  return std::vector<TElementRec>(array.Records.get(), array.Records.get() + array.Count);
}

void SaveRecordList(const std::string& name, const std::vector<TElementRec>& records) {
  uint32_t written = 0;
  SaveElementArray(name, ToArray(records), written);
}

void AppendRecordList(const std::string& name, const std::vector<TElementRec>& records) {
  EnsureFileExists(name);
  if (records.empty()) return;
  uint32_t written = 0;
  AppendElementArray(name, ToArray(records), written);
}

}  // namespace zarn
