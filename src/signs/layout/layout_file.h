// The sign layout file (.SLA): a row template (kind S), a table template
// (kind K) or a sign matrix with its template (kind M), so that a layout can
// be opened again. A file is checked whole before anything changes; a
// damaged one is refused with a message and the current layout, its
// settings and the text lines stay as they were.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "signs/layout/layout_engine.h"

namespace zarn {

inline constexpr uint16_t kTextLayoutFileDamaged = 5390;

// Made flags of the layout panel.
inline constexpr int32_t kMadeRows = 1;
inline constexpr int32_t kMadeTable = 2;
inline constexpr int32_t kMadeMatrix = 4;
inline constexpr int32_t kMadeMatrixFileRead = 128;

// What a file holds, merged over the settings it was read with.
struct TLayoutFileData {
  char Kind = 0;  // 'S', 'K', 'M'
  int16_t TemplateKind = 0;
  TSignLayoutRec Settings{};
  std::vector<TLayoutRowRec> Rows;
  std::vector<TLayoutColumnRec> Columns;
  float RowHeight = 0;
  float RowGap = 0;
};

enum class LayoutFileCheck { Ok, NotALayout, Damaged };

// The bytes of a file of the kind from the settings, the layout state's lists
// and row height and gap; empty when the kind's list does not exist.
std::vector<uint8_t> BuildLayoutFile(char kind, const TSignLayoutRec& s);
LayoutFileCheck ParseLayoutFile(const std::vector<uint8_t>& bytes, TLayoutFileData& data);

// The file dialog in the folder of section 73 (mode 0 open, 1 save); an
// empty name is a cancel.
void ChooseLayoutFileName(std::string& name, int16_t mode);
// Kind 'S', 'K' or 'M' to the path; false (text 42) without the list.
bool WriteLayoutFile(char kind, const std::string& path);
void WriteLayoutS();
void WriteLayoutK();
void WriteLayoutM();
// Reads the file at the path into the settings, the layout state and, for
// kinds S and K, the text lines; the made flags report what was read.
bool ReadSignLayoutFileAt(const std::string& path, int32_t& madeFlags);
void ReadSignLayoutFile(int32_t& madeFlags);
void SignLayoutFileMenu(int32_t& madeFlags);

}  // namespace zarn
