#include "foundation/sound_events.h"

#include <filesystem>
#include <system_error>

#include "foundation/folders.h"
#include "platform/audio.h"

namespace zarn {

uint8_t SoundMode = 1;
std::string LastSoundAlias;

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kSoundOff = 3;

struct SoundEvent {
  int16_t number;
  const char* file;
  const char* alias;
};

constexpr SoundEvent kEvents[] = {
    {10, "StartAuf.wav", "Mid10"},
    {20, "InfoSFT.wav", "Mid20"},
    {21, "InfoFanfare.wav", "Mid21"},
    {30, "EndeBYE.wav", "Mid30"},
};

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; };
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// How the entry `name` of `folder` is spelled on disk: the name itself when
// it exists, else the first (in name order) that differs only in case, since
// the shipped files were named on a system that ignores case. Empty when
// there is none.
std::string FindEntry(const fs::path& folder, const std::string& name, bool wantFolder) {
  auto fits = [wantFolder](const fs::path& p) {
    std::error_code ec;
    return wantFolder ? fs::is_directory(p, ec) : fs::is_regular_file(p, ec);
  };
  if (fits(folder / name)) return name;
  std::string found;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return {};
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string candidate = it->path().filename().string();
    if (!SameNameIgnoringCase(candidate, name) || !fits(it->path())) continue;
    if (found.empty() || candidate < found) found = candidate;
  }
  return found;
}

// The full path of a file of the sound folder, empty when it does not exist.
std::string SoundFilePath(const std::string& fileName) {
  if (fileName.empty() || fileName.find('\0') != std::string::npos) return {};
  const std::string folder = FindEntry(fs::path(ProgramFolder), "ZMedia", true);
  if (folder.empty()) return {};
  const std::string file = FindEntry(fs::path(ProgramFolder) / folder, fileName, false);
  if (file.empty()) return {};
  return ProgramFolder + folder + "/" + file;
}

}  // namespace

bool IsSoundOn() { return SoundMode != kSoundOff; }

bool PlayWaveFile(const std::string& fileName, const std::string& alias) {
  if (!IsSoundOn() || alias.empty()) return false;
  const std::string path = SoundFilePath(fileName);
  if (path.empty()) return false;
  LastSoundAlias = alias;
  // The path travels as data; the media-control wording exists only in the
  // sound trace. An alias already open keeps its first file and the play
  // replays it, so the open's result does not matter here.
  platform::SoundOpen(path, alias);
  platform::SoundPlay(alias);
  return true;
}

bool ReplayLastSound() {
  if (!IsSoundOn() || LastSoundAlias.empty()) return false;
  platform::SoundPlay(LastSoundAlias);
  return true;
}

bool StopSound() {
  if (!IsSoundOn() || LastSoundAlias.empty()) return false;
  platform::SoundStop(LastSoundAlias);
  return true;
}

bool PlaySoundEvent(int16_t event) {
  if (!IsSoundOn()) return false;
  if (event == 0) return ReplayLastSound();
  if (event == -1) return StopSound();
  for (const SoundEvent& entry : kEvents) {
    if (entry.number == event) return PlayWaveFile(entry.file, entry.alias);
  }
  return false;
}

}  // namespace zarn
