/*
 * Checks which addresses the opener lets through, what a store link turns into and what is logged,
 * using the recording mode so that the results can be read back from opened().
 */
#include <gtest/gtest.h>

#include "platform/media/UrlOpener.h"

namespace ds {
namespace {

TEST(UrlOpener, OpensHttpsAndStoreLinksOnlyAndRecordsThem) {
  std::vector<std::string> lines;
  Log log([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
  UrlOpener opener(UrlOpener::Mode::Record, "https://store.deepscope.example/store/apps/details", &log);
  // A store link is rewritten to the configured page with its id query kept; an https address
  // passes unchanged.
  const std::pair<const char*, const char*> allowed[] = {
      {"market://details?id=com.deepscope.reefrunner",
       "https://store.deepscope.example/store/apps/details?id=com.deepscope.reefrunner"},
      {"https://social.example/deepscope", "https://social.example/deepscope"},
  };
  for (const auto& [url, becomes] : allowed) EXPECT_TRUE(opener.open(url)) << url;
  // The store links here fail on their id (stray characters or nothing after the equals sign) or
  // on not being a details link.
  const char* refused[] = {
      "http://social.example/deepscope", "file:///etc/passwd", "javascript:alert(1)",
      "market://details?id=com.x;rm -rf ~", "market://details?id=", "market://search?q=x",
      "https://exa mple.com", "--help",
  };
  for (const char* url : refused) EXPECT_FALSE(opener.open(url)) << url;
  ASSERT_EQ(opener.opened().size(), 2u);
  EXPECT_EQ(opener.opened()[0], allowed[0].second);
  EXPECT_EQ(opener.opened()[1], allowed[1].second);
  // Each refusal logs exactly one line, and the two accepted addresses log none.
  EXPECT_EQ(lines.size(), std::size(refused));
}

TEST(UrlOpener, StoreLinksNeedAConfiguredStorePage) {
  UrlOpener opener(UrlOpener::Mode::Record, "");
  std::string error;
  EXPECT_EQ(opener.resolve("market://details?id=com.deepscope.reefrunner", error), "");
  EXPECT_EQ(error, "no store page is configured");
}

}  // namespace
}  // namespace ds
