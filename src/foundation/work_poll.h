// The look for Escape of a long computation.
#pragma once

namespace zarn {

// KeyPressed for a computation that looks for Escape between its steps: the
// look never waits for input (the window rests only while the program
// waits for it).
bool KeyPressedDuringWork();

}  // namespace zarn
