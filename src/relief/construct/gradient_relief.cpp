/*
 * Computes a height slope across the inside of a closed outline, from a reference stretch to the
 * rest of the outline, and drives the command that sets it up. The reference lives in the outline
 * as two mark records, so it travels with the selection file. The pickers rotate the outline and
 * insert the marks; GradientLists splits the marked records into two polylines, from which
 * GradientHeightAt gets the height of each cell. Menu, pickers and kernel share one static set of
 * values. An outline without a reference leaves the raster as it was.
 */
#include "relief/construct/gradient_relief.h"

#include <algorithm>
#include <cmath>

#include "drawing/contour_picking.h"
#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/property_store.h"
#include "machining/relief_properties.h"
#include "machining/vector_optimisation.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/distance_field_rows.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/element_display.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kKindCode = -988;
constexpr int16_t kSettingsSection = 54;
constexpr int16_t kTitleText = 7905;
constexpr int16_t kReferenceText = 1985;
constexpr int16_t kContourText = 1986;
constexpr int16_t kVertexText = 7903;
constexpr int16_t kEdgeText = 1988;
constexpr int16_t kRunText = 1989;
constexpr int16_t kClickText = 32;
constexpr int16_t kHeightRow = 6;
constexpr double kNoHit = 9999.0;
constexpr int16_t kHighlight = 12;
constexpr int16_t kOutlineColour = 13;

enum : int32_t { kItemReference = 1, kItemContour, kItemVertex, kItemEdge, kItemRun };

#pragma pack(push, 1)
struct TSection54 {
  float ReferenceHeight, ContourHeight;
  uint8_t Kind, Mode;
};
#pragma pack(pop)
static_assert(sizeof(TSection54) == 10);

bool IsMark(const TElementRec& r) {
  return r.Op == kOpDraw3D && (r.Z == kReferenceStartMark || r.Z == kReferenceEndMark);
}

bool Same(double ax, double ay, double bx, double by) {
  return std::fabs(ax - bx) < 0.001 && std::fabs(ay - by) < 0.001;
}

TGradientClick DefaultClick() {
  return [](float& x, float& y) {
    TProfilePointRec p{};
    InputPoint(GetText(kClickText, -39), p);
    x = p.X;
    y = p.Y;
    return p.Op == kPointGiven;
  };
}

// --- The outline as a ring of vertices -------------------------------------------------

// The usable outline of a picker: the move-tos and the draws at Z >= 0 (the
// old marks dropped); closed and of more than 3 records.
bool UsableOutline(std::vector<TElementRec>& outline) {
  if (outline.size() < 2) return false;
  const TElementRec& a = outline.front();
  const TElementRec& b = outline.back();
  if (!Same(a.X, a.Y, b.X, b.Y)) return false;
  std::vector<TElementRec> kept;
  for (const TElementRec& r : outline)
    if (r.Op == kOpMove || ((r.Op == kOpDraw || r.Op == kOpDraw3D) && r.Z >= 0)) kept.push_back(r);
  outline = std::move(kept);
  // The closing record repeats the first, so a triangle has 4 records and is the smallest outline
  // accepted.
  return outline.size() > 3;
}

// The closed outline rotated to start at vertex k (of n = records - 1).
void Rotate(std::vector<TElementRec>& outline, int32_t k) {
  const int32_t n = int32_t(outline.size()) - 1;
  k = ((k % n) + n) % n;
  if (k == 0) return;
  std::vector<TElementRec> r(outline.size());
  for (int32_t i = 0; i <= n; ++i) {
    // At i = n the index is back at k, which closes the ring on the new start: n = 4 and k = 3
    // give 3, 0, 1, 2, 3. Each becomes a plain draw, as the old start may now sit in the middle.
    r[size_t(i)] = outline[size_t((k + i) % n)];
    r[size_t(i)].Op = kOpDraw;
    r[size_t(i)].Z = 0;
  }
  // The new first record takes over the op and Z of the old one; Pick hands that Z to
  // StoreSelectionInIntermediate, so it has to survive the rotation.
  r[0].Op = outline[0].Op;
  r[0].Z = outline[0].Z;
  outline = std::move(r);
}

// Marks around the records first..last.
void PutMarks(std::vector<TElementRec>& outline, int32_t first, int32_t last) {
  // Copied before the inserts, which move the records. The end mark goes in first so that `first`
  // still points at its vertex: marks around 1..2 of records 0 to 4 give 0, start, 1, 2, end, 3,
  // 4.
  const TElementRec s = outline[size_t(first)], e = outline[size_t(last)];
  outline.insert(outline.begin() + last + 1, TElementRec{kOpDraw3D, e.X, e.Y, kReferenceEndMark});
  outline.insert(outline.begin() + first, TElementRec{kOpDraw3D, s.X, s.Y, kReferenceStartMark});
}

// Answers -1 when the search leaves Op at 0. With kNearestSegment the callers take the index as
// the edge's end record.
int32_t Nearest(const std::vector<TElementRec>& outline, float x, float y, uint8_t flags) {
  TProfilePointRec p{0, x, y};
  int32_t index = 0;
  NearestInElementArray(outline.data(), int32_t(outline.size()), p, flags, index);
  return p.Op == 0 ? -1 : index;
}

}  // namespace

TGradientClick& GradientClickRoutine() {
  static TGradientClick click = DefaultClick();
  return click;
}

void ResetGradientClickRoutine() { GradientClickRoutine() = DefaultClick(); }

bool MarkVertexReference(std::vector<TElementRec>& outline, float x, float y) {
  if (!UsableOutline(outline)) return false;
  const int32_t n = int32_t(outline.size()) - 1;
  int32_t i = Nearest(outline, x, y, 0);
  if (i < 0) return false;
  // Records 0 and n are the same vertex, where a mark would become the first or last record.
  // Turning the ring by n - 1 brings that vertex to index 1; turning it by 1 brings it to n - 1.
  if (i == 0) {
    Rotate(outline, n - 1);
    i = 1;
  } else if (i == n) {
    Rotate(outline, 1);
    i = n - 1;
  }
  PutMarks(outline, i, i);
  return true;
}

bool MarkEdgeReference(std::vector<TElementRec>& outline, float x, float y) {
  if (!UsableOutline(outline)) return false;
  const int32_t n = int32_t(outline.size()) - 1;
  int32_t e = Nearest(outline, x, y, kNearestSegment);
  if (e <= 0) return false;
  // The first edge, 0 to 1, becomes 1 to 2 after its rotation; the last, n - 1 to n, becomes n - 2
  // to n - 1. Either way an unmarked record remains at both ends of the list.
  if (e - 1 == 0) {
    Rotate(outline, n - 1);
    ++e;
  } else if (e == n) {
    Rotate(outline, 1);
    --e;
  }
  PutMarks(outline, e - 1, e);
  return true;
}

bool MarkRunReference(std::vector<TElementRec>& outline, float x1, float y1, float x2, float y2) {
  if (!UsableOutline(outline)) return false;
  const int32_t n = int32_t(outline.size()) - 1;
  const int32_t e1 = Nearest(outline, x1, y1, kNearestSegment);
  const int32_t e2 = Nearest(outline, x2, y2, kNearestSegment);
  if (e1 <= 0 || e2 <= 0) return false;
  // The run goes from the start of the first edge to the end of the second, in record order. If it
  // wraps past the list's start, the ring is turned to s, then one vertex further back so that s
  // lands on 1. With n = 6, e1 = 5, e2 = 2: s = 4, k = 4 then 3, s becomes 1 and e becomes 5,
  // covering old vertices 4, 5, 0, 1, 2.
  int32_t s = e1 - 1, e = e2;
  int32_t k = 0;
  if (e <= s) k = s;
  if ((s - k + n) % n == 0) k = (k + n - 1) % n;
  const int32_t ev = e % n;
  Rotate(outline, k);
  s = (s - k + n) % n;
  e = (ev - k + n) % n;
  // Here e is a vertex number, and vertex 0 is also record n. Adding n puts it after s again, and
  // the cap keeps it a valid index for PutMarks.
  if (e <= s) e += n;
  e = std::min(e, n);
  PutMarks(outline, s, e);
  return true;
}

// Gives 1 for a vertex, 2 for an edge and 3 for a longer run, the numbers the menu compares with
// to show its active entry; counting stops at 3.
int32_t ReferenceKind(const std::vector<TElementRec>& outline) {
  for (size_t i = 0; i < outline.size(); ++i) {
    if (!(outline[i].Op == kOpDraw3D && outline[i].Z == kReferenceStartMark)) continue;
    int32_t k = 0;
    for (size_t j = i + 1; j < outline.size() && k < 3; ++j) {
      if (outline[j].Op == kOpDraw3D && outline[j].Z == kReferenceEndMark) break;
      ++k;
    }
    return k;
  }
  return 0;
}

TGradientLists GradientLists(const std::vector<TElementRec>& outline, float referenceHeight,
                             float contourHeight) {
  TGradientLists l;
  bool inside = false;
  for (const TElementRec& r : outline) {
    // Marks switch the height and are not copied. The outline edges next to the marked run
    // therefore slope from one height to the other.
    if (IsMark(r)) {
      inside = r.Z == kReferenceStartMark;
      continue;
    }
    TElementRec c = r;
    if (c.Op == kOpDraw3D) c.Op = kOpDraw;
    // Tests r.Z because c.Z is about to be overwritten with a height. A draw at -10000 or below
    // becomes a move-to, so that no edge leads to it.
    if (c.Op == kOpDraw && r.Z <= -10000.0f) c.Op = kOpMove;
    c.Z = inside ? referenceHeight : contourHeight;
    l.Contour.push_back(c);
    if (inside) l.Reference.push_back(TElementRec{kOpDraw, r.X, r.Y, referenceHeight});
  }
  return l;
}

double GradientHeightAt(const TGradientLists& l, double px, double py) {
  if (l.Reference.empty() || l.Contour.empty()) return 0;
  // Q, the nearest reference point.
  double qx = l.Reference[0].X, qy = l.Reference[0].Y;
  const double qz = l.Reference[0].Z;
  double best = std::hypot(px - qx, py - qy);
  for (size_t i = 1; i < l.Reference.size(); ++i) {
    const TElementRec &a = l.Reference[i - 1], &b = l.Reference[i];
    const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y, len2 = dx * dx + dy * dy;
    // t places the foot of the perpendicular between a and b. Outside 0..1 the end b is tried
    // instead; a was already tried as the previous end or as the starting value. A repeated point
    // takes the same way through t = -1.
    const double t = len2 > 0 ? ((px - a.X) * dx + (py - a.Y) * dy) / len2 : -1;
    if (t >= 0 && t <= 1) {
      const double fx = a.X + t * dx, fy = a.Y + t * dy, d = std::hypot(px - fx, py - fy);
      if (d < best) {
        best = d;
        qx = fx;
        qy = fy;
      }
    } else {
      const double d = std::hypot(px - b.X, py - b.Y);
      if (d < best) {
        best = d;
        qx = b.X;
        qy = b.Y;
      }
    }
  }
  // R, the contour hit nearest to P on the line from Q through P.
  double rx = 0, ry = 0, rz = 0, rd = kNoHit;
  bool hit = false;
  if (l.Contour.size() == 1) {
    rx = l.Contour[0].X;
    ry = l.Contour[0].Y;
    rz = l.Contour[0].Z;
    hit = true;
  } else {
    // The line is Q + lambda * (P - Q), so lambda 0 is Q and 1 is P, and a negative lambda lies
    // behind Q. s runs from 0 to 1 along the edge.
    const double ux = px - qx, uy = py - qy;
    for (size_t i = 1; i < l.Contour.size(); ++i) {
      const TElementRec &u = l.Contour[i - 1], &v = l.Contour[i];
      if (v.Op != kOpDraw) continue;
      const double ex = double(v.X) - u.X, ey = double(v.Y) - u.Y;
      const double den = ux * ey - uy * ex;
      if (den == 0) continue;
      const double wx = double(u.X) - qx, wy = double(u.Y) - qy;
      const double lambda = (wx * ey - wy * ex) / den;
      const double s = (wx * uy - wy * ux) / den;
      if (lambda < 0 || s < 0 || s > 1) continue;
      const double hx = qx + lambda * ux, hy = qy + lambda * uy;
      // The reference is part of the contour, so edges through Q meet the line at Q itself; such a
      // hit leaves no length to interpolate over.
      if (Same(hx, hy, qx, qy)) continue;
      const double d = std::hypot(hx - px, hy - py);
      if (d < rd) {
        rd = d;
        rx = hx;
        ry = hy;
        rz = u.Z + s * (double(v.Z) - u.Z);
        hit = true;
      }
    }
  }
  if (!hit || rz < 0) return 0;
  const double length = std::hypot(rx - qx, ry - qy), d = std::hypot(px - qx, py - qy);
  // Linear in the distance from Q: with qz 1, rz 0, length 10 and d 4 the height is 0.6.
  return length > 0 ? qz + (rz - qz) / length * d : qz;
}

void RaiseGradient(TReliefRaster& raster, bool show, float referenceHeight, float contourHeight) {
  // The whole outline, whatever its length.
  const std::vector<TElementRec> outline = LoadRecordList(kSelectionFile);
  const TGradientLists lists = GradientLists(outline, referenceHeight, contourHeight);
  if (lists.Reference.empty() || raster.Rows.empty()) return;
  std::vector<TElementRec> contour = lists.Contour;
  TPointBoxRec box{};
  if (contour.size() >= 2) ElementBufferBox(contour, int32_t(contour.size()), box);
  const std::vector<TSpanLine> lines =
      CollectContourSpans(raster, contour, int32_t(contour.size()), box, show);
  if (PendingErrorCode != 0) return;
  const TReliefHeader& h = raster.Header;
  ComputeSpanLines(raster, lines, [&]() -> TSpanCells {
    return [&](float y, int16_t* cells, int32_t first, int32_t last) {
      for (int32_t i = first; i <= last; ++i) {
        const double height = GradientHeightAt(lists, i * double(h.CellX) + h.OriginX, y);
        // A cell whose line met no contour comes back as 0 and is left alone here, as is any
        // height below 0.0005.
        if (height >= 0.0005) RaiseCellTo(cells[i], height, h.HeightStep);
      }
    };
  });
}

void ComputeGradient(uint8_t mode, uint8_t show, float referenceHeight, float contourHeight) {
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  if (PendingErrorCode == 0) RaiseGradient(raster, show != 0, referenceHeight, contourHeight);
  ReliefRasterFinish(raster, keep, mode);
}

namespace {

struct TGradientValues {
  TGradientProps Props;
  int32_t Kind = 0;
};

// Static because the callbacks built by Kind hold references to it and run after Kind has
// returned.
TGradientValues& Values() {
  static TGradientValues v;
  return v;
}

std::vector<TElementRec> LoadOutline() { return LoadRecordList(kSelectionFile); }

// The selection clean-up of a new object: ops 10 to 12 only, op 12 as 10,
// Z 0, no record within 0.001 of the record before it.
void CleanSelection() {
  std::vector<TElementRec> in = LoadOutline(), out;
  const TElementRec* previous = nullptr;
  for (const TElementRec& r : in) {
    if (r.Op != kOpDraw && r.Op != kOpMove && r.Op != kOpDraw3D) continue;
    // Compared with the record before it in the input, even if that one was dropped: X values 0,
    // 0.0008 and 0.0016 at the same Y leave just the first. An old mark and its vertex merge into
    // one draw this way.
    const bool close = previous && Same(r.X, r.Y, previous->X, previous->Y);
    previous = &r;
    if (close) continue;
    out.push_back(TElementRec{r.Op == kOpDraw3D ? uint8_t(kOpDraw) : r.Op, r.X, r.Y, 0.0f});
  }
  SaveRecordList(kSelectionFile, out);
}

void Pick(int32_t item, TConstructionRun& run) {
  std::vector<TElementRec> outline = LoadOutline();
  std::vector<TElementRec> check = outline;
  if (!UsableOutline(check)) return;
  DrawElementFile(kSelectionFile, 0, kHighlight, 0);
  float x = 0, y = 0;
  if (!GradientClickRoutine()(x, y)) return;
  bool marked = false;
  if (item == kItemVertex) {
    marked = MarkVertexReference(outline, x, y);
  } else if (item == kItemEdge) {
    marked = MarkEdgeReference(outline, x, y);
  } else {
    float x2 = 0, y2 = 0;
    if (!GradientClickRoutine()(x2, y2)) return;
    marked = MarkRunReference(outline, x, y, x2, y2);
  }
  Values().Kind = item - kItemVertex + 1;
  if (!marked) return;
  SaveRecordList(kSelectionFile, outline);
  // A re-edit writes the outline back whole into the layer file.
  if (run.NewObject == 0 && !outline.empty())
    StoreSelectionInIntermediate(ReliefDrawingLayerFile, outline[0].Z);
  DrawElementFile(kSelectionFile, 0, kOutlineColour, 0);
}

TConstructionKind Kind() {
  TGradientValues& v = Values();
  TGradientProps& p = v.Props;
  TConstructionKind k;
  k.Row = FindReliefKind(kKindCode);
  k.Title = GetText(kTitleText, -25);
  k.Shape = 1;
  k.Op12Mode = 1;
  k.Mode = &p.Mode;
  k.Read = [&v, &p](int32_t n) {
    if (n > 0) {
      ReadGradientProperties(n, p);
    } else {
      // These defaults stand wherever ReadSection does not fill the bytes, and heights that are
      // not finite fall back to the same values. The stored Kind is not used, since the marks in
      // the outline decide it below.
      TSection54 s{1.0f, 0.0f, 0, 4};
      ReadSection(kSettingsSection, &s, sizeof s);
      p.ReferenceHeight = std::isfinite(s.ReferenceHeight) ? s.ReferenceHeight : 1.0f;
      p.ContourHeight = std::isfinite(s.ContourHeight) ? s.ContourHeight : 0.0f;
      p.Mode = s.Mode;
      OptimizeVectorFileFine(kSelectionFile, 0.002f);
    }
    v.Kind = ReferenceKind(LoadOutline());
  };
  k.Entries = [&v, &p](TMenuRec& menu, const TConstructionRun&) {
    menu.Items[kItemReference] =
        GetText(kReferenceText, -25) + " " + ConstructionValueText(p.ReferenceHeight);
    menu.Icons[kItemReference] = "VerlBezugsH";
    menu.Items[kItemContour] =
        GetText(kContourText, -25) + " " + ConstructionValueText(p.ContourHeight);
    menu.Icons[kItemContour] = "VerlKonturH";
    const int16_t texts[3] = {kVertexText, kEdgeText, kRunText};
    const char* icons[3] = {"VerlBezPunkt", "VerlBezVekt", "VerlBezStrecke"};
    for (int32_t i = 0; i < 3; ++i) {
      menu.Items[size_t(kItemVertex + i)] = GetText(texts[i], -25);
      menu.Icons[size_t(kItemVertex + i)] = icons[i];
      menu.Colours[size_t(kItemVertex + i)] = v.Kind == i + 1 ? 1 : 2;
    }
    return int32_t(kItemRun);
  };
  k.Choose = [&p](int32_t item, TConstructionRun& run) {
    switch (item) {
      case kItemReference:
        ReliefPickers().InputHeightOrPick(GetText(kReferenceText, -25), p.ReferenceHeight,
                                          kHeightRow, 0);
        break;
      case kItemContour:
        ReliefPickers().InputHeightOrPick(GetText(kContourText, -25), p.ContourHeight,
                                          kHeightRow, 0);
        break;
      case kItemVertex: case kItemEdge: case kItemRun: Pick(item, run); break;
      default: break;
    }
  };
  k.Kernel = [&p](TReliefRaster& raster, TConstructionRun& run) {
    RaiseGradient(raster, run.Show, p.ReferenceHeight, p.ContourHeight);
  };
  k.Write = [&v, &p] {
    const TSection54 s{p.ReferenceHeight, p.ContourHeight, uint8_t(v.Kind), p.Mode};
    WriteSection(kSettingsSection, &s, sizeof s);
    WriteGradientProperties(kSelectionFile, p);
  };
  return k;
}

}  // namespace

void GradientCommand(uint8_t newObject) {
  TConstructionFrameRoutines& routines = ConstructionFrameRoutines();
  // Copied before it is replaced, so the wrapper calls the former routine and not itself. It is
  // put back after the command; otherwise later commands would clean their selections too, and
  // each run would add another wrapper.
  const auto pick = routines.PickContours;
  routines.PickContours = [pick] {
    pick();
    CleanSelection();
  };
  RunConstructionCommand(Kind(), newObject);
  ConstructionFrameRoutines().PickContours = pick;
}

void RecomputeGradient(int32_t n) { RunRecomputeFrame(Kind(), n); }

}  // namespace zarn
