/*
 * Connects a listener to the world's audio system between onCreate() and onDestroy(), and forwards
 * the global volume and pause to it. No sound state is kept here: the pointer to the system is all
 * there is, and it is null before creation, after destruction and in a world without audio, so
 * each use tests it.
 */
#include "platform/audio/AudioListener.h"

#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"

namespace ds {

AudioListener::~AudioListener() {
  // Covers a listener freed without onDestroy(), which would otherwise stay registered as a
  // dangling pointer.
  if (system_) system_->remove(*this);
}

void AudioListener::onCreate() {
  system_ = AudioSystem::of(world());
  if (system_) system_->add(*this);
}

void AudioListener::onDestroy() {
  if (system_) system_->remove(*this);
  // Keeps the destructor from removing the listener a second time.
  system_ = nullptr;
}

void AudioListener::onApplicationPause(bool paused) {
  if (system_) system_->setApplicationPaused(paused);
}

float AudioListener::volume() const { return system_ ? system_->volume() : 1.0f; }

void AudioListener::setVolume(float volume) {
  if (system_) system_->setVolume(volume);
}

// Read from the system, so a pause set through another listener of the same world shows here too.
bool AudioListener::pause() const { return system_ && system_->paused(); }

void AudioListener::setPause(bool paused) {
  if (system_) system_->setPaused(paused);
}

void AudioListener::visit(FieldVisitor& v) {
  visitEnabled(v, *this);
  v.visitField("volume", FieldAccess{[this] { return Value(volume()); },
                                     [this](const Value& in, World&) -> std::string {
                                       if (!in.is_number()) return "expected a number";
                                       setVolume(in.get<float>());
                                       return {};
                                     }});
  v.visitField("pause", FieldAccess{[this] { return Value(pause()); },
                                    [this](const Value& in, World&) -> std::string {
                                      if (!in.is_boolean()) return "expected true or false";
                                      setPause(in.get<bool>());
                                      return {};
                                    }});
}

}  // namespace ds
