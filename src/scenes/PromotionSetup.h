// The cross-promotion's parts of the scenes: the game buttons the promotion panel and the
// more-games lists are filled with, the ten games built into the game for offline lists, the
// more-games grid of a panel, and the component that keeps the catalogue for the whole run.
#pragma once

#include <string>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/core/World.h"
#include "platform/ui/Sprite.h"

namespace ds::scenes {

// One game's button in a grid of `cell` canvas units: a rounded tile (the button) with the game's
// icon (child 0) over its title (child 1); the pattern and its copies carry the tag "prototype".
TemplateRef gameButtonTemplate(const std::string& name, Vec2 cell);

// The ten games a more-games list shows offline: icons drawn by code, each sprite named by the
// game's package id, and their titles.
struct BuiltInGames {
  std::vector<SpriteRef> icons;
  std::vector<std::string> titles;
};
BuiltInGames builtInGames();

// The default game of the promotion video, and its built-in clip.
inline constexpr const char* kDefaultVideoTitle = "Reef Runner";
inline constexpr const char* kDefaultVideoPackage = "com.deepscope.reefrunner";
std::string defaultPromotionClip();

// A more-games list on `card`: a "More Games" heading over a grid of `columns` x `rows` cells at
// `at` (from the card's centre), its spinner, and the list component on an object tagged `tag`
// ("gamequit" or "gameover") that fills the grid each time the card is shown.
void buildMoreGames(SceneObject& card, const std::string& tag, Vec2 at, Vec2 cell, int columns, int rows);

// The catalogue keeper of the run (the first menu's; a later menu's copy stays idle).
void buildCrossPromotion(World& world);

// Makes `panel` a promotion panel: each time it is shown, its grid is filled from the catalogue.
void makePromotionPanel(SceneObject& panel, SceneObject& grid, SceneObject& loading, Vec2 cell);

// A canvas of its own called `name`, scaled as `display` is and drawn just over it.
SceneObject& overlayCanvas(SceneObject& display, const std::string& name);

// A spinner: a gold ring turning about its own centre (its holder is placed; the ring answered).
SceneObject& promotionSpinner(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 at, float size);

}  // namespace ds::scenes
