#include "app/Game.h"

#include <cmath>    // Required for: std::lround()
#include <cstdlib>  // Required for: std::getenv()

#include "BuildConfig.h"
#include "frontend/GameOptions.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/media/DiskJobs.h"
#include "platform/media/UrlOpener.h"
#include "platform/net/NetConfig.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Picking.h"
#include "platform/services/Ads.h"
#include "platform/services/FakeAds.h"
#include "platform/services/HouseAds.h"
#include "platform/services/Application.h"
#include "platform/services/DesktopAppEvents.h"
#include "platform/services/DesktopNotifications.h"
#include "platform/services/DesktopPush.h"
#include "platform/services/Toast.h"
#include "platform/ui/UiSystem.h"
#include "scenes/Assets.h"
#include "scenes/GameScenes.h"

namespace ds::app {

std::filesystem::path defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "deepscope";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "deepscope";
  return "deepscope-data";
}

Game::Game(const Options& options) : options_(options) {
  if (options_.dataDir.empty()) options_.dataDir = defaultDataDir();
  prefs_ = SettingsStore::open(options_.dataDir / "settings.db", log_);
  world_ = std::make_unique<World>(scenes::gameScenes(), options_.seed, &log_);
  world_->dataDir = options_.dataDir;
  world_->setPrefs(prefs_.get());
  world_->addFlushHandler([this] { prefs_->flush(); });
  // Engine systems, in the order their per-frame stages run.
  input_ = &world_->addSystem(std::make_unique<Input>(options_.width, options_.height));
  input_->setPressPicker(pressPicker(*world_));
  // The promotion server and outside links: built-in values, the user's file, the command line.
  const ContentConfig content =
      resolveContentConfig({build::contentUrl, build::caFile, build::storePageUrl, build::storeWebUrl,
                            build::ratePackageId, build::probeUrl, build::twitterPageUrl, build::facebookPageUrl,
                            build::eventsUrl, build::pushUrl},
                           options_.dataDir / kUserConfigFile, options_.contentUrl, log_);
  NetSettings net;
  net.caFile = content.caFile;
  net_ = &world_->addSystem(std::make_unique<Net>(net, &log_));
  net_->setContentBase(content.contentUrl);
  world_->addSystem(std::make_unique<ContentSettings>(content));
  // Scripted and headless runs only record the links they would open.
  const bool record = options_.headless || options_.driver;
  world_->addSystem(std::make_unique<DiskJobs>());
  world_->addSystem(std::make_unique<UrlOpener>(record ? UrlOpener::Mode::Record : UrlOpener::Mode::System,
                                                content.storePageUrl, &log_));
  world_->addSystem(std::make_unique<UiSystem>(*world_));
  world_->addSystem(std::make_unique<PhysicsWorld>(*world_));
  world_->addSystem(std::make_unique<AnimationSystem>());
  // Scripted and headless runs keep every source's state but open no sound device.
  AudioSettings audio;
  if (options_.headless || options_.driver) audio.output = AudioOutput::Silent;
  world_->addSystem(std::make_unique<AudioSystem>(*world_, audio));
  // The device's services: scripted runs record what the game asks; the desktop plugs in its own
  // (see Desktop::attach).
  if (options_.headless || options_.driver) world_->addSystem(std::make_unique<RecordingApplicationServices>(*world_));
  // The player's options; what the command line says holds for this run only.
  GameOptions& playerOptions = world_->addSystem(std::make_unique<GameOptions>(prefs_.get(), &log_));
  if (options_.fullscreen) playerOptions.overrideForRun(Option::Fullscreen, 1);
  if (options_.renderScale > 0)
    playerOptions.overrideForRun(Option::RenderScale, static_cast<int>(std::lround(options_.renderScale * 100)));
  addAdNetwork();
  world_->addSystem(std::make_unique<Toasts>(*world_));
  addServices(content);
}

// The fake answers only what a script tells it, so scripted and headless runs default to it.
void Game::addAdNetwork() {
  std::string choice = options_.ads;
  if (choice.empty()) choice = options_.headless || options_.driver ? "fake" : "house";
  options_.ads = choice;
  if (choice == "fake") {
    world_->addSystem(std::make_unique<FakeAdNetwork>(log_));
  } else if (choice == "house") {
    world_->addSystem(
        std::make_unique<HouseAdNetwork>(*world_, log_, scenes::assetDir() / "video" / "default-promo.mp4"));
  } else {
    world_->addSystem(std::make_unique<NoAdNetwork>(log_));
  }
}

// App events always go to their file in the data folder (and to the events address when one is
// configured); scripted runs script push messages and notifications, the desktop uses its own.
void Game::addServices(const ContentConfig& content) {
  world_->addSystem(std::make_unique<DesktopAppEvents>(options_.dataDir, content.eventsUrl, net_, log_));
  if (options_.headless || options_.driver) {
    world_->addSystem(std::make_unique<FakePush>());
    world_->addSystem(std::make_unique<FakeNotifications>());
  } else {
    world_->addSystem(std::make_unique<DesktopPush>(options_.dataDir, content.pushUrl, content.caFile, net_, log_));
    world_->addSystem(std::make_unique<DesktopNotifications>(options_.dataDir, net_, log_));
  }
}

Game::~Game() {
  world_.reset();
  prefs_->flush();
}

}  // namespace ds::app
