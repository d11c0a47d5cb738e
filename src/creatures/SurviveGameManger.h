// The Survive director: one shark after another from far out in front, the timer of seconds
// survived, and the interval between sharks that grows once, after the first minute.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Instance.h"
#include "platform/core/Template.h"
#include "platform/math/Math.h"

namespace ds {

class Random;
class Text;

class SurviveGameManger : public Component {
  DS_COMPONENT(SurviveGameManger)
 public:
  static constexpr float kHardAfterSeconds = 60;   // strictly beyond this, the interval changes once
  static constexpr float kHardWaitingTime = 1.5f;

  float timer = 0;              // seconds survived in this scene; never reset, not even by a revive
  float timeSpeed = 1;          // factor on the frame time as the timer advances
  Ref<Text> timerText;          // the timer in whole seconds during play
  static inline Instance<SurviveGameManger> instance;
  Ref<SceneObject> player;      // what the sharks swim at
  std::vector<Vec3> surviveSharkCreatingPositions;
  TemplateRef surviveShark;     // the Survive shark: tag "Survive", a SurviveShark on the root
  float waitingTime = 1;        // seconds between two sharks; 1.5 once the timer passes 60
  bool difficult = false;       // the 60 s change has been made
  Ref<SceneObject> sShark;      // the shark made last
  std::vector<Ref<SceneObject>> spawnnedSharks;  // made since the last clearing; some may be gone

  // Starts or restarts play (at creation, and after a paid-out revive), with the timer kept: the
  // sharks are cleared, the game is back on and a new wave routine starts.
  void startSpawnning();
  // Destroys every listed shark still there at the end of the frame and empties the list.
  void destroyAllSharks();
  // The wave routine: a shark every waitingTime seconds until the game is over.
  Routine startSpawning2();

  void onCreate() override;
  void onFrame() override;
  void visit(FieldVisitor& v) override;

 private:
  void makeShark();
};

// Where a Survive shark is put: whole numbers x from -158 to 469, y from 8 to 72, z from 500 to 599.
Vec3 surviveSharkSpawnPoint(Random& random);

}  // namespace ds
