#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>  // Required for: std::exchange()

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/OpenAlOutput.h"
#include "platform/audio/Playback.h"

namespace ds {

// A logical voice's counterpart on the device.
struct AudioSystem::DeviceVoice {
  uint64_t serial = 0;   // the logical voice it plays
  uint32_t voice = 0;    // 0: not heard (an empty clip, or every device voice was in use)
  uint32_t seeks = 0;    // the logical voice's seeks already applied
  DeviceVoiceParams sent{};  // what the device voice was last told
};

struct AudioSystem::SourceSlot {
  AudioSource* source = nullptr;
  std::vector<DeviceVoice> voices;
};

AudioSystem::AudioSystem(World& world, AudioSettings settings) : world_(world) {
  lastRealNs_ = world.clock().realNs();
  openOutput(settings);
}

AudioSystem::~AudioSystem() {
  // The world destroys its objects before its systems; anything still here was freed another way.
  for (const auto& slot : sources_) slot->source->system_ = nullptr;
  for (AudioListener* listener : listeners_) listener->system_ = nullptr;
  sources_.clear();
  output_.reset();
}

void AudioSystem::openOutput(const AudioSettings& settings) {
  switch (settings.output) {
    case AudioOutput::Device:
      output_ = OpenAlOutput::openDevice(settings.deviceName, kMaxDeviceVoices, world_.log());
      break;
    case AudioOutput::Loopback:
      output_ = OpenAlOutput::openLoopback(settings.loopbackRate, kMaxDeviceVoices, world_.log());
      deviceIsLoopback_ = output_ != nullptr;
      break;
    case AudioOutput::Silent:
      break;
  }
}

int AudioSystem::outputRate() const { return output_ ? output_->rate() : 0; }

std::vector<float> AudioSystem::takeOutput() { return std::exchange(rendered_, {}); }

// --- registration ------------------------------------------------------------------------------

void AudioSystem::add(AudioSource& source) {
  auto slot = std::make_unique<SourceSlot>();
  slot->source = &source;
  sources_.push_back(std::move(slot));
}

void AudioSystem::remove(AudioSource& source) {
  auto it = std::find_if(sources_.begin(), sources_.end(), [&](const auto& s) { return s->source == &source; });
  if (it == sources_.end()) return;
  if (output_) {
    output_->makeCurrent();
    for (const DeviceVoice& dv : (*it)->voices)
      if (dv.voice) output_->releaseVoice(dv.voice);
  }
  sources_.erase(it);
}

void AudioSystem::add(AudioListener& listener) { listeners_.push_back(&listener); }

void AudioSystem::remove(AudioListener& listener) { std::erase(listeners_, &listener); }

size_t AudioSystem::deviceVoiceCount() const {
  size_t n = 0;
  for (const auto& slot : sources_)
    n += static_cast<size_t>(std::count_if(slot->voices.begin(), slot->voices.end(),
                                           [](const DeviceVoice& dv) { return dv.voice != 0; }));
  return n;
}

// --- the frame ---------------------------------------------------------------------------------

void AudioSystem::afterFrame(World& world) {
  // Real time, capped like the frame time: a stall is not a jump for the sources either.
  const int64_t now = world.clock().realNs();
  const int64_t frameNs = std::clamp<int64_t>(now - lastRealNs_, 0, toNs(Clock::kMaxFrameSeconds));
  lastRealNs_ = now;

  if (output_) {
    output_->makeCurrent();
    dropLostDevice();
  }
  stopInactiveSources();
  const bool hold = paused_ || applicationPaused_;
  if (output_) {
    placeListener();
    output_->setMasterGain(effectiveVolume(volume_));
    for (const auto& slot : sources_) syncDevice(*slot, hold);
  }
  // The device plays this frame's time with what the sources did up to now; then the sources move
  // over the same time, so that logic and output stay in step.
  renderLoopback(frameNs);
  if (!hold)
    for (const auto& slot : sources_) slot->source->advance(toSeconds(frameNs));
  if (output_) {
    for (const auto& slot : sources_) releaseEnded(*slot);
    output_->pruneBuffers();
  }
  cleanUpFinished();
}

void AudioSystem::dropLostDevice() {
  if (output_->connected()) return;
  world_.log().engine("audio: the sound device went away: sound is off");
  for (const auto& slot : sources_) slot->voices.clear();
  output_.reset();
  deviceIsLoopback_ = false;
}

// A source whose object was deactivated, or that was disabled, stops.
void AudioSystem::stopInactiveSources() {
  for (const auto& slot : sources_) {
    AudioSource& source = *slot->source;
    if (source.hasVoices() && !source.isActiveAndEnabled()) source.Stop();
  }
}

void AudioSystem::placeListener() {
  AudioListener* heard = nullptr;
  int active = 0;
  for (AudioListener* listener : listeners_) {
    if (!listener->isActiveAndEnabled()) continue;
    if (!heard) heard = listener;
    ++active;
  }
  if (active > 1 && !warnedListeners_) {
    warnedListeners_ = true;
    world_.log().engine("audio: " + std::to_string(active) + " audio listeners are on; only the one on \"" +
                        heard->object().name() + "\" is heard");
  }
  if (!heard) return;
  const Transform& t = heard->transform();
  output_->placeListener(t.position(), t.forward(), t.up());
}

void AudioSystem::releaseEnded(SourceSlot& slot) {
  const AudioSource& source = *slot.source;
  auto stillPlays = [&](uint64_t serial) {
    if (source.mainVoice() && source.mainVoice()->serial == serial) return true;
    return std::any_of(source.oneShots().begin(), source.oneShots().end(),
                       [&](const AudioVoice& v) { return v.serial == serial; });
  };
  std::erase_if(slot.voices, [&](const DeviceVoice& dv) {
    if (stillPlays(dv.serial)) return false;
    if (dv.voice) output_->releaseVoice(dv.voice);
    return true;
  });
}

void AudioSystem::syncDevice(SourceSlot& slot, bool hold) {
  releaseEnded(slot);
  const AudioSource& source = *slot.source;
  const float pitch = effectivePitch(source.pitch);
  DeviceVoiceParams params;
  params.pitch = pitch;
  params.spatial = source.spatial;
  params.position = source.transform().position();
  params.minDistance = source.minDistance;
  params.maxDistance = source.maxDistance;
  const float gain = source.mute ? 0.0f : effectiveVolume(source.volume);

  auto sync = [&](const AudioVoice& v, bool isMain) {
    params.gain = gain * effectiveVolume(v.volumeScale);
    params.looping = isMain && source.loop;
    const bool wantPlaying = !hold && !v.paused && pitch > 0;
    auto it = std::find_if(slot.voices.begin(), slot.voices.end(),
                           [&](const DeviceVoice& dv) { return dv.serial == v.serial; });
    if (it == slot.voices.end()) {
      slot.voices.push_back(DeviceVoice{v.serial, 0, v.seeks});
      it = std::prev(slot.voices.end());
    }
    DeviceVoice& dv = *it;
    if (!dv.voice) {
      // A new voice, or one that found no free device voice before: start it where it stands.
      const uint32_t buffer = output_->buffer(v.clip);
      if (!buffer) return;
      dv.voice = output_->acquireVoice();
      if (!dv.voice) {
        if (!warnedVoices_) {
          warnedVoices_ = true;
          world_.log().engine("audio: more than " + std::to_string(kMaxDeviceVoices) +
                              " sounds at once; the latest are not heard");
        }
        return;
      }
      dv.seeks = v.seeks;
      dv.sent = params;
      output_->set(dv.voice, params);
      output_->start(dv.voice, buffer, v.time, wantPlaying);
      return;
    }
    if (!(params == dv.sent)) {
      dv.sent = params;
      output_->set(dv.voice, params);
    }
    if (dv.seeks != v.seeks) {
      dv.seeks = v.seeks;
      output_->seek(dv.voice, v.time);
    }
    const DeviceVoiceState state = output_->state(dv.voice);
    if (!wantPlaying) {
      if (state == DeviceVoiceState::Playing) output_->pause(dv.voice);
      return;
    }
    if (state == DeviceVoiceState::Paused || state == DeviceVoiceState::Initial) {
      output_->play(dv.voice);
      return;
    }
    if (deviceIsLoopback_) return;  // rendered in step with the frames: never apart
    // A real device plays on its own clock; after a stall, or when frames run faster than real
    // time, bring it back to where the source is.
    // The two clocks step differently (frames here, mixing periods there), more so at a high pitch.
    const double length = v.clip->length();
    const double tolerance = kResyncSeconds * std::max(1.0f, pitch);
    if (state == DeviceVoiceState::Playing) {
      double apart = std::fabs(output_->offset(dv.voice) - v.time);
      if (params.looping) apart = std::min(apart, length - apart);
      if (apart > tolerance) output_->seek(dv.voice, v.time);
    } else if (length - v.time > tolerance) {
      output_->start(dv.voice, output_->buffer(v.clip), v.time, true);
    }
  };
  if (source.mainVoice()) sync(*source.mainVoice(), true);
  for (const AudioVoice& v : source.oneShots()) sync(v, false);
}

void AudioSystem::renderLoopback(int64_t frameNs) {
  if (!deviceIsLoopback_) return;
  constexpr int64_t kNsPerSecond = 1'000'000'000;
  renderedNs_ += frameNs;
  const int64_t rate = output_->rate();
  const int64_t target = renderedNs_ / kNsPerSecond * rate + renderedNs_ % kNsPerSecond * rate / kNsPerSecond;
  output_->render(rendered_, target - renderedFrames_);
  renderedFrames_ = target;
  const auto cap = static_cast<size_t>(kMaxBufferedSeconds * static_cast<double>(rate)) * 2;
  if (rendered_.size() > cap) rendered_.erase(rendered_.begin(), rendered_.end() - static_cast<std::ptrdiff_t>(cap));
}

void AudioSystem::cleanUpFinished() {
  for (const auto& slot : sources_) {
    AudioSource& source = *slot->source;
    if (source.destroyWhenDone() && !source.hasVoices() && !source.object().destroyRequested())
      world_.destroy(source.object());
  }
}

}  // namespace ds
