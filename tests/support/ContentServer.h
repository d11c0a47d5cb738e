// The local promotion content server for tests and benchmarks: the content tree the build
// generated, and a server process per fixture, on a free loopback port, with whatever fault
// switches the test asks for. The process is stopped (SIGTERM) and reaped when the fixture ends.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ContentTree.h"

extern char** environ;

namespace ds::test {

// The tree the build generated for the tests and benchmarks to serve (videos kept short and small).
inline std::filesystem::path contentTree() { return DS_TEST_CONTENT_TREE; }

class ContentServer {
 public:
  // Starts `deepscope-content --root TREE --port 0 ARGS...` and reads the addresses it prints.
  explicit ContentServer(std::vector<std::string> args = {}, std::filesystem::path root = contentTree()) {
    // The server's standard input is a pipe only this process holds: if the test dies without
    // its clean-up, the pipe closes and the server ends with it.
    std::vector<std::string> argv = {DS_CONTENT_SERVER, "--root", root.string(), "--port", "0", "--stop-on-eof"};
    argv.insert(argv.end(), args.begin(), args.end());
    int out[2], in[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    if (pipe2(in, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    if (posix_spawn(&pid_, raw[0], &actions, nullptr, raw.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(in[0]);
    out_ = out[0];
    in_ = in[1];
    const size_t want = args.end() != std::find(args.begin(), args.end(), "--tls-cert") ? 2 : 1;
    std::vector<std::string> lines = readLines(want);
    if (!lines.empty()) base_ = lines[0];
    if (lines.size() > 1) httpsBase_ = lines[1];
  }
  ~ContentServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (out_ >= 0) close(out_);
    if (in_ >= 0) close(in_);
  }
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  // Empty when the server did not start (the test then fails on its first request).
  const std::string& base() const { return base_; }
  const std::string& httpsBase() const { return httpsBase_; }
  std::string url(const std::string& path) const { return base_ + path; }

 private:
  std::vector<std::string> readLines(size_t count) {
    std::vector<std::string> lines;
    std::string buffer;
    while (lines.size() < count) {
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 20000) <= 0) break;  // a server that never answers fails the test, not the run
      char chunk[256];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) break;
      buffer.append(chunk, static_cast<size_t>(n));
      size_t nl;
      while ((nl = buffer.find('\n')) != std::string::npos) {
        lines.push_back(buffer.substr(0, nl));
        buffer.erase(0, nl + 1);
      }
    }
    return lines;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int in_ = -1;
  std::string base_, httpsBase_;
};

}  // namespace ds::test
