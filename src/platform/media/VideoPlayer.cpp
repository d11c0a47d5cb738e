#include "platform/media/VideoPlayer.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/core/World.h"
#include "platform/media/VideoLibraries.h"
#include "platform/net/Url.h"

namespace ds {

namespace {

// What may open an address from the network, and what a shipped clip may be.
constexpr const char* kNetworkProtocols = "http,https,tcp,tls";
constexpr const char* kNetworkFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm";
constexpr const char* kClipProtocols = "file";
constexpr const char* kClipFormats = "mov,mp4,m4a,3gp,3g2,mj2";
constexpr size_t kFramesAhead = 3;
constexpr int kConverterStep = 16;  // pixels the converter writes at a time, at most

std::string avError(const video::Libraries& av, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av.av_strerror(code, text, sizeof text);
  return text;
}

// A stream's bytes read from memory, as a network stream would be read.
struct MemoryReader {
  std::span<const uint8_t> bytes;
  size_t at;

  static int read(void* self, uint8_t* out, int size) {
    auto& r = *static_cast<MemoryReader*>(self);
    const size_t n = std::min(static_cast<size_t>(std::max(size, 0)), r.bytes.size() - r.at);
    if (n == 0) return AVERROR_EOF;
    std::memcpy(out, r.bytes.data() + r.at, n);
    r.at += n;
    return static_cast<int>(n);
  }
  static int64_t seek(void* self, int64_t offset, int whence) {
    auto& r = *static_cast<MemoryReader*>(self);
    const auto size = static_cast<int64_t>(r.bytes.size());
    int64_t to = 0;
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE: return size;
      case SEEK_SET: to = offset; break;
      case SEEK_CUR: to = static_cast<int64_t>(r.at) + offset; break;
      case SEEK_END: to = size + offset; break;
      default: return AVERROR(EINVAL);
    }
    if (to < 0 || to > size) return AVERROR(EINVAL);
    r.at = static_cast<size_t>(to);
    return to;
  }
};

}  // namespace

struct VideoPlayer::Decoder {
  struct Frame {
    double time;  // seconds from the clip's start, looping included
    std::vector<uint8_t> pixels;
  };

  // Set before the thread starts.
  std::string address;
  bool fromNetwork = false;
  std::span<const uint8_t> memory;  // with fromNetwork: the stream's bytes instead of an address
  int frameLimit = 0;               // stop after this many pictures (0: none)
  int width = 0, height = 0;
  VideoAspectRatio aspect = VideoAspectRatio::FitInside;
  std::atomic<bool> looping{false};

  std::atomic<bool> abort{false};
  std::atomic<bool> finished{false};  // the thread has returned
  std::mutex mutex;
  std::condition_variable roomFreed;
  std::deque<Frame> ready;                  // decoded, in time order
  std::vector<std::vector<uint8_t>> spare;  // buffers back from the texture, reused
  bool opened = false;
  bool ended = false;
  bool opaque = false;  // the pictures have no alpha of their own

  std::string error;
  std::thread thread;
  std::vector<uint8_t> converted;  // a frame of an odd width, before it is copied into place

  ~Decoder() {
    stop();
    if (thread.joinable()) thread.join();
  }

  // Tells the thread to end. The flag goes up under the lock the thread waits with, so a thread
  // that has just found no room cannot miss the wake-up and wait for ever.
  void stop() {
    {
      std::lock_guard lock(mutex);
      abort = true;
    }
    roomFreed.notify_all();
  }

  void start() {
    thread = std::thread([this] {
      run();
      finished = true;
    });
  }

  void fail(std::string why) {
    std::lock_guard lock(mutex);
    error = std::move(why);
    ended = true;
  }

  // Where the frame goes inside the target, by the aspect rule.
  void placement(int srcW, int srcH, int& x, int& y, int& w, int& h) const {
    if (aspect == VideoAspectRatio::Stretch) {
      x = y = 0, w = width, h = height;
      return;
    }
    if (aspect == VideoAspectRatio::NoScaling) {
      w = std::min(srcW, width), h = std::min(srcH, height);
    } else if (static_cast<int64_t>(srcW) * height > static_cast<int64_t>(srcH) * width) {
      w = width, h = std::max(2, static_cast<int>(static_cast<int64_t>(srcH) * width / srcW));
    } else {
      h = height, w = std::max(2, static_cast<int>(static_cast<int64_t>(srcW) * height / srcH));
    }
    x = (width - w) / 2;
    y = (height - h) / 2;
  }

  void run() {
    std::string missing;
    const video::Libraries* libraries = video::libraries(missing);
    if (!libraries) {
      fail("cannot play videos: " + missing);
      return;
    }
    const video::Libraries& av = *libraries;
    AVFormatContext* format = av.avformat_alloc_context();
    format->interrupt_callback.callback = [](void* self) -> int {
      return static_cast<Decoder*>(self)->abort.load() ? 1 : 0;
    };
    format->interrupt_callback.opaque = this;
    AVDictionary* options = nullptr;
    av.av_dict_set(&options, "protocol_whitelist", fromNetwork ? kNetworkProtocols : kClipProtocols, 0);
    av.av_dict_set(&options, "format_whitelist", fromNetwork ? kNetworkFormats : kClipFormats, 0);
    if (fromNetwork) av.av_dict_set(&options, "rw_timeout", "15000000", 0);  // microseconds without a byte
    MemoryReader reader{memory, 0};
    AVIOContext* io = nullptr;
    if (!memory.empty()) {
      constexpr int kBuffer = 4096;
      auto* buffer = static_cast<unsigned char*>(av.av_malloc(kBuffer));
      io = av.avio_alloc_context(buffer, kBuffer, 0, &reader, &MemoryReader::read, nullptr, &MemoryReader::seek);
      format->pb = io;
      format->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    const auto freeIo = [&io, &av] {
      if (!io) return;
      av.av_freep(&io->buffer);
      av.avio_context_free(&io);
    };
    const AVInputFormat* forced = nullptr;
    int rc = av.avformat_open_input(&format, io ? "" : address.c_str(), forced, &options);
    av.av_dict_free(&options);
    if (rc < 0) {
      fail("cannot open the video: " + avError(av, rc));
      freeIo();
      return;  // format is freed by a failed open
    }
    AVCodecContext* codec = nullptr;
    SwsContext* scale = nullptr;
    AVFrame* frame = av.av_frame_alloc();
    AVPacket* packet = av.av_packet_alloc();
    const auto cleanup = [&] {
      av.sws_freeContext(scale);
      av.av_packet_free(&packet);
      av.av_frame_free(&frame);
      av.avcodec_free_context(&codec);
      av.avformat_close_input(&format);
      freeIo();
    };
    if ((rc = av.avformat_find_stream_info(format, nullptr)) < 0) {
      fail("the video has no readable streams: " + avError(av, rc));
      return cleanup();
    }
    const AVCodec* decoderCodec = nullptr;
    const int stream = av.av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoderCodec, 0);
    if (stream < 0 || !decoderCodec) {
      fail("the file holds no video the game can decode");
      return cleanup();
    }
    for (unsigned i = 0; i < format->nb_streams; ++i)
      if (static_cast<int>(i) != stream) format->streams[i]->discard = AVDISCARD_ALL;  // audio stays silent
    codec = av.avcodec_alloc_context3(decoderCodec);
    av.avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
    codec->thread_count = 1;  // one core, leaving the rest to the game
    if ((rc = av.avcodec_open2(codec, decoderCodec, nullptr)) < 0) {
      fail("cannot start the video decoder: " + avError(av, rc));
      return cleanup();
    }
    const AVRational timeBase = format->streams[stream]->time_base;
    AVRational rate = av.av_guess_frame_rate(format, format->streams[stream], nullptr);
    const double frameSeconds = rate.num > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 30;
    double firstPts = -1, lastTime = 0, loopOffset = 0;
    int dstX = 0, dstY = 0, dstW = 0, dstH = 0;
    int srcW = 0, srcH = 0, srcFormat = -1;  // what the converter was made for

    const auto emit = [&](AVFrame* f) -> bool {
      if (f->width <= 0 || f->height <= 0) return true;
      // A stream may change its pictures' size or layout part-way (a broken or hostile file does):
      // the converter is made again for the new pictures rather than fed ones it was not made for.
      if (scale && (f->width != srcW || f->height != srcH || f->format != srcFormat)) {
        av.sws_freeContext(scale);
        scale = nullptr;
      }
      if (!scale) {
        srcW = f->width;
        srcH = f->height;
        srcFormat = f->format;
        placement(f->width, f->height, dstX, dstY, dstW, dstH);
        scale = av.sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format), dstW, dstH,
                               AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        // A picture without an alpha channel comes out with alpha 255 everywhere, as the bars do.
        const AVPixFmtDescriptor* described = av.av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f->format));
        {
          std::lock_guard lock(mutex);
          opaque = described && !(described->flags & AV_PIX_FMT_FLAG_ALPHA);
        }
        if (!scale) {
          fail("cannot convert the video's pictures");
          return false;
        }
      }
      const int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : 0;
      double t = pts * av_q2d(timeBase);
      if (firstPts < 0) firstPts = t;
      t = t - firstPts + loopOffset;
      lastTime = std::max(lastTime, t);
      std::vector<uint8_t> pixels;
      {
        std::unique_lock lock(mutex);
        roomFreed.wait(lock, [&] { return abort || ready.size() < kFramesAhead; });
        if (abort) return false;
        if (!spare.empty()) {
          pixels = std::move(spare.back());
          spare.pop_back();
        }
      }
      const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
      if (pixels.size() != bytes) pixels.resize(bytes);
      // The converter writes the frame's place whole (alpha 255 where the frame has none of its
      // own); only the bars round it need painting, and a frame that fills the picture has none.
      paintLetterbox(pixels, width, height, dstX, dstY, dstW, dstH);
      // Written bottom row first, the way the card keeps a picture: the picture's top row lands in
      // the last row of the buffer and each next one a row lower, so the game thread hands the
      // frame over as it is.
      const size_t topRow = static_cast<size_t>(height - 1 - dstY);
      uint8_t* const place = pixels.data() + (topRow * static_cast<size_t>(width) + static_cast<size_t>(dstX)) * 4;
      if (dstW % kConverterStep == 0) {
        uint8_t* dst[1] = {place};
        const int stride[1] = {-width * 4};
        av.sws_scale(scale, f->data, f->linesize, 0, f->height, dst, stride);
      } else {
        // The converter writes rows in steps of several pixels, past the end of a row whose width
        // is not a whole number of them: past the picture's last byte for its top row. Such a
        // frame is converted into rows of room to spare and copied into place.
        const size_t pitch = (static_cast<size_t>(dstW) * 4 + 63) & ~static_cast<size_t>(63);
        converted.resize(pitch * static_cast<size_t>(dstH + 1));
        uint8_t* dst[1] = {converted.data()};
        const int stride[1] = {static_cast<int>(pitch)};
        av.sws_scale(scale, f->data, f->linesize, 0, f->height, dst, stride);
        for (int row = 0; row < dstH; ++row)
          std::memcpy(place - static_cast<size_t>(row) * static_cast<size_t>(width) * 4, converted.data() + static_cast<size_t>(row) * pitch,
                      static_cast<size_t>(dstW) * 4);
      }
      std::lock_guard lock(mutex);
      ready.push_back({t, std::move(pixels)});
      opened = true;
      return frameLimit <= 0 || static_cast<int>(ready.size()) < frameLimit;
    };

    bool draining = false;
    while (!abort) {
      if (!draining) {
        rc = av.av_read_frame(format, packet);
        if (rc == AVERROR_EOF) {
          draining = true;
          av.avcodec_send_packet(codec, nullptr);
        } else if (rc < 0) {
          fail("reading the video: " + avError(av, rc));
          break;
        } else {
          if (packet->stream_index == stream) av.avcodec_send_packet(codec, packet);
          av.av_packet_unref(packet);
        }
      }
      bool stop = false;
      while ((rc = av.avcodec_receive_frame(codec, frame)) >= 0) {
        if (!emit(frame)) stop = true;
        av.av_frame_unref(frame);
        if (stop) break;
      }
      if (stop) {
        if (frameLimit > 0) ended = true;
        break;
      }
      if (rc == AVERROR_EOF) {
        if (!looping || firstPts < 0) {
          std::lock_guard lock(mutex);
          ended = true;
          if (!opened && error.empty()) error = "the video has no frames";
          break;
        }
        // Around again: the next pass continues the timeline one frame after the last picture.
        loopOffset = lastTime + frameSeconds;
        firstPts = -1;
        if ((rc = av.av_seek_frame(format, stream, 0, AVSEEK_FLAG_BACKWARD)) < 0) {
          fail("cannot loop the video: " + avError(av, rc));
          break;
        }
        av.avcodec_flush_buffers(codec);
        draining = false;
      } else if (rc != AVERROR(EAGAIN)) {
        fail("decoding the video: " + avError(av, rc));
        break;
      }
    }
    cleanup();
  }
};

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::setDirectAudioMute(int track, bool mute) {
  if (track < 0 || track > 63) return;
  if (muted_.size() <= static_cast<size_t>(track)) muted_.resize(static_cast<size_t>(track) + 1, false);
  muted_[static_cast<size_t>(track)] = mute;
}

bool VideoPlayer::getDirectAudioMute(int track) const {
  return track >= 0 && static_cast<size_t>(track) < muted_.size() && muted_[static_cast<size_t>(track)];
}

void VideoPlayer::retire() {
  if (decoder_) {
    decoder_->stop();
    retiring_.push_back(std::move(decoder_));
  }
  std::erase_if(retiring_, [](const std::unique_ptr<Decoder>& d) { return d->finished.load(); });
  prepared_ = false;
  clock_ = 0;
}

void VideoPlayer::prepare() {
  retire();
  error_.clear();
  auto d = std::make_unique<Decoder>();
  d->width = std::clamp(targetWidth, 2, 4096) & ~1;
  d->height = std::clamp(targetHeight, 2, 4096) & ~1;
  d->aspect = aspectRatio;
  d->looping = isLooping;
  if (source == VideoSource::Url) {
    if (std::string refusal = checkWebAddress(url); !refusal.empty()) {
      error_ = "video address refused: " + refusal;
      return;
    }
    d->address = url;
    d->fromNetwork = true;
  } else {
    if (clip.empty()) {
      error_ = "no clip to play";
      return;
    }
    d->address = "file:" + clip;
  }
  d->start();
  decoder_ = std::move(d);
}

void VideoPlayer::play() {
  if (!decoder_ && !prepared_) prepare();
  playing_ = true;
}

void VideoPlayer::pause() { playing_ = false; }

void VideoPlayer::stop() {
  playing_ = false;
  retire();
}

void VideoPlayer::onStart() {
  if (playOnAwake) play();
}

void VideoPlayer::onFrame() { advance(world().clock().unscaledDeltaTime()); }

void VideoPlayer::advance(double seconds) {
  if (!decoder_) return;
  Decoder& d = *decoder_;
  d.looping = isLooping;
  std::unique_lock lock(d.mutex);
  if (!d.error.empty() && error_.empty()) error_ = d.error;
  if (d.ready.empty()) return;
  if (prepared_ && playing_) clock_ += seconds;
  // The newest frame that is due; older ones are dropped unseen.
  size_t due = 0;
  bool any = !prepared_;
  for (size_t i = 0; i < d.ready.size(); ++i) {
    if (d.ready[i].time <= clock_ + 1e-6) due = i, any = true;
  }
  if (!any) return;
  std::vector<uint8_t> pixels = std::move(d.ready[due].pixels);
  d.ready.erase(d.ready.begin(), d.ready.begin() + static_cast<std::ptrdiff_t>(due) + 1);
  const int w = d.width, h = d.height;
  if (!texture_ || texture_->width != w || texture_->height != h) {
    texture_ = std::make_shared<Texture>();
    texture_->name = "video";
    texture_->bottomRowFirst = true;
  } else if (!texture_->rgba.empty()) {
    d.spare.push_back(std::move(texture_->rgba));
  }
  texture_->opaque = d.opaque;
  lock.unlock();
  d.roomFreed.notify_one();
  texture_->setPixels(w, h, std::move(pixels));
  ++framesShown_;
  prepared_ = true;
}

void paintLetterbox(std::span<uint8_t> pixels, int width, int height, int x, int y, int w, int h) {
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return;
  const int x0 = std::clamp(x, 0, width), x1 = std::clamp(x + w, x0, width);
  const int y0 = std::clamp(y, 0, height), y1 = std::clamp(y + h, y0, height);
  const auto black = [&](int row, int from, int to) {  // row from the top, pixels [from, to)
    uint8_t* p = pixels.data() + (static_cast<size_t>(height - 1 - row) * static_cast<size_t>(width) + static_cast<size_t>(from)) * 4;
    for (int i = from; i < to; ++i, p += 4) p[0] = p[1] = p[2] = 0, p[3] = 255;
  };
  for (int row = 0; row < height; ++row) {
    if (row < y0 || row >= y1) {
      black(row, 0, width);
    } else {
      black(row, 0, x0);
      black(row, x1, width);
    }
  }
}

VideoBytesResult decodeVideoBytes(std::span<const uint8_t> bytes, int frames, int width, int height) {
  if (bytes.empty()) return {"no video bytes", 0, {}};
  VideoPlayer::Decoder d;
  d.fromNetwork = true;
  d.memory = bytes;
  d.frameLimit = std::clamp(frames, 1, static_cast<int>(kFramesAhead));
  d.width = std::clamp(width, 2, 4096) & ~1;
  d.height = std::clamp(height, 2, 4096) & ~1;
  d.run();
  VideoBytesResult result;
  result.frames = static_cast<int>(d.ready.size());
  result.error = d.error;
  if (!d.ready.empty()) result.lastPicture = std::move(d.ready.back().pixels);
  if (result.frames == 0 && result.error.empty()) result.error = "the video has no frames";
  return result;
}

int VideoPlayer::framesAhead() const {
  if (!decoder_) return 0;
  std::lock_guard lock(decoder_->mutex);
  return static_cast<int>(decoder_->ready.size());
}

void VideoPlayer::onDestroy() {
  decoder_.reset();
  retiring_.clear();
}

void VideoPlayer::visit(FieldVisitor& v) {
  visitEnabled(v, *this);
  v.field("playOnAwake", playOnAwake);
  v.field("isLooping", isLooping);
  v.field("aspectRatio", aspectRatio);
  v.field("audioOutputMode", audioOutputMode);
  v.field("source", source);
  v.field("url", url);
  v.field("clip", clip);
  v.field("targetWidth", targetWidth);
  v.field("targetHeight", targetHeight);
  v.readOnly("isPrepared", [this] { return prepared_; });
  v.readOnly("isPlaying", [this] { return playing_; });
  v.readOnly("error", [this] { return error_; });
  v.readOnly("framesShown", [this] { return framesShown_; });
  v.readOnly("time", [this] { return clock_; });
  v.readOnly("muted", [this] { return getDirectAudioMute(0); });
  v.operation("Prepare", [this] { prepare(); });
  v.operation("Play", [this] { play(); });
  v.operation("Pause", [this] { pause(); });
  v.operation("Stop", [this] { stop(); });
}

}  // namespace ds
