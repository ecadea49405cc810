// Least forms (see pending_relief_transforms.h).
#include "relief/filter/pending_relief_transforms.h"

#include "construct/relief_projection.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "shell/pending_commands.h"

namespace zarn {

void ReliefMirrorMenu() { ShowNotAvailableNote(); }
void ReliefFilterMenu() { ShowNotAvailableNote(); }

void EnableZWarning() {
  if (ZWarning != 0) return;
  ShowWarning(GetText(2045, -40) + "\r\n" + GetText(2331, -40));
  SetZWarning(1);
}

}  // namespace zarn
