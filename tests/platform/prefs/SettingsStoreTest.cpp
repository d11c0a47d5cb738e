/*
 * Runs a persistent string-to-int store through normal use, damaged files, blocked paths, failed
 * writes and sudden kills, on real SQLite files in temporary folders. A typical test opens a
 * store, writes keys, saves or closes it, then judges the outcome through a second store on the
 * same path or by comparing raw bytes. The captured log is evidence too: trouble must produce
 * exactly one line, and normal use none. Scenarios that need a file-size limit or a sudden death
 * run in a forked child that reports to the test through a pipe.
 */
#include "platform/prefs/SettingsStore.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace ds {
namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

// A folder of its own for each test, removed afterwards.
class TempDir {
 public:
  // Process id and random number together keep test processes running at the same time out of each
  // other's folders.
  TempDir() {
    std::random_device seed;
    path_ = fs::temp_directory_path() /
            ("deepscope-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(seed()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    // The error_code overloads report failure instead of throwing, because an exception leaving a
    // destructor would end the whole test run.
    std::error_code ec;
    // Owner access is added back first, since a folder without write and search permission can't
    // be emptied.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  // A copy would share the path, and whichever object died first would delete the folder under the
  // other.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Collects what the store logs.
struct CapturedLog {
  std::vector<std::string> lines;
  // The callback holds this object's address, so a CapturedLog has to stay where it was built and
  // outlive whatever logs through it. Tests therefore declare it before the store, which is then
  // destroyed first.
  Log log{[this](LogLevel, std::string_view line) { lines.emplace_back(line); }};
};

// Gives back an empty string for a file that is missing or can't be opened, so a caller that must
// tell those from an empty file has to check separately.
Bytes readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  Bytes bytes;
  char chunk[4096];
  // The last, short read sets the fail state yet still delivers bytes, so gcount decides whether
  // to go on. A 5000-byte file gives 4096, then 904 with the stream failed, then 0, which ends the
  // loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
    bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
  return bytes;
}

void writeBytes(const fs::path& path, const Bytes& bytes) {
  // Replaces old content and creates a missing file, but not a missing folder. The stream closes
  // on return, so the bytes are in place before a store opens the path.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Files a damaged store was moved to (the journal files that travel with it are left out).
std::vector<fs::path> asideFiles(const fs::path& store) {
  std::vector<fs::path> found;
  const std::string prefix = store.filename().string() + ".corrupt-";
  for (const auto& entry : fs::directory_iterator(store.parent_path())) {
    const std::string name = entry.path().filename().string();
    auto endsWith = [&](const std::string& tail) {
      // The length is checked first because the subtraction is unsigned: a name shorter than the
      // tail would wrap round to a huge position and compare would throw.
      return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    // Finding the prefix with rfind limited to position 0 is a starts-with test that doesn't
    // search the rest of the name.
    if (name.rfind(prefix, 0) == 0 && !endsWith("-wal") && !endsWith("-shm") && !endsWith("-journal")) {
      found.push_back(entry.path());
    }
  }
  return found;
}

// Runs SQL against a file directly, to build files the game itself never writes.
int rawSql(const fs::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open(path.string().c_str(), &db);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  // SQLite usually hands out a handle even when opening fails, so it is closed on both paths;
  // closing a null handle does nothing.
  sqlite3_close(db);
  return rc;
}

// A store with `count` keys, closed, so its whole content sits in the main file.
Bytes validStoreBytes(const fs::path& scratch, int count) {
  // Key "key-i" holds i, so a count of 3 gives key-0 to key-2 with values 0 to 2. The file also
  // stays at `scratch`, and several tests pass their real store path and ignore the returned
  // bytes.
  CapturedLog log;
  {
    auto store = SettingsStore::open(scratch, log.log);
    for (int i = 0; i < count; ++i) store->setInt("key-" + std::to_string(i), i);
    store->save();
  }
  return readBytes(scratch);
}

// Keys and values that must come back exactly as written.
const std::vector<std::pair<std::string, int>>& awkwardEntries() {
  // The key with a NUL is built with an explicit length, 3 + 1 + 6 = 10, because the plain
  // constructor would stop at the NUL and make it equal to "nul". Every key must be distinct, or a
  // later entry would replace an earlier value and the read-back would fail.
  static const std::vector<std::pair<std::string, int>> entries = {
      {"volume", 7},
      {"negative", -1},
      {"lowest", INT_MIN},
      {"highest", INT_MAX},
      {"zero", 0},
      {"it's", 11},
      {"\"double\" quoted", 12},
      {"'); DROP TABLE settings; --", 13},
      {"x' OR '1'='1", 14},
      {"?1", 15},
      {"%s%n", 16},
      {"", 17},
      {std::string("nul\0inside", 10), 18},
      {"nul", 19},  // a prefix of the key above: the NUL must not cut it short
      {"\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87", 20},
      {std::string(5000, 'k'), 21},
  };
  return entries;
}

// ---- Behaviour shared by both kinds of store -------------------------------------------------------

enum class Kind { OnDisk, InMemory };

// Each test written on this fixture runs once per Kind, so the two kinds can't drift apart in what
// callers see. The in-memory store is made without a log, so log_ only hears from the one on disk.
class SettingsStoreSemantics : public ::testing::TestWithParam<Kind> {
 protected:
  std::unique_ptr<SettingsStore> make() {
    return GetParam() == Kind::InMemory ? SettingsStore::inMemory()
                                        : SettingsStore::open(dir_.path() / "settings.db", log_.log);
  }
  TempDir dir_;
  CapturedLog log_;
};

TEST_P(SettingsStoreSemantics, MissingKeyReadsZeroAndIsAbsent) {
  auto store = make();
  // A missing key reads the same as a stored 0, which leaves hasKey as the only way to tell them
  // apart. Asking must not create the key or count as a change.
  EXPECT_EQ(store->getInt("never-written"), 0);
  EXPECT_FALSE(store->hasKey("never-written"));
  EXPECT_EQ(store->pendingWrites(), 0);
}

TEST_P(SettingsStoreSemantics, WritesAreVisibleAtOnceAndReplace) {
  auto store = make();
  store->setInt("sensitivity", 5);
  EXPECT_EQ(store->getInt("sensitivity"), 5);
  store->setInt("sensitivity", -9);
  EXPECT_EQ(store->getInt("sensitivity"), -9);
  EXPECT_EQ(store->pendingWrites(), 1) << "two writes to one key are one pending change";
  store->setInt("zoom", 0);
  EXPECT_TRUE(store->hasKey("zoom")) << "a key written with 0 is present";
  // The two pending changes are the keys sensitivity and zoom; the count follows distinct keys,
  // not calls to setInt.
  EXPECT_EQ(store->pendingWrites(), 2);
  EXPECT_FALSE(store->hasKey("sensitivit")) << "keys match whole, not by prefix";
}

TEST_P(SettingsStoreSemantics, AwkwardKeysAndExtremeValuesRoundTrip) {
  auto store = make();
  for (const auto& [key, value] : awkwardEntries()) store->setInt(key, value);
  store->save();
  // Saving must clear the count for the in-memory kind as well, although it has no file to write
  // to.
  EXPECT_EQ(store->pendingWrites(), 0);
  for (const auto& [key, value] : awkwardEntries()) {
    EXPECT_TRUE(store->hasKey(key)) << key;
    EXPECT_EQ(store->getInt(key), value) << key;
  }
}

TEST_P(SettingsStoreSemantics, OpeningANewStoreLogsNothing) {
  auto store = make();
  store->setInt("a", 1);
  store->save();
  EXPECT_TRUE(log_.lines.empty());
}

// The lambda supplies the suffix of each test name, and GoogleTest accepts only letters, digits
// and underscores there.
INSTANTIATE_TEST_SUITE_P(Kinds, SettingsStoreSemantics, ::testing::Values(Kind::OnDisk, Kind::InMemory),
                         [](const auto& test) { return test.param == Kind::OnDisk ? "OnDisk" : "InMemory"; });

// ---- Durability ------------------------------------------------------------------------------------

class SettingsStoreDurability : public ::testing::Test {
 protected:
  // Every call opens another independent store on the same path. Used as a temporary, as in
  // open()->hasKey("a"), it is closed again at the end of the statement.
  std::unique_ptr<SettingsStore> open() { return SettingsStore::open(path_, log_.log); }
  TempDir dir_;
  // The initializer reads dir_, so dir_ must stay declared above it. Neither subfolder exists yet,
  // which makes opening the store responsible for creating them.
  fs::path path_ = dir_.path() / "nested" / "folders" / "settings.db";
  CapturedLog log_;
};

TEST_F(SettingsStoreDurability, SavedValuesSurviveReopen) {
  {
    auto store = open();
    for (const auto& [key, value] : awkwardEntries()) store->setInt(key, value);
    store->save();
  }
  auto reopened = open();
  for (const auto& [key, value] : awkwardEntries()) {
    EXPECT_TRUE(reopened->hasKey(key)) << key;
    EXPECT_EQ(reopened->getInt(key), value) << key;
  }
  EXPECT_EQ(reopened->pendingWrites(), 0);
  EXPECT_TRUE(log_.lines.empty());
}

// A second store on the same file sees only what the first has made durable.
TEST_F(SettingsStoreDurability, PendingWritesReachTheFileOnlyOnSaveOrFlush) {
  auto writer = open();
  writer->setInt("a", 1);
  writer->setInt("b", 2);
  EXPECT_EQ(writer->pendingWrites(), 2);
  // The writer is still open here, so the check also covers two stores holding one file at the
  // same time.
  EXPECT_FALSE(open()->hasKey("a"));

  writer->flush();
  EXPECT_EQ(writer->pendingWrites(), 0);
  {
    auto reader = open();
    EXPECT_EQ(reader->getInt("a"), 1);
    EXPECT_EQ(reader->getInt("b"), 2);
  }

  writer->setInt("a", 10);
  EXPECT_EQ(writer->pendingWrites(), 1);
  EXPECT_EQ(open()->getInt("a"), 1) << "a later write is not durable before the next save";
  writer->save();
  EXPECT_EQ(open()->getInt("a"), 10);
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(SettingsStoreDurability, ClosingFlushesPendingWrites) {
  // The temporary store dies at the semicolon with its write still pending, so only its destructor
  // can put the value into the file that the next line opens.
  open()->setInt("quit-without-save", 4);
  EXPECT_EQ(open()->getInt("quit-without-save"), 4);
}

TEST_F(SettingsStoreDurability, AnEmptyFileIsANewStore) {
  // The fixture's folders are normally made by opening a store, but here a file has to be there
  // first.
  fs::create_directories(path_.parent_path());
  writeBytes(path_, "");
  open()->setInt("a", 3);
  EXPECT_EQ(open()->getInt("a"), 3);
  EXPECT_TRUE(log_.lines.empty());
  EXPECT_TRUE(asideFiles(path_).empty());
}

// The runtime flushes from its lifecycle callbacks while the game thread keeps writing.
TEST_F(SettingsStoreDurability, FlushFromAnotherThreadLosesNothing) {
  constexpr int kKeys = 2000;
  {
    auto store = open();
    std::atomic<bool> done{false};
    std::thread game([&] {
      for (int i = 0; i < kKeys; ++i) store->setInt("k" + std::to_string(i), i);
      // Set after the last write, so flushing overlaps the writing for the whole loop. It is
      // atomic because two threads use it without a lock.
      done = true;
    });
    while (!done) store->flush();
    game.join();
    // Keys written after the loop's last flush began may still be pending, so one more flush after
    // the join is needed before the count can be expected to be 0.
    store->flush();
    EXPECT_EQ(store->pendingWrites(), 0);
  }
  auto reopened = open();
  // The assertion stops at the first lost key instead of reporting up to 2000 failures.
  for (int i = 0; i < kKeys; ++i) ASSERT_EQ(reopened->getInt("k" + std::to_string(i)), i) << i;
}

// ---- Files that are not usable stores --------------------------------------------------------------

struct DamagedCase {
  // Becomes the test name suffix, so it has to be unique in the table and free of spaces and
  // punctuation.
  const char* name;
  std::function<Bytes(const fs::path& scratch)> make;
};

Bytes randomBytes(std::size_t count) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 gen(1234);
  Bytes bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(gen() & 0xff);
  return bytes;
}

// The cases run from content that isn't SQLite at all to a perfectly sound database with the wrong
// table. The 60-byte cut ends inside SQLite's 100-byte header, while halving a 500-key store keeps
// the header and loses later pages.
const DamagedCase kDamagedCases[] = {
    {"RandomBytes", [](const fs::path&) { return randomBytes(8192); }},
    {"TextFile", [](const fs::path&) { return Bytes("volume=3\nsensitivity=7\n"); }},
    {"TruncatedStore",
     [](const fs::path& scratch) {
       Bytes bytes = validStoreBytes(scratch, 500);
       bytes.resize(bytes.size() / 2);
       return bytes;
     }},
    {"TruncatedInsideHeader",
     [](const fs::path& scratch) { return validStoreBytes(scratch, 10).substr(0, 60); }},
    {"OverwrittenPage",
     [](const fs::path& scratch) {
       Bytes bytes = validStoreBytes(scratch, 500);
       constexpr std::size_t kPage = 4096;  // page 2 holds the root of the settings table
       // SQLite numbers pages from 1, so page 2 is bytes 4096 to 8191. Header and file size stay
       // as they were, which means the damage shows only once that page is read.
       bytes.replace(kPage, kPage, Bytes(kPage, '\xa5'));
       return bytes;
     }},
    {"AnotherProgramsDatabase",
     [](const fs::path& scratch) {
       rawSql(scratch, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('x', 1);");
       return readBytes(scratch);
     }},
};

class SettingsStoreDamagedFile : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(SettingsStoreDamagedFile, IsMovedAsideIntactAndReplacedByAnEmptyStore) {
  TempDir dir;
  const fs::path path = dir.path() / "settings.db";
  // Built under another name in the same folder, so the helper's own files are neither the store
  // under test nor matched as ones moved aside.
  const Bytes original = GetParam().make(dir.path() / "scratch.db");
  ASSERT_FALSE(original.empty());
  writeBytes(path, original);

  CapturedLog log;
  {
    auto store = SettingsStore::open(path, log.log);
    // The damaged stores made by validStoreBytes did hold key-0, so finding it here would mean old
    // content was carried over.
    EXPECT_FALSE(store->hasKey("key-0")) << "the fresh store starts empty";
    store->setInt("after", 42);
    store->save();
    EXPECT_EQ(store->pendingWrites(), 0);
  }
  ASSERT_EQ(log.lines.size(), 1u);
  const auto aside = asideFiles(path);
  ASSERT_EQ(aside.size(), 1u);
  // The log line has to name the moved file, so a player's old settings can be found again.
  EXPECT_NE(log.lines[0].find(aside[0].filename().string()), std::string::npos) << log.lines[0];
  // Equality to the byte also rules out changes made to the file while it was being examined,
  // before the move.
  EXPECT_EQ(readBytes(aside[0]), original) << "the damaged file keeps every byte";

  auto reopened = SettingsStore::open(path, log.log);
  EXPECT_EQ(reopened->getInt("after"), 42) << "the replacement store is a working store on disk";
  // Still the one line from the first opening: the replacement opens without complaint and nothing
  // more is moved.
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(asideFiles(path).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsStoreDamagedFile, ::testing::ValuesIn(kDamagedCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(SettingsStoreAside, SecondDamageInTheSameSecondGetsItsOwnName) {
  TempDir dir;
  const fs::path path = dir.path() / "settings.db";
  CapturedLog log;
  writeBytes(path, "first damage");
  // The returned store is dropped at once, which closes it before the next line overwrites the
  // file it created.
  SettingsStore::open(path, log.log);
  writeBytes(path, "second damage");
  SettingsStore::open(path, log.log);
  const auto aside = asideFiles(path);
  ASSERT_EQ(aside.size(), 2u);
  std::vector<Bytes> contents = {readBytes(aside[0]), readBytes(aside[1])};
  // Directory order is unspecified, so the contents are sorted before they are compared.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<Bytes>{"first damage", "second damage"}));
}

TEST(SettingsStoreAside, UnreadableFileIsMovedAside) {
  if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
  TempDir dir;
  const fs::path path = dir.path() / "settings.db";
  const Bytes original = validStoreBytes(path, 3);
  // Renaming needs permission on the folder, not on the file, so a file that can't be read can
  // still be moved.
  fs::permissions(path, fs::perms::none);
  CapturedLog log;
  auto store = SettingsStore::open(path, log.log);
  store->setInt("a", 1);
  store->save();
  EXPECT_EQ(log.lines.size(), 1u);
  const auto aside = asideFiles(path);
  ASSERT_EQ(aside.size(), 1u);
  // The rename carries the empty permissions along, so reading must be allowed again before the
  // bytes can be compared.
  fs::permissions(aside[0], fs::perms::owner_read);
  EXPECT_EQ(readBytes(aside[0]), original);
}

// ---- Paths that can't hold a store: memory for this run, the path left alone ------------------------

void expectWorksInMemory(SettingsStore& store) {
  store.setInt("a", 5);
  EXPECT_EQ(store.getInt("a"), 5);
  EXPECT_TRUE(store.hasKey("a"));
  // Both calls only have to return normally; the callers check afterwards that the blocked path
  // was left as it was.
  store.save();
  store.flush();
}

TEST(SettingsStoreBlockedPath, FolderWhereTheFileShouldBe) {
  TempDir dir;
  const fs::path path = dir.path() / "settings.db";
  // Opening a file fails on a folder, and the file inside shows whether the folder was moved,
  // emptied or replaced.
  fs::create_directories(path);
  writeBytes(path / "keep.txt", "mine");
  CapturedLog log;
  {
    // The inner scope closes the store before the checks, so they also cover what its destructor
    // does.
    auto store = SettingsStore::open(path, log.log);
    expectWorksInMemory(*store);
  }
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(readBytes(path / "keep.txt"), "mine");
  EXPECT_TRUE(asideFiles(path).empty());
}

TEST(SettingsStoreBlockedPath, FileWhereTheFolderShouldBe) {
  TempDir dir;
  writeBytes(dir.path() / "profile", "not a folder");
  CapturedLog log;
  {
    auto store = SettingsStore::open(dir.path() / "profile" / "settings.db", log.log);
    expectWorksInMemory(*store);
  }
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(readBytes(dir.path() / "profile"), "not a folder");
}

TEST(SettingsStoreBlockedPath, StoreFromANewerGameIsLeftUntouched) {
  TempDir dir;
  const fs::path path = dir.path() / "settings.db";
  validStoreBytes(path, 3);
  ASSERT_EQ(rawSql(path, "PRAGMA user_version=99;"), SQLITE_OK);
  // Taken after the version change, so the later comparison sees only what the store itself did.
  const Bytes before = readBytes(path);
  CapturedLog log;
  {
    auto store = SettingsStore::open(path, log.log);
    expectWorksInMemory(*store);
  }
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(readBytes(path), before);
  EXPECT_TRUE(asideFiles(path).empty());
}

TEST(SettingsStoreBadRows, ValuesThatAreNotIntegersAreSkippedAndTheRestKept) {
  TempDir dir;
  const fs::path path = dir.path() / "settings.db";
  validStoreBytes(path, 3);
  // One row per way of not being an int: text, a whole number above INT_MAX (2147483647), and a
  // fraction. They are added by hand because setInt can't produce them.
  ASSERT_EQ(
      rawSql(path, "INSERT INTO settings VALUES('text', 'abc'), ('huge', 1099511627776), ('real', 1.5);"),
      SQLITE_OK);
  CapturedLog log;
  auto store = SettingsStore::open(path, log.log);
  ASSERT_EQ(log.lines.size(), 1u);
  // The spaces make this match the count 3 on its own and not a 3 inside a longer number such as
  // 13.
  EXPECT_NE(log.lines[0].find(" 3 "), std::string::npos) << log.lines[0];
  EXPECT_EQ(store->getInt("key-2"), 2);
  EXPECT_FALSE(store->hasKey("text"));
  EXPECT_FALSE(store->hasKey("huge"));
  EXPECT_FALSE(store->hasKey("real"));
  EXPECT_TRUE(asideFiles(path).empty());
}

// ---- Failures while saving -------------------------------------------------------------------------

TEST(SettingsStoreSaveFailure, FileRemovedWhileRunningIsWrittenAgainInFull) {
  TempDir dir;
  const fs::path folder = dir.path() / "profile";
  const fs::path path = folder / "settings.db";
  CapturedLog log;
  auto store = SettingsStore::open(path, log.log);
  store->setInt("saved-before", 1);
  store->save();
  // On POSIX an open file remains usable after its name is gone, so writing through the old handle
  // could appear to work while nothing exists at the path.
  fs::remove_all(folder);

  store->setInt("written-after", 2);
  store->save();
  EXPECT_EQ(store->pendingWrites(), 0);
  EXPECT_EQ(log.lines.size(), 1u);
  auto reopened = SettingsStore::open(path, log.log);
  // This key had already been saved and was no longer pending, so it can only return if the store
  // writes out everything it holds, not just the changes.
  EXPECT_EQ(reopened->getInt("saved-before"), 1);
  EXPECT_EQ(reopened->getInt("written-after"), 2);
}

TEST(SettingsStoreSaveFailure, UnwritablePathKeepsWritesPendingAndLogsOnce) {
  TempDir dir;
  const fs::path folder = dir.path() / "profile";
  const fs::path path = folder / "settings.db";
  CapturedLog log;
  auto store = SettingsStore::open(path, log.log);
  store->setInt("saved-before", 1);
  store->save();
  fs::remove_all(folder);
  // With a plain file in the folder's place, the store can't recreate its path, so both following
  // attempts fail.
  writeBytes(folder, "a file where the folder was");

  store->setInt("written-after", 2);
  store->save();
  store->flush();
  EXPECT_EQ(log.lines.size(), 1u) << "a run of failed saves is logged once";
  EXPECT_EQ(store->pendingWrites(), 2) << "the lost file's keys are pending again too";
  EXPECT_EQ(store->getInt("written-after"), 2);

  // Clearing the obstacle is enough: the same store object must recover at its next save without
  // being reopened.
  fs::remove(folder);
  store->save();
  EXPECT_EQ(store->pendingWrites(), 0);
  auto reopened = SettingsStore::open(path, log.log);
  EXPECT_EQ(reopened->getInt("saved-before"), 1);
  EXPECT_EQ(reopened->getInt("written-after"), 2);
}

// Runs `body` in a child process (for process-wide limits) and returns what it reported as failed.
std::string runInChild(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  // The child must leave through _exit on every path. Returning would run the rest of the test
  // suite a second time and let the copied TempDir delete the folder the parent still uses.
  if (pid == 0) {
    ::close(fds[0]);
    std::string failure;
    try {
      failure = body();
    } catch (...) {
      failure = "exception";
    }
    // A successful body returns an empty string, so writing 0 bytes is fine and only a negative
    // result is an error.
    if (::write(fds[1], failure.data(), failure.size()) < 0) ::_exit(2);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string report;
  char buffer[256];
  ssize_t got = 0;
  // Reading ends when the last write end closes, which is why the parent closed its own copy
  // above. It reads before waiting, so a child with a long report can't block on a full pipe.
  while ((got = ::read(fds[0], buffer, sizeof buffer)) > 0)
    report.append(buffer, static_cast<std::size_t>(got));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A crashed child may have sent nothing, and that would look like success, so a bad exit always
  // adds text to the report.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (child did not exit cleanly)";
  return report;
}

// A file-size limit makes writes fail the way a full disk does, without filling one.
TEST(SettingsStoreSaveFailure, DiskFullKeepsWritesPendingUntilThereIsRoom) {
  TempDir dir;
  const fs::path path = dir.path() / "settings.db";
  const std::string failure = runInChild([&]() -> std::string {
    CapturedLog log;
    auto store = SettingsStore::open(path, log.log);
    store->setInt("saved-before", 1);
    store->save();
    constexpr int kKeys = 2000;
    // 2000 keys of more than 200 bytes come to over 400,000 bytes, against a limit of 65,536.
    for (int i = 0; i < kKeys; ++i) store->setInt(std::string(200, 'x') + std::to_string(i), i);

    rlimit original{};
    ::getrlimit(RLIMIT_FSIZE, &original);
    ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of killing the process
    rlimit tight = original;
    // Only the soft limit is lowered; with the hard limit unchanged, the process may raise it
    // again without privileges.
    tight.rlim_cur = 64 * 1024;  // the pending keys need several times this
    ::setrlimit(RLIMIT_FSIZE, &tight);
    store->save();
    store->save();
    const int pendingWhileFull = store->pendingWrites();
    ::setrlimit(RLIMIT_FSIZE, &original);

    // Exactly the new keys are pending. The one saved earlier doesn't join them, unlike when the
    // file was lost, because the file holding it is still there.
    if (pendingWhileFull != kKeys) return "pending while full: " + std::to_string(pendingWhileFull);
    if (log.lines.size() != 1) return "log lines while full: " + std::to_string(log.lines.size());
    store->save();
    if (store->pendingWrites() != 0) return "still pending after room was made";
    // A separate log keeps the reader's messages apart from the line the failed save already left.
    CapturedLog readerLog;
    auto reader = SettingsStore::open(path, readerLog.log);
    if (!readerLog.lines.empty()) return "reopen logged: " + readerLog.lines[0];
    if (reader->getInt("saved-before") != 1) return "lost the key saved before the failure";
    for (int i = 0; i < kKeys; ++i) {
      if (reader->getInt(std::string(200, 'x') + std::to_string(i)) != i)
        return "lost key " + std::to_string(i);
    }
    return "";
  });
  EXPECT_EQ(failure, "");
}

// ---- Killed in the middle of saving ----------------------------------------------------------------

// Each round writes the same batch shape in one save, then reports its number: the shared keys all
// carry the round and one new key per round records it.
void saveRoundsForever(const fs::path& path, int reportFd) {
  Log quiet([](LogLevel, std::string_view) {});
  auto store = SettingsStore::open(path, quiet);
  constexpr int kSlots = 8;
  // A new store reads 0, so counting starts at 1; after a kill it goes on from the last stored
  // round.
  for (int round = store->getInt("round") + 1;; ++round) {
    store->setInt("round", round);
    for (int slot = 0; slot < kSlots; ++slot) store->setInt("slot-" + std::to_string(slot), round);
    // Round 3 writes round = 3, slot-0 to slot-7 = 3 and round-3 = 21, ten keys in one save that
    // must all land or all be missing.
    store->setInt("round-" + std::to_string(round), round * 7);
    store->save();
    // Reported only after save returns, so a number in the pipe promises that its round is on
    // disk.
    if (::write(reportFd, &round, sizeof round) != sizeof round) ::_exit(3);
  }
}

// Reads round reports until `deadline`; returns false when the child stopped reporting.
bool drainReports(int fd, int& lastRound, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd pfd{fd, POLLIN, 0};
    // A negative timeout would make poll wait forever, so a passed deadline becomes 0. Reports
    // already queued are still read then, which lets a deadline of now empty the pipe.
    if (::poll(&pfd, 1, static_cast<int>(std::max<long long>(left.count(), 0))) <= 0) return true;
    int round = 0;
    const ssize_t got = ::read(fd, &round, sizeof round);
    if (got <= 0) return false;
    if (got == sizeof round) lastRound = round;
  }
}

TEST(SettingsStoreCrash, KilledWhileSavingNeverLosesASavedRound) {
  TempDir dir;
  const fs::path path = dir.path() / "settings.db";
  const unsigned seed = std::random_device{}();
  // The seed is printed with any failure, so the same delays can be tried again.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> delayMs(0, 25);

  constexpr int kKills = 6;
  int lastReported = 0;  // rounds continue across children: each resumes from the stored round
  for (int kill = 0; kill < kKills; ++kill) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      // Runs until it is killed; the child must not get back into the test body, where the
      // folder's cleanup would run.
      saveRoundsForever(path, fds[1]);
      ::_exit(0);
    }
    ::close(fds[1]);
    // The first kill may land while the child is still opening; later ones wait for a save to finish
    // first, then strike a random moment into the following saves.
    using Clock = std::chrono::steady_clock;
    if (kill > 0) {
      // A busy machine's disk may hold a save up for seconds; the wait ends at the first report.
      const int before = lastReported;
      const auto giveUp = Clock::now() + std::chrono::seconds(30);
      while (lastReported == before && Clock::now() < giveUp) {
        // Short 1 ms slices let the loop notice the first report almost at once.
        drainReports(fds[0], lastReported, Clock::now() + std::chrono::milliseconds(1));
      }
    }
    drainReports(fds[0], lastReported, Clock::now() + std::chrono::milliseconds(delayMs(gen)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Reports sent just before the kill stay readable in the pipe. Left there, lastReported would
    // lag and the comparison with the stored round would fail.
    drainReports(fds[0], lastReported, Clock::now());
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own";

    CapturedLog log;
    // Opening is where SQLite recovers from the interrupted save, and that must happen without a
    // log line or a file moved aside.
    auto store = SettingsStore::open(path, log.log);
    ASSERT_TRUE(log.lines.empty()) << "after kill " << kill << ": " << log.lines[0];
    ASSERT_TRUE(asideFiles(path).empty());
    // The round in flight may have committed before its report went out, never more than that.
    const int stored = store->getInt("round");
    // With 12 as the last report, 12 and 13 are both right: 13 if the kill fell between the commit
    // and its report. An 11 would be a lost save.
    ASSERT_TRUE(stored == lastReported || stored == lastReported + 1)
        << "stored " << stored << ", last reported " << lastReported;
    for (int slot = 0; slot < 8; ++slot) {
      // Also holds when the first child died before saving, since the missing slots then read 0
      // like the missing round.
      ASSERT_EQ(store->getInt("slot-" + std::to_string(slot)), stored) << "a save landed only in part";
    }
    for (int round = 1; round <= stored; ++round) {
      ASSERT_EQ(store->getInt("round-" + std::to_string(round)), round * 7) << round;
    }
    // The key of the round after the stored one would be the trace of a save that landed only in
    // part.
    ASSERT_FALSE(store->hasKey("round-" + std::to_string(stored + 1)));
    // An unreported but stored round counts from here on, so the next child's reports are compared
    // with where it really resumes.
    lastReported = stored;
  }
  EXPECT_GT(lastReported, kKills - 1) << "the children never got a save through";
}

}  // namespace
}  // namespace ds
