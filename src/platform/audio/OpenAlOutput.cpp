/*
 * Plays sounds through OpenAL, either on a sound device or into memory through the loopback
 * extension. One of the two open functions builds the device and context and hands them to the
 * object, whose destructor frees them. From then on the caller makes the context current, turns a
 * clip into a buffer, acquires a voice, sets its parameters and starts it, then adjusts, polls and
 * finally releases it. Buffers are cached per clip, and released voices are reused. Failures come
 * back as null or 0, so the caller can go on without sound.
 */
#include "platform/audio/OpenAlOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>  // Required for: the loopback and disconnect extensions

#include <algorithm>
#include <cmath>

namespace ds {

// Has no destructor, so until an OpenAlOutput owns it, each early return that follows a successful
// open must close the device itself.
struct OpenAlOutput::Handles {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;  // loopback only
  bool canTellDisconnect = false;
};

namespace {

// The game's frame to OpenAL's: same right and up, forward flipped.
void toAl(const Vec3& v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Reading the error also clears it, so call this straight after the failed call. A failed open has
// no device to ask, hence the null argument there.
std::string alcProblem(ALCdevice* device) {
  const ALCenum error = alcGetError(device);
  if (error == ALC_NO_ERROR) return "no reason given";
  const ALCchar* text = alcGetString(device, error);
  return text ? text : "error " + std::to_string(error);
}

}  // namespace

// The game uses no effects (reverb, echo), so its voices get no effect sends: OpenAL keeps filter
// state for every send of each of its 256 voices, over a megabyte for the usual two.
std::unique_ptr<OpenAlOutput> OpenAlOutput::openDevice(const std::string& name, size_t maxVoices, Log& log) {
  auto handles = std::make_unique<Handles>();
  handles->device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
  const std::string which = name.empty() ? "the default sound device" : "sound device \"" + name + "\"";
  if (!handles->device) {
    log.engine("audio: cannot open " + which + " (" + alcProblem(nullptr) + "): sound is off");
    return nullptr;
  }
  // The list is pairs of key and value ended by a single 0: the first 0 is the number of sends,
  // the second the end.
  const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
  handles->context = alcCreateContext(handles->device, attributes);
  if (!handles->context) {
    log.engine("audio: " + which + " opened but will not play (" + alcProblem(handles->device) + "): sound is off");
    alcCloseDevice(handles->device);
    return nullptr;
  }
  handles->canTellDisconnect = alcIsExtensionPresent(handles->device, "ALC_EXT_disconnect") == ALC_TRUE;
  ALCint frequency = 0;
  // No rate was requested, so this asks for the one the device really mixes at.
  alcGetIntegerv(handles->device, ALC_FREQUENCY, 1, &frequency);
  return std::unique_ptr<OpenAlOutput>(new OpenAlOutput(std::move(handles), frequency, maxVoices, log));
}

std::unique_ptr<OpenAlOutput> OpenAlOutput::openLoopback(int rate, size_t maxVoices, Log& log) {
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
    log.engine("audio: this OpenAL has no loopback device: sound is off");
    return nullptr;
  }
  // These are extension functions, so they are looked up at run time; a null device is enough
  // because none is open yet.
  auto openLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported =
      reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  auto handles = std::make_unique<Handles>();
  handles->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!openLoop || !supported || !handles->renderSamples) {
    log.engine("audio: the loopback device's functions are missing: sound is off");
    return nullptr;
  }
  handles->device = openLoop(nullptr);
  if (!handles->device) {
    log.engine("audio: cannot open a loopback device (" + alcProblem(nullptr) + "): sound is off");
    return nullptr;
  }
  // Checked before the context is made, with the same rate, channels and sample type as the
  // attributes below; render() relies on this layout.
  if (supported(handles->device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE) {
    log.engine("audio: the loopback device cannot render stereo floats at " + std::to_string(rate) +
               " Hz: sound is off");
    alcCloseDevice(handles->device);
    return nullptr;
  }
  // Plain stereo panning, no head-related filtering and no limiter: the output is exactly the mix.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
                               ALC_MAX_AUXILIARY_SENDS, 0, 0};
  handles->context = alcCreateContext(handles->device, attributes);
  if (!handles->context) {
    log.engine("audio: the loopback device will not play (" + alcProblem(handles->device) + "): sound is off");
    alcCloseDevice(handles->device);
    return nullptr;
  }
  return std::unique_ptr<OpenAlOutput>(new OpenAlOutput(std::move(handles), rate, maxVoices, log));
}

OpenAlOutput::OpenAlOutput(std::unique_ptr<Handles> handles, int rate, size_t maxVoices, Log& log)
    : handles_(std::move(handles)), rate_(rate), maxVoices_(maxVoices), log_(log) {
  setUpContext();
}

// Puts the listener at the origin, looking along the game's +z (OpenAL's -z) with +y up, which
// holds until placeListener() is first called.
void OpenAlOutput::setUpContext() {
  makeCurrent();
  // A spatial source is at full volume up to its minimum distance, then falls as min / distance up
  // to its maximum distance.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  const ALfloat at[] = {0, 0, -1, 0, 1, 0};
  alListenerfv(AL_ORIENTATION, at);
  alListener3f(AL_POSITION, 0, 0, 0);
  alGetError();
}

// The order matters: OpenAL will not delete a buffer that a source still uses, so voices are
// stopped, detached and deleted first. The context must stop being current before it is destroyed,
// and the device closes last.
OpenAlOutput::~OpenAlOutput() {
  makeCurrent();
  for (ALuint voice : voices_) {
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, 0);
  }
  if (!voices_.empty()) alDeleteSources(static_cast<ALsizei>(voices_.size()), voices_.data());
  for (const auto& [clip, entry] : buffers_) {
    ALuint b = entry.buffer;
    alDeleteBuffers(1, &b);
  }
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(handles_->context);
  alcCloseDevice(handles_->device);
}

// The current context is shared by the whole process, so another output may have taken it. The
// voice, buffer and listener methods don't call this themselves; the caller does so before a batch
// of them.
void OpenAlOutput::makeCurrent() {
  if (alcGetCurrentContext() != handles_->context) alcMakeContextCurrent(handles_->context);
}

// Without the disconnect extension a loss can't be noticed, and the device counts as connected.
bool OpenAlOutput::connected() {
  if (!handles_->canTellDisconnect) return true;
  ALCint isConnected = ALC_TRUE;
  alcGetIntegerv(handles_->device, ALC_CONNECTED, 1, &isConnected);
  return isConnected == ALC_TRUE;
}

// --- buffers -----------------------------------------------------------------------------------

uint32_t OpenAlOutput::buffer(const AudioClipRef& clip) {
  if (!clip || clip->isEmpty()) return 0;
  if (auto it = buffers_.find(clip.get()); it != buffers_.end()) {
    if (it->second.clip.lock() == clip) return it->second.buffer;
    // A clip that was freed left its address to this one.
    ALuint stale = it->second.buffer;
    alDeleteBuffers(1, &stale);
    buffers_.erase(it);
  }
  // OpenAL keeps the first error until it is read; clearing it here ensures the checks below see
  // only this upload's errors.
  alGetError();
  ALuint id = 0;
  alGenBuffers(1, &id);
  if (alGetError() == AL_NO_ERROR) {
    const ALenum format = clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    const auto bytes = static_cast<ALsizei>(clip->samples().size() * sizeof(int16_t));
    alBufferData(id, format, clip->samples().data(), bytes, clip->sampleRate());
    if (alGetError() == AL_NO_ERROR) {
      buffers_[clip.get()] = BufferEntry{clip, id};
      return id;
    }
    alDeleteBuffers(1, &id);
  }
  if (!warnedUpload_) {
    warnedUpload_ = true;
    log_.engine("audio: the sound device refused clip \"" + clip->name() + "\" (out of memory?); it is not heard");
  }
  return 0;
}

// Call after the voices of ended sounds are released, because a buffer still attached to a source
// can't be deleted and its entry is dropped here regardless.
void OpenAlOutput::pruneBuffers() {
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    if (it->second.clip.expired()) {
      ALuint b = it->second.buffer;
      alDeleteBuffers(1, &b);
      it = buffers_.erase(it);
    } else {
      ++it;
    }
  }
}

// --- voices ------------------------------------------------------------------------------------

uint32_t OpenAlOutput::acquireVoice() {
  if (!freeVoices_.empty()) {
    const uint32_t voice = freeVoices_.back();
    freeVoices_.pop_back();
    return voice;
  }
  if (voices_.size() >= maxVoices_) return 0;
  alGetError();
  ALuint voice = 0;
  alGenSources(1, &voice);
  if (alGetError() != AL_NO_ERROR) return 0;
  voices_.push_back(voice);
  return voice;
}

// Release a voice once per acquire, or it would be handed out twice. Detaching the buffer lets
// pruneBuffers() delete it.
void OpenAlOutput::releaseVoice(uint32_t voice) {
  alSourceStop(voice);
  alSourcei(voice, AL_BUFFER, 0);
  alSourceRewind(voice);
  freeVoices_.push_back(voice);
}

// The stop comes first because OpenAL refuses a new buffer on a playing or paused source. With
// `play` false the voice stays in the Initial state at its offset until play().
void OpenAlOutput::start(uint32_t voice, uint32_t buffer, double seconds, bool play) {
  alSourceStop(voice);
  alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer));
  alSourceRewind(voice);
  // An offset set on a voice that is not playing takes effect when it starts.
  alSourcef(voice, AL_SEC_OFFSET, static_cast<ALfloat>(seconds));
  if (play) alSourcePlay(voice);
  alGetError();
}

void OpenAlOutput::set(uint32_t voice, const DeviceVoiceParams& p) {
  alSourcef(voice, AL_GAIN, std::clamp(p.gain, 0.0f, 1.0f));
  // OpenAL accepts only a pitch above 0. For a pitch of 0 the caller holds the voice paused, so
  // the 1 put here isn't heard.
  alSourcef(voice, AL_PITCH, p.pitch > 0 ? p.pitch : 1.0f);
  alSourcei(voice, AL_LOOPING, p.looping ? AL_TRUE : AL_FALSE);
  if (p.spatial) {
    alSourcei(voice, AL_SOURCE_RELATIVE, AL_FALSE);
    // A position that isn't finite is skipped, and the voice stays where it was last placed.
    if (finite(p.position)) {
      ALfloat at[3];
      toAl(p.position, at);
      alSourcefv(voice, AL_POSITION, at);
    }
    // Keeps 0 < minimum <= maximum. With 2 and 10, a sound at distance 4 plays at 2 / 4 = 0.5 and
    // stays at 0.2 from 10 on; with 5 and 2 the maximum becomes 5, so the volume doesn't fall at
    // all.
    const float minDistance = std::isfinite(p.minDistance) ? std::max(p.minDistance, 0.01f) : 1.0f;
    const float maxDistance = std::isfinite(p.maxDistance) ? std::max(p.maxDistance, minDistance) : minDistance;
    alSourcef(voice, AL_REFERENCE_DISTANCE, minDistance);
    alSourcef(voice, AL_MAX_DISTANCE, maxDistance);
    alSourcef(voice, AL_ROLLOFF_FACTOR, 1.0f);
  } else {
    // Flat sound sits exactly on the listener and moves with it, with no falloff. Both branches
    // set the relative flag and the rolloff, since a voice may be reused or switch between the
    // two.
    alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(voice, AL_POSITION, 0, 0, 0);
    alSourcef(voice, AL_ROLLOFF_FACTOR, 0.0f);
  }
  alGetError();
}

DeviceVoiceState OpenAlOutput::state(uint32_t voice) {
  // Preset so that a failed query reads as Stopped.
  ALint s = AL_STOPPED;
  alGetSourcei(voice, AL_SOURCE_STATE, &s);
  switch (s) {
    case AL_INITIAL: return DeviceVoiceState::Initial;
    case AL_PLAYING: return DeviceVoiceState::Playing;
    case AL_PAUSED: return DeviceVoiceState::Paused;
    default: return DeviceVoiceState::Stopped;
  }
}

double OpenAlOutput::offset(uint32_t voice) {
  ALfloat seconds = 0;
  alGetSourcef(voice, AL_SEC_OFFSET, &seconds);
  return seconds;
}

// A playing voice jumps at once; one that isn't playing takes the offset when it next starts.
void OpenAlOutput::seek(uint32_t voice, double seconds) {
  alSourcef(voice, AL_SEC_OFFSET, static_cast<ALfloat>(seconds));
  alGetError();
}

void OpenAlOutput::play(uint32_t voice) { alSourcePlay(voice); }
void OpenAlOutput::pause(uint32_t voice) { alSourcePause(voice); }

// --- listener and output -------------------------------------------------------------------------

void OpenAlOutput::placeListener(const Vec3& position, const Vec3& forward, const Vec3& up) {
  // One bad vector leaves the listener's whole previous placement in force.
  if (!finite(position) || !finite(forward) || !finite(up)) return;
  ALfloat at[3];
  toAl(position, at);
  alListenerfv(AL_POSITION, at);
  // OpenAL takes both directions in one array: forward in the first three floats, up in the last
  // three.
  ALfloat orientation[6];
  toAl(forward, orientation);
  toAl(up, orientation + 3);
  alListenerfv(AL_ORIENTATION, orientation);
  alGetError();
}

void OpenAlOutput::setMasterGain(float gain) { alListenerf(AL_GAIN, std::clamp(gain, 0.0f, 1.0f)); }

// Appends to `out` and keeps what it holds. Each frame is a left and a right float, so 800 frames
// add 1600 floats. On a real device renderSamples is null and nothing is added.
void OpenAlOutput::render(std::vector<float>& out, int64_t frames) {
  if (!handles_->renderSamples || frames <= 0) return;
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(frames) * 2);
  handles_->renderSamples(handles_->device, out.data() + start, static_cast<ALCsizei>(frames));
}

}  // namespace ds
