// The parameter menu of the special cutter: the tool, cutting height and
// angle, tip width and offset, the depth passes, the plunge angle, the
// clearing and the artwork kind, checked before the cut starts.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machining/tool_list.h"
#include "machining/tool_table.h"
#include "signs/stamp/stamp_machining.h"
#include "ui/field_dialogs.h"
#include "ui/picture_menus.h"

namespace zarn {

namespace {

constexpr uint8_t kCancelled = 3;

std::string Text(int16_t n) { return GetText(n, -39); }

std::string Number(float v) {
  char b[32];
  std::snprintf(b, sizeof b, " %.3f", double(v));
  return b;
}

// Up to two real fields; false when cancelled.
bool AskReals(int16_t title, int16_t label1, float& v1, float min1, float max1, int16_t label2,
              float* v2, float min2, float max2) {
  TFieldDescArray f;
  // Fills one dialog row. A value that is not finite starts at the lower limit and others are
  // clamped, so the dialog opens with a number inside its range.
  auto field = [](TFieldDescRec& r, int16_t label, float v, float lo, float hi) {
    r.Label = GetText(label, -39);
    r.Kind = 'S';
    r.Width = 8;
    r.Decimals = 3;
    r.Min = lo;
    r.Max = hi;
    r.Value = std::isfinite(v) ? std::clamp(v, lo, hi) : lo;
  };
  field(f[0], label1, v1, min1, max1);
  // Without a second value the dialog has a single field, and the second label and limits are
  // ignored.
  if (v2) field(f[1], label2, *v2, min2, max2);
  uint8_t exit = 0;
  RunFieldDialog(Text(title), f, v2 ? 2 : 1, 0, exit);
  // Returns before anything is written back, so cancelling leaves the caller's values as they
  // were.
  if (exit == kCancelled) return false;
  v1 = f[0].Value;
  if (v2) *v2 = f[1].Value;
  return true;
}

// The name of a clearing method letter, 18 characters; empty for others.
std::string ClearingMethodText(char letter) {
  // Holds two letters, A and B, that ClearingMenu does not offer but that a stored setting may
  // contain.
  static const struct {
    char letter;
    int16_t text;
  } kNames[7] = {{'A', 1544}, {'B', 1723}, {'C', 1546}, {'D', 1548},
                 {'K', 1547}, {'Y', 1477}, {'Z', 1545}};
  for (const auto& n : kNames)
    if (n.letter == letter) return GetText(n.text, 18);
  return "";
}

char ClearingMenu(TCorrectionSettingsRec& s) {
  static const struct {
    int16_t text;
    char method;
  } kMethods[5] = {{1545, 'Z'}, {1477, 'Y'}, {1546, 'C'}, {1548, 'D'}, {1547, 'K'}};
  // The first entry switches the clearing scope between 1 and 2 and shows the menu again. A method
  // entry returns its letter, and any other way out returns the current one. A scope switched
  // before leaving stays switched.
  for (;;) {
    TMenuRec menu;
    InitMenuAtPointer(menu, 0);
    menu.Title = GetText(9916, -29);
    menu.Items[1] = GetText(s.CutterClearScope == 1 ? 3227 : 3228, -39);
    for (int i = 0; i < 5; ++i) menu.Items[size_t(i + 2)] = GetText(kMethods[i].text, 18);
    RunMenu(menu);
    if (menu.Selected == 1) {
      s.CutterClearScope = s.CutterClearScope == 1 ? 2 : 1;
      continue;
    }
    // Methods start at the second entry, hence the 2 taken off: entry 2 gives 'Z', entry 6 gives
    // 'K'.
    if (menu.Selected >= 2 && menu.Selected <= 6) return kMethods[menu.Selected - 2].method;
    return char(s.CutterClearing);
  }
}

}  // namespace

// Loads the stored settings into s and edits them there until the user accepts or leaves. True
// means that the values passed the checks and were stored; after false the stored section has not
// been written here, though s may hold changes.
bool EditSpecialCutter(TCorrectionSettingsRec& s) {
  ReadSection(kCorrectionSection, &s, kCorrectionSectionSize);
  TToolRec tool{};
  // Brought into the range the tool table is asked for before it is used for a lookup.
  s.CutterTool = std::clamp<int16_t>(int16_t(s.CutterTool), 0, 199);
  GetToolRec(tool, s.CutterTool);
  s.CutterTipWidth = SpecialCutterTipWidth(tool);
  // Taken once before the loop, so the menu reopens in the same place after each choice, wherever
  // the pointer has gone.
  const int16_t x = ScreenLastColumn, y = int16_t(MouseY - 32);
  for (;;) {
    char toolText[8];
    std::snprintf(toolText, sizeof toolText, "%3d", int(s.CutterTool));
    static const char* const kIcons[12] = {"",           "Werkzeug",       "_SPEZSCHNEIDHOEH",
                                           "_SPEZSCHNEIDWI", "_SPEZSPITZVERS", "_SPITZENOFFSET",
                                           "SpanTiefen", "SpanTiefen",     "SpanEintWi",
                                           "_SpezAbraeum", "_SPEZERHVERT", "OK"};
    const std::string items[12] = {
        "",
        Text(1257) + " #:" + toolText,
        Text(3230) + Number(s.CutterHeight),
        Text(3231) + Number(s.CutterAngle),
        Text(3232) + Number(s.CutterTipWidth),
        Text(3222) + ":" + Number(s.CutterTipOffset),
        Text(3223) + ":" + Number(s.CutterPassDepth),
        Text(2591) + ": " + std::to_string(s.CutterPasses),
        Text(3225) + Number(s.CutterPlungeAngle),
        Text(1439) + ": " + ClearingMethodText(char(s.CutterClearing)),
        Text(3233) + " " + Text(s.CutterArtwork == 'E' ? 1549 : 1550),
        Text(2594)};
    TMenuRec menu;
    InitMenu(menu);
    menu.X = x;
    menu.Y = y;
    menu.Title = Text(3229);
    menu.Picture = "_SPEZTIEFESCHN";
    for (int i = 1; i <= 11; ++i) {
      menu.Items[size_t(i)] = items[i];
      menu.Icons[size_t(i)] = kIcons[i];
      menu.Colours[size_t(i)] = uint8_t(i <= 4 ? 1 : i <= 10 ? 17 : 33);
    }
    RunMenu(menu);
    const int16_t choice = menu.Selected;
    if (choice <= 0) return false;
    switch (choice) {
      case 1: {
        int16_t t = s.CutterTool;
        if (EditToolTable(t, 199, 0)) s.CutterTool = std::clamp<int16_t>(t, 0, 199);
        // Read again even if no other tool was chosen, so that the tip width fits the record as it
        // now stands.
        GetToolRec(tool, s.CutterTool);
        s.CutterTipWidth = SpecialCutterTipWidth(tool);
        break;
      }
      case 2:
      case 3: {
        // Copies: the packed section's fields are never bound to references.
        float height = s.CutterHeight, angle = s.CutterAngle;
        if (AskReals(3218, 3216, height, 0.001f, 999.999f, 3217, &angle, 0, 79.999f)) {
          s.CutterHeight = height;
          s.CutterAngle = angle;
        }
        break;
      }
      // The tip width is derived from the tool and cannot be typed in, so this entry only shows a
      // message.
      case 4:
        ShowWarning(Text(3234) + "\r\n" + Text(3235));
        break;
      case 5: {
        float offset = s.CutterTipOffset;
        // The lower limit keeps tip width plus offset at 0.01 or more: with a tip of 0.2 the
        // offset may go down to -0.19.
        if (AskReals(3222, 3219, offset, -(s.CutterTipWidth - 0.01f), 99.999f, 0, nullptr, 0, 0))
          s.CutterTipOffset = offset;
        break;
      }
      case 6: {
        float depth = s.CutterPassDepth;
        if (AskReals(3223, 3224, depth, 0.01f, 99.999f, 0, nullptr, 0, 0)) {
          s.CutterPassDepth = depth;
          // Marks the depth as the leading value, so ConsistentPassValues works out the number of
          // passes from it. Entering the number instead sets rule 2 and turns the derivation
          // round.
          s.CutterPassRule = 1;
        }
        break;
      }
      case 7: {
        // The dialog deals in reals, so the count goes in as a float and is rounded on the way
        // back.
        float n = s.CutterPasses;
        if (AskReals(2591, 3226, n, 2, 99, 0, nullptr, 0, 0)) {
          s.CutterPasses = int16_t(std::lround(n));
          s.CutterPassRule = 2;
        }
        break;
      }
      case 8: {
        float angle = s.CutterPlungeAngle;
        if (AskReals(2849, 3225, angle, 10, 90, 0, nullptr, 0, 0)) s.CutterPlungeAngle = angle;
        break;
      }
      case 9:
        s.CutterClearing = uint8_t(ClearingMenu(s));
        break;
      case 10:
        s.CutterArtwork = s.CutterArtwork == 'E' ? 'V' : 'E';
        break;
      case 11:
        // An angle below the tool's own flank angle is refused. As with the other checks, the user
        // returns to the menu with all entries kept.
        if (s.CutterAngle < tool.FlankAngle) {
          ShowError(3220);
          break;
        }
        // The width is raised to 0.01 along with the message, so accepting again passes this check
        // unless the tool is picked anew.
        if (s.CutterTipWidth < 0.01f) {
          s.CutterTipWidth = 0.01f;
          ShowError(3221);
          break;
        }
        if (FindMissingToolValues(tool, 30) != 0) {
          ShowError(508);
          break;
        }
        WriteSection(kCorrectionSection, &s, kCorrectionSectionSize);
        return true;
      default:
        return false;
    }
    // Runs after each handled choice, because a new height also changes the depth or number of the
    // passes.
    ConsistentPassValues(s);
  }
}

void SpecialCutterCommand(const TBoxRec& stampBox) {
  TCorrectionSettingsRec s{};
  if (EditSpecialCutter(s)) CutWithSpecialCutter(s, stampBox);
}

}  // namespace zarn
