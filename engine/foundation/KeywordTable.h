// The shared keyword table: the keywords of saved games and maps, the token names of the scripting
// language and the names of its virtual-machine opcodes, numbered from 1.
#pragma once
#include <cstdint>
#include <string>

namespace zk {

constexpr int KeywordCount = 407;
constexpr int LastMapKeyword = 244;     // 1 to 244: save and map keywords
constexpr int FirstScriptToken = 245;   // 245 to 326: script tokens, from "end_of_file"
constexpr int ScriptTokenCount = 82;
constexpr int FirstOpcodeKeyword = 327; // 327 to 407: opcode n (1 to 81) is entry 326 + n
constexpr int OpcodeCount = 81;
constexpr int UnknownKeywordCode = 0;   // a text-form word that is no keyword
constexpr int EndOfStreamCode = 255;    // the end of a binary stream and of a text stream

// The text of entry n (1 to 407); the empty text for any other number.
const std::string& KeywordText(int n);
// The name of opcode n (1 to 81); the empty text for any other number.
const std::string& OpcodeName(int opcode);
// The operand layout of the opcodes: its n-th character (from 1) belongs to opcode n.
extern const char OpcodeOperandLayout[OpcodeCount + 1];

// Builds the case-insensitive lookup of the keywords 1 to 244 (done on first use as well).
void BuildKeywordLookup();
// The end-of-file word gives 255, a keyword of 1 to 244 its number (any case), any other word 0.
int LoadKeywordCode(const std::string& word);

}  // namespace zk
