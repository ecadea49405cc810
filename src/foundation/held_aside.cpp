#include "foundation/held_aside.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/record_names.h"
#include "platform/files.h"

namespace zarn {

namespace {

struct THold {
  THoldMark Serial;
  THeldFiles Files;
  std::function<void()> Journal;  // the unrecorded put-back of a journalled change
  bool ForSession = false;
  // What the aside file holds once the file stands there (recorded holds).
  bool Stamped = false;
  platform::TFileStamp AsideStamp;
  // While a new file is renamed over the aside: its bytes, accepted too,
  // and the put-back's value for them.
  bool Replacing = false;
  platform::TFileStamp NextStamp;
  int32_t NextValue = 0;
  // Recorded by the last session and not put back by this start: it stays
  // recorded for a later start, and this session neither runs nor releases
  // it.
  bool Left = false;
};

std::vector<THold>& Holds() {
  static std::vector<THold> holds;
  return holds;
}

struct TStandingHold {
  std::string Aside, Home;
  platform::TFileStamp AsideStamp, HomeStamp;
};

std::vector<TStandingHold>& StandingHolds() {
  static std::vector<TStandingHold> holds;
  return holds;
}

THoldMark& NextSerial() {
  static THoldMark serial = 0;
  return serial;
}

std::array<TPutBackRoutine, 8>& Routines() {
  static std::array<TPutBackRoutine, 8> routines{};
  return routines;
}

// --- The record on disk -----------------------------------------------------

constexpr const char* kRecordTitle = "ZARN HOLDS 2";
// The first version, without a second accepted stamp, is read as well.
constexpr const char* kRecordTitleV1 = "ZARN HOLDS 1";

std::string RecordPath() { return WorkFolder + kHeldAsideRecordName; }


// The name a file of the working folder has in the record; empty when it
// lies elsewhere (such a hold stays in memory only).
bool RecordedName(const std::string& path, std::string& name) {
  name = path;
  if (!WorkFolder.empty() && name.compare(0, WorkFolder.size(), WorkFolder) == 0)
    name.erase(0, WorkFolder.size());
  if (name.size() > 2 && name[0] == '.' && name[1] == '/') name.erase(0, 2);
  return SafeRecordedName(name);
}

bool Recordable(const THold& h) {
  std::string name;
  return !h.Journal && RecordedName(h.Files.Home, name) && !name.empty() &&
         RecordedName(h.Files.Aside, name) && RecordedName(h.Files.Extra, name);
}

std::string Field(const std::string& path) {
  std::string name;
  RecordedName(path, name);
  return name;
}

// The record replaced whole; with nothing recordable left it goes. False
// when it could not be written.
bool WriteRecordOf(const std::vector<THold>& holds, const std::vector<TStandingHold>& standing) {
  std::ostringstream text;
  bool any = false;
  text << kRecordTitle << '\n';
  for (const THold& h : holds) {
    if (!Recordable(h)) continue;
    any = true;
    text << "H\t" << int(h.Files.Kind) << '\t' << h.Files.Value << '\t' << (h.Stamped ? 1 : 0)
         << '\t' << h.AsideStamp.Size << '\t' << h.AsideStamp.Digest << '\t'
         << Field(h.Files.Aside) << '\t' << Field(h.Files.Home) << '\t' << Field(h.Files.Extra);
    if (h.Replacing)
      text << '\t' << h.NextStamp.Size << '\t' << h.NextStamp.Digest << '\t' << h.NextValue;
    text << '\n';
  }
  for (const TStandingHold& h : standing) {
    std::string aside, home;
    if (!RecordedName(h.Aside, aside) || !RecordedName(h.Home, home)) continue;
    any = true;
    text << "S\t" << h.AsideStamp.Size << '\t' << h.AsideStamp.Digest << '\t' << h.HomeStamp.Size
         << '\t' << h.HomeStamp.Digest << '\t' << aside << '\t' << home << '\n';
  }
  if (!any) {
    if (FileExists(RecordPath())) DeleteFileIfExists(RecordPath());
    return !FileExists(RecordPath());
  }
  const std::string bytes = text.str();
  // Without room the hold stays in memory: a close still puts it back.
  return platform::WriteThroughTemporary(RecordPath(), [&bytes](const std::string& temporary) {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    return bool(out);
  });
}

bool WriteRecord() { return WriteRecordOf(Holds(), StandingHolds()); }

template <typename T>
bool ParseNumber(const std::string& text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    const size_t tab = line.find('\t', from);
    parts.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
    if (tab == std::string::npos) return parts;
    from = tab + 1;
  }
}

std::string InFolder(const std::string& name) { return name.empty() ? name : WorkFolder + name; }

// A hold line of the record (`version` 1 or 2); false for anything else.
bool ParseHold(const std::vector<std::string>& f, int version, THold& h) {
  int kind = 0, stamped = 0;
  h.Replacing = version >= 2 && f.size() == 12;
  if (h.Replacing && (!ParseNumber(f[9], h.NextStamp.Size) ||
                      !ParseNumber(f[10], h.NextStamp.Digest) || !ParseNumber(f[11], h.NextValue)))
    return false;
  if ((f.size() != 9 && !h.Replacing) || f[0] != "H" || !ParseNumber(f[1], kind) ||
      !ParseNumber(f[2], h.Files.Value) || !ParseNumber(f[3], stamped) ||
      !ParseNumber(f[4], h.AsideStamp.Size) || !ParseNumber(f[5], h.AsideStamp.Digest))
    return false;
  if (kind < int(TPutBack::Rename) || kind > int(TPutBack::LayerRelief)) return false;
  if (!SafeRecordedName(f[6]) || !SafeRecordedName(f[7]) || f[7].empty() ||
      !SafeRecordedName(f[8]))
    return false;
  h.Files.Kind = TPutBack(kind);
  h.Stamped = stamped != 0;
  h.Files.Aside = InFolder(f[6]);
  h.Files.Home = InFolder(f[7]);
  h.Files.Extra = InFolder(f[8]);
  return true;
}

bool ParseStanding(const std::vector<std::string>& f, TStandingHold& h) {
  if (f.size() != 7 || f[0] != "S" || !ParseNumber(f[1], h.AsideStamp.Size) ||
      !ParseNumber(f[2], h.AsideStamp.Digest) || !ParseNumber(f[3], h.HomeStamp.Size) ||
      !ParseNumber(f[4], h.HomeStamp.Digest) || !SafeRecordedName(f[5]) || f[5].empty() ||
      !SafeRecordedName(f[6]) || f[6].empty())
    return false;
  h.Aside = InFolder(f[5]);
  h.Home = InFolder(f[6]);
  return true;
}

// --- Holds in memory ----------------------------------------------------------

void Push(THold hold) {
  hold.Serial = NextSerial()++;
  const bool recorded = Recordable(hold);
  Holds().push_back(std::move(hold));
  if (recorded) WriteRecord();
}

bool StandingStillMatches(const TStandingHold& h) {
  platform::TFileStamp aside, home;
  return platform::GetFileStamp(h.Aside, aside) && aside == h.AsideStamp &&
         platform::GetFileStamp(h.Home, home) && home == h.HomeStamp;
}

// Runs one put-back; false when its file could not be moved (the hold then
// stays recorded).
bool RunPutBack(const THold& h, bool atStart) {
  if (h.Journal) {
    h.Journal();
    return true;
  }
  const THeldFiles& f = h.Files;
  if (f.Kind == TPutBack::Rename) {
    if (f.Aside.empty()) {
      DeleteFileIfExists(f.Home);
      return !FileExists(f.Home);
    }
    if (!FileExists(f.Aside)) return true;  // a move that never happened leaves home alone
    RenameWorkFile(f.Aside, f.Home);
    return !FileExists(f.Aside);
  }
  const TPutBackRoutine routine = Routines()[size_t(f.Kind)];
  return !routine || routine(f, atStart);
}

// The holds of `aside` a rename over it concerns.
template <typename F>
void ForEachRecordedHoldOf(const std::string& aside, F&& f) {
  for (THold& h : Holds())
    if (!h.Files.Aside.empty() && h.Files.Aside == aside && Recordable(h)) f(h);
}

// RenameWorkFile's watch: a rename over a held aside file (not the move of
// its home there) goes through RenameOverHeldAside's steps.
int32_t PendingValue = -1;
bool BeforeRenaming(const std::string& from, const std::string& to) {
  bool held = false;
  ForEachRecordedHoldOf(to, [&](const THold& h) { held = held || h.Files.Home != from; });
  if (!held) return true;
  platform::TFileStamp next;
  if (!platform::GetFileStamp(from, next)) return true;  // nothing to rename
  ForEachRecordedHoldOf(to, [&](THold& h) {
    if (h.Files.Home == from) return;
    h.Replacing = true;
    h.NextStamp = next;
    h.NextValue = PendingValue < 0 ? h.Files.Value : PendingValue;
  });
  if (WriteRecord()) return true;
  ForEachRecordedHoldOf(to, [](THold& h) { h.Replacing = false; });
  return false;
}

// Only the file that stands there now stays recorded.
void AfterRenaming(const std::string& from, const std::string& to) {
  bool any = false;
  const bool moved = !FileExists(from);
  ForEachRecordedHoldOf(to, [&](THold& h) {
    if (!h.Replacing) return;
    any = true;
    h.Replacing = false;
    if (!moved) return;
    h.Stamped = true;
    h.AsideStamp = h.NextStamp;
    h.Files.Value = h.NextValue;
  });
  if (any) (void)WriteRecord();
}

[[maybe_unused]] const bool kHeldAsideRenameWatch =
    (void(SetRenameWatch({BeforeRenaming, AfterRenaming})), true);

}  // namespace

TPutBackRoutine SetPutBackRoutine(TPutBack kind, TPutBackRoutine routine) {
  return std::exchange(Routines()[size_t(kind)], routine);
}

void HoldAside(const std::string& aside, const std::string& home) {
  HoldAside(THeldFiles{TPutBack::Rename, aside, home, {}, 0});
}

void HoldAside(const THeldFiles& held) {
  THold h{0, held};
  h.Stamped = !held.Aside.empty() && platform::GetFileStamp(held.Aside, h.AsideStamp);
  Push(std::move(h));
}

void HoldBeforeMoving(const THeldFiles& held) {
  THold h{0, held};
  h.Stamped = platform::GetFileStamp(held.Home, h.AsideStamp);
  Push(std::move(h));
}

void HoldBeforeRenaming(const std::string& from, const THeldFiles& held) {
  THold h{0, held};
  h.Stamped = platform::GetFileStamp(from, h.AsideStamp);
  Push(std::move(h));
}

void HoldAsideJournalled(const std::string& home, std::function<void()> putBack) {
  THold h{0, THeldFiles{TPutBack::Rename, {}, home, {}, 0}};
  h.Journal = std::move(putBack);
  Push(std::move(h));
}

void ReleaseHeldAside(const std::string& home) {
  auto& holds = Holds();
  for (auto h = holds.rbegin(); h != holds.rend(); ++h)
    if (h->Files.Home == home && !h->Left) {
      const bool recorded = Recordable(*h);
      holds.erase(std::next(h).base());
      if (recorded) WriteRecord();
      return;
    }
}

void ReleaseHeldAside(const std::string& aside, const std::string& home) {
  const auto& holds = Holds();
  for (auto h = holds.rbegin(); h != holds.rend(); ++h)
    if (h->Files.Home == home && h->Files.Aside == aside && !h->ForSession && !h->Left) {
      // The holds taken after it were taken inside the command that ends it.
      ReleaseHeldAsideDownTo(h->Serial);
      return;
    }
}

THoldMark HeldAsideMark() { return NextSerial(); }

void ReleaseHeldAsideDownTo(THoldMark mark) {
  auto& holds = Holds();
  bool recorded = false;
  holds.erase(std::remove_if(holds.begin(), holds.end(),
                             [&](const THold& h) {
                               const bool goes = h.Serial >= mark && !h.ForSession && !h.Left;
                               if (goes && Recordable(h)) recorded = true;
                               return goes;
                             }),
              holds.end());
  if (recorded) WriteRecord();
}

void KeepHeldAsideForSession(const std::string& home) {
  auto& holds = Holds();
  for (auto h = holds.rbegin(); h != holds.rend(); ++h)
    if (h->Files.Home == home) {
      h->ForSession = true;
      return;
    }
}

void KeepHeldAsideForSession(const std::string& aside, const std::string& home) {
  auto& holds = Holds();
  for (auto h = holds.rbegin(); h != holds.rend(); ++h)
    if (h->Files.Home == home && h->Files.Aside == aside) {
      h->ForSession = true;
      return;
    }
}

bool IsHeldAside(const std::string& aside, const std::string& home) {
  return std::any_of(Holds().begin(), Holds().end(), [&](const THold& h) {
    return h.Files.Home == home && h.Files.Aside == aside;
  });
}

void HoldAsideWhileUnchanged(const std::string& aside, const std::string& home) {
  auto& holds = StandingHolds();
  const size_t before = holds.size();
  std::erase_if(holds, [&home](const TStandingHold& h) { return h.Home == home; });
  TStandingHold h{aside, home, {}, {}};
  if (platform::GetFileStamp(aside, h.AsideStamp) && platform::GetFileStamp(home, h.HomeStamp))
    holds.push_back(std::move(h));
  if (before != 0 || !holds.empty()) WriteRecord();
}

size_t StandingHoldCount() { return StandingHolds().size(); }

void ForgetHeldFrom(const std::string& aside, THoldMark below) {
  auto& holds = Holds();
  bool recorded = false;
  holds.erase(std::remove_if(holds.begin(), holds.end(),
                             [&](const THold& h) {
                               const bool goes = h.Files.Aside == aside && h.Serial < below;
                               if (goes && Recordable(h)) recorded = true;
                               return goes;
                             }),
              holds.end());
  if (recorded) WriteRecord();
}

size_t HeldAsideCount() { return Holds().size(); }
void ForgetHeldAside() {
  const bool any = !Holds().empty() || !StandingHolds().empty();
  Holds().clear();
  StandingHolds().clear();
  if (any || FileExists(RecordPath())) WriteRecord();
}

bool RenameOverHeldAside(const std::string& beside, const std::string& aside, int32_t value) {
  PendingValue = value;
  RenameWorkFile(beside, aside);
  PendingValue = -1;
  return !FileExists(beside) && FileExists(aside);
}

bool PutBackHeldAside() {
  auto& holds = Holds();
  std::vector<THold> kept;
  while (!holds.empty()) {
    THold h = std::move(holds.back());
    holds.pop_back();
    // What the last session left for a later start is not this session's.
    if (h.Left || !RunPutBack(h, false)) kept.push_back(std::move(h));
    WriteRecord();
  }
  auto& standing = StandingHolds();
  while (!standing.empty()) {
    const TStandingHold h = std::move(standing.back());
    standing.pop_back();
    if (StandingStillMatches(h)) RenameWorkFile(h.Aside, h.Home);
    WriteRecord();
  }
  // What could not go back stays recorded for the next start.
  std::reverse(kept.begin(), kept.end());
  holds = std::move(kept);
  WriteRecord();
  return std::none_of(holds.begin(), holds.end(), [](const THold& h) { return Recordable(h); });
}

namespace {

// What the start does with a hold read from the record.
enum class TAtStart { PutBack, GiveBackWhole, Drop };

TAtStart JudgeAtStart(THold& h) {
  if (h.Files.Aside.empty() || !h.Stamped) return TAtStart::PutBack;
  platform::TFileStamp now;
  // Killed before the move: nothing stands aside.
  if (!platform::GetFileStamp(h.Files.Aside, now)) return TAtStart::Drop;
  // The newer file first: a join may leave the bytes the parking left.
  if (h.Replacing && now == h.NextStamp) {
    h.AsideStamp = h.NextStamp;
    h.Files.Value = h.NextValue;
    h.Replacing = false;
    return TAtStart::PutBack;
  }
  if (now == h.AsideStamp) {
    h.Replacing = false;
    return TAtStart::PutBack;
  }
  // Killed before the move, beside an older file of the aside's name.
  platform::TFileStamp home;
  if (platform::GetFileStamp(h.Files.Home, home) &&
      (home == h.AsideStamp || (h.Replacing && home == h.NextStamp)))
    return TAtStart::Drop;
  // A parked selection changed since its record is still the user's.
  return h.Files.Kind == TPutBack::ParkedSelection ? TAtStart::GiveBackWhole : TAtStart::Drop;
}

}  // namespace

TRecordedPutBacks PutBackRecordedHolds() {
  TRecordedPutBacks done;
  const std::string path = RecordPath();
  if (!FileExists(path)) return done;
  auto& holds = Holds();
  auto& standing = StandingHolds();
  {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // A record cut short or of another kind is read as far as it is whole.
    const int version = !std::getline(in, line)  ? 0
                        : line == kRecordTitle   ? 2
                        : line == kRecordTitleV1 ? 1
                                                 : 0;
    while (version > 0 && std::getline(in, line) && line.size() < 1024) {
      const std::vector<std::string> fields = SplitTabs(line);
      THold h{};
      TStandingHold s{};
      if (ParseHold(fields, version, h)) {
        h.Serial = NextSerial()++;
        h.Left = true;
        holds.push_back(std::move(h));
      } else if (ParseStanding(fields, s)) {
        standing.push_back(std::move(s));
      }
    }
  }
  // The holds stand in memory while their put-backs run, so that a
  // put-back that replaces its aside file re-records them; each one done
  // leaves the record, so that a start cut short in turn does not run it
  // twice.
  for (size_t i = holds.size(); i-- > 0;) {
    const TAtStart judged = JudgeAtStart(holds[i]);
    if (judged != TAtStart::Drop) {
      if (!RunPutBack(holds[i], true)) {
        ++done.Kept;
        continue;
      }
      ++done.Done;
      if (judged == TAtStart::GiveBackWhole) ++done.GivenWhole;
    }
    holds.erase(holds.begin() + std::ptrdiff_t(i));
    (void)WriteRecord();
  }
  while (!standing.empty()) {
    const TStandingHold h = std::move(standing.back());
    standing.pop_back();
    if (StandingStillMatches(h)) {
      RenameWorkFile(h.Aside, h.Home);
      ++done.Done;
    }
  }
  // What could not be put back stays recorded, and only that.
  (void)WriteRecord();
  return done;
}

}  // namespace zarn
