// The menu, scene 0. The open water lies behind a front layer of title and controls; the panels
// open over it (power gun and coins, more games, exit, error); a mode control hides the front
// layer and plays the intro clip: an attack shark bursts out of the blue at the viewer, roars and
// turns away, the camera drops to the sea bed behind a diver who walks off into the deep while a
// line types itself out, and the loading bar fills under it.
#include <string>

#include "BuildConfig.h"
#include "frontend/GameStartup.h"
#include "frontend/LoadingCircle.h"
#include "frontend/MainUI.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/RectTransform.h"
#include "promotion/CrossPromotionAds.h"
#include "rewards/PowerGun.h"
#include "rewards/RewardVideoAds.h"
#include "scenes/Art.h"
#include "scenes/Assets.h"
#include "scenes/MenuArt.h"
#include "scenes/MenuIntro.h"
#include "scenes/OptionsPanel.h"
#include "scenes/PromotionSetup.h"
#include "scenes/SceneParts.h"
#include "scenes/ShownWith.h"
#include "scenes/Widgets.h"
#include "scenes/art/Sea.h"

namespace ds::scenes {

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};
const Color kGold{1.0f, 0.84f, 0.3f, 1.0f};

// The builders take this bundle instead of four arguments. It is a local of buildMenuScene and is
// gone once the scene is built, while the click handlers stay. A handler must therefore capture
// the MainUI, PowerGun or panel it needs, as the ones below do, and not the Menu.
struct Menu {
  Scene& scene;
  MainUI& ui;
  PowerGun& wallet;
  SceneObject& canvas;
};

void hide(SceneObject& o) { o.setActive(false); }

// modal() answers the card's Image, while a panel is shown and hidden through the card's parent,
// so that both go together. shadeOf dereferences that parent unchecked, so give it only a card
// that has one.
SceneObject& cardOf(Image& card) { return card.object(); }
SceneObject& shadeOf(Image& card) { return *card.object().parent(); }

// A round control with a picture on it.
SceneObject& roundControl(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 at, TextureRef glyph,
                          std::function<void()> onClick) {
  SceneObject& o = button(parent, name, "", anchor, at, {96, 96}, look::kPanel, std::move(onClick));
  // Half of the 96 side, which turns the square into a circle; change the two together.
  o.get<Image>()->cornerRadius = 48;
  Image& picture = control(o, "Glyph", kCentre, {0, 0}, {60, 60}).add<Image>();
  picture.setTexture(std::move(glyph));
  // The picture lies over the button, so it must let taps through to the control under it.
  picture.raycastTarget = false;
  return o;
}

// A small caption under a round control.
void captionUnder(SceneObject& control, const std::string& text) {
  // The label hangs by its bottom edge 32 below the control's bottom edge. At 28 high it ends 4
  // short of the control.
  Text& t = label(control, "Label", text, 20, {0.5f, 0.0f}, {0, -32}, {150, 28}, true);
  t.alignment = TextAlignment::MiddleCenter;
}

// A spinner's picture, turning about its own centre: its holder is placed, the picture sits at the
// holder's centre.
SceneObject& spinner(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 at, float size) {
  // Answers the turning picture and not the holder, so that a caller can add the component that
  // turns it. A caller that has to move or hide the whole spinner goes through parent().
  SceneObject& holder = control(parent, name, anchor, at, {size, size});
  Image& image = control(holder, "Ring", kCentre, {0, 0}, {size, size}).add<Image>();
  image.setTexture(spinnerTexture());
  image.color = kGold;
  image.raycastTarget = false;
  return image.object();
}

// --- the water and the cameras ------------------------------------------------------------------

constexpr Vec3 kMenuCameraAt{0, -9, -24};
// Position and turn also go to buildIntroClip as the clip's starting view, so a change to either
// moves both cameras.
constexpr Vec3 kMenuCameraTurn{-7, 0, 0};  // a little up, toward the light

SceneObject& buildMenuCamera(Scene& scene) {
  SceneObject& o = scene.world().createObject("MenuCamera");
  o.transform().setPosition(kMenuCameraAt);
  o.transform().setEulerAngles(kMenuCameraTurn);
  o.add<Camera>().fieldOfView = 55;
  return o;
}

// --- the front layer: title and controls -------------------------------------------------------

void buildTitle(Menu& m, SceneObject& front) {
  Text& name = label(front, "Title", "DEEPSCOPE", 96, {0.5f, 1.0f}, {0, -112}, {1000, 120}, true);
  name.alignment = TextAlignment::MiddleCenter;
  Text& line = label(front, "Subtitle", "Sharks below. Hold your breath. Take the shot.", 30, {0.5f, 1.0f},
                     {0, -206}, {1000, 44});
  line.alignment = TextAlignment::MiddleCenter;
  line.color = {0.85f, 0.95f, 1.0f, 1.0f};
  // Bubbles rising past the title.
  const TextureRef bubble = art::bubbleTexture();
  const struct {
    Vec2 at;
    float size;
  } bubbles[] = {{{-420, -70}, 34}, {{-455, -120}, 20}, {{-392, -160}, 14}, {{430, -60}, 26}, {{462, -108}, 16},
                 {{404, -150}, 22}, {{-300, -40}, 12}, {{318, -30}, 10}};
  int i = 0;
  for (const auto& b : bubbles) {
    // The offsets count from the top centre, so a negative y lies below the top edge. The counter
    // gives each child its own name, Bubble0 to Bubble7.
    Image& image = control(front, "Bubble" + std::to_string(i++), {0.5f, 1.0f}, b.at, {b.size, b.size}).add<Image>();
    image.setTexture(bubble);
    image.raycastTarget = false;
  }
  (void)m;
}

// The two controls differ in the number they pass to playButtonClicked, which tells the mode: 1
// for the first, 2 for the second.
void buildModeControls(Menu& m, SceneObject& front) {
  MainUI& ui = m.ui;
  SceneObject& hunt = button(front, "HuntButton", "HUNT", kCentre, {0, -10}, {420, 104}, look::kAccent, [&ui] {
    ui.makeButtonClickSound();
    ui.playButtonClicked(1);
  });
  hunt.get<Image>()->cornerRadius = 20;
  body(hunt, "Hint", "Shoot the sharks, stop the attack", {0.5f, 0.0f}, {0, 16}, {400, 26}, 18);
  // Lifts the caption 12 above the middle to make room for the hint at the bottom edge. The lookup
  // is unchecked and relies on button() naming its caption child "Caption".
  hunt.find("Caption")->get<RectTransform>()->pin(kCentre, {0, 12}, {400, 60});
  ui.newGameButton = ref(hunt.get<Button>());

  SceneObject& survive = button(front, "SurviveButton", "SURVIVE", kCentre, {0, -134}, {420, 104}, look::kQuiet, [&ui] {
    ui.makeButtonClickSound();
    ui.playButtonClicked(2);
  });
  survive.get<Image>()->cornerRadius = 20;
  body(survive, "Hint", "They keep coming. Last as long as you can", {0.5f, 0.0f}, {0, 16}, {400, 26}, 18);
  survive.find("Caption")->get<RectTransform>()->pin(kCentre, {0, 12}, {400, 60});
}

// The promotion panel must exist before this runs, because the handler for more games keeps a
// reference to it and switches it on directly.
void buildRoundControls(Menu& m, SceneObject& front, SceneObject& promotionPanel) {
  MainUI& ui = m.ui;
  PowerGun& wallet = m.wallet;
  SceneObject& sound = roundControl(front, "soundButton", {0, 0}, {40, 64}, speakerTexture(), [&ui] {
    ui.makeButtonClickSound();
    ui.SoundButtonClicked();
  });
  ui.soundButton = ref(sound);
  // MainUI gets the picture as well as the control. It is found by the name "Glyph" that
  // roundControl gives it, so renaming it there breaks this line.
  ui.soundButtonImage = ref(sound.find("Glyph")->get<Image>());
  captionUnder(sound, "Sound");

  SceneObject& more = roundControl(front, "moreGamesButton", {0, 0}, {180, 64}, moreGamesTexture(),
                                   [&ui, &promotionPanel] {
                                     ui.makeButtonClickSound();
                                     promotionPanel.setActive(true);
                                   });
  ui.moreGamesButton = ref(more);
  captionUnder(more, "More Games");

  // The two buttons' animators wait for the menu's own start of them.
  for (SceneObject* o : {&sound, &more}) {
    Animator& pulse = o->add<Animator>();
    // The scale rises to 1.06 at 0.8 s, the middle of the clip, and is back at 1 at 1.6 s. The
    // first and last keys are equal, so a repeat starts without a jump.
    pulse.addClip(makeClip(AnimationClip("Pulse", 1.6f, true)
                               .scale("", {{0, {1, 1, 1}}, {0.8f, {1.06f, 1.06f, 1}}, {1.6f, {1, 1, 1}}},
                                      Interpolation::Smooth)));
    pulse.setEnabled(false);
  }

  // This control and the coins button below open the same purchase panel.
  SceneObject& gun = roundControl(front, "powerGunButton", {1, 0}, {-40, 64}, powerGunTexture(), [&ui, &wallet] {
    ui.makeButtonClickSound();
    wallet.showPurchasePanel();
  });
  captionUnder(gun, "Power Gun");

  SceneObject& coins = button(front, "coinsButton", "", {1, 1}, {-40, -36}, {250, 76}, look::kPanel, [&ui, &wallet] {
    ui.makeButtonClickSound();
    wallet.showPurchasePanel();
  });
  // The coin covers 16 to 68 from the left edge and the caption 80 to 240, which leaves 12 between
  // them and 10 at the right of the 250 wide button.
  Image& coin = control(coins, "Coin", {0, 0.5f}, {16, 0}, {52, 52}).add<Image>();
  coin.setTexture(coinTexture());
  coin.raycastTarget = false;
  Text& caption = label(coins, "Caption", "Get Coins", 26, {0, 0.5f}, {80, 0}, {160, 60}, true);
  caption.alignment = TextAlignment::MiddleLeft;
}

// --- the wallet's panels ---------------------------------------------------------------------------

void closeControl(SceneObject& card, SceneObject& panel, Vec2 at) {
  // Closing just switches the given object off; the panel stays built and can be shown again. Pass
  // the card's parent, not the card, or the layer behind it stays on the screen.
  button(card, "closeButton", "Close", {0.5f, 0.0f}, at, {240, 64}, look::kQuiet, [&panel] { panel.setActive(false); });
}

// Builds the panel and hands its changing parts to the wallet: the balance, both price texts and
// the three controls for buying, bought and video. The wallet sets their state later, so what is
// built here is just the start.
SceneObject& buildPurchasePanel(Menu& m) {
  PowerGun& wallet = m.wallet;
  Image& card = modal(m.canvas, "PurchasePanel", {680, 520});
  SceneObject& c = cardOf(card);
  title(c, "Title", "Power Gun", -44);
  Image& bolt = control(c, "Icon", {0.5f, 1.0f}, {0, -130}, {90, 90}).add<Image>();
  bolt.setTexture(powerGunTexture());
  bolt.raycastTarget = false;
  body(c, "Text", "With the power gun a miss never costs a cartridge.", {0.5f, 1.0f}, {0, -205}, {600, 40}, 24);

  SceneObject& display = control(c, "CoinsDisplay", {0.5f, 1.0f}, {0, -260}, {300, 54});
  Image& coin = control(display, "Coin", {0, 0.5f}, {30, 0}, {44, 44}).add<Image>();
  coin.setTexture(coinTexture());
  coin.raycastTarget = false;
  Text& balance = label(display, "CoinsText", "0", 34, {0, 0.5f}, {150, 0}, {200, 50}, true);
  balance.alignment = TextAlignment::MiddleLeft;
  wallet.CoinsText = ref(balance);
  wallet.CoinsDisplay = ref(display);
  // The price is fixed text here and again in GunCost2 on the buy button, so a new price has to be
  // written in both places.
  Text& cost = body(c, "GunCost", "2500 coins", {0.5f, 1.0f}, {0, -312}, {300, 40}, 26);
  cost.color = kGold;
  wallet.GunCost = ref(cost.object());

  SceneObject& buy = button(c, "buyButton", "", {0.5f, 0.0f}, {-150, 150}, {270, 84}, look::kAccent,
                            [&wallet] { wallet.UsedCoinsForpurchase(); });
  // Two lines share the 84 high button, the caption 12 above its middle and the price 20 below it,
  // which is why button() itself gets an empty caption.
  Text& buyText = body(buy, "Caption", "Unlock", kCentre, {0, 12}, {260, 44}, 30);
  buyText.fontStyle = FontStyle::Bold;
  Text& price = body(buy, "GunCost2", "2500", kCentre, {0, -20}, {260, 30}, 20);
  wallet.buyButton = ref(buy);
  wallet.GunCost2 = ref(price.object());
  // Buy and bought both start hidden, so neither state shows until the wallet picks one.
  hide(buy);

  // Buy covers -285 to -15 across the card and video 15 to 285. This one covers -150 to 150 at the
  // same height, so it overlaps both and has room only when they are hidden.
  Image& bought = panel(c, "BoughtButton", {0.5f, 0.0f}, {0, 150}, {300, 84}, {0.15f, 0.55f, 0.3f, 0.95f});
  body(bought.object(), "Caption", "Unlocked", kCentre, {0, 0}, {280, 60}, 32).fontStyle = FontStyle::Bold;
  wallet.BoughtButton = ref(bought.object());
  hide(bought.object());

  SceneObject& video = button(c, "videoCoins", "", {0.5f, 0.0f}, {150, 150}, {270, 84}, look::kQuiet,
                              [&wallet] { wallet.AddCoinsClicked(); });
  body(video, "Caption", "Watch a video", kCentre, {0, 12}, {260, 40}, 26).fontStyle = FontStyle::Bold;
  // The reward is plain text, repeated in the two wallet panels below; change all three together.
  body(video, "Reward", "+50 coins", kCentre, {0, -20}, {260, 30}, 20).color = kGold;
  wallet.videoCoins = ref(video);

  closeControl(c, shadeOf(card), {0, 50});
  // The panel as a whole is held by MainUI, while the parts inside it went to the wallet.
  m.ui.PurchasePanel = ref(shadeOf(card));
  hide(shadeOf(card));
  return shadeOf(card);
}

// Each block builds one panel, hands its outer object to the wallet and hides it. The braces let
// every block have a card of its own.
void buildWalletPanels(Menu& m) {
  PowerGun& wallet = m.wallet;
  {
    Image& card = modal(m.canvas, "CoinsPurchasePanel", {600, 340});
    title(cardOf(card), "Title", "Not Enough Coins", -50);
    body(cardOf(card), "Text", "Watch videos to earn 50 coins each.", kCentre, {0, 10}, {540, 60}, 26);
    closeControl(cardOf(card), shadeOf(card), {0, 60});
    wallet.CoinsPurchasePanel = ref(shadeOf(card));
    hide(shadeOf(card));
  }
  {
    Image& card = modal(m.canvas, "RewardVideoPanel", {560, 340});
    title(cardOf(card), "Title", "+50 Coins", -50).color = kGold;
    body(cardOf(card), "Text", "Thanks for watching!", kCentre, {0, 10}, {500, 60}, 28);
    closeControl(cardOf(card), shadeOf(card), {0, 60});
    wallet.RewardVideoPanel = ref(shadeOf(card));
    hide(shadeOf(card));
  }
  {
    Image& card = modal(m.canvas, "LoadingPanel", {520, 340});
    title(cardOf(card), "Title", "Loading Video", -50);
    spinner(cardOf(card), "Spinner", kCentre, {0, 10}, 90).add<LoadingCircle>();
    // Unlike the two panels above, Close calls the wallet here instead of just switching the panel
    // off, so the wallet learns that the player stopped waiting.
    button(cardOf(card), "closeButton", "Close", {0.5f, 0.0f}, {0, 60}, {240, 64}, look::kQuiet,
           [&wallet] { wallet.ClosingLoadingPanel(); });
    wallet.LoadingPanel = ref(shadeOf(card));
    hide(shadeOf(card));
  }
}

// --- more games, exit, error --------------------------------------------------------------------------

SceneObject& buildPromotionPanel(Menu& m) {
  Image& card = modal(m.canvas, "PromotionPanel", {900, 560});
  SceneObject& c = cardOf(card);
  title(c, "Title", "More Games", -44);
  // At 180 by 150 with gaps of 20, four cells across take 780 of the 820 and two down take 320 of
  // the 340.
  SceneObject& grid = control(c, "Grid", {0.5f, 0.5f}, {0, -10}, {820, 340});
  GridLayout& layout = grid.add<GridLayout>();
  layout.cellSize = {180, 150};
  layout.spacing = {20, 20};
  // spinner() answers the ring, add() the component on it, and object() leads back to the ring,
  // whose parent is the holder. The holder is what gets passed on, so switching it off takes the
  // whole spinner away.
  SceneObject& loading = *spinner(c, "LoadingIndicator", kCentre, {0, -10}, 90).add<LoadingCircle>().object().parent();
  closeControl(c, shadeOf(card), {0, 50});
  // The templates are made with the grid's own cell size, so buttons and cells keep matching when
  // the size above changes.
  makePromotionPanel(shadeOf(card), grid, loading, layout.cellSize);
  hide(shadeOf(card));
  return shadeOf(card);
}

void buildExitPanel(Menu& m) {
  MainUI& ui = m.ui;
  Image& card = modal(m.canvas, "exitPanel", {960, 600});
  SceneObject& c = cardOf(card);
  title(c, "Title", "Leave the Sea?", -50);
  body(c, "Text", "The sharks will still be here.", {0.5f, 1.0f}, {0, -100}, {540, 50}, 26);
  // Five columns and two rows of 150 by 120 cells with gaps of 14 make 806 by 254. Centred 40
  // below the middle, they end 167 below it, 21 above the two buttons.
  buildMoreGames(c, "gamequit", {0, -40}, {150, 120}, 5, 2);
  button(c, "quitButton", "Quit", {0.5f, 0.0f}, {-130, 40}, {220, 72}, look::kQuiet, [&ui] { ui.quiteGame(); });
  SceneObject& panel = shadeOf(card);
  button(c, "stayButton", "Stay", {0.5f, 0.0f}, {130, 40}, {220, 72}, look::kAccent, [&ui, &panel] {
    ui.makeButtonClickSound();
    panel.setActive(false);
  });
  ui.exitPanel = ref(panel);
  hide(panel);
}

void buildErrorPanel(Menu& m) {
  Image& card = modal(m.canvas, "errorPanel", {600, 340});
  SceneObject& c = cardOf(card);
  title(c, "Title", "No Connection", -50);
  body(c, "Text", "Check your internet connection and try again.", kCentre, {0, 14}, {540, 60}, 26);
  SceneObject& panel = shadeOf(card);
  button(c, "okButton", "OK", {0.5f, 0.0f}, {0, 64}, {240, 72}, look::kAccent, [&panel] { panel.setActive(false); });
  m.ui.errorPanel = ref(panel);
  hide(panel);
}

// --- loading ------------------------------------------------------------------------------------------

void buildLoadingPanel(Menu& m) {
  SceneObject& strip = panel(m.canvas, "loadingPanel", {0.5f, 0.0f}, {0, 78}, {820, 100}).object();
  Text& caption = label(strip, "Caption", "Loading", 26, {0, 1}, {30, -12}, {300, 36}, true);
  caption.alignment = TextAlignment::MiddleLeft;
  // The track is shifted 30 to the left to free the right end. It covers 30 to 730 of the 820 wide
  // strip and the spinner 744 to 800.
  Image& track = panel(strip, "Track", {0.5f, 0}, {-30, 24}, {700, 22}, {0.02f, 0.05f, 0.12f, 0.9f});
  track.cornerRadius = 11;
  Image& bar = control(track.object(), "loadfillArea", {0, 0.5f}, {0, 0}, {700, 22}).add<Image>();
  // Stretching ties the bar to the track, so the track's size is the one to change.
  bar.object().get<RectTransform>()->stretch();
  bar.color = look::kAccent;
  // Progress shows as the filled share of a bar of constant size, and the object itself isn't
  // resized. It starts at 0, and MainUI gets the Image to move it on.
  bar.type = Image::Type::Filled;
  bar.fillMethod = FillMethod::Horizontal;
  bar.setFillAmount(0);
  bar.raycastTarget = false;
  spinner(strip, "Spinner", {1, 0.5f}, {-20, 0}, 56).add<LoadingRotate>();
  m.ui.loadingPanel = ref(strip);
  m.ui.loadfillArea = ref(bar);
  hide(strip);
}

// --- the start of a run ---------------------------------------------------------------------------------

// The loading canvas over the whole menu while the startup interstitial is fetched: the title and
// a spinner on deep water, above every other canvas of the menu, and it takes every tap.
SceneObject& buildLoadingCanvas(World& world) {
  SceneObject& o = world.createObject("LoadingCanvas");
  o.add<Canvas>().sortingOrder = 100;
  o.add<RectTransform>();
  // The zero size is replaced by stretch() below. The colour is opaque, so the menu behind can't
  // show through, and raycastTarget stays as it is, unlike on the pictures elsewhere, because this
  // image is what catches the taps.
  Image& water = panel(o, "Background", kCentre, {0, 0}, {0, 0}, Color{0.02f, 0.16f, 0.3f, 1.0f});
  water.cornerRadius = 0;
  water.object().get<RectTransform>()->stretch();
  Text& name = label(o, "Title", "DEEPSCOPE", 96, kCentre, {0, 110}, {1000, 120}, true);
  name.alignment = TextAlignment::MiddleCenter;
  spinner(o, "Spinner", kCentre, {0, -60}, 110).add<LoadingCircle>();
  Text& line = label(o, "Caption", "Loading", 30, kCentre, {0, -170}, {600, 44});
  line.alignment = TextAlignment::MiddleCenter;
  return o;
}

// The ad components of the run: the first menu's live on across loads; a reloaded menu's copies
// step aside (the startup one only hides its own loading canvas).
void buildAds(World& world) {
  GameStartup& startup = world.createObject("GameStartup").add<GameStartup>();
  startup.LaunchAdUnitId = build::launchAdUnitId;
  startup.GameUnitId = build::adsApplicationId;
  // The canvas is handed over still active, unlike the menu's panels, so it covers the menu from
  // the start and putting it away is left to GameStartup.
  startup.LoadingCanvas = ref(buildLoadingCanvas(world));
  world.createObject("RewardVideoAds").add<RewardVideoAds>();
}

// --- sound --------------------------------------------------------------------------------------------

void buildSound(Menu& m) {
  SceneObject& o = m.scene.world().createObject("MenuSound");
  Log& log = m.scene.world().log();
  const auto sounds = assetDir() / "sounds";
  auto clip = [&](const char* name) { return AudioClip::load(sounds / (std::string(name) + ".wav"), log); };
  AudioSource& canvas = o.createChild("canvasAudioSource").add<AudioSource>();
  AudioSource& shark = o.createChild("sharkSource").add<AudioSource>();
  // Neither source has a clip at this point. The sounds are handed to MainUI separately, and it
  // decides which source plays what.
  canvas.playOnAwake = shark.playOnAwake = false;
  m.ui.canvasAudioSource = ref(canvas);
  m.ui.sharkSource = ref(shark);
  // Both sources are also listed together, so a source added here has to join the list to be
  // handled with them.
  m.ui.gameAudioSources = {ref(canvas), ref(shark)};
  m.ui.buttonClickSound = clip("click");
  m.ui.waterSplash = clip("splash");
  m.ui.sharkRoar = clip("roar");
}

}  // namespace

// The order of the calls matters in two ways. Some builders need what an earlier one answered,
// such as the promotion panel or the clip's camera, and a later child of the canvas is drawn over
// the earlier ones.
void buildMenuScene(Scene& scene) {
  scene.fogColor = Color::rgb8(0, 190, 240);
  World& world = scene.world();
  buildSea(scene, false);
  SceneObject& menuCamera = buildMenuCamera(scene);
  buildCrossPromotion(world);

  MainUI& ui = world.createObject("MainUI").add<MainUI>();
  PowerGun& wallet = world.createObject("PowerGun").add<PowerGun>();
  SceneObject& canvas = world.createObject("Canvas");
  canvas.add<Canvas>();
  canvas.add<RectTransform>();
  Menu m{scene, ui, wallet, canvas};
  buildSound(m);

  // The front layer goes when a mode is chosen, so the intro clip plays on a clear screen.
  SceneObject& front = cover(canvas, "titleBubbles");
  ui.titleBubbles = ref(front);
  buildTitle(m, front);
  buildModeControls(m, front);
  SceneObject& promotion = buildPromotionPanel(m);
  // The controls are made after the promotion panel but still lie under it, because they are
  // children of the front layer, which joined the canvas first.
  buildRoundControls(m, front, promotion);

  const IntroParts intro = buildIntroClip(scene, canvas, kMenuCameraAt, kMenuCameraTurn);
  // mainCamera is the clip's camera, not the one that shows the menu. MainUI isn't given the
  // menu's camera at all; the ShownWith below switches that one.
  ui.mainCamera = ref(intro.camera);
  ui.loadingEnvironment = ref(intro.environment);
  // The menu's own camera rests while the intro's draws.
  ShownWith& rest = world.createObject("MenuCameraRest").add<ShownWith>();
  // The component sits on an object of its own because the clip's camera starts inactive and the
  // menu's gets switched off. With whileHidden set, the follower shows while the leader is hidden,
  // so one of the two cameras draws at a time.
  rest.leader = ref(intro.camera);
  rest.follower = ref(menuCamera);
  rest.whileHidden = true;

  buildLoadingPanel(m);
  // The wallet's smaller panels come after this one so that they open on top of it.
  buildPurchasePanel(m);
  buildWalletPanels(m);
  buildErrorPanel(m);
  buildExitPanel(m);
  // The options open over the menu's front layer, which comes back when they close.
  SceneObject& options = buildOptionsPanel(canvas);
  // This control is made here and not with the other round ones because it needs the options
  // panel, which is built late to lie over the other panels. Its 320 continues their row at 40 and
  // 180. The handler from opensOptions is made once, now, and does nothing if the panel is gone
  // when it runs.
  SceneObject& gear = roundControl(front, "optionsButton", {0, 0}, {320, 64}, gearTexture(),
                                   [&ui, open = opensOptions(options, front)] {
                                     ui.makeButtonClickSound();
                                     open();
                                   });
  captionUnder(gear, "Options");
  ui.optionsPanel = ref(options);
  buildAds(world);
  buildMenuServices(scene, front, ui);
}

}  // namespace ds::scenes
