// The network against the real content server on loopback: what the game fetches, every fault
// the server can show, and the network's behaviour offline.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "NetFixture.h"
#include "platform/media/IconBundle.h"
#include "platform/media/ImageDecode.h"
#include "support/TestWorld.h"

namespace ds {
namespace {

using Json = nlohmann::json;
using test::ContentServer;
using test::waitDone;

// The fixture keeps no state. The tests that need a server declare it before their Net, so at
// scope end the Net is destroyed first, while the server it talks to is still up.
class NetServer : public ::testing::Test {
 protected:
  // Blocks the test by driving hand-overs through waitDone. The check is an EXPECT because gtest's
  // ASSERT macros cannot be used in a function that returns a value; a request still under way
  // therefore records a failure and yields a default result.
  HttpResult fetch(Net& net, const std::string& url, RequestKind kind) {
    HttpRequestRef r = net.get(url, kind);
    EXPECT_TRUE(waitDone(net, r)) << url;
    return r->isDone() ? r->result() : HttpResult{};
  }
};

TEST_F(NetServer, CatalogueListsEightGamesAndThreeVideosOnThisServer) {
  ContentServer server;
  Net net(test::testNetSettings());
  const HttpResult r = fetch(net, server.url(content::kCataloguePath), RequestKind::Catalogue);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.status, 200);
  const Json doc = Json::parse(r.text());
  EXPECT_EQ(doc["Version"], 1);
  ASSERT_EQ(doc["PackagesURL"].size(), 8u);
  ASSERT_GE(doc["PackagesNAME"].size(), 8u);
  for (const auto& e : doc["PackagesURL"]) EXPECT_TRUE(e["name"].get<std::string>().starts_with("com.deepscope."));
  EXPECT_EQ(doc["PackagesNAME"][0]["name"], "Reef Runner");
  ASSERT_EQ(doc["VideoURL"].size(), 3u);
  ASSERT_EQ(doc["VideoPackageNAME"].size(), 3u);
  ASSERT_EQ(doc["VideoTITLE"].size(), 3u);
  // Links must start with the address of the server started for this very test, so a fixed host
  // left in the document would fail here.
  for (const auto& e : doc["VideoURL"]) EXPECT_TRUE(e["name"].get<std::string>().starts_with(server.base())) << e;
}

TEST_F(NetServer, MoreGamesIconsDecodeInEachFormat) {
  ContentServer server;
  Net net(test::testNetSettings());
  // The query string must not keep the server from finding the document.
  const HttpResult list = fetch(net, server.url(content::kMoreGamesPath) + "?t=1700000000", RequestKind::List);
  ASSERT_TRUE(list.ok()) << list.error;
  const Json doc = Json::parse(list.text());
  ASSERT_EQ(doc["game_quit_games"].size(), 6u);
  ASSERT_EQ(doc["game_over_games"].size(), 5u);
  // Gathers the distinct formats seen over the six icons. The comparison after the loop then needs
  // png, jpeg and webp to occur at least once each, and nothing else.
  std::set<std::string> formats;
  for (const auto& entry : doc["game_quit_games"]) {
    ASSERT_TRUE(entry.contains("app_name") && entry.contains("app_package"));
    // The address is used just as the list gives it, so the test also covers the links inside the
    // document.
    const std::string url = entry["icon_url"];
    const HttpResult icon = fetch(net, url, RequestKind::Icon);
    ASSERT_TRUE(icon.ok()) << url << ": " << icon.error;
    ImageInfo info;
    ASSERT_TRUE(readImageInfo(icon.body, info)) << url;
    formats.insert(info.format);
    std::string error;
    const SpriteRef sprite = decodeSprite(icon.body, entry["app_package"], error);
    ASSERT_TRUE(sprite) << url << ": " << error;
    EXPECT_EQ(sprite->texture->width, 128);
    EXPECT_EQ(sprite->texture->height, 128);
    EXPECT_EQ(sprite->rect.width, 128);
    // The tile's centre is opaque, its corner clear (the rounded tile).
    const auto& px = sprite->texture->rgba;
    // Four bytes a pixel with alpha last: row 64, column 64 of a 128-wide picture is pixel 64 *
    // 128 + 64 = 8256, and its alpha is byte 8256 * 4 + 3 = 33027.
    EXPECT_EQ(px[(64 * 128 + 64) * 4 + 3], 255) << url;
    // JPEG has no alpha channel, so its corner cannot be clear. Wrapping the literal in
    // std::string compares the text and not two pointers.
    if (info.format != std::string("jpeg")) {
      EXPECT_LT(px[3], 40) << url;
    }
  }
  EXPECT_EQ(formats, (std::set<std::string>{"png", "jpeg", "webp"}));
}

TEST_F(NetServer, BundleHoldsAnIconForEveryCatalogueGame) {
  ContentServer server;
  Net net(test::testNetSettings());
  const HttpResult catalogue = fetch(net, server.url(content::kCataloguePath), RequestKind::Catalogue);
  const HttpResult bytes = fetch(net, server.url(content::kBundlePath), RequestKind::Bundle);
  ASSERT_TRUE(bytes.ok()) << bytes.error;
  std::string error;
  auto bundle = IconBundle::fromBytes(bytes.body, error);
  ASSERT_TRUE(bundle) << error;
  const Json doc = Json::parse(catalogue.text());
  for (const auto& e : doc["PackagesURL"]) {
    const std::string id = e["name"];
    // For "com.deepscope.sniper" the inner find gives 3, the outer one, starting at 4, gives 13,
    // and the substring from 14 is "sniper". Anything after a further dot would stay in the key.
    const std::string key = id.substr(id.find('.', id.find('.') + 1) + 1);  // the third part
    ASSERT_TRUE(bundle->contains(key)) << key;
    const SpriteRef s = bundle->sprite(key);
    ASSERT_TRUE(s) << key;
    EXPECT_EQ(s->name, key);
    EXPECT_EQ(s->texture->width, 128);
  }
  // The loop alone would pass with surplus icons in the bundle; the count catches them.
  EXPECT_EQ(bundle->names().size(), 8u);
}

TEST_F(NetServer, BannerPerPackageIdIsWebp) {
  ContentServer server;
  Net net(test::testNetSettings());
  for (const char* id : {"com.deepscope.sniper", "com.deepscope.reefrunner"}) {
    // A banner is named by the whole package id, unlike a bundle icon, whose key is only the id's
    // third part.
    const HttpResult r = fetch(net, server.url(std::string(content::kBannerFolder) + id + ".webp"), RequestKind::Icon);
    ASSERT_TRUE(r.ok()) << id << ": " << r.error;
    ImageInfo info;
    ASSERT_TRUE(readImageInfo(r.body, info));
    EXPECT_STREQ(info.format, "webp");
    std::string error;
    EXPECT_TRUE(decodeImage(r.body, id, error)) << error;
  }
}

// One row of the fault table: what the server is told to do wrong, what is asked of it, and how
// the result must look.
struct FaultCase {
  // Handed to the server as the value of its --fault option.
  const char* fault;
  const char* path;
  RequestKind kind;
  const char* errorHas;  // a piece of the error text; nullptr: the request succeeds
  // Whether the result must say that the body was stopped at the kind's size cap. Looked at only
  // in rows that expect an error.
  bool cutOff;
};

// Every fault ends in a clear result within the kind's total time (two seconds here).
TEST_F(NetServer, EveryFaultEndsInAClearResult) {
  // The oversize fault appears twice because the cap goes with the request kind: 1048576 bytes (1
  // MiB) for the catalogue and 2097152 (2 MiB) for an icon. The error text must name the right
  // one.
  const FaultCase cases[] = {
      {"404", content::kCataloguePath, RequestKind::Catalogue, "HTTP 404", false},
      {"500", content::kCataloguePath, RequestKind::Catalogue, "HTTP 500", false},
      {"stall", content::kCataloguePath, RequestKind::Catalogue, "timed out", false},
      {"drip", content::kCataloguePath, RequestKind::Catalogue, "timed out", false},
      {"drop", content::kBundlePath, RequestKind::Bundle, "transfer closed", false},
      {"redirect", content::kCataloguePath, RequestKind::Catalogue, nullptr, false},
      {"redirect-file", content::kCataloguePath, RequestKind::Catalogue, "redirect refused: the file: scheme", false},
      {"redirect-loop", content::kCataloguePath, RequestKind::Catalogue, "more than 5 redirects", false},
      {"oversize", content::kCataloguePath, RequestKind::Catalogue, "cap of 1048576 bytes", true},
      {"oversize", "/games/icons/reefrunner.png", RequestKind::Icon, "cap of 2097152 bytes", true},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(std::string(c.fault) + " " + c.path);
    // The fault is fixed when the server starts, so each row needs its own server. A stall of five
    // seconds outlasts the client's total of two, which makes the client's time limit end the
    // request.
    ContentServer server({"--fault", c.fault, "--stall-seconds", "5"});
    Net net(test::testNetSettings(2));
    const HttpResult r = fetch(net, server.url(c.path), c.kind);
    if (!c.errorHas) {
      EXPECT_TRUE(r.ok()) << r.error;
      // Success alone would not show that a redirect took place; the final address must be the one
      // the server redirected to.
      EXPECT_NE(r.finalUrl.find("/moved/"), std::string::npos) << r.finalUrl;
      EXPECT_FALSE(r.body.empty());
      continue;
    }
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << r.error;
    EXPECT_EQ(r.cutOff, c.cutOff);
    if (c.cutOff) {
      // A body that ran over the cap may leave a part behind, but never more than the cap itself.
      EXPECT_LE(r.body.size(), limitsOf(c.kind).maxBytes);
    }
    // The server was reachable in all these rows, so a failed transfer must not be reported as
    // being offline.
    EXPECT_FALSE(r.noInternet);
  }
}

TEST_F(NetServer, BadBundlesAreRefusedWithoutWritingAnything) {
  for (const char* fault : {"zip-bomb", "zip-slip"}) {
    SCOPED_TRACE(fault);
    test::TempDir data;
    // Where an entry named "../x" would land if it were unpacked inside the temporary folder:
    // beside it, in the parent.
    const auto outside = data.path().parent_path() / "x";
    ContentServer server({"--fault", fault});
    Net net(test::testNetSettings());
    const HttpResult r = fetch(net, server.url(content::kBundlePath), RequestKind::Bundle);
    ASSERT_TRUE(r.ok()) << r.error;  // the download itself is small and whole
    std::string error;
    EXPECT_FALSE(IconBundle::fromBytes(r.body, error));
    // Each fault must be refused for its own reason: the first for its inflated size, 41943040
    // bytes being 40 MiB, the second for the entry's name. Checking only that loading failed would
    // let a merely damaged archive pass.
    EXPECT_NE(error.find(std::string(fault) == "zip-bomb" ? "inflates to 41943040 bytes" : "named \"../x\""),
              std::string::npos)
        << error;
    EXPECT_TRUE(std::filesystem::is_empty(data.path()));
    EXPECT_FALSE(std::filesystem::exists(outside));
  }
}

TEST_F(NetServer, HttpsWithTheServersCaAndRefusedWithout) {
  test::TempDir dir;
  const auto cert = dir.path() / "cert.pem", key = dir.path() / "key.pem";
  const std::string command = std::string(DS_MAKE_TEST_CERT) + " " + cert.string() + " " + key.string();
  // The command writes the two files the server is about to be given, so the test stops here if it
  // reports failure.
  ASSERT_EQ(std::system(command.c_str()), 0);
  ContentServer server({"--tls-cert", cert.string(), "--tls-key", key.string()});
  ASSERT_TRUE(server.httpsBase().starts_with("https://localhost:")) << server.httpsBase();

  NetSettings trusted = test::testNetSettings();
  // The server's own certificate doubles as the authority the client accepts, so no system-wide
  // certificate store has to know it.
  trusted.caFile = cert.string();
  Net net(trusted);
  const HttpResult ok = fetch(net, server.httpsBase() + content::kCataloguePath, RequestKind::Catalogue);
  ASSERT_TRUE(ok.ok()) << ok.error;
  // The links inside the document must follow the https address it was fetched from, not the
  // server's plain http one.
  EXPECT_NE(ok.text().find(server.httpsBase() + content::kVideoFolder), std::string::npos);

  // Same server and same path as before; only the missing caFile differs, so the refusal can come
  // from nothing else in the settings.
  Net strange(test::testNetSettings());
  const HttpResult refused = fetch(strange, server.httpsBase() + content::kCataloguePath, RequestKind::Catalogue);
  EXPECT_FALSE(refused.ok());
  EXPECT_NE(refused.error.find("certificate"), std::string::npos) << refused.error;
}

TEST_F(NetServer, EventsArePostedAndPushMessagesLongPolled) {
  ContentServer server;
  Net net(test::testNetSettings());
  const HttpRequestRef posted =
      net.post(server.url("/events"), R"({"event":"TestingAppEvent"})", "application/json", RequestKind::Events);
  ASSERT_TRUE(waitDone(net, posted));
  ASSERT_TRUE(posted->result().ok()) << posted->result().error;
  const HttpResult events = fetch(net, server.url("/events"), RequestKind::Events);
  // The server gives back each posted body as a string, so the expected array holds one JSON text
  // and not an object. Comparing the whole array also rules out a duplicated event.
  EXPECT_EQ(Json::parse(events.text()), Json::array({R"({"event":"TestingAppEvent"})"}));

  // The poll is started before the message is queued. Its wait of 20 seconds is longer than the
  // client's total of 10, so it can succeed only by being answered with the message, not by the
  // wait running out.
  const HttpRequestRef poll = net.get(server.url("/push/device-1?wait=20"), RequestKind::Push);
  const HttpRequestRef queued = net.post(server.url("/push"), R"({"token":"device-1","message":{"title":"hi"}})",
                                         "application/json", RequestKind::Events);
  ASSERT_TRUE(waitDone(net, queued));
  ASSERT_TRUE(waitDone(net, poll));
  ASSERT_TRUE(poll->result().ok()) << poll->result().error;
  EXPECT_EQ(Json::parse(poll->result().text()), (Json{{"title", "hi"}}));
}

TEST_F(NetServer, ProbeKeepsTheFirstEightyBytesAndMayUsePlainHttp) {
  ContentServer server;
  Net net(test::testNetSettings());
  const HttpResult r = fetch(net, server.url(content::kCataloguePath), RequestKind::Probe);
  EXPECT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.status, 200);
  // The catalogue is longer than this, yet the result is a success: for a probe, stopping early is
  // the normal end, whereas the other kinds tested above fail when they pass their cap.
  EXPECT_EQ(r.body.size(), 80u);
}

TEST_F(NetServer, PlainHttpElsewhereIsRefusedWithoutSending) {
  Net net(test::testNetSettings());
  const HttpRequestRef r = net.get("http://content.deepscope.example/games", RequestKind::Catalogue);
  // A single hand-over with no waiting must be enough, since the refusal is decided without any
  // answer from the network.
  net.deliver();
  ASSERT_TRUE(r->isDone());
  EXPECT_NE(r->result().error.find("plain http is allowed only to this machine"), std::string::npos);
}

// Offline, every request ends at the next hand-over, and one under way is dropped there too.
TEST_F(NetServer, OfflineEveryRequestReportsNoInternetAtOnce) {
  // The stall of 20 seconds and the total of 60 keep the first request from ending by itself
  // during the test, so only the switch to offline can finish it.
  ContentServer server({"--fault", "stall", "--stall-seconds", "20"});
  Net net(test::testNetSettings(60));
  const HttpRequestRef underWay = net.get(server.url(content::kCataloguePath), RequestKind::Catalogue);
  net.deliver();
  // Shows that a hand-over while online leaves the request under way; otherwise its end further
  // down would prove nothing.
  EXPECT_FALSE(underWay->isDone());
  EXPECT_EQ(net.pending(), 1u);

  net.setReachableOverride(false);
  std::vector<HttpRequestRef> all = {underWay};
  for (RequestKind kind : {RequestKind::Catalogue, RequestKind::List, RequestKind::Icon, RequestKind::Bundle,
                           RequestKind::Events, RequestKind::Push, RequestKind::Probe})
    all.push_back(net.get(server.url(content::kCataloguePath), kind));
  all.push_back(net.post(server.url("/events"), "{}", "application/json", RequestKind::Events));
  // This one hand-over has to finish all nine requests: the one under way, one get for each of
  // seven kinds, and the post.
  net.deliver();
  for (const HttpRequestRef& r : all) {
    ASSERT_TRUE(r->isDone()) << kindName(r->kind());
    EXPECT_TRUE(r->result().noInternet);
    EXPECT_EQ(r->result().error, "no internet");
  }
  EXPECT_EQ(net.pending(), 0u);
  EXPECT_FALSE(net.internetReachable());
  net.setReachableOverride(std::nullopt);
  EXPECT_TRUE(net.internetReachable());  // the machine's answer, counted as yes in these tests
}

// A timed routine waits for its request; the callback and the routine both see the result on the
// game thread, at a frame's start.
class Downloader : public Component {
  // The test fills in url, then watches the other fields to learn how far the routine has come.
  DS_COMPONENT(Downloader)
 public:
  std::string url;
  std::string text;
  bool callbackSawDone = false;
  // Stays at -1 until the routine has resumed, which is the signal the test's loop waits for.
  int64_t resumedFrame = -1;
  void onStart() override { startRoutine(download()); }
  Routine download() {
    Net& net = *world().system<Net>();
    // The callback captures this component, so the component has to stay alive until the request
    // is done.
    HttpRequestRef r = net.get(url, RequestKind::Catalogue, [this](const HttpRequest& done) {
      callbackSawDone = done.isDone();
    });
    // The routine is suspended here while frames go on, and continues once the request is done.
    co_await whenDone(r);
    text = r->result().text();
    // Set last, after text, so that whoever sees a frame number here can rely on the text being in
    // place.
    resumedFrame = world().clock().frame();
  }
};

class NetWorld : public test::WorldTest {};

TEST_F(NetWorld, TimedRoutineWaitsForItsRequest) {
  ContentServer server;
  // As a system of the world, Net is driven by the frames the test runs, so there is no waitDone
  // here. The routine finds it by its type.
  Net& net = world.addSystem(std::make_unique<Net>(test::testNetSettings()));
  auto& d = world.createObject("downloader").add<Downloader>();
  // The routine reads url as soon as it runs, so the address has to be set before the first frame.
  d.url = server.url(content::kCataloguePath);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The answer takes real time, however many frames pass, so the loop is bounded by the clock and
  // sleeps a little between frames.
  while (d.resumedFrame < 0 && std::chrono::steady_clock::now() < end) {
    frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Rejects both the -1 of a routine that never resumed and a resumption in frame 0.
  ASSERT_GE(d.resumedFrame, 1);
  EXPECT_TRUE(d.callbackSawDone);
  EXPECT_NE(d.text.find("\"Version\""), std::string::npos);
  EXPECT_EQ(net.pending(), 0u);
}

// --- the server itself, over plain connections ---------------------------------------------------

// One plain connection to the server, for what the game's network does not show: an answer's
// headers as sent, and connections kept open between requests.
class RawConnection {
 public:
  // Filled in step by step, so status and headers may be set while whole is still false; check
  // whole before relying on the rest.
  struct Answer {
    bool whole = false;  // a status line, headers and the announced length of body all came
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
  };

  explicit RawConnection(const std::string& base) {
    const int port = std::stoi(base.substr(base.rfind(':') + 1));
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
      ::close(fd_);
      // Marks the connection as unusable: get() and more() then return false, and the destructor
      // has nothing to close.
      fd_ = -1;
    }
  }
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  // The object owns its descriptor, and a copy would close the same one a second time.
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // Each line in headers must end in "\r\n", because the blank line that closes the request is
  // added straight after them. HTTP/1.1 keeps the connection open by default, so get() can be
  // called again on it.
  bool get(const std::string& path, const std::string& headers = "") {
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test program. A partial send counts as failure.
    return fd_ >= 0 && ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
  }
  // The next answer on the connection; not whole when it closed first (or nothing came for a
  // minute, which only a broken server shows).
  Answer read() {
    Answer a;
    size_t end = std::string::npos;
    // Looks in the buffer before receiving, since an earlier read() may have left the start of
    // this answer there.
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
      if (!more()) return a;
    std::istringstream head(buffer_.substr(0, end));
    // Removes the head and its four-byte terminator, so that the buffer now begins with the body.
    buffer_.erase(0, end + 4);
    std::string line;
    std::getline(head, line);
    if (line.rfind("HTTP/1.1 ", 0) != 0) return a;
    // The prefix "HTTP/1.1 " is nine characters long, so in "HTTP/1.1 200 OK" the number starts at
    // index 9, and atoi stops at the space after it.
    a.status = std::atoi(line.c_str() + 9);
    while (std::getline(head, line)) {
      // getline cuts at '\n' and leaves the '\r'. The last header has none, because the head was
      // cut off just before its terminator.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string name = line.substr(0, colon);
      // Header names are case-insensitive, so lower case gives one key to look up. The unsigned
      // char parameter matters because tolower is undefined for negative values.
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      a.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
    }
    // Without an announced length there is no telling where the body ends, so such an answer, a
    // chunked one included, is returned as not whole.
    if (!a.headers.count("content-length")) return a;
    const size_t length = std::stoul(a.headers["content-length"]);
    while (buffer_.size() < length)
      if (!more()) return a;
    a.body = buffer_.substr(0, length);
    // Takes out just this body; bytes beyond it belong to the next answer and stay for the next
    // read().
    buffer_.erase(0, length);
    a.whole = true;
    return a;
  }

 private:
  // Waits for one more piece of data and appends it to the buffer. The limit of 60,000 ms holds
  // for each call, not for a whole answer. A timeout, an error and a connection closed by the
  // server (recv gives 0) all return false.
  bool more() {
    pollfd p{fd_, POLLIN, 0};
    if (fd_ < 0 || ::poll(&p, 1, 60'000) <= 0) return false;
    char chunk[65536];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<size_t>(n));
    return true;
  }

  int fd_ = -1;
  // Bytes received but not yet used up; kept between calls to read().
  std::string buffer_;
};

// The path must start with '/', which path + 1 skips: joining an absolute path with the / operator
// would drop the content folder. A file that cannot be opened gives an empty string.
std::string treeFile(const char* path) {
  std::ifstream in(test::contentTree() / (path + 1), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A document goes out as it is, with its length announced, even to a client that would take it
// compressed: the first byte never waits for a whole document to be compressed.
TEST(ContentServerItself, SendsADocumentAsItIsWithItsLengthAnnounced) {
  ContentServer server;
  for (const char* path : {content::kCataloguePath, content::kMoreGamesPath, content::kBundlePath}) {
    SCOPED_TRACE(path);
    RawConnection c(server.base());
    ASSERT_TRUE(c.get(path, "Accept-Encoding: br, gzip, deflate\r\n"));
    const RawConnection::Answer a = c.read();
    ASSERT_TRUE(a.whole);
    EXPECT_EQ(a.status, 200);
    EXPECT_FALSE(a.headers.count("content-encoding")) << a.headers.at("content-encoding");
    std::string expected = treeFile(path);
    // Puts the server's address in place of each token, as the server does when it sends the
    // document. The search resumes at the replaced spot, so it ends only as long as the address
    // does not itself contain the token.
    for (size_t at = expected.find(content::kBaseToken); at != std::string::npos;
         at = expected.find(content::kBaseToken, at))
      expected.replace(at, std::strlen(content::kBaseToken), server.base());
    EXPECT_EQ(a.body, expected);
  }
}

// A game asking for all its icons at once, each on a connection it keeps open: every one is
// answered while all the others stay connected, and the first can still ask again afterwards
// (a server with too few workers answers the later ones only once earlier connections close).
TEST(ContentServerItself, SixtyFourClientsAtOnceAreEachAnsweredWhileTheOthersStayConnected) {
  ContentServer server;
  const std::string path = std::string(content::kIconFolder) + content::games()[0].key + ".png";
  const std::string icon = treeFile(path.c_str());
  // An unreadable file comes back empty, and comparing the answers with it would then mean
  // nothing.
  ASSERT_FALSE(icon.empty());
  // Held by pointer because a RawConnection can be neither copied nor moved, which a growing
  // vector would need.
  std::vector<std::unique_ptr<RawConnection>> clients;
  for (int i = 0; i < 64; ++i) {
    clients.push_back(std::make_unique<RawConnection>(server.base()));
    ASSERT_TRUE(clients.back()->get(path)) << "client " << i;
  }
  // Read from the last client to the first, with all 64 requests already sent and no connection
  // closed, so the latest arrival cannot depend on an earlier one leaving.
  for (int i = 63; i >= 0; --i) {
    const RawConnection::Answer a = clients[static_cast<size_t>(i)]->read();
    ASSERT_TRUE(a.whole) << "client " << i;
    EXPECT_EQ(a.status, 200) << "client " << i;
    EXPECT_EQ(a.body, icon) << "client " << i;
  }
  ASSERT_TRUE(clients[0]->get(path));
  const RawConnection::Answer again = clients[0]->read();
  ASSERT_TRUE(again.whole) << "the first client's connection was closed while the others waited";
  EXPECT_EQ(again.body, icon);
}

}  // namespace
}  // namespace ds
