/*
 * Defines the hooks as empty std::function objects, which throw std::bad_function_call when
 * called, so a caller must test a hook before using it or install a routine first.
 */
#include "foundation/contour_engine_hooks.h"

namespace zarn {

std::function<void(const std::string&, uint16_t, uint8_t, float)> ChainContoursHook;
std::function<void(const std::string&, int16_t, uint8_t, float, float, float, float, float, int16_t)>
    OptimizeVectorFileHook;
std::function<bool(const std::string&, uint8_t, uint8_t, uint8_t)> CheckContourCrossingsHook;
std::function<int16_t(int16_t)> CountTextLinesHook;
std::function<void(const std::string&, int16_t)> RenderSignToFileHook;
std::function<bool(const std::string&, uint8_t)> HasContourCrossingsHook;
std::function<bool(const std::string&, float)> CleanContourFileHook;

}  // namespace zarn
