#include "foundation/held_aside.h"

#include <algorithm>
#include <vector>

#include "foundation/element_file_utils.h"
#include "platform/files.h"

namespace zarn {

namespace {

struct THold {
  THoldMark Serial;
  std::string Home;
  std::string Aside;  // empty for a put-back of its own
  std::function<void()> PutBack;
  bool ForSession = false;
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

void Push(const std::string& home, const std::string& aside, std::function<void()> putBack) {
  Holds().push_back({NextSerial()++, home, aside, std::move(putBack)});
}

template <typename Match>
void EraseLast(Match match) {
  auto& holds = Holds();
  for (auto h = holds.rbegin(); h != holds.rend(); ++h)
    if (match(*h)) {
      holds.erase(std::next(h).base());
      return;
    }
}

}  // namespace

void HoldAside(const std::string& aside, const std::string& home) {
  Push(home, aside, [aside, home] {
    if (aside.empty())
      DeleteFileIfExists(home);
    else if (FileExists(aside))  // a move that never happened leaves home alone
      RenameWorkFile(aside, home);
  });
}

void HoldAside(const std::string& home, std::function<void()> putBack) {
  Push(home, std::string(), std::move(putBack));
}

void HoldAside(const std::string& aside, const std::string& home, std::function<void()> putBack) {
  Push(home, aside, std::move(putBack));
}

void ReleaseHeldAside(const std::string& home) {
  EraseLast([&](const THold& h) { return h.Home == home; });
}

void ReleaseHeldAside(const std::string& aside, const std::string& home) {
  const auto& holds = Holds();
  for (auto h = holds.rbegin(); h != holds.rend(); ++h)
    if (h->Home == home && h->Aside == aside && !h->ForSession) {
      // The holds taken after it were taken inside the command that ends it.
      ReleaseHeldAsideDownTo(h->Serial);
      return;
    }
}

THoldMark HeldAsideMark() { return NextSerial(); }

void ReleaseHeldAsideDownTo(THoldMark mark) {
  auto& holds = Holds();
  holds.erase(std::remove_if(holds.begin(), holds.end(),
                             [&](const THold& h) { return h.Serial >= mark && !h.ForSession; }),
              holds.end());
}

void KeepHeldAsideForSession(const std::string& home) {
  auto& holds = Holds();
  for (auto h = holds.rbegin(); h != holds.rend(); ++h)
    if (h->Home == home) {
      h->ForSession = true;
      return;
    }
}

void KeepHeldAsideForSession(const std::string& aside, const std::string& home) {
  auto& holds = Holds();
  for (auto h = holds.rbegin(); h != holds.rend(); ++h)
    if (h->Home == home && h->Aside == aside) {
      h->ForSession = true;
      return;
    }
}

bool IsHeldAside(const std::string& aside, const std::string& home) {
  return std::any_of(Holds().begin(), Holds().end(),
                     [&](const THold& h) { return h.Home == home && h.Aside == aside; });
}

void HoldAsideWhileUnchanged(const std::string& aside, const std::string& home) {
  auto& holds = StandingHolds();
  std::erase_if(holds, [&home](const TStandingHold& h) { return h.Home == home; });
  TStandingHold h{aside, home, {}, {}};
  if (platform::GetFileStamp(aside, h.AsideStamp) && platform::GetFileStamp(home, h.HomeStamp))
    holds.push_back(std::move(h));
}

size_t StandingHoldCount() { return StandingHolds().size(); }

void ForgetHeldFrom(const std::string& aside) {
  auto& holds = Holds();
  holds.erase(std::remove_if(holds.begin(), holds.end(),
                             [&](const THold& h) { return h.Aside == aside; }),
              holds.end());
}

size_t HeldAsideCount() { return Holds().size(); }
void ForgetHeldAside() {
  Holds().clear();
  StandingHolds().clear();
}

void PutBackHeldAside() {
  auto& holds = Holds();
  while (!holds.empty()) {
    const std::function<void()> putBack = std::move(holds.back().PutBack);
    holds.pop_back();
    if (putBack) putBack();
  }
  auto& standing = StandingHolds();
  while (!standing.empty()) {
    const TStandingHold h = std::move(standing.back());
    standing.pop_back();
    platform::TFileStamp aside, home;
    if (platform::GetFileStamp(h.Aside, aside) && aside == h.AsideStamp &&
        platform::GetFileStamp(h.Home, home) && home == h.HomeStamp)
      RenameWorkFile(h.Aside, h.Home);
  }
}

}  // namespace zarn
