#include "foundation/held_aside.h"

#include <vector>

#include "foundation/element_file_utils.h"
#include "platform/files.h"

namespace zarn {

namespace {

struct THold {
  std::string Home;
  std::function<void()> PutBack;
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

}  // namespace

void HoldAside(const std::string& aside, const std::string& home) {
  HoldAside(home, [aside, home] {
    if (aside.empty())
      DeleteFileIfExists(home);
    else if (FileExists(aside))  // a move that never happened leaves home alone
      RenameWorkFile(aside, home);
  });
}

void HoldAside(const std::string& home, std::function<void()> putBack) {
  Holds().push_back({home, std::move(putBack)});
}

void ReleaseHeldAside(const std::string& home) {
  auto& holds = Holds();
  for (auto h = holds.rbegin(); h != holds.rend(); ++h)
    if (h->Home == home) {
      holds.erase(std::next(h).base());
      return;
    }
}

void HoldAsideWhileUnchanged(const std::string& aside, const std::string& home) {
  auto& holds = StandingHolds();
  std::erase_if(holds, [&home](const TStandingHold& h) { return h.Home == home; });
  TStandingHold h{aside, home, {}, {}};
  if (platform::GetFileStamp(aside, h.AsideStamp) && platform::GetFileStamp(home, h.HomeStamp))
    holds.push_back(std::move(h));
}

size_t StandingHoldCount() { return StandingHolds().size(); }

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
