// Wave files played at fixed moments of the program (start-up, the end,
// attention signals), chosen by an event number.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// The sound setting; 3 means sound off. The settings copy it in when applied.
extern uint8_t SoundMode;
// The media alias of the last sound opened; empty until one was played.
extern std::string LastSoundAlias;

// 0 replays the last sound, -1 stops it, 10, 20, 21 and 30 play their wave
// files; any other number, or any number while sound is off, gives false.
bool PlaySoundEvent(int16_t event);
bool IsSoundOn();
// Plays a file of the sound folder (ProgramFolder + "ZMedia/") under an
// alias. False when sound is off, the alias is empty or the file is missing.
bool PlayWaveFile(const std::string& fileName, const std::string& alias);
// Plays the last sound again from its start; false without one.
bool ReplayLastSound();
// Stops the last sound; false without one.
bool StopSound();

}  // namespace zarn
