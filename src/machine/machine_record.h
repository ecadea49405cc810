// The machine context record: everything the program knows about the
// connected machine. It is stored as settings section 22 and, byte for byte,
// as a machine parameter file (.PAM), so its layout is fixed to the byte,
// the bytes no operation reads included.
//
// Option bytes hold 'J' (yes) or 'N' (no). Lengths are millimetres.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zarn {

#pragma pack(push, 1)

// One tool-changer station (entries 1 to 99).
struct TStationRec {
  float X, Y, Z;               // the station
  float ApproachX, ApproachY;  // its approach point
  float ToolLength;            // of the tool in that station, written by measuring
};
static_assert(sizeof(TStationRec) == 24);

// One clamping position (entries 1 to 20).
struct TClampPosRec {
  float X, Y;      // work-piece zero in machine coordinates
  float Z;         // machine Z of the work surface for a tool of length 0
  char CentreX;    // 'J' centres the job in X on this position
  char CentreY;    // the same in Y
  uint8_t Name[38];  // string[37], the user's name of the clamping device
};
static_assert(sizeof(TClampPosRec) == 52);

struct TMachineRec {
  uint8_t Type;               // machine type (the dispatcher's table)
  char KuhlmannStopOnClose;   // 'J' sends "STOP" when the link is closed
  uint8_t ToolMeasuring;      // 0 refuses the tool pages and the tool-length set-up
  int16_t MimakiResendMs;     // jog window: position sent again after this pause
  float LengthUnit;           // length unit factor of the set-up pages
  int16_t DinVariant;         // DIN/ISO machine driver: output variant 0..14
  uint8_t DinFile[256];       // string[255], its program file
  int16_t Unused267;
  int16_t SpindleOutput;      // above 0 the LANG MCG driver sends spindle speeds
  float RapidSpeed;           // m/min
  float MaxFeed;              // m/min
  int16_t McgOpenValue;       // LANG MCG: sent with command 'b' at open
  int16_t Unused281;
  float MaxSpindle;
  float MinSpindle;
  char ReferenceAtOpen;       // LANG MCG references / vav initialises at every open
  char ReadProbePoints;
  char ClearanceOverrideOn;
  float ClearanceOverride;    // mm above the surface
  char KuhlmannLwLines;
  float MinStep;              // shorter moves are not sent
  float TravelX, TravelY, TravelZ, TravelA;
  float AxisFactor[4];        // mm per machine step: X, Y, Z, A
  char CheckWorkArea;
  float LastX, LastY;         // last machine position
  char ParkAtEnd;
  float ParkX, ParkY, ParkZ, ParkA;  // DIN/ISO: end position X, Y and retract height
  float Unused361;
  char AxisLetters[4];        // drawing letter feeding machine X, Y, Z, A (lower case negates)
  uint8_t ComPort;            // 0: no port
  int32_t Baud;
  char Parity;                // 'E', 'N', 'O'; a blank is space parity
  uint8_t StopBits;           // kind 1 or 2
  uint8_t DataBits;           // 7 or 8
  uint8_t Handshake;          // kind 1..3 (255 none)
  uint8_t ByteDelay;          // ms before every byte sent
  uint8_t KuhlmannParams[16]; // string[15]
  uint8_t ToolLengthMode;     // 1 probe, 2 manual position, 3 station table
  char McgFlapWhilePaused;
  float ProbeTravel;
  float Unused401;
  float ProbeSpeed;
  char Unused409;
  float ToolProbeX, ToolProbeY, ToolProbeZ;
  float LengthReference;      // tool length = reference - measured Z
  char ToolChanger;           // 'J': automatic tool changer
  int16_t Unused427;
  int16_t ToolInUse;
  int16_t StationStep;
  int16_t StationInSpindle;
  float ToolChangeSafeZ;      // also the tool-length slot of tool number 0
  TStationRec Stations[99];   // entry n (1..99) at 415 + 24 n
  char Unused2815;
  char Unused2816;
  float Unused2817[5];
  float RotaryScale;          // DIN/ISO: above 0 rotary words are written
  float Unused2841[3];
  uint8_t ClampIndex;         // current clamping position, 1..20
  TClampPosRec Clamps[20];    // entry k (1..20) at 2802 + 52 k
  char StepRepeat;
  float PitchX, PitchY;
  int16_t Columns, Rows;
  uint8_t CopyMark;           // 0 none, 1 frame, 2 corner marks, 3 corner points
  int16_t MarkTool;
  char Unused3910;
  int16_t RepeatCount;        // the job runs count + 1 times
  char Preview;
  char PreviewTravelBox;
  char PreviewKind;
  float PreviewTurn, PreviewTilt;
  uint8_t PreviewLineStyle;
  char Aux1, Aux2;            // auxiliary outputs; Aux2 is the DIN/ISO coolant
  char SpindleControl;        // 'J': the program switches and sets the spindle
  float SpindleRunUp;         // seconds
  char PauseAtOpen;
  char PauseAtToolChange;
  char Unused3934, Unused3935;
  float Unused3936;
  char KeepPortOpen;
  char Unused3941;
  float ToolReleaseWait;
  float GangOffsetX;
  float RectProbeStart[4][3];
  float CircleProbe[3][4];    // X, Y, Z, probing angle
  float InnerCircleStart[3];
  float ProbingTravel;
  float StylusDiameter;
  float RectOffsetY;
  float ZProbeHeight;
  char AutoProbing;
};

#pragma pack(pop)

static_assert(sizeof(TMachineRec) == 4075);
static_assert(offsetof(TMachineRec, DinVariant) == 9);
static_assert(offsetof(TMachineRec, DinFile) == 11);
static_assert(offsetof(TMachineRec, RapidSpeed) == 271);
static_assert(offsetof(TMachineRec, MaxFeed) == 275);
static_assert(offsetof(TMachineRec, MaxSpindle) == 283);
static_assert(offsetof(TMachineRec, TravelX) == 303);
static_assert(offsetof(TMachineRec, AxisFactor) == 319);
static_assert(offsetof(TMachineRec, LastX) == 336);
static_assert(offsetof(TMachineRec, ParkAtEnd) == 344);
static_assert(offsetof(TMachineRec, ParkZ) == 353);
static_assert(offsetof(TMachineRec, AxisLetters) == 365);
static_assert(offsetof(TMachineRec, ComPort) == 369);
static_assert(offsetof(TMachineRec, Baud) == 370);
static_assert(offsetof(TMachineRec, ByteDelay) == 378);
static_assert(offsetof(TMachineRec, KuhlmannParams) == 379);
static_assert(offsetof(TMachineRec, ToolLengthMode) == 395);
static_assert(offsetof(TMachineRec, LengthReference) == 422);
static_assert(offsetof(TMachineRec, ToolChanger) == 426);
static_assert(offsetof(TMachineRec, StationInSpindle) == 433);
static_assert(offsetof(TMachineRec, ToolChangeSafeZ) == 435);
static_assert(offsetof(TMachineRec, Stations) == 415 + 24 * 1);
static_assert(offsetof(TMachineRec, Stations) + 98 * sizeof(TStationRec) == 415 + 24 * 99);
static_assert(offsetof(TMachineRec, Unused2815) == 2815);
static_assert(offsetof(TMachineRec, RotaryScale) == 2837);
static_assert(offsetof(TMachineRec, ClampIndex) == 2853);
static_assert(offsetof(TMachineRec, Clamps) == 2802 + 52 * 1);
static_assert(offsetof(TMachineRec, StepRepeat) == 3894);
static_assert(offsetof(TMachineRec, RepeatCount) == 3911);
static_assert(offsetof(TMachineRec, Preview) == 3913);
static_assert(offsetof(TMachineRec, Aux1) == 3925);
static_assert(offsetof(TMachineRec, SpindleControl) == 3927);
static_assert(offsetof(TMachineRec, KeepPortOpen) == 3940);
static_assert(offsetof(TMachineRec, ToolReleaseWait) == 3942);
static_assert(offsetof(TMachineRec, RectProbeStart) == 3950);
static_assert(offsetof(TMachineRec, CircleProbe) == 3998);
static_assert(offsetof(TMachineRec, InnerCircleStart) == 4046);
static_assert(offsetof(TMachineRec, ProbingTravel) == 4058);
static_assert(offsetof(TMachineRec, AutoProbing) == 4074);

constexpr int16_t kMachineSection = 22;
constexpr uint32_t kMachineRecSize = sizeof(TMachineRec);

// Station n (1..99); n outside that range gives nullptr.
TStationRec* MachineStation(TMachineRec& rec, int n);
// Clamping position k (1..20); k outside that range gives nullptr.
TClampPosRec* MachineClamp(TMachineRec& rec, int k);
const TClampPosRec* MachineClamp(const TMachineRec& rec, int k);
// The tool length of tool n: the float at 435 + 24 n, so that n = 0 reads
// the safe Z of the changer. 0 for n outside 0..99.
float StationToolLength(const TMachineRec& rec, int n);
void SetStationToolLength(TMachineRec& rec, int n, float length);

// Short strings of the record.
std::string MachineFileName(const TMachineRec& rec);
void SetMachineFileName(TMachineRec& rec, const std::string& name);
std::string ClampName(const TClampPosRec& clamp);
void SetClampName(TClampPosRec& clamp, const std::string& name);

// Section 22 into a record and back.
void ReadMachineRec(TMachineRec& rec);
void WriteMachineRec(const TMachineRec& rec);

// The serial block a machine type needs, written into the record each time
// the serial page opens; types without a row keep what is stored.
void ApplySerialPresets(TMachineRec& rec);
// What the type menu changes when the type changes from `previousType` to
// the record's type. Type 4 applies its own part also when it was 4 already.
void ApplyTypePresets(TMachineRec& rec, uint8_t previousType);
// Types 1 and 3 (no driven machine): the length reference becomes 1.0 and
// clamping position 1 lies at Z 0.
void ApplyFixedTypeValues(TMachineRec& rec);

// A machine parameter file is exactly the 4075 bytes of the record. Loading
// a file of any other size (or one that cannot be read) is refused with a
// warning and leaves the record as it was; in either case the record is
// then written to section 22. True when the file was taken.
bool LoadMachineParamFile(const std::string& path, TMachineRec& rec);
// Writes the record raw, through a temporary file and a rename. False when
// the file could not be written (the old file stays).
bool SaveMachineParamFile(const std::string& path, const TMachineRec& rec);

}  // namespace zarn
