#include "foundation/folders.h"

namespace zarn {

std::string ProgramFolder = "./";
std::string WorkFolder = "./";

}  // namespace zarn
