// The tab panel window: a centred window with up to six tabs and a close
// button, in which the settings panel and the machine set-up pages show one
// page per tab. The caller fills the title and the labels; the panel
// computes its geometry, paints itself and reports the tab the user picks.
#pragma once

#include <cstdint>
#include <string>

#include "ui/buttons.h"
#include "ui/own_windows.h"

namespace zarn {

inline constexpr int kTabCount = 6;
inline constexpr int16_t kTabPanelWidth = 576;

#pragma pack(push, 1)
struct TTabPanelRec {
  uint8_t Title[41];       // string[40]
  uint8_t Labels[6][11];   // string[10] each; tabs after the last non-empty one are hidden
  TWindowRec Window;
  TButtonRec Close;
  TButtonRec Tabs[kTabCount];
  int16_t ContentX1, ContentY1, ContentX2, ContentY2;
  int8_t LastTab;   // index of the last shown tab
  int8_t Selected;  // 0-5, or -1 when the panel was closed
};
#pragma pack(pop)
static_assert(sizeof(TTabPanelRec) == 200);

// Title and labels into the record (cut to 40 and 10 characters).
void SetTabPanelTexts(TTabPanelRec& rec, const std::string& title, const std::string labels[6]);
std::string TabPanelTitle(const TTabPanelRec& rec);
std::string TabLabel(const TTabPanelRec& rec, int tab);

// The geometry for a client area of the given size.
void LayOutTabPanel(TTabPanelRec& rec, int32_t clientWidth, int32_t clientHeight);

void OpenTabPanel(TTabPanelRec& rec);
void PaintTabPanel();
// Shows the selected tab as open and waits for a choice: a tab (Selected
// 0-5) or the close button, the right button or F1 (Selected -1).
void WaitTabChoice(TTabPanelRec& rec);
void CloseTabPanel();
void RedrawTabPanelLogo();
// The open panel's record, nullptr when none is open.
const TTabPanelRec* OpenTabPanelRec();

// Which tab of the record lies under (x, y): 0-5, or -1.
int TabAt(const TTabPanelRec& rec, int32_t x, int32_t y);

}  // namespace zarn
