// Watches the target sharks of a Hunt game through the driver, frame by frame, the way a script
// outside the game would: how much of their time they spend in obstacle turns, how many random
// turns they make, how near they come, whether they stay in the water, and how big the nearest
// one looks on a 1280 x 720 screen without the scope. The scope-less view is the player's view
// camera at rest (nothing drags it while the watch runs).
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "scenes/Art.h"  // Required for: kSharkLength

namespace ds::test {

struct SharkWatchFigures {
  int frames = 0;
  long samples = 0;            // one per live shark per frame
  long obstacleSamples = 0;    // of them, in an obstacle turn (groundFound set)
  long randomTurnSamples = 0;  // in a random turn only (rotating set, groundFound clear)
  int randomTurns = 0;         // random turns seen starting
  int sharksSeen = 0;
  int leftTheBox = 0;          // sharks that went without being killed
  double nearest = 1e9;        // the least distance of any shark from the view camera
  double lowestY = 1e9, highestY = -1e9;
  long framesWithSharkInView = 0;
  std::vector<double> nearestInViewPixels;  // per frame with a shark in view: its length on screen

  double obstacleShare() const { return samples ? static_cast<double>(obstacleSamples) / static_cast<double>(samples) : 0; }
  double randomTurnShare() const {
    return samples ? static_cast<double>(randomTurnSamples) / static_cast<double>(samples) : 0;
  }
  double inViewShare() const { return frames ? static_cast<double>(framesWithSharkInView) / frames : 0; }
  double medianNearestInViewPixels() const {
    if (nearestInViewPixels.empty()) return 0;
    std::vector<double> v = nearestInViewPixels;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  }
};

class SharkWatch {
 public:
  using Json = nlohmann::json;
  // `send` answers one driver command; the game is in Hunt already.
  explicit SharkWatch(std::function<Json(const Json&)> send) : send_(std::move(send)) {}

  // Steps `frames` frames of 1/60 s and samples every one of them.
  SharkWatchFigures watch(int frames) {
    readCamera();
    for (int i = 0; i < frames; ++i) {
      send_(Json{{"cmd", "step"}, {"frames", 1}});
      sample();
    }
    return figures_;
  }

 private:
  struct Seen {
    bool randomTurn = false;
    bool alive = true;
  };

  Json get(const std::string& id, const char* component, const char* field) {
    return send_(Json{{"cmd", "get"}, {"object", id}, {"component", component}, {"field", field}})["value"];
  }

  static double len(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

  void readCamera() {
    const Json camera = send_(Json{{"cmd", "object"}, {"object", "FPSCamera"}});
    for (int k = 0; k < 3; ++k) {
      eye_[k] = camera["position"][k].get<double>();
      ahead_[k] = camera["forward"][k].get<double>();
    }
    fov_ = get("FPSCamera", "Camera", "fieldOfView").get<double>();
  }

  // Where a point falls on the screen of the view camera at rest (it looks along +z with world
  // up), and its distance; false when it is behind the camera or off the screen.
  bool onScreen(const double p[3], double& depth) const {
    const double d[3] = {p[0] - eye_[0], p[1] - eye_[1], p[2] - eye_[2]};
    depth = d[0] * ahead_[0] + d[1] * ahead_[1] + d[2] * ahead_[2];
    if (depth <= 1) return false;
    const double halfH = std::tan(fov_ * M_PI / 360.0), halfW = halfH * kWidth / kHeight;
    return std::abs(d[0] / depth) <= halfW && std::abs(d[1] / depth) <= halfH;
  }

  void sample() {
    ++figures_.frames;
    const Json found = send_(Json{{"cmd", "find"}, {"tag", "Shark"}})["objects"];
    for (auto& [id, seen] : seen_) seen.alive = false;
    double nearestInView = -1;  // pixels
    double nearestDepth = 1e9;
    for (const Json& shark : found) {
      const std::string id = "#" + std::to_string(shark["id"].get<int>());
      const bool fresh = seen_.find(id) == seen_.end();
      Seen& seen = seen_[id];
      seen.alive = true;
      if (fresh) ++figures_.sharksSeen;
      if (get(id, "SharkMoving", "sharkDead").get<bool>()) continue;
      const bool ground = get(id, "SharkMoving", "groundFound").get<bool>();
      const bool rotating = get(id, "SharkMoving", "rotating").get<bool>();
      // A random turn is the only turn that holds `rotating` without `groundFound`: a ray that
      // meets a wall starts its obstacle turn in the same call.
      const bool randomTurn = rotating && !ground;
      ++figures_.samples;
      figures_.obstacleSamples += ground ? 1 : 0;
      figures_.randomTurnSamples += randomTurn ? 1 : 0;
      if (randomTurn && !seen.randomTurn) ++figures_.randomTurns;
      seen.randomTurn = randomTurn;

      double p[3];
      for (int k = 0; k < 3; ++k) p[k] = shark["position"][k].get<double>();
      const double d[3] = {p[0] - eye_[0], p[1] - eye_[1], p[2] - eye_[2]};
      figures_.nearest = std::min(figures_.nearest, len(d));
      figures_.lowestY = std::min(figures_.lowestY, p[1]);
      figures_.highestY = std::max(figures_.highestY, p[1]);
      double depth = 0;
      if (onScreen(p, depth) && depth < nearestDepth) {
        nearestDepth = depth;
        const double scale = get(id, "Transform", "localScale")[2].get<double>();
        const double pixelsPerUnit = kHeight / (2 * std::tan(fov_ * M_PI / 360.0) * depth);
        nearestInView = scenes::kSharkLength * scale * pixelsPerUnit;
      }
    }
    if (nearestInView >= 0) {
      ++figures_.framesWithSharkInView;
      figures_.nearestInViewPixels.push_back(nearestInView);
    }
    // A shark gone without a kill (nothing shoots here) left the play box.
    for (auto it = seen_.begin(); it != seen_.end();) {
      if (it->second.alive) {
        ++it;
        continue;
      }
      ++figures_.leftTheBox;
      it = seen_.erase(it);
    }
  }

  static constexpr double kWidth = 1280, kHeight = 720;

  std::function<Json(const Json&)> send_;
  std::map<std::string, Seen> seen_;
  SharkWatchFigures figures_;
  double eye_[3] = {0, 0, 0}, ahead_[3] = {0, 0, 1};
  double fov_ = 60;
};

}  // namespace ds::test
