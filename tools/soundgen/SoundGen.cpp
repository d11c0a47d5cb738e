// Synthesizes the game's sound effects into 16-bit mono WAV files, so that no recording is kept in
// the repository. Every sound is a few lines of arithmetic over noise and tones, seeded, so a build
// makes the same bytes every time.
//
//   ds_soundgen OUTPUT_FOLDER
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kTau = 2 * std::numbers::pi;

// A small deterministic noise source (xorshift), in [-1, 1].
struct Noise {
  uint32_t state = 0x9E3779B9u;
  double next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }
};

// A one-pole low-pass filter: `amount` near 0 keeps only the rumble, near 1 keeps everything.
struct LowPass {
  double amount;
  double y = 0;
  double operator()(double x) { return y += amount * (x - y); }
};

double envelope(double t, double attack, double length) {
  if (t < attack) return t / attack;
  return std::exp(-4.0 * (t - attack) / (length - attack));
}

using Voice = std::function<double(double t)>;

std::vector<double> render(double seconds, const Voice& voice) {
  std::vector<double> out(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < out.size(); ++i) out[i] = voice(static_cast<double>(i) / kRate);
  return out;
}

bool writeWav(const std::filesystem::path& path, const std::vector<double>& samples) {
  double peak = 1e-9;
  for (double s : samples) peak = std::max(peak, std::abs(s));
  const double gain = 0.85 / peak;
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&f](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&f](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const auto bytes = static_cast<uint32_t>(samples.size() * 2);
  f.write("RIFF", 4);
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  for (double s : samples) {
    const auto v = static_cast<int16_t>(std::lround(std::clamp(s * gain, -1.0, 1.0) * 32767));
    f.write(reinterpret_cast<const char*>(&v), 2);
  }
  return static_cast<bool>(f);
}

// A shark hit and going under: a wet thump, then a splash of filtered noise.
std::vector<double> kill() {
  Noise noise;
  LowPass splash{0.25};
  return render(0.9, [&](double t) {
    const double thump = std::sin(kTau * (90 - 50 * t) * t) * envelope(t, 0.005, 0.25);
    const double water = splash(noise.next()) * envelope(t, 0.03, 0.9) * 0.8;
    return thump + water;
  });
}

// A heavier death: a lower thump with a long churn of water.
std::vector<double> secondDeath() {
  Noise noise;
  LowPass churn{0.08};
  return render(1.4, [&](double t) {
    const double thump = std::sin(kTau * (60 - 25 * t) * t) * envelope(t, 0.01, 0.5);
    return thump + churn(noise.next()) * envelope(t, 0.1, 1.4) * 1.5;
  });
}

// A roar: a growling low tone, shaken by noise and a slow tremolo.
std::vector<double> roar() {
  Noise noise;
  LowPass rough{0.05};
  return render(1.6, [&](double t) {
    const double pitch = 70 + 25 * std::sin(kTau * 0.7 * t);
    const double growl = std::sin(kTau * pitch * t + 2.0 * rough(noise.next()));
    const double tremolo = 0.7 + 0.3 * std::sin(kTau * 11 * t);
    return growl * tremolo * envelope(t, 0.15, 1.6);
  });
}

// Game over: three falling tones.
std::vector<double> gameOver() {
  return render(1.8, [](double t) {
    const double notes[] = {392.0, 311.1, 233.1};
    const int n = std::min(2, static_cast<int>(t / 0.45));
    const double local = t - n * 0.45;
    const double f = notes[n];
    const double tone = std::sin(kTau * f * t) + 0.3 * std::sin(kTau * 2 * f * t);
    return tone * envelope(local, 0.01, n == 2 ? 0.9 : 0.45);
  });
}

// The player struck: a deep boom and two heartbeats.
std::vector<double> playerDeath() {
  Noise noise;
  LowPass boom{0.03};
  return render(2.0, [&](double t) {
    const double hit = boom(noise.next()) * 6 * envelope(t, 0.005, 0.8);
    double beats = 0;
    for (double at : {0.9, 1.15, 1.6, 1.85}) {
      const double local = t - at;
      if (local >= 0 && local < 0.2) beats += std::sin(kTau * 55 * local) * envelope(local, 0.005, 0.2);
    }
    return hit + beats;
  });
}

// A short tick for the controls.
std::vector<double> click() {
  return render(0.06, [](double t) { return std::sin(kTau * 1800 * t) * envelope(t, 0.001, 0.06); });
}

// The intro clip's shark breaking the water: a slap, then spray falling back in bright drops.
std::vector<double> splash() {
  Noise noise;
  LowPass body{0.35};
  LowPass hiss{0.7};
  return render(1.2, [&](double t) {
    const double slap = body(noise.next()) * envelope(t, 0.004, 0.35) * 1.4;
    const double spray = (hiss(noise.next()) - body.y) * envelope(t, 0.08, 1.2) * 0.6;
    // Nine drops a second, each a short falling blip.
    const double phase = std::fmod(t * 9.0, 1.0);
    const double drop = t > 0.2 ? std::sin(kTau * (1400 - 500 * phase) * phase / 9.0) * std::exp(-30 * phase) : 0.0;
    return slap + spray + 0.25 * drop * envelope(t, 0.2, 1.2);
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ds_soundgen OUTPUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  const std::pair<const char*, std::vector<double>> sounds[] = {
      {"kill.wav", kill()},           {"second_death.wav", secondDeath()}, {"roar.wav", roar()},
      {"game_over.wav", gameOver()},  {"player_death.wav", playerDeath()}, {"click.wav", click()},
      {"splash.wav", splash()},
  };
  for (const auto& [name, samples] : sounds) {
    if (!writeWav(out / name, samples)) {
      std::fprintf(stderr, "ds_soundgen: cannot write %s\n", (out / name).c_str());
      return 1;
    }
  }
  return 0;
}
