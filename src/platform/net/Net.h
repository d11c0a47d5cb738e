// Web requests and internet reachability, the one door between the game and the network.
//
// A request is sent from the game thread and performed on the network's own worker thread; its
// result is handed back on the game thread, at the start of a frame (the events stage), never in
// the middle of a component's work. A timed routine waits for it with `co_await whenDone(request)`.
// The worker never touches scene objects: it only moves bytes.
//
//   HttpRequestRef r = net.get(url, RequestKind::Catalogue);
//   co_await whenDone(r);
//   if (r->result().ok()) ... r->result().text() ...
//
// Every request is capped by its kind (body size, total time), goes only to https addresses
// (plain http to this machine only, or anywhere for the connectivity probe), follows at most five
// redirects, each checked by the same rule, and ends with a clear error text on any failure.
// While the internet is unreachable every request ends at the next frame with "no internet",
// without waiting for a time-out, and requests in flight are dropped the same way.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"

namespace ds {

// What a request is for; it sets the request's caps.
enum class RequestKind {
  Catalogue,  // the promotion catalogue: 1 MB
  List,       // the more-games list: 1 MB
  Icon,       // one icon image: 2 MB
  Bundle,     // the icon bundle: 32 MB
  Events,     // app events sent (the answer is read up to 1 MB)
  Push,       // a long poll for a push message: 1 MB, a long total time
  Probe,      // the connectivity probe: plain http allowed anywhere, only the first 80 bytes kept
};
inline constexpr size_t kRequestKinds = 7;

struct KindLimits {
  size_t maxBytes;
  double totalSeconds;  // from sending to the last byte
  bool plainHttpAnywhere;
  bool keepPrefixOnly;  // past maxBytes the transfer ends as a success with what it has
  bool followsRedirects = true;  // false: a redirect ends the request as an answer of its status
};
const KindLimits& limitsOf(RequestKind kind);
const char* kindName(RequestKind kind);

struct NetSettings {
  double connectSeconds = 10;
  // Total time per kind; 0 keeps the kind's default (tests shorten them).
  std::array<double, kRequestKinds> totalSeconds{};
  std::string caFile;  // a CA bundle for a private server; empty: the system's
  int maxRedirects = 5;
  // Ask the machine whether it has a network; false: count it as always reachable (tests that set
  // the answer themselves).
  bool probeInterfaces = true;
};

struct HttpResult {
  int status = 0;               // the last answer's status, 0 when none came
  std::vector<uint8_t> body;    // as received, up to the kind's cap
  std::string error;            // empty on success; else what went wrong, for the log
  bool noInternet = false;      // ended because the internet was unreachable
  bool cutOff = false;          // the body went past the kind's cap
  std::string finalUrl;         // after redirects

  // A complete answer with a success status (2xx).
  bool ok() const { return error.empty(); }
  std::string text() const { return std::string(body.begin(), body.end()); }
};

class HttpRequest {
 public:
  RequestKind kind() const { return kind_; }
  const std::string& url() const { return url_; }
  // Set on the game thread at a frame's start; the result is final from then on.
  bool isDone() const { return done_; }
  const HttpResult& result() const { return result_; }

 private:
  friend class Net;
  RequestKind kind_ = RequestKind::Catalogue;
  std::string url_;
  bool done_ = false;
  HttpResult result_;
  std::function<void(const HttpRequest&)> onDone_;
};
using HttpRequestRef = std::shared_ptr<const HttpRequest>;

// Resumes a timed routine in the first frame in which the request is done.
inline WaitAwaiter whenDone(HttpRequestRef request) {
  return until([request] { return request->isDone(); });
}

class Net : public WorldSystem {
 public:
  using Callback = std::function<void(const HttpRequest&)>;

  explicit Net(NetSettings settings = {}, Log* log = nullptr);
  ~Net() override;
  Net(const Net&) = delete;
  Net& operator=(const Net&) = delete;

  // Starts a GET; `onDone` (optional) runs on the game thread when the result is handed over.
  HttpRequestRef get(std::string url, RequestKind kind, Callback onDone = {});
  HttpRequestRef post(std::string url, std::string body, std::string contentType, RequestKind kind,
                      Callback onDone = {});

  // The promotion server's base address (no trailing '/'), set by the app from its configuration.
  void setContentBase(std::string base) { contentBase_ = std::move(base); }
  const std::string& contentBase() const { return contentBase_; }
  std::string contentUrl(std::string_view path) const { return contentBase_ + std::string(path); }

  // Whether the internet counts as reachable: the override when set, else the machine's answer
  // (a non-loopback interface that is up and has a route), refreshed by the worker every second.
  bool internetReachable() const;
  bool platformReachable() const { return platformReachable_; }
  void setReachableOverride(std::optional<bool> reachable) { override_ = reachable; }
  std::optional<bool> reachableOverride() const { return override_; }
  // Requests sent and not yet handed back.
  size_t pending() const { return inFlight_.size(); }

  // Hands finished results to their requests (the frame's events stage calls it).
  void deliver();
  void onEvents(World&) override { deliver(); }

 private:
  struct Job;
  struct Finished {
    uint64_t id;
    HttpResult result;
  };
  HttpRequestRef start(std::string url, RequestKind kind, std::string method, std::string body,
                       std::string contentType, Callback onDone);
  void finishNow(uint64_t id, HttpResult result);
  void run();

  NetSettings settings_;
  Log* log_;
  std::string contentBase_;
  std::optional<bool> override_;
  std::atomic<bool> platformReachable_{true};
  std::map<uint64_t, std::shared_ptr<HttpRequest>> inFlight_;  // game thread only
  std::vector<Finished> local_;                                // finished on the game thread
  uint64_t nextId_ = 1;

  // Shared with the worker.
  std::mutex mutex_;
  std::vector<std::unique_ptr<Job>> submitted_;
  std::vector<uint64_t> cancelled_;
  std::vector<Finished> finished_;
  std::atomic<bool> stop_{false};
  void* multi_ = nullptr;  // the worker's transfer set, woken when jobs arrive
  std::thread worker_;
};

}  // namespace ds
