#include "platform/prefs/SettingsStore.h"

#include <sqlite3.h>

#include <climits>  // Required for: INT_MIN, INT_MAX
#include <ctime>    // Required for: std::time(), std::strftime()
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace ds {
namespace fs = std::filesystem;

namespace {

// Marks the file as ours, so a database that some other program left at the path is never read as
// settings (nor written into).
constexpr int kApplicationId = 0x44537374;
constexpr int kFormatVersion = 1;
// Long enough to ride out another instance's save, short enough that a stuck lock doesn't hang a frame.
constexpr int kBusyTimeoutMs = 1000;

struct StmtDeleter {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// What to do with a file that can't be used: a damaged one is moved aside and replaced; a blocked
// path (locked, no room, a newer game's file, nothing there to move) is left alone and the store
// lives in memory.
enum class Verdict { Damaged, Blocked };

struct Failure {
  Verdict verdict = Verdict::Blocked;
  std::string reason;
};

Verdict classify(int rc) {
  switch (rc & 0xff) {  // the primary code; extended codes only add detail
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_INTERRUPT:
      return Verdict::Blocked;  // transient or about the device, not the file's contents
    default:
      return Verdict::Damaged;
  }
}

// Reasons end up inside one log line; SQLite's integrity messages span several.
std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  constexpr std::size_t kMaxReason = 200;
  if (text.size() > kMaxReason) text.resize(kMaxReason);
  return text;
}

std::string utcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
#if defined(_WIN32)
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

bool pathTaken(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Renames the file (and the journal files that belong to it, which SQLite would otherwise apply to
// the fresh store) to "<name>.corrupt-<UTC timestamp>" beside it. Returns the new name, or empty.
fs::path moveAside(const fs::path& path, std::error_code& ec) {
  const fs::path folder = path.parent_path();
  const std::string base = path.filename().string() + ".corrupt-" + utcStamp();
  fs::path aside = folder / base;
  for (int n = 2; pathTaken(aside); ++n) aside = folder / (base + "-" + std::to_string(n));
  fs::rename(path, aside, ec);
  if (ec) return {};
  for (const char* suffix : {"-wal", "-journal", "-shm"}) {
    fs::path from = path;
    from += suffix;
    if (!pathTaken(from)) continue;
    fs::path to = aside;
    to += suffix;
    fs::rename(from, to, ec);
    if (ec) return {};
  }
  return aside;
}

// One open database file with the statements the store needs.
class Connection {
 public:
  struct Row {
    std::string key;
    int value;
  };

  // Opens and checks the file; on success `rows` holds its contents and `skipped` counts entries whose
  // values are not 32-bit integers (a hand-edited file).
  static std::unique_ptr<Connection> open(const fs::path& path, std::vector<Row>& rows, int& skipped,
                                          Failure& failure);

  ~Connection() { closeNow(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Writes every entry in one transaction. Returns why it failed, or an empty string.
  std::string write(const std::vector<std::pair<const std::string*, int>>& entries);
  // True when the file was deleted or replaced behind our back; writes would go nowhere.
  bool fileMoved() const;

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  void closeNow();
  int prepare(const char* sql, Stmt& out);
  int queryInt(const char* sql, long long& out);
  int exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
  std::string error() const { return oneLine(sqlite3_errmsg(db_)); }

  sqlite3* db_;
  Stmt begin_, upsert_, commit_, rollback_;
};

void Connection::closeNow() {
  begin_.reset();
  upsert_.reset();
  commit_.reset();
  rollback_.reset();
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

int Connection::prepare(const char* sql, Stmt& out) {
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
  out.reset(stmt);
  return rc;
}

int Connection::queryInt(const char* sql, long long& out) {
  Stmt stmt;
  int rc = prepare(sql, stmt);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
  out = sqlite3_column_int64(stmt.get(), 0);
  return SQLITE_OK;
}

std::unique_ptr<Connection> Connection::open(const fs::path& path, std::vector<Row>& rows, int& skipped,
                                             Failure& failure) {
  rows.clear();
  skipped = 0;
  std::error_code ec;
  const bool existed = fs::exists(path, ec);
  sqlite3* raw = nullptr;
  const int openRc = sqlite3_open_v2(
      path.string().c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // The handle exists even when opening failed and must be closed either way.
  std::unique_ptr<Connection> conn(new Connection(raw));
  // With no file there before, nothing can be moved aside: any failure just blocks the path.
  auto fail = [&](int rc, std::string why) {
    failure = {existed ? classify(rc) : Verdict::Blocked, std::move(why)};
    return nullptr;
  };
  if (openRc != SQLITE_OK) return fail(openRc, raw ? conn->error() : "out of memory");
  if (sqlite3_db_readonly(raw, "main") == 1) return fail(SQLITE_READONLY, "the file is read-only");
  // Until the file has passed its checks, closing must not checkpoint a journal into it: a damaged
  // file is moved aside byte for byte.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);

  long long appId = 0;
  long long version = 0;
  long long tables = 0;
  int rc = conn->queryInt("PRAGMA application_id", appId);
  if (rc != SQLITE_OK) return fail(rc, conn->error());
  {
    Stmt check;
    rc = conn->prepare("PRAGMA quick_check(1)", check);
    if (rc == SQLITE_OK) rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return fail(rc, conn->error());
    const auto* verdict = sqlite3_column_text(check.get(), 0);
    const std::string result = verdict ? reinterpret_cast<const char*>(verdict) : "";
    if (result != "ok") return fail(SQLITE_CORRUPT, "integrity check failed: " + oneLine(result));
  }
  rc = conn->queryInt("SELECT count(*) FROM sqlite_master", tables);
  if (rc == SQLITE_OK) rc = conn->queryInt("PRAGMA user_version", version);
  if (rc != SQLITE_OK) return fail(rc, conn->error());

  const bool fresh = appId == 0 && tables == 0;  // a new or empty file
  if (!fresh && appId != kApplicationId) return fail(SQLITE_FORMAT, "it is not a settings store");
  if (!fresh && version > kFormatVersion) {
    failure = {Verdict::Blocked, "it was written by a newer version of the game (format " +
                                     std::to_string(version) + "); left untouched"};
    return nullptr;
  }

  // WAL with FULL sync: a commit is on disk when it returns and an interrupted one leaves the file
  // intact. journal_mode answers with the mode it got; anything it can give us is still safe.
  {
    Stmt mode;
    rc = conn->prepare("PRAGMA journal_mode=WAL", mode);
    if (rc == SQLITE_OK) rc = sqlite3_step(mode.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc, conn->error());
  }
  rc = conn->exec("PRAGMA synchronous=FULL");
  if (rc != SQLITE_OK) return fail(rc, conn->error());

  if (fresh) {
    // One transaction, so a file carrying our id always has the table too.
    const std::string init = "BEGIN IMMEDIATE; PRAGMA application_id=" + std::to_string(kApplicationId) +
                             "; PRAGMA user_version=" + std::to_string(kFormatVersion) +
                             "; CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL,"
                             " value INTEGER NOT NULL) WITHOUT ROWID; COMMIT;";
    rc = conn->exec(init.c_str());
    if (rc != SQLITE_OK) {
      std::string why = conn->error();
      if (!sqlite3_get_autocommit(raw)) conn->exec("ROLLBACK");
      return fail(rc, std::move(why));
    }
  }

  {
    Stmt select;
    rc = conn->prepare("SELECT key, value FROM settings", select);
    if (rc != SQLITE_OK) return fail(rc, conn->error());
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
      const auto* key = static_cast<const char*>(sqlite3_column_blob(select.get(), 0));
      const int keyBytes = sqlite3_column_bytes(select.get(), 0);
      const long long value = sqlite3_column_int64(select.get(), 1);
      if (sqlite3_column_type(select.get(), 1) != SQLITE_INTEGER || value < INT_MIN || value > INT_MAX) {
        ++skipped;
        continue;
      }
      rows.push_back(
          {std::string(key ? key : "", static_cast<std::size_t>(keyBytes)), static_cast<int>(value)});
    }
    if (rc != SQLITE_DONE) return fail(rc, conn->error());
  }

  // The key is bound as a parameter: keys are arbitrary text.
  rc = conn->prepare("BEGIN IMMEDIATE", conn->begin_);
  if (rc == SQLITE_OK)
    rc = conn->prepare("INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)", conn->upsert_);
  if (rc == SQLITE_OK) rc = conn->prepare("COMMIT", conn->commit_);
  if (rc == SQLITE_OK) rc = conn->prepare("ROLLBACK", conn->rollback_);
  if (rc != SQLITE_OK) return fail(rc, conn->error());

  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return conn;
}

std::string Connection::write(const std::vector<std::pair<const std::string*, int>>& entries) {
  std::string why;
  // Steps a statement and leaves it ready for the next use; the message is taken before the reset.
  auto run = [&](sqlite3_stmt* stmt) {
    const bool done = sqlite3_step(stmt) == SQLITE_DONE;
    if (!done) why = error();
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return done;
  };
  auto abandon = [&] {
    std::string reason = std::move(why);
    if (!sqlite3_get_autocommit(db_)) run(rollback_.get());
    return reason;
  };
  if (!run(begin_.get())) return abandon();
  sqlite3_stmt* upsert = upsert_.get();
  for (const auto& [key, value] : entries) {
    // The key strings outlive this statement's use of them, so SQLite need not copy them.
    if (sqlite3_bind_text64(upsert, 1, key->data(), key->size(), nullptr, SQLITE_UTF8) != SQLITE_OK ||
        sqlite3_bind_int(upsert, 2, value) != SQLITE_OK) {
      why = error();
      sqlite3_clear_bindings(upsert);
      return abandon();
    }
    if (!run(upsert)) return abandon();
  }
  if (!run(commit_.get())) return abandon();
  return {};
}

bool Connection::fileMoved() const {
  int moved = 0;
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) return false;
  return moved != 0;
}

std::string cannotKeep(const fs::path& path, const std::string& reason) {
  return "settings: cannot keep settings in " + path.string() + " (" + reason +
         "); settings will last only for this run";
}

// The outcome of attaching a file: a connection with the file's rows, or none; either way at most one
// line worth logging.
struct Attached {
  std::unique_ptr<Connection> db;
  std::vector<Connection::Row> rows;
  int skipped = 0;
  std::string problem;  // why the path could not be used, when it could not
  std::string message;
};

Attached attach(const fs::path& path) {
  Attached out;
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  auto blocked = [&](std::string problem) {
    out.problem = std::move(problem);
    out.message = cannotKeep(path, out.problem);
    return std::move(out);
  };
  if (ec) return blocked("cannot create its folder: " + ec.message());
  const fs::file_status status = fs::status(path, ec);
  // Not ours to rename: a folder there may hold anything.
  if (fs::is_directory(status)) return blocked("a folder is in the way");
  if (fs::exists(status) && !fs::is_regular_file(status))
    return blocked("something other than a file is in the way");
  Failure failure;
  out.db = Connection::open(path, out.rows, out.skipped, failure);
  if (out.db) return out;
  if (failure.verdict == Verdict::Blocked) return blocked(failure.reason);
  const fs::path aside = moveAside(path, ec);
  if (aside.empty()) return blocked(failure.reason + "; it could not be moved aside: " + ec.message());
  Failure again;
  out.db = Connection::open(path, out.rows, out.skipped, again);
  const std::string what = "settings: " + path.string() + " was unusable (" + failure.reason +
                           "); moved it to " + aside.filename().string();
  if (!out.db) out.problem = "a new store could not be created: " + again.reason;
  out.message = out.db ? what + " and started with empty settings"
                       : what + " but " + out.problem + "; settings will last only for this run";
  return out;
}

}  // namespace

struct SettingsStore::Impl {
  struct Entry {
    int value = 0;
    bool dirty = false;
  };
  using Map = std::map<std::string, Entry, std::less<>>;

  mutable std::mutex mutex;
  Map values;
  std::vector<Map::iterator> dirty;  // map iterators stay valid across inserts
  fs::path path;
  Log* log = nullptr;
  bool onDisk = false;             // false: inMemory(), or the path could not be used
  std::unique_ptr<Connection> db;  // null while on disk only after the file was lost
  bool lostFile = false;           // the file vanished; everything must be written again
  bool failureLogged = false;      // one line per run of failed saves, not one per save

  void markDirty(Map::iterator it) {
    if (it->second.dirty) return;
    it->second.dirty = true;
    dirty.push_back(it);
  }

  void load(const Attached& attached) {
    for (const auto& row : attached.rows) {
      // On a reattach our own values win; rows only the file knows are kept.
      if (values.find(row.key) == values.end()) values.emplace(row.key, Entry{row.value, false});
    }
    if (attached.skipped > 0) {
      log->engine("settings: ignored " + std::to_string(attached.skipped) + " entries in " + path.string() +
                  " whose values are not 32-bit integers");
    }
  }

  void settle() {
    for (auto it : dirty) it->second.dirty = false;
    dirty.clear();
  }

  void failOnce(const std::string& line) {
    if (failureLogged) return;
    failureLogged = true;
    log->engine(line);
  }

  void save() {
    if (dirty.empty()) return;
    if (!onDisk) {
      settle();  // nothing to write to; the open already said so
      return;
    }
    if (db && db->fileMoved()) {
      db.reset();
      lostFile = true;
      // The new file starts empty, so every key is pending again.
      for (auto it = values.begin(); it != values.end(); ++it) markDirty(it);
    }
    if (!db) {
      Attached attached = attach(path);
      if (!attached.db) {
        failOnce("settings: saving to " + path.string() + " failed (the file is gone and " +
                 attached.problem + "); " + std::to_string(dirty.size()) +
                 " changes kept in memory, will retry at the next save");
        return;
      }
      db = std::move(attached.db);
      if (!attached.message.empty()) log->engine(attached.message);
      load(attached);
    }
    std::vector<std::pair<const std::string*, int>> entries;
    entries.reserve(dirty.size());
    for (auto it : dirty) entries.emplace_back(&it->first, it->second.value);
    const std::string why = db->write(entries);
    if (!why.empty()) {
      failOnce("settings: saving to " + path.string() + " failed (" + why + "); " +
               std::to_string(dirty.size()) + " changes kept in memory, will retry at the next save");
      return;
    }
    if (lostFile && !failureLogged) {
      log->engine("settings: " + path.string() +
                  " was removed while the game ran; wrote every setting to a new file");
    }
    lostFile = false;
    failureLogged = false;
    settle();
  }
};

SettingsStore::SettingsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SettingsStore::~SettingsStore() {
  std::lock_guard lock(impl_->mutex);
  impl_->save();
}

std::unique_ptr<SettingsStore> SettingsStore::open(const fs::path& path, Log& log) {
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  impl->log = &log;
  Attached attached = attach(path);
  if (!attached.message.empty()) log.engine(attached.message);
  impl->onDisk = attached.db != nullptr;
  impl->db = std::move(attached.db);
  impl->load(attached);
  return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
}

std::unique_ptr<SettingsStore> SettingsStore::inMemory() {
  return std::unique_ptr<SettingsStore>(new SettingsStore(std::make_unique<Impl>()));
}

int SettingsStore::getInt(std::string_view key) const {
  std::lock_guard lock(impl_->mutex);
  const auto it = impl_->values.find(key);
  return it == impl_->values.end() ? 0 : it->second.value;
}

void SettingsStore::setInt(std::string_view key, int value) {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) {
    it = impl_->values.emplace(std::string(key), Impl::Entry{value, false}).first;
  } else if (it->second.value == value && !it->second.dirty) {
    return;  // already durable with this value
  }
  it->second.value = value;
  impl_->markDirty(it);
}

bool SettingsStore::hasKey(std::string_view key) const {
  std::lock_guard lock(impl_->mutex);
  return impl_->values.find(key) != impl_->values.end();
}

void SettingsStore::save() {
  std::lock_guard lock(impl_->mutex);
  impl_->save();
}

void SettingsStore::flush() { save(); }

int SettingsStore::pendingWrites() const {
  std::lock_guard lock(impl_->mutex);
  return static_cast<int>(impl_->dirty.size());
}

}  // namespace ds
