// The menu's services: the app-event reporter, the push-message registration and the repeating
// notification, which start with the menu (the last two then stay for the whole run), and the
// outside links and the connectivity probe behind the menu's controls.
#include "frontend/MainUI.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "scenes/SceneParts.h"
#include "scenes/Widgets.h"
#include "services/FacebookAndTwitter.h"
#include "services/FacebookEvent.h"
#include "services/FindNet.h"
#include "services/GameEvents.h"
#include "services/LocalNotification.h"

namespace ds::scenes {

void buildMenuServices(Scene& scene, SceneObject& front, MainUI& ui) {
  World& world = scene.world();
  world.createObject("FacebookEvent").add<FacebookEvent>();
  world.createObject("GameEvents").add<GameEvents>();
  LocalNotification& notification = world.createObject("LocalNotification").add<LocalNotification>();
  notification.notificationTitle = "The sharks are back";
  notification.notificationText = "The sea is full of them today. Take the shot!";
  notification.firstTriggerInSecond = State1::twoMinute;
  notification.intervalSeconds = State2::oneDay;

  SceneObject& holder = world.createObject("Links");
  FacebookAndTwitter& links = holder.add<FacebookAndTwitter>();
  FindNet& probe = holder.add<FindNet>();
  const Vec2 topRight{1, 1};  // a column on the right, under the coins
  button(front, "rateButton", "Rate Us", topRight, {-40, -170}, {200, 56}, look::kQuiet, [&ui, &links] {
    ui.makeButtonClickSound();
    links.rateusbutton();
  });
  button(front, "twitterButton", "Follow", topRight, {-40, -240}, {200, 56}, look::kQuiet, [&ui, &links] {
    ui.makeButtonClickSound();
    links.Twitter();
  });
  button(front, "facebookButton", "Like", topRight, {-40, -310}, {200, 56}, look::kQuiet, [&ui, &links] {
    ui.makeButtonClickSound();
    links.FacebookLike();
  });
  // Opening the more-games list also asks whether the internet answers: when it does, the next
  // Back press closes only what the list opened.
  if (SceneObject* more = ui.moreGamesButton.get())
    if (Button* control = more->get<Button>()) control->onClick.add([&probe] { probe.checkNetConnection(); });
}

}  // namespace ds::scenes
