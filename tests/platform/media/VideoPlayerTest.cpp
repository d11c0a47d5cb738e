#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "ContentTree.h"
#include "platform/media/VideoPlayer.h"
#include "support/ContentServer.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

namespace ds {
namespace {

class VideoTest : public test::WorldTest {
 protected:
  VideoPlayer& player() {
    if (!player_) player_ = &world.createObject("video").add<VideoPlayer>();
    return *player_;
  }
  // Steps 1/30 s frames until `done` holds, giving the decoder real time to work between them;
  // false when it never does within `limit`.
  template <class F>
  bool stepUntil(F done, std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      world.step(1.0 / 30);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  std::string videoUrl(const test::ContentServer& server) {
    std::ifstream in(test::contentTree() / (content::kCataloguePath + 1));
    std::string first = nlohmann::json::parse(in)["VideoURL"][0]["name"];
    return server.base() + first.substr(std::string(content::kBaseToken).size());
  }
  VideoPlayer* player_ = nullptr;
};

TEST_F(VideoTest, BuiltInClipPreparesPlaysAndLoops) {
  VideoPlayer& p = player();
  p.playOnAwake = false;
  p.isLooping = true;
  p.clip = DS_DEFAULT_CLIP;
  p.setDirectAudioMute(0, true);
  p.audioOutputMode = VideoAudioOutputMode::None;
  EXPECT_FALSE(p.isPrepared());
  p.prepare();
  ASSERT_TRUE(stepUntil([&] { return p.isPrepared() || !p.error().empty(); })) << "never prepared";
  ASSERT_TRUE(p.isPrepared()) << p.error();
  ASSERT_TRUE(p.texture());
  EXPECT_EQ(p.texture()->width, 640);
  EXPECT_EQ(p.texture()->height, 360);
  const uint64_t firstRevision = p.texture()->revision;
  EXPECT_EQ(p.playbackTime(), 0);  // prepared, not playing: the first picture holds

  p.play();
  // The clip lasts two seconds; playing on past it goes around again.
  ASSERT_TRUE(stepUntil([&] { return p.playbackTime() > 2.5 && p.framesShown() > 62; })) << p.error();
  EXPECT_TRUE(p.error().empty()) << p.error();
  EXPECT_GT(p.texture()->revision, firstRevision);
  // The picture is the sea: blue over red at the centre, opaque; the frames are written bottom row
  // first for the card, so the bright surface is in the buffer's last rows.
  const auto& px = p.texture()->rgba;
  ASSERT_TRUE(p.texture()->bottomRowFirst);
  const auto at = [&](int x, int y) { return &px[(static_cast<size_t>(359 - y) * 640 + static_cast<size_t>(x)) * 4]; };
  EXPECT_GT(at(320, 180)[2], at(320, 180)[0]);
  EXPECT_EQ(at(320, 180)[3], 255);
  // Its pictures have no alpha of their own: every pixel is opaque, and the picture says so.
  EXPECT_TRUE(p.texture()->opaque);
  size_t clear = 0;
  for (size_t i = 3; i < px.size(); i += 4) clear += px[i] != 255 ? 1 : 0;
  EXPECT_EQ(clear, 0u);
  const auto brightness = [&](int y) { return at(320, y)[0] + at(320, y)[1] + at(320, y)[2]; };
  EXPECT_GT(brightness(5), brightness(354)) << "the surface shows at the top of the picture";
  EXPECT_TRUE(p.getDirectAudioMute(0));
}

TEST_F(VideoTest, StreamsFromTheServerLetterboxedToFit) {
  test::ContentServer server;
  VideoPlayer& p = player();
  p.source = VideoSource::Url;
  p.url = videoUrl(server);
  p.targetWidth = 640;
  p.targetHeight = 480;  // a 16:9 video in a 4:3 picture: bars above and below
  p.aspectRatio = VideoAspectRatio::FitInside;
  p.prepare();
  ASSERT_TRUE(stepUntil([&] { return p.isPrepared() || !p.error().empty(); }));
  ASSERT_TRUE(p.isPrepared()) << p.error();
  const auto& px = p.texture()->rgba;
  ASSERT_EQ(px.size(), 640u * 480 * 4);
  ASSERT_TRUE(p.texture()->bottomRowFirst);
  const auto at = [&](int x, int y) { return &px[(static_cast<size_t>(479 - y) * 640 + static_cast<size_t>(x)) * 4]; };
  for (int y : {0, 50, 429, 479}) {  // the bars: 60 rows each
    EXPECT_EQ(at(320, y)[0] + at(320, y)[1] + at(320, y)[2], 0) << "row " << y;
    EXPECT_EQ(at(320, y)[3], 255);
  }
  EXPECT_GT(at(320, 240)[2], 60);  // the water shows between them
}

// The bars round a letterboxed frame are opaque black whatever the picture's buffer held before
// (a buffer comes back from the card with the last frame in it); the frame's own place is left for
// the converter.
TEST(Letterbox, PaintsEveryPixelRoundTheFramesPlaceAndNoneInIt) {
  const struct {
    int x, y, w, h;
  } places[] = {
      {0, 1, 6, 2},   // bars above and below
      {1, 0, 3, 4},   // bars left and right
      {0, 0, 6, 4},   // the frame fills the picture: no bars
      {2, 1, 2, 1},   // bars all round
      {-1, -1, 9, 9}, // past the picture's edges: no bars
  };
  for (const auto& p : places) {
    std::vector<uint8_t> pixels(6 * 4 * 4, 77);
    paintLetterbox(pixels, 6, 4, p.x, p.y, p.w, p.h);
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 6; ++col) {
        const uint8_t* px = &pixels[(static_cast<size_t>(3 - row) * 6 + static_cast<size_t>(col)) * 4];  // bottom row first
        const bool inside = col >= p.x && col < p.x + p.w && row >= p.y && row < p.y + p.h;
        const std::vector<uint8_t> got(px, px + 4);
        const std::vector<uint8_t> want = inside ? std::vector<uint8_t>(4, 77) : std::vector<uint8_t>{0, 0, 0, 255};
        EXPECT_EQ(got, want)
            << "place " << p.x << "," << p.y << " " << p.w << "x" << p.h << ", pixel " << col << "," << row << " from the top";
      }
  }
}

// Addresses from the network never reach local files or other addresses.
TEST_F(VideoTest, RefusesLocalFilesPlaylistsAndPlainHttpElsewhere) {
  test::TempDir root;
  std::ofstream(root.path() / "playlist.m3u8") << "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nfile:///etc/passwd\n";
  // A playlist dressed as an MP4, and a concatenation script that names a local file.
  std::ofstream(root.path() / "promo.mp4") << "#EXTM3U\n#EXTINF:1,\nfile://" DS_DEFAULT_CLIP "\n";
  std::ofstream(root.path() / "list.mp4") << "ffconcat version 1.0\nfile " DS_DEFAULT_CLIP "\n";
  test::ContentServer server({}, root.path());
  const std::pair<std::string, const char*> cases[] = {
      {"file://" DS_DEFAULT_CLIP, "video address refused"},
      {DS_DEFAULT_CLIP, "video address refused"},
      {"http://content.deepscope.example/v.mp4", "video address refused"},
      {server.url("/playlist.m3u8"), "cannot open the video"},
      {server.url("/promo.mp4"), "cannot open the video"},
      {server.url("/list.mp4"), "cannot open the video"},
  };
  for (const auto& [url, errorHas] : cases) {
    SCOPED_TRACE(url);
    VideoPlayer& p = world.createObject("video").add<VideoPlayer>();
    p.source = VideoSource::Url;
    p.url = url;
    p.prepare();
    ASSERT_TRUE(stepUntil([&] { return p.isPrepared() || !p.error().empty(); }));
    EXPECT_FALSE(p.isPrepared());
    EXPECT_FALSE(p.texture());
    EXPECT_NE(p.error().find(errorHas), std::string::npos) << p.error();
  }
}

// A source that never answers leaves the player unprepared; frames go on, and tearing the player
// down does not wait for the network.
TEST_F(VideoTest, SourceThatNeverPreparesLeavesThePlayerUnprepared) {
  test::ContentServer server({"--fault", "stall", "--stall-seconds", "30"});
  VideoPlayer& p = player();
  p.source = VideoSource::Url;
  p.url = videoUrl(server);
  p.play();
  for (int i = 0; i < 30; ++i) world.step(1.0 / 30);
  EXPECT_FALSE(p.isPrepared());
  EXPECT_TRUE(p.isPlaying());
  EXPECT_FALSE(p.texture());
  const auto before = std::chrono::steady_clock::now();
  world.destroy(p.object());
  world.step(1.0 / 30);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
}

std::vector<uint8_t> fileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> textBytes(std::string_view text) { return {text.begin(), text.end()}; }

// A stream held in memory opens by the streamed address's rules: a promotion video gives its
// pictures; a cut header, a playlist or a script naming a local file gives a reason and no picture.
TEST(VideoBytes, OpensTheGamesStreamsAndRefusesTheRest) {
  const std::vector<uint8_t> video =
      fileBytes(test::contentTree() / (std::string(content::kVideoFolder) + content::videoGames()[0].key + ".mp4").substr(1));
  ASSERT_GT(video.size(), 1000u);
  const VideoBytesResult whole = decodeVideoBytes(video, 3);
  EXPECT_EQ(whole.error, "");
  EXPECT_EQ(whole.frames, 3);

  const std::pair<std::vector<uint8_t>, const char*> refused[] = {
      {{}, "no video bytes"},
      {std::vector<uint8_t>(video.begin(), video.begin() + 40), "video"},
      {textBytes("#EXTM3U\n#EXTINF:1,\nfile://" DS_DEFAULT_CLIP "\n"), "cannot open the video"},
      {textBytes("ffconcat version 1.0\nfile " DS_DEFAULT_CLIP "\n"), "cannot open the video"},
      {std::vector<uint8_t>(4096, 0xAB), "cannot open the video"},
  };
  for (const auto& [bytes, errorHas] : refused) {
    SCOPED_TRACE(std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(bytes.size(), 24))));
    const VideoBytesResult r = decodeVideoBytes(bytes, 1);
    EXPECT_EQ(r.frames, 0);
    EXPECT_NE(r.error.find(errorHas), std::string::npos) << r.error;
  }
}

// Frames converted at any size, whatever their width in the converter's steps, fill their place
// inside the picture and leave its bars black: the converter writes nothing outside the picture
// (which a build with the address sanitizer checks byte for byte).
TEST(VideoBytes, FramesOfAnyWidthLandInsideThePictureBetweenTheirBars) {
  const std::vector<uint8_t> video =
      fileBytes(test::contentTree() / (std::string(content::kVideoFolder) + content::videoGames()[0].key + ".mp4").substr(1));
  const struct {
    int width, height;
    int barsX, barsY;  // each side, for the test tree's 16:9 videos
  } sizes[] = {{478, 268, 1, 0}, {302, 170, 0, 0}, {100, 300, 0, 121}, {448, 300, 0, 24}, {500, 252, 26, 0}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    const VideoBytesResult r = decodeVideoBytes(video, 1, s.width, s.height);
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.lastPicture.size(), static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 4);
    const auto at = [&](int x, int yFromTop) {
      return &r.lastPicture[(static_cast<size_t>(s.height - 1 - yFromTop) * static_cast<size_t>(s.width) + static_cast<size_t>(x)) * 4];
    };
    const auto bar = [&](int x, int y) { return at(x, y)[0] == 0 && at(x, y)[1] == 0 && at(x, y)[2] == 0 && at(x, y)[3] == 255; };
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) {
        const bool inBars = x < s.barsX || x >= s.width - s.barsX || y < s.barsY || y >= s.height - s.barsY;
        if (inBars) ASSERT_TRUE(bar(x, y)) << "bar pixel " << x << "," << y;
        else ASSERT_EQ(at(x, y)[3], 255) << "frame pixel " << x << "," << y;
      }
    // Every pixel of the frame's place was written (a fresh picture starts clear), and its first
    // and last columns show the video's water, not black.
    const int midY = s.height / 2;
    EXPECT_FALSE(bar(s.barsX, midY));
    EXPECT_FALSE(bar(s.width - 1 - s.barsX, midY));
    // The right way up: the bright surface of the water at the top of the frame.
    const auto brightness = [&](int y) {
      int sum = 0;
      for (int x = s.barsX; x < s.width - s.barsX; ++x) sum += at(x, y)[0] + at(x, y)[1] + at(x, y)[2];
      return sum;
    };
    EXPECT_GT(brightness(s.barsY + 2), brightness(s.height - 1 - s.barsY - 2));
  }
}

}  // namespace
}  // namespace ds
