// deepscope-content: the local promotion content server. Serves a content tree (see
// ContentTree.h) over plain http on loopback, and over https too when given a certificate; with
// --generate it first writes a complete tree. The events and push endpoints keep their data in
// memory. Fault switches make it misbehave the ways a real server or network does, so that tests
// can check the game's answer to each.
//
//   deepscope-content --root DIR [--port N] [--generate] [--fault NAME] [--fault-path PREFIX]
//                     [--tls-cert FILE --tls-key FILE [--tls-port N]] [--stop-on-eof]
//
// It prints the addresses it listens on, one a line (http first), then serves until SIGINT or
// SIGTERM.
#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <thread>

#include "ContentTree.h"

namespace fs = std::filesystem;

namespace {

std::atomic<bool> stopping{false};

// Workers per listener: connections served at once (and connections that may wait to be taken).
constexpr size_t kWorkers = 128;

struct Settings {
  fs::path root;
  std::string fault;       // empty: none
  std::string faultPath;   // the fault applies to paths that begin with this
  size_t oversizeBytes = 3u << 20;
  double stallSeconds = 30;
  std::string httpBase, httpsBase;
};

const std::set<std::string> kFaults = {"404",          "500",          "299",          "stall",       "slow",        "drip",        "drop",
                                       "redirect",     "redirect-file", "redirect-loop", "oversize",   "zip-bomb",
                                       "zip-slip"};

// Waits without waking up in between (a stop ends the whole process); false once stopping.
bool nap(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  return !stopping;
}

std::string contentType(const fs::path& p) {
  const std::string ext = p.extension().string();
  if (ext == ".JSON" || ext == ".json") return "application/json";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg") return "image/jpeg";
  if (ext == ".webp") return "image/webp";
  if (ext == ".mp4") return "video/mp4";
  if (ext == ".zip") return "application/zip";
  if (ext == ".m3u8") return "application/vnd.apple.mpegurl";
  return "application/octet-stream";
}

// The file a request path names inside the root, or nothing when it names none (or tries to
// climb out of the root).
std::optional<fs::path> fileFor(const Settings& s, const std::string& path) {
  if (path.empty() || path[0] != '/' || path.find("..") != std::string::npos || path.find('\0') != std::string::npos)
    return std::nullopt;
  const fs::path file = s.root / path.substr(1);
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  return file;
}

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A document's addresses point at the server that serves it.
void fillBase(std::string& body, const std::string& base) {
  const std::string token = ds::content::kBaseToken;
  for (size_t at = body.find(token); at != std::string::npos; at = body.find(token, at + base.size()))
    body.replace(at, token.size(), base);
}

// Sends `body` as it is, its length announced, a block at a time. Nothing is compressed: a
// compressed answer is only sent once the whole body is compressed, which for a document of tens
// of megabytes kept the first byte back for half a minute.
void sendWhole(httplib::Response& res, std::string body, const std::string& type) {
  if (body.empty()) return res.set_content(body, type);
  auto shared = std::make_shared<std::string>(std::move(body));
  res.set_content_provider(shared->size(), type, [shared](size_t offset, size_t length, httplib::DataSink& sink) {
    constexpr size_t kBlock = 64 * 1024;
    return sink.write(shared->data() + offset, std::min({length, kBlock, shared->size() - offset}));
  });
}

// Sends `body` with its length announced, but closes the connection after half of it.
void dropHalfway(httplib::Response& res, std::string body, const std::string& type) {
  auto shared = std::make_shared<std::string>(std::move(body));
  res.set_content_provider(shared->size(), type, [shared](size_t offset, size_t, httplib::DataSink& sink) {
    const size_t half = shared->size() / 2;
    if (offset >= half) return false;  // the connection goes down here
    sink.write(shared->data() + offset, half - offset);
    return true;
  });
}

// Sends `body` a few bytes at a time, slowly.
void drip(httplib::Response& res, std::string body, const std::string& type) {
  auto shared = std::make_shared<std::string>(std::move(body));
  res.set_chunked_content_provider(type, [shared](size_t offset, httplib::DataSink& sink) {
    if (offset >= shared->size()) {
      sink.done();
      return true;
    }
    if (!nap(0.25)) return false;
    sink.write(shared->data() + offset, std::min<size_t>(16, shared->size() - offset));
    return true;
  });
}

// A body with no announced length that goes on past any cap the game sets.
void oversize(httplib::Response& res, size_t total) {
  res.set_chunked_content_provider("application/octet-stream", [total](size_t offset, httplib::DataSink& sink) {
    if (offset >= total) {
      sink.done();
      return true;
    }
    static const std::string block(64 * 1024, ' ');
    sink.write(block.data(), std::min(block.size(), total - offset));
    return true;
  });
}

class PushQueue {
 public:
  void post(const std::string& token, std::string message) {
    {
      std::lock_guard lock(mutex_);
      queues_[token].push_back(std::move(message));
    }
    changed_.notify_all();
  }
  // The oldest message for the token, waiting up to `seconds` for one.
  std::optional<std::string> take(const std::string& token, double seconds) {
    std::unique_lock lock(mutex_);
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    while (!stopping) {
      auto& q = queues_[token];
      if (!q.empty()) {
        std::string m = std::move(q.front());
        q.pop_front();
        return m;
      }
      if (changed_.wait_until(lock, std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(100))) ==
              std::cv_status::timeout &&
          std::chrono::steady_clock::now() >= end)
        break;
    }
    return std::nullopt;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::deque<std::string>> queues_;
};

struct Events {
  std::mutex mutex;
  std::vector<std::string> bodies;
  // The events of every body, one per JSON line with an "id", each id taken once.
  std::vector<nlohmann::json> lines;
  std::set<std::string> ids;
};

// The path of every file request, in the order they arrived, for tests that count downloads.
struct RequestLog {
  std::mutex mutex;
  std::vector<std::string> paths;
  void add(const std::string& path) {
    std::lock_guard lock(mutex);
    paths.push_back(path);
  }
};

void serveFile(const Settings& s, const httplib::Request& req, httplib::Response& res, const std::string& base) {
  std::string path = req.path;
  const bool faulty = !s.fault.empty() && path.rfind(s.faultPath, 0) == 0;
  if (faulty) {
    const std::string& f = s.fault;
    if (f == "404" || f == "500" || f == "299") {
      res.status = std::stoi(f);
      res.set_content(f == "404" ? "not found\n" : f == "500" ? "server error\n" : "odd success\n", "text/plain");
      return;
    }
    if (f == "stall") {
      nap(s.stallSeconds);
      res.status = 503;
      return;
    }
    if (f == "slow" && !nap(s.stallSeconds)) return;
    if (f == "redirect" && path.rfind("/moved/", 0) != 0) {
      res.set_redirect(base + "/moved" + path, 302);
      return;
    }
    if (f == "redirect-file") {
      res.set_redirect("file:///etc/passwd", 302);
      return;
    }
    if (f == "redirect-loop") {
      res.set_redirect(base + path, 302);
      return;
    }
    if (f == "oversize") {
      oversize(res, s.oversizeBytes);
      return;
    }
    if ((f == "zip-bomb" || f == "zip-slip") && path.ends_with(".zip"))
      path = f == "zip-bomb" ? ds::content::kZipBombFile : ds::content::kZipSlipFile;
  }
  if (path.rfind("/moved/", 0) == 0) path = path.substr(6);  // where "redirect" sends requests
  const std::optional<fs::path> file = fileFor(s, path);
  if (!file) {
    res.status = 404;
    res.set_content("not found\n", "text/plain");
    return;
  }
  std::string body = readAll(*file);
  if (file->extension() == ".JSON" || file->extension() == ".json" || file->extension() == ".m3u8")
    fillBase(body, base);
  const std::string type = contentType(*file);
  if (faulty && s.fault == "drop") return dropHalfway(res, std::move(body), type);
  if (faulty && s.fault == "drip") return drip(res, std::move(body), type);
  sendWhole(res, std::move(body), type);
}

void addRoutes(httplib::Server& server, const Settings& s, const std::string& base, PushQueue& push, Events& events,
               RequestLog& requests) {
  server.Get("/requests", [&requests](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(requests.mutex);
    res.set_content(nlohmann::json(requests.paths).dump(), "application/json");
  });
  server.Post("/events", [&events](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(events.mutex);
    events.bodies.push_back(req.body);
    size_t from = 0;
    while (from < req.body.size()) {
      size_t end = req.body.find('\n', from);
      if (end == std::string::npos) end = req.body.size();
      const nlohmann::json line = nlohmann::json::parse(req.body.substr(from, end - from), nullptr, false);
      if (line.is_object() && line.contains("id") && line["id"].is_string() &&
          events.ids.insert(line["id"].get<std::string>()).second)
        events.lines.push_back(line);
      from = end + 1;
    }
    res.set_content("{\"ok\":true}", "application/json");
  });
  // Every event line taken, in order, each id once: what an analytics back end counts.
  server.Get("/events/lines", [&events](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(events.mutex);
    res.set_content(nlohmann::json(events.lines).dump(), "application/json");
  });
  // The connectivity probe's page (see ContentTree.h). The fault switches apply to it like to any
  // file (--fault 404 --fault-path /probe).
  server.Get("/probe", [&s](const httplib::Request& req, httplib::Response& res) {
    const bool faulty = !s.fault.empty() && req.path.rfind(s.faultPath, 0) == 0;
    if (faulty && (s.fault == "404" || s.fault == "500" || s.fault == "299")) {
      res.status = std::stoi(s.fault);
      res.set_content("fault\n", "text/plain");
      return;
    }
    if (faulty && s.fault == "stall") {
      nap(s.stallSeconds);
      res.status = 503;
      return;
    }
    if (faulty && s.fault == "redirect") {
      res.set_redirect("http://127.0.0.1:1/probe", 302);
      return;
    }
    // The tree's own page; a tree written before it had one gets the same text.
    const std::optional<fs::path> page = fileFor(s, ds::content::kProbePath);
    res.set_content(page ? readAll(*page) : std::string(ds::content::kProbePage), "text/html");
  });
  server.Get("/events", [&events](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(events.mutex);
    nlohmann::json list = nlohmann::json::array();
    for (const auto& b : events.bodies) list.push_back(b);
    res.set_content(list.dump(), "application/json");
  });
  // Queues a message: {"token": T, "message": M} (M any JSON value).
  server.Post("/push", [&push](const httplib::Request& req, httplib::Response& res) {
    const nlohmann::json doc = nlohmann::json::parse(req.body, nullptr, false);
    if (!doc.is_object() || !doc.contains("token") || !doc["token"].is_string() || !doc.contains("message")) {
      res.status = 400;
      res.set_content("{\"error\":\"want {\\\"token\\\": text, \\\"message\\\": value}\"}", "application/json");
      return;
    }
    push.post(doc["token"].get<std::string>(), doc["message"].dump());
    res.set_content("{\"ok\":true}", "application/json");
  });
  // Long poll: the token's next message, or 204 after `wait` seconds (default 25, at most 60).
  server.Get(R"(/push/([A-Za-z0-9_.-]{1,200}))", [&push](const httplib::Request& req, httplib::Response& res) {
    double wait = 25;
    if (req.has_param("wait")) wait = std::clamp(std::atof(req.get_param_value("wait").c_str()), 0.0, 60.0);
    if (std::optional<std::string> m = push.take(req.matches[1], wait)) {
      res.set_content(*m, "application/json");
    } else {
      res.status = 204;
    }
  });
  server.Get(R"(/.*)", [&s, base, &requests](const httplib::Request& req, httplib::Response& res) {
    requests.add(req.path);
    serveFile(s, req, res, base);
  });
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  std::string root, host = "127.0.0.1", tlsCert, tlsKey, generateBase;
  int port = 8080, tlsPort = 0;
  bool generate = false;
  ds::content::GenerateOptions gen;
  CLI::App cli{"deepscope-content: the local promotion content server"};
  cli.add_option("--root", root, "Folder of the content tree")->required();
  cli.add_option("--port", port, "Port for plain http; 0 picks a free one")->check(CLI::Range(0, 65535));
  cli.add_option("--host", host, "Address to listen on (loopback unless told)");
  cli.add_flag("--generate", generate, "Write a complete content tree into --root first");
  cli.add_option("--base", generateBase, "With --generate: the base address written into the documents "
                                         "(by default the documents name whichever server serves them)");
  cli.add_option("--version", gen.version, "With --generate: the catalogue's version");
  cli.add_option("--fault", s.fault, "Misbehave: 404, 500, stall, slow, drip, drop, redirect, redirect-file, redirect-loop, "
                                     "oversize, zip-bomb, zip-slip")
      ->check(CLI::IsMember(kFaults));
  cli.add_option("--fault-path", s.faultPath, "Apply the fault only to paths that begin with this");
  cli.add_option("--stall-seconds", s.stallSeconds, "How long a stalled answer waits");
  cli.add_option("--oversize-bytes", s.oversizeBytes, "How long the oversized body is");
  cli.add_option("--tls-cert", tlsCert, "Certificate (PEM) for https");
  cli.add_option("--tls-key", tlsKey, "Private key (PEM) for https");
  cli.add_option("--tls-port", tlsPort, "Port for https; 0 picks a free one")->check(CLI::Range(0, 65535));
  bool stopOnEof = false;
  cli.add_flag("--stop-on-eof", stopOnEof, "Stop when standard input closes (tests: the server ends with them)");
  CLI11_PARSE(cli, argc, argv);
  if (tlsCert.empty() != tlsKey.empty()) {
    std::cerr << "deepscope-content: --tls-cert and --tls-key go together\n";
    return 2;
  }
  s.root = root;

  // Signals are taken by one thread that stops the servers; every other thread blocks them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  // Every connection keeps a worker while it is kept alive, so the pool is sized for a game that
  // asks for all its icons at once (a pool of one per core left the later ones waiting for the
  // earlier connections' keep-alive to run out, five seconds a round).
  const auto pool = [] { return new httplib::ThreadPool(kWorkers); };
  // The library listens with a queue of five connections waiting to be taken, which such a game
  // overflows too (the rest wait for the system's connect retries, a second and more): each
  // listening socket is remembered as it is made, and its queue lengthened once it listens.
  int httpSocket = -1, httpsSocket = -1;
  const auto remember = [](int& into) {
    return [&into](socket_t sock) {
      httplib::default_socket_options(sock);
      into = sock;
    };
  };
  const auto lengthenQueue = [](int sock) {
    if (sock >= 0) ::listen(sock, static_cast<int>(kWorkers));
  };
  httplib::Server http;
  http.new_task_queue = pool;
  http.set_socket_options(remember(httpSocket));
  std::unique_ptr<httplib::SSLServer> https;
  const int boundPort = port == 0 ? http.bind_to_any_port(host) : (http.bind_to_port(host, port) ? port : -1);
  lengthenQueue(httpSocket);
  if (boundPort < 0) {
    std::cerr << "deepscope-content: cannot listen on " << host << ":" << port << "\n";
    return 1;
  }
  const std::string shownHost = host == "127.0.0.1" ? "127.0.0.1" : host;
  s.httpBase = "http://" + shownHost + ":" + std::to_string(boundPort);
  int boundTls = -1;
  if (!tlsCert.empty()) {
    https = std::make_unique<httplib::SSLServer>(tlsCert.c_str(), tlsKey.c_str());
    https->new_task_queue = pool;
    https->set_socket_options(remember(httpsSocket));
    if (!https->is_valid()) {
      std::cerr << "deepscope-content: cannot use the certificate " << tlsCert << " with key " << tlsKey << "\n";
      return 1;
    }
    boundTls = tlsPort == 0 ? https->bind_to_any_port(host) : (https->bind_to_port(host, tlsPort) ? tlsPort : -1);
    if (boundTls < 0) {
      std::cerr << "deepscope-content: cannot listen for https on " << host << ":" << tlsPort << "\n";
      return 1;
    }
    lengthenQueue(httpsSocket);
    // Certificates for tests name "localhost".
    s.httpsBase = "https://" + std::string(host == "127.0.0.1" ? "localhost" : host) + ":" + std::to_string(boundTls);
  }

  if (generate) {
    if (!generateBase.empty()) gen.base = generateBase;
    std::string error;
    if (!ds::content::generate(s.root, gen, error)) {
      std::cerr << "deepscope-content: generating the tree: " << error << "\n";
      return 1;
    }
  }
  std::error_code ec;
  if (!fs::is_directory(s.root, ec)) {
    std::cerr << "deepscope-content: no content tree at " << root << " (use --generate to write one)\n";
    return 1;
  }

  PushQueue push;
  Events events;
  RequestLog requests;
  addRoutes(http, s, s.httpBase, push, events, requests);
  if (https) addRoutes(*https, s, s.httpsBase, push, events, requests);

  std::cout << s.httpBase << "\n";
  if (https) std::cout << s.httpsBase << "\n";
  std::cout << std::flush;

  std::thread watcher([&] {
    int which = 0;
    sigwait(&signals, &which);
    // Nothing is kept but in memory, so the server ends at once, without waiting for clients'
    // kept-alive connections to time out.
    stopping = true;
    std::_Exit(0);
  });
  std::thread stdinWatcher;
  if (stopOnEof)
    stdinWatcher = std::thread([] {
      char c;
      while (std::fread(&c, 1, 1, stdin) == 1) {
      }
      std::_Exit(0);
    });
  std::thread tlsThread;
  if (https) tlsThread = std::thread([&] { https->listen_after_bind(); });
  http.listen_after_bind();
  std::cerr << "deepscope-content: the listener stopped\n";
  std::_Exit(1);
}
