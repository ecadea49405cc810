// The least toolpath simulation (see pending_toolpath_simulation.h).
#include "relief/construct/pending_toolpath_simulation.h"

#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "relief/model/files/relief_header.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {
constexpr uint8_t kReliefViewType = 7;
}  // namespace

void SimulateToolpathRelief(const std::string& pathFile, bool, float) {
  // A file shorter than one record holds no path; the view is left alone.
  if (GetFileSize(pathFile) < int64_t(sizeof(TElementRec))) return;
  // The redraw comes first, because drawn afterwards it would cover the toolpath layers.
  SetViewAndRedraw(CurrentReliefName(), StoredView, kReliefViewType);
  DrawToolpathLayers();
}

}  // namespace zarn
