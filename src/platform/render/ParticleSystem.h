// A particle system: splashes, the muzzle flash, impact bursts, the blood cloud in the water,
// plankton and bubbles. Particles are simulated in game time in the frame hook, so a headless run
// has the same particles as the desktop (and slow motion slows them); the renderer draws them as
// camera-facing soft discs or as the material's texture.
//
// Each system draws from its own generator, seeded from its object's id, so effects never change
// the game's random sequence and a seed still replays a game.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Random.h"
#include "platform/render/Material.h"

namespace ds {

class World;

enum class EmitShape {
  Sphere = 0,  // from a ball of `shapeRadius`, moving outward
  Cone = 1,    // from a disc of `shapeRadius`, moving along forward within `coneAngle`
};

// Unlit and alpha-blended: what most effects want.
inline Material particleMaterial() {
  Material m;
  m.blend = BlendMode::Transparent;
  m.lit = false;
  return m;
}

struct Particle {
  Vec3 position{0.0f};  // in the world, or in the object's frame when not simulating in the world
  Vec3 velocity{0.0f};
  float age = 0.0f;
  float lifetime = 1.0f;
  float size = 1.0f;    // at birth; `endSize` scales it over the life
  float spin = 0.0f;    // degrees, for textured particles
};

class ParticleSystem final : public Component {
  DS_COMPONENT(ParticleSystem)

 public:
  // --- the effect, as the scene set-up gives it -------------------------------------------------
  bool playOnAwake = true;     // plays from the first frame
  bool looping = true;         // emits again after `duration`; otherwise stops emitting then
  float duration = 5.0f;       // seconds of one emission cycle
  float rateOverTime = 10.0f;  // particles per second while emitting
  int burstCount = 0;          // particles emitted at once when a cycle begins
  int maxParticles = 1000;     // particles beyond this are not born
  Vec2 lifetime{1.0f, 1.0f};   // seconds, drawn between the two
  Vec2 speed{1.0f, 1.0f};      // units per second, drawn between the two
  Vec2 size{0.5f, 0.5f};       // units across at birth, drawn between the two
  float endSize = 1.0f;        // size at death, as a factor of the birth size
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};  // the colour fades from start to end over the life
  float gravity = 0.0f;        // units per second² downward (negative: rises, as bubbles do)
  float drag = 0.0f;           // velocity × (1 − drag × dt) each frame
  EmitShape shape = EmitShape::Cone;
  float shapeRadius = 0.0f;
  float coneAngle = 25.0f;     // degrees from forward
  bool worldSpace = true;      // particles stay where they were born when the object moves
  Material material = particleMaterial();

  // --- operations ---------------------------------------------------------------------------------
  // Starts emitting (a new cycle with its burst), if not emitting already.
  void Play();
  // Stops emitting; particles alive live out their lives.
  void Stop();
  // Stops and removes every particle.
  void Clear();
  // Emits `count` particles at once (not above maxParticles), playing or not.
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  bool isAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // The systems that draw this frame: enabled, on an active object, with live particles.
  static std::vector<ParticleSystem*> visible(World& world);
  const std::vector<Particle>& particles() const { return particles_; }
  // A particle's colour and size now, along its life.
  Color colorOf(const Particle& p) const;
  float sizeOf(const Particle& p) const;

  // Advances the system by `dt` seconds: ages and moves particles, then emits.
  void simulate(float dt);

  void onStart() override;
  void onFrame() override;
  // Fields: enabled, isPlaying (read-only), particleCount (read-only), rateOverTime, burstCount,
  // looping, duration, startColor, endColor; operations Play, Stop, Clear, Emit (count).
  void visit(FieldVisitor& v) override;

 private:
  void emitOne();
  float draw(Vec2 range);

  std::vector<Particle> particles_;
  Random random_;
  bool seeded_ = false;
  bool playing_ = false;
  float cycleTime_ = 0.0f;      // seconds into the current cycle
  float emitCarry_ = 0.0f;      // fraction of a particle owed by the rate
};

}  // namespace ds
