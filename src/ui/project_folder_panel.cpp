/*
 * Keeps a single window at the right of the screen that lists the files of the project folder.
 * Opening it creates the record, works out its rectangle from the drawing area and hands the draw
 * routine over for repaints; closing takes the window away and frees the record. The record
 * pointer doubles as the open flag, so a second opening, a draw without a window and a second
 * closing do nothing.
 */
#include "ui/project_folder_panel.h"

#include <algorithm>
#include <memory>

#include "foundation/drawing_device.h"
#include "foundation/folders.h"
#include "foundation/software_cursor.h"
#include "ui/file_dialog.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/world_view.h"

namespace zarn {

namespace {
std::unique_ptr<TWindowRec> Panel;
constexpr int16_t kLinePitch = 16;
}  // namespace

std::string ProjectFolderPath() { return ProgramFolder + "PROJECT/"; }

std::vector<std::string> ProjectFolderNames() {
  std::vector<std::string> names;
  for (const TFileEntry& e : ListFolderEntries(ProjectFolderPath(), "*"))
    if (!e.Folder) names.push_back(e.Name);
  return names;
}

bool ProjectFolderPanelOpen() { return Panel != nullptr; }

void DrawProjectFolderPanel() {
  if (!Panel) return;
  const TWindowRec& w = *Panel;
  DrawWindowPanel(w.X1, w.Y1, w.X2, w.Y2, "[../PROJECT/]", 2);
  DrawInsetField(static_cast<int16_t>(w.X1 + 4), static_cast<int16_t>(w.Y1 + 26),
                 static_cast<int16_t>(w.X2 - 4), static_cast<int16_t>(w.Y2 - 4), 0);
  const int x = w.X1 + 8;
  const int width = w.X2 - w.X1 - 16;
  // A first cut at 6 pixels a character keeps the measuring loop below short. With a window 256
  // pixels wide, width is 240 and the cut comes at 39 characters; wider names then lose one
  // character at a time.
  const size_t maxLength = static_cast<size_t>(std::max(width / 6 - 1, 0));
  SetColor(1);
  SetTransparentText(true);
  int y = w.Y1 + 32;
  for (const std::string& name : ProjectFolderNames()) {
    // Names that no longer fit above the lower edge are left out; the list does not scroll.
    if (y > w.Y2 - 6) break;
    std::string shown = name.substr(0, maxLength);
    while (!shown.empty() && TextWidthArial(shown) > width) shown.pop_back();
    OutTextArial(x, y, shown);
    y += kLinePitch;
  }
  ResetWriteMode();
}

void OpenProjectFolderPanel() {
  if (Panel) return;
  HideCursor();
  CursorMode = kCursorArrow;
  // The record must exist before the window opens, because the paint routine returns at once while
  // Panel is null.
  Panel = std::make_unique<TWindowRec>();
  TWindowRec& w = *Panel;
  const TScreenAreaRec area = DrawingArea();
  const int16_t h = static_cast<int16_t>(area.Bottom - area.Top);
  w.Rows = static_cast<int16_t>(h / 16 - 1);
  w.X1 = static_cast<int16_t>(SidePanelX - 80);
  w.X2 = ScreenLastColumn;
  w.Y1 = static_cast<int16_t>(area.Top + 16);
  // The height is cut to whole 16-pixel steps: an area 500 high gives 31 steps, so Y2 is Top +
  // 496, Y1 is Top + 16 and Rows is 30.
  w.Y2 = static_cast<int16_t>(area.Top + 16 * (h / 16));
  OpenWindowWithPaint(DrawProjectFolderPanel, w);
  DrawProjectFolderPanel();
}

int16_t CloseProjectFolderPanel() {
  if (Panel) {
    // The window is closed while its record still exists; reset then destroys the record.
    CloseWindowWithPaint(*Panel);
    Panel.reset();
  }
  return 0;
}

}  // namespace zarn
