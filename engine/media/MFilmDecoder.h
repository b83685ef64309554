// The film decoder behind the intro player and the AVI control: five operations (open with the
// frame size out, close, a ready test, the current frame copied as 16-bit pixels, advance), plus
// the frame rate and length the AVI control times its frames by. The game's decoder is FFmpeg's
// (libavformat, libavcodec, libswscale); tests install a decoder of their own.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zk {

enum : int32_t { kFilmPixels565 = -1, kFilmPixels555 = 0 };

class TFilmDecoder {
 public:
  virtual ~TFilmDecoder() = default;
  // Opens the film; the size stays 0 x 0 when it cannot be opened.
  virtual void Init(const std::string& path, int32_t& width, int32_t& height) = 0;
  virtual void Done() = 0;
  // The next frame may be fetched (the decoder keeps the film's pace by the installed clock).
  virtual bool Ready() = 0;
  // Copies the current frame, scaled to width x height, as 16-bit pixels of the format.
  virtual bool GetVideoFrame(int32_t width, int32_t height, uint16_t* pixels, int32_t pitch, int32_t format) = 0;
  // Advances to the next frame; false when the film has no more.
  virtual bool NextFrame() = 0;
  // Frames a second and the number of frames (0 when the container does not say).
  virtual double FrameRate() const = 0;
  virtual int64_t FrameCount() const = 0;
};

std::unique_ptr<TFilmDecoder> NewFFmpegFilmDecoder();
// What the players make their decoders with; the FFmpeg decoder unless a test installs another.
std::function<std::unique_ptr<TFilmDecoder>()>& FilmDecoderFactory();

}  // namespace zk
