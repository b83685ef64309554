// Random text as lines from an IRC server (sender and line split at the first line break) and as
// a lobby command typed by the player: the lobby never crashes, and its lists stay bounded.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/multiplayer/SIRCThread.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zk::mp::TIRCThread* lobby = [] {
    zk::mp::TIrcLobbyHooks h;
    h.logFolder = "/tmp/zk_fuzz_irc";
    auto* t = new zk::mp::TIRCThread(h);
    const std::string user = "bob";
    t->SetNames(&user, "_ZKP_Bob", nullptr, nullptr);
    return t;
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t cut = text.find('\n');
  const std::string sender = cut == std::string::npos ? std::string() : text.substr(0, cut);
  const std::string line = cut == std::string::npos ? text : text.substr(cut + 1);
  if (!line.empty() && line[0] == '/' && line.rfind("/LOG", 0) != 0 && line.rfind("/log", 0) != 0)
    lobby->SendText(line, sender.empty() ? nullptr : &sender);
  else
    lobby->HandleServerLine(sender, line);
  auto& lists = lobby->Lists();
  if (lists.chat.size() > zk::mp::kMaxLobbyRows || lists.users.size() > zk::mp::kMaxLobbyRows) abort();
  lists.selectedUser = int32_t(size % (lists.users.size() + 1)) - 1;
  return 0;
}
