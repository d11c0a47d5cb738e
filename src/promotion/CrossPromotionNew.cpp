/*
 * Fills a panel's grid with game buttons, either from a downloaded list or from the icons and
 * titles the component already holds. Opening the panel clears the tagged buttons, then shows the
 * built-in games or starts the list download. The list's answer is parsed, its entries start icon
 * downloads, and an icon that arrives becomes a button. The callbacks hold a reference to the
 * component and look it up again before use, since it may be gone when an answer comes.
 */
#include "promotion/CrossPromotionNew.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/media/ImageDecode.h"
#include "platform/media/UrlOpener.h"
#include "platform/services/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "promotion/PromotionCatalogue.h"
#include "state/SceneRefs.h"

namespace ds {

namespace {

constexpr const char* kListOnServer = "/games/ios/crosspromotion/moregames/moregamesAndroid.JSON";
constexpr int kDefaultGames = 10;
// A list from the network names at most this many games: each costs an icon download.
constexpr size_t kMostListedGames = 24;

}  // namespace

std::string utcTimeParameter(std::chrono::system_clock::time_point now) {
  const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  // The cast wraps instead of failing: 2147483648 seconds, reached in January 2038, becomes
  // -2147483648, which still gives an address that changes each second.
  return "?t=" + std::to_string(static_cast<int32_t>(seconds));
}

std::string CrossPromotionNew::getUTCTime() { return utcTimeParameter(std::chrono::system_clock::now()); }

void CrossPromotionNew::onCreate() {
  // Without a network system the address stays as it was; DownloadJSON stops on the same
  // condition, so it is not used then.
  if (const Net* net = world().system<Net>()) ANDROID_JSON_URL = net->contentUrl(kListOnServer);
}

bool CrossPromotionNew::InternetStatus() {
  const Net* net = world().system<Net>();
  return net && net->internetReachable();
}

void CrossPromotionNew::noteOnce(const std::string& line) {
  // insert reports true only for text not yet in the set, so reopening the panel with the same bad
  // list does not repeat its lines.
  if (logged_.insert(line).second) world().log().engine(line);
}

void CrossPromotionNew::onEnable() {
  world().log().setEnabled(false);
  // Clearing comes before the choice of source, so buttons of the last opening never stand beside
  // the new ones.
  DestroyAll();
  if (!InternetStatus()) {
    showDefaultGames();
    return;
  }
  DownloadJSON();
}

// Every game button of every list goes: both lists and the promotion panel share the tag. (There
// is no engine cache of downloaded content to clear here: requests never answer from one.)
void CrossPromotionNew::DestroyAll() {
  for (SceneObject* o : world().findWithTag("prototype")) {
    // Switched off as well as destroyed, so the button is out of use even while its destruction is
    // only requested; DownloadICON tells such objects apart with destroyRequested.
    o->setActive(false);
    world().destroy(*o);
  }
}

void CrossPromotionNew::DownloadJSON() {
  Net* net = world().system<Net>();
  if (!net) return;
  auto self = ref(*this);
  // The request stays in `thread` until its callback resets it, which is how visit can report a
  // download in flight.
  thread = net->get(ANDROID_JSON_URL + getUTCTime(), RequestKind::List, [self](const HttpRequest& request) {
    CrossPromotionNew* live = self.get();
    if (!live) return;
    const HttpResult& result = request.result();
    if (!result.ok()) {
      live->world().log().debug("Download Exception" + result.error);
    } else if (!result.body.empty()) {
      live->ProcessJSON(result.text());
    }
    live->thread.reset();
  });
}

void CrossPromotionNew::ProcessJSON(const std::string& jsonString) {
  if (jsonString.empty()) return;
  // With exceptions turned off, malformed text yields a discarded value instead of a throw; visit
  // tests for that before it dumps the document.
  jsonData = nlohmann::json::parse(jsonString, nullptr, false);
  const std::string& tag = object().tag();
  // An object with any other tag has no list to read and stops here, before an icon is requested.
  const char* key = tag == "gamequit" ? "game_quit_games" : tag == "gameover" ? "game_over_games" : nullptr;
  if (!key) return;
  std::string error;
  const std::optional<MoreGamesList> list = parseMoreGames(jsonString, key, error);
  if (!list) {
    noteOnce("more-games list refused: " + error);
    return;
  }
  for (const std::string& problem : list->problems) noteOnce("more-games list: left out " + problem);
  if (list->entries.size() > kMostListedGames)
    noteOnce("more-games list: only the first " + std::to_string(kMostListedGames) + " of " +
             std::to_string(list->entries.size()) + " games are shown");
  // With 30 entries n is 24, so i runs from 0 to 23; both go to DownloadICON, which compares i
  // with n - 1 to recognise the last entry.
  const int n = static_cast<int>(std::min(list->entries.size(), kMostListedGames));
  for (int i = 0; i < n; ++i) {
    // Asked again for each entry, because the network can go away while the requests are being
    // started.
    if (!InternetStatus()) continue;
    const MoreGamesEntry& e = list->entries[static_cast<size_t>(i)];
    DownloadICON(e.name, e.packageId, e.iconUrl, n, i);
  }
}

// Downloads run side by side; each makes its button when its answer is handed over, whether or
// not the panel is still open.
void CrossPromotionNew::DownloadICON(std::string name, std::string package, std::string url, int length, int i) {
  // The callback runs after this call has returned, so it owns copies of the name and the package
  // id instead of referring to the list entry.
  Net* net = world().system<Net>();
  if (!net) return;
  auto self = ref(*this);
  net->get(std::move(url), RequestKind::Icon, [self, name, package, length, i](const HttpRequest& request) {
    CrossPromotionNew* live = self.get();
    if (!live) return;
    const HttpResult& result = request.result();
    ImageInfo info;
    // A failed, empty or unrecognisable answer makes no button; the other downloads go on without
    // it.
    if (!result.ok() || result.body.empty() || !readImageInfo(result.body, info)) return;
    if (SceneObject* grid = live->content.get(); grid && grid->childCount() > 0) setActive(live->loading, false);
    live->s = live->ConvertToWebP(result.body);
    // An image whose information could be read may still fail to decode. The button is then made
    // without a picture, and its title and store link still work.
    live->addButton(live->s, name, package);
    if (!live->s) live->world().log().debug("the s of package is NULLLL    " + package);
    if (i == length - 1) {
      const auto tagged = live->world().findWithTag("prototype");
      // Objects already asked to go can still be found under the tag, so they do not count as
      // buttons on show.
      const bool any = std::any_of(tagged.begin(), tagged.end(), [](SceneObject* o) { return !o->destroyRequested(); });
      if (!any) live->showDefaultGames();
    }
  });
}

// Decodes image bytes into a sprite; nothing is converted to another format here. Empty or
// undecodable bytes are logged as an error and give null, which callers must expect.
SpriteRef CrossPromotionNew::ConvertToWebP(std::span<const uint8_t> bytes) {
  if (bytes.empty()) {
    world().log().error("File not found error ");
    return nullptr;
  }
  std::string error;
  SpriteRef sprite = decodeSprite(bytes, "", error);
  if (!sprite) world().log().error("Exception Error : " + error);
  return sprite;
}

void CrossPromotionNew::addButton(const SpriteRef& icon, const std::string& title, const std::string& package) {
  SceneObject* grid = content.get();
  if (!grid || !button) return;
  SceneObject& copy = world().instantiate(button, Vec3(0.0f), Quat{1, 0, 0, 0}, grid);
  // Set after the copy has its parent, so the button is sized by the grid's scale alone.
  copy.transform().setLocalScale({1, 1, 1});
  if (SceneObject* picture = copy.child(0))
    if (Image* image = picture->get<Image>()) image->sprite = icon;
  if (SceneObject* caption = copy.child(1))
    if (Text* text = caption->get<Text>()) text->text = title;
  if (Button* control = copy.get<Button>()) {
    // The button belongs to the grid and may outlive this component, so the click handler keeps a
    // reference it can test and its own copy of the package id.
    auto self = ref(*this);
    control->onClick.add([self, package] {
      if (CrossPromotionNew* live = self.get()) live->OnClick(package);
    });
  }
}

void CrossPromotionNew::showDefaultGames() {
  setActive(loading, false);
  // Icons and titles are paired by position, so the shorter list sets the limit: 8 icons and 9
  // titles give 8 buttons. The icon's name doubles as the package id, so it must be named
  // accordingly.
  const size_t count = std::min({static_cast<size_t>(kDefaultGames), GameImages.size(), textfiles.size()});
  if (count < kDefaultGames) noteOnce("more-games list: only " + std::to_string(count) + " built-in games");
  for (size_t i = 0; i < count; ++i) addButton(GameImages[i], textfiles[i], GameImages[i] ? GameImages[i]->name : "");
}

void CrossPromotionNew::OnClick(const std::string& pckgName) {
  // storeAddress does no checking of its own, so the id is tested before an address is built from
  // it.
  if (!validPackageId(pckgName)) {
    noteOnce("more-games list: no store page for \"" + pckgName + "\"");
    return;
  }
  if (UrlOpener* opener = world().system<UrlOpener>()) opener->open(storeAddress(pckgName));
}

void CrossPromotionNew::QuitApplication() {
  World& w = world();
  if (auto* app = w.system<ApplicationServices>()) app->exitApplication();
  // Asked of the world as well, so quitting also works where there is no application service.
  w.requestQuit();
  w.log().debug("Working............");
}

void CrossPromotionNew::visit(FieldVisitor& v) {
  v.readOnly("thread", [this] { return thread != nullptr; });
  v.field("ANDROID_JSON_URL", ANDROID_JSON_URL);
  v.readOnly("jsonData", [this] { return jsonData.is_discarded() ? std::string() : jsonData.dump(); });
  v.field("button", button);
  v.field("content", content);
  v.readOnly("GameImages", [this] {
    std::vector<std::string> names;
    // A missing sprite is listed as an empty name rather than skipped, which keeps the positions
    // in step with textfiles.
    for (const SpriteRef& sprite : GameImages) names.push_back(sprite ? sprite->name : std::string());
    return names;
  });
  v.field("textfiles", textfiles);
  v.field("loading", loading);
  v.readOnly("s", [this] { return s ? s->name : std::string(); });
  v.operation("showDefaultGames", [this] { showDefaultGames(); });
  v.operation("QuitApplication", [this] { QuitApplication(); });
  v.operation("InternetStatus", [this] { return InternetStatus(); });
  v.operation("getUTCTime", [] { return getUTCTime(); });
  v.operation("ProcessJSON", [this](std::string text) { ProcessJSON(text); });
  v.operation("OnClick", [this](std::string id) { OnClick(id); });
}

}  // namespace ds
