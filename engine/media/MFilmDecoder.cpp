/*
 * Decodes the video stream of a film file with FFmpeg and hands out its frames as 16-bit pixels.
 * Init opens the file and already decodes the first frame, so GetVideoFrame can copy it before
 * NextFrame is called. Copying does not advance the film, and Ready only compares the clock with
 * the current frame's due time; the caller decides when to step on.
 */
#include "engine/media/MFilmDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "platform/clock/Clock.h"

namespace zk {

namespace {

class TFFmpegDecoder final : public TFilmDecoder {
 public:
  ~TFFmpegDecoder() override { Done(); }

  void Init(const std::string& path, int32_t& width, int32_t& height) override {
    // Closing the old film first lets Init be called again on the same object, which is how the
    // AVI control rewinds.
    Done();
    width = height = 0;
    // A plain return is enough here: on failure avformat_open_input frees the context and leaves
    // the pointer null.
    if (avformat_open_input(&format_, path.c_str(), nullptr, nullptr) < 0) return;
    if (avformat_find_stream_info(format_, nullptr) < 0) return Done();
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream_ < 0 || !codec) return Done();
    AVStream* s = format_->streams[stream_];
    codec_ = avcodec_alloc_context3(codec);
    if (!codec_ || avcodec_parameters_to_context(codec_, s->codecpar) < 0 || avcodec_open2(codec_, codec, nullptr) < 0)
      return Done();
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    const AVRational r = av_guess_frame_rate(format_, s, nullptr);
    rate_ = r.num > 0 && r.den > 0 ? av_q2d(r) : 25.0;
    // Without a stored frame count the length is estimated from the duration: 10 seconds at 25
    // frames a second give 250. With neither known it is 0.
    count_ = s->nb_frames > 0 ? s->nb_frames
             : format_->duration > 0 ? int64_t(double(format_->duration) / AV_TIME_BASE * rate_ + 0.5)
                                     : 0;
    // The size reported to the caller comes from a decoded frame, so a stream that yields no
    // picture counts as not opened.
    have_ = DecodeNext();
    if (!have_ || frame_->width <= 0 || frame_->height <= 0) return Done();
    width = frame_->width;
    height = frame_->height;
    index_ = 0;
    startMs_ = MonotonicMs();
  }

  // Works on a half-opened film and when called twice, since these FFmpeg calls accept null and
  // the pointers are null afterwards.
  void Done() override {
    sws_freeContext(scale_);
    scale_ = nullptr;
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    if (format_) avformat_close_input(&format_);
    stream_ = -1;
    have_ = flushed_ = false;
  }

  bool Ready() override {
    // Frame 3 at 25 frames a second is due 120 ms after Init.
    return codec_ && double(MonotonicMs() - startMs_) >= double(index_) * 1000.0 / rate_;
  }

  bool GetVideoFrame(int32_t width, int32_t height, uint16_t* pixels, int32_t pitch, int32_t format) override {
    if (!have_ || !pixels || width <= 0 || height <= 0) return false;
    const AVPixelFormat out = format == kFilmPixels565 ? AV_PIX_FMT_RGB565LE : AV_PIX_FMT_RGB555LE;
    // The scaler is reused while sizes and formats stay the same and rebuilt when the frame or the
    // requested size changes.
    scale_ = sws_getCachedContext(scale_, frame_->width, frame_->height, AVPixelFormat(frame_->format), width, height,
                                  out, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scale_) return false;
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(pixels), nullptr, nullptr, nullptr};
    int pitches[4] = {pitch, 0, 0, 0};
    sws_scale(scale_, frame_->data, frame_->linesize, 0, frame_->height, planes, pitches);
    return true;
  }

  bool NextFrame() override {
    if (!codec_) return false;
    have_ = DecodeNext();
    if (have_) ++index_;
    return have_;
  }

  double FrameRate() const override { return rate_; }
  int64_t FrameCount() const override { return count_; }

 private:
  // Feeds packets until the decoder gives a frame, as one packet need not yield one. Packets of
  // other streams are dropped.
  bool DecodeNext() {
    for (;;) {
      const int got = avcodec_receive_frame(codec_, frame_);
      if (got == 0) return true;
      if (got != AVERROR(EAGAIN) || flushed_) return false;
      if (av_read_frame(format_, packet_) < 0) {
        // The null packet at the end of the file makes the decoder release the frames it still
        // holds; after the last of them the receive call fails and the film is over.
        flushed_ = true;
        avcodec_send_packet(codec_, nullptr);
        continue;
      }
      if (packet_->stream_index == stream_ && avcodec_send_packet(codec_, packet_) < 0 &&
          avcodec_send_packet(codec_, nullptr) < 0) {
        av_packet_unref(packet_);
        return false;
      }
      av_packet_unref(packet_);
    }
  }

  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scale_ = nullptr;
  int stream_ = -1;
  bool have_ = false, flushed_ = false;
  int64_t index_ = 0, count_ = 0;
  uint64_t startMs_ = 0;
  double rate_ = 25.0;
};

}  // namespace

std::unique_ptr<TFilmDecoder> NewFFmpegFilmDecoder() {
  av_log_set_level(AV_LOG_ERROR);  // probing a file that is no film is not worth a warning
  return std::make_unique<TFFmpegDecoder>();
}

// Returned by reference, so assigning to it changes the decoder of each film opened afterwards.
std::function<std::unique_ptr<TFilmDecoder>()>& FilmDecoderFactory() {
  static std::function<std::unique_ptr<TFilmDecoder>()> factory = NewFFmpegFilmDecoder;
  return factory;
}

}  // namespace zk
