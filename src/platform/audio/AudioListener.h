// The ears of the scene: spatial sources are heard from the position and facing of the object that
// carries the listener. One listener is heard at a time: the first that is enabled on an active
// object, in the order they were created. While none is, the ears stay where the last one left them.
//
// The listener also carries the global sound controls, which belong to the audio system and so
// outlive any one listener: `volume` (0 to 1, the whole game's loudness; 0 mutes everything) and
// `pause` (holds every source where it is). It tells the audio system when the application is
// paused and resumed, so that the game falls silent in the background.
#pragma once

#include "platform/core/Component.h"

namespace ds {

class AudioSystem;

class AudioListener final : public Component {
  DS_COMPONENT(AudioListener)

 public:
  ~AudioListener() override;

  // The global controls (see above); without an audio system they read 1 and false and setting
  // them does nothing.
  float volume() const;
  void setVolume(float volume);
  bool pause() const;
  void setPause(bool paused);

  // Fields: enabled, volume, pause.
  void visit(FieldVisitor& v) override;

  void onCreate() override;
  void onDestroy() override;
  void onApplicationPause(bool paused) override;

 private:
  friend class AudioSystem;
  AudioSystem* system_ = nullptr;
};

}  // namespace ds
