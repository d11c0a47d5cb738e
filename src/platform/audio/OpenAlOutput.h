// The sound device behind the audio system: an OpenAL Soft device and context, one device buffer
// per clip played, and a pool of device voices. Only the audio system uses it; OpenAL's headers
// stay in OpenAlOutput.cpp.
//
// Positions and directions are taken in the game's frame (+x right, +y up, +z forward) and turned
// into OpenAL's (+z toward the listener's back) here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/math/Math.h"

namespace ds {

// How one voice sounds; sent to the device every frame.
struct DeviceVoiceParams {
  float gain = 1;
  float pitch = 1;         // > 0 (a held voice is paused instead)
  bool looping = false;
  bool spatial = false;    // placed at `position`, else heard flat
  Vec3 position{0.0f};
  float minDistance = 1;
  float maxDistance = 500;

  friend bool operator==(const DeviceVoiceParams&, const DeviceVoiceParams&) = default;
};

enum class DeviceVoiceState { Initial, Playing, Paused, Stopped };

class OpenAlOutput {
 public:
  // The system's default device (empty name) or a named one; nullptr and a log line when it
  // cannot be opened.
  static std::unique_ptr<OpenAlOutput> openDevice(const std::string& name, size_t maxVoices, Log& log);
  // A device that renders into memory on request (render), `rate` frames per second, stereo.
  static std::unique_ptr<OpenAlOutput> openLoopback(int rate, size_t maxVoices, Log& log);
  ~OpenAlOutput();
  OpenAlOutput(const OpenAlOutput&) = delete;
  OpenAlOutput& operator=(const OpenAlOutput&) = delete;

  // Makes this device's context the one OpenAL calls go to; call before any other member.
  void makeCurrent();
  // False once the device has gone away (unplugged, the sound server died).
  bool connected();
  int rate() const { return rate_; }

  // The device buffer holding `clip`, uploaded on first use; 0 for an empty clip or a failure.
  uint32_t buffer(const AudioClipRef& clip);
  // Frees the buffers of clips nobody holds any more.
  void pruneBuffers();

  // A device voice from the pool, 0 when every one is in use.
  uint32_t acquireVoice();
  // Stops the voice and gives it back to the pool.
  void releaseVoice(uint32_t voice);
  // Puts `buffer` on the voice at `seconds` into it, playing or not.
  void start(uint32_t voice, uint32_t buffer, double seconds, bool play);
  void set(uint32_t voice, const DeviceVoiceParams& params);
  DeviceVoiceState state(uint32_t voice);
  // Seconds into the voice's buffer.
  double offset(uint32_t voice);
  void seek(uint32_t voice, double seconds);
  void play(uint32_t voice);
  void pause(uint32_t voice);

  // The listener's place and facing, and the master gain.
  void placeListener(const Vec3& position, const Vec3& forward, const Vec3& up);
  void setMasterGain(float gain);

  // Loopback only: renders `frames` stereo frames and appends them (left, right) to `out`.
  void render(std::vector<float>& out, int64_t frames);

 private:
  struct Handles;
  struct BufferEntry {
    std::weak_ptr<const AudioClip> clip;
    uint32_t buffer = 0;
  };

  OpenAlOutput(std::unique_ptr<Handles> handles, int rate, size_t maxVoices, Log& log);
  void setUpContext();

  std::unique_ptr<Handles> handles_;
  int rate_ = 0;
  size_t maxVoices_ = 0;
  Log& log_;
  std::unordered_map<const AudioClip*, BufferEntry> buffers_;
  std::vector<uint32_t> voices_;      // every voice made
  std::vector<uint32_t> freeVoices_;
  bool warnedUpload_ = false;
};

}  // namespace ds
