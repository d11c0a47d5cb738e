// The promotion catalogue as the game reads it: its version, the promoted games (package id, title,
// icon key) and the promotion videos (address, package id, title), and the more-games list. The
// catalogue comes from the network, so every entry is checked: an entry that is not whole (a
// title missing because one list is shorter than the other, a value that is not text, a package id
// that could not become a store address) is left out, and what was left out is listed once in
// `problems` for the log. Pure functions: no file, no scene.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ds {

// A package id that may become a store address: letters, digits, dots and underscores only, at
// least three parts split at the dots, none empty, at most 255 characters.
bool validPackageId(std::string_view id);
// The icon key of a package id: its third part ("com.deepscope.reefrunner" gives "reefrunner"),
// empty when it has fewer than three.
std::string iconKeyOf(std::string_view packageId);
// The store page of a game.
std::string storeAddress(std::string_view packageId);

struct PromotedGame {
  std::string packageId;
  std::string title;
  std::string iconKey;
};

struct PromotionVideo {
  std::string url;
  std::string packageId;
  std::string title;
};

struct PromotionCatalogue {
  int version = 0;
  std::vector<PromotedGame> games;    // whole entries, in catalogue order
  std::vector<PromotionVideo> videos; // whole entries, in catalogue order
  std::vector<std::string> problems;  // what was left out and why
};

// How deep a downloaded document may nest its arrays and objects. Ours nest three deep; a deeper
// one is refused before it is read, so that a hostile one costs a scan of its bytes and no more.
inline constexpr int kMaxDocumentNesting = 32;

// Reads a catalogue; nothing (with the reason in `error`) when the text is not a JSON object, is
// nested deeper than kMaxDocumentNesting, or its "Version" is missing or not a whole number (its
// text form read as a decimal integer).
std::optional<PromotionCatalogue> parsePromotionCatalogue(std::string_view text, std::string& error);

// The index of the video to prepare next out of `count`, and what NextGameIndex becomes after
// it; nothing when there are no videos. An index past the end starts over at 0; a negative one
// (a step back just after a new catalogue reset it) wraps round from the end.
struct VideoTurn {
  int index = 0;
  int next = 0;
};
std::optional<VideoTurn> nextVideoTurn(int nextGameIndex, int count);

struct MoreGamesEntry {
  std::string name;
  std::string packageId;
  std::string iconUrl;
};

struct MoreGamesList {
  std::vector<MoreGamesEntry> entries;  // whole entries, in list order
  std::vector<std::string> problems;
};

// The list under `key` ("game_quit_games", "game_over_games") of a more-games document; nothing
// (with the reason) when the text is not a JSON object or is nested deeper than
// kMaxDocumentNesting. A missing key reads as an empty list.
std::optional<MoreGamesList> parseMoreGames(std::string_view text, std::string_view key, std::string& error);

}  // namespace ds
