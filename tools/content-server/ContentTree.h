// The promotion server's tree, as the game reads it: the catalogue with its icon bundle, the
// more-games document with its icons, the promotion videos and the notification banners. The
// generator writes every file; documents that name other files of the tree carry full addresses,
// or the token @BASE@ where the serving address is not known yet (the server fills it in).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ds::content {

// The token a served document's addresses begin with when the tree was written without a base.
inline constexpr const char* kBaseToken = "@BASE@";

// Where each kind of file lives, below the server's base address.
inline constexpr const char* kCataloguePath = "/games/android/crosspromotion/newcrosspromotion/gamespromotion.JSON";
inline constexpr const char* kBundlePath = "/games/android/crosspromotion/newcrosspromotion/crosspromotionbundle.zip";
inline constexpr const char* kMoreGamesPath = "/games/ios/crosspromotion/moregames/moregamesAndroid.JSON";
inline constexpr const char* kBannerFolder = "/games/android/notificationbanner/";
inline constexpr const char* kIconFolder = "/games/icons/";
inline constexpr const char* kVideoFolder = "/games/videos/";
// The connectivity probe's page: a short answer, as a well-known page's first bytes would be.
inline constexpr const char* kProbePath = "/probe";
inline constexpr const char* kProbePage = "<html>deepscope</html>\n";
// Bundles with the faults the game must refuse, served in place of the real one on request.
inline constexpr const char* kZipBombFile = "/faults/zip-bomb.zip";
inline constexpr const char* kZipSlipFile = "/faults/zip-slip.zip";
// More hostile files, fetched by their paths: bundles with an entry named by an absolute path or
// by a drive, pictures whose headers claim 100000 x 100000 pixels, and a JSON document nested a
// hundred thousand deep.
inline constexpr const char* kZipAbsoluteFile = "/faults/zip-absolute.zip";
inline constexpr const char* kZipDriveFile = "/faults/zip-drive.zip";
inline constexpr const char* kHugeClaimPng = "/faults/huge-claim.png";
inline constexpr const char* kHugeClaimWebp = "/faults/huge-claim.webp";
inline constexpr const char* kDeepDocument = "/faults/deep.JSON";

struct Game {
  std::string key;    // the icon key: the package id's third part
  std::string title;
  std::string packageId() const { return "com.deepscope." + key; }
};

// The maker's eight other games, in catalogue order.
const std::vector<Game>& games();
// The games whose promotion videos the catalogue lists (three).
std::vector<Game> videoGames();

struct GenerateOptions {
  std::string base = kBaseToken;  // the base address written into documents
  int version = 1;                // the catalogue's "Version"; the icons carry it too (see generate)
  std::string ownPackageId = "com.deepscope.sniper";  // also gets a banner
  int videoWidth = 320;
  int videoHeight = 180;
  int videoFps = 30;
  int videoFrames = 30;
};

// Writes the whole tree under `root`; false with the reason when a file cannot be made.
bool generate(const std::filesystem::path& root, const GenerateOptions& options, std::string& error);
// Writes only the hostile files above (generate() writes them too); `picture` is a small PNG.
bool writeHostileFiles(const std::filesystem::path& root, const std::vector<uint8_t>& picture, std::string& error);

}  // namespace ds::content
