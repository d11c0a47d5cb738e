/*
 * Checks how addresses are accepted, split into parts and chosen from several sources. The first
 * test runs a table of addresses through checkWebAddress, whose empty result means accepted, the
 * second reads the fields parseUrl fills in, and the third layers a build's settings, a user file
 * and a command-line value through resolveContentConfig. The steps of that last test depend on
 * their order: the file is first absent, then valid, then malformed, and the collected log lines
 * add up from step to step.
 */
#include <gtest/gtest.h>

#include "platform/net/NetConfig.h"
#include "platform/net/Url.h"
#include "support/TempDir.h"

#include <fstream>

namespace ds {
namespace {

struct AddressCase {
  const char* url;
  PlainHttp plain;
  bool allowed;
};

TEST(Url, RequestsGoOverHttpsAndPlainHttpOnlyToThisMachine) {
  const AddressCase cases[] = {
      {"https://content.deepscope.example/games/x.JSON", PlainHttp::LoopbackOnly, true},
      {"HTTPS://Content.Example:8443/a?b=c", PlainHttp::LoopbackOnly, true},
      {"http://127.0.0.1:8080/games", PlainHttp::LoopbackOnly, true},
      {"http://127.12.0.9/games", PlainHttp::LoopbackOnly, true},
      {"http://localhost:1234/", PlainHttp::LoopbackOnly, true},
      {"http://[::1]:1234/", PlainHttp::LoopbackOnly, true},
      {"http://example.com/", PlainHttp::LoopbackOnly, false},
      {"http://127.0.0.1.evil.example/", PlainHttp::LoopbackOnly, false},
      {"http://localhost@evil.example/", PlainHttp::LoopbackOnly, false},
      {"http://example.com/", PlainHttp::Anywhere, true},
      {"file:///etc/passwd", PlainHttp::Anywhere, false},
      {"ftp://example.com/x", PlainHttp::Anywhere, false},
      {"gopher://example.com/", PlainHttp::LoopbackOnly, false},
      {"https://", PlainHttp::LoopbackOnly, false},
      {"https://exa mple.com/", PlainHttp::LoopbackOnly, false},
      {"https://example.com:99999/", PlainHttp::LoopbackOnly, false},
      {"example.com/games", PlainHttp::LoopbackOnly, false},
      {"", PlainHttp::LoopbackOnly, false},
  };
  for (const AddressCase& c : cases) {
    const std::string error = checkWebAddress(c.url, c.plain);
    EXPECT_EQ(error.empty(), c.allowed) << c.url << ": " << error;
  }
}

TEST(Url, PartsOfAnAddress) {
  UrlParts p;
  ASSERT_TRUE(parseUrl("https://user@Host.Example:8443/a/b?c#d", p));
  EXPECT_EQ(p.scheme, "https");
  // The host comes out in lower case and without the user info, while the path keeps its query and
  // fragment.
  EXPECT_EQ(p.host, "host.example");
  EXPECT_EQ(p.port, 8443);
  EXPECT_EQ(p.path, "/a/b?c#d");
  ASSERT_TRUE(parseUrl("http://[::1]/x", p));
  EXPECT_EQ(p.host, "::1");
  // No port in the address reads as -1, not as the scheme's default; since p is reused, this also
  // shows that 8443 does not linger.
  EXPECT_EQ(p.port, -1);
}

TEST(NetConfig, UserFileThenCommandLineOverrideTheBuiltInAddress) {
  test::TempDir dir;
  std::vector<std::string> lines;
  // The sink holds lines by reference, so lines is declared first and outlives the log.
  Log log([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
  ContentConfig built;
  built.contentUrl = "https://content.deepscope.example/";
  built.storePageUrl = "https://store.example/store/apps/details";

  ContentConfig c = resolveContentConfig(built, dir.path() / kUserConfigFile, "", log);
  EXPECT_EQ(c.contentUrl, "https://content.deepscope.example");  // no file: the build's value, trimmed
  EXPECT_TRUE(lines.empty());

  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next call reads it.
  std::ofstream(dir.path() / kUserConfigFile) << R"({"contentUrl": "http://127.0.0.1:8080/", "caFile": "/tmp/ca.pem"})";
  c = resolveContentConfig(built, dir.path() / kUserConfigFile, "", log);
  EXPECT_EQ(c.contentUrl, "http://127.0.0.1:8080");
  EXPECT_EQ(c.caFile, "/tmp/ca.pem");

  c = resolveContentConfig(built, dir.path() / kUserConfigFile, "https://cdn.example", log);
  EXPECT_EQ(c.contentUrl, "https://cdn.example");

  // Values that are not acceptable are reported and leave the previous one.
  c = resolveContentConfig(built, dir.path() / kUserConfigFile, "http://cdn.example", log);
  // The fallback is one layer down, to the file's address, not all the way to the build's.
  EXPECT_EQ(c.contentUrl, "http://127.0.0.1:8080");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("--content"), std::string::npos) << lines[0];

  std::ofstream(dir.path() / kUserConfigFile) << "{not json";
  c = resolveContentConfig(built, dir.path() / kUserConfigFile, "", log);
  EXPECT_EQ(c.contentUrl, "https://content.deepscope.example");
  // The refusal above is still counted, so the malformed file added exactly one line.
  EXPECT_EQ(lines.size(), 2u);
}

}  // namespace
}  // namespace ds
