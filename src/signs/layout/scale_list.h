// The round-engraving scale list: a text list of scale marks by angle,
// from the line "unendlich" on, becomes a new sign whose text lines are
// the ticks and labels of two scales laid out flat for engraving around a
// cylinder (an angle becomes its share of the circumference).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zarn {

inline constexpr int kMaxScaleListEntries = 101;
inline constexpr const char* kScaleListFont = "LG1052.ZZE";
inline constexpr uint8_t kInfinityChar = 133;
inline constexpr uint8_t kTickChar = 150;
inline constexpr uint8_t kLongTickChar = 151;

#pragma pack(push, 1)
struct TScaleListEntryRec {
  uint8_t MainLabel[11];    // short string of 10
  uint8_t SecondLabel[11];  // short string of 10
  float Angle;
  int16_t Kind;  // 4: the entry gets labels
  int16_t TickMark;  // 1: tick character 151, else 150
};
#pragma pack(pop)
static_assert(sizeof(TScaleListEntryRec) == 30);
static_assert(offsetof(TScaleListEntryRec, Angle) == 22);

std::string EntryLabel(const uint8_t (&label)[11]);
void SetEntryLabel(uint8_t (&label)[11], const std::string& text);

// A number of the list: the first comma counts as the decimal point;
// text that is not a number gives 0.
float ParseListReal(const std::string& text);
int32_t ParseListInt(const std::string& text);
// At most six fields; text behind a sixth tab is dropped.
std::vector<std::string> SplitAtTabs(const std::string& line);
// The entries from the first line beginning with "unendlich" on.
std::vector<TScaleListEntryRec> ReadScaleList(const std::vector<std::string>& lines);
// "unendlich" first becomes the infinity character; other labels are cut
// into main and second label at the apostrophe.
void SplitScaleLabels(std::vector<TScaleListEntryRec>& entries);
// The arc length of an angle on the diameter.
double ScaleArcLength(double angleDegrees, double diameter);
// ZS01.TMP rewritten with both scales for cap heights large and small and
// the diameter.
void WriteScaleTextLines(const std::vector<TScaleListEntryRec>& entries, float large,
                         float small, float diameter);

struct TSignSettingsRec;
// The dialog of the cap heights and the diameter; false when cancelled,
// else the values are stored in settings section 4.
bool EditScaleTextSizes(TSignSettingsRec& settings);

// Command 1384.
void ImportScaleList();

}  // namespace zarn
