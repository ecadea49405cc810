/*
 * Sends a machining file to a laser as plotter commands, through the serial port or into a file.
 * OutputLaserJob has PlaceLaserJob write a copy in the laser's coordinates, fits arcs into it if a
 * tolerance is set, and drives a LaserRun through Init, Moves and End. PendingErrorCode links
 * these steps: a job off the field, an abort or a dead link sets it, and the later steps then hold
 * back their output. The menu and the dialogs below edit the stored plotter settings, from which
 * each job takes its copy.
 */
#include "exchange/device/laser_output.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "drawing/element_ops.h"
#include "exchange/exchange_files.h"
#include "foundation/checked_files.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/short_strings.h"
#include "foundation/texts.h"
#include "geometry/arc_fitting.h"
#include "geometry/arc_points.h"
#include "machine/plot/plot_channel.h"
#include "machine/serial_link.h"
#include "ui/choice_lists.h"
#include "ui/field_dialogs.h"
#include "ui/file_selection.h"
#include "ui/info_panel.h"
#include "ui/picture_menus.h"
#include "ui/progress_bar.h"
#include "ui/status_line.h"

namespace zarn {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kDrainLimitMs = 60000;
constexpr int16_t kTextExport = 193;
constexpr int16_t kTextLaser = 3271;
constexpr int16_t kTextStation = 9879;
constexpr int16_t kTextUnknown = 9883;
constexpr uint16_t kTextLinkFailed = 1612;
constexpr const char* kFittedFile = "VekAR2.TMP";

// The working fields are those of the two machines' usual beds.
const TLaserModel kModels[2] = {
    {"Trotec Speedy", 0.005, 200000, 610.0f, 305.0f},
    {"Trotec Professional", 0.001047, 955000, 1250.0f, 1250.0f},
};

// Reads until a full record can no longer be had, so a cut-off tail is dropped and a file that
// cannot be opened gives an empty list.
std::vector<TElementRec> LoadRecords(const std::string& name) {
  std::vector<TElementRec> records;
  std::ifstream in(name, std::ios::binary);
  TElementRec r;
  while (in.read(reinterpret_cast<char*>(&r), sizeof r)) records.push_back(r);
  return records;
}

bool SaveRecords(const std::string& name, const std::vector<TElementRec>& records) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(records.data()),
            std::streamsize(records.size() * sizeof(TElementRec)));
  return bool(out);
}

// "Export Laser" and the model, when one is chosen, in the status line.
void ShowLaserStatus(const std::string& model) {
  WriteStatusLine(1, GetText(kTextExport, -8) + " " + GetText(kTextLaser, -39) + (model.empty() ? "" : " " + model),
                  261, 12);
}

// Turns records into commands and remembers what was last written, so that pen changes, parameter
// sets and short moves are not sent twice. Out has to be opened before Init, and the calls must
// come in the order Init, Moves, End. The settings are held by reference and must outlive the run.
// For an unknown model m_ is null and no commands are written.
class LaserRun {
 public:
  LaserRun(int16_t model, const TPlotterSettingsRec& s) : m_(LaserModelData(model)), model_(model), s_(s) {}

  TPlotChannel Out;

  void Init() {
    ShowLaserStatus(LaserModelName(model_));
    if (!m_) return;
    Out.Line("IN");
    Out.Line("AP");
    WriteParameterSet(1);
    // Set 1 has just been sent, so a job that starts by selecting it does not send it again.
    set_ = 1;
    Out.Line("PU");
    // Matches the "PU" above: the first draw finds the pen up and writes "PD".
    prevOp_ = kOpMove;
  }

  void Moves(const std::string& job) {
    const std::vector<TElementRec> records = LoadRecords(job);
    OpenProgressBar(int32_t(records.size()));
    int32_t done = 0;
    for (const TElementRec& r : records) {
      switch (r.Op) {
        case kOpDraw:
        case kOpDraw3D:
          // The arc runs to its own computed end first. WriteMove then adds a short line to the
          // record's point only if the two lie more than a step apart.
          if (arc_.Op != 0) WriteArc();
          WriteMove(kOpDraw, r.X, r.Y);
          break;
        case kOpMove: WriteMove(kOpMove, r.X, r.Y); break;
        case kOpArcCentre: arc_ = r; break;
        // Layers count from 0 and parameter sets from 1, so layer 0 uses set 1; the tool record
        // below carries the set number itself.
        case kOpLayer: SelectSet(Whole(r.X) + 1); break;
        case kOpToolLast: SelectSet(Whole(r.Z)); break;
        default: break;
      }
      AdvanceProgressBar(++done);
      if (CheckEscAbort() || LinkState > 0) {
        // Marks the run as failed, which also keeps End from writing its closing commands.
        PendingErrorCode = 1;
        break;
      }
    }
    ClearProgressBar();
  }

  void End() {
    // After an error nothing more is sent, not even the way back to 0,0.
    if (PendingErrorCode > 0 || !m_) return;
    Out.Line("PU");
    // The text repeats the SpeedLimit of the model in kModels; a change there has to be made here
    // as well.
    Out.Line(model_ == 1 ? "VS200000" : "VS955000");
    Out.Line("PA0,0");
    Out.Line("EO3");
    Out.Line("EO4");
    if (model_ == 2) {
      Out.Line("EO13");
      Out.Line("EO14");
    }
    Out.Line("EC");
  }

 private:
  // The cast to int32_t is only defined for values in range, so a non-finite number becomes 0 and
  // large ones are held to a million.
  static int32_t Whole(float v) {
    if (!std::isfinite(v)) return 0;
    return int32_t(std::clamp(std::nearbyint(double(v)), -1e6, 1e6));
  }
  std::string N(double v) const { return RoundedIntText(v); }
  std::string C(double mm) const { return RoundedIntText(mm / m_->Step); }

  void WriteParameterSet(int32_t n) {
    // n must lie in 1 to 16; SelectSet clamps it before calling.
    const TLaserParamRec& p = s_.LaserSets[n - 1];
    // The speed is converted to steps per second and capped for the model. A setting of 1.0 at
    // step 0.005 gives 200000, just the limit; at step 0.001047 it gives about 955110 and is cut
    // to 955000.
    Out.Line("VL" + N(std::min(double(p.SpeedVL) / m_->Step * 1000, m_->SpeedLimit)));
    Out.Line("VS" + N(std::min(double(p.SpeedVS) / m_->Step * 1000, m_->SpeedLimit)));
    Out.Line(model_ == 1 ? "AX9" : "AX3");
    Out.Line(model_ == 1 ? "AY4" : "AY3");
    Out.Line("AV" + std::to_string(p.AV));
    Out.Line("AC" + std::to_string(p.AC));
    // This value and LC, LP and TC go out in hundredths, so 45 is written as "CA4500".
    Out.Line("CA" + N(double(p.CA) * 100));
    Out.Line(p.CM ? "CM" : "CO");
    Out.Line("LC" + N(double(p.LC) * 100));
    Out.Line("LF" + std::to_string(p.LF));
    Out.Line("LP" + N(double(p.LP) * 100));
    Out.Line("TA" + std::to_string(p.TA));
    Out.Line("TB" + std::to_string(p.TB));
    Out.Line("TC" + N(double(p.TC) * 100));
    Out.Line(p.ED3 ? "ED3" : "EO3");
    Out.Line(p.ED4 ? "ED4" : "EO4");
    // The second model alone gets these two switches, although the dialog offers them for both.
    if (model_ == 2) {
      Out.Line(p.ED13 ? "ED13" : "EO13");
      Out.Line(p.ED14 ? "ED14" : "EO14");
    }
  }

  // Numbers beyond the sixteen sets fall to the nearest one, so layer 20 uses set 16. An unchanged
  // set writes nothing.
  void SelectSet(int32_t n) {
    n = std::clamp(n, 1, 16);
    if (n == set_) return;
    if (m_) WriteParameterSet(n);
    set_ = n;
  }

  void WriteMove(uint8_t op, float x, float y) {
    if (!m_) return;
    const double step = m_->Step;
    // A repeat of the same kind of move within one step on both axes is dropped. A change between
    // draw and move still goes through, since it has to switch the pen.
    if (op == prevOp_ && std::fabs(x - prevX_) <= step && std::fabs(y - prevY_) <= step) return;
    const double ux = std::nearbyint(double(x) / step), uy = std::nearbyint(double(y) / step);
    if (op == kOpDraw) {
      if (prevOp_ == 0 || prevOp_ == kOpMove || prevOp_ == kOpMove3D) Out.Line("PD");
    } else {
      if (prevOp_ == kOpDraw || prevOp_ == kOpDraw3D) Out.Line("PU");
    }
    Out.Line("PA" + N(ux) + "," + N(uy));
    prevOp_ = op;
    // The position is kept as rounded to whole steps, where the head really stands, so rounding
    // errors do not add up. At step 0.005 an X of 10.003 becomes 2001 steps and is remembered as
    // 10.005.
    prevX_ = float(ux * step);
    prevY_ = float(uy * step);
  }

  void WriteArc() {
    if (m_) {
      const double step = m_->Step;
      if (prevOp_ == kOpMove) Out.Line("PD");
      const double cx = std::nearbyint(double(arc_.X) / step), cy = std::nearbyint(double(arc_.Y) / step);
      // The sweep is stored in radians and sent in hundredths of a degree: a quarter turn becomes
      // 9000.
      const double a = std::nearbyint(double(arc_.Z) * 180 / kPi * 100);
      Out.Line("AA" + N(cx) + "," + N(cy) + "," + N(a));
      const float mx = float(cx * step), my = float(cy * step);
      // The radius and end point come from the rounded centre, the rounded angle and the last
      // written position, the same values the machine works with. Using the unrounded arc here
      // would hide the gap that the next WriteMove has to close.
      const float radius = float(std::hypot(double(prevX_) - mx, double(prevY_) - my));
      const float a0 = PointAngleOnCircle(prevX_, prevY_, mx, radius, my);
      float ex = 0, ey = 0;
      ArcEndPoint(prevX_, prevY_, radius, a0, float(a / 100 * kPi / 180), ex, ey);
      prevOp_ = kOpDraw;
      prevX_ = ex;
      prevY_ = ey;
    }
    // Cleared even without a model, otherwise the next draw would be taken for an arc again.
    arc_ = TElementRec{};
  }

  const TLaserModel* m_;
  int16_t model_;
  const TPlotterSettingsRec& s_;
  int32_t set_ = -1;
  uint8_t prevOp_ = 0;
  float prevX_ = 0, prevY_ = 0;
  TElementRec arc_{};
};

}  // namespace

// Null is the sign of an unknown model; OutputLaserJob and LaserRun test for it before using model
// data.
const TLaserModel* LaserModelData(int16_t model) {
  return model == 1 || model == 2 ? &kModels[model - 1] : nullptr;
}

std::string LaserModelName(int16_t model) {
  const TLaserModel* m = LaserModelData(model);
  return m ? m->Name : GetText(kTextUnknown, -39);
}

// Moves the job from drawing to laser coordinates, where Y runs the other way. The model must be 1
// or 2. On false the placed file holds an incomplete result and must not be sent; PendingErrorCode
// is then 1.
bool PlaceLaserJob(const std::string& jobFile, int16_t model, const TPlotterSettingsRec& s) {
  const TLaserModel* m = LaserModelData(model);
  // The left edge of the work area lands on the fixture's X and its top edge on the fixture's Y.
  // With fixture 5, Min.X -100 and Max.Y 200, the offsets are 105 and 205, so the point (-100,
  // 200) goes to (5, 5).
  const float offsetX = s.LaserFixtureX - WorkArea.Min.X;
  const float offsetY = s.LaserFixtureY + WorkArea.Max.Y;
  std::vector<TElementRec> records = LoadRecords(jobFile);
  bool inside = true;
  for (TElementRec& r : records) {
    if (r.Op != kOpDraw && r.Op != kOpMove && r.Op != kOpDraw3D && r.Op != kOpMove3D) continue;
    r.X = r.X + offsetX;
    r.Y = offsetY - r.Y;
    // The edges themselves still count as inside: on the first model X 610 passes and 610.5 does
    // not. The first point outside ends the check, so there is one warning per job.
    if (r.X < 0 || r.X > m->FieldWidth || r.Y < 0 || r.Y > m->FieldHeight) {
      ShowWarning(GetText(2955, -11) + " " + GetText(1170, -39));
      PendingErrorCode = 1;
      inside = false;
      break;
    }
  }
  SaveRecords(kPlacedLaserFile, records);
  return inside;
}

void OutputLaserJob(const std::string& machiningFile, const std::string& outputFile, int16_t model) {
  LinkState = kLinkReady;
  PendingErrorCode = 0;
  TPlotterSettingsRec s;
  ReadPlotterSettings(s);
  if (s.LaserModel != model) {
    // Stored before the separator and step are set further down, so those two values apply to this
    // job alone.
    s.LaserModel = model;
    WritePlotterSettings(s);
  }
  std::string job = machiningFile;
  if (LaserModelData(model)) {
    if (PlaceLaserJob(job, model, s)) {
      job = kPlacedLaserFile;
      float tolerance = 0;
      uint8_t s0[31] = {};
      ReadSection(0, s0, sizeof s0);
      std::memcpy(&tolerance, s0 + 27, sizeof tolerance);
      if (tolerance > 0) {
        NormaliseAndFitArcs(job, kFittedFile, kFitFormCentres, float(2 * kPi), tolerance, 10000);
        job = kFittedFile;
      }
    }
    // Stops before a file name is asked for or the port is opened.
    if (PendingErrorCode != 0) return;
    s.Separator = ',';
    s.Step = float(LaserModelData(model)->Step);
  }
  // File output needs mode 'J'; with any other letter the job goes to the port.
  const bool fileMode = s.OutputMode == 'J';
  std::string name = outputFile;
  if (fileMode && name.empty()) {
    name = ChooseExchangeFile(kLastExportFolderSection, "." + PlotterExtension(s), kFileModeSave);
    if (name.empty()) return;
  }
  LaserRun run(model, s);
  if (fileMode) {
    if (!run.Out.OpenFile(name)) return;
  } else {
    OpenPlotterPort(s);
    run.Out.UseSerial();
    Delay(80);
    if (LinkReady()) Delay(200);
    else PendingErrorCode = 1;
  }
  run.Init();
  if (PendingErrorCode == 0) run.Moves(job);
  run.End();
  if (fileMode) {
    run.Out.Close();
  } else {
    // The end of the job must leave the port before the close purges it.
    DrainComPort(kDrainLimitMs);
    ReapplyComState();
    CloseComPort();
    if (LinkState > 0) ShowWarning(GetText(kTextLinkFailed, -39));
  }
}

void LaserMenu(const std::string& machiningFile) {
  ShowLaserStatus("");
  for (;;) {
    TMenuRec menu;
    InitMenuAtPointer(menu, 3271);
    menu.Items[1] = "Trotec Speedy";
    menu.Icons[1] = "_TROTECLASER";
    menu.Items[2] = "Trotec Professional";
    menu.Icons[2] = "_TROTECLASER";
    menu.Items[3] = GetText(3250, -39);
    menu.Icons[3] = "Parameter";
    menu.Items[4] = GetText(3269, -39);
    menu.Icons[4] = "Schnittstelle";
    menu.Items[5] = GetText(3270, -39);
    menu.Icons[5] = "Spannmittel";
    menu.Selected = 1;
    RunMenu(menu);
    switch (menu.Selected) {
      case 1:
      // Rows 1 and 2 double as the model numbers of kModels, so their order must not change. An
      // output ends the menu, while the settings rows return to it.
      case 2: OutputLaserJob(machiningFile, "", menu.Selected); return;
      case 3: EditLaserParameters(); break;
      case 4: EditLaserPort(); break;
      case 5: EditLaserFixtureOffset(); break;
      default: return;
    }
  }
}

void OutputLaserLastModel(const std::string& machiningFile) {
  TPlotterSettingsRec s;
  ReadPlotterSettings(s);
  // A number outside -1 to 100 means that no model is remembered, so the menu asks for one.
  if (s.LaserModel < -1 || s.LaserModel > 100) {
    LaserMenu(machiningFile);
    return;
  }
  ShowLaserStatus(LaserModelName(s.LaserModel));
  OutputLaserJob(machiningFile, "", s.LaserModel);
}

namespace {

// The dialog leaves its outcome in the last record of the array. Both conditions must hold before
// values are taken over.
bool Confirmed(const TFieldDescArray& f) {
  const TFieldDescRec& end = f[kFieldRecordCount - 1];
  return end.Decimals != 3 && end.Width == 1;
}

// Without decimals the field becomes an integer field. Width is set to 8 for all of them, so a
// caller that wants another width has to change it afterwards.
void Number(TFieldDescRec& d, int16_t text, float value, float min, float max, uint8_t decimals) {
  d.Label = GetText(text, -39);
  d.Kind = decimals > 0 ? 'R' : 'I';
  d.Value = value;
  d.Min = min;
  d.Max = max;
  d.Width = 8;
  d.Decimals = decimals;
}

void YesNo(TFieldDescRec& d, int16_t text, uint8_t value) {
  d.Label = GetText(text, -39);
  d.Kind = 'B';
  d.Width = 5;
  d.Max = 1;
  d.Value = value ? 1.0f : 0.0f;
}

}  // namespace

void EditLaserParameters() {
  TPlotterSettingsRec s;
  ReadPlotterSettings(s);
  TFieldDescArray f;
  // The stored number is clamped first, so the dialog starts on an existing set even if the
  // settings hold 0 or 20.
  Number(f[0], 3251, float(std::clamp<int16_t>(int16_t(s.LaserSetEdited), 1, 16)), 1, 16, 0);
  f[0].Width = 2;
  RunFieldDialogPlain(GetText(3250, -39), f, 1);
  if (f[kFieldRecordCount - 1].Decimals == 3) return;
  const int16_t n = int16_t(std::clamp(std::nearbyint(f[0].Value), 1.0f, 16.0f));
  // The chosen number is saved by the write below even when the second dialog is cancelled,
  // because that one then leaves s unchanged.
  s.LaserSetEdited = n;
  EditLaserParameterSet(s, n);
  WritePlotterSettings(s);
}

void EditLaserParameterSet(TPlotterSettingsRec& s, int16_t n) {
  // p refers into s, so the assignments after the dialog change the record that is written at the
  // end.
  TLaserParamRec& p = s.LaserSets[std::clamp<int16_t>(n, 1, 16) - 1];
  TFieldDescArray f;
  // The positions in f are used again when the values are read back, so a new field has to be
  // added in both places.
  Number(f[0], 3253, p.SpeedVL, 0.001f, 1.0f, 3);
  Number(f[1], 3254, p.SpeedVS, 0.001f, 1.0f, 3);
  Number(f[2], 3255, p.AV, 1, 9, 0);
  Number(f[3], 3256, p.AC, 1, 9, 0);
  Number(f[4], 3257, p.CA, 0, 45, 2);
  YesNo(f[5], 3258, p.CM);
  Number(f[6], 3259, p.LC, 0, 100, 2);
  Number(f[7], 3260, p.LF, 1, 10000, 0);
  Number(f[8], 3261, p.LP, 0, 100, 2);
  Number(f[9], 3262, p.TA, 1, 1000, 0);
  Number(f[10], 3263, p.TB, 1000, 10000, 0);
  Number(f[11], 3264, p.TC, 0, 10, 2);
  YesNo(f[12], 3265, p.ED3);
  YesNo(f[13], 3266, p.ED4);
  YesNo(f[14], 3267, p.ED13);
  YesNo(f[15], 3268, p.ED14);
  const std::string station = " [" + GetText(kTextStation, -39) + " = " + std::to_string(n) + "]";
  RunFieldDialogPlain(GetText(3252, -39) + station, f, 16);
  // Nothing has been written to p so far, so leaving here keeps the old set complete.
  if (!Confirmed(f)) return;
  auto whole = [&](int i) { return int16_t(std::nearbyint(f[size_t(i)].Value)); };
  auto yes = [&](int i) { return uint8_t(f[size_t(i)].Value > 0.5f ? 1 : 0); };
  p.SpeedVL = f[0].Value;
  p.SpeedVS = f[1].Value;
  p.AV = whole(2);
  p.AC = whole(3);
  p.CA = f[4].Value;
  p.CM = yes(5);
  p.LC = f[6].Value;
  p.LF = whole(7);
  p.LP = f[8].Value;
  p.TA = whole(9);
  p.TB = whole(10);
  p.TC = f[11].Value;
  p.ED3 = yes(12);
  p.ED4 = yes(13);
  p.ED13 = yes(14);
  p.ED14 = yes(15);
  WritePlotterSettings(s);
}

// Edits the same port and output fields that the HP-GL output reads, so a change here applies to
// both kinds of machine.
void EditLaserPort() {
  TPlotterSettingsRec s;
  ReadPlotterSettings(s);
  TFieldDescArray f;
  YesNo(f[0], 1814, s.OutputMode == 'J');
  f[1].Label = GetText(1112, -39);
  f[1].Kind = 'T';
  f[1].Text = PlotterExtension(s);
  f[1].Width = 3;
  Number(f[2], 143, s.Port, 1, 4, 0);
  Number(f[3], 886, float(s.Baud), 1200, 38400, 0);
  f[4].Label = GetText(887, -39);
  f[4].Kind = 'T';
  f[4].Text = std::string(1, s.Parity);
  f[4].Width = 1;
  Number(f[5], 888, s.StopBits, 1, 2, 0);
  Number(f[6], 889, s.DataBits, 7, 8, 0);
  Number(f[7], 890, s.Handshake, 1, 4, 0);
  // Number made this an integer field; kind 'A' shows the list instead, and the value stays the
  // entry's index, 1 to 4.
  f[7].Kind = 'A';
  NewChoiceList(f[7].List);
  f[7].List->Entries[1] = " RTS/CTS";
  f[7].List->Entries[2] = " DTR/DSR";
  f[7].List->Entries[3] = "XON/XOFF";
  f[7].List->Entries[4] = "      NO";
  RunFieldDialogPlain(GetText(3269, -39), f, 8);
  if (!Confirmed(f)) return;
  // 'N' is not 'J', which is all OutputLaserJob needs to choose the port.
  s.OutputMode = f[0].Value > 0.5f ? 'J' : 'N';
  std::string ext = f[1].Text;
  UpperCaseUmlauts(ext);
  StorePlotterExtension(s, ext);
  // Rounded and clamped before the narrowing cast, so the stored number stays in range whatever
  // the field returns.
  s.Port = uint8_t(std::clamp(std::nearbyint(f[2].Value), 1.0f, 4.0f));
  s.Baud = int32_t(std::clamp(std::nearbyint(f[3].Value), 1200.0f, 38400.0f));
  const char parity = f[4].Text.empty() ? ' ' : char(std::toupper(uint8_t(f[4].Text[0])));
  // Lower case is accepted, so "e" stores 'E'. An empty field or another letter keeps the old
  // parity.
  if (parity == 'E' || parity == 'N' || parity == 'O') s.Parity = parity;
  s.StopBits = uint8_t(std::clamp(std::nearbyint(f[5].Value), 1.0f, 2.0f));
  s.DataBits = uint8_t(std::clamp(std::nearbyint(f[6].Value), 7.0f, 8.0f));
  s.Handshake = uint8_t(std::clamp(std::nearbyint(f[7].Value), 1.0f, 4.0f));
  // The dialog has no field for this delay, so a value left by other settings is cleared.
  s.ByteDelay = 0;
  WritePlotterSettings(s);
}

// There is one offset for both models; PlaceLaserJob adds it to the position of each job.
void EditLaserFixtureOffset() {
  TPlotterSettingsRec s;
  ReadPlotterSettings(s);
  TFieldDescArray f;
  Number(f[0], 947, s.LaserFixtureX, -15, 10000, 3);
  Number(f[1], 948, s.LaserFixtureY, -15, 10000, 3);
  RunFieldDialogPlain(GetText(3270, -39), f, 2);
  if (!Confirmed(f)) return;
  s.LaserFixtureX = f[0].Value;
  s.LaserFixtureY = f[1].Value;
  WritePlotterSettings(s);
}

}  // namespace zarn
