// The display device: memory surfaces of 16-bit pixels, a window (or none) that shows the
// frames, and the window's messages in the codes the game's window procedure understands.
// Two backends: headless (memory only, every presented frame hashed) and SDL2.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zk::display {

// Result codes, as the display code reports and tests them.
enum : int32_t {
  DD_OK = 0,
  DDERR_SURFACELOST = int32_t(0x887601C2),
  DDERR_SURFACEBUSY = int32_t(0x887601AE),
  DDERR_WASSTILLDRAWING = int32_t(0x8876021C),
  DDERR_WRONGMODE = int32_t(0x8876024B),
  DDERR_OUTOFVIDEOMEMORY = int32_t(0x8876017C),
  DDERR_INVALIDPARAMS = int32_t(0x80070057),
  DDERR_GENERIC = int32_t(0x80004005),
};

struct PixelMasks {
  uint32_t red = 0xF800, green = 0x07E0, blue = 0x001F;
};

// A rectangle of 16-bit pixels in memory. A lost surface refuses to lock until it is re-created;
// its memory stays readable through Pixels() so that a re-creation can keep what it showed.
class Surface {
 public:
  Surface(int width, int height, bool systemMemory);
  virtual ~Surface() = default;
  int width() const { return width_; }
  int height() const { return height_; }
  int pitch() const { return pitch_; }
  bool systemMemory() const { return systemMemory_; }
  int32_t Lock(uint8_t*& pixels, int& pitch);
  void Unlock() {}
  int32_t IsLost() const { return lost_ ? DDERR_SURFACELOST : DD_OK; }
  int32_t Restore() {
    lost_ = false;
    return DD_OK;
  }
  void MarkLost() { lost_ = true; }
  uint8_t* Pixels() { return pixels_.data(); }
  const uint8_t* Pixels() const { return pixels_.data(); }
  // Source colour key of blits (display pixel), when set.
  bool hasColorKey = false;
  uint16_t colorKey = 0;

 private:
  int width_, height_, pitch_;
  bool systemMemory_;
  bool lost_ = false;
  std::vector<uint8_t> pixels_;
};

// Windows message and key codes used between the device and the window procedure.
enum : uint32_t {
  WM_DESTROY = 0x0002, WM_MOVE = 0x0003, WM_SIZE = 0x0005, WM_CLOSE = 0x0010, WM_ACTIVATEAPP = 0x001C,
  WM_SETCURSOR = 0x0020, WM_GETMINMAXINFO = 0x0024, WM_NCHITTEST = 0x0084, WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105, WM_COMMAND = 0x0111,
  WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205,
  WM_RBUTTONDBLCLK = 0x0206, WM_MBUTTONDOWN = 0x0207, WM_MBUTTONUP = 0x0208, WM_MOUSEWHEEL = 0x020A,
  WM_CLEAR = 0x0303,
};
enum : uint32_t {
  VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12,
  VK_PAUSE = 0x13, VK_CANCEL = 0x03, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22,
  VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
  VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_F1 = 0x70, VK_F4 = 0x73, VK_F5 = 0x74, VK_F6 = 0x75, VK_F8 = 0x77,
  VK_F10 = 0x79, VK_F11 = 0x7A, VK_F12 = 0x7B,
};
enum : uint32_t { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXHIDE = 4, SC_MAXIMIZE = 0xF030 };

struct Message {
  uint32_t msg = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

struct WindowConfig {
  std::string title;
  int x = 0, y = 0;
  int width = 640, height = 480;
  bool windowed = true;
};

class Device {
 public:
  Device();
  virtual ~Device();
  // Creates the window (none for headless); false with `error` on failure.
  virtual bool OpenWindow(const WindowConfig& config, std::string& error) = 0;
  // (Re)creates the presentation for a mode; a failure code when the mode is not available.
  virtual int32_t SetMode(bool windowed, int width, int height) = 0;
  virtual PixelMasks PrimaryMasks() const = 0;
  std::unique_ptr<Surface> CreateSurface(int width, int height, bool systemMemory);
  // Shows the back surface's pixels; a lost back surface answers DDERR_SURFACELOST.
  virtual int32_t Present(Surface& back, bool vsync) = 0;
  // The pixels of the last frame as the screen shows them (row after row, width x height).
  virtual bool ReadPresentedFrame(std::vector<uint16_t>& pixels, int& width, int& height) = 0;
  // Hardware gamma ramp (three ramps of 256 16-bit entries); false when the system has none.
  virtual bool SetGammaRamp(const uint16_t* red, const uint16_t* green, const uint16_t* blue) = 0;
  virtual bool PollMessage(Message& message) = 0;
  // Waits until a message can be polled or `timeoutMs` have passed: the main loop with nothing
  // to do before the display's next frame.
  virtual void WaitMessage(uint32_t timeoutMs);
  virtual void PostMessage(const Message& message) { posted_.push_back(message); }
  virtual bool IsKeyDown(uint32_t virtualKey) const = 0;
  virtual void MoveWindow(int dx, int dy) = 0;
  virtual void Close() = 0;
  virtual const char* Name() const = 0;
  // Keep a copy of every presented frame for ReadPresentedFrame (headless always keeps one).
  virtual void SetFrameCapture(bool) {}
  // The window system's own cursor, which it draws without the frames (so it shows and follows
  // the mouse while no frame is presented): picture n is given as 16-bit pixels (565 when
  // `is565`, else 555) with its see-through value and hot spot, then shown by its number, or
  // none (-1: the game draws its cursor into the frames). Showing may be asked from a thread
  // other than the one that presents frames.
  virtual void SetCursorPicture(int /*n*/, const uint16_t* /*pixels*/, int /*width*/, int /*height*/, int /*hotX*/,
                                int /*hotY*/, uint16_t /*transparent*/, bool /*is565*/) {}
  virtual void ShowCursorPicture(int /*n*/) {}
  // Marks every live video-memory surface lost, as a mode change by another program would.
  void ForceLoss();
  int LiveSurfaces() const;

 protected:
  bool TakePosted(Message& message);
  std::vector<Message> posted_;

 private:
  std::shared_ptr<struct SurfaceRegistry> registry_;
};

struct HeadlessOptions {
  PixelMasks masks;
  bool hasGamma = false;
};

class HeadlessDevice : public Device {
 public:
  explicit HeadlessDevice(HeadlessOptions options = {});
  bool OpenWindow(const WindowConfig& config, std::string& error) override;
  int32_t SetMode(bool windowed, int width, int height) override;
  PixelMasks PrimaryMasks() const override { return options_.masks; }
  int32_t Present(Surface& back, bool vsync) override;
  bool ReadPresentedFrame(std::vector<uint16_t>& pixels, int& width, int& height) override;
  bool SetGammaRamp(const uint16_t* red, const uint16_t* green, const uint16_t* blue) override;
  bool PollMessage(Message& message) override { return TakePosted(message); }
  void WaitMessage(uint32_t timeoutMs) override {
    waits_.push_back(timeoutMs);
    Device::WaitMessage(timeoutMs);
  }
  bool IsKeyDown(uint32_t vk) const override { return vk < 256 && keys_[vk]; }
  void MoveWindow(int dx, int dy) override {
    config_.x += dx;
    config_.y += dy;
  }
  void Close() override {}
  const char* Name() const override { return "headless"; }
  void SetCursorPicture(int n, const uint16_t* pixels, int width, int height, int hotX, int hotY,
                        uint16_t transparent, bool is565) override;
  void ShowCursorPicture(int n) override;

  // Test controls.
  void SetKeyDown(uint32_t vk, bool down) { keys_[vk & 255] = down; }
  void SetMasks(const PixelMasks& masks) { options_.masks = masks; }
  const std::vector<uint64_t>& FrameHashes() const { return hashes_; }
  const WindowConfig& window() const { return config_; }
  bool windowed() const { return windowed_; }
  const std::vector<uint16_t>& gammaRamp() const { return gamma_; }
  // The timeouts of every wait for a message, in order.
  std::vector<uint32_t>& Waits() { return waits_; }
  // Every change of the system cursor, in order (-1 none), and the pixels of the pictures given.
  std::vector<int> CursorShows() const;
  std::vector<uint16_t> CursorPicture(int n) const;

 private:
  HeadlessOptions options_;
  WindowConfig config_;
  bool windowed_ = true;
  int width_ = 0, height_ = 0;
  std::vector<uint16_t> frame_;
  std::vector<uint64_t> hashes_;
  std::vector<uint16_t> gamma_;
  std::vector<uint32_t> waits_;
  bool keys_[256] = {};
  mutable std::mutex cursorMutex_;
  std::vector<int> cursorShows_;
  std::map<int, std::vector<uint16_t>> cursorPictures_;
};

// FNV-1a over the pixel bytes of a frame: the hash that the headless device records.
uint64_t FrameHash(const uint16_t* pixels, size_t count);
// Writes 16-bit pixels (565 when `is565`, else 555) as an 8-bit RGB PNG; false on failure.
bool WritePng(const std::string& path, const uint16_t* pixels, int width, int height, bool is565);
std::vector<uint8_t> EncodePng(const uint16_t* pixels, int width, int height, bool is565);
// 8-bit rows of RGBA (alpha) or RGB as a PNG; empty, with the reason in `why` when given, on failure.
std::vector<uint8_t> EncodePngRgba(const uint8_t* pixels, int width, int height, bool alpha, std::string* why = nullptr);
// Writes encoded bytes to the file (removed again when the write fails); false for no bytes.
bool WritePngBytes(const std::string& path, const std::vector<uint8_t>& data);

}  // namespace zk::display
