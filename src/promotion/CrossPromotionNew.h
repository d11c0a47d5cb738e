// A more-games list: each time its panel opens it fills a grid with our other games, from a small
// list on the promotion server whose icons are fetched one by one, side by side; each icon becomes
// a button that opens the game's store page, in the order the downloads finish. Offline it shows
// ten games built into the game instead. Nothing is kept between openings. The object's tag picks
// the list: "gamequit" the exit panel's, "gameover" the game-over panel's.
#pragma once

#include <chrono>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/Template.h"
#include "platform/net/Net.h"
#include "platform/ui/Sprite.h"

namespace ds {

// "?t=" and the whole seconds since 1970-01-01 UTC at `now`, cut to a 32-bit signed integer: every
// download of the list carries a new address, so no cache on the way answers with an old list.
std::string utcTimeParameter(std::chrono::system_clock::time_point now);

class CrossPromotionNew : public Component {
  DS_COMPONENT(CrossPromotionNew)
 public:
  // The list's download in flight: it runs on the network's worker thread, and its text is handed
  // back to the game thread, where the list is read and the buttons are made.
  HttpRequestRef thread;
  std::string ANDROID_JSON_URL;  // set at creation from the promotion server's address
  nlohmann::json jsonData;       // the list last downloaded
  TemplateRef button;            // child 0 an image, child 1 a text; tag "prototype"
  Ref<SceneObject> content;      // the grid
  std::vector<SpriteRef> GameImages;    // the built-in games' icons, each named by its package id
  std::vector<std::string> textfiles;   // their titles
  Ref<SceneObject> loading;
  SpriteRef s;  // the icon made last

  void showDefaultGames();
  void QuitApplication();
  bool InternetStatus();

  void onCreate() override;
  void onEnable() override;
  void visit(FieldVisitor& v) override;

  void DestroyAll();
  void DownloadJSON();
  static std::string getUTCTime();
  void ProcessJSON(const std::string& jsonString);
  void DownloadICON(std::string name, std::string package, std::string url, int length, int i);
  SpriteRef ConvertToWebP(std::span<const uint8_t> bytes);
  void OnClick(const std::string& pckgName);

 private:
  void addButton(const SpriteRef& icon, const std::string& title, const std::string& package);
  void noteOnce(const std::string& line);
  std::set<std::string> logged_;
};

}  // namespace ds
