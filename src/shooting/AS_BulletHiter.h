// A hit receiver: sits on a collider's object and makes it a target for bullets. Bullets detect
// only colliders that carry one, home on them and report them to the action camera; when a bullet
// resolves a hit on one, the receiver's impact and flow effects are used, its sound plays at the
// wound and its decay effect is left there.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Template.h"
#include "platform/physics/RayHit.h"

namespace ds {

class AS_Bullet;

class AS_BulletHiter : public Component {
  DS_COMPONENT(AS_BulletHiter)
 public:
  static constexpr double kSoundLifeSeconds = 3;  // the "SoundHit" object goes this long after a hit

  TemplateRef ParticleHit;                // optional: impact effect at the wound
  TemplateRef ParticleFlow;               // optional: effect that travels on with the bullet
  float ParticleLifeTime = 5;             // seconds the impact effect lives
  float ParticleParticleFlowLifeTime = 5; // seconds the flow effect lives
  Ref<SceneObject> RootObject;            // the target as a whole; its hierarchy's root unless set
  TemplateRef DecayFX;                    // optional: effect left at the wound
  float DecayDuration = 10;               // seconds the decay effect lives
  std::vector<AudioClipRef> Sounds;       // hit sounds, one drawn at random per hit

  // A bullet's hit on this receiver; the base leaves the decay effect.
  virtual void OnHit(const RayHit& hit, AS_Bullet& bullet);
  // Plays one of `Sounds` at `point` on an object of its own, "SoundHit".
  void AddAudio(Vec3 point);

  void onCreate() override;
  void visit(FieldVisitor& v) override;

 protected:
  // The receiver's own fields, for the kinds' visitors.
  void visitReceiver(FieldVisitor& v);
};

}  // namespace ds
