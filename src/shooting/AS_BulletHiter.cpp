/*
 * Gives a receiver its root, its decay effect and its hit sound. onCreate settles the root before
 * derived receivers look it up in their start. The base OnHit only leaves the decay effect, so a
 * kind that overrides it has to call both it and AddAudio to get the two.
 */
#include "shooting/AS_BulletHiter.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "shooting/AS_Bullet.h"

namespace ds {

void AS_BulletHiter::onCreate() {
  if (!RootObject) RootObject = ref(object().root());
}

// The wound stays a while: the decay effect points along the bullet's flight, tipped a little up.
void AS_BulletHiter::OnHit(const RayHit& hit, AS_Bullet& bullet) {
  if (!DecayFX) return;
  SceneObject& decay = world().instantiate(*DecayFX, hit.point, Quat(1, 0, 0, 0));
  const Vec3 facing = bullet.transform().forward() - Vec3(0, 0.2f, 0);
  if (glm::dot(facing, facing) > 0) decay.transform().setForward(facing);
  world().destroy(decay, DecayDuration);
}

// The sound follows slow motion down, but never so low that it turns into a rumble.
void AS_BulletHiter::AddAudio(Vec3 point) {
  SceneObject& sound = world().createObject("SoundHit");
  sound.transform().setPosition(point);
  // Scheduled before the check for sounds, so the object is removed even when there is nothing to
  // play.
  world().destroy(sound, kSoundLifeSeconds);
  if (Sounds.empty()) return;
  AudioSource& source = sound.add<AudioSource>();
  source.spatial = true;
  // At time scale 0.1 the pitch is 0.5; at normal speed it is 1.
  source.pitch = std::max(world().clock().timeScale(), 0.5f);
  source.clip = Sounds[static_cast<size_t>(world().random().range(0, static_cast<int>(Sounds.size())))];
  source.Play();
}

void AS_BulletHiter::visitReceiver(FieldVisitor& v) {
  v.field("ParticleHit", ParticleHit);
  v.field("ParticleFlow", ParticleFlow);
  v.field("ParticleLifeTime", ParticleLifeTime);
  v.field("ParticleParticleFlowLifeTime", ParticleParticleFlowLifeTime);
  v.field("RootObject", RootObject);
  v.field("DecayFX", DecayFX);
  v.field("DecayDuration", DecayDuration);
  v.readOnly("Sounds", [this] {
    std::vector<std::string> names;
    // An unset clip yields an empty name, so the list keeps the positions of Sounds.
    for (const AudioClipRef& clip : Sounds) names.push_back(clip ? clip->name() : std::string());
    return names;
  });
  v.operation("AddAudio", [this] { AddAudio(transform().position()); });
}

void AS_BulletHiter::visit(FieldVisitor& v) { visitReceiver(v); }

}  // namespace ds
