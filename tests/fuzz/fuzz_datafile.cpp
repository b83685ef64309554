// Word-file readers on arbitrary bytes: every word read must survive the writer and the reader
// again, and numbers must convert or raise the conversion error.
#include <cstdlib>

#include "engine/foundation/tsoubor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  zk::tsoubor f;
  zk::OpenDataBuffer(f, bytes, "fuzz.txt");
  zk::tsoubor out;
  zk::CreateDataBuffer(out);
  std::vector<std::string> words;
  for (std::string w = zk::ReadDataWord(f); !zk::IsEndWord(w); w = zk::ReadDataWord(f)) {
    if (words.size() > size) abort();  // every word consumes input
    words.push_back(w);
    zk::WriteDataWord(out, w);
    try {
      zk::DataStrToInt(w);
    } catch (const zk::EConvertError&) {
    }
    try {
      zk::DataStrToFloat(w);
    } catch (const zk::EConvertError&) {
    }
    zk::DataHexToInt(w);
  }
  zk::tsoubor back;
  zk::OpenDataBuffer(back, out.Out, "back.txt");
  for (const auto& w : words)
    if (zk::ReadDataWord(back) != w) abort();
  if (!zk::IsEndWord(zk::ReadDataWord(back))) abort();

  zk::TUniSoubor u;
  zk::OpenUniDataBuffer(u, bytes);
  for (int n = 0; !zk::IsEndWord(zk::ReadUniDataWord(u)); ++n)
    if (n > static_cast<int>(size)) abort();
  return 0;
}
