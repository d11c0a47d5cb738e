// Hostile content from the real content server on loopback: each case is fetched the way the game
// fetches its kind, read by the game's own reader, and kept in the data folder only when it is
// sound. Every case ends in a refusal that says why, nothing is written outside the data folder,
// and a refused download leaves the file already kept there untouched.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <fstream>
#include <map>
#include <thread>

#include "ContentTree.h"
#include "platform/media/FileCache.h"
#include "platform/media/IconBundle.h"
#include "platform/media/ImageDecode.h"
#include "platform/net/Net.h"
#include "platform/net/NetConfig.h"
#include "promotion/PromotionCatalogue.h"
#include "support/ContentServer.h"
#include "support/TempDir.h"

namespace ds::test {
namespace {

namespace fs = std::filesystem;
using Value = nlohmann::json;

enum class Reader { Bundle, Picture, UserFile, Document, Catalogue };

struct HostileCase {
  const char* what;
  const char* path;  // below the server's base
  RequestKind kind;
  Reader reader;
  const char* refusalHas;  // in the fetch's error, the reader's error or the log line
};

// Every file below `folder`, with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    out[fs::relative(e.path(), folder).string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

bool waitDone(Net& net, const HttpRequestRef& request) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!request->isDone() && std::chrono::steady_clock::now() < end) {
    net.deliver();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return request->isDone();
}

class HostileContent : public ::testing::Test {
 protected:
  HostileContent() {
    fs::create_directories(data());
    fs::create_directories(outside());
    std::ofstream(outside() / "untouched.txt") << "a file beside the data folder";
    // What an earlier good run left in the data folder.
    std::ofstream(data() / "kept.bin") << "the last good download";
  }
  fs::path data() const { return sandbox_.path() / "data"; }
  fs::path outside() const { return sandbox_.path() / "outside"; }

  // Fetches, reads and (only when sound) keeps one case; the refusal's text, or empty when kept.
  std::string run(const ContentServer& server, const HostileCase& c) {
    NetSettings settings;
    settings.probeInterfaces = false;
    settings.totalSeconds.fill(10);
    std::vector<std::string> log;
    Log lines([&](LogLevel, std::string_view l) { log.emplace_back(l); });
    Net net(settings, &lines);
    const HttpRequestRef r = net.get(server.url(c.path), c.kind);
    if (!waitDone(net, r)) return "never ended";
    if (!r->result().ok()) return r->result().error;
    const std::vector<uint8_t>& body = r->result().body;
    std::string error;
    switch (c.reader) {
      case Reader::Bundle:
        if (!IconBundle::fromBytes(body, error)) return error;
        break;
      case Reader::Picture:
        if (!decodeImage(body, "icon", error)) return error;
        break;
      case Reader::UserFile: {
        std::ofstream(data() / kUserConfigFile, std::ios::binary).write(reinterpret_cast<const char*>(body.data()),
                                                                         static_cast<std::streamsize>(body.size()));
        ContentConfig builtIn;
        builtIn.contentUrl = "https://content.deepscope.example";
        const ContentConfig config = resolveContentConfig(builtIn, data() / kUserConfigFile, "", lines);
        if (config.contentUrl != "https://content.deepscope.example") return "the user's file changed the address";
        return log.empty() ? "" : log.back();
      }
      case Reader::Document:
        break;  // the network's caps are the whole check
      case Reader::Catalogue: {
        // Only whole entries with package ids that can become store addresses are kept.
        const auto catalogue = parsePromotionCatalogue(r->result().text(), error);
        if (!catalogue) return error;
        std::string kept;
        for (const PromotedGame& g : catalogue->games) kept += g.packageId + " ";
        std::string problems;
        for (const std::string& p : catalogue->problems) problems += p + "; ";
        return "kept " + kept + "| " + problems;
      }
    }
    if (!writeFileAtomically(data() / "kept.bin", body, error)) return "could not keep it: " + error;
    return {};
  }

  TempDir sandbox_;
};

TEST_F(HostileContent, EveryCaseIsRefusedAndNothingLeavesTheDataFolder) {
  using content::kDeepDocument, content::kHugeClaimPng, content::kHugeClaimWebp, content::kZipAbsoluteFile,
      content::kZipDriveFile;
  const HostileCase cases[] = {
      {"a bundle entry named by an absolute path", kZipAbsoluteFile, RequestKind::Bundle, Reader::Bundle,
       "named \"/tmp/deepscope-absolute.png\"; refused"},
      {"a bundle entry named by a drive", kZipDriveFile, RequestKind::Bundle, Reader::Bundle,
       "named \"C:deepscope-drive.png\"; refused"},
      {"a PNG whose header claims 100000 x 100000", kHugeClaimPng, RequestKind::Icon, Reader::Picture,
       "100000 x 100000 pixels; at most 4096"},
      {"a WebP whose header claims 100000 x 100000", kHugeClaimWebp, RequestKind::Icon, Reader::Picture,
       "100000 x 100000 pixels; at most 4096"},
      {"the user's file nested 100000 deep", kDeepDocument, RequestKind::Catalogue, Reader::UserFile,
       "is not a JSON object; its settings are ignored"},
      {"a catalogue of a million entries", "/million-catalogue", RequestKind::Catalogue, Reader::Document,
       "body went past its cap"},
      {"a catalogue that redirects to a local file", "/any.JSON", RequestKind::Catalogue, Reader::Document,
       "redirect refused"},
      {"package ids with quotes, spaces, shell characters, javascript: and a scheme of their own", "/ids.JSON",
       RequestKind::Catalogue, Reader::Catalogue,
       "kept com.deepscope.reefrunner | game 1: no usable package id; game 2: no usable package id; game 3: no "
       "usable package id; game 4: no usable package id; game 5: no usable package id; game 6: no usable package id;"},
  };
  // The generated tree's hostile files, and a catalogue of a million entries, served from one root
  // (without an extension, so the server sends it as the bytes it is).
  TempDir root;
  fs::copy(contentTree() / "faults", root.path() / "faults", fs::copy_options::recursive);
  {
    std::ofstream million(root.path() / "million-catalogue");
    million << R"({"Version": 2, "PackagesNAME": [)";
    for (int i = 0; i < 1'000'000; ++i) million << (i ? "," : "") << R"({"name":"com.deepscope.g)" << i << "\"}";
    million << "]}";
  }
  {
    const char* ids[] = {"com.deepscope.reefrunner", "com.deepscope.\"reef\"", "com.deep scope.reef",
                         "com.deepscope.$(reboot)", "com.deepscope.x;rm -rf ~", "javascript:alert(1)",
                         "deepscope://open/x"};
    Value doc = {{"Version", 3}, {"PackagesURL", Value::array()}, {"PackagesNAME", Value::array()}};
    for (const char* id : ids) {
      doc["PackagesURL"].push_back({{"name", id}});
      doc["PackagesNAME"].push_back({{"name", std::string("Game ") + id}});
    }
    std::ofstream(root.path() / "ids.JSON") << doc.dump();
  }
  const auto before = snapshot(sandbox_.path());
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    const bool redirects = std::string(c.path) == "/any.JSON";
    ContentServer server(redirects ? std::vector<std::string>{"--fault", "redirect-file"} : std::vector<std::string>{},
                         root.path());
    ASSERT_FALSE(server.base().empty());
    const std::string refusal = run(server, c);
    EXPECT_NE(refusal.find(c.refusalHas), std::string::npos) << "got: " << refusal;
    // Nothing new anywhere but the user's file the case itself wrote; the kept download is whole.
    auto after = snapshot(sandbox_.path());
    after.erase("data/" + std::string(kUserConfigFile));
    EXPECT_EQ(after, before);
  }
  EXPECT_FALSE(fs::exists("/tmp/deepscope-absolute.png"));
}

}  // namespace
}  // namespace ds::test
