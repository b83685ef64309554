/*
 * Creates and fills 16-bit drawing surfaces and draws on them in software by copying, blending or
 * plotting pixels in locked memory. SetImage and SetSize describe what a TSurf should hold; the
 * device surface itself comes into being in Activate, which runs CreateDDS and FillFromImage on
 * first use and again after a loss. Draw, StretchDraw and FillRect activate the surface
 * themselves, while PutPixel, FillRows, PasteLayer and DrawTextLine work through a lock the caller
 * already holds. Results are copied to an optional system-memory mirror, from which a re-created
 * surface is refilled. TSurfCache shares picture surfaces by reference count.
 */
#include "engine/graphics/Surfaces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <thread>

#include "engine/graphics/Colors.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/MissingPictures.h"
#include "engine/graphics/Tga.h"

namespace zk {

using namespace display;

TSurfaceSettings SurfaceSettings;
// While this is set Activate returns false, so no surface is created or restored and the drawing
// methods that activate first do nothing.
bool DisplayShuttingDown = false;
int64_t BlittedBytes = 0;
// Activate holds this while it creates or restores a surface; the pixel work that follows runs
// outside it.
std::recursive_mutex SurfaceMutex;
// The vector is allocated and never destroyed, so a surface destroyed late, among the program's
// statics, can still erase itself from it.
std::vector<TSurf*>& SurfaceList = *new std::vector<TSurf*>;
TSurf* PrimSurf = nullptr;
TSurf* BackSurf = nullptr;

namespace {

std::unique_ptr<Device>& DeviceSlot() {
  static std::unique_ptr<Device> device;
  return device;
}

// The thread that started the graphics core; lost surfaces are re-created only there.
const std::thread::id gMainThread = std::this_thread::get_id();

// Always gives eight digits, padded with zeros: 1 becomes "00000001".
std::string Hex8(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return buf;
}

const char* DescribeCode(int32_t code) {
  switch (code) {
    case DDERR_SURFACELOST: return "Access to this surface is being refused because the surface is gone.";
    case DDERR_SURFACEBUSY: return "Access to this surface is being refused because the surface is already locked.";
    case DDERR_WASSTILLDRAWING: return "The previous blit operation is still in progress.";
    case DDERR_WRONGMODE: return "This surface cannot be restored because it was created in a different mode.";
    case DDERR_OUTOFVIDEOMEMORY: return "There is not enough display memory to perform the operation.";
    case DDERR_INVALIDPARAMS: return "One or more of the parameters passed to the method are incorrect.";
    default: return "Undetermined error.";
  }
}

// FillRect and SetColorKey convert through here, while FillRows, PasteLayer and DrawTextLine use
// ColorTo16 without gamma. With software gamma in effect the same colour argument can therefore
// give different pixels.
uint16_t GammaColor(uint32_t colour) {
  uint16_t c = ColorTo16(colour);
  ApplySoftwareGamma(c);
  return c;
}

struct Pixels {
  uint8_t* base = nullptr;
  int pitch = 0;
  // The pitch counts bytes, not pixels, so the offset is added before the cast to 16-bit pixels.
  uint16_t* Row(int y) const { return reinterpret_cast<uint16_t*>(base + int64_t(y) * pitch); }
};

bool RawLock(Surface* s, Pixels& p) {
  if (!s) return false;
  return s->Lock(p.base, p.pitch) == DD_OK && p.base;
}

// A pixel plot bounded by the surface: text and lines never write outside it.
struct Plotter {
  Pixels px;
  int w, h;
  void operator()(int x, int y, uint16_t c) const {
    if (x >= 0 && y >= 0 && x < w && y < h) px.Row(y)[x] = c;
  }
};

}  // namespace

// Falls back to a HeadlessDevice when none has been set, so surfaces can be created without a
// display.
Device* DisplayDevice() {
  auto& d = DeviceSlot();
  if (!d) d = std::make_unique<HeadlessDevice>();
  return d.get();
}

// The previous device is destroyed here. Passing null makes the next DisplayDevice call create a
// new headless one.
void SetDisplayDevice(std::unique_ptr<Device> device) { DeviceSlot() = std::move(device); }

// Never returns normally; CreateDDS relies on the throw to avoid going on with a null surface.
void RaiseDirectDrawError(const std::string& text, int32_t code) {
  throw std::runtime_error(text + "\nUnexpected DirectDraw error: " + Hex8(uint32_t(code)) +
                           "\nDescription: " + DescribeCode(code));
}

int32_t LockSurfaceRetry(Surface* s, int x, int y, int& pitch, uint8_t*& pixels, int height, int width) {
  pitch = 0;
  pixels = nullptr;
  // An empty rectangle or null surface returns 0, the same code as success, so callers must test
  // `pixels` rather than the result. TSurf::Lock does so.
  if (width <= 0 || height <= 0 || !s) return 0;
  uint8_t* base;
  int p;
  int32_t r = s->Lock(base, p);
  if (r != DD_OK) return r;
  if (x < 0 || y < 0 || x + width > s->width() || y + height > s->height()) return DDERR_INVALIDPARAMS;
  pitch = p;
  // Two bytes per pixel: with a pitch of 64, x = 3 and y = 2 give an offset of 134 bytes.
  pixels = base + int64_t(y) * p + x * 2;
  return r;
}

std::unique_ptr<Surface> CreateSystemSurface(int width, int height, int32_t colourKey) {
  auto s = DisplayDevice()->CreateSurface(width, height, true);
  // -1 means no key. Any other value is stored as a finished 16-bit pixel, without the conversion
  // SetColorKey does.
  if (colourKey != -1) {
    s->hasColorKey = true;
    s->colorKey = uint16_t(colourKey);
  }
  return s;
}

// An owner takes over the registration; otherwise a listed surface joins SurfaceList and is
// deleted by FreeAllSurfaces, so it must come from new. With neither, the creator alone must
// delete it.
TSurf::TSurf(const std::string& n, ISurfaceOwner* o, bool listed) : owner(o), name(n), listed_(listed) {
  font = DefaultFont();
  if (owner)
    owner->RegisterSurface(this, true);
  else if (listed_)
    SurfaceList.push_back(this);
}

TSurf::~TSurf() {
  if (owner)
    owner->RegisterSurface(this, false);
  else if (listed_)
    std::erase(SurfaceList, this);
  // These globals do not own their surface and would dangle if they kept pointing at it.
  if (PrimSurf == this) PrimSurf = nullptr;
  if (BackSurf == this) BackSurf = nullptr;
}

void TSurf::Release() {
  mirror.reset();
  surface.reset();
  alpha.clear();
  lockPointer = nullptr;
}

// Nothing is loaded yet: width and height stay 0 until CreateDDS reads them from the picture, so
// code that needs the size must activate first.
void TSurf::SetImage(const std::string& file) {
  Release();
  imageFile = file;
  width = height = 0;
  logDeactivation = true;
}

// Clearing the file name makes FillFromImage take its contents from the mirror. Without a mirror a
// new surface starts out as zeros.
void TSurf::SetSize(int w, int h, bool noMirror) {
  Release();
  imageFile.clear();
  width = w;
  height = h;
  logDeactivation = true;
  if (!noMirror) mirror = CreateSystemSurface(w, h, -1);
}

bool TSurf::Activate() {
  if (DisplayShuttingDown) return false;
  std::lock_guard<std::recursive_mutex> guard(SurfaceMutex);
  // Re-creation would free the memory behind lockPointer. Draw, StretchDraw and FillRect therefore
  // throw on a locked surface, whereas a repeated Lock returns before it gets here.
  if (lockPointer) throw std::runtime_error("Surface " + name + " locked, cannot activate it");
  if (!surface) CreateDDS();
  bool ok = RestoreIfLost();
  if (!ok) {
    std::ostringstream id;
    id << std::this_thread::get_id();
    GraphicsLog(2, "ThreadID:" + id.str() + " - Unable to activate: " + name);
  }
  return ok;
}

// The picture name and size remain, so the next Activate builds the surface again. The mirror goes
// too, so a surface without a picture comes back filled with zeros, not with what was drawn on it.
void TSurf::Deactivate() {
  if (logDeactivation) GraphicsLog(2, "Deactivating: " + name);
  surface.reset();
  mirror.reset();
  alpha.clear();
  lockPointer = nullptr;
}

void TSurf::CreateDDS() {
  std::optional<TFileBytes> image;
  TTgaImage tga;
  if (!imageFile.empty()) {
    image = GrLoadFile(ImagePath(imageFile));
    if (!image) NoteMissingPicture(ImagePath(imageFile), EPictureAsk::Load);
    std::string error;
    // Zeroed first so that a missing or unreadable picture fails the size check below instead of
    // reusing the size of an earlier load.
    width = height = 0;
    if (image && ParseTga(image->data(), image->size(), tga, &error)) {
      width = tga.width;
      height = tga.height;
    } else if (image) {
      GraphicsLog(13, error + ": " + ImagePath(imageFile));
    }
  }
  // Dropped before anything can throw, so after a failed creation `surface` is null and the next
  // Activate tries again.
  surface.reset();
  alpha.clear();
  if (width <= 0 || height <= 0)
    throw std::runtime_error("Cannot create image(" + imageFile + "). Invalid dimensions: " + std::to_string(width) +
                             "x" + std::to_string(height));
  const bool sys = SurfaceSettings.disableVidMem || systemMemory;
  surface = DisplayDevice()->CreateSurface(width, height, sys);
  if (!surface) RaiseDirectDrawError("Cannot (re)create/restore surface: " + name, DDERR_OUTOFVIDEOMEMORY);
  const uint32_t caps = sys ? 0x840 : 0x4040;
  // A video-memory surface may have at most 4095 rows; surfaces in system memory are exempt.
  if (!sys && height >= 4096)
    GraphicsFatalExit(ImagePath(imageFile) +
                      " ma vysku vetsi nebo rovnu 4096 pixelum, je treba ho rozkrajet ho na 2 sloupce");
  GraphicsLog(2, "Created \"" + name + "\" ," + std::to_string(width) + "x" + std::to_string(height) +
                     " created in " + (sys ? "SYSTEM" : "VIDEO") + " memory (" + Hex8(caps) + ")");
  // The key belongs to the device surface, so every re-creation has to set it again.
  if (colorKey != -1) SetColorKey(colorKey);
  FillFromImage(image ? &*image : nullptr);
}

void TSurf::FillFromImage(const TFileBytes* image) {
  Pixels px;
  if (!imageFile.empty()) {
    std::optional<TFileBytes> loaded;
    if (!image) {
      loaded = GrLoadFile(ImagePath(imageFile));
      image = loaded ? &*loaded : nullptr;
    }
    TTgaImage tga;
    std::string error;
    // The surface was made with width x height, so a picture of another size cannot be converted
    // into it.
    if (!image || !ParseTga(image->data(), image->size(), tga, &error) || tga.width != width ||
        tga.height != height)
      throw std::runtime_error("Cannot create image(" + imageFile + "). " + (error.empty() ? "Missing picture" : error));
    int32_t r = surface->Lock(px.base, px.pitch);
    if (r != DD_OK) RaiseDirectDrawError("Cannot lock IDDS in CreateIDDS", r);
    // Only 32-bit pictures get an alpha plane, one byte per pixel. For others it stays empty, as
    // CreateDDS left it, and the converter receives null.
    if (tga.bitsPerPixel == 32) alpha.assign(size_t(width) * height, 0);
    ConvertTgaRows(tga, px.base, px.pitch, alpha.empty() ? nullptr : alpha.data());
    surface->Unlock();
    return;
  }
  if (!RawLock(surface.get(), px)) return;
  if (mirror) {
    int w = std::min(width, mirror->width()), h = std::min(height, mirror->height());
    for (int y = 0; y < h; ++y) std::memcpy(px.Row(y), mirror->Pixels() + int64_t(y) * mirror->pitch(), size_t(w) * 2);
  } else {
    std::memset(px.base, 0, size_t(px.pitch) * height);
  }
  surface->Unlock();
}

// Returns whether the surface can be used now. A lost primary or back surface, or a loss noticed
// on another thread, gives false, and Activate then fails without re-creating anything.
bool TSurf::RestoreIfLost() {
  if (!surface) return false;
  int32_t lost = surface->IsLost();
  if (lost == DDERR_SURFACELOST && !isPrimaryOrBack && std::this_thread::get_id() == gMainThread) {
    GraphicsLog(2, "Lost: " + name);
    GraphicsLog(2, "Restore failed with " + Hex8(1) + ", recreating " + name);
    // A surface with neither picture nor mirror keeps what it showed: the lost memory is still readable.
    std::vector<uint8_t> keep;
    // Read before CreateDDS replaces the surface; the new one may have another pitch, so the rows
    // are copied back one by one.
    int keepPitch = surface->pitch(), keepW = surface->width(), keepH = surface->height();
    if (imageFile.empty() && !mirror) keep.assign(surface->Pixels(), surface->Pixels() + size_t(keepPitch) * keepH);
    CreateDDS();
    if (!keep.empty()) {
      Pixels px;
      if (RawLock(surface.get(), px))
        for (int y = 0; y < std::min(keepH, height); ++y)
          std::memcpy(px.Row(y), keep.data() + size_t(y) * keepPitch, size_t(std::min(keepW, width)) * 2);
    }
    return true;
  }
  return lost == DD_OK;
}

// Locks are not counted: a second Lock succeeds at once, and a single Unlock ends them all.
bool TSurf::Lock() {
  if (lockPointer) return true;
  if (!Activate()) return false;
  uint8_t* p = nullptr;
  int pt = 0;
  LockSurfaceRetry(surface.get(), 0, 0, pt, p, height, width);
  lockPointer = p;
  pitch = pt;
  return lockPointer != nullptr;
}

// Pixels from PutPixel, FillRows and DrawTextLine reach the mirror here, not when they are drawn.
void TSurf::Unlock() {
  if (!lockPointer) return;
  surface->Unlock();
  lockPointer = nullptr;
  // Whatever was drawn through the lock goes to the mirror too, so a re-creation keeps it.
  SyncMirror(0, 0, width, height);
}

bool TSurf::IsLocked() {
  if (!lockPointer) {
    GraphicsLog(2, name + " not locked !!!!!!!!!!!!!!!!!!!!!!!!!!");
    return false;
  }
  return true;
}

// The view points straight into the locked memory and Unlock does not reset it, so it must not be
// used after that. Resetting it first keeps a failed lock from leaving an old pointer behind.
bool TSurf::LockAsLayer() {
  layerView = TLayer{};
  if (!Lock()) return false;
  layerView.width = width;
  layerView.height = height;
  layerView.pitch = pitch;
  layerView.pixels = lockPointer;
  layerView.clip = {0, 0, width, height};
  layerView.is565 = IsDisplay565;
  return true;
}

// Negative colours skip the gamma step. The key is set on the device surface alone; CreateDDS
// reapplies the colorKey member, so a key meant to outlast re-creation belongs there.
void TSurf::SetColorKey(int32_t colour) {
  if (!surface) return;
  uint16_t key = colour >= 0 ? GammaColor(uint32_t(colour)) : ColorTo16(uint32_t(colour));
  surface->hasColorKey = true;
  surface->colorKey = key;
}

void TSurf::SyncMirror(int x, int y, int w, int h) {
  if (!mirror || !surface) return;
  // Clipping moves source and target together, so both start at the same point and each pixel
  // lands at its own position in the mirror.
  int sx = x, sy = y;
  if (!ClipBlitRects(sx, sy, x, y, w, h, {0, 0, surface->width(), surface->height()},
                     {0, 0, mirror->width(), mirror->height()}))
    return;
  for (int i = 0; i < h; ++i)
    std::memcpy(mirror->Pixels() + int64_t(y + i) * mirror->pitch() + x * 2,
                surface->Pixels() + int64_t(sy + i) * surface->pitch() + sx * 2, size_t(w) * 2);
}

void TSurf::Draw(int x, int y, TSurf* src, int sx, int sy, int w, int h, uint32_t flags) {
  if (!src || !Activate() || !src->Activate()) return;
  if (!ClipBlitRects(sx, sy, x, y, w, h, {0, 0, src->width, src->height}, {0, 0, width, height})) return;
  Pixels s, d;
  if (!RawLock(src->surface.get(), s) || !RawLock(surface.get(), d)) return;
  const bool keyed = src->surface->hasColorKey;
  const uint16_t key = src->surface->colorKey;
  // A blit within one surface reads from a copy so that overlapping rows stay intact.
  std::vector<uint16_t> copy;
  if (src == this) {
    copy.resize(size_t(w) * h);
    for (int i = 0; i < h; ++i) std::memcpy(&copy[size_t(i) * w], s.Row(sy + i) + sx, size_t(w) * 2);
  }
  auto srcRow = [&](int i) { return copy.empty() ? s.Row(sy + i) + sx : &copy[size_t(i) * w]; };
  if (flags & 8) {
    // The mask clears the lowest bit of each channel so that halving cannot push it into the
    // channel below. In 565, white over black gives 0x7BEF; white over white gives 0xF7DE,
    // slightly darker than before.
    const uint16_t m = IsDisplay565 ? 0xF7DE : 0x7BDE;
    for (int i = 0; i < h; ++i) {
      const uint16_t* a = srcRow(i);
      uint16_t* b = d.Row(y + i) + x;
      for (int j = 0; j < w; ++j)
        if (!keyed || a[j] != key) b[j] = uint16_t(((a[j] & m) >> 1) + ((b[j] & m) >> 1));
    }
  } else {
    for (int i = 0; i < h; ++i) {
      const uint16_t* a = srcRow(i);
      uint16_t* b = d.Row(y + i) + x;
      if (!keyed) {
        std::memcpy(b, a, size_t(w) * 2);
      } else {
        for (int j = 0; j < w; ++j)
          if (a[j] != key) b[j] = a[j];
      }
    }
    // Blended blits are not counted; keyed ones count the full rectangle, skipped pixels included.
    BlittedBytes += int64_t(w) * h * 2;
  }
  SyncMirror(x, y, w, h);
}

void TSurf::StretchDraw(int x, int y, int w, int h, TSurf* src, int sx, int sy, int sw, int sh) {
  if (!src || !Activate() || !src->Activate() || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
  Pixels s, d;
  if (!RawLock(src->surface.get(), s) || !RawLock(surface.get(), d)) return;
  // The result is collected here before anything is written, so stretching a surface onto itself
  // reads unchanged pixels.
  std::vector<uint16_t> out(size_t(w) * h);
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j) {
      // Picks the nearest source pixel, rounding down: stretching 2 pixels to 4 reads offsets 0,
      // 0, 1, 1. Points outside the source become 0 and are drawn, and the colour key is not
      // consulted.
      int u = sx + int(int64_t(j) * sw / w), v = sy + int(int64_t(i) * sh / h);
      out[size_t(i) * w + j] =
          (u >= 0 && v >= 0 && u < src->width && v < src->height) ? s.Row(v)[u] : uint16_t(0);
    }
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j) {
      int px = x + j, py = y + i;
      if (px >= 0 && py >= 0 && px < width && py < height) d.Row(py)[px] = out[size_t(i) * w + j];
    }
  SyncMirror(x, y, w, h);
}

void TSurf::FillRect(int x, int y, int w, int h, uint32_t colour) {
  if (!Activate()) return;
  uint16_t c = GammaColor(colour);
  int sx = x, sy = y;
  // The source limits are the fill rectangle itself, so only the surface bounds can cut it.
  if (!ClipBlitRects(sx, sy, x, y, w, h, {x, y, x + w, y + h}, {0, 0, width, height})) return;
  Pixels d;
  if (!RawLock(surface.get(), d)) return;
  for (int i = 0; i < h; ++i) std::fill_n(d.Row(y + i) + x, w, c);
  // The mirror takes the fill too, so a re-created surface shows it.
  SyncMirror(x, y, w, h);
}

// The border lies inside the rectangle: with x = 10, w = 20 and t = 2 the right edge covers
// columns 28 and 29. The corners are filled twice, which an opaque fill does not show.
void TSurf::FrameRect(int x, int y, int w, int h, int t, uint32_t colour) {
  FillRect(x, y, w, t, colour);
  FillRect(x, y, t, h, colour);
  FillRect(x + w - t, y, t, h, colour);
  FillRect(x, y + h - t, w, t, colour);
}

// The range of `value` picks the style. Below -2 the length comes from -(value + 10), so -10.5 is
// half full; from -2 up to 0 it comes from -value. Both draw just the bar, with no background.
// From 0 upwards a cleared box is drawn first.
void TSurf::DrawBar(int x, int y, int w, int h, double value) {
  auto len = [&](double v) { return int(std::nearbyint((w - 2) * v)); };
  if (value < -2) {
    FillRect(x + 1, y, len(-(value + 10)), h, 0x00B0EF);
    return;
  }
  if (value < 0) {
    FillRect(x + 1, y, len(-value), h, 0xFAAA32);
    return;
  }
  static const uint32_t kColours[3] = {0x46D646, 0xFFFF00, 0xFF0000};
  // 0.25 still takes the last colour and 0.5 the middle one. With w = 102, a value of 0.5 gives a
  // bar 50 pixels long.
  int cls = value <= 0.25 ? 2 : value <= 0.5 ? 1 : 0;
  FillRect(x, y, w, h, 0);
  FillRect(x + 1, y + 1, w - 2, h - 2, 0);
  FillRect(x + 1, y + 1, len(value), h - 2, kColours[cls]);
}

void TSurf::PutPixel(int x, int y, uint16_t pixel) {
  if (!IsLocked()) return;
  Plotter{{lockPointer, pitch}, width, height}(x, y, pixel);
}

void TSurf::FillRows(int x, int y, int w, int count, uint32_t colour) {
  if (!IsLocked()) return;
  uint16_t c = ColorTo16(colour);
  int sx = x, sy = y;
  if (!ClipBlitRects(sx, sy, x, y, w, count, {x, y, x + w, y + count}, {0, 0, width, height})) return;
  Pixels d{lockPointer, pitch};
  for (int i = 0; i < count; ++i) std::fill_n(d.Row(y + i) + x, w, c);
}

// Steps along the longer axis so the line has no gaps, always from the smaller coordinate. From
// (0,0) to (4,2) the y values are 0, 0, 1, 2, 2, since the default rounding takes halves to the
// even number.
void TSurf::Line(int x1, int y1, int x2, int y2, uint16_t pixel) {
  const bool wasLocked = lockPointer != nullptr;
  if (!Lock()) return;
  Plotter plot{{lockPointer, pitch}, width, height};
  auto rnd = [](double v) { return int(std::nearbyint(v)); };
  if (std::abs(x2 - x1) >= std::abs(y2 - y1)) {
    if (x1 != x2) {
      int xs = std::min(x1, x2), ys = x1 < x2 ? y1 : y2, xe = std::max(x1, x2);
      for (int x = xs; x <= xe; ++x) plot(x, ys + rnd(double(y2 - y1) * (x - xs) / (x2 - x1)), pixel);
    }
  } else {
    int ys = std::min(y1, y2), xs = y1 < y2 ? x1 : x2, ye = std::max(y1, y2);
    for (int y = ys; y <= ye; ++y) plot(xs + rnd(double(x2 - x1) * (y - ys) / (y2 - y1)), y, pixel);
  }
  // Covers the single-point line, which the loop above skips because it would divide by zero.
  plot(x2, y2, pixel);
  // A lock the caller already held must survive, as one Unlock would end it.
  if (!wasLocked) Unlock();
}

void TSurf::PasteLayer(int x, int y, const TLayer* layer, int sx, int sy, int w, int h, uint32_t flags,
                       uint32_t colour) {
  if (!IsLocked()) return;
  if (!layer || width <= 0 || height <= 0) return;
  if (!ClipBlitRects(sx, sy, x, y, w, h, {0, 0, layer->width, layer->height}, {0, 0, width, height})) return;
  const bool transparent = flags & 1;
  const uint16_t tkey = ColorTo16(colour);
  // The depth plane is used only if the layer has one; otherwise the colour rows are pasted.
  const bool depth = (flags & 2) && layer->HasDepth();
  Pixels d{lockPointer, pitch};
  for (int i = 0; i < h; ++i) {
    const uint16_t* a = (depth ? layer->ZRow(sy + i) : layer->Row(sy + i)) + sx;
    uint16_t* b = d.Row(y + i) + x;
    for (int j = 0; j < w; ++j) {
      uint16_t s = a[j];
      if (depth && DepthColorTable) s = DepthColorTable[s];
      // The half blend takes precedence over the three-quarter blend, and both ignore the
      // transparent colour.
      if (flags & 8) {
        const uint16_t m = IsDisplay565 ? 0x7BEF : 0x3DEF;
        b[j] = uint16_t(((b[j] >> 1) & m) + ((s >> 1) & m));
      } else if (flags & 4) {
        // One quarter target plus three quarters source. Masking after the shift removes bits that
        // slid in from the neighbouring channel: in 565, white over black gives 3 * 0x39E7 =
        // 0xADB5.
        const uint16_t m = IsDisplay565 ? 0x39E7 : 0x1CE7;
        b[j] = uint16_t(((b[j] >> 2) & m) + 3 * ((s >> 2) & m));
      } else if (!transparent || s != tkey) {
        b[j] = s;
      }
    }
  }
  // The mirror receives the result as shown, blends included.
  SyncMirror(x, y, w, h);
}

void TSurf::DrawTextLine(int x, int y, uint32_t outline, uint32_t hotkey, uint32_t text, const std::u16string& s,
                         uint32_t flags, int boxRight) {
  if (!IsLocked() || !font) return;
  uint16_t oc = ColorTo16(outline);
  // Keeps the outline distinct from pixel value 0, which is written in the column after each glyph
  // when flag 1 is set.
  if (oc == 0) oc = 1;
  const uint16_t hc = ColorTo16(hotkey), tc = ColorTo16(text);
  const int lineW = FontTextWidth(font, s);
  // Centres between x and boxRight: x = 10, boxRight = 110 and a 40-pixel line start at 40. Flag
  // 0x400 would start the same line at 70.
  if (flags & 0x10)
    x += (boxRight - x - lineW) / 2;
  else if (flags & 0x400)
    x = boxRight - lineW;
  Plotter plot{{lockPointer, pitch}, width, height};
  const int lh = font->lineHeight();
  auto pass = [&](int ox, int oy, bool outlinePass) {
    int pen = x + ox;
    bool hot = false;
    for (char16_t ch : s) {
      // The bar is not drawn and does not move the pen; it gives just the next character the
      // hotkey colour, so "a|bc" highlights b.
      if (ch == u'|') {
        hot = true;
        continue;
      }
      const TGlyph& g = font->Glyph(ch);
      const uint16_t colour = outlinePass ? oc : hot ? hc : tc;
      hot = false;
      for (int gy = 0; gy < g.height; ++gy)
        for (int gx = 0; gx < g.width; ++gx) {
          bool set = g.bitmap && g.bitmap[size_t(gy) * g.width + gx];
          if (set)
            plot(pen + gx, y + oy + gy, colour);
          else if (!outlinePass && (flags & 1))
            plot(pen + gx, y + oy + gy, oc);
        }
      if (!outlinePass) {
        if (flags & 1)
          for (int gy = 0; gy < g.height; ++gy) plot(pen + g.width, y + oy + gy, 0);
        if (flags & 0x100)
          for (int gx = 0; gx < g.width; ++gx) plot(pen + gx, y + oy + lh / 2, colour);
        // Runs on under the letter spacing so that the underline has no gaps between glyphs.
        if (flags & 0x200)
          for (int gx = 0; gx < g.width + LetterSpacing; ++gx) plot(pen + gx, y + oy + lh - 1, colour);
      }
      pen += g.width + LetterSpacing;
    }
  };
  // Nine shifted copies form the outline, and the text goes on last so they cannot cover it. All
  // is moved one pixel right, so the outline starts at x, though it still reaches up to y - 1.
  if (flags & 2) {
    for (int oy = -1; oy <= 1; ++oy)
      for (int ox = -1; ox <= 1; ++ox) pass(ox + 1, oy, true);
    pass(1, 0, false);
  } else {
    pass(0, 0, false);
  }
}

void TSurf::TextOut(int x, int y, uint32_t outline, uint32_t hotkey, uint32_t text, const std::u16string& s,
                    uint32_t flags, int boxBottom, int boxRight) {
  // Only the starting point is tested: text that begins off the surface is dropped entirely, even
  // if part of it would show.
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const int lh = font ? font->lineHeight() : 0;
  // Flag 8 always wraps, flag 4 only when the text is too wide. Otherwise the text is reduced to
  // the prefix that FontFitPrefix returns.
  if (((flags & 4) && x + FontTextWidth(font, s) > boxRight) || (flags & 8)) {
    TWrapResult wrap;
    try {
      wrap = FontWrapLines(font, s, boxRight - x);
    } catch (const std::out_of_range&) {
      GraphicsLog(13, "TextOut: text too long for its box");
      return;
    }
    int off = 0;
    // Centres the block vertically; a boxBottom of 0 means no box. With y = 20, boxBottom = 100
    // and three 10-pixel lines the offset is 25.
    if ((flags & 0x20) && boxBottom != 0) off = (boxBottom - y - lh * wrap.count) / 2;
    for (int i = 0; i < wrap.count; ++i) {
      auto [start, len] = wrap.lines[size_t(i)];
      // Line starts count from 1, hence the subtraction.
      DrawTextLine(x, y + off + i * lh, outline, hotkey, text, s.substr(start - 1u, len), flags, boxRight);
    }
    return;
  }
  int off = 0;
  if ((flags & 0x20) && boxBottom != 0) off = (boxBottom - (y + lh)) / 2;
  DrawTextLine(x, y + off, outline, hotkey, text, FontFitPrefix(font, s, boxRight - x), flags, boxRight);
}

namespace {
// Every cache alive: the display's shutdown frees their surfaces with the global list's.
std::vector<TSurfCache*>& LiveSurfaceCaches() {
  // Never destroyed: a cache held by a static owner goes after the program's other statics.
  static auto* caches = new std::vector<TSurfCache*>;
  return *caches;
}
}  // namespace

void FreeAllSurfaces() {
  for (TSurfCache* cache : LiveSurfaceCaches()) cache->Clear();
  // Each destructor erases its surface from SurfaceList, so the loop has to run over a copy.
  auto list = SurfaceList;
  for (TSurf* s : list) delete s;
  SurfaceList.clear();
}

TSurfCache::TSurfCache() { LiveSurfaceCaches().push_back(this); }

TSurfCache::~TSurfCache() {
  Clear();
  std::erase(LiveSurfaceCaches(), this);
}

// Deletes regardless of reference counts, so pointers handed out by Get are invalid afterwards.
void TSurfCache::Clear() {
  for (auto& i : items_) delete i.surface;
  items_.clear();
}

// File and colour key together identify an entry, so one picture with two keys makes two surfaces.
// The picture is loaded at the first Activate, not here. Each Get needs its own Release.
TSurf* TSurfCache::Get(const std::string& file, int32_t colourKey) {
  for (auto& i : items_)
    if (i.file == file && i.colourKey == colourKey) {
      ++i.refs;
      return i.surface;
    }
  // The cache is the surface's one owner, so it stays out of the global surface list.
  auto* s = new TSurf(file + "/CacheImSurf", nullptr, false);
  s->systemMemory = true;
  s->SetImage(file);
  s->colorKey = colourKey;
  items_.push_back({s, file, colourKey, 1});
  return s;
}

// The caller's pointer is cleared only when the last reference goes; otherwise it stays set and
// must not be used further. A surface that is not in the cache is left alone.
void TSurfCache::Release(TSurf*& surface) {
  for (size_t k = 0; k < items_.size(); ++k) {
    if (items_[k].surface != surface) continue;
    if (--items_[k].refs <= 0) {
      // The last user is gone: the surface goes with its item instead of waiting for shutdown.
      delete items_[k].surface;
      items_.erase(items_.begin() + long(k));
      surface = nullptr;
    }
    return;
  }
}

}  // namespace zk
