/*
 * Builds the content tree that the server hands out: painted icons, promotion clips, banners, the
 * JSON documents that point to them, and test files with faulty contents. The generate function
 * drives it all, painting pixels in memory, encoding them and writing the bytes under the root. A
 * game's position in the fixed list ties the parts together, so files and documents agree only
 * while both use the same index. Helpers report failure as false with the reason in the caller's
 * error string, and the first failure ends the run with earlier files left on disk.
 */
#include "ContentTree.h"

#include <SDL.h>
#include <SDL_image.h>
#include <webp/encode.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "ClipRender.h"

namespace ds::content {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Order matters here: the index sets a game's icon colours, icon format and shark, and other code
// picks games by position. The more-games lists reach index 7, so at least eight entries are
// needed.
const std::vector<Game>& games() {
  static const std::vector<Game> list = {
      {"reefrunner", "Reef Runner"},   {"deepdiver", "Deep Diver"},       {"krakenquest", "Kraken Quest"},
      {"coralcastle", "Coral Castle"}, {"tidebreaker", "Tide Breaker"},   {"abyssangler", "Abyss Angler"},
      {"pearlhunter", "Pearl Hunter"}, {"orcaescape", "Orca Escape"},
  };
  return list;
}

std::vector<Game> videoGames() { return {games()[0], games()[2], games()[5]}; }

namespace {

// The result of making the parent folders is not looked at, because a missing folder shows up as a
// stream that failed to open, and that is what gets reported.
bool writeFile(const fs::path& path, const void* data, size_t size, std::string& error) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) error = "cannot write " + path.string();
  return static_cast<bool>(out);
}

bool writeText(const fs::path& path, const std::string& text, std::string& error) {
  return writeFile(path, text.data(), text.size(), error);
}

// An icon: a rounded tile in the game's own colour, a fin cutting a wave line.
std::vector<uint8_t> iconPixels(int index, int size) {
  const ds::tools::ClipLook look = ds::tools::lookFor(index);
  std::vector<uint8_t> px(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  const double hue = index * 0.7;
  // The phase shifts of 2 and 4 radians make the channels vary separately. Index 0 gives red 40 +
  // 60 * 0.5 = 70, with green and blue both near 177.
  const double r0 = 40 + 60 * (0.5 + 0.5 * std::sin(hue)), g0 = 120 + 60 * (0.5 + 0.5 * std::sin(hue + 2)),
               b0 = 170 + 60 * (0.5 + 0.5 * std::sin(hue + 4));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Sampling at pixel centres in 0..1 units keeps the drawing the same at any size.
      const double u = (x + 0.5) / size, v = (y + 0.5) / size;
      // Rounded corners: distance outside a square of side 0.76 centred, radius 0.12.
      const double qx = std::max(std::abs(u - 0.5) - 0.38, 0.0), qy = std::max(std::abs(v - 0.5) - 0.38, 0.0);
      // Negative inside the tile, positive outside. The straight edges lie at 0.38 + 0.12 = 0.5
      // from the centre, so the tile just fills the picture.
      const double outside = std::hypot(qx, qy) - 0.12;
      uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
      const double shade = 1.0 - 0.45 * v;
      double r = r0 * shade, g = g0 * shade, b = b0 * shade;
      const double wave = 0.66 + 0.03 * std::sin(u * 18 + index);
      if (v > wave) r *= 0.55, g *= 0.7, b *= 0.8;
      // Zero at the wave line, one at 0.36 above it. The fin's left edge moves right by 0.1 and
      // its right edge moves left by 0.24 over that height, so they meet at 0.28 / 0.34, about
      // 0.82, which is the tip.
      const double finH = (wave - v) / 0.36;  // a fin above the wave
      if (finH > 0 && finH < 1 && u > 0.38 + finH * 0.1 && u < 0.66 - finH * 0.24)
        r = look.shark[0], g = look.shark[1], b = look.shark[2];
      p[0] = static_cast<uint8_t>(std::clamp(r, 0.0, 255.0));
      p[1] = static_cast<uint8_t>(std::clamp(g, 0.0, 255.0));
      p[2] = static_cast<uint8_t>(std::clamp(b, 0.0, 255.0));
      // Multiplying by size turns the distance into pixels, giving an edge one pixel wide: half a
      // pixel inside is 255, on the edge 127, half a pixel outside 0.
      p[3] = static_cast<uint8_t>(std::clamp(255.0 * (0.5 - outside * size), 0.0, 255.0));
    }
  }
  return px;
}

// A picture in memory as PNG or JPEG bytes, through SDL_image.
bool encodeSdl(const std::vector<uint8_t>& px, int w, int h, bool jpeg, std::vector<uint8_t>& out, std::string& error) {
  // The surface borrows the pixels instead of copying them, so px must outlive it. On a
  // little-endian machine this format means bytes in the order R, G, B, A.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(px.data()), w, h, 32, w * 4,
                                                            SDL_PIXELFORMAT_ABGR8888);
  if (!surface) return (error = SDL_GetError(), false);
  // A memory stream cannot grow, so the buffer starts at twice the raw size plus 4096 bytes:
  // 135168 for a 128 x 128 icon.
  out.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 8 + 4096, 0);
  SDL_RWops* rw = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
  // The 0 tells the encoder to leave the stream open, since its position is read next as the
  // encoded length.
  const int rc = jpeg ? IMG_SaveJPG_RW(surface, rw, 0, 90) : IMG_SavePNG_RW(surface, rw, 0);
  const Sint64 size = SDL_RWtell(rw);
  SDL_RWclose(rw);
  SDL_FreeSurface(surface);
  if (rc != 0 || size <= 0) return (error = std::string("image encoder: ") + IMG_GetError(), false);
  out.resize(static_cast<size_t>(size));
  return true;
}

bool encodeWebp(const std::vector<uint8_t>& px, int w, int h, std::vector<uint8_t>& out, std::string& error) {
  uint8_t* data = nullptr;
  const size_t size = WebPEncodeRGBA(px.data(), w, h, w * 4, 85, &data);
  if (!size) return (error = "WebP encoder failed", false);
  // The encoder allocated this buffer itself, so it is copied out and then released with the
  // library's own WebPFree.
  out.assign(data, data + size);
  WebPFree(data);
  return true;
}

// A banner for the notification: a wide strip of sea with the game's fin.
std::vector<uint8_t> bannerPixels(int index, int w, int h) {
  ds::tools::ClipFormat clip;
  clip.width = w;
  clip.height = h;
  clip.frames = 8;
  clip.look = ds::tools::lookFor(index);
  std::vector<uint8_t> px;
  ds::tools::renderFrame(clip, 3, px);
  return px;
}

// Entry names are stored as given, which the faulty bundles rely on. The sources borrow the
// entries' bytes and libzip reads them only in zip_close, so the entries must stay alive and
// unchanged until then.
bool writeZip(const fs::path& path, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries,
              std::string& error) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  int rc = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &rc);
  if (!archive) return (error = "cannot create " + path.string(), false);
  for (const auto& [name, bytes] : entries) {
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
      // A source that was not added still belongs to the caller. The error text is copied before
      // zip_discard because it belongs to the archive.
      zip_source_free(source);
      error = std::string("zip entry ") + name + ": " + zip_strerror(archive);
      zip_discard(archive);
      return false;
    }
  }
  // The archive is written here, and a failed close leaves it open, so it still has to be
  // discarded.
  if (zip_close(archive) != 0) {
    error = std::string("zip: ") + zip_strerror(archive);
    zip_discard(archive);
    return false;
  }
  return true;
}

// Wraps each value as {"name": value}. Starting from an explicit array makes an empty input come
// out as [] and not null.
Json names(const std::vector<std::string>& values) {
  Json list = Json::array();
  for (const auto& v : values) list.push_back({{"name", v}});
  return list;
}

// Used both for the icon's file name and for its address in the more-games document, so the two
// match. Index 4 gives .jpg in both places.
const char* iconExtension(size_t index) {
  static const char* kinds[] = {".png", ".jpg", ".webp"};
  return kinds[index % 3];
}

}  // namespace

bool generate(const fs::path& root, const GenerateOptions& options, std::string& error) {
  const auto& list = games();
  // Icons, one per game, in the three formats the game decodes; the bundle holds them as PNG.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> bundle;
  for (size_t i = 0; i < list.size(); ++i) {
    std::vector<uint8_t> px = iconPixels(static_cast<int>(i), 128);
    // A new version of the catalogue comes with new icons: the first pixel's red holds the
    // version, so each version's icon bundle differs from every other's, byte for byte.
    if (options.version != 1) px[0] = static_cast<uint8_t>(options.version);
    std::vector<uint8_t> png, icon;
    // The PNG is made whatever the icon's own format, because the bundle needs it.
    if (!encodeSdl(px, 128, 128, false, png, error)) return false;
    const std::string ext = iconExtension(i);
    if (ext == ".png") {
      icon = png;
    } else if (ext == ".jpg") {
      if (!encodeSdl(px, 128, 128, true, icon, error)) return false;
    } else if (!encodeWebp(px, 128, 128, icon, error)) {
      return false;
    }
    // The leading slash is dropped because joining an absolute path to root would discard root.
    // The "+ 1" on the path constants below does the same.
    if (!writeFile(root / (std::string(kIconFolder).substr(1) + list[i].key + ext), icon.data(), icon.size(), error))
      return false;
    bundle.emplace_back(list[i].key + ".png", std::move(png));
  }
  if (!writeZip(root / (kBundlePath + 1), bundle, error)) return false;

  // The catalogue: every game, then the three promotion videos.
  std::vector<std::string> ids, titles, videoUrls, videoIds, videoTitles;
  for (const Game& g : list) ids.push_back(g.packageId()), titles.push_back(g.title);
  const std::vector<Game> promoted = videoGames();
  for (size_t v = 0; v < promoted.size(); ++v) {
    const Game& g = promoted[v];
    // The three video lists are filled in step, so one position in each describes the same game.
    videoUrls.push_back(options.base + kVideoFolder + g.key + ".mp4");
    videoIds.push_back(g.packageId());
    videoTitles.push_back(g.title);
    ds::tools::ClipFormat clip;
    clip.width = options.videoWidth;
    clip.height = options.videoHeight;
    clip.fps = options.videoFps;
    clip.frames = options.videoFrames;
    // The index in the full list is needed, not v: Kraken Quest is video 1 but game 2, and game
    // 2's look matches its icon.
    const auto at = std::find_if(list.begin(), list.end(), [&](const Game& x) { return x.key == g.key; });
    clip.look = ds::tools::lookFor(static_cast<int>(at - list.begin()));
    const fs::path video = root / (std::string(kVideoFolder).substr(1) + g.key + ".mp4");
    std::error_code ec;
    fs::create_directories(video.parent_path(), ec);
    if (!ds::tools::encodeClip(video, clip, error)) return false;
  }
  // PackagesURL carries package ids, while VideoURL carries real addresses.
  const Json catalogue = {{"Version", options.version},        {"PackagesURL", names(ids)},
                          {"PackagesNAME", names(titles)},     {"VideoURL", names(videoUrls)},
                          {"VideoPackageNAME", names(videoIds)}, {"VideoTITLE", names(videoTitles)}};
  if (!writeText(root / (kCataloguePath + 1), catalogue.dump(2) + "\n", error)) return false;

  // The more-games document: the exit list has the first six games, the game-over list the last
  // five (three games are on both).
  const auto entries = [&](size_t from, size_t to) {
    // The range excludes its end, so the calls below cover 0 to 5 and 3 to 7.
    Json out = Json::array();
    for (size_t i = from; i < to; ++i)
      out.push_back({{"app_name", list[i].title},
                     {"app_package", list[i].packageId()},
                     {"icon_url", options.base + kIconFolder + list[i].key + iconExtension(i)}});
    return out;
  };
  const Json moreGames = {{"game_quit_games", entries(0, 6)}, {"game_over_games", entries(3, 8)}};
  if (!writeText(root / (kMoreGamesPath + 1), moreGames.dump(2) + "\n", error)) return false;

  // A notification banner per package id, the game's own included.
  std::vector<std::string> bannerIds = ids;
  // The own package comes after the eight games, so its banner is drawn with index 8.
  bannerIds.push_back(options.ownPackageId);
  for (size_t i = 0; i < bannerIds.size(); ++i) {
    std::vector<uint8_t> webp;
    if (!encodeWebp(bannerPixels(static_cast<int>(i), 256, 128), 256, 128, webp, error)) return false;
    if (!writeFile(root / (std::string(kBannerFolder).substr(1) + bannerIds[i] + ".webp"), webp.data(), webp.size(),
                   error))
      return false;
  }

  if (!writeText(root / (kProbePath + 1), kProbePage, error)) return false;

  // The faulty bundles: one entry that inflates to 40 MB of zeros from a few kilobytes, and one
  // whose entry name climbs out of any folder it would be extracted to.
  const std::vector<uint8_t> zeros(40u << 20, 0);
  if (!writeZip(root / (kZipBombFile + 1), {{"reefrunner.png", zeros}}, error)) return false;
  // The second entry is an ordinary icon, so the bundle mixes a good name with the bad one.
  if (!writeZip(root / (kZipSlipFile + 1), {{"../x", bundle[0].second}, bundle[1]}, error)) return false;
  return writeHostileFiles(root, bundle[0].second, error);
}

bool writeHostileFiles(const fs::path& root, const std::vector<uint8_t>& picture, std::string& error) {
  // Bundles whose entries are named by an absolute path, or by a drive.
  if (!writeZip(root / (kZipAbsoluteFile + 1), {{"reefrunner.png", picture}, {"/tmp/deepscope-absolute.png", picture}},
                error) ||
      !writeZip(root / (kZipDriveFile + 1), {{"C:deepscope-drive.png", picture}}, error))
    return false;
  // Pictures of a few bytes whose headers claim 100000 x 100000 pixels.
  const auto be32 = [](std::vector<uint8_t>& b, uint32_t v) {
    // Most significant byte first, as PNG stores numbers: 100000 becomes 00 01 86 A0.
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
  };
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  be32(png, 100000);
  be32(png, 100000);
  // Five bytes complete the 13 of the header chunk after two four-byte sides, and four zeros fill
  // the checksum's place. No image data follows, so the file is 33 bytes.
  png.insert(png.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
  std::vector<uint8_t> webp = {'R', 'I', 'F', 'F', 22, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 10, 0, 0, 0, 0, 0, 0, 0};
  // This header stores each side minus one in three bytes, lowest first, once for width and once
  // for height.
  for (int i = 0; i < 2; ++i) webp.insert(webp.end(), {0x9F, 0x86, 0x01});  // 99999 + 1
  webp.resize(64, 0);
  // A document nested a hundred thousand arrays deep.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The brackets in the nested document balance, so only its depth is unusual.
  return writeFile(root / (kHugeClaimPng + 1), png.data(), png.size(), error) &&
         writeFile(root / (kHugeClaimWebp + 1), webp.data(), webp.size(), error) &&
         writeFile(root / (kDeepDocument + 1), deep.data(), deep.size(), error);
}

}  // namespace ds::content
