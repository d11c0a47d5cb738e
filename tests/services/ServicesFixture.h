// A world for the services' components: a settings store in memory, the fake app-events, push
// and notification services, a network that counts the internet as reachable (the test servers
// are on loopback), the resolved configuration and a link opener that only records. Scene 0
// and scene 1 are built by `build`, so a test puts in them what it needs.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "BuildConfig.h"
#include "platform/media/UrlOpener.h"
#include "platform/net/Net.h"
#include "platform/net/NetConfig.h"
#include "platform/prefs/SettingsStore.h"
#include "platform/services/AppEvents.h"
#include "platform/services/Notifications.h"
#include "platform/services/Push.h"
#include "support/TestWorld.h"

namespace ds::test {

inline ContentConfig testContentConfig() {
  ContentConfig c;
  c.contentUrl = "https://content.deepscope.example";
  c.storePageUrl = "https://store.deepscope.example/store/apps/details";
  c.storeWebUrl = "https://store.deepscope.example";
  c.ratePackageId = "com.deepscope.sniper";
  c.probeUrl = "http://127.0.0.1:9/probe";
  c.twitterPageUrl = "https://twitter.deepscope.example/deepscope";
  c.facebookPageUrl = "https://facebook.deepscope.example/deepscope";
  return c;
}

class ServicesWorld : public WorldTest {
 protected:
  explicit ServicesWorld(double probeSeconds = 10) : WorldTest(scenes(this)) {
    world.setPrefs(prefs.get());
    NetSettings settings;
    settings.probeInterfaces = false;
    settings.connectSeconds = 5;
    settings.totalSeconds.fill(10);
    settings.totalSeconds[static_cast<size_t>(RequestKind::Probe)] = probeSeconds;
    net = &world.addSystem(std::make_unique<Net>(settings, &log));
    net->setContentBase("https://content.deepscope.example");
    config = &world.addSystem(std::make_unique<ContentSettings>(testContentConfig()));
    opener = &world.addSystem(std::make_unique<UrlOpener>(UrlOpener::Mode::Record, config->config.storePageUrl, &log));
    events = &world.addSystem(std::make_unique<FakeAppEvents>());
    push = &world.addSystem(std::make_unique<FakePush>());
    kit = &world.addSystem(std::make_unique<FakeNotifications>());
  }

  // Steps frames until `done` holds, for at most `limit` of real time (a network test waits for
  // its server); answers whether it held.
  bool stepUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      world.step(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  std::function<void(Scene&)> build;
  std::unique_ptr<SettingsStore> prefs = SettingsStore::inMemory();
  Net* net = nullptr;
  ContentSettings* config = nullptr;
  UrlOpener* opener = nullptr;
  FakeAppEvents* events = nullptr;
  FakePush* push = nullptr;
  FakeNotifications* kit = nullptr;

 private:
  static SceneCatalog scenes(ServicesWorld* self) {
    SceneCatalog catalog;
    const auto built = [self](Scene& s) {
      if (self->build) self->build(s);
    };
    catalog.add("Menu", built);
    catalog.add("Hunt", built);
    catalog.add("Survive", nullptr);
    return catalog;
  }
};

}  // namespace ds::test
