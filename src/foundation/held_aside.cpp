#include "foundation/held_aside.h"

#include <vector>

#include "foundation/element_file_utils.h"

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

size_t HeldAsideCount() { return Holds().size(); }
void ForgetHeldAside() { Holds().clear(); }

void PutBackHeldAside() {
  auto& holds = Holds();
  while (!holds.empty()) {
    const std::function<void()> putBack = std::move(holds.back().PutBack);
    holds.pop_back();
    if (putBack) putBack();
  }
}

}  // namespace zarn
