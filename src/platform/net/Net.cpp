/*
 * Runs HTTP requests on one worker thread over a single curl multi handle and hands the answers
 * back on the thread that calls deliver(). start() records each request in inFlight_, then either
 * answers it at once through local_ or queues a job in submitted_. The worker in run() drives the
 * jobs, checks each redirect itself and puts results in finished_. deliver() merges both result
 * lists and runs the callbacks. mutex_ guards submitted_, finished_ and cancelled_, while
 * inFlight_ and local_ are used without it, so start() and deliver() must be called from the same
 * thread.
 */
#include "platform/net/Net.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>

#include "platform/net/Reachability.h"
#include "platform/net/Url.h"

namespace ds {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr size_t kMB = 1u << 20;

// Indexed by the numeric value of RequestKind, as kNames is, so both tables must keep the enum's
// order. The first two numbers are the byte cap and the total seconds: a bundle may hold 32 *
// 1048576 = 33554432 bytes and take 120 seconds over all its hops.
const std::array<KindLimits, kRequestKinds> kLimits = {{
    {1 * kMB, 30, false, false, true},   // Catalogue
    {1 * kMB, 30, false, false, true},   // List
    {2 * kMB, 30, false, false, true},   // Icon
    {32 * kMB, 120, false, false, true}, // Bundle
    {1 * kMB, 30, false, false, true},   // Events
    {1 * kMB, 75, false, false, true},   // Push: the server holds a long poll for up to a minute
    {80, 15, true, true, false},         // Probe: the one plain request to any host goes nowhere else
}};

const char* const kNames[kRequestKinds] = {"catalogue", "list", "icon", "bundle", "events", "push", "probe"};

// The function-local static makes the global curl setup run once however many Net objects are
// built, even from several threads.
void initCurlOnce() {
  static const bool ready = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)ready;
}

}  // namespace

const KindLimits& limitsOf(RequestKind kind) { return kLimits[static_cast<size_t>(kind)]; }
const char* kindName(RequestKind kind) { return kNames[static_cast<size_t>(kind)]; }

// One transfer as the worker keeps it.
struct Net::Job {
  uint64_t id = 0;
  RequestKind kind = RequestKind::Catalogue;
  std::string url, method, body, contentType;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  HttpResult result;
  // curl writes into this buffer during the transfer, so the job must stay at one address while
  // its handle lives; the worker keeps it behind a unique_ptr for that.
  char errorText[CURL_ERROR_SIZE] = {};
  int redirects = 0;
  SteadyClock::time_point deadline;

  // The handle goes before the header list, because it refers to the list. It must already be out
  // of the multi handle by then.
  ~Job() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }
};

Net::Net(NetSettings settings, Log* log) : settings_(std::move(settings)), log_(log) {
  initCurlOnce();
  if (settings_.probeInterfaces) platformReachable_ = machineHasNetwork();
  // Must exist before the thread starts, since run() reads multi_ as its first step.
  multi_ = curl_multi_init();
  worker_ = std::thread([this] { run(); });
}

// The wake-up cuts short the worker's poll. The join must come before the multi handle is freed,
// as the worker uses it up to its last line. Requests still in flight get no callback.
Net::~Net() {
  stop_ = true;
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
  worker_.join();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

bool Net::internetReachable() const { return override_ ? *override_ : platformReachable_.load(); }

HttpRequestRef Net::get(std::string url, RequestKind kind, Callback onDone) {
  return start(std::move(url), kind, "GET", {}, {}, std::move(onDone));
}

HttpRequestRef Net::post(std::string url, std::string body, std::string contentType, RequestKind kind,
                         Callback onDone) {
  return start(std::move(url), kind, "POST", std::move(body), std::move(contentType), std::move(onDone));
}

HttpRequestRef Net::start(std::string url, RequestKind kind, std::string method, std::string body,
                          std::string contentType, Callback onDone) {
  auto request = std::make_shared<HttpRequest>();
  request->kind_ = kind;
  request->url_ = url;
  request->onDone_ = std::move(onDone);
  const uint64_t id = nextId_++;
  // Registered before any check, so that a refused or offline request also ends through deliver():
  // its callback never runs inside start().
  inFlight_[id] = request;
  const std::string refusal =
      checkWebAddress(url, limitsOf(kind).plainHttpAnywhere ? PlainHttp::Anywhere : PlainHttp::LoopbackOnly);
  if (!refusal.empty()) {
    HttpResult r;
    r.error = refusal;
    finishNow(id, std::move(r));
  } else if (!internetReachable()) {
    HttpResult r;
    r.error = "no internet";
    r.noInternet = true;
    finishNow(id, std::move(r));
  } else {
    auto job = std::make_unique<Job>();
    job->id = id;
    job->kind = kind;
    job->url = std::move(url);
    job->method = std::move(method);
    job->body = std::move(body);
    job->contentType = std::move(contentType);
    {
      std::lock_guard lock(mutex_);
      submitted_.push_back(std::move(job));
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
  }
  return request;
}

void Net::finishNow(uint64_t id, HttpResult result) { local_.push_back({id, std::move(result)}); }

void Net::deliver() {
  std::vector<Finished> ready;
  {
    std::lock_guard lock(mutex_);
    ready = std::move(finished_);
    finished_.clear();
  }
  // Taken out and cleared before the callbacks run, so a request that a callback starts and that
  // is refused at once waits for the next deliver().
  ready.insert(ready.end(), std::make_move_iterator(local_.begin()), std::make_move_iterator(local_.end()));
  local_.clear();
  // Offline: whatever is still under way ends now, as a player without a network would see it.
  if (!internetReachable()) {
    std::vector<uint64_t> dropped;
    for (const auto& [id, request] : inFlight_) {
      // A request whose real result has already arrived keeps it, even though the network is now
      // gone.
      const bool finishing = std::any_of(ready.begin(), ready.end(), [id = id](const Finished& f) { return f.id == id; });
      if (finishing) continue;
      HttpResult r;
      r.error = "no internet";
      r.noInternet = true;
      ready.push_back({id, std::move(r)});
      dropped.push_back(id);
    }
    if (!dropped.empty()) {
      {
        std::lock_guard lock(mutex_);
        // The worker still holds these transfers; it drops them without a result, as the answer is
        // given here.
        cancelled_.insert(cancelled_.end(), dropped.begin(), dropped.end());
      }
      curl_multi_wakeup(static_cast<CURLM*>(multi_));
    }
  }
  for (Finished& f : ready) {
    const auto it = inFlight_.find(f.id);
    // The worker may finish a transfer after its request was ended as offline but before it sees
    // the cancellation; that late result is ignored.
    if (it == inFlight_.end()) continue;  // dropped earlier
    // This copy keeps the request alive once its map entry is erased. Entry, result and done flag
    // are all settled before the callback, which may therefore start new requests.
    std::shared_ptr<HttpRequest> request = it->second;
    inFlight_.erase(it);
    request->result_ = std::move(f.result);
    request->done_ = true;
    if (request->onDone_) {
      const Callback callback = std::move(request->onDone_);
      request->onDone_ = nullptr;
      callback(*request);
    }
  }
}

// --- the worker ------------------------------------------------------------------------------------

namespace {

struct Transfer {
  HttpResult* result;
  size_t cap;
};

// curl passes an item size of 1, so n is the byte count. With a cap of 80 and 70 bytes held, a
// block of 30 adds 10, sets cutOff and returns 0, which curl reports as a write error.
size_t writeBody(char* data, size_t, size_t n, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  std::vector<uint8_t>& body = t.result->body;
  // The inner min keeps the unsigned subtraction from wrapping below zero.
  const size_t room = t.cap - std::min(t.cap, body.size());
  if (n > room) {
    body.insert(body.end(), data, data + room);
    t.result->cutOff = true;
    return 0;  // ends the transfer
  }
  body.insert(body.end(), data, data + n);
  return n;
}

long remainingMs(SteadyClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  // At least 1, because curl takes a timeout of 0 as no timeout at all.
  return std::max<long>(1, static_cast<long>(left));
}

}  // namespace

void Net::run() {
  CURLM* multi = static_cast<CURLM*>(multi_);
  std::map<uint64_t, std::unique_ptr<Job>> active;
  // Curl holds pointers to these entries; a std::map does not move them when others are added or
  // erased.
  std::map<uint64_t, Transfer> transfers;
  SteadyClock::time_point lastLook = SteadyClock::now();

  // Destroys the job, so callers must not touch it afterwards. The handle leaves the multi handle
  // first, since the job's destructor frees it.
  const auto finish = [&](uint64_t id) {
    auto it = active.find(id);
    if (it == active.end()) return;
    curl_multi_remove_handle(multi, it->second->easy);
    std::lock_guard lock(mutex_);
    finished_.push_back({id, std::move(it->second->result)});
    transfers.erase(id);
    active.erase(it);
  };
  const auto aim = [&](Job& j) {
    // Each hop gets what is left of the kind's total time.
    curl_easy_setopt(j.easy, CURLOPT_URL, j.url.c_str());
    // For a kind with 30 seconds in all, a first hop that took 12 leaves the second 18.
    curl_easy_setopt(j.easy, CURLOPT_TIMEOUT_MS, remainingMs(j.deadline));
    j.result.body.clear();
    j.result.cutOff = false;
    j.errorText[0] = 0;
    curl_multi_add_handle(multi, j.easy);
  };
  const auto begin = [&](std::unique_ptr<Job> job) {
    Job& j = *job;
    const KindLimits& limits = limitsOf(j.kind);
    // A positive setting replaces the kind's own total time; zero or less keeps it.
    const double total = settings_.totalSeconds[static_cast<size_t>(j.kind)] > 0
                             ? settings_.totalSeconds[static_cast<size_t>(j.kind)]
                             : limits.totalSeconds;
    j.deadline = SteadyClock::now() + std::chrono::milliseconds(static_cast<long>(total * 1000));
    j.easy = curl_easy_init();
    const uint64_t id = j.id;
    Transfer& t = transfers[id] = Transfer{&j.result, limits.maxBytes};
    CURL* e = j.easy;
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // followed here, each hop checked
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connectSeconds * 1000));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, j.errorText);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "deepscope/0.1");
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    // Lets curl refuse a body by its announced length. Kinds that keep only a prefix go without
    // it, as a long body is still an answer for them.
    if (!limits.keepPrefixOnly) curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    if (!settings_.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, settings_.caFile.c_str());
    if (j.method == "POST") {
      // The size has to be set before the copy: curl then copies that many bytes instead of
      // stopping at the first zero byte.
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(j.body.size()));
      curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, j.body.c_str());
      j.headers = curl_slist_append(j.headers, ("Content-Type: " + j.contentType).c_str());
      curl_easy_setopt(e, CURLOPT_HTTPHEADER, j.headers);
    }
    curl_easy_setopt(e, CURLOPT_PRIVATE, &j);
    // Moves only the pointer, so j still refers to the same job for aim() below.
    active[id] = std::move(job);
    aim(j);
  };
  // What a finished hop means: another hop, or the request's end.
  const auto settle = [&](Job& j, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(j.easy, CURLINFO_RESPONSE_CODE, &status);
    HttpResult& r = j.result;
    r.status = static_cast<int>(status);
    const char* effective = nullptr;
    curl_easy_getinfo(j.easy, CURLINFO_EFFECTIVE_URL, &effective);
    // Copied into the result because curl owns the string and frees it with the handle.
    r.finalUrl = effective ? effective : j.url;
    const KindLimits& limits = limitsOf(j.kind);
    const char* next = nullptr;
    // For a kind that follows no redirects, a 302 falls through to the status check below and ends
    // as "HTTP 302".
    if (code == CURLE_OK && status >= 300 && status < 400 && limits.followsRedirects &&
        curl_easy_getinfo(j.easy, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next) {
      // With a maximum of 5, five redirects are followed and the sixth ends the request.
      if (j.redirects >= settings_.maxRedirects) {
        r.error = "more than " + std::to_string(settings_.maxRedirects) + " redirects";
      } else if (std::string refusal = checkWebAddress(
                     next, limits.plainHttpAnywhere ? PlainHttp::Anywhere : PlainHttp::LoopbackOnly);
                 !refusal.empty()) {
        r.error = "redirect refused: " + refusal;
      } else {
        ++j.redirects;
        j.url = next;
        // A finished handle must be removed and added again before curl will run it for the next
        // hop.
        curl_multi_remove_handle(multi, j.easy);
        aim(j);
        return;
      }
      r.body.clear();
      finish(j.id);
      return;
    }
    // The transfer ended in a write error because writeBody stopped it, so this case must be
    // tested before the general curl error. cutOff stays set and error stays empty.
    if (r.cutOff && limits.keepPrefixOnly && status >= 200 && status < 300) {
      // The probe keeps its first bytes and counts as answered.
    } else if (r.cutOff || code == CURLE_FILESIZE_EXCEEDED) {
      r.cutOff = true;
      r.error = "the " + std::string(kindName(j.kind)) + " body went past its cap of " +
                std::to_string(limits.maxBytes) + " bytes and was cut off";
    } else if (code != CURLE_OK) {
      r.error = j.errorText[0] ? std::string(j.errorText) : std::string(curl_easy_strerror(code));
      if (code == CURLE_OPERATION_TIMEDOUT) r.error = "timed out: " + r.error;
    } else if (status < 200 || status >= 300) {
      r.error = "HTTP " + std::to_string(status);
    }
    finish(j.id);
  };

  while (!stop_) {
    std::vector<std::unique_ptr<Job>> fresh;
    std::vector<uint64_t> cancel;
    {
      std::lock_guard lock(mutex_);
      fresh = std::move(submitted_);
      submitted_.clear();
      cancel = std::move(cancelled_);
      cancelled_.clear();
    }
    // New jobs begin before cancellations are read, so a request submitted and cancelled within
    // one round is found in active and dropped. The other way round it would run on.
    for (auto& job : fresh) begin(std::move(job));
    for (uint64_t id : cancel) {
      auto it = active.find(id);
      if (it == active.end()) continue;
      curl_multi_remove_handle(multi, it->second->easy);
      transfers.erase(id);
      active.erase(it);  // the game thread has already answered it
    }
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Job* j = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &j);
      // The result code is passed by value, as the message is no longer valid once settle()
      // removes the handle.
      if (j) settle(*j, msg->data.result);
    }
    if (settings_.probeInterfaces && SteadyClock::now() - lastLook > std::chrono::seconds(1)) {
      platformReachable_ = machineHasNetwork();
      lastLook = SteadyClock::now();
    }
    // Sleeps until a socket is ready, a wake-up comes or 250 ms pass, which also bounds how late
    // the once-a-second network look can be.
    curl_multi_poll(multi, nullptr, 0, 250, nullptr);
  }
  // Detaches the handles still running before active goes out of scope and the jobs free them.
  for (auto& [id, job] : active) curl_multi_remove_handle(multi, job->easy);
}

}  // namespace ds
