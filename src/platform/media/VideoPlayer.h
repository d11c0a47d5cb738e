// The video player component: plays a clip from an address (streamed) or a built-in clip file
// into an output texture that a raw image shows. Decoding runs on a worker thread of its own, a
// few frames ahead of the picture; on the game thread the player only hands the newest due frame
// to the texture, which the renderer then uploads.
//
// Addresses are the network's: only http and https (plain http to this machine only) and only
// the containers the game plays (MP4, WebM), so no address or playlist can make the player open
// a local file or chain to further addresses. A source that never opens leaves the player
// unprepared, with the reason in `error()`; nothing waits for it.
//
// The output texture is `targetWidth` x `targetHeight`; with aspect ratio FitInside the whole
// frame is shown inside it, letterboxed in black. Audio is never decoded: the promotion videos
// are silent (audio output None, track 0 muted).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Texture.h"

namespace ds {

enum class VideoSource { VideoClip = 0, Url = 1 };
enum class VideoAspectRatio { NoScaling = 0, FitInside = 1, Stretch = 2 };
enum class VideoAudioOutputMode { None = 0, Direct = 1 };

class VideoPlayer : public Component {
  DS_COMPONENT(VideoPlayer)
 public:
  VideoPlayer();
  ~VideoPlayer() override;

  bool playOnAwake = true;  // play as soon as enabled (at start)
  bool isLooping = false;
  VideoAspectRatio aspectRatio = VideoAspectRatio::FitInside;
  VideoAudioOutputMode audioOutputMode = VideoAudioOutputMode::Direct;
  VideoSource source = VideoSource::VideoClip;
  std::string url;   // with source Url: an address from the network
  std::string clip;  // with source VideoClip: a clip file shipped with the game
  int targetWidth = 640;
  int targetHeight = 360;

  void setDirectAudioMute(int track, bool mute);
  bool getDirectAudioMute(int track) const;

  // Opens the source and decodes its first frame on the worker; a source set or changed since
  // starts over. isPrepared() turns true at the frame boundary after the first frame is ready.
  void prepare();
  bool isPrepared() const { return prepared_; }
  // Plays from where it is (preparing first when needed); pause holds the picture; stop rewinds
  // and unprepares.
  void play();
  void pause();
  void stop();
  bool isPlaying() const { return playing_; }
  // The output texture; nullptr until prepared.
  TextureRef texture() const { return texture_; }
  // Why the source did not open or stopped decoding; empty while all is well.
  const std::string& error() const { return error_; }
  // Seconds of video shown since play started (looping included).
  double playbackTime() const { return clock_; }
  int framesShown() const { return framesShown_; }
  // Frames decoded and waiting to be shown (at most a few).
  int framesAhead() const;

  void onStart() override;
  void onFrame() override;
  void onDestroy() override;
  void visit(FieldVisitor& v) override;

  // The game thread's per-frame work, for benchmarks: take the newest due frame after `seconds`.
  void advance(double seconds);

  struct Decoder;

 private:
  void retire();
  std::shared_ptr<Texture> texture_;
  std::unique_ptr<Decoder> decoder_;
  std::vector<std::unique_ptr<Decoder>> retiring_;  // stopping on their own; joined when done
  std::vector<bool> muted_;
  bool prepared_ = false;
  bool playing_ = false;
  double clock_ = 0;
  int framesShown_ = 0;
  std::string error_;
};

// Paints the letterbox bars of a picture `width` x `height` (RGBA, bottom row first) opaque black:
// every pixel outside the place x, y, w, h (from the top left) where the video's frame goes. The
// pixels inside are left as they are, for the frame's converter to write.
void paintLetterbox(std::span<uint8_t> pixels, int width, int height, int x, int y, int w, int h);

struct VideoBytesResult {
  std::string error;  // empty when a picture came
  int frames = 0;     // pictures decoded
  std::vector<uint8_t> lastPicture;  // the last of them, RGBA, bottom row first as the card keeps it
};

// Opens a stream held in memory by the rules of a streamed address (only the containers the game
// plays; nothing the stream names is opened) and decodes its first `frames` pictures (1 to 3) into
// a `width` x `height` target, on the calling thread. It is how downloaded stream headers are
// checked without a server.
VideoBytesResult decodeVideoBytes(std::span<const uint8_t> bytes, int frames = 1, int width = 64, int height = 36);

}  // namespace ds
