/*
 * Wraps the record file calls with a message on failure and a cut back counted in whole records.
 */
#include "geometry/record_appends.h"

#include <algorithm>

#include "foundation/checked_files.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"

namespace zarn {

bool AppendRecordListShown(const std::string& name, const std::vector<TElementRec>& records) {
  if (AppendRecordList(name, records)) return true;
  ShowError(8);
  return false;
}

void CutRecordListTo(const std::string& name, int32_t records) {
  if (RecordCountQuiet(name) <= records) return;
  TFileVar f;
  Assign(f, name);
  Reset(f, kElementRecSize, 2);
  if (!f.IsOpen()) return;
  // A negative count is taken as 0 and empties the file.
  Seek(f, std::max(records, 0));
  Truncate(f);
  Close(f);
}

}  // namespace zarn
