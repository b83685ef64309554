// Row-pointer pictures of 16-bit pixels and the shrinking box filter for 32-bit pictures.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace zk {

struct TWinBuf {
  int32_t reserved1 = 0, reserved2 = 0;
  int32_t width = 0, height = 0;
  uint16_t width16 = 0, height16 = 0;
  int32_t rowStride = 0;
  std::vector<uint16_t*> rows;
  std::unique_ptr<uint16_t[]> ownPixels;  // set by NewWinBuf; released with the buffer
};

// A view over rows that the caller keeps alive (a bitmap's scan lines).
TWinBuf* WinBufFromRows(uint16_t* const* rows, int width, int height);
TWinBuf* NewWinBuf(uint16_t width, uint16_t height);
void FreeWinBuf(TWinBuf*& buf);
int32_t WinBufRowStride(const TWinBuf& buf);

bool ScaleImage32(uint8_t* dst, int dstWidth, int dstHeight, int dstPitch, const uint8_t* src, int srcWidth,
                  int srcHeight, int srcPitch);

}  // namespace zk
