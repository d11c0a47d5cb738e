/*
 * Checks how cache files are replaced, cleaned up and read in the background, and how image
 * headers and the icon zip are judged before use. The tests that write files do so in a temporary
 * folder of their own, while the bundle tests read a prepared content tree. Interrupted writes are
 * staged through the progress callback of writeFileAtomically: it either returns false or ends a
 * forked child on the spot. Refusals are matched by a piece of their error text, so rewording
 * those messages breaks these tests.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "ContentTree.h"
#include "platform/media/DiskJobs.h"
#include "platform/media/FileCache.h"
#include "platform/media/IconBundle.h"
#include "platform/media/ImageDecode.h"
#include "support/ContentServer.h"
#include "support/TempDir.h"

namespace ds {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison and not as an error of its own.
std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Counts direct entries only, folders and dot-names included, so a hidden temporary file beside
// the target raises the count.
size_t filesIn(const fs::path& dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(FileCache, ReplacesTheFileWhole) {
  test::TempDir dir;
  const fs::path file = dir.path() / "crosspromotion.json";
  std::string error;
  ASSERT_TRUE(writeFileAtomically(file, bytesOf("old"), error)) << error;
  const std::string fresh(300 * 1024, 'n');
  ASSERT_TRUE(writeFileAtomically(file, bytesOf(fresh), error)) << error;
  EXPECT_EQ(readText(file), fresh);
  EXPECT_EQ(filesIn(dir.path()), 1u);  // no temporary file left beside it
}

// A write that fails after part of the bytes (a full disk) leaves the old file as it was.
TEST(FileCache, WriteFailingHalfWayLeavesTheOldFileWhole) {
  test::TempDir dir;
  const fs::path file = dir.path() / "crosspromotionbundle.zip";
  const std::string old(100 * 1024, 'o');
  std::string error;
  ASSERT_TRUE(writeFileAtomically(file, bytesOf(old), error));
  const std::string fresh(1024 * 1024, 'n');
  size_t failedAt = 0;
  // The callback gets the bytes written so far, and returning false makes the write fail. Here it
  // gives up at the first report of 524288 bytes or more, and the checks below need that report to
  // come before the full 1048576.
  EXPECT_FALSE(writeFileAtomically(file, bytesOf(fresh), error, [&](size_t written) {
    if (written < fresh.size() / 2) return true;
    failedAt = written;
    return false;
  }));
  EXPECT_GT(failedAt, 0u);
  EXPECT_LT(failedAt, fresh.size());
  EXPECT_NE(error.find("failed after"), std::string::npos) << error;
  EXPECT_EQ(readText(file), old);
  EXPECT_EQ(filesIn(dir.path()), 1u);
}

// A process killed in the middle of the write (no clean-up at all) leaves the old file whole too.
TEST(FileCache, ProcessKilledHalfWayLeavesTheOldFileWhole) {
  test::TempDir dir;
  const fs::path file = dir.path() / "crosspromotion.json";
  const std::string old = R"({"Version": 3})";
  std::string error;
  ASSERT_TRUE(writeFileAtomically(file, bytesOf(old), error));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child must leave through _exit on both paths. Returning would run the rest of the test
  // twice and let the child's copy of the TempDir clean up the folder that the parent still
  // checks.
  if (child == 0) {
    const std::string fresh(1024 * 1024, 'n');
    std::string e;
    writeFileAtomically(file, bytesOf(fresh), e, [](size_t written) {
      if (written >= 256 * 1024) _exit(9);  // killed here
      return true;
    });
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // Status 9 proves the child stopped inside the callback; 0 would mean the write ran to its end
  // and the check on the old content proved nothing.
  ASSERT_EQ(WEXITSTATUS(status), 9);
  EXPECT_EQ(readText(file), old);
}

// A child process killed in the middle of replacing `file`: it leaves its temporary file behind.
// The child's process id (no longer running).
pid_t killedHalfWayThrough(const fs::path& file) {
  const pid_t child = fork();
  if (child == 0) {
    const std::string fresh(1024 * 1024, 'n');
    std::string e;
    writeFileAtomically(file, bytesOf(fresh), e, [](size_t written) {
      if (written >= 256 * 1024) _exit(9);
      return true;
    });
    _exit(0);
  }
  int status = 0;
  // Waiting also reaps the child. Until then it would linger as a zombie whose process id still
  // exists, and the clean-up could take it for a running process.
  waitpid(child, &status, 0);
  return child;
}

// What a killed replacement left is removed, and only that: another file's leftovers, a running
// process's temporary files, names merely like them and the cache itself all stay.
TEST(FileCache, LeftoversOfAKilledReplacementAreRemovedAndNothingElse) {
  test::TempDir dir;
  const fs::path file = dir.path() / "crosspromotion.json";
  const std::string old = R"({"Version": 3})";
  std::string error;
  ASSERT_TRUE(writeFileAtomically(file, bytesOf(old), error)) << error;
  const pid_t dead = killedHalfWayThrough(file);
  fs::path leftover;
  // The temporary name is a dot, the target's name, ".part-", the writer's process id, a dash and
  // a number. The number is not assumed here, so the file is found by its prefix.
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().filename().string().starts_with(".crosspromotion.json.part-" + std::to_string(dead) + "-"))
      leftover = e.path();
  ASSERT_FALSE(leftover.empty()) << "the killed write left its temporary file";
  ASSERT_GT(fs::file_size(leftover), 0u);

  const pid_t running = fork();  // another copy of the game, writing still
  if (running == 0) {
    pause();
    _exit(0);
  }
  // Ends the paused child however the test returns, including early through a failed ASSERT.
  // Without it the child would sit in pause() for good.
  struct Reap {
    pid_t pid;
    ~Reap() {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } reap{running};
  const std::string d = std::to_string(dead);
  // Near misses of the temporary name, each wrong in one respect: another target, a live process
  // id, a number that is not all digits or is absent, an empty process id, a trailing suffix, no
  // leading dot, or a process id of eleven digits, too large for a 32-bit integer.
  const std::vector<std::string> others = {
      ".crosspromotionbundle.zip.part-" + d + "-0",                        // another file's
      ".crosspromotion.json.part-" + std::to_string(getpid()) + "-900",    // this process's
      ".crosspromotion.json.part-" + std::to_string(running) + "-0",       // a running one's
      ".crosspromotion.json.part-" + d + "-x1",
      ".crosspromotion.json.part-" + d + "-",
      ".crosspromotion.json.part--0",
      ".crosspromotion.json.part-" + d + "-0.bak",
      "crosspromotion.json.part-" + d + "-0",
      ".crosspromotion.json.part-12345678901-0",
      "notes.txt",
  };
  for (const auto& name : others) std::ofstream(dir.path() / name) << "keep";
  // This name fits the pattern in full, but it belongs to a folder; the one under "sub" fits too,
  // but lies a level down. Both must stay, so the clean-up has to look at the entry's type and
  // must not descend.
  fs::create_directories(dir.path() / (".crosspromotion.json.part-" + d + "-901"));
  fs::create_directories(dir.path() / "sub");
  std::ofstream(dir.path() / "sub" / (".crosspromotion.json.part-" + d + "-2")) << "keep";

  const std::vector<fs::path> removed = removeLeftoverParts(file);
  EXPECT_EQ(removed, std::vector<fs::path>{leftover});
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_EQ(readText(file), old);
  for (const auto& name : others) EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
  EXPECT_TRUE(fs::is_directory(dir.path() / (".crosspromotion.json.part-" + d + "-901")));
  EXPECT_TRUE(fs::exists(dir.path() / "sub" / (".crosspromotion.json.part-" + d + "-2")));
  EXPECT_TRUE(removeLeftoverParts(file).empty());  // nothing left to remove
  // A folder that does not exist gives an empty list instead of an exception.
  EXPECT_TRUE(removeLeftoverParts(dir.path() / "missing-folder" / "x.json").empty());
}

// Cache files are written and read off the game thread; the outcome arrives at a hand-over.
TEST(DiskJobs, WritesAndReadsOffTheGameThread) {
  test::TempDir dir;
  // The test never creates "Resources", so the write job has to make the parent folder itself.
  const fs::path file = dir.path() / "Resources" / "crosspromotion.json";
  DiskJobs disk;
  const DiskJobRef written = disk.write(file, bytesOf(R"({"Version": 2})"));
  EXPECT_FALSE(written->isDone());  // never before a hand-over
  EXPECT_EQ(disk.pending(), 1u);
  // Only deliver() marks a job done, so the loop has to keep calling it. The 20000 rounds of at
  // least 100 microseconds allow two seconds or more before the test gives up.
  for (int i = 0; i < 20000 && !written->isDone(); ++i) {
    disk.deliver();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  ASSERT_TRUE(written->ok()) << written->error();
  const DiskJobRef read = disk.read(file, 1024);
  // The file holds 14 bytes, so a limit of 4 must fail the job instead of returning the first 4
  // bytes.
  const DiskJobRef tooBig = disk.read(file, 4);
  const DiskJobRef missing = disk.read(dir.path() / "nothing", 1024);
  // Watches the last job queued only. The checks after the loop count on the two earlier reads
  // having been handed over by then, so the order of queueing matters.
  for (int i = 0; i < 20000 && !missing->isDone(); ++i) {
    disk.deliver();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  ASSERT_TRUE(read->ok()) << read->error();
  EXPECT_EQ(std::string(read->bytes().begin(), read->bytes().end()), R"({"Version": 2})");
  EXPECT_FALSE(tooBig->ok());
  EXPECT_NE(tooBig->error().find("larger than 4 bytes"), std::string::npos) << tooBig->error();
  EXPECT_FALSE(missing->ok());
  EXPECT_EQ(disk.pending(), 0u);
}

TEST(FileCache, PathsStayInsideTheDataFolder) {
  const fs::path data = "/data";
  EXPECT_EQ(pathInside(data, "Resources/crosspromotion.json"), fs::path("/data/Resources/crosspromotion.json"));
  // The second path climbs out only once it is resolved: "Resources/.." cancels out and leaves
  // "../x". An absolute path needs its own refusal, because joining it to the data folder with the
  // path operator would discard that folder.
  for (const char* bad : {"../x", "Resources/../../x", "/etc/passwd", ""}) EXPECT_FALSE(pathInside(data, bad)) << bad;
}

TEST(ImageDecode, HeadersSayFormatAndSize) {
  // A PNG header that claims 100000 x 100000 pixels is refused before decoding.
  std::vector<uint8_t> huge = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                               0x00, 0x01, 0x86, 0xA0, 0x00, 0x01, 0x86, 0xA0, 8, 6, 0, 0, 0};
  ImageInfo info;
  ASSERT_TRUE(readImageInfo(huge, info));
  // Width and height are big-endian at bytes 16 to 19 and 20 to 23: 0x000186A0 is 65536 + 34464 =
  // 100000. The array ends before the header's checksum, so reading the size does not depend on
  // it.
  EXPECT_EQ(info.width, 100000);
  std::string error;
  EXPECT_FALSE(decodeImage(huge, "huge", error));
  EXPECT_NE(error.find("100000 x 100000 pixels; at most 4096"), std::string::npos) << error;

  struct Case {
    std::vector<uint8_t> bytes;
    const char* errorHas;
  };
  // The last two start like a PNG and a JPEG but are cut too short to be recognised, so they get
  // the same answer as plain text.
  const Case bad[] = {
      {{}, "no image bytes"},
      {bytesOf("<html>not a picture</html>"), "not a PNG, JPEG or WebP"},
      {{0x89, 'P', 'N', 'G'}, "not a PNG, JPEG or WebP"},
      {{0xFF, 0xD8, 0xFF}, "not a PNG, JPEG or WebP"},
  };
  for (const Case& c : bad) {
    EXPECT_FALSE(decodeImage(c.bytes, "x", error));
    EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
  }
  // A real header over a broken body fails in the decoder, clearly.
  std::vector<uint8_t> broken = huge;
  broken[18] = 0, broken[19] = 16, broken[22] = 0, broken[23] = 16;  // 16 x 16
  broken[16] = broken[17] = broken[20] = broken[21] = 0;
  EXPECT_FALSE(decodeImage(broken, "x", error));
  EXPECT_NE(error.find("does not decode"), std::string::npos) << error;
}

TEST(IconBundle, ReadsByNameFromBytesAndFromAFile) {
  const fs::path tree = test::contentTree();
  // The + 1 skips the path's first character: with a leading slash the right-hand side would be
  // absolute and replace the tree instead of being appended to it.
  const fs::path file = tree / (content::kBundlePath + 1);
  std::string error;
  auto fromFile = IconBundle::fromFile(file, error);
  ASSERT_TRUE(fromFile) << error;
  EXPECT_TRUE(fromFile->contains("krakenquest"));
  // Entries are looked up without their extension, so the full file name is not a match.
  EXPECT_FALSE(fromFile->contains("krakenquest.png"));
  EXPECT_FALSE(fromFile->sprite("nosuchgame"));
  EXPECT_FALSE(fromFile->read("nosuchgame", error));
  EXPECT_NE(error.find("no entry"), std::string::npos);
  const SpriteRef s = fromFile->sprite("krakenquest");
  ASSERT_TRUE(s);
  EXPECT_EQ(s, fromFile->sprite("krakenquest"));  // decoded once

  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto fromBytes = IconBundle::fromBytes(bytes, error);
  ASSERT_TRUE(fromBytes) << error;
  EXPECT_EQ(fromBytes->names(), fromFile->names());
}

TEST(IconBundle, RefusesBombsClimbersJunkAndTooManyEntries) {
  const fs::path tree = test::contentTree();
  struct Case {
    fs::path file;
    BundleLimits limits;
    const char* errorHas;
  };
  BundleLimits few;
  few.maxEntries = 4;
  BundleLimits smallTotal;
  smallTotal.maxTotalBytes = 4096;
  // The same intact bundle is refused twice under tightened limits, which shows the limits decide
  // and not the file. The first case claims 40 x 1024 x 1024 = 41943040 bytes and fails under the
  // default limits.
  const Case cases[] = {
      {tree / (content::kZipBombFile + 1), {}, "inflates to 41943040 bytes"},
      {tree / (content::kZipSlipFile + 1), {}, "named \"../x\""},
      {tree / (content::kBundlePath + 1), few, "has 8 entries; at most 4"},
      {tree / (content::kBundlePath + 1), smallTotal, "inflates to more than 4096 bytes"},
      {tree / (content::kCataloguePath + 1), {}, "not a readable zip archive"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(IconBundle::fromFile(c.file, error, c.limits)) << c.file;
    EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace ds
