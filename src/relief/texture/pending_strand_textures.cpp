// Least forms (see pending_strand_textures.h).
#include "relief/texture/pending_strand_textures.h"

#include "shell/pending_commands.h"

namespace zarn {

void WeaveTextureCommand(uint8_t) { ShowNotAvailableNote(); }
void ZoneWeaveTextureCommand(uint8_t) { ShowNotAvailableNote(); }

}  // namespace zarn
