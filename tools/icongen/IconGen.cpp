// Renders the game's icon at the sizes a desktop asks for: a round window on the water, a shark's
// fin cutting across it, seen through a scope's cross hair. Drawn by coverage (16 x 16 samples a
// pixel), so the small sizes stay clean, and written as PNG files with no library at all.
//
//   ds_icongen OUTPUT-FOLDER SIZE...   writes OUTPUT-FOLDER/SIZExSIZE.png for each size
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Rgba {
  float r, g, b, a;
};

Rgba over(Rgba top, Rgba under) {
  const float a = top.a + under.a * (1 - top.a);
  if (a <= 0) return {0, 0, 0, 0};
  const auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

// Whether the fin covers (x, y): a curved triangle rising from the water line, in icon units
// (-1 .. 1, y up).
bool fin(float x, float y) {
  const float base = -0.28f;
  if (y < base || y > 0.44f) return false;
  const float t = (y - base) / 0.72f;                                       // 0 at the water, 1 at the tip
  const float front = -0.46f + 0.78f * std::pow(t, 1.7f);                   // the curved leading edge
  const float back = 0.24f - 0.14f * std::sin(3.14159f * t) + 0.08f * t;    // the hollow trailing edge
  return x >= front && x <= back;
}

// The colour of one point of the icon, in icon units.
Rgba sample(float x, float y) {
  const float r = std::sqrt(x * x + y * y);
  Rgba c{0, 0, 0, 0};
  if (r > 0.96f) return c;
  // The water: the fog's blue, darker toward the bottom.
  const float depth = (1 - y) / 2;
  c = {0.0f, (190.0f - 110.0f * depth) / 255.0f, (240.0f - 90.0f * depth) / 255.0f, 1.0f};
  // The surface light near the top.
  if (y > 0.55f) c = over({1, 1, 1, 0.25f * (y - 0.55f) / 0.41f}, c);
  if (y < -0.28f) c = over({0.02f, 0.2f, 0.35f, 0.45f}, c);  // below the water line
  if (fin(x, y)) c = over({0.27f, 0.33f, 0.42f, 1.0f}, c);  // slate, the target shark's back
  // The cross hair: thin black lines with a gap in the middle, and the scope's black rim.
  const float line = 0.028f;
  if ((std::fabs(x) < line && std::fabs(y) > 0.16f) || (std::fabs(y) < line && std::fabs(x) > 0.16f))
    c = over({0.02f, 0.02f, 0.03f, 0.9f}, c);
  if (std::fabs(r - 0.18f) < 0.02f) c = over({0.85f, 0.1f, 0.08f, 1.0f}, c);  // the aim ring, red
  if (r > 0.84f) c = over({0.05f, 0.05f, 0.07f, 1.0f}, c);
  if (r > 0.84f && r < 0.87f) c = over({0.98f, 0.55f, 0.15f, 1.0f}, c);        // the warm orange edge
  return c;
}

std::vector<uint8_t> render(int size) {
  constexpr int kSamples = 16;
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const float x = ((static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples) / static_cast<float>(size)) * 2 - 1;
          const float y = 1 - ((static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples) / static_cast<float>(size)) * 2;
          const Rgba c = sample(x, y);
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      const size_t i = (static_cast<size_t>(py) * static_cast<size_t>(size) + static_cast<size_t>(px)) * 4;
      const auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
      const float n = kSamples * kSamples;
      rgba[i + 0] = byte(a > 0 ? r / a : 0);
      rgba[i + 1] = byte(a > 0 ? g / a : 0);
      rgba[i + 2] = byte(a > 0 ? b / a : 0);
      rgba[i + 3] = byte(a / n);
    }
  return rgba;
}

// --- PNG, with the image data in stored (uncompressed) deflate blocks ----------------------------

uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  put32(png, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  put32(png, crc32(body.data(), body.size()));
}

std::vector<uint8_t> encodePng(int size, const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> raw;  // each row: filter 0, then its pixels
  const size_t row = static_cast<size_t>(size) * 4;
  for (int y = 0; y < size; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)),
               rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y + 1)));
  }
  std::vector<uint8_t> z{0x78, 0x01};
  for (size_t at = 0; at < raw.size() || raw.empty();) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    const bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n & 0xFF));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n & 0xFF));
    z.push_back(static_cast<uint8_t>((~n >> 8) & 0xFF));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
    if (last) break;
  }
  uint32_t s1 = 1, s2 = 0;
  for (uint8_t b : raw) {
    s1 = (s1 + b) % 65521;
    s2 = (s2 + s1) % 65521;
  }
  put32(z, (s2 << 16) | s1);

  std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put32(header, static_cast<uint32_t>(size));
  put32(header, static_cast<uint32_t>(size));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter choice, no interlace
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", {});
  return png;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: ds_icongen OUTPUT-FOLDER SIZE...\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 8 || size > 1024) {
      std::fprintf(stderr, "ds_icongen: %s is not a size from 8 to 1024\n", argv[i]);
      return 2;
    }
    const std::vector<uint8_t> png = encodePng(size, render(size));
    const std::filesystem::path path = dir / (std::to_string(size) + "x" + std::to_string(size) + ".png");
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out) {
      std::fprintf(stderr, "ds_icongen: cannot write %s\n", path.string().c_str());
      return 1;
    }
  }
  return 0;
}
