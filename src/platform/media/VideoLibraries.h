// The video decoder's libraries (FFmpeg), opened the first time a video plays rather than when the
// game starts: linked to the program they would be loaded, with the hundred-odd libraries they
// need, before the window could show its first picture.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <string>

namespace ds::video {

// The functions the player calls, by their own names.
struct Libraries {
  decltype(&::av_dict_free) av_dict_free;
  decltype(&::av_dict_set) av_dict_set;
  decltype(&::av_find_best_stream) av_find_best_stream;
  decltype(&::av_frame_alloc) av_frame_alloc;
  decltype(&::av_frame_free) av_frame_free;
  decltype(&::av_frame_unref) av_frame_unref;
  decltype(&::av_freep) av_freep;
  decltype(&::av_guess_frame_rate) av_guess_frame_rate;
  decltype(&::av_malloc) av_malloc;
  decltype(&::av_packet_alloc) av_packet_alloc;
  decltype(&::av_pix_fmt_desc_get) av_pix_fmt_desc_get;
  decltype(&::av_packet_free) av_packet_free;
  decltype(&::av_packet_unref) av_packet_unref;
  decltype(&::av_read_frame) av_read_frame;
  decltype(&::av_seek_frame) av_seek_frame;
  decltype(&::av_strerror) av_strerror;
  decltype(&::avcodec_alloc_context3) avcodec_alloc_context3;
  decltype(&::avcodec_flush_buffers) avcodec_flush_buffers;
  decltype(&::avcodec_free_context) avcodec_free_context;
  decltype(&::avcodec_open2) avcodec_open2;
  decltype(&::avcodec_parameters_to_context) avcodec_parameters_to_context;
  decltype(&::avcodec_receive_frame) avcodec_receive_frame;
  decltype(&::avcodec_send_packet) avcodec_send_packet;
  decltype(&::avformat_alloc_context) avformat_alloc_context;
  decltype(&::avformat_close_input) avformat_close_input;
  decltype(&::avformat_find_stream_info) avformat_find_stream_info;
  decltype(&::avformat_open_input) avformat_open_input;
  decltype(&::avio_alloc_context) avio_alloc_context;
  decltype(&::avio_context_free) avio_context_free;
  decltype(&::sws_freeContext) sws_freeContext;
  decltype(&::sws_getContext) sws_getContext;
  decltype(&::sws_scale) sws_scale;
};

// The libraries, opened on the first call (from any thread; later calls answer at once); nullptr
// when they cannot be opened, with the reason in `error`.
const Libraries* libraries(std::string& error);

}  // namespace ds::video
