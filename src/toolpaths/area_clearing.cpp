/*
 * Runs the area-clearing menu and its dialogs and passes the confirmed values to the path writers
 * for the current layer. AreaClearingCommand settles the selection, asks before using a layer that
 * already holds records and branches to one item function. The items defined here share one flow:
 * read settings section 5 into a TClearingValues, let a dialog edit that copy and store it on OK,
 * take an undo snapshot, write the path, refresh the layer count. Because the settings are shared,
 * a mode letter or step chosen for one pattern is the starting value in the next dialog that shows
 * it.
 */
#include "toolpaths/area_clearing.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "toolpaths/clearing_patterns.h"
#include "toolpaths/helix_paths.h"
#include "toolpaths/milling_fields.h"
#include "toolpaths/settings_fields.h"
#include "toolpaths/work_area_frame.h"
#include "ui/buttons.h"
#include "ui/choice_fields.h"
#include "ui/dialog_frames.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr int16_t kTextBlack = 274;
constexpr int16_t kTextWhite = 15;

}  // namespace

// The offsets are byte positions and a float takes four bytes, so bytes 78 to 81, between
// RadialStep and AngleStep, belong to no field here. The letters are taken as stored; an
// unexpected one is dealt with where it is used.
TClearingValues ReadClearingValues() {
  const TSectionImage s(kClearingSection);
  TClearingValues v;
  v.Mode = char(s.Get<uint8_t>(44));
  v.Margin = s.F(45);
  v.Step = s.F(49);
  v.CornerRadius = s.F(53);
  v.Frame = char(s.Get<uint8_t>(57));
  v.CentreX = s.F(58);
  v.CentreY = s.F(62);
  v.FirstRadius = s.F(66);
  v.LastRadius = s.F(70);
  v.RadialStep = s.F(74);
  v.AngleStep = s.F(82);
  v.FullCircles = char(s.Get<uint8_t>(86));
  return v;
}

// Must use the same offsets as ReadClearingValues. The image is built from the stored section
// before the fields are set, which is what preserves the bytes between and around them.
void WriteClearingValues(const TClearingValues& v) {
  TSectionImage s(kClearingSection);
  s.Set<uint8_t>(44, uint8_t(v.Mode));
  s.SetF(45, v.Margin);
  s.SetF(49, v.Step);
  s.SetF(53, v.CornerRadius);
  s.Set<uint8_t>(57, uint8_t(v.Frame));
  s.SetF(58, v.CentreX);
  s.SetF(62, v.CentreY);
  s.SetF(66, v.FirstRadius);
  s.SetF(70, v.LastRadius);
  s.SetF(74, v.RadialStep);
  s.SetF(82, v.AngleStep);
  s.Set<uint8_t>(86, uint8_t(v.FullCircles));
  s.Write();
}

namespace {

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

// Pads with blanks or cuts to exactly width characters, so a rewritten cell covers a longer text
// that stood there before.
std::string Fitted(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

}  // namespace

// T and U come back trimmed and so vary in length, while H, V, S, R, J and N give eight
// characters. A caller that needs a fixed width has to fit the result itself, as the dialog does
// with nine. An unknown letter gives eight blanks, not an error.
std::string ClearModeLabel(char letter) {
  switch (letter) {
    case 'H': return Fitted(GetText(274, -39), 8);
    case 'V': return Fitted(GetText(275, -39), 8);
    case 'S': return Fitted(GetText(276, -39), 8);
    case 'R': return Fitted(GetText(277, -39), 8);
    case 'T': return Trimmed(GetText(2473, -39));
    case 'U': return Trimmed(GetText(2474, -39));
    case 'J': return "   " + Fitted(GetText(100, -39), 5);
    case 'N': return "   " + Fitted(GetText(101, -39), 5);
    default: return std::string(8, ' ');
  }
}

// The string sets the order in which the choice row offers the letters; the picture menu uses it
// just as a filter and keeps its own order. A kind other than the two tested is treated as the
// corner spiral.
std::string ClearingModeLetters(uint8_t kind) {
  if (kind == kClearRectangle) return "HVSRUT";
  if (kind == kClearArcSpiral) return "SRUT";
  return "UT";
}

// With radii 50 to 10 and 5 degrees the result is about -0.0873, with 10 to 50 it is +0.0873.
// Equal radii count as inwards. The typed angle may itself be negative, so this flips its sign
// rather than forcing a direction.
float SpiralAngleStep(const TClearingValues& v) {
  const double step = double(v.AngleStep) * kDegree;
  return float(v.FirstRadius >= v.LastRadius ? -step : step);
}

// --- Items 1 to 3: field dialogs ------------------------------------------------------------

namespace {

void NumberField(TFieldDescRec& f, int16_t label, float value, float min, float max) {
  f.Label = GetText(label, -39);
  f.Kind = 'S';
  f.Width = 8;
  f.Decimals = 3;
  f.Min = min;
  f.Max = max;
  f.Value = value;
}

// Items 1 to 3: false when cancelled; otherwise the values are stored.
bool CentreDialog(int16_t title, const char* hint, bool radialStroke, bool fullCircles,
                  TClearingValues& v) {
  // The slots are positional: 0 to 4 are filled for all three items, 5 holds the angle step and 6
  // the full-circle switch. Since count covers the slots from the start, fullCircles may be set
  // only together with the angle row, that is with radialStroke false.
  TFieldDescArray f;
  NumberField(f[0], 206, v.CentreX, -9999.999f, 9999.999f);
  NumberField(f[1], 207, v.CentreY, -9999.999f, 9999.999f);
  NumberField(f[2], 208, v.FirstRadius, 0, 9999.999f);
  NumberField(f[3], 209, v.LastRadius, 0, 9999.999f);
  NumberField(f[4], radialStroke ? 1274 : 210, v.RadialStep, 0, 9999.999f);
  uint16_t count = 5;
  if (!radialStroke) {
    NumberField(f[5], 212, v.AngleStep, -10, 10);
    count = 6;
  }
  if (fullCircles) {
    TFieldDescRec& b = f[6];
    b.Label = GetText(216, -39);
    b.Kind = 'B';
    b.Width = 5;
    b.Decimals = 0;
    b.Max = 1;
    b.Value = v.FullCircles == 'J' ? 1.0f : 0.0f;
    count = 7;
  }
  RunFieldDialogPicture(GetText(title, -39), f, count, hint, 64, 125);
  // The dialog reports how it was left through Decimals of the last record, so that slot cannot
  // serve as an input row. Returning here leaves v and the stored settings as they were.
  if (f[kFieldRecordCount - 1].Decimals == kExitCancel) return false;
  v.CentreX = f[0].Value;
  v.CentreY = f[1].Value;
  v.FirstRadius = f[2].Value;
  v.LastRadius = f[3].Value;
  v.RadialStep = f[4].Value;
  // The radial item has no angle row; copying slot 5 for it would overwrite the angle step stored
  // for the spiral and the circles.
  if (!radialStroke) v.AngleStep = f[5].Value;
  if (fullCircles) v.FullCircles = f[6].Value == 1.0f ? 'J' : 'N';
  WriteClearingValues(v);
  return true;
}

std::string LayerFile() {
  std::string name;
  CurrentLayerFileName(name);
  return name;
}

}  // namespace

// The centre patterns append their path to the current layer under a hold:
// after a kill it stands there whole or not at all.
void SpiralClearing() {
  TClearingValues v = ReadClearingValues();
  if (!CentreDialog(1410, "Spirale", false, true, v)) return;
  // Taken after the dialog, so a cancel costs no undo step, and before the first write, so the
  // snapshot shows the layer without the path.
  SaveUndo(1);
  const TBlockLayersHold held({CurrentLayer});
  // The stored letter J is handed over as K; another letter goes through unchanged.
  WriteHelixPath(LayerFile(), v.FullCircles == 'J' ? 'K' : v.FullCircles, CurrentLayerColour(),
                 v.CentreX, v.CentreY, v.FirstRadius, v.LastRadius, 0.0f, SpiralAngleStep(v),
                 v.RadialStep, 0.0f, 0.0f, 0.0f);
  UpdateCurrentLayerCount();
}

void CircleClearing() {
  TClearingValues v = ReadClearingValues();
  if (!CentreDialog(1411, "Kreise", false, false, v)) return;
  SaveUndo(1);
  const TBlockLayersHold held({CurrentLayer});
  // The angle step is just converted to radians here: it keeps the typed sign whichever radius is
  // larger, unlike in the spiral.
  WriteRingPath(LayerFile(), CurrentLayerColour(), false, v.CentreX, v.CentreY, v.FirstRadius,
                v.LastRadius, float(double(v.AngleStep) * kDegree), v.RadialStep, 0.0f, 0.0f, 10.0f,
                0.0f, 2);
  UpdateCurrentLayerCount();
}

// RadialStep is edited under a different label here but is the same stored field the spiral and
// the circles use, so a value set for the strokes turns up in their dialogs as well.
void RadialClearing() {
  TClearingValues v = ReadClearingValues();
  if (!CentreDialog(1412, "Radiale", true, false, v)) return;
  SaveUndo(1);
  const TBlockLayersHold held({CurrentLayer});
  WriteRadialStrokes(LayerFile(), CurrentLayerColour(), false, v.CentreX, v.CentreY, v.FirstRadius,
                     v.LastRadius, v.RadialStep, 0.0f, 0.0f, false);
  UpdateCurrentLayerCount();
}

// --- Items 4 to 6: own dialogs ----------------------------------------------------------------

namespace {

constexpr int16_t kValueColumn = 40;
constexpr int16_t kFirstRow = 2;
constexpr int16_t kHintRow = 7;

// The mode picture menu of a dialog; the letter chosen, or the old one.
char ModePictureMenu(uint8_t kind, char letter) {
  struct Entry {
    int16_t text;
    const char* picture;
    char letter;
  };
  static constexpr Entry kAll[] = {{1414, "AbrRecht", 'H'},   {1415, "AbrVertik", 'V'},
                                   {1416, "AbrRePos", 'S'},   {1417, "AbrReNeg", 'R'},
                                   {2475, "ABRNEGAUSS", 'U'}, {2476, "ABRPOSINN", 'T'}};
  TMenuRec menu;
  InitMenu(menu);
  menu.X = 400;
  menu.Y = 0;
  menu.Title = GetText(1413, -40);
  menu.Selected = 1;
  const std::string letters = ClearingModeLetters(kind);
  // Menu entries count from 1, so slot 0 stays empty and six letters need seven slots. For the arc
  // spiral H and V are skipped, and entries 1 to 4 become S, R, U and T.
  std::array<char, 7> chosen{};
  int n = 0;
  for (const Entry& e : kAll) {
    if (letters.find(e.letter) == std::string::npos) continue;
    ++n;
    std::string text = GetText(e.text, -40);
    if (kind != kClearCornerSpiral) text = Trimmed(text) + " [" + e.letter + "]";
    menu.Items[size_t(n)] = text;
    menu.Icons[size_t(n)] = e.picture;
    chosen[size_t(n)] = e.letter;
  }
  RunMenu(menu);
  // A selection outside the filled entries keeps the letter that was set before.
  if (menu.Selected >= 1 && menu.Selected <= n) return chosen[size_t(menu.Selected)];
  return letter;
}

struct DialogRow {
  int16_t label;
  char what;  // 'm' mode, 'g' margin, 's' step, 'f' frame, 'r' corner radius
  float min, max;
};

}  // namespace

// Edits v in place, row by row, until OK or cancel. After a cancel v may already hold changed
// values although nothing was stored, so the caller must drop it, as the item functions do by
// returning.
bool ClearingModeDialog(uint8_t kind, TClearingValues& v) {
  std::vector<DialogRow> rows;
  if (kind == kClearRectangle)
    rows = {{237, 'm', 0, 0}, {238, 'g', 0, 400}, {239, 's', 0.01f, 400}, {240, 'f', 0, 0}};
  else if (kind == kClearArcSpiral)
    rows = {{237, 'm', 0, 0}, {238, 'g', 0, 200}, {239, 's', 0.01f, 200}, {2478, 'r', 0.01f, 200}};
  else
    rows = {{237, 'm', 0, 0}, {239, 's', 0.01f, 200}};
  const std::string letters = ClearingModeLetters(kind);
  HideCursor();
  SetArrowCursor();
  TWindowRec window;
  TButtonRec cancelButton, okButton;
  OpenOkCancelWindow(window, 0, 50, 10, GetText(kind == kClearRectangle ? 236 : 2477, -39),
                     cancelButton, okButton);
  auto valueText = [&](const DialogRow& r) {
    std::string text;
    switch (r.what) {
      case 'm': return Fitted(ClearModeLabel(v.Mode), 9);
      case 'f': return Fitted(ClearModeLabel(v.Frame), 9);
      case 'g': RealToText(9, 3, text, v.Margin); break;
      case 's': RealToText(9, 3, text, v.Step); break;
      default: RealToText(9, 3, text, v.CornerRadius); break;
    }
    return text;
  };
  auto show = [&](size_t i) {
    WriteTextCellPlain(2, int16_t(kFirstRow + i), Fitted(GetText(rows[i].label, -36), 36),
                       kTextBlack, 260);
    WriteTextCellPlain(kValueColumn, int16_t(kFirstRow + i), valueText(rows[i]), kTextBlack,
                       kTextWhite);
  };
  for (size_t i = 0; i < rows.size(); ++i) show(i);
  const int16_t lastRow = int16_t(kFirstRow + rows.size() - 1);
  size_t current = 0;
  uint8_t exit = kExitNone;
  while (true) {
    const DialogRow& r = rows[current];
    const int16_t row = int16_t(kFirstRow + current);
    exit = kExitNone;
    if (r.what == 'm') {
      WriteTextCellPlain(2, kHintRow, Fitted(GetText(603, -45), 45), kTextBlack, 260);
      TChoiceOption options[kChoiceOptionCount];
      for (size_t k = 0; k < letters.size() && k < size_t(kChoiceOptionCount); ++k)
        options[k] = {letters[k], ClearModeLabel(letters[k])};
      // A letter this dialog does not offer stays stored (and shown) until
      // one of its own is chosen.
      char ch = v.Mode;
      EditLetterChoice(ch, options, kValueColumn, row, exit);
      // F2 takes the letter from the picture menu and ignores ch. Otherwise a zero or foreign
      // letter is dropped, so an H left by the rectangle pattern survives in a spiral dialog until
      // one of the spiral's letters is picked.
      if (exit == kExitF2)
        v.Mode = ModePictureMenu(kind, v.Mode);
      else if (ch != 0 && letters.find(ch) != std::string::npos)
        v.Mode = ch;
      WriteTextCellPlain(2, kHintRow, std::string(45, ' '), kTextBlack, 260);
    } else if (r.what == 'f') {
      char ch = v.Frame == 'J' ? 'J' : 'N';
      EditLetterChoice(ch, 'N', ClearModeLabel('N'), 'J', ClearModeLabel('J'), '\0', "", '\0', "",
                       '\0', "", '\0', "", kValueColumn, row, exit);
      if (ch == 'J' || ch == 'N') v.Frame = ch;
    } else {
      float& value = r.what == 'g' ? v.Margin : r.what == 's' ? v.Step : v.CornerRadius;
      // The limits go in with the maximum first. The step rows have a minimum of 0.01 because the
      // patterns give no path for a step of zero.
      EditRealField3(value, kValueColumn, row, r.max, r.min, exit);
    }
    show(current);
    // Starts as the row just edited, so an unchanged value means that no other row was clicked.
    // The click area is the block of rows in pixels, at 8 per column and 16 per row.
    int32_t clicked = row;
    CheckOkCancelClick(int16_t(2 * 8), int16_t(kFirstRow * 16), int16_t(window.X2 - 8),
                       int16_t((lastRow + 1) * 16), kFirstRow, lastRow, okButton, cancelButton,
                       clicked, exit);
    // F1 leaves the loop like OK and the values are stored. Accepting the last row does not end
    // the dialog, it just stays on that row.
    if (exit == kExitCancel || exit == kExitF1) break;
    // A click on another row takes precedence over the key that ended the edit: clicked row 4
    // gives index 2, the step row of the rectangle dialog.
    if (clicked != row) {
      current = size_t(clicked - kFirstRow);
    } else if (exit == kExitAccept || exit == kExitDown || exit == 6) {
      if (current + 1 < rows.size()) ++current;
    } else if (exit == kExitUp) {
      if (current > 0) --current;
    }
  }
  CloseWindow(window);
  if (exit == kExitCancel) return false;
  WriteClearingValues(v);
  return true;
}

void ArcSpiralClearing() {
  TClearingValues v = ReadClearingValues();
  if (!ClearingModeDialog(kClearArcSpiral, v)) return;
  // A letter that is no arc-spiral mode writes nothing: no snapshot either.
  if (ClearingModeLetters(kClearArcSpiral).find(v.Mode) == std::string::npos) return;
  SaveUndo(1);
  // Step comes before margin here, whereas ClearWorkAreaPattern takes the margin first; both are
  // floats, so a swap would compile unnoticed.
  WriteArcSpiral(LayerFile(), CurrentLayerColour(), WorkArea, v.Step, v.Margin, v.CornerRadius,
                 v.Mode);
  UpdateCurrentLayerCount();
}

void CornerSpiralClearing() {
  TClearingValues v = ReadClearingValues();
  if (!ClearingModeDialog(kClearCornerSpiral, v)) return;
  // The letter is shared with the other patterns: one the corner spiral
  // does not know leaves the layer as it is.
  if (CornerSpiralRecords(WorkArea, v.Step, v.Mode).empty()) return;
  // The records are computed once for the test above and again in WriteCornerSpiral. The trial run
  // keeps an empty result from using up an undo snapshot, for example when H is still stored from
  // the rectangle pattern.
  SaveUndo(1);
  // This writer replaces the layer's records instead of adding to them, so the snapshot is what
  // holds the earlier content.
  WriteCornerSpiral(LayerFile(), CurrentLayerColour(), WorkArea, v.Step, v.Mode);
  UpdateCurrentLayerCount();
}

void AreaClearingCommand() {
  const std::string layer = LayerFile();
  // The selection is handed back before the layer count is refreshed and before the records are
  // counted for the question below.
  ReturnSelectionTo(layer);
  UpdateCurrentLayerCount();
  if (RecordCountQuiet(layer) > 0) {
    bool yes = false;
    AskYesNoTwoLines(GetText(15, -39), GetText(1253, -39), yes);
    if (!yes) return;
  }
  TMenuRec menu;
  InitMenuAtPointer(menu, 1418);
  menu.Selected = 1;
  static constexpr std::pair<int16_t, const char*> kItems[] = {
      {1419, "AbrSpirale"}, {1420, "AbrKreise"},  {1421, "AbrRadial"}, {1422, "AbrRecht"},
      {2479, "ReSpirRund"}, {2606, "ReSpirRund"}, {103, "RECHTEMD"}};
  // Menu entries count from 1, so kItems[0] becomes item 1; the order of kItems and the case
  // numbers below must be changed together.
  for (size_t i = 0; i < std::size(kItems); ++i) {
    menu.Items[i + 1] = GetText(kItems[i].first, -40);
    menu.Icons[i + 1] = kItems[i].second;
  }
  RunMenu(menu);
  switch (menu.Selected) {
    case 1: SpiralClearing(); break;
    case 2: CircleClearing(); break;
    case 3: RadialClearing(); break;
    case 4: ClearWorkAreaCommand(); break;
    case 5: ArcSpiralClearing(); break;
    case 6: CornerSpiralClearing(); break;
    case 7: AddWorkAreaFrame(); break;
    default: break;
  }
}

}  // namespace zarn
