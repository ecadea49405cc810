// Makes the wave files of the program's sound folder: short tones for the
// start, the two attention signals and the end of the program.
//
//   zarn_make_sounds FOLDER
//
// Every file is a plain RIFF wave, 16-bit mono PCM at 22050 Hz, made of a
// few notes with soft edges, so the same build always writes the same bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;

struct Note {
  double hertz;    // 0 is a rest
  double seconds;
};

struct Sound {
  const char* file;
  std::vector<Note> notes;
};

// Rising for the start, falling for the end, one soft tone for a note to the
// user and a short rising figure for the fanfare.
const std::vector<Sound>& Sounds() {
  static const std::vector<Sound> sounds = {
      {"StartAuf.wav", {{523.25, 0.12}, {659.25, 0.12}, {783.99, 0.22}}},
      {"InfoSFT.wav", {{880.00, 0.16}}},
      {"InfoFanfare.wav", {{523.25, 0.09}, {0, 0.02}, {523.25, 0.09}, {783.99, 0.26}}},
      {"EndeBYE.wav", {{783.99, 0.12}, {659.25, 0.12}, {523.25, 0.24}}},
  };
  return sounds;
}

std::vector<int16_t> Samples(const std::vector<Note>& notes) {
  std::vector<int16_t> out;
  const double kTwoPi = 6.283185307179586;
  const int fade = kRate / 100;  // 10 ms in and out: no clicks between notes
  for (const Note& n : notes) {
    const int frames = int(std::lround(n.seconds * kRate));
    for (int i = 0; i < frames; ++i) {
      double gain = n.hertz > 0 ? 0.3 : 0.0;
      if (i < fade) gain *= double(i) / fade;
      if (frames - i < fade) gain *= double(frames - i) / fade;
      // A little of the octave makes the tone less thin than a pure sine.
      const double t = double(i) / kRate;
      const double v = std::sin(kTwoPi * n.hertz * t) + 0.25 * std::sin(2 * kTwoPi * n.hertz * t);
      out.push_back(int16_t(std::lround(v / 1.25 * gain * 32767.0)));
    }
  }
  return out;
}

void PutLe(std::string& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(char(uint8_t(v >> (8 * i))));
}

std::string WaveBytes(const std::vector<int16_t>& samples) {
  const uint32_t dataBytes = uint32_t(samples.size() * 2);
  std::string b = "RIFF";
  PutLe(b, 36 + dataBytes, 4);
  b += "WAVEfmt ";
  PutLe(b, 16, 4);          // format chunk size
  PutLe(b, 1, 2);           // PCM
  PutLe(b, 1, 2);           // mono
  PutLe(b, kRate, 4);       // frames a second
  PutLe(b, kRate * 2, 4);   // bytes a second
  PutLe(b, 2, 2);           // bytes a frame
  PutLe(b, 16, 2);          // bits a sample
  b += "data";
  PutLe(b, dataBytes, 4);
  for (int16_t s : samples) PutLe(b, uint16_t(s), 2);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zarn_make_sounds FOLDER\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path folder = argv[1];
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "zarn_make_sounds: cannot make %s: %s\n", argv[1], ec.message().c_str());
    return 1;
  }
  for (const Sound& s : Sounds()) {
    const std::string bytes = WaveBytes(Samples(s.notes));
    const fs::path target = folder / s.file;
    const fs::path temporary = folder / (std::string(s.file) + ".part");
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), std::streamsize(bytes.size()));
      if (!out.flush()) {
        std::fprintf(stderr, "zarn_make_sounds: cannot write %s\n", temporary.c_str());
        return 1;
      }
    }
    fs::rename(temporary, target, ec);
    if (ec) {
      std::fprintf(stderr, "zarn_make_sounds: cannot write %s: %s\n", target.c_str(),
                   ec.message().c_str());
      return 1;
    }
  }
  return 0;
}
