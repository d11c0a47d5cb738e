// The sound of a game scene: applies the sound setting to the scene's sources when the scene
// starts, pauses and resumes them with play, and plays the one-shot effects on three sources.
#pragma once

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Instance.h"

namespace ds {

class AudioSource;

class SoundManager : public Component {
  DS_COMPONENT(SoundManager)
 public:
  static inline Instance<SoundManager> instance;

  Ref<AudioSource> dinoAudioSource;  // kills, creatures and clicks
  Ref<AudioSource> bgSource;         // the game-over clip
  Ref<AudioSource> playerSource;     // the player's death
  AudioClipRef dinoDeadSound;
  AudioClipRef bigDinoDeadSound;
  AudioClipRef dinoRoaring;
  AudioClipRef gameOverClip;
  AudioClipRef playerDeadSound;
  std::vector<Ref<AudioSource>> gameAudioSources;  // follow the sound setting and the pause state
  AudioClipRef buttonClickSound;
  int currentStatus = 0;             // the sound setting as the scene started

  void manageSound(int status);
  void pauseSounds();
  void resumeSounds();
  void makeSharkDeadSound();
  void makePlayerDeadSound();
  void makeDinoRoaring();
  void makeBigDinoDeadSound();
  void makebuttonClickSound();
  void makeGameOverSound();

  void onCreate() override;
  void onStart() override;
  void visit(FieldVisitor& v) override;
};

}  // namespace ds
