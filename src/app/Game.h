// The composition root shared by the headless runner, the driver and the desktop app: the log,
// the settings store in the data folder and the world with the game's scenes.
#pragma once

#include <memory>

#include "app/Options.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/net/Net.h"
#include "platform/net/NetConfig.h"
#include "platform/prefs/SettingsStore.h"

namespace ds::app {

class Game {
 public:
  explicit Game(const Options& options);
  ~Game();  // flushes the settings, as a quit does
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  World& world() { return *world_; }
  SettingsStore& prefs() { return *prefs_; }
  Log& log() { return log_; }
  Input& input() { return *input_; }
  Net& net() { return *net_; }
  const Options& options() const { return options_; }

 private:
  void addAdNetwork();
  void addServices(const ContentConfig& content);

  Options options_;
  Log log_;
  std::unique_ptr<SettingsStore> prefs_;
  std::unique_ptr<World> world_;
  Input* input_ = nullptr;  // owned by the world, as every engine system is
  Net* net_ = nullptr;
};

}  // namespace ds::app
