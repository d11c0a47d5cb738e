// Toasts: a short message over the bottom of the screen for 3.5 s of real time, the phone's long
// toast. Toasts posted while one shows wait their turn, so two in quick succession each show
// their own text. The message is drawn by an interface layer of its own, above every canvas of
// the game, that survives scene loads and never takes a tap.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/World.h"

namespace ds {

class Text;

class Toasts final : public WorldSystem {
 public:
  static constexpr double kSeconds = 3.5;
  static constexpr int kSortingOrder = 32000;  // above the game's canvases; ads draw above toasts

  explicit Toasts(World& world) : world_(world) {}

  // Posts a toast; it shows as soon as the ones before it are done.
  void makeToast(const std::string& text);
  // Every toast posted this run, oldest first.
  const std::vector<std::string>& posted() const { return posted_; }
  // The text on screen now, empty when none.
  std::string showing() const;

  void afterFrame(World& world) override;

 private:
  void build();
  void showNext();

  World& world_;
  std::vector<std::string> posted_;
  std::deque<std::string> waiting_;
  Ref<SceneObject> layer_;
  Ref<Text> text_;
  double shownUntil_ = 0;  // real time
  bool showingOne_ = false;
};

}  // namespace ds
