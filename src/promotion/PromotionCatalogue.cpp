/*
 * Turns downloaded JSON text into checked lists of games and videos, and holds the package id
 * rules those lists depend on. Both parsers take the same path: a nesting scan of the raw text, a
 * parse that does not throw, a check that the root is an object, then a walk that keeps whole
 * entries and notes a problem for the rest. A document refused as a whole returns nothing and sets
 * `error`, while a bad entry costs only itself. No state is kept between calls.
 */
#include "promotion/PromotionCatalogue.h"

#include <charconv>
#include <limits>

#include <nlohmann/json.hpp>

namespace ds {

namespace {

using Json = nlohmann::json;

// Spelled out as ASCII ranges, so the answer does not depend on the locale and the bytes of
// accented or other non-ASCII letters fail whether char is signed or not.
bool packageChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
}

// The parts of `id` split at every '.'.
std::vector<std::string_view> parts(std::string_view id) {
  // The views point into `id` and must not outlive it. Empty parts are kept: "a..b" gives "a", an
  // empty part and "b", which is how validPackageId notices doubled, leading or trailing dots.
  std::vector<std::string_view> out;
  size_t from = 0;
  for (size_t dot = id.find('.'); dot != std::string_view::npos; dot = id.find('.', from)) {
    out.push_back(id.substr(from, dot - from));
    from = dot + 1;
  }
  out.push_back(id.substr(from));
  return out;
}

// The "name" text of entry i of list `key`, or nothing when the list, the entry or its text is
// missing.
std::optional<std::string> nameAt(const Json& doc, const char* key, size_t i) {
  const auto list = doc.find(key);
  // The bounds test does real work, since parallel lists may differ in length: with three ids and
  // two titles, title 2 reads as missing. It must also come before the indexing below, which does
  // not check.
  if (list == doc.end() || !list->is_array() || i >= list->size()) return std::nullopt;
  const Json& entry = (*list)[i];
  if (!entry.is_object()) return std::nullopt;
  const auto name = entry.find("name");
  if (name == entry.end() || !name->is_string()) return std::nullopt;
  return name->get<std::string>();
}

size_t listSize(const Json& doc, const char* key, std::vector<std::string>& problems) {
  const auto list = doc.find(key);
  if (list == doc.end() || !list->is_array()) {
    // A missing list is a problem to log but not a refusal, so a catalogue without videos still
    // delivers its games.
    problems.push_back(std::string("no \"") + key + "\" list");
    return 0;
  }
  return list->size();
}

// Numbers and strings go through the same text reading, so 7 and "7" both give 7. A number written
// 7.0 is a floating-point value and is refused.
std::optional<int> versionOf(const Json& doc) {
  const auto v = doc.find("Version");
  if (v == doc.end()) return std::nullopt;
  std::string text;
  if (v->is_number_integer()) {
    text = v->dump();
  } else if (v->is_string()) {
    text = v->get<std::string>();
  } else {
    return std::nullopt;
  }
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so the end position must be compared
  // too: "7a" would otherwise read as 7. A value too large for int, such as 3000000000, comes back
  // as an error.
  if (ec != std::errc() || at != end || text.empty()) return std::nullopt;
  return value;
}

// Whether `text` nests arrays and objects at most `limit` deep (brackets inside strings are text).
bool nestsWithin(std::string_view text, int limit) {
  // This only counts depth and does not judge whether the text is valid JSON; that is left to the
  // parser. With a limit of 2, "[[1]]" passes and the third bracket of "[[[1]]]" ends the scan.
  int depth = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      // The character after a backslash is passed over, so an escaped quote does not end the
      // string, while a quote after an escaped backslash does.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A closing bracket at depth 0 is ignored. Otherwise stray ones would push the count below
      // zero and give later opening brackets extra room.
      --depth;
    }
  }
  return true;
}

std::string tooDeep(const char* what) {
  return std::string(what) + " is nested deeper than " + std::to_string(kMaxDocumentNesting) + " levels";
}

}  // namespace

bool validPackageId(std::string_view id) {
  if (id.empty() || id.size() > 255) return false;
  for (char c : id)
    if (!packageChar(c)) return false;
  const auto p = parts(id);
  // "com.reef" has two parts and is refused here; "com..reef" has three and is refused below for
  // its empty middle one.
  if (p.size() < 3) return false;
  for (std::string_view part : p)
    if (part.empty()) return false;
  return true;
}

std::string iconKeyOf(std::string_view packageId) {
  const auto p = parts(packageId);
  // Parts after the third play no role: "com.deepscope.reef.lite" gives "reef". The id is not
  // validated here, only split.
  return p.size() < 3 ? std::string() : std::string(p[2]);
}

// The id is put in as it is, without escaping, so callers check it with validPackageId first; the
// characters allowed there need no escaping.
std::string storeAddress(std::string_view packageId) { return "market://details?id=" + std::string(packageId); }

std::optional<PromotionCatalogue> parsePromotionCatalogue(std::string_view text, std::string& error) {
  if (!nestsWithin(text, kMaxDocumentNesting)) {
    error = tooDeep("the catalogue");
    return std::nullopt;
  }
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "the catalogue is not a JSON object";
    return std::nullopt;
  }
  const std::optional<int> version = versionOf(doc);
  if (!version) {
    error = "the catalogue's \"Version\" is missing or not a whole number";
    return std::nullopt;
  }
  PromotionCatalogue c;
  c.version = *version;
  const size_t games = listSize(doc, "PackagesURL", c.problems);
  // Index i addresses the same game in both lists even after an entry was dropped, so later games
  // keep their own titles: if entry 1 of three is bad, games holds entries 0 and 2.
  for (size_t i = 0; i < games; ++i) {
    const std::optional<std::string> id = nameAt(doc, "PackagesURL", i);
    const std::optional<std::string> title = nameAt(doc, "PackagesNAME", i);
    const std::string at = "game " + std::to_string(i);
    if (!id || !validPackageId(*id)) {
      c.problems.push_back(at + ": no usable package id");
    } else if (!title) {
      c.problems.push_back(at + " (" + *id + "): no title");
    } else {
      c.games.push_back({*id, *title, iconKeyOf(*id)});
    }
  }
  const size_t videos = listSize(doc, "VideoURL", c.problems);
  for (size_t i = 0; i < videos; ++i) {
    const std::optional<std::string> url = nameAt(doc, "VideoURL", i);
    const std::optional<std::string> id = nameAt(doc, "VideoPackageNAME", i);
    const std::optional<std::string> title = nameAt(doc, "VideoTITLE", i);
    const std::string at = "video " + std::to_string(i);
    // The tests form a chain, so an entry with several faults is noted once, for the first. The
    // address only has to be non-empty text.
    if (!url || url->empty()) {
      c.problems.push_back(at + ": no address");
    } else if (!id || !validPackageId(*id)) {
      c.problems.push_back(at + ": no usable package id");
    } else if (!title) {
      c.problems.push_back(at + ": no title");
    } else {
      c.videos.push_back({*url, *id, *title});
    }
  }
  return c;
}

std::optional<VideoTurn> nextVideoTurn(int nextGameIndex, int count) {
  if (count <= 0) return std::nullopt;
  int i = nextGameIndex;
  if (i >= count) i = 0;
  // The remainder of a negative number is negative or zero in C++, so count is added before the
  // second remainder. With three videos, -1 gives 2.
  if (i < 0) i = ((i % count) + count) % count;
  // next may equal count and is wrapped on the following call: with three videos, index 2 returns
  // 2 and 3, and 3 then returns 0 and 1.
  return VideoTurn{i, i + 1};
}

std::optional<MoreGamesList> parseMoreGames(std::string_view text, std::string_view key, std::string& error) {
  if (!nestsWithin(text, kMaxDocumentNesting)) {
    error = tooDeep("the more-games list");
    return std::nullopt;
  }
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "the more-games list is not a JSON object";
    return std::nullopt;
  }
  MoreGamesList out;
  const auto list = doc.find(std::string(key));
  if (list == doc.end() || !list->is_array()) {
    out.problems.push_back("no \"" + std::string(key) + "\" list");
    // Returned as an empty list with one problem rather than as a refusal, so `error` stays
    // untouched.
    return out;
  }
  for (size_t i = 0; i < list->size(); ++i) {
    const Json& e = (*list)[i];
    // Gives nothing both for a missing or non-text field and for an entry that is not an object,
    // so one test below covers all these cases.
    const auto field = [&e](const char* k) -> std::optional<std::string> {
      if (!e.is_object()) return std::nullopt;
      const auto v = e.find(k);
      if (v == e.end() || !v->is_string()) return std::nullopt;
      return v->get<std::string>();
    };
    const auto name = field("app_name"), package = field("app_package"), icon = field("icon_url");
    if (!name || !package || !icon) {
      out.problems.push_back("game " + std::to_string(i) + ": not whole");
    } else if (!validPackageId(*package)) {
      out.problems.push_back("game " + std::to_string(i) + ": no usable package id");
    } else {
      out.entries.push_back({*name, *package, *icon});
    }
  }
  return out;
}

}  // namespace ds
