// The heads-up display of a game scene and the components that keep the game's state: the score
// and its "+5" pop-up, the three cartridges, the shot text, the pause control, and the panels that
// interrupt play (pause with its options, help, the revive offer, the rewarded life, game over, rate
// us).
#include <string>
#include <vector>

#include "frontend/SoundManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/media/VideoPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "promotion/StreamVideo.h"
#include "rewards/GameAdds.h"
#include "scenes/Assets.h"
#include "scenes/HudArt.h"
#include "scenes/OptionsPanel.h"
#include "scenes/PromotionSetup.h"
#include "scenes/SceneParts.h"
#include "scenes/Widgets.h"
#include "state/GameManager.h"
#include "state/GameUI.h"
#include "state/SceneRefs.h"
#include "state/ScoreMove.h"

namespace ds::scenes {

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};
const Color kGold{1.0f, 0.84f, 0.3f, 1.0f};

// What the shot text says after a kill and after a miss.
const std::vector<std::string> kShootSuccessText = {"Great Shot!", "Bullseye!", "Clean Kill!", "Perfect!"};
const std::vector<std::string> kShootFailText = {"Missed!", "So Close!", "Try Again!", "Too Far!"};

// Components reach one another through their registered instances, which are set as they are
// created: the set-up holds on to them through these.
struct Hud {
  Scene& scene;
  GameMode mode;
  GameUI& ui;
  GameManager& manager;
  SceneObject& canvas;
};

void hide(SceneObject& o) { o.setActive(false); }

// --- the always-on part of the display ------------------------------------------------------------

void buildScore(Hud& h) {
  SceneObject& scoreButton = panel(h.canvas, "scoreButton", {0.5f, 1.0f}, {0, -52}, {220, 72}).object();
  Text& scoreText = body(scoreButton, "scoreText", "0", {0.5f, 0.5f}, {0, 0}, {200, 64}, 44);
  scoreText.fontStyle = FontStyle::Bold;
  h.ui.scoreText = ref(scoreText);
  h.ui.scoreButton = ref(scoreButton);
  // Survive counts time, not points: its timer takes the score's place at the top.
  if (h.mode == GameMode::Survive) hide(scoreButton);

  // The "+5" that pops out under the score; the running score catches up when it lands.
  Text& popText = body(h.canvas, "scoreAnim", "", {0.5f, 1.0f}, {0, -128}, {200, 60}, 40);
  popText.fontStyle = FontStyle::Bold;
  popText.color = kGold;
  SceneObject& pop = popText.object();
  pop.transform().setLocalScale({0, 0, 1});
  auto& anim = pop.add<Animator>();
  anim.addClip(makeClip(AnimationClip("Idle").scale("", {{0, {0, 0, 1}}})));
  anim.addClip(makeClip(AnimationClip("Pop", 0.6f)
                            .scale("", {{0, {0.4f, 0.4f, 1}}, {0.15f, {1.35f, 1.35f, 1}}, {0.3f, {1, 1, 1}},
                                        {0.5f, {1, 1, 1}}, {0.6f, {0, 0, 1}}},
                                   Interpolation::Smooth)
                            .eventAtEnd("AnimationComplete")));
  anim.whenTrigger("Set", "Pop");
  anim.afterEnd("Pop", "Idle", 0);
  pop.add<ScoreMove>().txt = ref(popText);
  h.ui.scoreAnim = ref(pop);
}

void buildLives(Hud& h) {
  SceneObject& lives = control(h.canvas, "lifeImages", {1.0f, 1.0f}, {-110, -60}, {150, 90});
  const TextureRef cartridge = cartridgeTexture();
  for (int i = 0; i < 3; ++i) {
    Image& life = control(lives, "Life" + std::to_string(i), {0.0f, 0.5f}, {25.0f + 50.0f * static_cast<float>(i), 0},
                          {30, 90})
                      .add<Image>();
    life.setTexture(cartridge);
    life.preserveAspect = true;
    life.raycastTarget = false;
  }
  h.ui.lifeImages = ref(lives);
}

void buildShotText(Hud& h) {
  Text& shot = body(h.canvas, "shootText", "", {0.5f, 0.5f}, {0, 170}, {700, 70}, 48);
  shot.fontStyle = FontStyle::Bold;
  shot.color = kGold;
  h.ui.shootText = ref(shot.object());
  h.ui.shootSuccessText = kShootSuccessText;
  h.ui.shootFailText = kShootFailText;
  hide(shot.object());

  // The red veil of a struck player.
  Image& blood = panel(h.canvas, "blood", kCentre, {0, 0}, {0, 0}, {0.6f, 0.0f, 0.0f, 0.35f});
  blood.cornerRadius = 0;
  blood.raycastTarget = false;
  blood.object().get<RectTransform>()->stretch();
  h.ui.blood = ref(blood.object());
  hide(blood.object());
}

void buildPauseButton(Hud& h) {
  GameManager& manager = h.manager;
  SceneObject& pause = button(h.canvas, "pauseButton", "", {0.0f, 1.0f}, {62, -62}, {84, 84}, look::kPanel, [&manager] {
    // A shot in flight keeps the game running (the control is held still then, too).
    if (manager.bulletMoving) return;
    setActive(manager.pausePanel, true);
    manager.pauseButtonClicked();
  });
  Image& glyph = control(pause, "Glyph", kCentre, {0, 0}, {48, 48}).add<Image>();
  glyph.setTexture(pauseTexture());
  glyph.raycastTarget = false;
  h.ui.pauseButton = ref(pause);
  h.manager.pauseButton = ref(pause);
}

// --- the panels -------------------------------------------------------------------------------------

void buildPausePanel(Hud& h) {
  GameManager& manager = h.manager;
  Image& card = modal(h.canvas, "pausePanel", {520, 512});
  // A little below the middle, clear of the score at the top.
  card.object().get<RectTransform>()->anchoredPosition = {0, -30};
  SceneObject& pausePanel = *card.object().parent();
  title(card.object(), "Title", "Paused", -28);
  button(card.object(), "resumeButton", "Resume", {0.5f, 1.0f}, {0, -100}, {360, 76}, look::kAccent,
         [&manager, &pausePanel] {
           pausePanel.setActive(false);
           manager.resumeButtonĆlicked();
         });
  button(card.object(), "restartButton", "Restart", {0.5f, 1.0f}, {0, -188}, {360, 66}, look::kQuiet,
         [&manager] { manager.restartButtonClicked(); });
  button(card.object(), "helpButton", "How to Play", {0.5f, 1.0f}, {0, -266}, {360, 66}, look::kQuiet,
         [&manager, &pausePanel] {
           pausePanel.setActive(false);
           manager.helpButtonclicked();
         });
  // The options open over the pause panel, drawn above it, and close back to it.
  SceneObject& options = buildOptionsPanel(h.canvas);
  optionsButton(card.object(), "optionsButton", options, pausePanel, {0.5f, 1.0f}, {0, -344}, {360, 66});
  button(card.object(), "homeButton", "Home", {0.5f, 1.0f}, {0, -422}, {360, 66}, look::kQuiet,
         [&manager] { manager.homeButtonClicked(); });
  manager.pausePanel = ref(pausePanel);
  hide(pausePanel);
}

void buildHelpScreen(Hud& h) {
  GameManager& manager = h.manager;
  Image& card = modal(h.canvas, "helpScreen", {760, 470});
  SceneObject& help = *card.object().parent();
  title(card.object(), "Title", "Sharks Incoming!", -60);
  const std::string text = h.mode == GameMode::Hunt
                               ? "Every third kill sends attack sharks at you.\nWatch for the red warning and shoot them\n"
                                 "before they reach you. Zoom in for far targets."
                               : "Sharks keep coming, faster after a minute.\nShoot each one before it reaches you:\n"
                                 "every miss costs a cartridge.";
  body(card.object(), "Text", text, {0.5f, 0.5f}, {0, 10}, {680, 200});
  button(card.object(), "gotItButton", "Got It", {0.5f, 0.0f}, {0, 70}, {300, 76}, look::kAccent, [&manager, &help] {
    help.setActive(false);
    manager.resumeButtonĆlicked();
  });
  manager.helpScreen = ref(help);
  hide(help);
}

// The revive offer: the game dimmed behind a card that plays a promotion video of one of our other
// games at its left, with the game's title under it, and the offer's two choices at its right. The
// video's parts and the choices show with the promotion popup.
void buildReviveOffer(Hud& h) {
  GameUI& ui = h.ui;
  World& world = h.scene.world();
  // Over every control of the display: the offer dims the whole game.
  SceneObject& offer = cover(overlayCanvas(h.canvas, "ReviveCanvas"), "GameEndObject");
  Image& shade = panel(offer, "RevivePanel", kCentre, {0, 0}, {0, 0}, look::kShade);
  shade.cornerRadius = 0;
  shade.object().get<RectTransform>()->stretch();
  Image& card = panel(offer, "WatchVideoPanelImage", kCentre, {0, 0}, {1100, 580}, look::kCard);
  SceneObject& c = card.object();
  ui.gameoverText = ref(title(c, "gameoverText", "", -40));
  ui.gameoverText->color = kGold;
  ui.LifesText = ref(body(c, "LifesText", "", {0.5f, 1.0f}, {0, -92}, {700, 36}, 24));
  Text& pitch = body(c, "OfferText", "Keep going?", kCentre, {290, 120}, {320, 40}, 26);
  pitch.fontStyle = FontStyle::Bold;

  // The video in its frame: a lighter rim, the dark mask round the picture, the picture itself. It
  // keeps clear of the screen's middle, where the rifle's cross hair may still be drawn.
  constexpr Vec2 kVideoAt{-282, 2};
  constexpr Vec2 kVideo{448, 252};
  Image& frame = panel(c, "WatchVideoPopupImage", kCentre, kVideoAt, {kVideo.x + 28, kVideo.y + 28},
                       Color{0.36f, 0.55f, 0.8f, 0.95f});
  frame.cornerRadius = 20;
  frame.raycastTarget = false;
  Image& mask = panel(c, "MaskImage", kCentre, kVideoAt, {kVideo.x + 10, kVideo.y + 10},
                      Color{0.01f, 0.03f, 0.08f, 1.0f});
  mask.cornerRadius = 10;
  mask.raycastTarget = false;
  RawImage& picture = control(c, "PromoVideo", kCentre, kVideoAt, kVideo).add<RawImage>();
  picture.color = {1, 1, 1, 0};
  picture.raycastTarget = false;
  SceneObject& spinner = promotionSpinner(c, "VideoLoading", kCentre, kVideoAt, 84);
  Image& spinnerImage = *spinner.get<Image>();
  spinnerImage.color = {1, 1, 1, 0};
  // A clear button over the picture: a tap opens the store page of the game it shows.
  Image& tapArea = panel(c, "VideoPromoButton", kCentre, kVideoAt, kVideo, {1, 1, 1, 0});
  tapArea.cornerRadius = 0;
  Button& promo = tapArea.object().add<Button>();
  promo.pressedColor = {1, 1, 1, 1};
  Text& gameTitle = label(c, "GameTitle", "", 30, kCentre, {kVideoAt.x, kVideoAt.y - kVideo.y / 2 - 44},
                          {kVideo.x + 40, 40}, true);
  gameTitle.alignment = TextAlignment::MiddleCenter;
  Text& hint = body(gameTitle.object(), "StoreHint", "Tap the video to get it", kCentre, {0, -30}, {kVideo.x, 26}, 18);
  hint.color = {0.8f, 0.9f, 1.0f, 1.0f};

  // The choices.
  SceneObject& cont = button(c, "continueButton", "", kCentre, {290, 20}, {320, 120}, look::kAccent,
                             [&ui] { ui.ContinueGamePlay(); });
  Text& contText = body(cont, "ContinueText", "", kCentre, {0, 16}, {300, 54}, 40);
  contText.fontStyle = FontStyle::Bold;
  body(cont, "WatchVideo", "Watch a video", kCentre, {0, -30}, {300, 34}, 22);
  ui.ContinueText = ref(contText);
  SceneObject& decline = button(c, "noThanksButton", "No Thanks", kCentre, {290, -118}, {260, 66}, look::kQuiet,
                                [&ui] { ui.EndtheGame(); });
  ui.GameEndObject = ref(offer);
  h.manager.RevivePanel = ref(shade.object());

  SceneObject& o = world.createObject("StreamVideo");
  VideoPlayer& player = o.add<VideoPlayer>();
  player.playOnAwake = false;
  player.targetWidth = static_cast<int>(kVideo.x);
  player.targetHeight = static_cast<int>(kVideo.y);
  StreamVideo& video = o.add<StreamVideo>();
  video.rawImage = ref(picture);
  video.DefaultVideoToPlay = defaultPromotionClip();
  video.VideoPromoButton = ref(promo);
  video.NoThanks = ref(decline.get<Button>());
  video.WatchNow = ref(cont.get<Button>());
  video.GameTitle = ref(gameTitle);
  video.DefaultTitle = kDefaultVideoTitle;
  video.DefaultPackage = kDefaultVideoPackage;
  video.WatchVideoPanelImage = ref(card);
  video.WatchVideoPopupImage = ref(frame);
  video.MaskImage = ref(mask);
  video.LoadingIndicatorImage = ref(spinnerImage);
  hide(offer);
}

void buildRewardedLife(Hud& h) {
  GameUI& ui = h.ui;
  Image& card = modal(h.canvas, "RewardedLifePanel", {560, 360});
  SceneObject& rewarded = *card.object().parent();
  title(card.object(), "Title", "Back in the Game", -60);
  body(card.object(), "Text", "Thanks for watching!", {0.5f, 0.5f}, {0, 20}, {500, 60});
  button(card.object(), "continueButton", "Continue", {0.5f, 0.0f}, {0, 80}, {360, 84}, look::kAccent,
         [&ui, &rewarded] {
           rewarded.setActive(false);
           ui.resumeGameplay();
         });
  h.manager.RewardedLifePanel = ref(rewarded);
  hide(rewarded);
}

constexpr float kLeft = -270;  // the middle of the game-over card's left half

void buildGameOver(Hud& h) {
  GameUI& ui = h.ui;
  Image& card = modal(h.canvas, "gameOverPanel", {1180, 540});
  SceneObject& over = *card.object().parent();
  // The result and the ways on in the left half, more of our games in the right one.
  SceneObject& left = card.object();
  Image& divider = panel(left, "Divider", {0.5f, 0.5f}, {22, -10}, {3, 440}, {1, 1, 1, 0.18f});
  divider.cornerRadius = 1;
  divider.raycastTarget = false;
  buildMoreGames(left, "gameover", {300, -16}, {120, 112}, 4, 3);
  title(left, "Title", "Game Over", -40).object().get<RectTransform>()->pin({0.5f, 1.0f}, {kLeft, -40}, {520, 64});
  const bool hunt = h.mode == GameMode::Hunt;
  body(left, "CurrentLabel", hunt ? "Score" : "Survived (s)", {0.5f, 1.0f}, {kLeft - 140, -130}, {260, 40}, 26);
  body(left, "BestLabel", hunt ? "Best" : "Best (s)", {0.5f, 1.0f}, {kLeft + 140, -130}, {260, 40}, 26);
  Text& current = body(left, hunt ? "CurrentscoreText" : "currentTime", "0", {0.5f, 1.0f}, {kLeft - 140, -170},
                       {260, 70}, 56);
  Text& best = body(left, hunt ? "BestScoreText" : "bestTime", "0", {0.5f, 1.0f}, {kLeft + 140, -170}, {260, 70}, 56);
  current.fontStyle = best.fontStyle = FontStyle::Bold;
  best.color = kGold;
  if (hunt) {
    ui.CurrentscoreText = ref(current);
    ui.BestScoreText = ref(best);
  } else {
    ui.currentTime = ref(current);
    ui.bestTime = ref(best);
  }
  SceneObject& replay = button(left, "replayButton", "Replay", {0.5f, 0.0f}, {kLeft, 150}, {380, 80},
                               look::kAccent, [&ui] { ui.replayButtonClick(); });
  ui.newGameButton = ref(replay.get<Button>());
  button(left, "homeButton", "Home", {0.5f, 0.0f}, {kLeft - 195, 50}, {170, 64}, look::kQuiet,
         [&ui] { ui.homeButtonClick(); });
  // The power gun is sold in the menu: this opens it there with its panel shown.
  GameManager& manager = h.manager;
  button(left, "shopButton", "Shop", {0.5f, 0.0f}, {kLeft, 50}, {170, 64}, look::kQuiet,
         [&manager] { manager.enableShop(); });
  button(left, "rateUsButton", "Rate Us", {0.5f, 0.0f}, {kLeft + 195, 50}, {170, 64}, look::kQuiet,
         [&ui] { setActive(ui.rateUsPanel, true); });
  ui.gameOverPanel = ref(over);
  h.manager.gameOverPanel = ref(over);
  hide(over);

  Image& rateCard = modal(h.canvas, "rateUsPanel", {520, 330});
  SceneObject& rate = *rateCard.object().parent();
  title(rateCard.object(), "Title", "Enjoying the Hunt?", -60);
  body(rateCard.object(), "Text", "A rating helps us make more games.", {0.5f, 0.5f}, {0, -10}, {460, 60}, 24);
  button(rateCard.object(), "laterButton", "Later", {0.5f, 0.0f}, {0, 70}, {300, 70}, look::kQuiet,
         [&rate] { rate.setActive(false); });
  ui.rateUsPanel = ref(rate);
  hide(rate);
}

// --- sound --------------------------------------------------------------------------------------------

void buildSound(Hud& h) {
  SceneObject& o = h.scene.world().createObject("SoundManager");
  SoundManager& sound = o.add<SoundManager>();
  Log& log = h.scene.world().log();
  const auto sounds = assetDir() / "sounds";
  auto clip = [&](const char* name) { return AudioClip::load(sounds / (std::string(name) + ".wav"), log); };
  auto source = [&](const char* name) -> AudioSource& { return o.createChild(name).add<AudioSource>(); };
  AudioSource& creatures = source("dinoAudioSource");
  AudioSource& music = source("bgSource");
  AudioSource& player = source("playerSource");
  sound.dinoAudioSource = ref(creatures);
  sound.bgSource = ref(music);
  sound.playerSource = ref(player);
  sound.gameAudioSources = {ref(creatures), ref(music), ref(player)};
  sound.dinoDeadSound = clip("kill");
  sound.bigDinoDeadSound = clip("second_death");
  sound.dinoRoaring = clip("roar");
  sound.gameOverClip = clip("game_over");
  sound.playerDeadSound = clip("player_death");
  sound.buttonClickSound = clip("click");
}

}  // namespace

SceneObject& buildGameHud(Scene& scene, GameMode mode) {
  World& world = scene.world();
  GameUI& ui = world.createObject("GameUI").add<GameUI>();
  GameManager& manager = world.createObject("GameManager").add<GameManager>();
  SceneObject& canvas = world.createObject("Canvas");
  canvas.add<Canvas>();
  canvas.add<RectTransform>();

  Hud h{scene, mode, ui, manager, canvas};
  buildSound(h);
  buildScore(h);
  buildLives(h);
  buildShotText(h);
  buildPauseButton(h);
  buildReviveOffer(h);
  buildRewardedLife(h);
  buildGameOver(h);
  buildHelpScreen(h);
  buildPausePanel(h);
  world.createObject("GameAdds").add<GameAdds>();
  return canvas;
}

}  // namespace ds::scenes
