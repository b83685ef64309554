// Captions of the films and the universal video the sequence scripts play. A caption file (the
// film's name ending in "wri") holds lines "start,end:text", each shown while start <= frame < end;
// `TCapVideo` draws the one due as up to four centred white lines with a grey outline near the
// bottom of the picture. `TUniVideo` opens a ".klx" or ".frm" film by its extension with its
// captions, drawn when the player's "EO_VidTit" option is on.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Geometry.h"
#include "engine/graphics/Layers.h"
#include "engine/media/MAsciiVideo.h"
#include "engine/media/MKelVideo.h"

namespace zk {

constexpr int kMaxCaptions = 500;
constexpr int kCaptionWidth = 500, kCaptionHeight = 62;

struct TCaption {
  int32_t start = 0, end = 0;
  std::u16string text;
};

// "start,end:text". Without a colon the text is "ERROR" and it is never due; a time that is not a
// whole number makes the caption "ERROR" as well.
TCaption ParseCaptionLine(const std::u16string& line);
// The lines of a caption file: UTF-16 with its byte-order mark, otherwise Windows-1252.
std::vector<std::u16string> CaptionFileLines(const std::vector<uint8_t>& bytes);

class TCapVideo {
 public:
  TCapVideo();
  ~TCapVideo();
  TCapVideo(const TCapVideo&) = delete;
  TCapVideo& operator=(const TCapVideo&) = delete;

  void Load(const std::string& path);
  void LoadLines(const std::vector<std::u16string>& lines);
  int FindCaption(int frame) const;
  void Draw(int frame, TLayer* target);

  TLayer* Layer = nullptr;
  int Current = -1;
  std::u16string CurrentText;
  TRect TextRect;
  uint16_t Transparent = 0;
  bool Loaded = false;
  std::vector<TCaption> Captions;  // at most 500; lines past them are left out
};

enum : int32_t { kUniNothing = 0, kUniAscii = 1, kUniKlx = 2 };

// The name of a film's captions: the last three characters replaced by "wri"; a name under
// "videos\" is looked for in the language's folder first, then in the plain "Videos\".
std::string CaptionFileName(const std::string& videoName);
// "videos\" + rest in the language's folder, then the plain folder, then as given.
std::string LocalizedVideoName(const std::string& name);

class TUniVideo {
 public:
  TUniVideo();
  void Open(const std::string& name);
  bool IsLoaded() const;
  int FrameCount() const;
  void DrawFrame(int frame, TLayer* target);
  // The error of a film that did not load; empty when it loaded or was missing.
  std::string Error() const;

  int32_t Kind = kUniNothing;
  std::unique_ptr<TAsciiVideo> Ascii;
  std::unique_ptr<TKelVideo> Klx;
  std::unique_ptr<TCapVideo> Captions;
  bool ShowCaptions = false;
  std::string Name;
};

}  // namespace zk
