// Settings section 2: the plotter and laser device record that the HP-GL
// plot file, the .OUT export, the machine dialects and the laser output
// share (port, step, offsets, separator, extension, output mode, options).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zarn {

inline constexpr int16_t kPlotterSection = 2;
inline constexpr int kLaserParamSets = 16;

#pragma pack(push, 1)
struct TLaserParamRec {
  float SpeedVL;
  float SpeedVS;
  int16_t AV;
  int16_t AC;
  float CA;
  uint8_t CM;
  float LC;
  int16_t LF;
  float LP;
  int16_t TA;
  int16_t TB;
  float TC;
  uint8_t ED3;
  uint8_t ED4;
  uint8_t ED13;
  uint8_t ED14;
};

struct TPlotterSettingsRec {
  uint8_t Port;
  int32_t Baud;
  char Parity;
  uint8_t StopBits;
  uint8_t DataBits;
  uint8_t Handshake;
  uint8_t ByteDelay;
  float Step;           // mm per plotter unit
  float PenSpeed;       // "VS" of the plot file
  int16_t OffsetX;      // plotter units
  int16_t OffsetY;
  char Separator;
  uint8_t Extension[4];  // length byte and 3 characters
  float ParkX;
  float ParkY;
  float SafetyHeight;
  char OutputMode;  // 'J' file, 'N' serial port, 'D' printer queue
  char OptionA;
  char OptionB;
  char Zuend2DPB2;
  int16_t Zuend2DSD;
  int16_t Zuend2DAS;
  int16_t PortatecNS;
  uint8_t PortatecBT;
  char MultiCamToolByNumber;
  char ZuendMLineToolBlock;
  int16_t LastDialect;
  uint8_t RolandPrinter[128];
  int16_t LaserModel;
  float LaserFixtureX;
  float LaserFixtureY;
  int16_t LaserSetEdited;
  TLaserParamRec LaserSets[kLaserParamSets];
  uint8_t Rest[846 - 194 - 39 * kLaserParamSets];
};
#pragma pack(pop)
static_assert(sizeof(TLaserParamRec) == 39);
static_assert(sizeof(TPlotterSettingsRec) == 846);
static_assert(offsetof(TPlotterSettingsRec, Step) == 10);
static_assert(offsetof(TPlotterSettingsRec, Separator) == 22);
static_assert(offsetof(TPlotterSettingsRec, ParkX) == 27);
static_assert(offsetof(TPlotterSettingsRec, OutputMode) == 39);
static_assert(offsetof(TPlotterSettingsRec, LastDialect) == 52);
static_assert(offsetof(TPlotterSettingsRec, LaserModel) == 182);
static_assert(offsetof(TPlotterSettingsRec, LaserSets) == 194);

void ReadPlotterSettings(TPlotterSettingsRec& s);
void WritePlotterSettings(const TPlotterSettingsRec& s);

// The stored extension (at most 3 characters).
std::string PlotterExtension(const TPlotterSettingsRec& s);
void StorePlotterExtension(TPlotterSettingsRec& s, const std::string& ext);

// Opens the serial link with bytes 0 to 9 of the section.
void OpenPlotterPort(const TPlotterSettingsRec& s);

}  // namespace zarn
