// The colour schemes of the user interface: sixteen colour roles chosen
// from one of thirteen fixed schemes, handed on to the toolkit's UI colours,
// the panel colour, the status-bar colour and the configured colours; and
// the display settings that go with them (relief palette, dash pattern).
#pragma once

#include <array>
#include <cstdint>

namespace zarn {

// The colour roles, 0x00BBGGRR (red in the low byte, as the drawing device
// takes them). Index 0 is not used. They hold scheme 1 until a scheme is
// applied.
inline constexpr int kColourRoleCount = 16;
extern uint32_t ColourRole[kColourRoleCount + 1];

// Roles with a name of their own.
inline constexpr int kFaceRole = 1;         // fill of menu buttons and tab cells
inline constexpr int kFaceKeyRole = 2;      // the face with red and blue exchanged
inline constexpr int kFieldRole = 3;        // value and field background
inline constexpr int kFrameDarkRole = 4;    // dark frame lines
inline constexpr int kFrameLightRole = 5;   // light frame lines
inline constexpr int kWindowRole = 6;       // window background (role 7 the same)
inline constexpr int kPanelRole = 8;        // side panel, command bar, status band

inline uint32_t FaceColour() { return ColourRole[kFaceRole]; }
inline uint32_t FaceKeyColour() { return ColourRole[kFaceKeyRole]; }
inline uint32_t FieldColour() { return ColourRole[kFieldRole]; }
inline uint32_t PanelRoleColour() { return ColourRole[kPanelRole]; }

// The scheme that ApplyColourScheme took last (0 the default scheme; 1 at
// the start).
extern int16_t CurrentColourScheme;

// Schemes 1 to 12 are offered by the settings panel; every other number
// gives the default scheme.
inline constexpr int kColourSchemeCount = 12;

// The sixteen role values of scheme n (roles 1..16 at indices 0..15); any
// n outside 1..12 gives the default scheme. Role 2 and role 7 come out as
// ApplyColourScheme sets them.
std::array<uint32_t, kColourRoleCount> ColourSchemeRoles(int16_t n);

// Sets the sixteen roles from scheme n and hands them on to the toolkit:
// UI colours 1 to 14 (roles 3 to 16), the panel colour and the idle
// status-bar colour (role 8), the configured colours 509 to 511 (roles 16,
// 3 and 12); then the drawing background follows its own scheme again.
void ApplyColourScheme(int16_t n);
// ApplyColourScheme with the scheme number of the display settings
// (section 3, the 16-bit value at byte 120).
void LoadColourScheme();

// The relief colour palette by its code (section 3, bytes 50-51, codes 1001
// to 1017) and the dash pattern from byte 62.
void ApplyDisplaySettings();
// The two low bits of b: 0 solid, 1 0x3333, 2 0x7070, 3 unchanged.
void SetDashPattern(uint8_t b);

}  // namespace zarn
