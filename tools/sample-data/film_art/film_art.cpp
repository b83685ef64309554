// Makes the sample films in code: a ".klx" frame film with its captions, an ".frm" ASCII film with
// its font, a sequence script playing them, and the first intro film: an AVI container written
// through libavformat holding an MPEG-4 picture track and a PCM sound track of the same length.
// Usage: zk_film_art ARCHIVE_FOLDER GAME_FOLDER
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include "tools/sample-data/film_art/SampleFilms.h"

namespace {

namespace stdfs = std::filesystem;
using zk::film_art::PutU16;
using zk::film_art::PutU32;

void WriteFile(const stdfs::path& path, const std::vector<uint8_t>& bytes) {
  stdfs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

void WriteText(const stdfs::path& path, const std::string& text) {
  WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The glyph grid of the ASCII films: 16 x 14 glyphs of 8 x 15 pixels, drawn as blocks whose
// pattern follows the code's bits, so that every code has a picture of its own.
std::vector<uint8_t> FontBitmap() {
  const int w = 128, h = 210, row = w * 3;
  std::vector<uint8_t> b = {'B', 'M'};
  PutU32(b, uint32_t(54 + row * h));
  PutU32(b, 0);
  PutU32(b, 54);
  PutU32(b, 40);
  PutU32(b, w);
  PutU32(b, h);
  PutU16(b, 1);
  PutU16(b, 24);
  for (int i = 0; i < 6; ++i) PutU32(b, 0);
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) {
      const int code = (y / 15) * 16 + x / 8, gx = x % 8, gy = y % 15;
      const bool inside = gx > 0 && gx < 7 && gy > 1 && gy < 13 && code > 32;
      const bool lit = inside && ((code >> ((gy / 3 + gx / 2) % 8)) & 1);
      const uint8_t g = lit ? 230 : 0;
      b.insert(b.end(), {uint8_t(lit ? 60 : 0), g, uint8_t(lit ? 60 : 0)});
    }
  return b;
}

// A mono 16-bit PCM wave file of a falling tone.
std::vector<uint8_t> ToneWave(double seconds) {
  constexpr int kRate = 22050;
  const int samples = int(seconds * kRate);
  std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
  PutU32(b, uint32_t(36 + samples * 2));
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutU32(b, 16);
  PutU16(b, 1);
  PutU16(b, 1);
  PutU32(b, kRate);
  PutU32(b, kRate * 2);
  PutU16(b, 2);
  PutU16(b, 16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  PutU32(b, uint32_t(samples * 2));
  for (int s = 0; s < samples; ++s) {
    const double t = double(s) / kRate;
    PutU16(b, uint16_t(int16_t(5000 * std::sin(2 * M_PI * (440 - 60 * t) * t))));
  }
  return b;
}

bool Check(int result, const char* what) {
  if (result >= 0) return true;
  char text[128];
  av_strerror(result, text, sizeof text);
  std::fprintf(stderr, "zk_film_art: %s: %s\n", what, text);
  return false;
}

// Sends one frame (or the end, null) to an encoder and writes every packet it gives back.
bool Encode(AVFormatContext* out, AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
  if (!Check(avcodec_send_frame(codec, frame), "encoding")) return false;
  AVPacket* packet = av_packet_alloc();
  bool ok = true;
  for (;;) {
    const int r = avcodec_receive_packet(codec, packet);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
    if (!Check(r, "encoding")) {
      ok = false;
      break;
    }
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    if (!Check(av_interleaved_write_frame(out, packet), "writing")) {
      ok = false;
      break;
    }
  }
  av_packet_free(&packet);
  return ok;
}

// The intro film: a 320 x 240 picture of the sample sky at 25 frames a second for two seconds,
// with a rising tone at 22.05 kHz.
bool WriteIntroFilm(const std::string& path) {
  constexpr int kW = 320, kH = 240, kRate = 25, kFrames = 50, kSampleRate = 22050;
  AVFormatContext* out = nullptr;
  if (!Check(avformat_alloc_output_context2(&out, nullptr, "avi", path.c_str()), "the container")) return false;
  const AVCodec* vcodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  const AVCodec* acodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
  if (!vcodec || !acodec) return false;
  AVStream* vs = avformat_new_stream(out, nullptr);
  AVStream* as = avformat_new_stream(out, nullptr);
  AVCodecContext* v = avcodec_alloc_context3(vcodec);
  AVCodecContext* a = avcodec_alloc_context3(acodec);
  v->width = kW;
  v->height = kH;
  v->time_base = {1, kRate};
  v->framerate = {kRate, 1};
  v->pix_fmt = AV_PIX_FMT_YUV420P;
  v->gop_size = 12;
  v->bit_rate = 400000;
  a->sample_rate = kSampleRate;
  a->sample_fmt = AV_SAMPLE_FMT_S16;
  av_channel_layout_default(&a->ch_layout, 1);
  a->time_base = {1, kSampleRate};
  if (out->oformat->flags & AVFMT_GLOBALHEADER) v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  bool ok = Check(avcodec_open2(v, vcodec, nullptr), "the picture encoder") &&
            Check(avcodec_open2(a, acodec, nullptr), "the sound encoder") &&
            Check(avcodec_parameters_from_context(vs->codecpar, v), "the picture track") &&
            Check(avcodec_parameters_from_context(as->codecpar, a), "the sound track");
  vs->time_base = v->time_base;
  as->time_base = a->time_base;
  ok = ok && Check(avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE), path.c_str()) &&
       Check(avformat_write_header(out, nullptr), "the header");
  AVFrame* frame = av_frame_alloc();
  frame->format = v->pix_fmt;
  frame->width = kW;
  frame->height = kH;
  ok = ok && Check(av_frame_get_buffer(frame, 0), "a frame");
  const auto palette = zk::film_art::SamplePalette();
  AVFrame* sound = av_frame_alloc();
  const int perFrame = kSampleRate / kRate;
  sound->format = a->sample_fmt;
  sound->nb_samples = perFrame;
  sound->sample_rate = kSampleRate;
  av_channel_layout_copy(&sound->ch_layout, &a->ch_layout);
  ok = ok && Check(av_frame_get_buffer(sound, 0), "a sound block");
  for (int i = 0; ok && i < kFrames; ++i) {
    ok = Check(av_frame_make_writable(frame), "a frame");
    const auto picture = zk::film_art::SampleKlxPicture(kW, kH, i);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint8_t* c = &palette[3 * picture[size_t(y) * kW + x]];
        frame->data[0][y * frame->linesize[0] + x] = uint8_t((66 * c[0] + 129 * c[1] + 25 * c[2] + 128) / 256 + 16);
        if (x % 2 == 0 && y % 2 == 0) {
          frame->data[1][y / 2 * frame->linesize[1] + x / 2] = uint8_t((-38 * c[0] - 74 * c[1] + 112 * c[2] + 128) / 256 + 128);
          frame->data[2][y / 2 * frame->linesize[2] + x / 2] = uint8_t((112 * c[0] - 94 * c[1] - 18 * c[2] + 128) / 256 + 128);
        }
      }
    frame->pts = i;
    ok = ok && Encode(out, v, vs, frame);
    ok = ok && Check(av_frame_make_writable(sound), "a sound block");
    auto* samples = reinterpret_cast<int16_t*>(sound->data[0]);
    for (int s = 0; s < perFrame; ++s) {
      const double t = double(i * perFrame + s) / kSampleRate;
      samples[s] = int16_t(6000 * std::sin(2 * M_PI * (220 + 110 * t) * t));
    }
    sound->pts = int64_t(i) * perFrame;
    ok = ok && Encode(out, a, as, sound);
  }
  ok = ok && Encode(out, v, vs, nullptr) && Encode(out, a, as, nullptr) && Check(av_write_trailer(out), "the end");
  av_frame_free(&frame);
  av_frame_free(&sound);
  avcodec_free_context(&v);
  avcodec_free_context(&a);
  if (out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zk_film_art ARCHIVE_FOLDER GAME_FOLDER\n");
    return 2;
  }
  const stdfs::path archive = argv[1], game = argv[2];
  WriteFile(archive / "videos" / "sample.klx", zk::film_art::MakeSampleKlx(320, 240, 50));
  WriteText(archive / "videos" / "sample.wri", "0,25:The sun rises over the valley.\r\n25,50:A new day begins.\r\n");
  WriteFile(archive / "videos" / "rusintro.frm", zk::film_art::MakeSampleFrm("INCOMING TRANSMISSION", 40, 20));
  WriteFile(archive / "intro" / "font.bmp", FontBitmap());
  WriteText(archive / "videos" / "sample.seq",
            "load \"videos\\sample.klx\"\r\nplay \"videos\\sample.klx\"\r\nfree \"videos\\sample.klx\"\r\n"
            "load \"videos\\rusintro.frm\"\r\nplay \"videos\\rusintro.frm\"\r\nesc_entry\r\nfreeall\r\nresult 1\r\n");
  // The campaign's and the demo menu's sequences: each plays the frame film; Escape leads to the
  // end (the line before the escape entry runs first, so it is a "nop").
  const std::string hmv =
      "load \"videos\\sample.klx\"\r\nplay \"videos\\sample.klx\"\r\nnop\r\nesc_entry\r\nfreeall\r\n";
  for (const char* nation : {"am", "ru"}) {
    for (int i = 1; i <= 6; ++i) WriteText(archive / "videos" / nation / ("hmv" + std::to_string(i) + ".seq"), hmv);
    WriteText(archive / "videos" / (std::string(nation) + ".seq"), hmv);
  }
  WriteText(archive / "videos" / "am" / "reject.seq", hmv);
  // The frame-film lists: ten films of a second at 19 frames a second in which the disc goes on
  // crossing the sky, and a single one.
  for (int i = 1; i <= 10; ++i)
    WriteFile(archive / "intro" / ("denik" + std::to_string(i) + ".klx"), zk::film_art::MakeSampleKlx(320, 240, 19, (i - 1) * 5));
  WriteFile(archive / "intro" / "reject1.klx", zk::film_art::MakeSampleKlx(320, 240, 19, 30));
  stdfs::create_directories(game / "Videos");
  // The ASCII film of the game folder, with its sound.
  WriteFile(game / "Videos" / "RusIntro.frm", zk::film_art::MakeSampleFrm("INCOMING TRANSMISSION FROM THE NORTH", 40, 20));
  WriteFile(game / "Videos" / "RusIntro.wav", ToneWave(1.5));
  // The first two intro films, and the campaign's film before its second mission.
  return WriteIntroFilm((game / "data4.zkp").string()) && WriteIntroFilm((game / "Data4c.zkp").string()) &&
                 WriteIntroFilm((game / "Videos" / "Am02.avi").string())
             ? 0
             : 1;
}
