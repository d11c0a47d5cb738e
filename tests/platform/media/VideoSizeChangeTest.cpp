// A stream whose pictures change size part-way: each picture of motion JPEG carries its own size,
// so a broken or hostile video can switch from wide to tall between two frames. The player must
// convert every picture for what it is (a converter made for the first size would read the new
// pictures wrongly, and past their ends).
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <cstring>
#include <string>
#include <vector>

#include "platform/media/VideoPlayer.h"

namespace ds {
namespace {

struct Picture {
  int width, height;
  uint8_t y, u, v;  // one flat colour
};

// Motion JPEG pictures of the given sizes in a Matroska stream held in memory; empty on failure.
std::vector<uint8_t> motionJpeg(const std::vector<Picture>& pictures) {
  AVFormatContext* format = nullptr;
  if (avformat_alloc_output_context2(&format, nullptr, "matroska", nullptr) < 0) return {};
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  AVStream* stream = codec ? avformat_new_stream(format, nullptr) : nullptr;
  std::vector<uint8_t> out;
  if (stream && avio_open_dyn_buf(&format->pb) >= 0) {
    stream->time_base = {1, 30};
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->codec_id = AV_CODEC_ID_MJPEG;
    stream->codecpar->width = pictures[0].width;
    stream->codecpar->height = pictures[0].height;
    bool ok = avformat_write_header(format, nullptr) >= 0;
    AVPacket* packet = av_packet_alloc();
    for (size_t i = 0; ok && i < pictures.size(); ++i) {
      const Picture& p = pictures[i];
      AVCodecContext* encoder = avcodec_alloc_context3(codec);
      encoder->width = p.width;
      encoder->height = p.height;
      encoder->pix_fmt = AV_PIX_FMT_YUVJ420P;
      encoder->time_base = {1, 30};
      AVFrame* frame = av_frame_alloc();
      frame->width = p.width;
      frame->height = p.height;
      frame->format = AV_PIX_FMT_YUVJ420P;
      frame->pts = static_cast<int64_t>(i);
      ok = avcodec_open2(encoder, codec, nullptr) >= 0 && av_frame_get_buffer(frame, 0) >= 0;
      if (ok) {
        for (int row = 0; row < p.height; ++row) std::memset(frame->data[0] + row * frame->linesize[0], p.y, p.width);
        for (int row = 0; row < p.height / 2; ++row) {
          std::memset(frame->data[1] + row * frame->linesize[1], p.u, p.width / 2);
          std::memset(frame->data[2] + row * frame->linesize[2], p.v, p.width / 2);
        }
        ok = avcodec_send_frame(encoder, frame) >= 0 && avcodec_send_frame(encoder, nullptr) >= 0;
      }
      while (ok && avcodec_receive_packet(encoder, packet) >= 0) {
        packet->stream_index = stream->index;
        packet->pts = packet->dts = static_cast<int64_t>(i);
        packet->duration = 1;
        av_packet_rescale_ts(packet, {1, 30}, stream->time_base);
        ok = av_interleaved_write_frame(format, packet) >= 0;
      }
      av_frame_free(&frame);
      avcodec_free_context(&encoder);
    }
    av_packet_free(&packet);
    if (ok) ok = av_write_trailer(format) >= 0;
    uint8_t* bytes = nullptr;
    const int size = avio_close_dyn_buf(format->pb, &bytes);
    format->pb = nullptr;
    if (ok && size > 0) out.assign(bytes, bytes + size);
    av_free(bytes);
  }
  avformat_free_context(format);
  return out;
}

// The colour at (x, y) counted from the top left of a picture kept bottom row first.
struct Rgb {
  int r, g, b;
};
Rgb at(const std::vector<uint8_t>& picture, int width, int height, int x, int y) {
  const size_t i = (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {picture[i], picture[i + 1], picture[i + 2]};
}

TEST(VideoBytes, PicturesThatChangeSizePartWayAreEachPlacedForTheirOwnSize) {
  // Two wide blue pictures, then a tall red one, shown on a square target: the tall one stands
  // between black bars at the sides and fills the target from top to bottom.
  const std::vector<uint8_t> video = motionJpeg({{64, 32, 41, 240, 110}, {64, 32, 41, 240, 110}, {32, 64, 81, 90, 240}});
  ASSERT_FALSE(video.empty()) << "no motion JPEG encoder or Matroska muxer in this FFmpeg";
  const VideoBytesResult r = decodeVideoBytes(video, 3, 64, 64);
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.frames, 3);
  ASSERT_EQ(r.lastPicture.size(), 64u * 64u * 4u);

  const Rgb middleTop = at(r.lastPicture, 64, 64, 32, 2), middle = at(r.lastPicture, 64, 64, 32, 32);
  const Rgb side = at(r.lastPicture, 64, 64, 2, 32);
  for (const Rgb& red : {middleTop, middle}) {
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.g, 60);
    EXPECT_LT(red.b, 60);
  }
  EXPECT_LT(side.r + side.g + side.b, 30) << "the sides of a tall picture are bars";
}

}  // namespace
}  // namespace ds
