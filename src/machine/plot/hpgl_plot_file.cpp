/*
 * Turns the element file of a drawing into two kinds of plot text, HP-GL and comma-separated .OUT
 * lines, and edits the plotter settings. Both writers open a TPlotChannel, let WalkElementFile
 * feed them the records in order, translate moves, draws and pen changes into lines while passing
 * the same points to the world view, and leave it to the channel's Close whether the file is kept.
 * The two dialog functions read the settings record, fill a field array from it and store the
 * edited values once the dialog is accepted.
 */
#include "machine/plot/hpgl_plot_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "exchange/exchange_files.h"
#include "foundation/texts.h"
#include "machine/plot/plot_channel.h"
#include "machine/plot/plotter_settings.h"
#include "ui/choice_lists.h"
#include "ui/field_dialogs.h"
#include "ui/file_selection.h"
#include "ui/info_panel.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr uint16_t kTextWriteError = 8;
constexpr double kPlotLimit = 1000000.0;
constexpr double kOutLimit = 200000.0;

double Clamped(double v, double limit) {
  // std::clamp hands a NaN back unchanged, and converting one to an integer is undefined, so it
  // becomes 0 first. The 0 / 0 of a zero step ends up here.
  if (std::isnan(v)) return 0;
  return std::clamp(v, -limit, limit);
}

int32_t PenOf(float v) {
  // Held to 32767 either way, so the conversion fits and the + 1 of the callers cannot overflow.
  const double r = Clamped(std::nearbyint(double(v)), 32767);
  return int32_t(r);
}

// The pen and dot logic of the plain plot file.
class PlotFileWriter {
 public:
  PlotFileWriter(TPlotChannel& out, const TPlotterSettingsRec& s) : out_(out), s_(s) {}

  void Take(const TElementRec& r) {
    switch (r.Op) {
      case kOpDraw:
      case kOpDraw3D:
        out_.Line("PD" + X(r.X) + Sep() + Y(r.Y) + ";");
        LineToWorldOrDot(r.X, r.Y);
        // dot_ is 1 after a move and becomes 2 when the first draw ends on the same point, so the
        // pen came down without travelling. A move to (5, 5) and a draw to (5, 5) give 2; a draw
        // to (5, 6) gives 0.
        dot_ = (dot_ == 1 && r.X == upX_ && r.Y == upY_) ? 2 : 0;
        break;
      case kOpMove:
        // A point that was only touched gets a stroke of one unit.
        if (dot_ == 2)
          out_.Line("PD" + RoundedIntText(Coord(upX_, s_.OffsetX) - 1) + Sep() + Y(upY_) + ";");
        // The stroke above still needs the old point, so upX_ and upY_ take the new one after it.
        dot_ = 1;
        upX_ = r.X;
        upY_ = r.Y;
        // pen_ is 0 until a pen is selected, so a drawing with no pen record before its first move
        // gets pen 1.
        if (pen_ == 0) SelectPen(1);
        out_.Line("PU" + X(r.X) + Sep() + Y(r.Y) + ";");
        MoveToWorld(r.X, r.Y);
        break;
      // The pen is X plus 1 here, so X = 0 plots with pen 1; kOpToolLast gives the pen number in Z
      // as it is.
      case kOpLayer: SelectPen(PenOf(r.X) + 1); break;
      case kOpToolLast: SelectPen(PenOf(r.Z)); break;
      default: break;
    }
  }

 private:
  // The offset is added after the division and so counts in plotter units: 10 mm at a step of
  // 0.025 with an offset of 100 gives 500.
  double Coord(float v, int16_t offset) const {
    return Clamped(std::nearbyint(double(v) / double(s_.Step) + offset), kPlotLimit);
  }
  std::string X(float v) const { return RoundedIntText(Coord(v, s_.OffsetX)); }
  std::string Y(float v) const { return RoundedIntText(Coord(v, s_.OffsetY)); }
  std::string Sep() const { return std::string(1, s_.Separator); }

  void SelectPen(int32_t n) {
    // Repeats are dropped, so a run of records with one pen writes a single SP line.
    if (n == pen_) return;
    pen_ = n;
    out_.Line("SP" + std::string(1, char(48 + n)) + ";");
  }

  // Both are references, so the channel and the settings must outlive the writer.
  TPlotChannel& out_;
  const TPlotterSettingsRec& s_;
  int32_t pen_ = 0;
  int dot_ = 0;
  float upX_ = 0, upY_ = 0;
};

// Hundredths as a whole number: 12.34 becomes 1234, and values beyond 2000 either way are held at
// 200000.
std::string OutNumber(float v) {
  return RoundedIntText(Clamped(std::nearbyint(double(v) / 0.01), kOutLimit));
}

}  // namespace

// The same formula as PlotFileWriter::Coord; the two must change together.
std::string PlotCoordText(float value, float step, int16_t offset) {
  return RoundedIntText(Clamped(std::nearbyint(double(value) / double(step) + offset), kPlotLimit));
}

bool WriteHpglPlotFile(const std::string& fileName, const std::string& target) {
  TPlotterSettingsRec s;
  ReadPlotterSettings(s);
  TPlotChannel out;
  if (!out.OpenFile(target)) return false;
  out.Line("IN;");
  out.Line("VS" + RoundedIntText(Clamped(std::nearbyint(double(s.PenSpeed)), kPlotLimit)) + ";");
  PlotFileWriter writer(out, s);
  bool aborted = false;
  const bool walked = WalkElementFile(
      fileName, 1,
      [&](const TElementRec& r) {
        writer.Take(r);
        return false;
      },
      [&] {
        // WalkElementFile returns true for a stopped walk too, so this flag is what tells Esc from
        // a normal end.
        aborted = CheckEscAbort();
        return aborted;
      });
  if (walked) {
    if (aborted) {
      ShowError(kTextWriteError);
    } else {
      out.Line("PU0" + std::string(1, s.Separator) + "0;");
      out.Line("SP0;");
    }
  }
  return out.Close();
}

void PlotHpglFile(const std::string& fileName, uint8_t /*mode: always a file*/) {
  TPlotterSettingsRec s;
  ReadPlotterSettings(s);
  const std::string chosen =
      ChooseExchangeFile(kLastExportFolderSection, "." + PlotterExtension(s), kFileModeSave);
  if (chosen.empty()) return;
  WriteHpglPlotFile(fileName, chosen);
}

bool WriteOutFile(const std::string& fileName, const std::string& target) {
  TPlotChannel out;
  if (!out.OpenFile(target)) return false;
  out.Line("3072,0,0");
  // -1 means no pen yet, so that a first selection of pen 0 is written as well.
  int32_t pen = -1;
  auto selectPen = [&](int32_t n) {
    if (n == pen) return;
    pen = n;
    out.Line("5," + std::to_string(n) + ",0");
  };
  bool aborted = false;
  WalkElementFile(
      fileName, 0,
      [&](const TElementRec& r) {
        switch (r.Op) {
          case kOpDraw:
          case kOpDraw3D:
            if (pen < 0) selectPen(1);
            out.Line("4," + OutNumber(r.X) + "," + OutNumber(r.Y));
            LineToWorldOrDot(r.X, r.Y);
            break;
          case kOpMove:
            if (pen < 0) selectPen(1);
            out.Line("3," + OutNumber(r.X) + "," + OutNumber(r.Y));
            MoveToWorld(r.X, r.Y);
            break;
          case kOpLayer: selectPen(PenOf(r.X) + 1); break;
          case kOpToolLast: selectPen(PenOf(r.Z)); break;
          default: break;
        }
        return false;
      },
      [&] {
        aborted = CheckEscAbort();
        // A failed write also ends the walk, since Close will delete the file anyway; the error
        // text below is for Esc alone.
        return aborted || out.WriteFailed;
      });
  if (aborted) ShowError(kTextWriteError);
  else out.Line("2,0,0");
  return out.Close();
}

void ExportOutFile(const std::string& fileName) {
  const std::string chosen = ChooseExchangeFile(kLastExportFolderSection, ".OUT", kFileModeSave);
  if (chosen.empty()) return;
  WriteOutFile(fileName, chosen);
}

namespace {

// Fills slot i and returns it, so that a caller can alter it further, as the handshake field does.
TFieldDescRec& IntField(TFieldDescArray& f, int i, int16_t text, float value, float min,
                        float max, uint8_t width) {
  TFieldDescRec& d = f[size_t(i)];
  d.Label = GetText(text, -39);
  d.Kind = 'I';
  d.Value = value;
  d.Min = min;
  d.Max = max;
  d.Width = width;
  return d;
}

TFieldDescRec& TextField(TFieldDescArray& f, int i, int16_t text, const std::string& value,
                         uint8_t width) {
  TFieldDescRec& d = f[size_t(i)];
  d.Label = GetText(text, -39);
  d.Kind = 'T';
  d.Text = value;
  d.Width = width;
  return d;
}

TFieldDescRec& RealField(TFieldDescArray& f, int i, int16_t text, float value, float min,
                         float max, uint8_t decimals) {
  TFieldDescRec& d = f[size_t(i)];
  d.Label = GetText(text, -39);
  d.Kind = 'R';
  d.Value = value;
  d.Min = min;
  d.Max = max;
  d.Width = 8;
  d.Decimals = decimals;
  return d;
}

// The dialog's outcome is read from the last record of the array, which is why the pages must keep
// their own fields out of that slot.
bool Accepted(const TFieldDescArray& f) {
  const TFieldDescRec& end = f[kFieldRecordCount - 1];
  return end.Decimals != 3 && end.Width == 1;
}

}  // namespace

void EditPlotterPort() {
  TPlotterSettingsRec s;
  ReadPlotterSettings(s);
  TFieldDescArray f;
  IntField(f, 0, 143, s.Port, 1, 4, 1);
  IntField(f, 1, 886, float(s.Baud), 1200, 57600, 5);
  TextField(f, 2, 887, std::string(1, s.Parity), 1);
  IntField(f, 3, 888, s.StopBits, 1, 2, 1);
  IntField(f, 4, 889, s.DataBits, 7, 8, 1);
  // The entry numbers 1 to 4 are the stored handshake values, so the order of the list must not
  // change.
  TFieldDescRec& hs = IntField(f, 5, 890, s.Handshake, 1, 4, 8);
  hs.Kind = 'A';
  NewChoiceList(hs.List);
  hs.List->Entries[1] = " RTS/CTS";
  hs.List->Entries[2] = " DTR/DSR";
  hs.List->Entries[3] = "XON/XOFF";
  hs.List->Entries[4] = "      NO";
  IntField(f, 6, 1077, s.ByteDelay, 0, 255, 3);
  RunFieldDialogPlain(GetText(150, -39), f, 7);
  if (!Accepted(f)) return;
  // Field values are floats, hence the rounding. The ranges are applied again below because a cast
  // to uint8_t would wrap, turning 256 into 0.
  auto whole = [&](int i) { return int32_t(std::nearbyint(f[size_t(i)].Value)); };
  s.Port = uint8_t(std::clamp(whole(0), 1, 4));
  s.Baud = std::clamp(whole(1), 1200, 57600);
  // Only E, N and O are taken, in either case: "e" is stored as E, while "x" or an empty field
  // leaves the old parity.
  const char parity = f[2].Text.empty() ? ' ' : char(std::toupper(uint8_t(f[2].Text[0])));
  if (parity == 'E' || parity == 'N' || parity == 'O') s.Parity = parity;
  s.StopBits = uint8_t(std::clamp(whole(3), 1, 2));
  s.DataBits = uint8_t(std::clamp(whole(4), 7, 8));
  s.Handshake = uint8_t(std::clamp(whole(5), 1, 4));
  s.ByteDelay = uint8_t(std::clamp(whole(6), 0, 255));
  WritePlotterSettings(s);
}

void EditPlotterOutput() {
  TPlotterSettingsRec s;
  ReadPlotterSettings(s);
  // The page offers two modes, so a stored 'D' turns into 'J' and is written at once, even if the
  // dialog is then cancelled.
  if (s.OutputMode == 'D') {
    s.OutputMode = 'J';
    WritePlotterSettings(s);
  }
  TFieldDescArray f;
  TFieldDescRec& option = f[0];
  option.Label = GetText(1814, -39);
  option.Kind = 'B';
  option.Width = 5;
  option.Max = 1;
  option.Value = s.OutputMode == 'J' ? 1.0f : 0.0f;
  TextField(f, 1, 1112, PlotterExtension(s), 3);
  TextField(f, 2, 1113, std::string(1, s.Separator), 1);
  RealField(f, 3, 220, s.ParkX, -10000, 10000, 3);
  RealField(f, 4, 221, s.ParkY, -10000, 10000, 3);
  RealField(f, 5, 227, s.SafetyHeight, -10000, 10000, 3);
  RealField(f, 6, 144, s.Step, 0.0001f, 0.1f, 5);
  RunFieldDialogPlain(GetText(1935, -39), f, 7);
  if (!Accepted(f)) return;
  s.OutputMode = f[0].Value == 1.0f ? 'J' : 'N';
  std::string ext = f[1].Text;
  // The cast matters: toupper is undefined for a negative char.
  for (char& c : ext) c = char(std::toupper(uint8_t(c)));
  StorePlotterExtension(s, ext);
  // An emptied field gives a blank, so the two coordinates of a line still stay apart.
  s.Separator = f[2].Text.empty() ? ' ' : f[2].Text[0];
  s.ParkX = f[3].Value;
  s.ParkY = f[4].Value;
  s.SafetyHeight = f[5].Value;
  s.Step = f[6].Value;
  WritePlotterSettings(s);
}

}  // namespace zarn
