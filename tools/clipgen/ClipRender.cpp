/*
 * Draws a looping underwater scene in software, pixel by pixel, and encodes it as MPEG-4 video in
 * an mp4 file through FFmpeg. For each frame encodeClip has renderFrame fill an RGBA buffer: water
 * gives the backdrop, shark is tested over it, and bubbles are blended on top. The buffer is then
 * converted to YUV 4:2:0 and passes through Encoder::drain to the muxer. A picture depends only on
 * the format, its look and the frame number, so nothing carries over from one frame to the next.
 */
#include "ClipRender.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace ds::tools {

namespace {

constexpr double kTau = 2 * std::numbers::pi;

uint8_t byte(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

// Eases from 0 at e0 to 1 at e1, flat at both ends; e0 and e1 must differ because their difference
// is the divisor. smooth(0.78, 0.82, 0.80) has t = 0.5 and gives 0.5.
double smooth(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

struct Rgb {
  double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// The water at height v (0 top, 1 bottom) and the floor below the horizon.
Rgb water(double u, double v, double phase) {
  const Rgb surface{70, 215, 250};
  const Rgb fog{0, 190, 240};
  const Rgb deep{0, 92, 140};
  // Both ramps give the fog colour at v = 0.35, so no seam shows where they meet.
  Rgb c = v < 0.35 ? mix(surface, fog, v / 0.35) : mix(fog, deep, (v - 0.35) / 0.65);
  // Slanted shafts of light from the surface, swaying slowly.
  const double shaft = std::pow(std::max(0.0, std::sin(u * 9.0 + v * 3.0 + std::sin(phase) * 0.6)), 12.0);
  c = mix(c, Rgb{180, 240, 255}, shaft * 0.25 * (1 - v));
  const double floorTop = 0.78 + 0.03 * std::sin(u * 7.0);
  if (v > floorTop) {
    const Rgb sand{150, 160, 130};
    const double depth = smooth(floorTop, floorTop + 0.04, v);
    // The product of sines is near 0 only along thin curves, and the power 0.25 lifts the rest
    // towards 1: 0.0001 becomes 0.1, but 0.5 becomes 0.84. So 1 - caustic is strong only in narrow
    // lines.
    const double caustic =
        std::pow(std::abs(std::sin(u * 31.0 + std::sin(v * 19.0 + phase) * 1.5) * std::sin(v * 41.0 - phase + u * 5.0)),
                 0.25);
    Rgb floor = mix(sand, Rgb{210, 235, 225}, (1 - caustic) * 0.6);
    floor = mix(floor, fog, 0.35);
    c = mix(c, floor, depth);
  }
  return c;
}

// A shark seen from the side, nose to the right, centred on (cx, cy) with body length `len`
// (all in pixels); answers how much of the pixel it covers and the colour there.
bool shark(double x, double y, double cx, double cy, double len, double tailPhase, const ClipLook& look, Rgb& out) {
  const double dx = (x - cx) / len;  // -0.5 tail .. 0.5 nose
  const double dy = (y - cy) / len;
  // An ellipse: 0.11 at the middle, 0 at nose and tail. The max keeps the root's argument from
  // going negative beyond them.
  const double half = 0.11 * std::sqrt(std::max(0.0, 1 - 4 * dx * dx));  // body half height
  const Rgb back{static_cast<double>(look.shark[0]), static_cast<double>(look.shark[1]),
                 static_cast<double>(look.shark[2])};
  const Rgb belly{235, 240, 240};
  if (std::abs(dx) <= 0.5 && std::abs(dy) <= half) {
    out = dy > half * 0.25 ? belly : back;
    if (dx > 0.36 && dx < 0.40 && dy > -half * 0.5 && dy < -half * 0.2) out = {20, 20, 25};  // eye
    return true;
  }
  // Dorsal fin: a triangle standing on the back, leaning toward the tail.
  if (dy < 0 && dy > -0.22 && dx > -0.06 && dx < 0.14) {
    const double h = -dy / 0.22;                    // 0 at the back line, 1 at the tip
    // Both edges move back as h rises: from 0.14 and -0.02 at the base to 0 and -0.06 at the tip.
    const double front = 0.14 - h * 0.14, rear = -0.02 - h * 0.04;
    if (dx < front && dx > rear && dy < -0.06) {
      out = mix(back, Rgb{30, 35, 45}, 0.5);
      return true;
    }
  }
  // Tail: two lobes that sway.
  const double sway = 0.05 * std::sin(tailPhase);
  const double tx = -0.5 - dx;  // 0 at the tail's root, growing toward its tip
  if (tx > 0 && tx < 0.16) {
    // The sway grows from nothing at the root to its full amount at the tip, so the tail stays
    // joined to the body.
    const double ty = dy - sway * tx / 0.16;
    // The lower bound opens the fork: at tx = 0.1 the lobes cover |ty| from 0.03 to 0.11, while
    // below tx = 0.04 it is negative and the lobes are one piece.
    if (std::abs(ty) < 0.02 + tx * 0.9 && std::abs(ty) > tx * 0.5 - 0.02) {
      out = mix(back, Rgb{30, 35, 45}, 0.4);
      return true;
    }
  }
  // On a miss `out` is left untouched, so callers read it only after true.
  return false;
}

}  // namespace

ClipLook lookFor(int index) {
  static const uint8_t colours[][3] = {{92, 110, 130}, {120, 120, 86}, {70, 80, 120}, {110, 96, 110},
                                       {60, 100, 110}, {130, 110, 90}, {85, 95, 105},  {100, 120, 140}};
  ClipLook look;
  // Brings negative indexes into 0..7 as well: -3 % 8 is -3, and adding 8 gives 5.
  const int i = ((index % 8) + 8) % 8;
  std::copy(std::begin(colours[i]), std::end(colours[i]), look.shark);
  look.seed = static_cast<uint32_t>(index) * 2654435761u + 17u;
  look.sharks = 1 + index % 3;
  return look;
}

void renderFrame(const ClipFormat& clip, int frame, std::vector<uint8_t>& rgba) {
  const int w = clip.width, h = clip.height;
  rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  // t stops short of 1, so the last frame does not repeat the first: four frames give 0, 0.25, 0.5
  // and 0.75. clip.frames must not be 0.
  const double t = static_cast<double>(frame % clip.frames) / clip.frames;  // 0..1 over the loop
  const double phase = kTau * t;
  struct Fish {
    double cx, cy, len, tail;
  };
  std::vector<Fish> sharks;
  for (int s = 0; s < clip.look.sharks; ++s) {
    const double lane = 0.3 + 0.16 * s;
    // Each further shark is smaller and swims lower; the length stays positive only up to s = 5.
    const double len = h * (0.5 - 0.09 * s);
    // One crossing per loop, entering on the left and leaving on the right.
    const double along = std::fmod(t + 0.37 * s, 1.0);
    // With w = 640 and len = 180 the centre runs from -108 to 748. The tail turns through four
    // whole cycles per loop, so its sway meets itself at the seam.
    sharks.push_back({-len * 0.6 + along * (w + len * 1.2), h * lane + 6 * std::sin(phase + s), len, phase * 4 + s});
  }
  // Restarting from the same seed in every frame gives each bubble the same column, start and
  // radius throughout; only t and phase move it. The order of the rnd calls is therefore part of
  // the look.
  uint32_t seed = clip.look.seed;
  const auto rnd = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits divided by 2^24, which gives 0 up to but not including 1.
    return static_cast<double>(seed >> 8) / 16777216.0;
  };
  struct Bubble {
    double x, y, r;
  };
  std::vector<Bubble> bubbles;
  for (int b = 0; b < 14; ++b) {
    const double x = rnd() * w, start = rnd(), r = 1.5 + rnd() * 3.5;
    // A bubble rises one full height per loop and wraps to the bottom: start 0.75 at t = 0.5 gives
    // 0.25, so y is 0.75 h.
    bubbles.push_back({x + 4 * std::sin(phase * 2 + b), h * (1 - std::fmod(start + t, 1.0)), r});
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double u = static_cast<double>(x) / w, v = static_cast<double>(y) / h;
      Rgb c = water(u, v, phase);
      for (const Fish& f : sharks) {
        Rgb s;
        if (shark(x, y, f.cx, f.cy, f.len, f.tail, clip.look, s)) {
          c = mix(s, Rgb{0, 190, 240}, 0.25);  // seen through water
          // The first shark hit hides those after it, so lower-numbered, larger ones pass in
          // front.
          break;
        }
      }
      for (const Bubble& b : bubbles) {
        const double d = std::hypot(x - b.x, y - b.y);
        if (d < b.r) c = mix(c, Rgb{230, 250, 255}, d > b.r - 1.2 ? 0.8 : 0.25);
      }
      uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
      p[0] = byte(c.r);
      p[1] = byte(c.g);
      p[2] = byte(c.b);
      p[3] = 255;
    }
  }
}

namespace {

std::string avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Owns the FFmpeg objects, so every early return in encodeClip releases whatever had been made by
// then. The stream belongs to `format` and is freed with it.
struct Encoder {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scale = nullptr;
  bool opened = false;

  ~Encoder() {
    sws_freeContext(scale);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (format) {
      if (opened) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  // Sends one frame (or the end, with nullptr) and writes every packet that comes out.
  int drain(AVFrame* in) {
    int rc = avcodec_send_frame(codec, in);
    if (rc < 0) return rc;
    // One frame may yield no packet or several. EAGAIN means the encoder wants more input and EOF
    // that it is flushed; both count as success.
    while ((rc = avcodec_receive_packet(codec, packet)) >= 0) {
      // The muxer may choose its own time base when the header is written. At 25 fps with a stream
      // base of 1/12800, time 3 becomes 1536.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if ((rc = av_interleaved_write_frame(format, packet)) < 0) return rc;
    }
    return rc == AVERROR(EAGAIN) || rc == AVERROR_EOF ? 0 : rc;
  }
};

}  // namespace

bool encodeClip(const std::filesystem::path& path, const ClipFormat& clip, std::string& error) {
  av_log_set_level(AV_LOG_ERROR);  // the muxer's progress notes are not news
  Encoder e;
  const std::string file = path.string();
  int rc = avformat_alloc_output_context2(&e.format, nullptr, "mp4", file.c_str());
  // The comma expression stores the message and then yields false as the result.
  if (rc < 0) return (error = "no mp4 muxer: " + avError(rc), false);
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) return (error = "no MPEG-4 encoder in this FFmpeg", false);
  e.stream = avformat_new_stream(e.format, nullptr);
  e.codec = avcodec_alloc_context3(codec);
  e.codec->width = clip.width;
  e.codec->height = clip.height;
  e.codec->pix_fmt = AV_PIX_FMT_YUV420P;
  // One tick per frame, which is why the frame number serves as pts below.
  e.codec->time_base = AVRational{1, clip.fps};
  e.codec->framerate = AVRational{clip.fps, 1};
  e.codec->gop_size = clip.fps;
  e.codec->max_b_frames = 0;
  // Makes the encoder hold the fixed quantiser set in global_quality instead of aiming at a bit
  // rate.
  e.codec->flags |= AV_CODEC_FLAG_QSCALE;
  e.codec->global_quality = FF_QP2LAMBDA * 6;
  e.codec->thread_count = 1;
  // Must be set before avcodec_open2: the codec headers then go into the container's header, and
  // avcodec_parameters_from_context copies them to the stream.
  if (e.format->oformat->flags & AVFMT_GLOBALHEADER) e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if ((rc = avcodec_open2(e.codec, codec, nullptr)) < 0) return (error = "encoder: " + avError(rc), false);
  avcodec_parameters_from_context(e.stream->codecpar, e.codec);
  e.stream->time_base = e.codec->time_base;
  if ((rc = avio_open(&e.format->pb, file.c_str(), AVIO_FLAG_WRITE)) < 0)
    return (error = "cannot write " + file + ": " + avError(rc), false);
  e.opened = true;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "movflags", "+faststart", 0);  // the index first, so a player can stream it
  rc = avformat_write_header(e.format, &options);
  // Frees the entries the muxer did not consume, ahead of the check so that a failure releases
  // them too.
  av_dict_free(&options);
  if (rc < 0) return (error = "mp4 header: " + avError(rc), false);

  e.frame = av_frame_alloc();
  e.packet = av_packet_alloc();
  e.frame->format = AV_PIX_FMT_YUV420P;
  e.frame->width = clip.width;
  e.frame->height = clip.height;
  if ((rc = av_frame_get_buffer(e.frame, 0)) < 0) return (error = "frame: " + avError(rc), false);
  e.scale = sws_getContext(clip.width, clip.height, AV_PIX_FMT_RGBA, clip.width, clip.height, AV_PIX_FMT_YUV420P,
                           SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!e.scale) return (error = "no colour converter", false);
  std::vector<uint8_t> rgba;
  for (int i = 0; i < clip.frames; ++i) {
    renderFrame(clip, i, rgba);
    // The encoder may still hold a reference to the previous picture's buffer; this gives the
    // frame its own before sws_scale overwrites it.
    av_frame_make_writable(e.frame);
    const uint8_t* src[1] = {rgba.data()};
    const int stride[1] = {clip.width * 4};
    sws_scale(e.scale, src, stride, 0, clip.height, e.frame->data, e.frame->linesize);
    e.frame->pts = i;
    if ((rc = e.drain(e.frame)) < 0) return (error = "encoding: " + avError(rc), false);
  }
  // Flushes the packets the encoder still holds, which must reach the file before the trailer is
  // written.
  if ((rc = e.drain(nullptr)) < 0) return (error = "encoding: " + avError(rc), false);
  if ((rc = av_write_trailer(e.format)) < 0) return (error = "mp4 trailer: " + avError(rc), false);
  return true;
}

}  // namespace ds::tools
