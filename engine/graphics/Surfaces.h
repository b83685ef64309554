// Named surfaces created on demand, with blits, fills, bars, lines, pixels, text and pasting of
// software layers; an optional system-memory mirror keeps the content across re-creation.
// TSurfCache shares image surfaces by file name and colour key.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/graphics/Layers.h"
#include "engine/graphics/PFonts.h"
#include "platform/display/Display.h"

namespace zk {

class TSurf;

// A control that keeps the surfaces it owns (the interface toolkit implements it).
class ISurfaceOwner {
 public:
  virtual ~ISurfaceOwner() = default;
  virtual void RegisterSurface(TSurf* surface, bool add) = 0;
};

// The display device every surface lives on; a headless one is made when none was set.
display::Device* DisplayDevice();
void SetDisplayDevice(std::unique_ptr<display::Device> device);

// Settings the surfaces read ("DisableVidMem": surfaces go to system memory).
struct TSurfaceSettings {
  bool disableVidMem = false;
};
extern TSurfaceSettings SurfaceSettings;

extern bool DisplayShuttingDown;  // surfaces refuse to activate while the display shuts down
extern int64_t BlittedBytes;      // statistic of hardware-style blits

[[noreturn]] void RaiseDirectDrawError(const std::string& text, int32_t code);
// Locks a rectangle of a device surface; a zero-sized rectangle locks nothing and answers 0.
int32_t LockSurfaceRetry(display::Surface* surface, int x, int y, int& pitch, uint8_t*& pixels, int height,
                         int width);
std::unique_ptr<display::Surface> CreateSystemSurface(int width, int height, int32_t colourKey);

class TSurf {
 public:
  TSurf(const std::string& name, ISurfaceOwner* owner = nullptr, bool listed = true);
  ~TSurf();
  TSurf(const TSurf&) = delete;
  TSurf& operator=(const TSurf&) = delete;

  void SetImage(const std::string& file);
  void SetSize(int width, int height, bool noMirror);
  bool Activate();
  void Deactivate();
  bool Lock();
  void Unlock();
  bool IsLocked();
  bool LockAsLayer();
  void SetColorKey(int32_t colour);

  void Draw(int x, int y, TSurf* source, int sx, int sy, int width, int height, uint32_t flags);
  void StretchDraw(int x, int y, int width, int height, TSurf* source, int sx, int sy, int sw, int sh);
  void FillRect(int x, int y, int width, int height, uint32_t colour);
  void FrameRect(int x, int y, int width, int height, int thickness, uint32_t colour);
  void DrawBar(int x, int y, int width, int height, double value);
  void PutPixel(int x, int y, uint16_t pixel);
  void FillRows(int x, int y, int width, int count, uint32_t colour);
  void Line(int x1, int y1, int x2, int y2, uint16_t pixel);
  void PasteLayer(int x, int y, const TLayer* layer, int sx, int sy, int width, int height, uint32_t flags,
                  uint32_t colour);
  void TextOut(int x, int y, uint32_t outline, uint32_t hotkey, uint32_t text, const std::u16string& s,
               uint32_t flags, int boxBottom, int boxRight);
  void DrawTextLine(int x, int y, uint32_t outline, uint32_t hotkey, uint32_t text, const std::u16string& s,
                    uint32_t flags, int boxRight);
  // Re-creates the device surface when it was lost; false when it stays unusable.
  bool RestoreIfLost();

  // Fields (the toolkit reads several of them directly).
  std::unique_ptr<display::Surface> mirror;
  ISurfaceOwner* owner = nullptr;
  std::unique_ptr<display::Surface> surface;
  std::string name;
  std::string imageFile;
  std::vector<uint8_t> alpha;
  int width = 0, height = 0;
  int32_t colorKey = -1;
  uint8_t* lockPointer = nullptr;
  int pitch = 0;
  TLayer layerView;
  bool systemMemory = false;
  const TDXFont* font = nullptr;
  bool logDeactivation = false;
  bool isPrimaryOrBack = false;

 private:
  void CreateDDS();
  void FillFromImage(const TFileBytes* image);
  void SyncMirror(int x, int y, int w, int h);
  void Release();
  bool listed_;
};

extern std::recursive_mutex SurfaceMutex;
// Every surface made without an owner control, except the cache's.
// Every surface alive. Never destroyed: surfaces that static owners hold are freed after the
// program's other statics, and they still take themselves off the list.
extern std::vector<TSurf*>& SurfaceList;
void FreeAllSurfaces();
// The two surfaces of the display (made by the display module).
extern TSurf* PrimSurf;
extern TSurf* BackSurf;

// Owns the surfaces it hands out: the last release frees one, and the display's shutdown
// (FreeAllSurfaces) or the cache's own end frees those still held.
class TSurfCache {
 public:
  TSurfCache();
  ~TSurfCache();
  TSurfCache(const TSurfCache&) = delete;
  TSurfCache& operator=(const TSurfCache&) = delete;
  void Clear();
  TSurf* Get(const std::string& file, int32_t colourKey);
  void Release(TSurf*& surface);
  int Count() const { return int(items_.size()); }

 private:
  struct Item {
    TSurf* surface;
    std::string file;
    int32_t colourKey;
    int refs;
  };
  std::vector<Item> items_;
};

}  // namespace zk
