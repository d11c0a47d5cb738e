/*
 * Loads the video libraries at run time and fills a table of function pointers from them.
 * libraries is the way in: its first call runs open, which loads the four libraries and looks up
 * each function, and later calls return the stored outcome. A caller must check for nullptr before
 * using the table.
 */
#include "platform/media/VideoLibraries.h"

#include <mutex>

#include "platform/core/OpenedLibraries.h"

namespace ds::video {

namespace {

struct Opened {
  Libraries functions{};
  bool ok = false;
  std::string error;
};

// Each library by the name its build links, the version the headers were written for.
std::string soname(const char* library, int major) { return std::string(library) + ".so." + std::to_string(major); }

Opened open() {
  Opened o;
  const std::string names[4] = {soname("libavutil", LIBAVUTIL_VERSION_MAJOR), soname("libswscale", LIBSWSCALE_VERSION_MAJOR),
                                soname("libavcodec", LIBAVCODEC_VERSION_MAJOR), soname("libavformat", LIBAVFORMAT_VERSION_MAJOR)};
  // Kept open for the rest of the run: a decoder may start again at any time.
  OpenedLibraries opened;
  // The first library that does not open ends the attempt, and ok stays false.
  for (const std::string& name : names) {
    if (!opened.open(name, "the video library " + name)) {
      o.error = opened.error();
      return o;
    }
  }
  const auto find = [&](auto& slot, const char* name) { opened.find(slot, name, "the video libraries have no "); };
  Libraries& l = o.functions;
// The field and the symbol looked up come from the same word, so they cannot differ. A field added
// to Libraries needs its line here; without one it stays null and the test below does not notice.
#define DS_VIDEO_FIND(name) find(l.name, #name)
  DS_VIDEO_FIND(av_dict_free);
  DS_VIDEO_FIND(av_dict_set);
  DS_VIDEO_FIND(av_find_best_stream);
  DS_VIDEO_FIND(av_frame_alloc);
  DS_VIDEO_FIND(av_frame_free);
  DS_VIDEO_FIND(av_frame_unref);
  DS_VIDEO_FIND(av_freep);
  DS_VIDEO_FIND(av_guess_frame_rate);
  DS_VIDEO_FIND(av_malloc);
  DS_VIDEO_FIND(av_packet_alloc);
  DS_VIDEO_FIND(av_pix_fmt_desc_get);
  DS_VIDEO_FIND(av_packet_free);
  DS_VIDEO_FIND(av_packet_unref);
  DS_VIDEO_FIND(av_read_frame);
  DS_VIDEO_FIND(av_seek_frame);
  DS_VIDEO_FIND(av_strerror);
  DS_VIDEO_FIND(avcodec_alloc_context3);
  DS_VIDEO_FIND(avcodec_flush_buffers);
  DS_VIDEO_FIND(avcodec_free_context);
  DS_VIDEO_FIND(avcodec_open2);
  DS_VIDEO_FIND(avcodec_parameters_to_context);
  DS_VIDEO_FIND(avcodec_receive_frame);
  DS_VIDEO_FIND(avcodec_send_packet);
  DS_VIDEO_FIND(avformat_alloc_context);
  DS_VIDEO_FIND(avformat_close_input);
  DS_VIDEO_FIND(avformat_find_stream_info);
  DS_VIDEO_FIND(avformat_open_input);
  DS_VIDEO_FIND(avio_alloc_context);
  DS_VIDEO_FIND(avio_context_free);
  DS_VIDEO_FIND(sws_freeContext);
  DS_VIDEO_FIND(sws_getContext);
  DS_VIDEO_FIND(sws_scale);
#undef DS_VIDEO_FIND
  o.ok = !opened.missing();
  if (!o.ok) o.error = opened.error();
  return o;
}

}  // namespace

const Libraries* libraries(std::string& error) {
  static std::once_flag once;
  static Opened opened;
  // Threads that arrive during the first call wait for it to finish. A failure is kept as well:
  // later calls report the same reason and do not try again.
  std::call_once(once, [] { opened = open(); });
  if (!opened.ok) {
    error = opened.error;
    return nullptr;
  }
  // Points into a static object, so it stays valid between calls and must not be freed.
  return &opened.functions;
}

}  // namespace ds::video
