// The player's fingers: a drag anywhere on the screen (or a game pad's stick) turns the view, the fire control fires (or
// says "No Bullets" when no lives are left), the zoom control raises and lowers the scope, and the
// zoom knob steps the scope's zoom through here. It sits on the player object beside the look
// controller and the gun holder.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Instance.h"
#include "shooting/TouchScreenVal.h"

namespace ds {

class Camera;
class FPSController;
class GameUI;
class GunHanddle;

class FPSInputControllerMobile : public Component {
  DS_COMPONENT(FPSInputControllerMobile)
 public:
  static inline Instance<FPSInputControllerMobile> instance;

  TouchScreenVal touchAim;     // the drag area; it covers the whole screen from start
  float TouchSensMult = 0.05f; // dragged pixels to look input
  float StickSpeed = 80;       // a game pad's stick at full tilt drags this many pixels a second
  bool panning = true;         // dragging turns the view
  Ref<GameUI> gUI;             // the game state, taken at start
  Ref<Camera> foreGroundCamera;    // rendered by hand at every GUI repaint
  Ref<SceneObject> zoomUIBackImage;  // the scope overlay, shown while the zoom control is on

  // The fire control: fires unless no lives are left; in Hunt it first holds the pause, zoom and
  // danger controls still until the shot is settled.
  void fireButtonClicked();
  // The zoom control: raises the scope (not while a Hunt bullet flies) or lowers it.
  void zoomButtonClicked();
  // One zoom step in (+1) or out (-1), from the knob.
  void lenceZooming(int val);

  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  void onGui() override;
  void visit(FieldVisitor& v) override;

 private:
  Ref<GunHanddle> gunHanddle_;
  Ref<FPSController> FPSmotor_;
  StickDrag stick_;
};

}  // namespace ds
