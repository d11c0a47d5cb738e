// The sound of a world: owns the sound device (OpenAL Soft), moves every audio source on once a
// frame and makes the device play what the sources say. Added to the World by the app:
//
//   world.addSystem(std::make_unique<AudioSystem>(world));                       // the sound card
//   world.addSystem(std::make_unique<AudioSystem>(world, AudioSettings{.output = AudioOutput::Silent}));
//
// Sources keep their own logical clock (real time × pitch, frame by frame), so what they read is
// the same with a sound card, with none, and in headless runs stepped faster than real time. The
// device follows them: a voice starts, pauses, seeks and stops on the device when it does so in
// logic, and a device voice that drifts away from its source (a stall) is moved back to it.
//
// A device that cannot be opened, or one that goes away while playing, is one log line and sound
// off; everything else goes on as before. The loopback output renders each frame's sound into
// memory, in step with the frames, for tests that listen to what was played.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/World.h"

namespace ds {

class AudioListener;
class AudioSource;
class OpenAlOutput;

enum class AudioOutput {
  Device,    // the system's sound card (or the one named in AudioSettings::deviceName)
  Loopback,  // rendered into memory frame by frame (takeOutput); no sound card needed
  Silent,    // no device at all: headless runs
};

struct AudioSettings {
  AudioOutput output = AudioOutput::Device;
  std::string deviceName{};  // Device: empty for the system's default
  int loopbackRate = 48000;  // Loopback: frames per second of the rendered output
};

class AudioSystem final : public WorldSystem {
 public:
  // Beyond this many voices sounding at once, further ones are not heard (they still play in logic).
  static constexpr size_t kMaxDeviceVoices = 64;
  // A device voice further than this (times the pitch, above 1) from its source's time is moved
  // back to it.
  static constexpr double kResyncSeconds = 0.1;
  // The loopback output keeps at most this much sound that nobody took.
  static constexpr double kMaxBufferedSeconds = 30.0;

  explicit AudioSystem(World& world, AudioSettings settings = {});
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The world's audio, or nullptr when the app added none.
  static AudioSystem* of(World& world) { return world.system<AudioSystem>(); }

  // Whether sound is heard somewhere: a device or the loopback is open.
  bool hasOutput() const { return output_ != nullptr; }

  // --- global controls (the listener's fields) -------------------------------------------------
  // The whole game's loudness, 0 to 1 (values beyond are clamped when heard); 1 at first.
  float volume() const { return volume_; }
  void setVolume(float volume) { volume_ = volume; }
  // Holds every source where it is, as if each were paused, without touching their pause state.
  bool paused() const { return paused_; }
  void setPaused(bool paused) { paused_ = paused; }
  // The application went to the background (true) or came back; the listener passes this on.
  void setApplicationPaused(bool paused) { applicationPaused_ = paused; }
  bool applicationPaused() const { return applicationPaused_; }

  // --- loopback output ---------------------------------------------------------------------------
  // Frames per second of the output (0 without one).
  int outputRate() const;
  // The sound rendered since the last call: interleaved stereo (left, right) floats at
  // outputRate(), one frame's worth of real time per stepped frame. Empty for other outputs.
  std::vector<float> takeOutput();

  // --- for the audio components ------------------------------------------------------------------
  void add(AudioSource& source);
  void remove(AudioSource& source);
  void add(AudioListener& listener);
  void remove(AudioListener& listener);
  // Voices currently given a device voice (heard).
  size_t deviceVoiceCount() const;

  // Moves the sources on by the frame's real time and brings the device in step with them.
  void afterFrame(World& world) override;

 private:
  struct DeviceVoice;
  struct SourceSlot;

  void openOutput(const AudioSettings& settings);
  void dropLostDevice();
  void stopInactiveSources();
  void placeListener();
  void syncDevice(SourceSlot& slot, bool hold);
  void releaseEnded(SourceSlot& slot);
  void renderLoopback(int64_t frameNs);
  void cleanUpFinished();

  World& world_;
  std::unique_ptr<OpenAlOutput> output_;
  std::vector<std::unique_ptr<SourceSlot>> sources_;
  std::vector<AudioListener*> listeners_;
  float volume_ = 1.0f;
  bool paused_ = false;
  bool applicationPaused_ = false;
  bool deviceIsLoopback_ = false;
  bool warnedVoices_ = false;
  bool warnedListeners_ = false;
  int64_t lastRealNs_ = 0;
  int64_t renderedNs_ = 0;       // loopback: real time rendered so far
  int64_t renderedFrames_ = 0;   // loopback: output frames rendered so far
  std::vector<float> rendered_;
};

}  // namespace ds
