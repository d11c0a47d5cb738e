/*
 * Simulates particles and decides when new ones are born. Each frame onFrame hands the clock's
 * step to simulate, which moves and ages the live particles, drops the expired ones, and then
 * walks the emission cycle. New particles come through Emit, which enforces the cap, and emitOne,
 * which rolls each one's values through draw. Play and Stop only switch emission, so particles
 * already born keep moving after a stop.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"

namespace ds {

namespace {

constexpr int kHardParticleCap = 100000;  // whatever the set-up says, no system holds more
constexpr float kMaxStep = 1.0f;

float sane(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

float ParticleSystem::draw(Vec2 range) {
  if (!seeded_) {
    // Seeds once, on the first draw; reseeding on later draws would restart the sequence and make
    // particles alike.
    random_.reseed(0x5eed0000u + object().id());
    seeded_ = true;
  }
  // The ends may come in either order: (3, 1) draws between 1 and 3. A non-finite low end becomes
  // 0, and a non-finite high end collapses onto the low one.
  const float a = sane(range.x, 0.0f), b = sane(range.y, a);
  return random_.range(std::min(a, b), std::max(a, b));
}

void ParticleSystem::Play() {
  if (playing_) return;
  playing_ = true;
  cycleTime_ = 0.0f;
  emitCarry_ = 0.0f;
  Emit(burstCount);
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Clear() {
  playing_ = false;
  particles_.clear();
}

void ParticleSystem::Emit(int count) {
  const int cap = std::clamp(maxParticles, 0, kHardParticleCap);
  for (int i = 0; i < count && particleCount() < cap; ++i) emitOne();
}

void ParticleSystem::emitOne() {
  Particle p;
  // The floor keeps a zero or negative lifetime from reaching the age / lifetime division.
  p.lifetime = std::max(draw(lifetime), 0.001f);
  p.size = std::max(draw(size), 0.0f);
  p.spin = draw(Vec2(0.0f, 360.0f));
  const float s = draw(speed);
  Vec3 localDirection(0, 0, 1);
  Vec3 localPosition(0.0f);
  const float radius = std::max(sane(shapeRadius, 0.0f), 0.0f);
  if (shape == EmitShape::Sphere) {
    // A direction evenly over the sphere, and a point within the ball along it.
    const float z = draw(Vec2(-1.0f, 1.0f));
    const float phi = draw(Vec2(0.0f, 2.0f * 3.14159265f));
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    localDirection = Vec3(r * std::cos(phi), r * std::sin(phi), z);
    // Volume grows with the cube of the radius, so the cube root spreads births evenly: a draw of
    // 0.125 lands at half the radius.
    localPosition = localDirection * (radius * std::cbrt(draw(Vec2(0.0f, 1.0f))));
  } else {
    const float spread = std::clamp(sane(coneAngle, 0.0f), 0.0f, 180.0f) * kDeg2Rad;
    // An even draw of the cosine spreads directions evenly over the cap: with a 90 degree spread,
    // a draw of 0.5 gives cosine 0.5, or 60 degrees.
    const float cosT = 1.0f - draw(Vec2(0.0f, 1.0f)) * (1.0f - std::cos(spread));
    const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
    const float phi = draw(Vec2(0.0f, 2.0f * 3.14159265f));
    localDirection = Vec3(sinT * std::cos(phi), sinT * std::sin(phi), cosT);
    // Reusing phi makes a particle born off the axis lean outward from it.
    const float rr = radius * std::sqrt(draw(Vec2(0.0f, 1.0f)));
    localPosition = Vec3(rr * std::cos(phi), rr * std::sin(phi), 0.0f);
  }
  if (worldSpace) {
    p.position = transform().transformPoint(localPosition);
    p.velocity = transform().transformDirection(localDirection) * s;
  } else {
    p.position = localPosition;
    p.velocity = localDirection * s;
  }
  particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
  // Written as a negation so that a NaN step is turned away too.
  if (!(dt > 0)) return;
  dt = std::min(dt, kMaxStep);
  // Held at zero so strong drag halts a particle instead of reversing it: drag 4 over 0.5 s would
  // give -1.
  const float dragFactor = std::max(0.0f, 1.0f - std::max(sane(drag, 0.0f), 0.0f) * dt);
  Vec3 fall(0.0f, -sane(gravity, 0.0f) * dt, 0.0f);
  // Gravity pulls along world down; for particles kept in the object's frame, that is turned.
  if (!worldSpace) fall = transform().inverseTransformDirection(fall);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = (p.velocity + fall) * dragFactor;
    p.position += p.velocity * dt;
  }
  // Removal precedes emission, so slots freed now can be refilled in the same step.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (!playing_) return;
  const float cycle = std::max(sane(duration, 0.0f), 0.001f);
  float left = dt;
  while (left > 0 && playing_) {
    // Splits the step at the cycle's end: 1.8 s into a 2 s cycle, a 0.5 s step runs 0.2 s,
    // restarts with a burst, then runs 0.3 s.
    const float step = std::min(left, cycle - cycleTime_);
    emitCarry_ += std::max(sane(rateOverTime, 0.0f), 0.0f) * step;
    // Whole particles are emitted and the fraction waits: at 0.16 per frame, the seventh frame
    // reaches 1.12, emits one and keeps 0.12.
    const int due = static_cast<int>(std::min(emitCarry_, static_cast<float>(kHardParticleCap)));
    emitCarry_ -= static_cast<float>(due);
    Emit(due);
    cycleTime_ += step;
    left -= step;
    if (cycleTime_ >= cycle) {
      if (looping) {
        cycleTime_ = 0.0f;
        Emit(burstCount);
      } else {
        playing_ = false;
      }
    }
  }
}

Color ParticleSystem::colorOf(const Particle& p) const {
  return lerp(startColor, endColor, p.lifetime > 0 ? p.age / p.lifetime : 1.0f);
}

float ParticleSystem::sizeOf(const Particle& p) const {
  return p.size * lerp(1.0f, sane(endSize, 1.0f), p.lifetime > 0 ? p.age / p.lifetime : 1.0f);
}

void ParticleSystem::onStart() {
  if (playOnAwake) Play();
}

void ParticleSystem::onFrame() { simulate(world().clock().deltaTime()); }

void ParticleSystem::visit(FieldVisitor& v) {
  visitEnabled(v, *this);
  v.readOnly("isPlaying", [this] { return playing_; });
  v.readOnly("particleCount", [this] { return particleCount(); });
  v.field("rateOverTime", rateOverTime);
  v.field("burstCount", burstCount);
  v.field("looping", looping);
  v.field("duration", duration);
  v.field("startColor", startColor);
  v.field("endColor", endColor);
  v.operation("Play", [this] { Play(); });
  v.operation("Stop", [this] { Stop(); });
  v.operation("Clear", [this] { Clear(); });
  v.operation("Emit", [this](int count) { Emit(count); });
}

std::vector<ParticleSystem*> ParticleSystem::visible(World& world) {
  std::vector<ParticleSystem*> out;
  world.forEachObject([&](SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components())
      if (auto* p = dynamic_cast<ParticleSystem*>(c.get()); p && p->enabled() && p->particleCount() > 0) out.push_back(p);
  });
  return out;
}

}  // namespace ds
