/*
 * Sorts service replies by their prefix, turns error codes into readable text, and splits lists
 * and version texts into parts. It also derives a digit key from a seed and shifts characters by
 * it, so that both ends need to exchange just the seed. PostServiceForm is the one function here
 * that uses the network; the others work on the strings they are given.
 */
#include "engine/multiplayer/SWebServices.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace zk {

namespace {
std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

bool IsOkReply(const std::string& reply) { return reply.rfind("OK:", 0) == 0; }
bool IsErr401Reply(const std::string& reply) { return reply.rfind("ERR401", 0) == 0; }
bool IsErrorReply(const std::string& reply) { return reply.rfind("ERR", 0) == 0 && !IsErr401Reply(reply); }

std::string ReplyErrorText(const std::string& reply) {
  // "ERR404+12" gives "Incorrect Mod Version On Line: 12"; without a '+' the detail stays "-1".
  std::string code = reply, detail = "-1";
  if (const size_t plus = reply.find('+'); plus != std::string::npos) {
    code = reply.substr(0, plus);
    detail = reply.substr(plus + 1);
  }
  code = Lower(code);
  static const std::pair<const char*, const char*> kTexts[] = {
      {"err400", "Bad Request"},           {"err401", "Unauthorised"},        {"err402", "Incompatible Version"},
      {"err403", "Unsupported Mod"},       {"err404", "Incorrect Mod Version"}, {"err500", "Internal Server Error"},
      {"err503", "Service Unavailable"},
  };
  std::string text = "Unknown Error";
  for (const auto& [c, t] : kTexts)
    if (code == c) text = t;
  return text + " On Line: " + detail;
}

bool TakeErrorReply(const std::string& reply, std::string& result) {
  if (!IsErrorReply(reply)) return false;
  result = ReplyErrorText(reply);
  return true;
}

bool TakeErr401Reply(const std::string& reply, const std::string& message, std::string& result) {
  if (!IsErr401Reply(reply)) return false;
  result = message;
  return true;
}

std::string StripTags(const std::string& text) {
  std::string s = text;
  for (;;) {
    const size_t open = s.find('<');
    if (open == std::string::npos) return s;
    const size_t close = s.find('>', open);
    // A '<' that is never closed stays in the text. Each other round shortens the string, so the
    // loop ends.
    if (close == std::string::npos) return s;
    s.erase(open, close - open + 1);
  }
}

std::string SocketErrorText(const std::string& message) {
  if (message.size() >= 20 && message.compare(15, 5, "11004") == 0) return "Not Connected To Internet";
  return message;
}

void SplitAtFirst(const std::string& separator, const std::string& text, std::string& head, std::string& tail) {
  // Searching for an empty string succeeds at position 0, so an empty separator is treated as not
  // found and the whole text becomes the head.
  const size_t at = separator.empty() ? std::string::npos : text.find(separator);
  if (at == std::string::npos) {
    head = text;
    tail.clear();
    return;
  }
  head = text.substr(0, at);
  tail = text.substr(at + separator.size());
}

void SplitReplyList(const std::string& text, std::vector<std::string>& list) {
  list.clear();
  // SplitAtFirst writes head before it cuts the tail from its input, so the input needs a string
  // of its own.
  std::string rest = text, head, tail;
  // The body runs at least once: an empty text gives one empty entry. "a;;b" gives three entries,
  // but "a;b;" gives two, because an empty rest ends the loop.
  do {
    SplitAtFirst(";", rest, head, tail);
    list.push_back(head);
    rest = tail;
  } while (!rest.empty());
}

void NextVersionPart(const std::string& input, std::string& part, std::string& rest) {
  const std::string text = input;  // the rest may be the text itself
  part.clear();
  rest.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      part += c;
    } else if (c >= 'a' && c <= 'z') {
      // A letter ends the part and its place in the alphabet starts the rest: "10b" gives part
      // "10" and rest "2".
      rest = std::to_string(c - 'a' + 1) + text.substr(i + 1);
      return;
    } else if (c == '.') {
      rest = text.substr(i + 1);
      return;
    }
  }
}

std::string DottedVersion(const std::string& version) {
  std::string rest = Lower(version), part, result;
  // There are always four parts, empty ones included, so "1.10b" becomes "1.10.2." and "1.10"
  // becomes "1.10..".
  for (int i = 0; i < 4; ++i) {
    NextVersionPart(rest, part, rest);
    result += (i ? "." : "") + part;
  }
  return result;
}

std::string KeyDigitsOf(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '.' && c != '0' && c != '-') out += c;
  return out;
}

// For seed 4 the absolute sine is written as 0.756802495307928; dropping the point and the zeros
// and cutting to nine gives "756824953".
std::string ShiftKey(int32_t seed) {
  const long double v = std::fabs(std::sin(static_cast<long double>(seed)));
  char buf[64];
  if (v >= 0.00001L) {
    // Fifteen significant digits in plain notation, trailing zeros dropped.
    const int exponent = v > 0 ? int(std::floor(std::log10(v))) : 0;
    const int decimals = std::max(0, 14 - exponent);
    std::snprintf(buf, sizeof buf, "%.*Lf", decimals, v);
  } else {
    // Seed 0 ends here: "0.00000000000000E+00" leaves the key "E+", which shifts nothing.
    std::snprintf(buf, sizeof buf, "%.14LE", v);
  }
  std::string text = buf;
  if (text.find('E') == std::string::npos && text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  if (text.find('.') == std::string::npos) text += ".0";
  return KeyDigitsOf(text).substr(0, 9);
}

// The key repeats over the text, and codes wrap within a byte. With seed 4 the first digit is 7,
// so 'A' (65) is encoded as 'H' (72), and decoding takes the 7 off again.
std::string ShiftBySeed(const std::string& text, int32_t seed, bool decode) {
  const std::string key = ShiftKey(seed);
  std::string out = text;
  size_t k = 0;
  for (char& c : out) {
    // A key character that is no digit (a tiny sine written with an exponent) shifts by nothing.
    const int d = key.empty() ? 0 : (std::isdigit(static_cast<unsigned char>(key[k])) ? key[k] - '0' : 0);
    const int code = static_cast<unsigned char>(c);
    c = char(static_cast<unsigned char>(decode ? code - d : code + d));
    if (!key.empty()) k = (k + 1) % key.size();
  }
  return out;
}

std::string QuotedReply(const std::string& reply) { return "Error \"" + StripTags(reply) + "\""; }

TWebPost PostServiceForm(const std::string& address, const std::vector<THttpField>& fields,
                         const THttpOptions& options) {
  TWebPost post;
  const THttpReply r = HttpPostForm(address, fields, options);
  post.posted = r.posted;
  post.reply = r.body;
  // Callers get the error twice: raw in error, and quoted for display in failure.
  if (!r.posted) {
    post.error = r.error;
    post.failure = QuotedReply(SocketErrorText(r.error));
  }
  return post;
}

}  // namespace zk
