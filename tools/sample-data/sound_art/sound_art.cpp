// zk_sound_art RULES OUTPUT: makes the sample game's sounds in code and writes them under OUTPUT
// (the root of the sound archive) by the names the game asks for: every unit, weapon, building,
// explosion and special sound the rule set in the folder RULES names, the exclamations of every
// voice, the environment sounds of "data\env_sounds.txt", the music tracks, and "database.bin"
// with every sound's duration. Effects are tones and noise bursts, exclamations short rising
// tone figures, music tracks little melodies. Everything comes from fixed seeds, so two runs give
// the same files.
#include "engine/foundation/SRound.h"
#include "engine/foundation/SoundDatabase.h"
#include "engine/media/MEnvSounds.h"
#include "engine/media/MSpeech.h"
#include "engine/media/MUnitSounds.h"
#include "engine/render/UEffects.h"
#include "engine/world/GameInit.h"
#include "engine/world/RuleTables.h"
#include "tools/sample-data/sound_art/WaveWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace soundgen {

namespace stdfs = std::filesystem;
using zk::sound_art::MakeWaveFile;
using zk::sound_art::PcmBytes;

constexpr uint32_t kEffectRate = 22050;
constexpr double kPi = 3.14159265358979323846;

stdfs::path OutputRoot;
std::map<std::string, uint32_t> Durations;  // archive name -> milliseconds

uint32_t NameHash(const std::string& s) {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

struct Noise {
  uint32_t state;
  double Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }
};

enum class Kind { Tone, Burst, Voice, Melody };

// Samples of one sound (mono, or stereo pairs for music).
std::vector<int16_t> Synthesize(const std::string& name, Kind kind, double seconds, bool stereo) {
  const uint32_t h = NameHash(name);
  const size_t frames = static_cast<size_t>(seconds * kEffectRate);
  std::vector<int16_t> out;
  out.reserve(frames * (stereo ? 2 : 1));
  Noise noise{h | 1u};
  const double base = 180.0 + (h % 600);
  static const double scale[] = {0, 2, 4, 5, 7, 9, 11, 12};
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kEffectRate;
    const double env = std::min(1.0, t * 50.0) * std::min(1.0, (seconds - t) * 20.0);
    double v = 0;
    switch (kind) {
      case Kind::Tone: v = std::sin(2 * kPi * base * t) * 0.5 + std::sin(4 * kPi * base * t) * 0.15; break;
      case Kind::Burst: v = noise.Next() * std::exp(-t * 6.0) * 0.8; break;
      case Kind::Voice: {
        // A spoken-like figure: a gliding pitch with a buzz of harmonics and syllable pulses.
        const double f = base * (1.0 + 0.3 * std::sin(2 * kPi * 1.5 * t));
        const double syllable = 0.6 + 0.4 * std::sin(2 * kPi * 4.0 * t);
        v = (std::sin(2 * kPi * f * t) * 0.5 + std::sin(6 * kPi * f * t) * 0.15) * syllable;
        break;
      }
      case Kind::Melody: {
        const size_t note = static_cast<size_t>(t * 4.0);
        const double n = scale[(h >> (note % 24)) % 8 ^ (note % 3)] + 12.0 * ((note / 8) % 2);
        const double f = 220.0 * std::pow(2.0, n / 12.0);
        const double local = t * 4.0 - static_cast<double>(note);
        v = std::sin(2 * kPi * f * t) * 0.35 * std::exp(-local * 2.0) + std::sin(2 * kPi * 110.0 * t) * 0.1;
        break;
      }
    }
    const auto sample = static_cast<int16_t>(zk::RoundHalfEven(std::clamp(v * env, -1.0, 1.0) * 20000.0));
    out.push_back(sample);
    if (stereo) out.push_back(static_cast<int16_t>(sample / 2 + static_cast<int16_t>(zk::RoundHalfEven(v * 6000.0))));
  }
  return out;
}

// The archive name "A\B\c.wav" becomes OUTPUT/A/B/c.wav.
void Emit(const std::string& name, Kind kind, double seconds, bool stereo = false) {
  if (name.empty() || Durations.count(name)) return;
  const std::vector<int16_t> samples = Synthesize(name, kind, seconds, stereo);
  const uint16_t channels = stereo ? 2 : 1;
  const std::vector<uint8_t> file = MakeWaveFile(kEffectRate, channels, 16, PcmBytes(samples));
  std::string rel = name;
  for (char& c : rel)
    if (c == '\\') c = '/';
  const stdfs::path path = OutputRoot / rel;
  stdfs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  const double bytesPerSecond = kEffectRate * channels * 2.0;
  Durations[name] = static_cast<uint32_t>(zk::RoundHalfEven(samples.size() * 2 / bytesPerSecond * 1000.0));
}

void Effect(const std::string& name, Kind kind, double seconds) { Emit("Effects\\" + name, kind, seconds); }

void UnitSounds() {
  for (int k = 0; k <= 10; ++k) Effect(zk::WeaponSpecialSoundFile(k), Kind::Tone, 0.6);
  Effect("Explosions\\Detection\\Detection.wav", Kind::Tone, 0.4);
  Effect("Nature\\ApemanYell.wav", Kind::Voice, 0.5);
  Effect("People\\Radio.wav", Kind::Burst, 0.25);
  for (int control = 1; control <= 5; ++control) Effect(zk::VehicleSelectSoundFile(control), Kind::Tone, 0.3);
  for (int weapon : {8, 10, 48, 49})
    for (bool vehicle : {true, false}) Effect(zk::WeaponSelectSoundFile(weapon, vehicle), Kind::Tone, 1.0);
  Effect("Buildings\\build.wav", Kind::Burst, 0.8);
  Effect("Buildings\\fire.wav", Kind::Burst, 1.5);
  Effect("Buildings\\select\\select12.wav", Kind::Tone, 0.3);
  for (int b = 1; b <= 100; ++b) {
    if (zk::defbuildings.buildings[b].name.empty()) continue;
    const std::string sound = zk::BuildingKindSoundName(b);
    Effect("Buildings\\select\\" + sound, Kind::Tone, 0.4);
    Effect("Buildings\\work\\" + sound, Kind::Burst, 1.0);
  }
  bool loop = false;
  for (int nation = 0; nation <= 3; ++nation) {
    for (int chassis = 1; chassis <= 100; ++chassis) {
      if (zk::defvehicles.chassis[chassis].soundName.empty()) continue;
      for (int engine = 1; engine <= 5; ++engine)
        if (!zk::defvehicles.engines[engine].soundName.empty())
          Effect(zk::VehicleEngineSoundFile(nation, chassis, engine, loop), Kind::Tone, 1.2);
    }
    for (int weapon = 1; weapon <= 200; ++weapon) Effect(zk::VehicleWeaponSoundFile(nation, weapon, loop), Kind::Burst, 0.35);
    for (int cls = 1; cls <= 21; ++cls)
      for (int variant : {0, 2}) Effect(zk::HumanWeaponSoundFile(nation, cls, variant, loop), Kind::Burst, 0.3);
  }
  for (int e = 1; e <= zk::explosionCount; ++e) {
    const std::string& sound = zk::defexplosions[e].sound;
    if (!sound.empty() && sound != "none") Effect("Explosions\\" + sound + ".wav", Kind::Burst, 0.9);
  }
  // Every explosion kind picks one of the bursts of its folder.
  std::set<std::string> groups;
  for (int kind = 1; kind <= zk::kExplosionKinds; ++kind) groups.insert(zk::ExplosionSoundGroup(kind));
  for (const std::string& group : groups)
    for (int n = 1; n <= 2; ++n)
      Effect("Explosions\\" + group + "\\" + group + std::to_string(n) + ".wav", Kind::Burst, 0.6 + 0.3 * n);
}

void Exclamations() {
  std::set<std::string> codes;
  for (int e = 1; e <= 60; ++e) {
    const zk::tdefexclamation& row = zk::defexclamations[e];
    if (row.name.empty()) continue;
    for (int g = 1; g <= std::max<int>(1, row.groupCount); ++g)
      for (int v = 1; v <= zk::voiceCount; ++v)
        codes.insert("EX_" + row.name + "-" + zk::defvoices[v].name + "-" + std::to_string(g));
  }
  // The options screen's speech sample.
  Emit("Dialogs\\Am\\Exclamations\\EX_CA-ARM-2.wav", Kind::Voice, 0.5);
  // Americans and Arabians speak with the voices below 11 from the "AM" folder, Russians with the
  // others from "RU"; people of no nation from "Nature".
  for (const std::string& code : codes) {
    const size_t dash = code.find('-');
    const std::string voice = code.substr(dash + 1, code.rfind('-') - dash - 1);
    bool russian = false;
    for (int v = 1; v <= zk::voiceCount; ++v)
      if (zk::defvoices[v].name == voice) russian = zk::defvoices[v].value >= 11;
    for (const char* folder : russian ? std::vector<const char*>{"RU\\Exclamations\\"}
                                      : std::vector<const char*>{"AM\\Exclamations\\", "Nature\\"})
      Emit(std::string("Dialogs\\") + folder + code + ".wav", Kind::Voice, 0.4);
  }
}

void Environment(const stdfs::path& rules) {
  std::ifstream in(rules / "data" / "env_sounds.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* map : {"Am05cont", "SampleWorld"}) {
    zk::TEnvSounds table;
    zk::ParseEnvironmentSounds(text, map, table);
    for (int k = 1; k <= 4; ++k)
      for (int i = 1; i <= table.kinds[static_cast<size_t>(k)].count; ++i)
        Effect("Environment\\" + table.kinds[static_cast<size_t>(k)].names[static_cast<size_t>(i)] + ".wav",
               k == zk::kEnvTree ? Kind::Voice : Kind::Burst, 0.6);
  }
}

void Music() {
  Emit("hudba\\Menu.wav", Kind::Melody, 8.0, true);
  // The sounds of the first two intro films, as long as the films.
  Emit("data4.WAV", Kind::Melody, 2.0, true);
  Emit("hudba\\ArPruD.wav", Kind::Melody, 2.0, true);
  // The sounds under the frame-film lists: ten films of a second, and one.
  Emit("intro\\denik1.wav", Kind::Melody, 10.0, true);
  Emit("intro\\reject1.wav", Kind::Melody, 1.0, true);
  // The demo menu's sound test.
  Emit("1.wav", Kind::Tone, 3.0);
  for (int i = 1; i <= zk::musicCount; ++i) Emit("hudba\\" + zk::defmusic[i].wav + ".wav", Kind::Melody, 8.0, true);
}

// The lines of a text file of the missions: UTF-16 with its byte-order mark, or 8-bit text; each
// line as UTF-16 units (only its length matters here).
std::vector<std::u16string> TextLines(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::u16string text;
  if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE)
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
  else
    for (char c : bytes) text += char16_t(uint8_t(c));
  std::vector<std::u16string> lines(1);
  for (char16_t c : text) {
    if (c == u'\n') lines.emplace_back();
    else if (c != u'\r') lines.back() += c;
  }
  return lines;
}

// The menus' and the game screen's own sounds, and the sample missions' dialogue lines: a file for
// every "$ D..." line of a mission's texts, named as the scripts' Say finds it (the nation, the
// mission's number and the line) and as long as the line takes to read, so that a script waits
// for the spoken line as long as it waited for the silent one.
void InterfaceAndDialogues(const stdfs::path& data1) {
  Effect("Interface\\bclick.wav", Kind::Tone, 0.08);
  Effect("Interface\\hint.wav", Kind::Tone, 0.3);
  const struct {
    const char* texts;
    const char* prefix;
  } kMissions[] = {{"Missions/SampleWorld/texts.txt", "Mp\\00\\00_"},
                   {"Campaigns/Am/Txt01.wri", "Am\\01\\01_"},
                   {"Campaigns/Am/Txt02.wri", "Am\\02\\02_"}};
  constexpr int kTicksPerSecond = 35, kSilentLineTicks = 2 * kTicksPerSecond;
  for (const auto& m : kMissions) {
    const std::vector<std::u16string> lines = TextLines(data1 / m.texts);
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      const std::u16string& key = lines[i];
      if (key.size() < 4 || key.compare(0, 3, u"$ D") != 0) continue;
      std::u16string spoken = lines[i + 1];
      while (!spoken.empty() && spoken.back() == u' ') spoken.pop_back();
      const size_t length = spoken.size() > 2 ? spoken.size() - 2 : 0;
      const int ticks = kSilentLineTicks + int(length / 2);
      std::string name;
      for (char16_t c : key.substr(3)) name += char(c);
      Emit(std::string("Dialogs\\") + m.prefix + name + ".wav", Kind::Voice, (ticks - 0.5) / kTicksPerSecond);
    }
  }
}

void Database() {
  std::vector<uint8_t> bytes;
  for (const auto& [name, ms] : Durations) zk::AppendSoundDbRecord(bytes, name, ms);
  std::ofstream(OutputRoot / "database.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace soundgen

int main(int argc, char** argv) {
  using namespace soundgen;
  if (argc != 3) {
    std::fprintf(stderr, "usage: zk_sound_art RULES-FOLDER OUTPUT-FOLDER\n");
    return 1;
  }
  OutputRoot = argv[2];
  try {
    zk::SetGameDataFolder(argv[1]);
    zk::LoadGameInit();
    UnitSounds();
    Exclamations();
    Environment(argv[1]);
    Music();
    InterfaceAndDialogues(argv[1]);
    Database();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::printf("zk_sound_art: %zu sounds written to %s\n", Durations.size(), argv[2]);
  return 0;
}
