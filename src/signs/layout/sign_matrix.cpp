// The sign matrix and the sign borders (see sign_matrix.h).
#include "signs/layout/sign_matrix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "drawing/undo.h"
#include "fonts/text_line_file.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "signs/layout/layout_lines.h"
#include "ui/drawing_frame.h"
#include "ui/element_drawing.h"
#include "ui/layer_chooser.h"
#include "ui/picture_menus.h"
#include "ui/spinners.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr uint16_t kTextNoData = 42;
constexpr uint16_t kTextLimitSigns = 3850;
constexpr uint16_t kTextBorderTitle = 1171;
// DrawCutLines starts its downward search here, and only coordinates strictly below it get a line.
constexpr float kCutLimit = 10000.0f;

// Op 11 moves to a point without drawing, op 10 draws on from the last point. The fourth field
// stays zero.
TElementRec Rec(uint8_t op, float x, float y) { return TElementRec{op, x, y, 0.0f}; }

// Appends the records to the layer file (none: only drawn) and draws them.
void EmitRecords(const std::vector<TElementRec>& records, const std::string& layerFile,
                 int16_t colour) {
  // Drawing comes first and happens for stored borders too, so the screen shows them before the
  // layer file is rewritten.
  SetColorMode(platform::kRop2CopyPen, colour);
  for (const TElementRec& r : records) {
    if (r.Op == 11)
      MoveToWorld(r.X, r.Y);
    else
      LineToWorldOrDot(r.X, r.Y);
  }
  if (layerFile.empty()) return;
  // The file is read whole and written back with the new records at its end, so borders of earlier
  // calls survive. A caller that wants a fresh layer has to empty the file beforehand.
  std::vector<uint8_t> bytes = ReadFileBytes(layerFile);
  for (const TElementRec& r : records)
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&r),
                 reinterpret_cast<const uint8_t*>(&r) + sizeof r);
  ReplaceFileBytes(layerFile, bytes);
}

int32_t LinesPerSign(int16_t kind, const TSignLayoutRec& s) {
  // The row count is held to at least 1 because BuildSignMatrix divides by the result. The plus
  // turns the field into a plain value, so the reference parameters of std::clamp never refer into
  // the packed record.
  return kind == 0 ? std::clamp<int32_t>(+s.RowCount, 1, kLayoutMaxRows) : TableFieldCount(s);
}

std::string BorderFile(const TSignLayoutRec& s) {
  std::string name;
  LayerFileName(s.BorderLayer, name);
  return name;
}

}  // namespace

// n signs need n widths and n - 1 gaps, so one gap is added to the free width before dividing by
// width plus gap. With a sheet of 100, margins of 5, signs of 20 and a gap of 2 this is 92 / 22 =
// 4.18, hence 4 columns. Rows follow the same rule.
TMatrixFit FitSignMatrix(const TSignLayoutRec& s) {
  TMatrixFit fit;
  const float w = s.PlateWidth, h = s.PlateHeight;
  const float columns = std::trunc((s.SheetWidth - s.SheetLeft - s.SheetRight + s.SpacingX) /
                                   (s.SpacingX + w));
  const float fitRows = std::trunc((s.SheetHeight - s.SheetBottom - s.SheetTop + s.SpacingY) /
                                   (s.SpacingY + h));
  // The negated comparisons also catch NaN, which 0 / 0 gives when free space, sign size and
  // spacing cancel out.
  if (!(columns >= 1) || !(fitRows >= 1) || s.SignCount < 1) return fit;
  // The minimum is taken while the values are still float, because a very small sign size can give
  // a quotient too large for int32_t.
  fit.Columns = int32_t(std::min<float>(columns, float(s.SignCount)));
  // Rounded up, so a partly filled last row counts: 10 signs in 4 columns give 13 / 4 = 3 rows.
  // The next line then cuts this to the rows that fit on the sheet.
  const int32_t rows = (s.SignCount + fit.Columns - 1) / fit.Columns;
  fit.Rows = int32_t(std::min<float>(float(rows), fitRows));
  return fit;
}

// Returns true only if the count had to be lowered. 10 signs in a grid of 4 by 3 stay as they are,
// since 12 places are enough; if only 2 rows fit, the count becomes 8 and a warning shows the
// grid.
bool LimitSignCount(TSignLayoutRec& s) {
  const TMatrixFit fit = FitSignMatrix(s);
  const int32_t room = fit.Columns * fit.Rows;
  if (room >= s.SignCount) return false;
  s.SignCount = room;
  const std::string text = GetText(kTextLimitSigns, -39) + "\n" + std::to_string(room) + " " +
                           GetText(3851, -39) + "\n" + GetText(3852, -39) + " = " +
                           std::to_string(fit.Columns) + "\n" + GetText(3853, -39) + " = " +
                           std::to_string(fit.Rows);
  ShowWarning(text);
  return true;
}

// Gives the lower left corner of each sign in the order of filling, so the position in the result
// decides which sign number and which template data land there.
std::vector<TFramePoint> SignMatrixPlaces(const TSignLayoutRec& s) {
  std::vector<TFramePoint> places;
  const TMatrixFit fit = FitSignMatrix(s);
  if (fit.Columns == 0 || fit.Rows == 0) return places;
  const float w = s.PlateWidth, h = s.PlateHeight, sx = s.SpacingX, sy = s.SpacingY;
  const size_t wanted = size_t(std::max<int32_t>(+s.SignCount, 0));
  // Row 0 is the top row and y falls from there. With a sheet height of 100, a top margin of 5,
  // signs of 20 and a gap of 2 the rows start at 75, 53 and so on.
  const float top = s.SheetHeight - s.SheetTop - h;
  auto rowY = [&](int32_t r) { return top - float(r) * (sy + h); };
  auto add = [&](float x, float y) {
    // The grid may have more places than signs; the surplus at the end of the filling order is
    // dropped here.
    if (places.size() < wanted) places.push_back(TFramePoint{x, y});
  };
  // Order 3 fills column by column from the top, order 2 row by row from the left, and any other
  // value runs back and forth, with every second row going from right to left.
  if (s.FillOrder == 3) {
    for (int32_t c = 0; c < fit.Columns; ++c)
      for (int32_t r = 0; r < fit.Rows; ++r) add(s.SheetLeft + float(c) * (w + sx), rowY(r));
  } else if (s.FillOrder == 2) {
    for (int32_t r = 0; r < fit.Rows; ++r)
      for (int32_t c = 0; c < fit.Columns; ++c) add(s.SheetLeft + float(c) * (w + sx), rowY(r));
  } else {
    // The x of the rightmost sign, where the backward rows begin, kept inside the right margin.
    // With left margin 5, 4 columns of 20 and gaps of 2 it is 91 - 20 = 71, the same x as column 3
    // of a forward row, so both directions share their columns.
    const float back = std::min(s.SheetWidth - s.SheetRight,
                                s.SheetLeft + float(fit.Columns) * w +
                                    float(fit.Columns - 1) * sx) -
                       w;
    for (int32_t r = 0; r < fit.Rows; ++r)
      for (int32_t c = 0; c < fit.Columns; ++c) {
        const float x = r % 2 == 0 ? s.SheetLeft + float(c) * (w + sx) : back - float(c) * (w + sx);
        add(x, rowY(r));
      }
  }
  return places;
}

// Keeps the chosen template kind if its data exists and otherwise changes to the other one. If
// neither exists, the two passes switch twice and a kind of 0 or 1 ends up unchanged.
void SelectTemplateSource() {
  if (!LayoutState) return;
  for (int i = 0; i < 2; ++i) {
    const bool exists =
        LayoutState->MatrixKind == 0 ? bool(LayoutState->Rows) : bool(LayoutState->Columns);
    if (exists) return;
    LayoutState->MatrixKind = int16_t(LayoutState->MatrixKind == 0 ? 1 : 0);
  }
}

// Grows the sign by half the spacing on each side, so the boxes of neighbours touch. Signs of 20
// at x 5 and 27 with a gap of 2 get boxes from 4 to 26 and from 26 to 48, which lets one cut line
// serve both.
TBoxRec MatrixBorderBox(const TSignLayoutRec& s, TFramePoint place) {
  return LayoutBox(place.X - s.SpacingX / 2, place.Y - s.SpacingY / 2,
             place.X + s.PlateWidth + s.SpacingX / 2, place.Y + s.PlateHeight + s.SpacingY / 2);
}

// Kind 1 is a closed frame, 2 marks the corners with angles and 3 with points. Other kinds write
// nothing; the cut lines of kind 4 need the corners of all signs together and come from
// DrawCutLines.
void WriteBorderRecords(int16_t kind, const std::string& layerFile, int16_t colour,
                        const TBoxRec& box) {
  const float x1 = box.Min.X, y1 = box.Min.Y, x2 = box.Max.X, y2 = box.Max.Y;
  std::vector<TElementRec> r;
  if (kind == 1) {
    r = {Rec(11, x1, y1), Rec(10, x2, y1), Rec(10, x2, y2), Rec(10, x1, y2), Rec(10, x1, y1)};
  } else if (kind == 2) {
    // The arms take 45 percent of the shorter side, at most 5, so two arms on one side never meet.
    // A box of 10 by 20 gets 4.5, one of 40 by 30 gets 5.
    const float c = std::min(0.45f * std::min(x2 - x1, y2 - y1), 5.0f);
    r = {Rec(11, x1 + c, y1), Rec(10, x1, y1), Rec(10, x1, y1 + c),
         Rec(11, x2 - c, y1), Rec(10, x2, y1), Rec(10, x2, y1 + c),
         Rec(11, x2 - c, y2), Rec(10, x2, y2), Rec(10, x2, y2 - c),
         Rec(11, x1 + c, y2), Rec(10, x1, y2), Rec(10, x1, y2 - c)};
  } else if (kind == 3) {
    // Each point is a move followed by a draw to the same place.
    r = {Rec(11, x1, y1), Rec(10, x1, y1), Rec(11, x2, y1), Rec(10, x2, y1),
         Rec(11, x2, y2), Rec(10, x2, y2), Rec(11, x1, y2), Rec(10, x1, y2)};
  } else {
    return;
  }
  EmitRecords(r, layerFile, colour);
}

void DrawCutLines(const std::string& layerFile, const TSignLayoutRec& s, int16_t colour,
                  const std::vector<TFramePoint>& corners) {
  // The layer file starts anew here, so one call must receive the corners of all signs; a second
  // call would drop the lines of the first.
  if (!layerFile.empty()) CreateEmptyFile(layerFile);
  std::vector<TElementRec> r;
  // One pass per direction: the highest coordinate below the limit gives a
  // line over the corners that lie exactly on it; the next search starts a
  // sign's size lower, past the corners of the same row.
  for (int axis = 0; axis < 2; ++axis) {
    // Axis 0 gives horizontal lines and steps by the sign height, axis 1 gives vertical lines and
    // steps by the width.
    const float step = axis == 0 ? s.PlateHeight : s.PlateWidth;
    float limit = kCutLimit;
    for (;;) {
      bool found = false;
      float at = 0;
      for (const TFramePoint& p : corners) {
        const float v = axis == 0 ? p.Y : p.X;
        if (v < limit && (!found || v > at)) {
          at = v;
          found = true;
        }
      }
      if (!found) break;
      float lo = 0, hi = 0;
      bool first = true;
      for (const TFramePoint& p : corners) {
        // The value in `at` was copied from one of the corners, so at least one matches and lo and
        // hi are always set.
        if ((axis == 0 ? p.Y : p.X) != at) continue;
        const float u = axis == 0 ? p.X : p.Y;
        // One line spans from the outermost corner to the other, across all signs in between.
        lo = first ? u : std::min(lo, u);
        hi = first ? u : std::max(hi, u);
        first = false;
      }
      if (axis == 0) {
        r.push_back(Rec(11, lo, at));
        r.push_back(Rec(10, hi, at));
      } else {
        r.push_back(Rec(11, at, lo));
        r.push_back(Rec(10, at, hi));
      }
      // With signs 20 high and border corners at y 96, 74 and 52, the limit goes to 76, 54 and 32
      // after each line, which gives three lines for two rows. The shared edge at 74 is drawn
      // once.
      const float next = at - step;
      // A sign size of 0 would never leave the row.
      limit = next < at ? next : std::nextafter(at, -kCutLimit);
    }
  }
  EmitRecords(r, layerFile, colour);
}

// Returns false only if the template data for the kind is missing. `lines`, if given, is set in
// every case, to 0 on that failure.
bool BuildSignMatrix(int16_t templateKind, const TLayoutColumnRec* columns,
                     const TLayoutRowRec* rows, const TSignLayoutRec& s, int32_t* lines) {
  if (lines) *lines = 0;
  if ((templateKind == 0 && !rows) || (templateKind != 0 && !columns)) return false;
  TDrawingHeaderRec header;
  ReadSignHeader(header);
  std::vector<TFramePoint> places;
  // Without lines in the header there are no places, so neither text nor borders are made, yet the
  // result is still true.
  if (header.LineCount > 0) places = SignMatrixPlaces(s);
  const int32_t perSign = LinesPerSign(templateKind, s);
  // Signs whose lines all fit into the text-line file.
  const size_t whole = size_t(kMaxTextLines / perSign);
  float rowHeight = 0, rowGap = 0;
  // Row height and gap matter only for table templates; they come from the shared layout state and
  // stay 0 without it.
  if (templateKind != 0 && LayoutState) {
    rowHeight = LayoutState->TableRowHeight;
    rowGap = LayoutState->TableRowGap;
  }
  std::vector<TLayoutField> fields;
  for (const TFramePoint& p : places)
    for (int32_t i = 0; i < perSign; ++i)
      fields.push_back(templateKind == 0
                           ? PlaceRowLine(s, rows, i, p.X, p.Y)
                           : PlaceTableLine(s, columns, rowHeight, rowGap, i, p.X, p.Y));
  TFieldWriteRules rules;
  rules.ExistingLayer = CurrentLayer;
  rules.NewLayer = CurrentLayer;
  rules.OnlyOverExisting = true;
  const int32_t written = WriteLayoutFields(fields, LayoutFontName(s), rules);
  if (lines) *lines = written;
  // Done after the fields were built and written, so it limits only the borders: a sign whose
  // lines could not all fit gets none.
  if (places.size() > whole) places.resize(whole);
  const int16_t colour = LayerColour(s.BorderLayer);
  if (s.BorderKind >= 1 && s.BorderKind <= 3) {
    for (const TFramePoint& p : places)
      WriteBorderRecords(s.BorderKind, BorderFile(s), colour, MatrixBorderBox(s, p));
  } else if (s.BorderKind == 4) {
    // The corners of all signs are gathered first, because DrawCutLines joins them across signs
    // and empties the layer file on each call.
    std::vector<TFramePoint> corners;
    for (const TFramePoint& p : places) {
      const TBoxRec b = MatrixBorderBox(s, p);
      corners.push_back({b.Min.X, b.Min.Y});
      corners.push_back({b.Max.X, b.Min.Y});
      corners.push_back({b.Max.X, b.Max.Y});
      corners.push_back({b.Min.X, b.Max.Y});
    }
    DrawCutLines(BorderFile(s), s, colour, corners);
  }
  return true;
}

void DrawSignMatrixPreview(const TSignLayoutRec& s) {
  // The shared work area becomes the sheet, and the view must be fitted to it before WorldToScreen
  // is used below.
  WorkArea = LayoutBox(0, 0, s.SheetWidth, s.SheetHeight);
  FitViewToBox(WorkArea);
  ClearDrawingArea();
  int16_t x1, y1, x2, y2;
  WorldToScreen(x1, y1, 0, 0);
  WorldToScreen(x2, y2, s.SheetWidth, s.SheetHeight);
  // The corners are sorted because the screen axis may run against the world axis.
  FillBarRGB(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), 0xD2FFD2);
  SetColorMode(platform::kRop2CopyPen, 0);
  DrawBox(WorkArea);
  const std::vector<TFramePoint> places = SignMatrixPlaces(s);
  std::vector<TFramePoint> corners;
  int32_t number = 0;
  for (const TFramePoint& p : places) {
    const TBoxRec box = LayoutBox(p.X, p.Y, p.X + s.PlateWidth, p.Y + s.PlateHeight);
    WorldToScreen(x1, y1, box.Min.X, box.Min.Y);
    WorldToScreen(x2, y2, box.Max.X, box.Max.Y);
    FillBarRGB(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), 0xFFE6E6);
    SetColorMode(platform::kRop2CopyPen, 0);
    DrawBox(box);
    LabelLayoutBox(++number, box, 0);
    const TBoxRec border = MatrixBorderBox(s, p);
    // The empty file name makes this draw only, so a preview never changes the border layer.
    if (s.BorderKind >= 1 && s.BorderKind <= 3) WriteBorderRecords(s.BorderKind, "", 11, border);
    if (s.BorderKind == 4) {
      corners.push_back({border.Min.X, border.Min.Y});
      corners.push_back({border.Max.X, border.Min.Y});
      corners.push_back({border.Max.X, border.Max.Y});
      corners.push_back({border.Min.X, border.Max.Y});
    }
  }
  if (s.BorderKind == 4) DrawCutLines("", s, LayerColour(s.BorderLayer), corners);
}

std::string BorderKindName(int16_t kind) {
  static constexpr int16_t kNames[] = {3318, 1858, 3346, 3347, 3436};
  // Cutting to 8 characters also keeps the count of padding spaces below from going negative. The
  // value is right-aligned, so a name of 3 characters gets 5 spaces in front.
  std::string name = GetText(kNames[std::clamp<int16_t>(kind, 0, 4)], -39).substr(0, 8);
  return std::string(8 - name.size(), ' ') + name;
}

namespace {

// `kinds` is the number of entries offered, counted from kind 0. Menu entries count from 1, so
// each is its kind plus 1.
void ChooseBorder(int16_t& kind, int16_t kinds) {
  static constexpr int16_t kTexts[] = {1172, 1173, 1174, 1175, 3436};
  static constexpr const char* kIcons[] = {"RandKein", "RandRahmen", "RandEcke", "RandPunkt",
                                           "RandRahmen"};
  TMenuRec menu;
  InitMenuAtPointer(menu, kTextBorderTitle);
  for (int16_t i = 0; i < kinds; ++i) {
    menu.Items[size_t(i + 1)] = GetText(kTexts[i], -39);
    menu.Icons[size_t(i + 1)] = kIcons[i];
  }
  // A stored kind beyond the offered ones preselects the last entry; it is changed only if an
  // entry is picked.
  menu.Selected = int16_t(std::clamp<int16_t>(kind, 0, int16_t(kinds - 1)) + 1);
  RunMenu(menu);
  if (menu.Selected >= 1 && menu.Selected <= kinds) kind = int16_t(menu.Selected - 1);
}

// Three decimals without trailing zeros: 12.5 stays "12.5" and 100 becomes "100". The point stops
// the loop, so zeros before it are kept.
std::string Number(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", double(v));
  std::string t = b;
  while (!t.empty() && t.back() == '0') t.pop_back();
  if (!t.empty() && t.back() == '.') t.pop_back();
  return t;
}

}  // namespace

void ChooseMatrixBorder(int16_t& kind) { ChooseBorder(kind, 5); }
// Serial signs are not offered kind 4, the cut lines.
void ChooseSerialBorder(int16_t& kind) { ChooseBorder(kind, 4); }

// Edits a local copy of the settings, redraws the preview on each pass and stores the copy only on
// OK. The template kind is the exception: it changes in LayoutState at once and stays changed if
// the menu is left.
bool SignMatrixMenu() {
  if (!LayoutState || (!LayoutState->Rows && !LayoutState->Columns)) {
    ShowError(kTextNoData);
    return false;
  }
  TSignLayoutRec s;
  ReadLayoutSettings(s);
  SelectTemplateSource();
  for (;;) {
    DrawSignMatrixPreview(s);
    TMenuRec menu;
    InitMenu(menu);
    menu.X = ScreenLastColumn;
    menu.Y = 40;
    menu.Style = 3;
    menu.Title = GetText(3854, -39);
    const bool table = LayoutState->MatrixKind == 1;
    struct Item {
      int16_t text;
      const char* icon;
      std::string value;
    };
    // The order is bound to the case numbers below, entry i being case i + 1, and to the colour
    // index 11 of the border layer.
    const Item items[] = {
        {int16_t(table ? 3855 : 3856), table ? "_SCHILDKOLONNEN" : "Schild", ""},
        {3857, "_DATENRAHMENX", Number(s.SheetWidth)},
        {3858, "_DATENRAHMENY", Number(s.SheetHeight)},
        {3859, "_ARBEITSRANDX", Number(s.SheetLeft)},
        {3860, "_ARBEITSRANDY", Number(s.SheetBottom)},
        {3861, "_ARBRANDX1", Number(s.SheetRight)},
        {3862, "_ARBRANDY1", Number(s.SheetTop)},
        {3863, "_SCHILDABSX", Number(s.SpacingX)},
        {3864, "_SCHILDABSY", Number(s.SpacingY)},
        {3865, "RandRahmen", BorderKindName(s.BorderKind)},
        {3866, "LayerNummer", std::to_string(s.BorderLayer)},
        {3867, "_RANDOMNR", std::to_string(s.SignCount)},
        {2040, "OK", ""},
    };
    for (size_t i = 0; i < std::size(items); ++i) {
      menu.Items[i + 1] = GetText(items[i].text, -39) + (items[i].value.empty() ? "" : " ") +
                          items[i].value;
      menu.Icons[i + 1] = items[i].icon;
    }
    // The border layer means nothing without a border.
    if (s.BorderKind == 0) menu.Colours[11] = 0x03;
    RunMenu(menu);
    uint8_t exit = 0;
    // The field edited, by its place in the record: the record is packed,
    // and a float* into it would point off a float's alignment.
    size_t value = 0;
    int16_t caption = 0;
    float lo = 0.2f, hi = 1000.0f;
    switch (menu.Selected) {
      case 1:
        LayoutState->MatrixKind = int16_t(LayoutState->MatrixKind == 0 ? 1 : 0);
        // Switches back if the other template has no data.
        SelectTemplateSource();
        continue;
      case 2: value = offsetof(TSignLayoutRec, SheetWidth); caption = 3334; lo = 1; hi = 10000; break;
      case 3: value = offsetof(TSignLayoutRec, SheetHeight); caption = 3335; lo = 1; hi = 10000; break;
      case 4: value = offsetof(TSignLayoutRec, SheetLeft); caption = 3328; break;
      case 5: value = offsetof(TSignLayoutRec, SheetBottom); caption = 3329; break;
      case 6: value = offsetof(TSignLayoutRec, SheetRight); caption = 3330; break;
      case 7: value = offsetof(TSignLayoutRec, SheetTop); caption = 3331; break;
      case 8: value = offsetof(TSignLayoutRec, SpacingX); caption = 577; break;
      case 9: value = offsetof(TSignLayoutRec, SpacingY); caption = 578; break;
      case 10: {
        // A local copy is used because a non-const reference cannot safely refer to a field of the
        // packed record.
        int16_t kind = s.BorderKind;
        ChooseMatrixBorder(kind);
        s.BorderKind = kind;
        continue;
      }
      case 11:
        if (s.BorderKind != 0) {
          int16_t layer = s.BorderLayer;
          if (ChooseLayerNumber(layer)) s.BorderLayer = layer;
        }
        continue;
      case 12: {
        int32_t n = s.SignCount;
        AskIntSpinner(GetText(1129, -39), 10, n, 1, 4000, 1, exit);
        if (exit == 2) s.SignCount = n;
        // Runs even if the spinner was cancelled, since sizes or margins may have changed since
        // the count was last checked.
        LimitSignCount(s);
        continue;
      }
      case 13: {
        if (s.BorderKind == 0) {
          SaveUndo(kUndoTextLines);
        } else {
          const int16_t layer = CurrentLayer;
          // The undo step works on the current layer, so the border layer takes that place for a
          // moment. The save has to come before the file is emptied, or the old borders could not
          // be brought back.
          CurrentLayer = s.BorderLayer;
          SaveUndo(kUndoCurrentLayer | kUndoTextLines);
          CreateEmptyFile(BorderFile(s));
          // Must be restored before BuildSignMatrix, which writes the text lines with
          // CurrentLayer.
          CurrentLayer = layer;
        }
        WriteLayoutSettings(s);
        BuildSignMatrix(LayoutState->MatrixKind, LayoutState->Columns.get(),
                        LayoutState->Rows.get(), s);
        if (s.BorderKind != 0) UpdateLayerCount(s.BorderLayer);
        RedrawCurrentView();
        return true;
      }
      default:
        return false;
    }
    // 0 means no field was chosen, so a field at the very start of the record could not be edited
    // this way.
    if (value != 0) {
      float v = 0;
      std::memcpy(&v, reinterpret_cast<const uint8_t*>(&s) + value, sizeof v);
      AskRealSpinner(GetText(caption, -39), 10, v, lo, hi, 1, exit);
      if (exit == 2) std::memcpy(reinterpret_cast<uint8_t*>(&s) + value, &v, sizeof v);
    }
  }
}

}  // namespace zarn
