/*
 * Turns touches, pad input and on-screen controls into calls on the look controller and the gun
 * holder. onCreate finds both on the same object, and onStart sizes the drag area and takes the
 * game state. Each frame onFrame sums finger and stick drag into one look input, gated by the
 * panning flag, the pause and the game-over state. The control handlers run on request and check
 * lives, scene and bullet state before they pass anything on.
 */
#include "shooting/FPSInputControllerMobile.h"

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"  // Required for: visitReadOnly(), textureValue()
#include "platform/ui/Gui.h"
#include "platform/ui/Text.h"
#include "shooting/FPSController.h"
#include "shooting/Gun.h"
#include "shooting/GunHanddle.h"
#include "state/GameManager.h"
#include "state/GameUI.h"
#include "state/SceneRefs.h"

namespace ds {

namespace {

constexpr int kHuntScene = 1;
const Color kRed{1.0f, 0.0f, 0.0f, 1.0f};

// The element order must match the one rectFromValue reads, so that a rect written out can be read
// back.
Value rectValue(const Rect& r) { return Value::array({r.x, r.y, r.width, r.height}); }

// Checks all four elements before it writes, so a rejected value leaves the rect as it was.
std::string rectFromValue(const Value& in, Rect& out) {
  if (!in.is_array() || in.size() != 4) return "expected [x, y, width, height]";
  for (const auto& n : in)
    if (!n.is_number()) return "expected [x, y, width, height]";
  out = {in[0].get<float>(), in[1].get<float>(), in[2].get<float>(), in[3].get<float>()};
  return {};
}

}  // namespace

void FPSInputControllerMobile::onCreate() {
  gunHanddle_ = ref(get<GunHanddle>());
  FPSmotor_ = ref(get<FPSController>());
}

void FPSInputControllerMobile::onStart() {
  registerLatest(instance, *this);
  gUI = GameUI::instance.handle();
  // The aim area is the whole screen.
  const Vec2 screen = Canvas::screenSize(world());
  // Only the size is set, once, at start; the area's x and y keep the values they had.
  touchAim.ButtonArea.width = screen.x;
  touchAim.ButtonArea.height = screen.y;
  touchAim.Initial(screen);
}

// --- the controls ------------------------------------------------------------------------------------

void FPSInputControllerMobile::fireButtonClicked() {
  // With no lives left the press ends here, before any control is frozen and before the gun holder
  // is asked to shoot.
  if (read(gUI, &GameUI::totalLifes) <= 0) {
    GameUI* ui = gUI.get();
    if (!ui) return;
    setActive(ui->shootText, true);
    if (SceneObject* shot = ui->shootText.get())
      if (Text* label = shot->get<Text>()) {
        label->text = "No Bullets";
        label->color = kRed;
      }
    return;
  }
  // In Hunt a shot holds the other controls still until the bolt cycle settles it.
  if (world().activeScene().buildIndex() == kHuntScene)
    if (GameManager* manager = GameManager::instance.get()) manager->freezeButtons();
  if (GunHanddle* holder = gunHanddle_.get()) holder->Shoot();
}

// The overlay's visibility is the on/off state, not the gun's own flag, and a hidden parent also
// counts as off. A flying bullet blocks only raising the scope; lowering it still works.
void FPSInputControllerMobile::zoomButtonClicked() {
  bool on = false;
  if (!activeInHierarchy(zoomUIBackImage)) {
    if (GameManager::instance.read(&GameManager::bulletMoving)) return;  // no scope while a bullet flies
    on = true;
  }
  setActive(zoomUIBackImage, on);
  // Only the first gun in the list gets the zoom flag. The check for an empty list has to come
  // first, since front() on an empty vector is undefined.
  if (GunHanddle* holder = gunHanddle_.get(); holder && !holder->Guns.empty())
    if (Gun* gun = holder->Guns.front().get()) gun->Zooming = on;
}

void FPSInputControllerMobile::lenceZooming(int val) {
  if (GunHanddle* holder = gunHanddle_.get()) holder->ZoomAdjust(val);
}

// --- each frame ----------------------------------------------------------------------------------------

void FPSInputControllerMobile::onFrame() {
  const Input* input = world().system<Input>();
  if (!input) return;
  const bool paused = GameManager::instance.read(&GameManager::gamePaused);
  if (panning && !paused && !read(gUI, &GameUI::gameOver)) {
    Vec2 v = touchAim.OnDragDirection(true, *input);
    // A pad's stick adds its drag; a finger alone is left exactly as it was.
    const Vec2 tilt = input->lookStick();
    // The step also runs with the stick centred for as long as stick_ still reports movement.
    // Unscaled time keeps the stick's turning speed the same in slow motion.
    if (tilt != Vec2(0.0f) || stick_.moving()) v += stick_.step(tilt, StickSpeed * world().clock().unscaledDeltaTime());
    // Screen drags go right and down; the look turns right and up.
    if (FPSController* look = FPSmotor_.get()) look->Aim(Vec2(v.x, -v.y) * TouchSensMult);
  }
  // A second finger (a pinch, a thumb resting on a control) stops the drag from turning the view.
  if (input->touchCount() > 1) panning = false;
  // These flags are set after the look was handled, so they count from the next frame. Going from
  // two fingers to one leaves panning off until every finger is up. The pause check stands last,
  // so it wins over an untouched screen.
  if (input->touchCount() == 0) panning = true;
  if (paused) panning = false;
}

void FPSInputControllerMobile::onGui() {
  const Input* input = world().system<Input>();
  Gui* gui = Gui::of(world());
  if (!input || !gui) return;
  const bool paused = GameManager::instance.read(&GameManager::gamePaused);
  if (!read(gUI, &GameUI::gameOver) && !paused) touchAim.Draw(*gui, *input);
  // Runs after the touch area is drawn, and also during a pause or after game over, when that area
  // is skipped.
  if (Camera* camera = foreGroundCamera.get()) camera->Render();
}

void FPSInputControllerMobile::visit(FieldVisitor& v) {
  v.field("TouchSensMult", TouchSensMult);
  v.field("StickSpeed", StickSpeed);
  v.field("panning", panning);
  v.field("gUI", gUI);
  v.field("foreGroundCamera", foreGroundCamera);
  v.field("zoomUIBackImage", zoomUIBackImage);
  v.readOnly("gunHanddle", [this] { return gunHanddle_; });
  v.readOnly("FPSmotor", [this] { return FPSmotor_; });
  v.field("touchAim.Position", touchAim.Position);
  // Rects travel as arrays of four numbers. The setter hands back the text from rectFromValue, so
  // a malformed value is reported and not applied.
  v.visitField("touchAim.ButtonArea",
               FieldAccess{[this] { return rectValue(touchAim.ButtonArea); },
                           [this](const Value& in, World&) { return rectFromValue(in, touchAim.ButtonArea); }});
  visitReadOnly(v, "touchAim.AreaTouch", [this] { return rectValue(touchAim.AreaTouch); });
  v.field("touchAim.IsPressed", touchAim.IsPressed);
  visitReadOnly(v, "touchAim.ImgBG", [this] { return textureValue(touchAim.ImgBG); });
  visitReadOnly(v, "touchAim.ImgButton", [this] { return textureValue(touchAim.ImgButton); });
  v.readOnly("touchAim.controllerPositionTemp", [this] { return touchAim.controllerPositionTemp(); });
  v.readOnly("touchAim.buttonPosition", [this] { return touchAim.buttonPosition(); });
  v.operation("fireButtonClicked", [this] { fireButtonClicked(); });
  v.operation("zoomButtonClicked", [this] { zoomButtonClicked(); });
  v.operation("lenceZooming", [this](int val) { lenceZooming(val); });
}

}  // namespace ds
