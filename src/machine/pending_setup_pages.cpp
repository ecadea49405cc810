/*
 * An empty body: no window opens and `text` stays unchanged.
 */
#include "machine/pending_setup_pages.h"

namespace zarn {

void AskNameBox(const std::string&, const std::string&, std::string&, int16_t, int16_t) {}

}  // namespace zarn
