#include "platform/audio.h"

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

namespace zarn::platform {
namespace {

// A wave file as loaded, and the same samples in the device's format once
// it has been played (converted lazily so silent runs never touch the
// converter).
struct OpenSound {
  Uint8* wav = nullptr;  // owned, from SDL_LoadWAV
  Uint32 wavLength = 0;
  SDL_AudioSpec spec{};
  std::vector<Uint8> converted;
  bool convertedReady = false;
};

struct AudioState {
  std::vector<std::string> trace;
  std::map<std::string, OpenSound> sounds;
  bool silent = false;
  int beeps = 0;
  bool deviceTried = false;
  bool subsystemStarted = false;
  SDL_AudioDeviceID device = 0;
  SDL_AudioSpec deviceSpec{};
  std::string playing;  // the alias whose samples are queued
};

AudioState& State() {
  // Never destroyed: the wave buffers are freed by SoundCloseAll, and the
  // state must outlive any static destructor that still plays or closes.
  static AudioState* state = new AudioState();
  return *state;
}

// Opens the output device on first use. False (and play silently) when
// audio is switched off, SDL has no audio driver, or there is no device.
bool EnsureDevice() {
  AudioState& s = State();
  if (s.silent) return false;
  if (s.deviceTried) return s.device != 0;
  s.deviceTried = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  s.subsystemStarted = true;
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = nullptr;  // samples are queued
  // No allowed changes: SDL converts to the hardware itself, so the spec we
  // get back is exactly the one asked for.
  s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &s.deviceSpec, 0);
  if (s.device == 0) return false;
  SDL_PauseAudioDevice(s.device, 0);
  return true;
}

// Converts a loaded wave to the device format once; false when SDL cannot
// convert it (the sound then stays silent).
bool PrepareSamples(OpenSound& sound) {
  if (sound.convertedReady) return !sound.converted.empty();
  sound.convertedReady = true;
  const SDL_AudioSpec& dev = State().deviceSpec;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, sound.spec.format, sound.spec.channels, sound.spec.freq,
                        dev.format, dev.channels, dev.freq) < 0) {
    return false;
  }
  if (sound.wavLength == 0 || cvt.len_mult <= 0) return false;
  const size_t capacity = static_cast<size_t>(sound.wavLength) * static_cast<size_t>(cvt.len_mult);
  std::vector<Uint8> buffer(capacity);
  std::memcpy(buffer.data(), sound.wav, sound.wavLength);
  cvt.buf = buffer.data();
  cvt.len = static_cast<int>(sound.wavLength);
  if (SDL_ConvertAudio(&cvt) != 0 || cvt.len_cvt <= 0) return false;
  buffer.resize(static_cast<size_t>(cvt.len_cvt));
  sound.converted = std::move(buffer);
  return true;
}

// A short sine tone with soft edges, in the device format (16-bit samples).
std::vector<int16_t> MakeTone(int kind, const SDL_AudioSpec& spec) {
  const double frequency = kind == 0 ? 880.0 : 440.0;
  const double seconds = kind == 0 ? 0.12 : 0.2;
  const int channels = spec.channels > 0 ? spec.channels : 1;
  const int frames = static_cast<int>(spec.freq * seconds);
  const int fade = spec.freq / 200;  // 5 ms in and out, no clicks
  std::vector<int16_t> samples(static_cast<size_t>(frames) * static_cast<size_t>(channels));
  const double kTwoPi = 6.283185307179586;
  for (int i = 0; i < frames; ++i) {
    double gain = 0.25;
    if (fade > 0 && i < fade) gain *= static_cast<double>(i) / fade;
    if (fade > 0 && frames - i < fade) gain *= static_cast<double>(frames - i) / fade;
    const double value = std::sin(kTwoPi * frequency * i / spec.freq) * gain * 32767.0;
    for (int c = 0; c < channels; ++c) {
      samples[static_cast<size_t>(i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
          static_cast<int16_t>(value);
    }
  }
  return samples;
}

// Wave files the program plays are short signals; anything larger is not one.
constexpr std::streamoff kMaxWaveFileBytes = 64 * 1024 * 1024;

uint32_t ReadLe32(const std::vector<Uint8>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

void WriteLe32(std::vector<Uint8>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<Uint8>(v >> (8 * i));
}

// Reads a wave file and decodes it. Chunk sizes that claim more bytes than
// the file holds are cut to what is there first, so a lying header cannot
// make the decoder reserve gigabytes.
bool LoadWave(const std::string& path, OpenSound& sound) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size <= 0 || size > kMaxWaveFileBytes) return false;
  in.seekg(0, std::ios::beg);
  std::vector<Uint8> bytes(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
  if (bytes.size() >= 12) {
    const uint32_t riffAvailable = static_cast<uint32_t>(bytes.size() - 8);
    if (ReadLe32(bytes, 4) > riffAvailable) WriteLe32(bytes, 4, riffAvailable);
  }
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const size_t available = bytes.size() - (at + 8);
    uint32_t length = ReadLe32(bytes, at + 4);
    if (length > available) {
      length = static_cast<uint32_t>(available);
      WriteLe32(bytes, at + 4, length);
    }
    at += 8 + static_cast<size_t>(length) + (length & 1u);
  }
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (source == nullptr) return false;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // Decoding is plain memory work; it does not touch the audio device, so it
  // happens in silent runs too and the result stays honest.
  if (SDL_LoadWAV_RW(source, 1, &sound.spec, &buffer, &length) == nullptr) return false;
  sound.wav = buffer;
  sound.wavLength = length;
  return true;
}

// Keeps a line of the trace; with ZARN_SOUND_TRACE naming a file, the line
// is also appended there, so a test of a whole run sees what it played.
void Trace(const std::string& line) {
  State().trace.push_back(line);
  const char* file = std::getenv("ZARN_SOUND_TRACE");
  if (file == nullptr || *file == '\0') return;
  std::ofstream out(file, std::ios::app);
  out << line << '\n';
}

}  // namespace

std::vector<std::string>& SoundTrace() { return State().trace; }

bool SoundOpen(const std::string& path, const std::string& alias) {
  AudioState& s = State();
  Trace("open \"" + path + "\" alias " + alias);
  if (alias.empty() || s.sounds.count(alias) != 0) return false;
  // A NUL inside the path would make the C call open a different file.
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  OpenSound sound;
  if (!LoadWave(path, sound)) return false;
  s.sounds.emplace(alias, std::move(sound));
  return true;
}

bool SoundPlay(const std::string& alias) {
  AudioState& s = State();
  Trace("play " + alias + " from 0 notify");
  auto it = s.sounds.find(alias);
  if (it == s.sounds.end()) return false;
  if (!EnsureDevice()) return true;
  if (!PrepareSamples(it->second)) return true;
  // From the start: whatever is still queued gives way to this sound.
  SDL_ClearQueuedAudio(s.device);
  const std::vector<Uint8>& samples = it->second.converted;
  SDL_QueueAudio(s.device, samples.data(), static_cast<Uint32>(samples.size()));
  s.playing = alias;
  return true;
}

bool SoundStop(const std::string& alias) {
  AudioState& s = State();
  Trace("Stop " + alias);
  if (s.sounds.count(alias) == 0) return false;
  // Only the queued sound is cut; stopping another alias leaves it playing.
  if (!s.silent && s.device != 0 && s.playing == alias) {
    SDL_ClearQueuedAudio(s.device);
    s.playing.clear();
  }
  return true;
}

void SoundCloseAll() {
  AudioState& s = State();
  if (s.device != 0) {
    SDL_CloseAudioDevice(s.device);
    s.device = 0;
  }
  if (s.subsystemStarted) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.subsystemStarted = false;
  }
  s.deviceTried = false;
  s.playing.clear();
  for (auto& entry : s.sounds) SDL_FreeWAV(entry.second.wav);
  s.sounds.clear();
}

void Beep(int kind) {
  AudioState& s = State();
  ++s.beeps;
  if (!EnsureDevice()) return;
  const std::vector<int16_t> tone = MakeTone(kind, s.deviceSpec);
  SDL_QueueAudio(s.device, tone.data(), static_cast<Uint32>(tone.size() * sizeof(int16_t)));
}

int BeepCount() { return State().beeps; }

void SetAudioSilent(bool silent) { State().silent = silent; }

}  // namespace zarn::platform
