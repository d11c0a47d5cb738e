/*
 * Long-polls a push server on a worker thread and hands what arrives to the subscribed handlers.
 * Either subscription starts the one worker, which first obtains the installation's token, raises
 * it, and then repeats a GET that the server may hold open. Handlers therefore run on the worker's
 * thread, not on the caller's. The game thread shares only atomics with the loop, plus a condition
 * variable that ends its naps. The destructor sets the stop flag before it joins, since the poll
 * and the nap both end by seeing it.
 */
#include "platform/services/DesktopPush.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/net/Net.h"
#include "platform/net/Url.h"

namespace ds {

namespace {

constexpr size_t kMaxMessageBytes = 64 * 1024;
// The client's own timeout in run() is 15 s longer, 40 s in all, so a quiet server can answer 204
// before curl gives up.
constexpr int kWaitSeconds = 25;  // how long the server holds a poll

// Accepts 16 to 200 lowercase hex digits, so a damaged or empty token file is replaced, and
// whatever passes can go into the URL path without escaping.
bool validToken(const std::string& t) {
  if (t.size() < 16 || t.size() > 200) return false;
  for (char c : t)
    if (!((c >= 'a' && c <= 'f') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// curl may deliver a body in several pieces, so the limit is checked against the running total.
// Returning fewer bytes than were offered makes curl fail the transfer, which run() then counts as
// a failed poll.
size_t collect(char* data, size_t, size_t n, void* user) {
  auto& body = *static_cast<std::string*>(user);
  if (body.size() + n > kMaxMessageBytes) return 0;  // ends the transfer: not a message
  body.append(data, n);
  return n;
}

}  // namespace

DesktopPush::DesktopPush(std::filesystem::path dataDir, std::string pushUrl, std::string caFile, Net* net, Log& log)
    : dataDir_(std::move(dataDir)), pushUrl_(std::move(pushUrl)), caFile_(std::move(caFile)), net_(net), log_(log) {
  static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;  // before any thread uses it
  (void)curlReady;
  while (!pushUrl_.empty() && pushUrl_.back() == '/') pushUrl_.pop_back();
  // An empty address is not an error here; it only means that push is not configured. A refused
  // address is cleared too, and refused_ is what later tells the two cases apart.
  if (std::string error = checkWebAddress(pushUrl_); !pushUrl_.empty() && !error.empty()) {
    log_.engine("push: the push address is not used: " + error);
    pushUrl_.clear();
    refused_ = true;
  }
}

DesktopPush::~DesktopPush() {
  stop_ = true;
  wake_.notify_all();
  if (checker_.joinable()) checker_.join();
  if (worker_.joinable()) worker_.join();
}

// Answers from memory, then from the file, and only then makes a new token. The returned reference
// outlives the lock, which works because token_ does not change once it is filled.
const std::string& DesktopPush::token() {
  std::lock_guard lock(tokenMutex_);
  if (!token_.empty()) return token_;
  const std::filesystem::path file = dataDir_ / kTokenFile;
  {
    std::ifstream in(file);
    std::string kept;
    if (in >> kept && validToken(kept)) return token_ = kept;
  }
  std::random_device entropy;
  static const char* digits = "0123456789abcdef";
  std::string fresh;
  // Eight random words of 32 bits, each cut into eight 4-bit digits from the low end, give 64 hex
  // characters; a word ending in 0x3a adds "a", then "3".
  for (int i = 0; i < 8; ++i) {
    uint32_t r = entropy();
    for (int k = 0; k < 8; ++k, r >>= 4) fresh.push_back(digits[r & 15]);
  }
  // Written beside, readable by the user alone, and renamed over: never half a token.
  const std::filesystem::path temp = file.string() + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool kept = false;
  if (fd >= 0) {
    // The data is synced before the rename, so the final name never points at contents that have
    // not reached the disk.
    kept = ::write(fd, fresh.data(), fresh.size()) == static_cast<ssize_t>(fresh.size()) && ::fsync(fd) == 0;
    ::close(fd);
    std::error_code ec;
    if (kept) std::filesystem::rename(temp, file, ec);
    kept = kept && !ec;
  }
  if (!kept) log_.engine("push: the installation's token could not be kept; a new one comes next run");
  // A token that could not be stored still serves for the whole of this run.
  return token_ = fresh;
}

// The status is worked out on the calling thread and captured by value, so the checker thread
// touches no member. An earlier check is joined first, which makes a second call wait until the
// first answer has returned.
void DesktopPush::checkAndFixDependencies(StatusHandler answer) {
  if (checker_.joinable()) checker_.join();
  const PushDependencyStatus status = !pushUrl_.empty() ? PushDependencyStatus::Available
                                      : refused_         ? PushDependencyStatus::AddressRefused
                                                         : PushDependencyStatus::NotConfigured;
  checker_ = std::thread([answer = std::move(answer), status] { answer(status); });
}

void DesktopPush::subscribeToken(TokenHandler handler) {
  // The handler goes in before the worker starts, so the first subscriber cannot miss the token,
  // which is raised once.
  handlers_.addToken(std::move(handler));
  startWorker();
}

void DesktopPush::subscribeMessage(MessageHandler handler) {
  handlers_.addMessage(std::move(handler));
  startWorker();
}

void DesktopPush::onEvents(World&) {
  // Without a Net, reachable_ keeps its initial true and the worker simply polls.
  if (!net_) return;
  const bool now = net_->internetReachable();
  if (now != reachable_.exchange(now)) wake_.notify_all();
}

void DesktopPush::startWorker() {
  std::lock_guard lock(mutex_);
  // A joinable worker_ doubles as the "already started" mark. With no usable address no thread
  // starts, so no token is raised either.
  if (worker_.joinable() || pushUrl_.empty()) return;
  worker_ = std::thread([this] { run(); });
}

bool DesktopPush::napFor(double seconds) {
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stop_.load(); });
  return !stop_;
}

bool DesktopPush::parseMessage(const std::string& body, PushMessage& out) {
  // Parsing without exceptions turns bad JSON into a discarded value, which is not an object and
  // so answers false. The ordered type keeps the data keys in the order they were sent.
  const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(body, nullptr, false);
  if (!doc.is_object()) return false;
  out = {};
  if (doc.contains("from") && doc["from"].is_string()) out.from = doc["from"].get<std::string>();
  // Missing or mistyped fields stay empty and the message still counts. Values that are not
  // strings are kept as JSON text: {"n": 5} gives "n" with "5".
  if (doc.contains("data") && doc["data"].is_object())
    for (const auto& [key, value] : doc["data"].items())
      out.data.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
  return true;
}

void DesktopPush::run() {
  const std::string id = token();
  handlers_.raiseToken(id);
  const std::string address = pushUrl_ + "/" + id + "?wait=" + std::to_string(kWaitSeconds);
  CURL* easy = curl_easy_init();
  double backoff = 1;
  while (!stop_ && easy) {
    if (!reachable_) {
      napFor(1);
      continue;
    }
    std::string body;
    // Reset drops the options but keeps open connections, so the next poll can reuse one.
    curl_easy_reset(easy);
    curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
    // curl must not use signals for its timeouts in a program with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed, so polls stay at the address the constructor checked; a 3xx
    // answer counts as a failure.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(kWaitSeconds + 15));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "deepscope/0.1");
    // A stop cuts a poll short rather than waiting for the server.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION,
                     +[](void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
                       return static_cast<DesktopPush*>(self)->stop_ ? 1 : 0;
                     });
    if (!caFile_.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caFile_.c_str());
    const CURLcode code = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (stop_) break;
    PushMessage message;
    if (code == CURLE_OK && status == 204) {
      backoff = 1;
      continue;  // nothing came: ask again
    }
    // A 200 whose body is not a message falls through to the failure path, so a misbehaving server
    // is not polled in a tight loop.
    if (code == CURLE_OK && status == 200 && parseMessage(body, message)) {
      backoff = 1;
      ++received_;
      handlers_.raiseMessage(message);
      continue;
    }
    ++failures_;
    log_.engine(std::string("push: a poll failed (") +
                (code != CURLE_OK ? curl_easy_strerror(code) : ("HTTP " + std::to_string(status)).c_str()) +
                "); trying again in " + std::to_string(static_cast<int>(backoff)) + " s");
    napFor(backoff);
    // Successive failures wait 1, 2, 4, 8, 16, 32 and then 60 s; a 204 or a message starts again
    // at 1.
    backoff = std::min(backoff * 2, 60.0);
  }
  if (easy) curl_easy_cleanup(easy);
}

}  // namespace ds
