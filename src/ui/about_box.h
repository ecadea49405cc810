// The program's title and version texts, which other parts write into
// their output files and logs, and the about box with the running-time
// counters.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

inline constexpr const char* kVersionLine = "Ver.: 8.011.3 180921";
// The maker's notice in the about box.
inline constexpr const char* kMakerNotice = "(c) The Zarn developers";
// Running time in commands (milliseconds) and in the program (seconds):
// settings section 0, bytes 48 and 52.
inline constexpr int kRunningMsOffset = 48;
inline constexpr int kRunningSecondsOffset = 52;

// The product name, " - " and the product's subtitle.
void GetTitleLine(std::string& text);
void GetVersionLine(std::string& text);
std::string GetVersionLine();
std::string GetTitleLine();
// "1h : 02min : 05sec" for 3725 seconds.
void FormatRunningTime(uint32_t seconds, std::string& text);
// The lines of the about box in order (the two running-time lines last).
void AboutBoxLines(std::string (&lines)[7]);
// Shows the about box until a key or a mouse button is pressed.
void ShowAboutWindow();

}  // namespace zarn
