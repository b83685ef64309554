/*
 * Holds the memory surfaces, the parts shared by the display devices, and the headless device. A
 * device and the surfaces it creates share a registry of live surfaces, through which ForceLoss
 * reaches them. The headless device copies a presented surface into its own frame and records a
 * hash of it, so SetMode has to come first to give that frame a size. Cursor calls are recorded
 * under a mutex because they may come from another thread.
 */
#include "platform/display/Display.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace zk::display {

// Two bytes a pixel without row padding: 640 x 480 gives a pitch of 1280 and 614404 bytes. The
// four extra bytes keep the buffer from being empty for a 0 x 0 surface. Negative sizes become 0.
// pixels_ is computed from pitch_ and height_, so it must stay declared after them.
Surface::Surface(int width, int height, bool systemMemory)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pitch_(std::max(width, 0) * 2),
      systemMemory_(systemMemory),
      pixels_(size_t(pitch_) * height_ + 4, 0) {}

// On a lost surface the pitch is left as it was, so test the result before using either output.
int32_t Surface::Lock(uint8_t*& pixels, int& pitch) {
  if (lost_) {
    pixels = nullptr;
    return DDERR_SURFACELOST;
  }
  pixels = pixels_.data();
  pitch = pitch_;
  return DD_OK;
}

// Defined outside the unnamed namespace because Display.h names this type for Device's pointer.
// The pointers are not owned; a surface enters and removes itself.
struct SurfaceRegistry {
  std::vector<Surface*> live;
};

namespace {
class TrackedSurface : public Surface {
 public:
  TrackedSurface(std::shared_ptr<SurfaceRegistry> reg, int w, int h, bool sys)
      : Surface(w, h, sys), reg_(std::move(reg)) {
    reg_->live.push_back(this);
  }
  ~TrackedSurface() override { std::erase(reg_->live, static_cast<Surface*>(this)); }

 private:
  // Shared ownership lets a surface outlive its device and still find the list when its destructor
  // removes it.
  std::shared_ptr<SurfaceRegistry> reg_;
};
}  // namespace

Device::Device() : registry_(std::make_shared<SurfaceRegistry>()) {}
Device::~Device() = default;

std::unique_ptr<Surface> Device::CreateSurface(int width, int height, bool systemMemory) {
  return std::make_unique<TrackedSurface>(registry_, width, height, systemMemory);
}

// System-memory surfaces are spared. The others refuse to lock until Restore, but keep their
// pixels.
void Device::ForceLoss() {
  for (Surface* s : registry_->live)
    if (!s->systemMemory()) s->MarkLost();
}

int Device::LiveSurfaces() const { return int(registry_->live.size()); }

void Device::WaitMessage(uint32_t timeoutMs) {
  if (posted_.empty() && timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
}

bool Device::TakePosted(Message& m) {
  if (posted_.empty()) return false;
  m = posted_.front();
  posted_.erase(posted_.begin());
  return true;
}

// Feeds the low byte of a pixel before the high one, so 0xF800 goes in as 0x00 then 0xF8 whatever
// the machine's byte order.
uint64_t FrameHash(const uint16_t* pixels, size_t count) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < count; ++i) {
    h = (h ^ (pixels[i] & 0xFF)) * 1099511628211ull;
    h = (h ^ (pixels[i] >> 8)) * 1099511628211ull;
  }
  return h;
}

HeadlessDevice::HeadlessDevice(HeadlessOptions options) : options_(options) {}

bool HeadlessDevice::OpenWindow(const WindowConfig& config, std::string&) {
  config_ = config;
  return true;
}

int32_t HeadlessDevice::SetMode(bool windowed, int width, int height) {
  if (width <= 0 || height <= 0) return DDERR_INVALIDPARAMS;
  windowed_ = windowed;
  width_ = width;
  height_ = height;
  // A new mode starts with a black frame, while the hashes recorded so far are kept. A refused
  // size leaves the earlier mode and frame alone.
  frame_.assign(size_t(width) * height, 0);
  return DD_OK;
}

int32_t HeadlessDevice::Present(Surface& back, bool) {
  if (back.IsLost()) return DDERR_SURFACELOST;
  // Only the overlap is copied. A 320 x 240 surface in a 640 x 480 mode leaves the rest of the
  // frame as it was, and the hash still covers all of it.
  int w = std::min(back.width(), width_), h = std::min(back.height(), height_);
  for (int y = 0; y < h; ++y)
    std::memcpy(frame_.data() + size_t(y) * width_, back.Pixels() + size_t(y) * back.pitch(), size_t(w) * 2);
  hashes_.push_back(FrameHash(frame_.data(), frame_.size()));
  return DD_OK;
}

bool HeadlessDevice::ReadPresentedFrame(std::vector<uint16_t>& pixels, int& width, int& height) {
  if (frame_.empty()) return false;
  pixels = frame_;
  width = width_;
  height = height_;
  return true;
}

void HeadlessDevice::SetCursorPicture(int n, const uint16_t* pixels, int width, int height, int, int, uint16_t,
                                      bool) {
  std::lock_guard<std::mutex> guard(cursorMutex_);
  // Missing pixels or an empty size remove picture n.
  if (!pixels || width <= 0 || height <= 0) {
    cursorPictures_.erase(n);
    return;
  }
  cursorPictures_[n].assign(pixels, pixels + size_t(width) * size_t(height));
}

void HeadlessDevice::ShowCursorPicture(int n) {
  std::lock_guard<std::mutex> guard(cursorMutex_);
  cursorShows_.push_back(n);
}

std::vector<int> HeadlessDevice::CursorShows() const {
  std::lock_guard<std::mutex> guard(cursorMutex_);
  return cursorShows_;
}

std::vector<uint16_t> HeadlessDevice::CursorPicture(int n) const {
  std::lock_guard<std::mutex> guard(cursorMutex_);
  const auto it = cursorPictures_.find(n);
  return it == cursorPictures_.end() ? std::vector<uint16_t>{} : it->second;
}

// The three ramps are kept end to end, 768 entries in the order red, green, blue; each pointer
// must supply 256.
bool HeadlessDevice::SetGammaRamp(const uint16_t* r, const uint16_t* g, const uint16_t* b) {
  if (!options_.hasGamma) return false;
  gamma_.assign(r, r + 256);
  gamma_.insert(gamma_.end(), g, g + 256);
  gamma_.insert(gamma_.end(), b, b + 256);
  return true;
}

}  // namespace zk::display
