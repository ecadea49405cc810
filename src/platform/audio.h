// Sound output for the system: wave files by path, the default beep, and a
// trace that tests read instead of listening.
#pragma once

#include <string>
#include <vector>

namespace zarn::platform {

// The commands the sound layer was asked to carry out, in the media-control
// wording the system uses ("open \"path\" alias Mid10", "play Mid10 from 0 notify").
// Kept for tests and diagnostics only; the path is never interpreted from it.
// With the environment variable ZARN_SOUND_TRACE naming a file, every line is
// appended to that file as well (tests of whole runs read it).
std::vector<std::string>& SoundTrace();

// Opens a wave file under an alias. An alias already open stays bound to its
// first file (opening it again fails quietly). False when the file cannot be read.
bool SoundOpen(const std::string& path, const std::string& alias);
// Plays the file bound to the alias from its start; false for an unknown alias.
bool SoundPlay(const std::string& alias);
// Stops the alias; false for an unknown alias.
bool SoundStop(const std::string& alias);
// Closes every alias (end of the program).
void SoundCloseAll();

// Beep kinds: 0 the default beep, others the system's warning sounds.
void Beep(int kind = 0);
// Number of beeps since the start (tests read it).
int BeepCount();

// When set, nothing reaches the audio device (tests, headless runs); the
// trace and the beep count are kept as usual.
void SetAudioSilent(bool silent);

}  // namespace zarn::platform
