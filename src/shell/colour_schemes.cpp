#include "shell/colour_schemes.h"

#include <algorithm>

#include "foundation/drawing_device.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/ui_colours.h"

namespace zarn {

namespace {

using SchemeRow = std::array<uint32_t, kColourRoleCount>;

// Roles 1 to 16 of each scheme; index 0 is the default scheme. Values are
// 0x00BBGGRR: blue in the high byte, red in the low byte.
constexpr SchemeRow kSchemes[kColourSchemeCount + 1] = {
    {0xF0AAA0, 0xA0AAF0, 0xD2B4B4, 0x5A0032, 0xE6C8C8, 0xF0BEBE, 0xF0BEBE, 0xFFD1D1, 0xD2B4A0,
     0xEBCDCD, 0xF08282, 0xFFDCDC, 0xF0D2D2, 0xF0B4AA, 0xFFE6E6, 0xDCC6C6},
    {0xFFBEBE, 0xBEBEFF, 0xC8C0C0, 0x043D6B, 0xD2E6E6, 0xFFE1E1, 0xFFE1E1, 0xFFDCDC, 0xE6C8B4,
     0xFFDCDC, 0xFFDCDC, 0xF5F5F5, 0xB4FFFF, 0xFFD2D2, 0xFFFFFF, 0xDCDCDC},
    {0xD89991, 0x9199D8, 0xD2B4B4, 0x51002D, 0xCFB4B4, 0xD8ABAB, 0xD8ABAB, 0xE6BDBD, 0xBDA291,
     0xD4BEBE, 0xD87575, 0xE6C8C8, 0xD8BDBD, 0xD8A299, 0xFFE6E6, 0xD2B4B4},
    {0xFFDBBF, 0xBFDBFF, 0xDCC3AF, 0x51002D, 0xCFB4B4, 0xF5E6DC, 0xF5E6DC, 0xF2E5D7, 0xFFD4AB,
     0xF8F1E9, 0xE6CDBE, 0xF8F1EA, 0xFAF5F0, 0xE4D2BE, 0xFFFAFA, 0xF0CDCD},
    {0xE6E6BE, 0xBEE6E6, 0xD2D2BE, 0x3D6B04, 0xD2E6D2, 0xFFF0E1, 0xFFF0E1, 0xFFF0DC, 0xD2D296,
     0xE6F0C8, 0xB4C882, 0xF5FFE6, 0xB4FFEB, 0xEBF0C8, 0xF5FFEB, 0xE6F0D2},
    {0xA0E6A0, 0xA0E6A0, 0xAAD2AA, 0x286400, 0xC8E6C8, 0xB4F0B4, 0xB4F0B4, 0xB4F0C8, 0xA0D296,
     0xC8EBC8, 0x64BE64, 0xD2FFD2, 0xC8F5D2, 0xA0E6AA, 0xE6FFE6, 0xC6DCC6},
    {0x8CDC8C, 0x8CDC8C, 0x99C39B, 0x245A00, 0xB4CFB4, 0xA0DCA2, 0xA0DCA2, 0x96E1B9, 0x8CBD87,
     0xAADCBE, 0x50AA50, 0xB4EBBE, 0xAAE6BE, 0x91CF99, 0xCFE6CF, 0xB4C6B4},
    {0x11B48C, 0x8CB411, 0x99C39B, 0x245A00, 0xB4CFB4, 0x79F1DF, 0x79F1DF, 0x85CCC4, 0x12A5AA,
     0xAEE1E1, 0x87C6C3, 0x64E1DC, 0xAAE1DC, 0x78B4B4, 0xCFE6CF, 0xB4C6B4},
    {0x23A0BE, 0xBEA023, 0xB4C8C8, 0x51002D, 0xB4C8C8, 0x9CF5FD, 0x9CF5FD, 0x88EDFF, 0x2396B4,
     0xB1F7FF, 0x00A6C1, 0xBDFDFE, 0xBEF5FA, 0x28A0BE, 0xE6FFFF, 0xC8DCDC},
    {0xB4E1DC, 0xDCE1B4, 0xC8D2D2, 0x045A5A, 0xC8E6E6, 0xD2FAFA, 0xD2FAFA, 0xDCF5F5, 0xB4D2C8,
     0xB4F0F0, 0x87BEBE, 0xD2FFFF, 0xAAFFFF, 0xC8F0F0, 0xDCFFFF, 0xB4DCDC},
    {0xD9D9D9, 0xD9D9D9, 0xCBCBCB, 0x393939, 0xE1E1E1, 0xEEEEEE, 0xEEEEEE, 0xEEEEEE, 0xBEBEBE,
     0xDFDFDF, 0xAAAAAA, 0xF3F3F3, 0xE6F0F0, 0xE1E1E1, 0xF5F5F5, 0xDCDCDC},
    {0x8C8C8C, 0x8C8C8C, 0xCBCBCB, 0x333333, 0xDCDCDC, 0xEEEEEE, 0xEEEEEE, 0xC3C3C3, 0xADADAD,
     0xD2D2D2, 0x646464, 0xDCDCDC, 0xE1EBEB, 0x969696, 0xF5F5F5, 0xDCDCDC},
    {0x965AD2, 0xD25A96, 0xC8A0C8, 0x5A0050, 0xC8B4C8, 0xD2B4E6, 0xD2B4E6, 0xBEA0DC, 0xAA7DD2,
     0xDCB9EB, 0x61189C, 0xFFD2FF, 0xE6B4FF, 0xAA6EE6, 0xFFE6FF, 0xDCC8DC},
};

// Settings section 3: scheme number (16 bits), palette code (16 bits), dash byte.
constexpr uint16_t kDisplaySectionSize = 122;
constexpr int kSchemeWord = 120;
constexpr int kDashByte = 62;

int SchemeIndex(int16_t n) { return n >= 1 && n <= kColourSchemeCount ? n : 0; }

}  // namespace

// Until a scheme is applied the roles hold scheme 1, whose values the
// toolkit's UI colours start with too.
uint32_t ColourRole[kColourRoleCount + 1] = {
    0,        0xFFBEBE, 0xBEBEFF, 0xC8C0C0, 0x043D6B, 0xD2E6E6, 0xFFE1E1, 0xFFE1E1, 0xFFDCDC,
    0xE6C8B4, 0xFFDCDC, 0xFFDCDC, 0xF5F5F5, 0xB4FFFF, 0xFFD2D2, 0xFFFFFF, 0xDCDCDC};
int16_t CurrentColourScheme = 1;

std::array<uint32_t, kColourRoleCount> ColourSchemeRoles(int16_t n) {
  const int index = SchemeIndex(n);
  SchemeRow row = kSchemes[index];
  // Schemes 10 and 11 keep their own second role; for the others it is the
  // face with red and blue exchanged, and the two window roles are one.
  if (index != 10 && index != 11) {
    row[kFaceKeyRole - 1] = SwapRedBlue(row[kFaceRole - 1]) & 0x00FFFFFF;
    row[kWindowRole] = row[kWindowRole - 1];
  }
  return row;
}

void ApplyColourScheme(int16_t n) {
  const auto row = ColourSchemeRoles(n);
  CurrentColourScheme = int16_t(SchemeIndex(n));
  for (int role = 1; role <= kColourRoleCount; ++role) ColourRole[role] = row[role - 1];

  // The toolkit's UI colours 1..14 are roles 3..16; the panel colour of
  // opaque text and the idle status bar follow the panel role; the three
  // configured colour numbers take the light-grey roles.
  for (int i = 1; i <= 14; ++i) UiColour[i] = ColourRole[i + 2];
  PanelColour = ColourRole[kPanelRole];
  StatusBarColour = ColourRole[kPanelRole];
  ConfiguredColours[0] = ColourRole[16];
  ConfiguredColours[1] = ColourRole[3];
  ConfiguredColours[2] = ColourRole[12];
  // The drawing background has a scheme of its own that reads UI colours.
  ApplyColourScheme();
}

void LoadColourScheme() {
  uint8_t display[kDisplaySectionSize] = {};
  ReadSection(3, display, sizeof display);
  const int16_t n = int16_t(display[kSchemeWord] | display[kSchemeWord + 1] << 8);
  ApplyColourScheme(n);
}

void SetDashPattern(uint8_t b) {
  switch (b & 3) {
    case 0: CrosshairPattern = kCrosshairSolid; break;
    case 1: CrosshairPattern = kCrosshairDotted; break;
    case 2: CrosshairPattern = kCrosshairNone; break;
    default: break;
  }
}

void ApplyDisplaySettings() {
  uint8_t display[kDisplaySectionSize] = {};
  ReadSection(3, display, sizeof display);
  ApplyStoredPalette();
  SetDashPattern(display[kDashByte]);
}

}  // namespace zarn
