// Least form (see pending_relief_projection.h).
#include "relief/construct/pending_relief_projection.h"

#include "relief/model/files/relief_header.h"
#include "relief/model/files/relief_views.h"

namespace zarn {

// The view arguments go unread; the relief must already lie under the backup name when this is
// called.
void ReliefProjectionView(uint8_t, uint8_t, uint8_t, float, float, float, float, float, float) {
  DrawReliefShaded(ReliefBackupName());
}

}  // namespace zarn
