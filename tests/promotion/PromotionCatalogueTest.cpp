// The promotion catalogue's rules on their own: which package ids may become store addresses,
// what a malformed catalogue or more-games list keeps, the video rotation's index and the
// more-games list's time parameter.
#include <gtest/gtest.h>

#include <chrono>

#include "promotion/CrossPromotionNew.h"
#include "promotion/PromotionCatalogue.h"

namespace ds {
namespace {

// iconKey is the id's third part, not its last: "com.deep_scope.reef_runner2.extra" gives
// "reef_runner2". It is compared for accepted ids only.
struct IdCase {
  const char* id;
  bool valid;
  const char* iconKey;
};

TEST(PromotionCatalogue, PackageIdsThatMayBecomeStoreAddresses) {
  const IdCase cases[] = {
      {"com.deepscope.reefrunner", true, "reefrunner"},
      {"com.deep_scope.reef_runner2.extra", true, "reef_runner2"},
      {"com.deepscope", false, ""},
      {"reefrunner", false, ""},
      {"", false, ""},
      {"com..reefrunner", false, ""},
      {"com.deepscope.", false, ""},
      {".com.deepscope.x", false, "deepscope"},
      {"com.deepscope.reef runner", false, "reef runner"},
      {"com.deepscope.x&id=evil", false, "x&id=evil"},
      {"com.deepscope.x/../y", false, "x/"},
      {"com.deepscope.x#y", false, "x#y"},
      {"com.deepscope.ü", false, "ü"},
  };
  for (const IdCase& c : cases) {
    EXPECT_EQ(validPackageId(c.id), c.valid) << c.id;
    if (c.valid) {
      EXPECT_EQ(iconKeyOf(c.id), c.iconKey) << c.id;
    }
  }
  // Three parts of plain letters, so only the length, 304 characters, can be the reason for
  // refusing it.
  EXPECT_FALSE(validPackageId("a.b." + std::string(300, 'c')));
  // The id is placed in the address as it stands. That is why '&', '#', '/' and spaces must be
  // refused above: "x&id=evil" would add a second id parameter.
  EXPECT_EQ(storeAddress("com.deepscope.reefrunner"), "market://details?id=com.deepscope.reefrunner");
}

// version counts only where read is true; refused rows carry 0 as a filler.
struct VersionCase {
  const char* json;
  bool read;
  int version;
};

TEST(PromotionCatalogue, TheVersionIsAWholeNumberOrItsDecimalText) {
  // Text must be the number and nothing else, so "3.0" and "7 " fail although they look whole.
  // 99999999999 is a whole number but does not fit a 32-bit int. A catalogue with no Version at
  // all is refused like one that is not an object or not JSON.
  const VersionCase cases[] = {
      {R"({"Version": 3})", true, 3},          {R"({"Version": "12"})", true, 12},
      {R"({"Version": -2})", true, -2},        {R"({"Version": 3.5})", false, 0},
      {R"({"Version": "3.0"})", false, 0},     {R"({"Version": "7 "})", false, 0},
      {R"({"Version": ""})", false, 0},        {R"({"Version": true})", false, 0},
      {R"({"Version": 99999999999})", false, 0}, {R"({"PackagesURL": []})", false, 0},
      {R"([1, 2])", false, 0},                 {R"(not json)", false, 0},
  };
  for (const VersionCase& c : cases) {
    // Fresh for each case, so the check for a message below cannot pass on text left by an earlier
    // one.
    std::string error;
    const auto catalogue = parsePromotionCatalogue(c.json, error);
    EXPECT_EQ(catalogue.has_value(), c.read) << c.json;
    if (catalogue) {
      EXPECT_EQ(catalogue->version, c.version) << c.json;
    } else {
      EXPECT_FALSE(error.empty()) << c.json;
    }
  }
}

TEST(PromotionCatalogue, OnlyWholeEntriesAreKeptAndEachLeftOutOneIsNamed) {
  // The lists are parallel: entry i of PackagesURL belongs with entry i of PackagesNAME, and the
  // three video lists pair up the same way. Here games 0 and 4 are whole; 1, 2 and 3 have unusable
  // ids, and 5 lies past the end of the five titles. Of the videos only 0 is whole: 1 has a bad
  // package id and 2 has none.
  const char* text = R"({
    "Version": 4,
    "PackagesURL": [{"name": "com.deepscope.reefrunner"}, {"name": "com.deepscope"}, {"name": "com.deepscope.x&y"},
                    {"name": 17}, {"name": "com.deepscope.krakenquest"}, {"name": "com.deepscope.pearlhunter"}],
    "PackagesNAME": [{"name": "Reef Runner"}, {"name": "Two Parts"}, {"name": "Bad"}, {"name": "Number"},
                     {"name": "Kraken Quest"}],
    "VideoURL": [{"name": "https://a.example/1.mp4"}, {"name": "https://a.example/2.mp4"}, {"name": "https://a.example/3.mp4"}],
    "VideoPackageNAME": [{"name": "com.deepscope.one"}, {"name": "bad"}],
    "VideoTITLE": [{"name": "One"}, {"name": "Two"}, {"name": "Three"}]
  })";
  std::string error;
  const auto c = parsePromotionCatalogue(text, error);
  ASSERT_TRUE(c) << error;
  ASSERT_EQ(c->games.size(), 2u);
  EXPECT_EQ(c->games[0].packageId, "com.deepscope.reefrunner");
  EXPECT_EQ(c->games[0].title, "Reef Runner");
  EXPECT_EQ(c->games[0].iconKey, "reefrunner");
  // This game stood at index 4 in both lists. Leaving out entries 1 to 3 must not shift the titles
  // against the ids.
  EXPECT_EQ(c->games[1].title, "Kraken Quest");
  ASSERT_EQ(c->videos.size(), 1u);
  EXPECT_EQ(c->videos[0].url, "https://a.example/1.mp4");
  EXPECT_EQ(c->videos[0].title, "One");
  // Three bad package ids and a title missing off the end; two videos not whole.
  EXPECT_EQ(c->problems.size(), 6u);
}

// A readable Version is enough for the catalogue to be accepted. A list of the wrong type, here an
// object in place of an array, is treated like an absent one and reported as a problem, not as an
// error.
TEST(PromotionCatalogue, MissingListsReadAsEmpty) {
  std::string error;
  const auto c = parsePromotionCatalogue(R"({"Version": 1, "PackagesURL": {"name": "x"}})", error);
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->games.empty());
  EXPECT_TRUE(c->videos.empty());
  EXPECT_EQ(c->problems.size(), 2u);  // no usable game list, no video list
}

// next is the stored position going in, and may lie outside the list after the catalogue has
// changed length.
struct TurnCase {
  int next;
  int count;
  int index;  // -1: none
};

TEST(PromotionCatalogue, TheVideoRotationStartsOverPastTheEndAndWrapsBelowZero) {
  // The two ends behave differently. Past the end the rotation restarts at 0, so 7 of 3 gives 0
  // and not 7 % 3 = 1. Below zero it wraps around: -1 of 3 gives 2, -3 gives 0 and -4 gives 2
  // again. An empty list gives no turn at all.
  const TurnCase cases[] = {{0, 3, 0},  {1, 3, 1},  {2, 3, 2},  {3, 3, 0},  {7, 3, 0},
                            {-1, 3, 2}, {-3, 3, 0}, {-4, 3, 2}, {0, 1, 0},  {5, 1, 0},
                            {0, 0, -1}, {-1, 0, -1}};
  for (const TurnCase& c : cases) {
    const auto turn = nextVideoTurn(c.next, c.count);
    if (c.index < 0) {
      EXPECT_FALSE(turn) << c.next << " of " << c.count;
      continue;
    }
    ASSERT_TRUE(turn) << c.next << " of " << c.count;
    EXPECT_EQ(turn->index, c.index) << c.next << " of " << c.count;
    // The new position is not wrapped: after index 2 of 3 it is 3, which the following call turns
    // into 0.
    EXPECT_EQ(turn->next, c.index + 1) << c.next << " of " << c.count;
  }
}

TEST(PromotionCatalogue, MoreGamesListsKeepWholeEntriesUnderTheirKey) {
  const char* text = R"({
    "game_quit_games": [
      {"app_name": "Reef Runner", "app_package": "com.deepscope.reefrunner", "icon_url": "https://a.example/r.png"},
      {"app_name": "No Icon", "app_package": "com.deepscope.noicon"},
      {"app_name": "Bad Id", "app_package": "com.deepscope.x y", "icon_url": "https://a.example/x.png"},
      "not an entry"
    ],
    "game_over_games": []
  })";
  std::string error;
  // An entry needs a name, a valid package id and an icon address. The other three entries each
  // lack one of these or are no object, and each adds one problem.
  const auto quit = parseMoreGames(text, "game_quit_games", error);
  ASSERT_TRUE(quit) << error;
  ASSERT_EQ(quit->entries.size(), 1u);
  EXPECT_EQ(quit->entries[0].name, "Reef Runner");
  EXPECT_EQ(quit->entries[0].packageId, "com.deepscope.reefrunner");
  EXPECT_EQ(quit->entries[0].iconUrl, "https://a.example/r.png");
  EXPECT_EQ(quit->problems.size(), 3u);
  // An empty list is a legitimate answer and adds no problem. A missing key also reads as an empty
  // list, while a document that is not an object is refused.
  const auto over = parseMoreGames(text, "game_over_games", error);
  ASSERT_TRUE(over);
  EXPECT_TRUE(over->entries.empty());
  EXPECT_TRUE(over->problems.empty());
  const auto missing = parseMoreGames(R"({"game_quit_games": []})", "game_over_games", error);
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->entries.empty());
  EXPECT_FALSE(parseMoreGames("[]", "game_quit_games", error));
}

// A document nested deeper than any of ours is refused before it is read, by both readers;
// brackets inside texts are only text, and a document just within the limit reads as usual.
TEST(PromotionCatalogue, DocumentsNestedDeeperThanTheLimitAreRefused) {
  // nested(2) gives "[[]]": arrays inside one another, with nothing else in them.
  const auto nested = [](int depth) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
  };
  const std::string game = R"({"name": "com.deepscope.reefrunner"})";
  // Counting these brackets as structure would leave six levels open (eight opened, two closed),
  // and the document exactly at the limit would then be refused. The escaped quote checks that the
  // text is not taken to end there.
  const std::string title = R"({"name": "Reef [[[[ Runner {{{{ \" ]]"})";
  const auto catalogue = [&](const std::string& extra) {
    return R"({"Version": 4, "PackagesURL": [)" + game + R"(], "PackagesNAME": [)" + title +
           R"(], "Extra": )" + extra + "}";
  };
  const auto moreGames = [&](const std::string& extra) {
    return R"({"game_quit_games": [{"app_name": "Reef [[[[", "app_package": "com.deepscope.reefrunner",)"
           R"( "icon_url": "https://a.example/r.png"}], "extra": )" + extra + "}";
  };
  struct DepthCase {
    int extraDepth;  // the whole document nests one deeper
    bool read;
  };
  // The middle two rows sit on either side of the limit: with the enclosing object counted,
  // kMaxDocumentNesting - 1 makes a document exactly at the limit, and kMaxDocumentNesting one
  // level too deep.
  for (const DepthCase c : {DepthCase{1, true}, {kMaxDocumentNesting - 1, true}, {kMaxDocumentNesting, false},
                            {100000, false}}) {
    SCOPED_TRACE(c.extraDepth);
    std::string error;
    const auto read = parsePromotionCatalogue(catalogue(nested(c.extraDepth)), error);
    EXPECT_EQ(read.has_value(), c.read) << error;
    if (read) {
      ASSERT_EQ(read->games.size(), 1u);
      EXPECT_EQ(read->games[0].title, "Reef [[[[ Runner {{{{ \" ]]");
    } else {
      // The number is written out instead of taken from the constant, so a message giving any
      // other limit fails here.
      EXPECT_EQ(error, "the catalogue is nested deeper than 32 levels");
    }
    // Both readers report through the same string; clearing it keeps the first one's message out
    // of the second check.
    error.clear();
    const auto list = parseMoreGames(moreGames(nested(c.extraDepth)), "game_quit_games", error);
    EXPECT_EQ(list.has_value(), c.read) << error;
    if (list) {
      EXPECT_EQ(list->entries.size(), 1u);
    } else {
      EXPECT_EQ(error, "the more-games list is nested deeper than 32 levels");
    }
  }
}

TEST(PromotionCatalogue, TheTimeParameterCountsWholeSecondsInThirtyTwoBits) {
  using Seconds = std::chrono::seconds;
  using Moment = std::chrono::system_clock::time_point;
  const Moment at(Seconds(1700000000));
  EXPECT_EQ(utcTimeParameter(at), "?t=1700000000");
  EXPECT_EQ(utcTimeParameter(at + std::chrono::milliseconds(999)), utcTimeParameter(at)) << "the same second";
  EXPECT_EQ(utcTimeParameter(at + Seconds(1)), "?t=1700000001");
  // The count wraps as a signed 32-bit number: 2147483653 - 4294967296 = -2147483643.
  EXPECT_EQ(utcTimeParameter(Moment(Seconds(2147483648LL + 5))), "?t=-2147483643");
  const std::string now = CrossPromotionNew::getUTCTime();
  EXPECT_EQ(now.rfind("?t=", 0), 0u);
  // Reads the real clock, with substr(3) dropping "?t=". It holds while the machine's time lies
  // after 1700000000 and before the 32-bit count turns negative.
  EXPECT_GT(std::stoll(now.substr(3)), 1700000000LL);
}

}  // namespace
}  // namespace ds
