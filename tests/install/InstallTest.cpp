// The game as a Linux desktop installs it: `cmake --install` into a fresh prefix puts the binary,
// its assets, the launcher entry, the icons and the software-centre description in their usual
// places, the desktop's own validators accept the two descriptions, and the installed binary,
// started from another folder, plays from its own assets. CPack makes the Debian package, whose
// dependencies are run-time libraries only.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "support/TempDir.h"

namespace ds::test {
namespace {

namespace fs = std::filesystem;

struct Ran {
  int status = -1;
  std::string out;  // standard output and error together
};

// Runs a shell command line built only from this test's own paths.
Ran run(const std::string& command) {
  Ran r;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> chunk{};
  while (size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) r.out.append(chunk.data(), n);
  r.status = pclose(pipe);
  return r;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix = new TempDir();
    installed = run("cmake --install " + quoted(DS_BUILD_DIR) + " --prefix " + quoted(prefix->path()));
  }
  static void TearDownTestSuite() {
    delete prefix;
    prefix = nullptr;
  }
  void SetUp() override { ASSERT_EQ(installed.status, 0) << installed.out; }

  static inline TempDir* prefix = nullptr;
  static inline Ran installed;
};

TEST_F(Installed, EverythingLandsInItsUsualPlaceUnderThePrefix) {
  const fs::path p = prefix->path();
  const std::string id = DS_PACKAGE_ID;
  for (const fs::path& file : {p / "bin/deepscope", p / "share/applications" / (id + ".desktop"),
                               p / "share/metainfo" / (id + ".metainfo.xml"),
                               p / "share/deepscope/assets/sounds/kill.wav",
                               p / "share/deepscope/assets/video/default-promo.mp4"})
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
  for (int size : {16, 32, 48, 64, 128, 256}) {
    const std::string s = std::to_string(size);
    const fs::path icon = p / "share/icons/hicolor" / (s + "x" + s) / "apps" / (id + ".png");
    ASSERT_TRUE(fs::is_regular_file(icon)) << icon;
    // A PNG of that size: the signature, then the header's width and height.
    FILE* f = std::fopen(icon.c_str(), "rb");
    std::array<unsigned char, 24> head{};
    ASSERT_EQ(std::fread(head.data(), 1, head.size(), f), head.size());
    std::fclose(f);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(head.data()) + 1, 3), "PNG");
    EXPECT_EQ((head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19], size);
    EXPECT_EQ((head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23], size);
  }
}

TEST_F(Installed, TheLauncherEntryAndTheDescriptionPassTheDesktopsValidators) {
  const fs::path p = prefix->path();
  const std::string id = DS_PACKAGE_ID;
  const Ran entry = run("desktop-file-validate " + quoted(p / "share/applications" / (id + ".desktop")));
  EXPECT_EQ(entry.status, 0) << entry.out;
  EXPECT_EQ(entry.out, "");  // not even a hint
  const Ran description = run("appstreamcli validate --no-net " + quoted(p / "share/metainfo" / (id + ".metainfo.xml")));
  EXPECT_EQ(description.status, 0) << description.out;
}

TEST_F(Installed, TheInstalledGameStartedFromAnotherFolderPlaysFromItsOwnAssets) {
  TempDir elsewhere;
  const fs::path bin = prefix->path() / "bin/deepscope";
  // No hint of the build's folders: a home of its own, no asset variable.
  const std::string there = "cd " + quoted(elsewhere.path()) + " && ";
  const std::string env = "env -u DEEPSCOPE_ASSETS HOME=" + quoted(elsewhere.path()) + " ALSOFT_DRIVERS=null ";
  const Ran played = run(there + env + quoted(bin) + " --headless --scene 1 --frames 300 --seed 5");
  ASSERT_EQ(played.status, 0) << played.out;
  const nlohmann::json summary = nlohmann::json::parse(played.out.substr(played.out.rfind('{')));
  EXPECT_EQ(summary["frames"], 300);
  EXPECT_EQ(summary["scene"], 1);
  EXPECT_EQ(played.out.find("cannot"), std::string::npos) << played.out;  // every sound loaded

  const Ran paths = run(there + "printf '{\"cmd\":\"paths\"}\\n' | " + env + quoted(bin) + " --driver");
  ASSERT_EQ(paths.status, 0) << paths.out;
  const nlohmann::json answer = nlohmann::json::parse(paths.out.substr(paths.out.rfind('{')));
  EXPECT_EQ(fs::path(answer["assets"].get<std::string>()), prefix->path() / "share/deepscope/assets");
  EXPECT_EQ(fs::path(answer["dataDir"].get<std::string>()), elsewhere.path() / ".local/share/deepscope");
  EXPECT_TRUE(fs::exists(elsewhere.path() / ".local/share/deepscope/settings.db"));
}

// The game starts without the video decoder's libraries (and the hundred-odd they need): they
// are opened when the first video plays, so the window's first picture does not wait for them.
TEST(Launch, TheGameStartsWithoutTheVideoLibraries) {
  const Ran linked = run("ldd " + quoted(fs::path(DS_BUILD_DIR) / "src/app/deepscope"));
  ASSERT_EQ(linked.status, 0) << linked.out;
  EXPECT_NE(linked.out.find("libsqlite3"), std::string::npos) << linked.out;  // the list is the game's
  for (const char* library : {"libavformat", "libavcodec", "libswscale", "libavutil"})
    EXPECT_EQ(linked.out.find(library), std::string::npos) << library << " is loaded at start:\n" << linked.out;
  // Nor the desktop's notification library, with the GLib object and I/O libraries it needs: it is
  // opened when the first notification is posted.
  for (const char* library : {"libnotify", "libgio-2.0", "libgdk_pixbuf"})
    EXPECT_EQ(linked.out.find(library), std::string::npos) << library << " is loaded at start:\n" << linked.out;
}

TEST(DebianPackage, BuildsAndDependsOnRunTimeLibrariesOnly) {
  TempDir out;
  const Ran packed = run("cd " + quoted(out.path()) + " && cpack -G DEB -B " + quoted(out.path()) + " --config " +
                         quoted(fs::path(DS_BUILD_DIR) / "CPackConfig.cmake"));
  ASSERT_EQ(packed.status, 0) << packed.out;
  fs::path deb;
  for (const auto& entry : fs::directory_iterator(out.path()))
    if (entry.path().extension() == ".deb") deb = entry.path();
  ASSERT_FALSE(deb.empty()) << packed.out;
  const Ran info = run("dpkg-deb -I " + quoted(deb));
  ASSERT_EQ(info.status, 0) << info.out;
  const size_t at = info.out.find("Depends:");
  ASSERT_NE(at, std::string::npos) << info.out;
  const std::string depends = info.out.substr(at, info.out.find('\n', at) - at);
  std::printf("%s\n", depends.c_str());
  // The video libraries are opened when a video plays, and the notification library when the
  // first notification is posted, not linked: the package names them itself.
  for (const char* library : {"libbullet", "libopenal1", "libsqlite3-0", "fonts-dejavu-core", "libavformat", "libavcodec",
                              "libswscale", "libavutil", "libnotify4"})
    EXPECT_NE(depends.find(library), std::string::npos) << library << " missing from " << depends;
#ifdef DS_PACKAGE_HAS_WINDOW
  for (const char* library : {"libsdl2-2.0-0", "libepoxy0"})
    EXPECT_NE(depends.find(library), std::string::npos) << library << " missing from " << depends;
#endif
  EXPECT_EQ(depends.find("-dev"), std::string::npos) << depends;
  const Ran files = run("dpkg-deb -c " + quoted(deb));
  EXPECT_NE(files.out.find("./usr/bin/deepscope"), std::string::npos) << files.out;
  EXPECT_NE(files.out.find("./usr/share/applications/" DS_PACKAGE_ID ".desktop"), std::string::npos);
}

}  // namespace
}  // namespace ds::test
