/*
 * Fills a panel with buttons for other games, using a downloaded JSON catalogue and a bundle of
 * icons, both cached on disk. Show() chooses the path: offline it makes do with the cache, without
 * a catalogue it downloads one, and with a catalogue but no bundle it downloads the bundle.
 * GetJSONFile() goes on to GetAssetBundle() when the catalogue is newer than the version in the
 * preferences, and SaveAssetBundle() then stores the bundle and records that version.
 * ShowCrossPromoGames() builds the buttons from the catalogue file and the bundle.
 */
#include "promotion/CrossPromotionAds.h"

#include <filesystem>
#include <vector>

#include "BuildConfig.h"
#include "platform/core/World.h"
#include "platform/media/DiskJobs.h"
#include "platform/media/FileCache.h"
#include "platform/media/IconBundle.h"
#include "platform/media/UrlOpener.h"
#include "platform/net/Net.h"
#include "platform/prefs/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/PersistentKeys.h"
#include "state/SceneRefs.h"

namespace ds {

namespace {

namespace fs = std::filesystem;

constexpr const char* kCatalogueOnServer = "/games/android/crosspromotion/newcrosspromotion/gamespromotion.JSON";
constexpr const char* kBundleOnServer = "/games/android/crosspromotion/newcrosspromotion/crosspromotionbundle";
constexpr size_t kCatalogueBytes = 1u << 20;

// The error_code overload keeps a failed lookup from throwing; it counts as no file.
bool fileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

}  // namespace

// Every copy, registered or not, switches the game's debug log off for the rest of the run.
void CrossPromotionAds::onCreate() {
  const fs::path resources = world().dataDir / "Resources";
  jsonPath = (resources / "crosspromotion.json").string();
  bundlePath = (resources / (std::string("crosspromotionbundle") + kIconBundleExtension)).string();
  if (const Net* net = world().system<Net>()) {
    androidJSONUrl = net->contentUrl(kCatalogueOnServer);
    bundleURL = net->contentUrl(std::string(kBundleOnServer) + kIconBundleExtension);
  }
  // The paths and addresses above are set on every copy, but only the one that registers survives
  // scene loads and tidies the cache folder.
  if (registerFirst(instance, *this)) {
    keepAcrossLoads(*this);
    startRoutine(RemoveLeftovers());
  }
  world().log().setEnabled(false);
}

Routine CrossPromotionAds::RemoveLeftovers() {
  DiskJobs* disk = world().system<DiskJobs>();
  if (!disk) co_return;
  // Both go ahead of any write this run makes to the folder.
  const DiskJobRef jobs[] = {disk->removeLeftovers(jsonPath), disk->removeLeftovers(bundlePath)};
  for (const DiskJobRef& job : jobs) {
    co_await whenDone(job);
    for (const auto& part : job->removed())
      world().log().engine("promotion cache: removed " + part.filename().string() + ", left by a write that never finished");
  }
}

// A world without a Net system counts as offline.
bool CrossPromotionAds::InternetStatus() {
  const Net* net = world().system<Net>();
  return net && net->internetReachable();
}

bool CrossPromotionAds::GameInstalled(const std::string& /*bundleID*/) { return false; }

bool CrossPromotionAds::panelShown() const { return activeInHierarchy(panel); }
bool CrossPromotionAds::bundleCached() const { return fileExists(bundlePath); }
bool CrossPromotionAds::catalogueCached() const { return fileExists(jsonPath); }

// The catalogue is parsed again at every rebuild of the panel, so logged_ remembers the problems
// already written and each reaches the log once.
void CrossPromotionAds::noteCatalogueProblems(const PromotionCatalogue& catalogue) {
  for (const std::string& problem : catalogue.problems)
    if (logged_.insert(problem).second) world().log().engine("promotion catalogue: left out " + problem);
}

// Gives nullopt both when the file cannot be read and when it cannot be parsed. A read failure is
// logged every time, a parse failure once for each distinct message.
std::optional<PromotionCatalogue> CrossPromotionAds::readCachedCatalogue() {
  std::string error;
  const std::optional<std::vector<uint8_t>> bytes = readWholeFile(jsonPath, kCatalogueBytes, error);
  if (!bytes) {
    world().log().engine("promotion catalogue: cannot read the cached copy: " + error);
    return std::nullopt;
  }
  std::optional<PromotionCatalogue> catalogue =
      parsePromotionCatalogue(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), error);
  if (!catalogue) {
    if (logged_.insert(error).second) world().log().engine("promotion catalogue: the cached copy is unusable: " + error);
    return std::nullopt;
  }
  noteCatalogueProblems(*catalogue);
  return catalogue;
}

void CrossPromotionAds::Show(SceneObject& RefObj, TemplateRef RefButton, Ref<SceneObject> RefContent,
                             Ref<SceneObject> RefLoading) {
  // The latest caller's panel and prototypes replace the earlier ones, so a download still running
  // fills the panel that was enabled last.
  panel = ref(RefObj);
  PrototypeButton = std::move(RefButton);
  PrototypeContent = std::move(RefContent);
  PrototypeLoading = std::move(RefLoading);
  // Cleared here because ShowCrossPromoGames() only ever sets it.
  isAllGamesInstalled = false;
  if (!InternetStatus()) {
    ShowGamesIfFilesExistAtPath();
    return;
  }
  if (!catalogueCached()) {
    startRoutine(GetJSONFile());
    return;
  }
  // Either copy will do: ShowCrossPromoGames() loads the file itself when nothing is in memory.
  if (bundleCached() || bundle) {
    ShowCrossPromoGames();
    return;
  }
  // Reached when the catalogue was stored but the bundle was not, for instance after a failed
  // bundle download. The cached catalogue supplies the version to record with the bundle.
  const std::optional<PromotionCatalogue> catalogue = readCachedCatalogue();
  if (!catalogue) return;
  JsonVersion = catalogue->version;
  startRoutine(GetAssetBundle(JsonVersion));
}

// The fallback when offline or when a download fails. Without a cached catalogue the loading
// object is left showing; with a catalogue but no bundle nothing changes.
void CrossPromotionAds::ShowGamesIfFilesExistAtPath() {
  if (!panelShown()) return;
  if (!catalogueCached()) {
    setActive(PrototypeLoading, true);
    return;
  }
  if (bundle || bundleCached()) ShowCrossPromoGames();
}

CrossPromotionAds::Fetch CrossPromotionAds::fetch(const std::string& url, RequestKind kind) {
  Net* net = world().system<Net>();
  HttpRequestRef request = net ? net->get(url, kind) : nullptr;
  // Built before the request is moved into the Fetch below. With no request the awaiter is a
  // default one.
  WaitAwaiter wait = request ? whenDone(request) : WaitAwaiter{};
  return Fetch{std::move(wait), std::move(request), &world().log()};
}

// Callers can tell two failures apart: no request at all, where GetJSONFile() and GetAssetBundle()
// simply stop, and a request that failed, where they fall back to the cached files.
CrossPromotionAds::Fetched CrossPromotionAds::Fetch::await_resume() const {
  if (!request) return {};
  if (request->result().ok()) return {request, true};
  log->debug(request->result().error);
  return {request, false};
}

Routine CrossPromotionAds::GetJSONFile() {
  // Checked before downloading, because the buttons are built from the catalogue on disk and one
  // that cannot be stored would not be shown.
  DiskJobs* disk = world().system<DiskJobs>();
  if (!disk) co_return;
  const Fetched got = co_await fetch(androidJSONUrl, RequestKind::Catalogue);
  if (!got.request) co_return;
  if (!got.arrived) {
    ShowGamesIfFilesExistAtPath();
    co_return;
  }
  const HttpResult& result = got.request->result();
  std::string error;
  const std::optional<PromotionCatalogue> catalogue = parsePromotionCatalogue(result.text(), error);
  // A catalogue we cannot read the version of replaces nothing: the cache stays as it was.
  if (!catalogue) {
    world().log().engine("promotion catalogue refused: " + error);
    co_return;
  }
  noteCatalogueProblems(*catalogue);
  JsonVersion = catalogue->version;
  const DiskJobRef written = disk->write(jsonPath, result.body);
  // The steps below must wait for the write: ShowCrossPromoGames() reads the catalogue back from
  // jsonPath, not from the copy parsed here.
  co_await whenDone(written);
  if (!written->ok()) {
    world().log().debug("IOException while Json Write: " + written->error());
    co_return;
  }
  // With 3 recorded and 4 in the catalogue the bundle is requested; with 4 recorded and 4 in the
  // catalogue the bundle at hand is shown.
  if (world().prefs().getInt(keys::JsonVersionOnDevice) < JsonVersion) {
    // The old bundle stays in the cache until the new one replaces it whole.
    ResetVideoCrossPromotion();
    startRoutine(GetAssetBundle(JsonVersion));
  } else if (bundleCached() || bundle) {
    ShowCrossPromoGames();
  }
}

// The version travels as a parameter down to SaveAssetBundle(), so the number recorded is the one
// this download was started for, even if JsonVersion changes during a wait.
Routine CrossPromotionAds::GetAssetBundle(int version) {
  const Fetched got = co_await fetch(bundleURL, RequestKind::Bundle);
  if (!got.request) co_return;
  if (!got.arrived) {
    ShowGamesIfFilesExistAtPath();
    co_return;
  }
  const HttpResult& result = got.request->result();
  if (bundle) co_return;  // the one in memory serves the rest of the run
  std::string error;
  std::shared_ptr<const IconBundle> loaded = IconBundle::fromBytes(result.body, error);
  if (!loaded) {
    world().log().engine("icon bundle refused: " + error);
    ShowGamesIfFilesExistAtPath();
    co_return;
  }
  bundle = std::move(loaded);
  // The panel may have been closed during the download. The bundle stays in memory either way,
  // ready for the next showing.
  if (panelShown()) ShowCrossPromoGames();
  startRoutine(SaveAssetBundle(version));
}

// Makes its own request for the bundle and parses the answer only to check it; the buttons go on
// using the bundle in memory.
Routine CrossPromotionAds::SaveAssetBundle(int version) {
  DiskJobs* disk = world().system<DiskJobs>();
  if (!disk) co_return;
  const Fetched got = co_await fetch(bundleURL, RequestKind::Bundle);
  if (!got.arrived) co_return;
  const HttpResult& result = got.request->result();
  // Only a bundle we can read goes into the cache; otherwise the next start tries again.
  std::string error;
  if (!IconBundle::fromBytes(result.body, error)) {
    world().log().engine("icon bundle refused: " + error);
    co_return;
  }
  const DiskJobRef written = disk->write(bundlePath, result.body);
  co_await whenDone(written);
  if (!written->ok()) {
    world().log().debug("IOException while AssetBundle Write: " + written->error());
    co_return;
  }
  // Recorded last, so that after a failed download, check or write the old number stays and the
  // next GetJSONFile() still finds the catalogue newer.
  world().prefs().setInt(keys::JsonVersionOnDevice, version);
}

void CrossPromotionAds::ResetVideoCrossPromotion() { world().prefs().setInt(keys::NextGameIndex, 0); }

void CrossPromotionAds::DestroyAll() {
  // Searches the whole world by tag, not just PrototypeContent, so nothing that must survive a
  // rebuild may carry this tag. makeButton() sets no tag itself; the buttons have to get it from
  // their template.
  for (SceneObject* o : world().findWithTag("prototype")) {
    // Out of the grid at once; gone at the end of the frame.
    o->setActive(false);
    world().destroy(*o);
  }
}

void CrossPromotionAds::ShowCrossPromoGames() {
  // Routines come here after long waits, when the panel may already be hidden; the old buttons are
  // then left alone.
  if (!panelShown()) return;
  setActive(PrototypeLoading, false);
  DestroyAll();
  if (!catalogueCached()) {
    world().log().debug("Show Game Error AsssetBundle Not Exist: ");
    return;
  }
  // The file is loaded at first need and then kept in memory. If it is unusable, bundle stays null
  // and no button is made below.
  if (!bundle && bundleCached()) {
    std::string error;
    bundle = IconBundle::fromFile(bundlePath, error);
    if (!bundle) world().log().engine("icon bundle: the cached copy is unusable: " + error);
  }
  const std::optional<PromotionCatalogue> catalogue = readCachedCatalogue();
  if (!catalogue) return;
  const auto& games = catalogue->games;
  world().log().debug("games count:  " + std::to_string(games.size()));
  for (const PromotedGame& game : games) {
    (void)GameInstalled(game.packageId);
    // A game whose icon is not in the bundle gets no button. This check also lets makeButton() use
    // bundle without testing it.
    if (bundle && bundle->contains(game.iconKey)) {
      makeButton(game);
      isAllGamesInstalled = true;
    }
  }
  if (isAllGamesInstalled) return;
  world().log().debug("games count:  " + std::to_string(games.size()));
  for (const PromotedGame& game : games) {
    if (game.packageId == build::packageId) continue;
    if (bundle && bundle->contains(game.iconKey)) {
      makeButton(game);
      isAllGamesInstalled = true;
    }
  }
}

void CrossPromotionAds::makeButton(const PromotedGame& game) {
  SceneObject* content = PrototypeContent.get();
  if (!content || !PrototypeButton) return;
  SceneObject& button = world().instantiate(PrototypeButton, Vec3(0.0f), Quat{1, 0, 0, 0}, content);
  // The template's child order matters: the first child holds the icon, the second the caption. A
  // missing child or component is skipped.
  if (SceneObject* icon = button.child(0))
    if (Image* image = icon->get<Image>()) image->sprite = bundle->sprite(game.iconKey);
  if (SceneObject* caption = button.child(1))
    if (Text* text = caption->get<Text>()) text->text = game.title;
  button.transform().setLocalScale({1, 1, 1});
  if (Button* control = button.get<Button>()) {
    // The listener needs its own copy of the id, because game belongs to a catalogue that is gone
    // once ShowCrossPromoGames() returns. The handle covers this component being destroyed before
    // the tap.
    const std::string id = game.packageId;
    auto self = ref(*this);
    control->onClick.add([self, id] {
      if (CrossPromotionAds* live = self.get()) live->OnClick(id);
    });
  }
}

void CrossPromotionAds::OnClick(const std::string& pckgName) {
  // Without a UrlOpener in the world a tap opens nothing.
  if (UrlOpener* opener = world().system<UrlOpener>()) opener->open(storeAddress(pckgName));
}

void CrossPromotionAds::visit(FieldVisitor& v) {
  v.field("isPaused", isPaused);
  v.field("androidJSONUrl", androidJSONUrl);
  v.field("bundleURL", bundleURL);
  v.field("bundlePath", bundlePath);
  v.field("jsonPath", jsonPath);
  v.field("PrototypeButton", PrototypeButton);
  v.field("PrototypeContent", PrototypeContent);
  v.field("PrototypeLoading", PrototypeLoading);
  // Listed by the names inside it, and as an empty list until a bundle is loaded.
  v.readOnly("bundle", [this] { return bundle ? bundle->names() : std::vector<std::string>(); });
  v.field("JsonVersion", JsonVersion);
  v.field("panel", panel);
  v.field("isAllGamesInstalled", isAllGamesInstalled);
  v.operation("GetJSONFile", [this] { startRoutine(GetJSONFile()); });
  v.operation("ShowCrossPromoGames", [this] { ShowCrossPromoGames(); });
  v.operation("GameInstalled", [this](std::string id) { return GameInstalled(id); });
  v.operation("InternetStatus", [this] { return InternetStatus(); });
  v.operation("OnClick", [this](std::string id) { OnClick(id); });
}

// Runs at each enabling, so the panel is refreshed whenever it is opened. The object this
// component sits on becomes the panel, and without a registered CrossPromotionAds nothing happens.
void ShowCrossPromoGames::onEnable() {
  if (CrossPromotionAds* promotion = CrossPromotionAds::instance.get())
    promotion->Show(object(), PrototypeButton, PrototypeContent, PrototypeLoading);
}

void ShowCrossPromoGames::visit(FieldVisitor& v) {
  v.field("PrototypeButton", PrototypeButton);
  v.field("PrototypeContent", PrototypeContent);
  v.field("PrototypeLoading", PrototypeLoading);
}

}  // namespace ds
