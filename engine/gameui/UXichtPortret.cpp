/*
 * Assembles a face from one component of each kind, draws it and reads or writes it as a text
 * record. Components and colours are drawn at random by frequency and by how well their properties
 * suit the portrait's weights; each component's points then place the other kinds, and the layers
 * are painted in the type's draw order on a work picture that is halved for display.
 * GenerujPortret makes the still face and the boxes of its moving parts, which GenerateParts needs
 * to make the animation frames. Components, and the last colour choice, live in the face type that
 * portraits share, so colours are copied into the portrait's own slots.
 */
#include "engine/gameui/UXichtPortret.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cmath>

#include "engine/foundation/SRound.h"
#include "engine/foundation/URandom.h"
#include "engine/foundation/tsoubor.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/Layers.h"

namespace zk {

// v runs from 0 to 1. A positive weight favours high values, a negative one low values, and 0
// ignores the property: v = 0.25 gives 0.5 for w = 0.5 and about 0.87 for w = -0.5.
double PropertyFactor(double v, double w) {
  if (w == 0) return 1.0;
  if (w > 0) return std::pow(v, w);
  return std::pow(1.0 - v, -w);
}

namespace {

// The product of the property factors of the values for the weights (1..5).
double PropertyProductOf(const std::array<int32_t, kFaceProperties + 1>& values,
                         const std::array<int32_t, kFaceProperties + 1>& weights, TPropertyProduct& kept) {
  // Compared in one sweep (the arrays are short: a call of the library's compare costs more).
  const auto same = [](const std::array<int32_t, kFaceProperties>& a, const std::array<int32_t, kFaceProperties + 1>& b) {
    // Differences are gathered with OR, so d stays 0 only if all are equal. The kept arrays drop
    // the unused element 0, hence the shift by one.
    int32_t d = 0;
    for (size_t j = 0; j < a.size(); ++j) d |= a[j] ^ b[j + 1];
    return d == 0;
  };
  // The kept products hold for one set of values; when the values differ they are all dropped.
  if (!same(kept.values, values)) {
    kept.count = kept.next = 0;
    for (int j = 1; j <= kFaceProperties; ++j) kept.values[size_t(j - 1)] = values[size_t(j)];
  }
  for (int i = 0; i < kept.count; ++i)
    if (const TPropertyProduct::TKept& k = kept.kept[size_t(i)]; same(k.weights, weights)) return k.product;
  double w = 1.0;
  // Values and weights are percentages. One factor of 0, as from value 0 under a positive weight,
  // makes the whole product 0 and rules the candidate out.
  for (int j = 1; j <= kFaceProperties; ++j) w *= PropertyFactor(values[j] / 100.0, weights[j] / 100.0);
  TPropertyProduct::TKept& k = kept.kept[kept.next];
  for (int j = 1; j <= kFaceProperties; ++j) k.weights[size_t(j - 1)] = weights[size_t(j)];
  k.product = w;
  // The places are filled in a ring, so once all are taken the oldest product is overwritten.
  kept.next = uint8_t((kept.next + 1) % TPropertyProduct::kKept);
  if (kept.count < TPropertyProduct::kKept) ++kept.count;
  return w;
}

int32_t RoundInt(double v) { return RoundHalfEven(v); }
// Clamped before the narrowing; otherwise 256 would wrap round to 0.
uint8_t Channel(double v) { return uint8_t(std::clamp(RoundInt(v), 0, 255)); }

// Shade q (0..63) of the ramp of one colour entry, as r, g, b.
void RampShade(int32_t colour, int32_t contrast, int q, uint8_t& r, uint8_t& g, uint8_t& b) {
  uint8_t R, G, B;
  SplitColorRef(uint32_t(colour), R, G, B);
  // The lower half runs straight from black at q = 0 to the colour itself at 32: a channel of 128
  // gives 64 at q = 16.
  if (q <= 32) {
    r = Channel(R / 32.0 * q);
    g = Channel(G / 32.0 * q);
    b = Channel(B / 32.0 * q);
    return;
  }
  // L is the brightness from integer weights, each term cut off separately; H is the brightness
  // the top shade should reach. Grey 0x808080 has L = 38 + 75 + 14 + 1 = 128, and with contrast 85
  // H is 213.
  const int32_t L = (R * 306) / 1024 + (G * 601) / 1024 + (B * 117) / 1024 + 1;
  double H = contrast == 0 ? L + 1.0 : double(L) + contrast;
  if (H > 255) H = 255;
  if (H - L <= 0 || 255 - L <= 0) {
    // A colour already at full brightness has no room above it: the upper half stays the colour.
    r = R;
    g = G;
    b = B;
    return;
  }
  // S stretches the way to white so that 31 steps end at H: for that grey S is about 46.3, and q =
  // 63 gives 127 / 46.3 * 31 + 128 = 213. With H at 255, S is 31 and the ramp ends in white.
  const double S = 31.0 / (H - L) * (255 - L);
  const int l = q - 32;
  r = Channel((255 - R) / S * l + R);
  g = Channel((255 - G) / S * l + G);
  b = Channel((255 - B) / S * l + B);
}

// A letter of a component's name in lower case: the names are plain ASCII, lowered as the
// C locale lowers them, whatever locale a program sets.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Whether the name, in lower case, holds the filter (compared as it is).
bool NameContains(const std::string& name, const std::string& filter) {
  if (filter.size() > name.size()) return false;
  for (size_t i = 0; i + filter.size() <= name.size(); ++i) {
    size_t j = 0;
    while (j < filter.size() && LowerAscii(name[i + j]) == filter[j]) ++j;
    if (j == filter.size()) return true;
  }
  return false;
}

// The weighted walk over n candidates: r from 1..1 000 000 against round(weight x scale) of
// each (weightAt(i)); the last candidate ends the walk at the latest.
template <typename WeightAt>
int WalkScaled(size_t n, WeightAt weightAt, double total, int stream) {
  // Needs a total above 0 and at least one candidate. Weights 1 and 3 scale to 250 000 and 750
  // 000, so r up to 250 000 takes the first. Rounding can leave the sum a little short of a
  // million, which is why the last candidate catches the rest.
  const double scale = 1000000.0 / total;
  int32_t r = RandomStream(stream, 1000000) + 1;
  for (size_t i = 0; i < n; ++i) {
    r -= RoundInt(weightAt(i) * scale);
    if (r <= 0) return int(i);
  }
  return int(n) - 1;
}

}  // namespace

uint32_t ColourShade(int32_t colour, int32_t contrast, int b) {
  uint8_t r, g, bl;
  RampShade(colour, contrast, std::clamp(b, 0, 63), r, g, bl);
  return PackColorRef(r, g, bl);
}

// The type may be null here, for a portrait that LoadFromText is about to fill; the choosing
// methods need it set.
TXichtPortret::TXichtPortret(TXichtTyp* faceType) : type(faceType) {
  baseColour.colour = 0x808080;
  baseColour.contrast = 85;
  weight.fill(50);
}

// The copy shares the type and the components, which it does not own. Weights, load counts and
// generated pictures are not taken over, so the copy has to load and generate for itself.
std::unique_ptr<TXichtPortret> TXichtPortret::Clone() const {
  auto c = std::make_unique<TXichtPortret>(type);
  c->comp = comp;
  c->posX = posX;
  c->posY = posY;
  c->slot = slot;
  c->spreadX = spreadX;
  c->spreadY = spreadY;
  c->offsetX = offsetX;
  c->offsetY = offsetY;
  c->baseColour = baseColour;
  c->name = name;
  c->voice = voice;
  c->remap = remap;
  c->UpdateName();
  return c;
}

// For 1 to 3 the chosen property counts fully and the other two get 0, which makes their factor 1:
// they are ignored, not avoided. Any other n leaves all weights at 50.
void TXichtPortret::SetMoodChoice(int n) {
  weight.fill(50);
  if (n >= 1 && n <= 3) {
    weight[1] = weight[2] = weight[3] = 0;
    weight[n] = 100;
  }
}

void TXichtPortret::ResetWeights() { weight.fill(50); }

void TXichtPortret::ChooseByFrequency(int kind) {
  TXichtKompKontejner& c = type->Kind(kind);
  int64_t S = 0;
  // Animation frames are left out of the sum and of the walk below, so a phase picture is not
  // picked here as a component of its own.
  int32_t m = 0;
  for (auto& k : c.comps)
    if (!k->animationFrame) {
      S += k->frequency;
      ++m;
    }
  if (S > 0) {
    // With frequencies 10 and 30, r from 1 to 10 takes the first and 11 to 40 the second. The sum
    // is kept in 64 bits and capped, as the random call takes 32.
    int64_t r = int64_t(RandomStream13(int32_t(std::min<int64_t>(S, INT32_MAX)))) + 1;
    TXichtKomp* last = nullptr;
    for (auto& k : c.comps) {
      if (k->animationFrame) continue;
      last = k.get();
      r -= k->frequency;
      if (r <= 0) {
        comp[kind] = k.get();
        return;
      }
    }
    comp[kind] = last;
    return;
  }
  // The number is asked for even when the kind has no components; the choice is then null.
  const int32_t i = RandomStream13(m);
  comp[kind] = c.comps.empty() ? nullptr : c.comps[size_t(std::min<int32_t>(i, c.Count() - 1))].get();
}

namespace {

// The list of the candidates of one choice, emptied for it: a face makes a few dozen choices, and
// the lists keep their room from one to the next.
template <typename T>
std::vector<T*>& Candidates() {
  // There is one list per type and thread, so a result must be used up before the next call for
  // the same type empties it.
  thread_local std::vector<T*> list;
  list.clear();
  return list;
}

// The non-frame components of a kind that pass `keep`, each weighed by its property factors and
// its frequency; the sum of the weights.
template <typename Keep>
double WeighComponents(TXichtKompKontejner& c, const std::array<int32_t, kFaceProperties + 1>& weight, Keep keep,
                       std::vector<TXichtKomp*>& candidates) {
  double T = 0;
  // The alternatives lie apart in memory and the walk waits on each one: ask for what is read of
  // them (what stands before their kind: the inputs and the kept products) a few alternatives ahead.
  constexpr size_t kAhead = 4;
  constexpr size_t kRead = offsetof(TXichtKomp, kind);
  const size_t n = c.comps.size();
  const auto ask = [&](size_t i) {
    const char* a = reinterpret_cast<const char*>(c.comps[i].get());
    for (size_t line = 0; line < kRead; line += 64) __builtin_prefetch(a + line);
  };
  for (size_t i = 0; i < kAhead && i < n; ++i) ask(i);
  for (size_t i = 0; i < n; ++i) {
    // Each cache line of 64 bytes is asked for separately. Fields read by the weighing must stay
    // ahead of kind in TXichtKomp to be covered.
    if (i + kAhead < n) ask(i + kAhead);
    TXichtKomp* k = c.comps[i].get();
    if (k->animationFrame || !keep(*k)) continue;
    // The weight is also left on the component, which all portraits of the type share; the next
    // weighing overwrites it, so it must be used or copied before then.
    k->weight = PropertyProductOf(k->vl, weight, k->product) * k->frequency;
    T += k->weight;
    candidates.push_back(k);
  }
  return T;
}

}  // namespace

namespace {

// The weighing of a kind or a colour kind for the weights, kept with the last few: the faces of
// an army are weighed with a few sets of weights (one a nation), so that a face mostly picks from
// a list weighed before instead of weighing every alternative again. weigh fills a new one.
constexpr size_t kKeptWeighings = 4;
// The weights are the only key: a change to a component's or colour entry's values or frequency
// after the first weighing is not noticed here. The returned reference points into the list and
// holds until the next new weighing is added to it.
template <typename W, typename Weigh>
const W& KeptWeighing(std::vector<W>& kept, const std::array<int32_t, kFaceProperties + 1>& weights, Weigh weigh) {
  for (const W& w : kept)
    if (w.weights == weights) return w;
  // The entry added first goes, even if it was used a moment ago.
  if (kept.size() >= kKeptWeighings) kept.erase(kept.begin());
  W& w = kept.emplace_back();
  w.weights = weights;
  weigh(w);
  return w;
}

}  // namespace

// Turns the kept weighings on or off. Both ways walk the same weights with stream 13, so the same
// random number gives the same choice.
bool FaceWeighingsKept = true;

void TXichtPortret::ChooseByProperties(int kind) {
  TXichtKompKontejner& c = type->Kind(kind);
  const auto weighAll = [&](std::vector<TXichtKomp*>& candidates) {
    return WeighComponents(c, weight, [](const TXichtKomp&) { return true; }, candidates);
  };
  if (FaceWeighingsKept) {
    const TXichtKompKontejner::TWeighed& w = KeptWeighing(c.weighed, weight, [&](TXichtKompKontejner::TWeighed& into) {
      into.total = weighAll(into.comps);
      // Copied out because a weighing for other weights would overwrite the values on the
      // components.
      for (const TXichtKomp* k : into.comps) into.weight.push_back(k->weight);
    });
    // Written as a negation so that a sum that is not a number also falls back to the frequencies.
    if (!(w.total > 0)) {
      ChooseByFrequency(kind);
      return;
    }
    comp[kind] = w.comps[size_t(WalkScaled(w.comps.size(), [&w](size_t i) { return w.weight[i]; }, w.total, 13))];
    return;
  }
  std::vector<TXichtKomp*>& candidates = Candidates<TXichtKomp>();
  const double T = weighAll(candidates);
  if (!(T > 0)) {
    ChooseByFrequency(kind);
    return;
  }
  comp[kind] = candidates[size_t(WalkScaled(candidates.size(), [&](size_t i) { return candidates[i]->weight; }, T, 13))];
}

// Uses stream 21, so a successful filtered choice does not shift the numbers of stream 13; the
// fallback to frequencies does draw from 13. The result is not kept, since the kept weighings are
// found by weights alone and know no filter.
void TXichtPortret::ChooseByFilter(int kind, const std::string& filter) {
  std::vector<TXichtKomp*>& candidates = Candidates<TXichtKomp>();
  const double T = filter.empty() ? 0.0
                                  : WeighComponents(type->Kind(kind), weight,
                                                    [&](const TXichtKomp& k) { return NameContains(k.name, filter); },
                                                    candidates);
  if (!(T > 0)) {
    ChooseByFrequency(kind);
    return;
  }
  comp[kind] = candidates[size_t(WalkScaled(candidates.size(), [&](size_t i) { return candidates[i]->weight; }, T, 21))];
}

// The choice is stored in the type as a number from 1, not in the portrait. Without any frequency
// the previous choice stays.
void TXichtPortret::ChooseColourByFrequency(int c) {
  TDruhBarvy& kind = type->colours[size_t(c)];
  int64_t S = 0;
  for (auto& e : kind.entries) S += e.frequency;
  if (S <= 0) return;
  int64_t r = int64_t(RandomStream13(int32_t(std::min<int64_t>(S, INT32_MAX)))) + 1;
  for (size_t i = 0; i < kind.entries.size(); ++i) {
    r -= kind.entries[i].frequency;
    if (r <= 0) {
      kind.chosen = int32_t(i + 1);
      return;
    }
  }
  kind.chosen = int32_t(kind.entries.size());
}

namespace {

// The entry of a colour kind picked by its entries' weights (weightAt(i) of entry i) and their sum.
template <typename WeightAt>
void PickColourEntry(TDruhBarvy& kind, WeightAt weightAt, double T) {
  if (!(T > 0)) {
    // An empty colour kind still takes its number, so that the later choices stay in step.
    const int32_t i = RandomStream13(int32_t(kind.entries.size()));
    if (!kind.entries.empty()) kind.chosen = i + 1;
    return;
  }
  // The walk counts from 0, chosen from 1.
  kind.chosen = WalkScaled(kind.entries.size(), weightAt, T, 13) + 1;
}

}  // namespace

void TXichtPortret::ChooseColourByProperties(int c) {
  TDruhBarvy& kind = type->colours[size_t(c)];
  if (FaceWeighingsKept) {
    const TDruhBarvy::TWeighed& w = KeptWeighing(kind.weighed, weight, [&](TDruhBarvy::TWeighed& into) {
      for (auto& e : kind.entries) {
        into.weight.push_back(PropertyProductOf(e.vl, weight, e.product) * e.frequency);
        into.total += into.weight.back();
      }
    });
    PickColourEntry(kind, [&w](size_t i) { return w.weight[i]; }, w.total);
    return;
  }
  double T = 0;
  for (auto& e : kind.entries) {
    e.weight = PropertyProductOf(e.vl, weight, e.product) * e.frequency;
    T += e.weight;
  }
  PickColourEntry(kind, [&kind](size_t i) { return kind.entries[i].weight; }, T);
}

void TXichtPortret::PickComponents() {
  for (int k = 1; k <= kFaceKinds; ++k) ChooseByFrequency(k);
}

// Kinds are drawn in rising order from one random stream, so another order would give other faces
// from the same starting state.
void TXichtPortret::PickComponentsByProperties() {
  for (int k = 1; k <= kFaceKinds; ++k) ChooseByProperties(k);
}

void TXichtPortret::SetComponentByName(int kind, const std::string& componentName) {
  if (kind < 1 || kind > kFaceKinds) return;
  // The position found counts from 1; for an unknown name the present component stays.
  const int i = FindKompByName(type->Kind(kind), componentName);
  if (i > 0) comp[kind] = type->Kind(kind).comps[size_t(i - 1)].get();
}

void TXichtPortret::SetComponent12ByName(const std::string& filter) { ChooseByFilter(12, filter); }

namespace {
// Gives null for a choice outside 1..size, and the callers then leave the slot's colour alone.
const TColourEntry* ChosenEntry(const TDruhBarvy& kind) {
  if (kind.chosen < 1 || kind.chosen > int32_t(kind.entries.size())) return nullptr;
  return &kind.entries[size_t(kind.chosen - 1)];
}
}  // namespace

void TXichtPortret::ResolveColours() {
  for (int k = 1; k <= kFaceKinds; ++k)
    for (int n = 1; n <= 4; ++n) {
      const int c = type->Kind(k).colourKind[n];
      // Colour kind 0 stands for the type's default colour and 10 for the portrait's base colour.
      // The latter is applied to kind 12 only; in other kinds such a slot keeps what it had.
      if (c == 0) {
        slot[k][n] = type->defaultColour;
      } else if (c == 10) {
        if (k == 12) slot[k][n] = baseColour;
      } else if (const TColourEntry* e = ChosenEntry(type->colours[size_t(c)])) {
        slot[k][n] = *e;
      }
    }
}

// Differs from ResolveColours in colour kind 10, which is looked up among the chosen entries like
// the rest, without using baseColour.
void TXichtPortret::ApplyChosenColours() {
  for (int k = 1; k <= kFaceKinds; ++k)
    for (int n = 1; n <= 4; ++n) {
      const int c = type->Kind(k).colourKind[n];
      if (c == 0) {
        slot[k][n] = type->defaultColour;
      } else if (const TColourEntry* e = ChosenEntry(type->colours[size_t(c)])) {
        slot[k][n] = *e;
      }
    }
}

// Choosing and copying belong together: the choice sits in the shared type, and another portrait's
// choice would replace it.
void TXichtPortret::ChooseColours() {
  for (int c = 1; c <= kColourKinds; ++c) ChooseColourByProperties(c);
  ResolveColours();
}

// Kinds marked in colourFixed are not drawn anew and take the entry that is at present chosen in
// the type.
void TXichtPortret::RandomiseMissing() {
  for (int c = 1; c <= kColourKinds; ++c)
    if (!colourFixed[size_t(c)]) ChooseColourByFrequency(c);
  ApplyChosenColours();
}

// Set in two places: baseColour serves a later ResolveColours, and the slot serves a face whose
// colours are already in place, such as a gallery clone. The contrast is left alone.
void TXichtPortret::SetBaseColour(int32_t colour) {
  baseColour.colour = colour;
  slot[12][4].colour = colour;
}

void TXichtPortret::SetHairColour(int32_t colour, int32_t contrast, int n) {
  if (n < 1 || n > 4) return;
  slot[10][n].colour = colour;
  slot[10][n].contrast = contrast;
}

// ---- pictures of the chosen components ----------------------------------------------------------

void TXichtPortret::LoadComponent(int kind) {
  // The count belongs to the kind, not to the component. Whoever changes comp[kind] while it is
  // loaded must release first, or the pictures of the new component are released in place of the
  // old ones.
  if (!comp[kind]) return;
  comp[kind]->LoadPictures();
  ++loadedMain[kind];
}

void TXichtPortret::ReleaseComponent(int kind) {
  if (!comp[kind]) return;
  comp[kind]->ReleasePictures();
  if (loadedMain[kind]) --loadedMain[kind];
}

void TXichtPortret::LoadAllComponents() {
  for (int k = 1; k <= kFaceKinds; ++k) LoadComponent(k);
}

void TXichtPortret::LoadSubComponents(int kind) {
  if (!comp[kind]) return;
  for (int p = 1; p <= kFaceKindInfo[kind].phases; ++p)
    if (comp[kind]->phases[size_t(p)]) comp[kind]->phases[size_t(p)]->LoadPictures();
  // One count stands for all phases of the kind together, as ReleaseSubComponents gives them back
  // together.
  ++loadedSubs[kind];
}

void TXichtPortret::ReleaseSubComponents(int kind) {
  if (!comp[kind]) return;
  for (int p = 1; p <= kFaceKindInfo[kind].phases; ++p)
    if (comp[kind]->phases[size_t(p)]) comp[kind]->phases[size_t(p)]->ReleasePictures();
  if (loadedSubs[kind]) --loadedSubs[kind];
}

void TXichtPortret::LoadAllSubComponents() {
  for (int k = 1; k <= kFaceKinds; ++k) LoadSubComponents(k);
}

void TXichtPortret::ReleaseAll() {
  // Each round lowers a count by one. The releases return early for a null component, so a kind
  // with a count above 0 must still have its component, or the loop would not end.
  for (int k = 1; k <= kFaceKinds; ++k) {
    while (loadedSubs[k]) ReleaseSubComponents(k);
    while (loadedMain[k]) ReleaseComponent(k);
  }
}

// ---- placing and drawing ------------------------------------------------------------------------

void TXichtPortret::ComputeOffsets() {
  // A kind's place is the parent's place plus the parent's point plus its own offset: parent at
  // (10, 20), point (30, 5) and offset (2, 0) give (42, 25). Kinds are visited in rising order, so
  // a parent needs a lower number than the kinds it places; otherwise its own place is not known
  // yet.
  posX.fill(0);
  posY.fill(0);
  for (int i = 1; i <= kFaceKinds; ++i) {
    TXichtKomp* k = comp[i];
    if (!k) XichtPlainError("AktKomp Empty");
    const TXichtKompKontejner& c = type->Kind(i);
    for (size_t j = 0; j < k->points.size() && j < c.pointKinds.size(); ++j) {
      const int a = c.pointKinds[j];
      posX[a] = k->points[j].X() + posX[i] + offsetX[a];
      posY[a] = k->points[j].Y() + posY[i] + offsetY[a];
    }
  }
  UpdateName();
}

// Gives the target corner dx, dy, the visible size w, h, and the rows sa and columns sb to skip in
// the source. Returns false when nothing is left to draw; w and h may then be zero or negative.
bool TXichtPortret::PlaceSub(int kind, int n, const TXichtSubKomp& x, int& dx, int& dy, int& w, int& h,
                             int& sa, int& sb) {
  dx = posX[kind] + x.refX;
  dy = posY[kind] + x.refY;
  const TXichtKompKontejner& c = type->Kind(kind);
  // Layers 1 and 2 of such a kind form a pair moved apart in opposite directions. With spreadX 3
  // and 2 from the master's point, layer 1 goes 5 to the left and layer 2 goes 5 to the right.
  if (c.withSpread && (n == 1 || n == 2)) {
    const int m = c.masterKind;
    const int p = (m >= 1 && m <= kFaceKinds) ? type->Kind(m).pointOfKind[kind] : 0;
    if (p == 0) XichtPlainError("TXichtPortret.PripravParametry: index=0");
    int32_t px = 0, py = 0;
    if (comp[m] && size_t(p) <= comp[m]->points.size()) {
      px = comp[m]->points[size_t(p - 1)].SpreadX();
      py = comp[m]->points[size_t(p - 1)].SpreadY();
    }
    const int mx = -(spreadX[kind] + px), my = -(spreadY[kind] + py);
    dx += n == 1 ? mx : -mx;
    dy += n == 1 ? my : -my;
  }
  w = x.width;
  h = x.height;
  sa = sb = 0;
  if (clipOn) {
    // The clip is held inside the work picture, so the pixel loops can index rows without tests of
    // their own.
    clip.left = std::clamp(clip.left, 0, kWorkWidth);
    clip.right = std::clamp(clip.right, 0, kWorkWidth);
    clip.top = std::clamp(clip.top, 0, kWorkHeight);
    clip.bottom = std::clamp(clip.bottom, 0, kWorkHeight);
    // A layer at dx = 6 with width 20 and clip.left = 10 skips 4 source columns and is drawn at 10
    // with width 16.
    if (dx < clip.left) { sb = clip.left - dx; w -= sb; dx = clip.left; }
    if (dy < clip.top) { sa = clip.top - dy; h -= sa; dy = clip.top; }
    if (dx + w > clip.right) w = clip.right - dx;
    if (dy + h > clip.bottom) h = clip.bottom - dy;
  } else {
    if (dx < 0) { w += dx; sb = -dx; dx = 0; }
    if (dy < 0) { h += dy; sa = -dy; dy = 0; }
    if (dx + w > kWorkWidth) w = kWorkWidth - dx;
    if (dy + h > kWorkHeight) h = kWorkHeight - dy;
  }
  return w >= 1 && h >= 1;
}

void TXichtPortret::BuildRamps(int kind, std::array<uint16_t, 256>& ramps) const {
  for (int n = 1; n <= 4; ++n) {
    const TSlotColour& e = slot[kind][n];
    for (int q = 0; q < 64; ++q) {
      uint8_t r, g, b;
      RampShade(e.colour, e.contrast, q, r, g, b);
      // A pixel value holds both slot and shade: 70 is shade 6 of slot 2. Value 0 is skipped when
      // drawing, so the first entry is not used.
      ramps[size_t(64 * (n - 1) + q)] = RGBToDisplayColor(r, g, b);
    }
  }
}

void TXichtPortret::DrawEntry(const TDrawOrderEntry& e) {
  const int k = e.kind;
  TXichtKomp* C = (k >= 1 && k <= kFaceKinds) ? comp[k] : nullptr;
  TXichtSubKomp* X = (C && e.sub >= 1 && e.sub <= 4) ? C->sub[size_t(e.sub)].get() : nullptr;
  // A mask layer that is absent or not loaded opens the whole mask, so that layers shown inside it
  // are not lost with it.
  if (!C || C->loadCount == 0 || !X || !X->Loaded()) {
    if (e.letter == 'M') std::fill(mask.begin(), mask.end(), uint8_t(255));
    return;
  }
  int x, y, w, h, sa, sb;
  const bool visible = PlaceSub(k, e.sub, *X, x, y, w, h, sa, sb);
  if (X->bits == 16) {
    if (!visible) return;
    // Pure green of the display's format marks transparent pixels. Pictures of this depth pay no
    // heed to the mask or the slot colours.
    const uint16_t key = IsDisplay565 ? 0x07E0 : 0x03E0;
    for (int j = 0; j < h; ++j) {
      uint16_t* out = work->Row(y + j) + x;
      for (int i = 0; i < w; ++i) {
        const uint16_t p = X->Pixel16(sb + i, sa + j);
        if (p != key) out[i] = p;
      }
    }
    return;
  }
  const TXichtKompKontejner& c = type->Kind(k);
  if (e.letter == 'M') {
    // Set and cleared before the visibility test, so a mask layer clipped away entirely still
    // replaces the previous mask.
    maskInverted = c.invertMask;
    std::fill(mask.begin(), mask.end(), uint8_t(0));
    if (!visible) return;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i)
        mask[size_t(y + j) * kWorkWidth + size_t(x + i)] = X->pixels[size_t(sa + j) * X->width + size_t(sb + i)];
    return;
  }
  // 0: everywhere, 1: only inside the mask, 2: only outside it.
  int where = 0;
  if (e.letter == 'O' || (e.letter == 'C' && X->crop)) where = maskInverted ? 2 : 1;
  const bool shadow = e.sub == c.shadow;
  if (!visible) return;
  std::array<uint16_t, 256> ramps;
  BuildRamps(k, ramps);
  for (int j = 0; j < h; ++j) {
    uint16_t* out = work->Row(y + j) + x;
    const uint8_t* in = X->pixels.data() + size_t(sa + j) * X->width + size_t(sb);
    const uint8_t* m = mask.data() + size_t(y + j) * kWorkWidth + size_t(x);
    for (int i = 0; i < w; ++i) {
      const uint8_t v = in[i];
      if (v == 0) continue;
      if (where == 1 && m[i] == 0) continue;
      if (where == 2 && m[i] != 0) continue;
      // A shadow layer darkens the pixels already painted instead of covering them, so it must
      // come after what it falls on in the draw order.
      out[i] = shadow ? (IsDisplay565 ? DarkenPixel565(out[i], ramps[v]) : DarkenPixel555(out[i], ramps[v]))
                      : ramps[v];
    }
  }
}

void TXichtPortret::PripravPortret(bool withClip) {
  // The picture is not wiped between calls: what the draw order does not cover stays from the pass
  // before. With withClip the caller must have set clip.
  if (!work) work = std::make_unique<TFacePicture>(kWorkWidth, kWorkHeight);
  // The mask is made with the first picture: a face that is never drawn does not hold one.
  if (mask.empty()) mask.assign(size_t(kWorkWidth) * kWorkHeight, 0);
  clipOn = withClip;
  for (const TDrawOrderEntry& e : type->drawOrder) DrawEntry(e);
}

namespace {

void GrowBox(TFaceRect& box, int x, int y, int w, int h) {
  box.left = std::min(box.left, x);
  box.top = std::min(box.top, y);
  box.right = std::max(box.right, x + w);
  box.bottom = std::max(box.bottom, y + h);
}

// Rounds towards minus infinity for negative numbers too: 3 gives 2 and -3 gives -4. CeilEven
// mirrors it, 3 giving 4.
int FloorEven(int v) { return v >= 0 ? v & ~1 : -((-v + 1) & ~1); }
int CeilEven(int v) { return -FloorEven(-v); }

void RoundBoxOut(TFaceRect& box) {
  if (box.left > box.right || box.top > box.bottom) {
    box = TFaceRect{};  // nothing of the kinds is drawn: no frame
    return;
  }
  // Even edges, widened outwards, let the box halve exactly and lie on the same 2 x 2 blocks as
  // the halved portrait.
  box.left = FloorEven(box.left);
  box.top = FloorEven(box.top);
  box.right = CeilEven(box.right);
  box.bottom = CeilEven(box.bottom);
}

}  // namespace

void TXichtPortret::ComputePartBoxes() {
  saved = comp;
  auto grow = [&](TFaceRect& box, int kind) {
    TXichtKomp* k = comp[kind];
    if (!k) return;
    for (int n = 1; n <= 4; ++n) {
      const TXichtSubKomp* s = k->sub[size_t(n)].get();
      if (s && s->width > 0 && s->height > 0)
        GrowBox(box, posX[kind] + s->refX, posY[kind] + s->refY, s->width, s->height);
    }
  };
  // An inside-out box, so that the first GrowBox sets all four edges; RoundBoxOut knows by it that
  // nothing was added.
  const TFaceRect start{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
  upperBox = start;
  lowerBox = start;
  // Every pairing of the phases of kinds 9 and 5 is tried, since all frames share one box. The
  // places are computed anew each time because a phase brings its own points.
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 4; ++j) {
      comp[9] = saved[9] ? saved[9]->Phase(i) : nullptr;
      comp[5] = saved[5] ? saved[5]->Phase(j) : nullptr;
      ComputeOffsets();
      grow(upperBox, 5);
      grow(upperBox, 9);
    }
  comp = saved;
  RoundBoxOut(upperBox);
  for (int i = 0; i <= 4; ++i) {
    comp[7] = saved[7] ? saved[7]->Phase(i) : nullptr;
    // Kinds 3 and 4 change only in the last step, which uses their phase 3; GenerujSpodek makes
    // the same choice.
    comp[3] = saved[3] ? (i == 4 ? saved[3]->Phase(3) : saved[3]) : nullptr;
    comp[4] = saved[4] ? (i == 4 ? saved[4]->Phase(3) : saved[4]) : nullptr;
    ComputeOffsets();
    for (int kind : {11, 4, 3, 7}) grow(lowerBox, kind);
  }
  comp = saved;
  RoundBoxOut(lowerBox);
  // The lower box may not start above row 100. A box from 90 to 140 becomes 100 to 140; one ending
  // at 96 has nothing left and is emptied, and GenerateParts then makes no lower frames.
  if (lowerBox.right > lowerBox.left && lowerBox.top < 100) lowerBox.top = 100;
  if (lowerBox.top >= lowerBox.bottom) lowerBox = TFaceRect{};
}

// Gives nullptr when there is no work picture or the clamped box is under two pixels either way;
// Paste takes such a frame as nothing to draw.
std::unique_ptr<TFacePicture> TXichtPortret::ReduceBox(const TFaceRect& box) const {
  TFaceRect b = box;
  b.left = std::clamp(b.left, 0, kWorkWidth);
  b.right = std::clamp(b.right, 0, kWorkWidth);
  b.top = std::clamp(b.top, 0, kWorkHeight);
  b.bottom = std::clamp(b.bottom, 0, kWorkHeight);
  if (b.right - b.left < 2 || b.bottom - b.top < 2 || !work) return nullptr;
  auto pic = std::make_unique<TFacePicture>((b.right - b.left) / 2, (b.bottom - b.top) / 2);
  DownscaleRect16(2, b, ViewOf(*work), ViewOf(*pic));
  return pic;
}

void TXichtPortret::GenerujPortret() {
  ComputePartBoxes();
  portrait.reset();
  // The old frames belong to the components as they were, so they go together with the old
  // picture.
  for (auto& row : upper)
    for (auto& f : row) f = TFaceFrame{};
  for (auto& f : lower) f = TFaceFrame{};
  eyebrowPhase = eyePhase = mouthFrame = 0;
  partsMade = false;
  // ComputePartBoxes leaves the places of the last phase it tried, so they are computed again for
  // the restored components.
  ComputeOffsets();
  PripravPortret(false);
  portrait = std::make_unique<TFacePicture>(kWorkWidth / 2, kWorkHeight / 2);
  DownscalePictureBox16(2, ViewOf(*work), ViewOf(*portrait));
  // The table is indexed by the whole 16-bit pixel and is applied after halving, on a quarter of
  // the pixels.
  if (remap && GreyColorTable)
    for (uint16_t& p : portrait->pixels) p = GreyColorTable[p];
  work.reset();
}

// Relies on saved and lowerBox, and leaves comp on phase i; GenerateParts puts the components back
// after the last frame.
void TXichtPortret::GenerujSpodek(int i) {
  clip = lowerBox;
  comp[7] = saved[7] ? saved[7]->Phase(i) : nullptr;
  comp[11] = saved[11] ? saved[11]->Phase(i) : nullptr;
  comp[3] = saved[3] ? (i == 4 ? saved[3]->Phase(3) : saved[3]) : nullptr;
  comp[4] = saved[4] ? (i == 4 ? saved[4]->Phase(3) : saved[4]) : nullptr;
  ComputeOffsets();
  PripravPortret(true);
  lower[size_t(i)].picture = ReduceBox(lowerBox);
  // Frame places are in the halved scale, so they fit straight onto the finished portrait.
  lower[size_t(i)].x = lowerBox.left / 2;
  lower[size_t(i)].y = lowerBox.top / 2;
}

// i is the phase of kind 9 and j that of kind 5. Each pairing has its own frame, because both
// kinds lie in the same box and one picture must show the two.
void TXichtPortret::GenerujVrsek(int i, int j) {
  clip = upperBox;
  comp[9] = saved[9] ? saved[9]->Phase(i) : nullptr;
  comp[5] = saved[5] ? saved[5]->Phase(j) : nullptr;
  ComputeOffsets();
  PripravPortret(true);
  TFaceFrame& f = upper[size_t(i)][size_t(j)];
  f.picture = ReduceBox(upperBox);
  f.x = upperBox.left / 2;
  f.y = upperBox.top / 2;
}

// GenerujPortret must have run for the present components, as it makes the two boxes. Up to 5
// lower and 15 upper frames are made; an empty box skips its group.
void TXichtPortret::GenerateParts() {
  saved = comp;
  try {
    if (lowerBox.right > lowerBox.left)
      for (int i = 0; i <= 4; ++i) GenerujSpodek(i);
    if (upperBox.right > upperBox.left)
      for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 4; ++j) GenerujVrsek(i, j);
  } catch (...) {
    // A damaged phase leaves the portrait's own components as they were.
    comp = saved;
    throw;
  }
  comp = saved;
  partsMade = true;
}

namespace {
void Paste(const TFacePicture* pic, int x0, int y0, const TPixelView& target) {
  // Pixels outside the target are skipped one by one, so a frame may overlap any edge. The copy is
  // opaque: a frame replaces the whole rectangle under it.
  if (!pic || !target.pixels) return;
  for (int y = 0; y < pic->height; ++y) {
    const int ty = y0 + y;
    if (ty < 0 || ty >= target.height) continue;
    for (int x = 0; x < pic->width; ++x) {
      const int tx = x0 + x;
      if (tx >= 0 && tx < target.width) target.Row(ty)[tx] = pic->Row(y)[x];
    }
  }
}
}  // namespace

void TXichtPortret::DrawPortrait(const TPixelView& target) const { Paste(portrait.get(), 0, 0, target); }

void TXichtPortret::DrawAnimOverlay(int n, const TPixelView& target) {
  if (n < 0 || n > 4) return;
  // The number is remembered even when that frame has no picture.
  mouthFrame = n;
  Paste(lower[size_t(n)].picture.get(), lower[size_t(n)].x, lower[size_t(n)].y, target);
}

void TXichtPortret::DrawAnimColumn(int j, const TPixelView& target) {
  if (j < 0 || j > 4) return;
  eyePhase = j;
  // The frame is taken with the eyebrow phase last shown, so changing the eyes does not reset the
  // brows; DrawAnimRow does the same the other way round.
  const TFaceFrame& f = upper[size_t(eyebrowPhase)][size_t(j)];
  Paste(f.picture.get(), f.x, f.y, target);
}

void TXichtPortret::DrawAnimRow(int i, const TPixelView& target) {
  if (i < 0 || i > 2) return;
  eyebrowPhase = i;
  const TFaceFrame& f = upper[size_t(i)][size_t(eyePhase)];
  Paste(f.picture.get(), f.x, f.y, target);
}

uint32_t TXichtPortret::OffsetAt(int b) const { return ColourShade(slot[10][1].colour, slot[10][1].contrast, b); }
uint32_t TXichtPortret::OffsetAtAlt(int b) const { return ColourShade(slot[3][1].colour, slot[3][1].contrast, b); }

// With druh 2, sig "ab" in kind 10 and sig "c" in kind 11 the text is "2 abc"; without kind 10 it
// is "0 c". It must be called again after a change to either kind.
void TXichtPortret::UpdateName() {
  appearance.clear();
  if (comp[10]) appearance = std::to_string(comp[10]->druh) + " " + comp[10]->sig;
  else appearance = "0 ";
  if (comp[11]) appearance += comp[11]->sig;
}

// ---- the record -------------------------------------------------------------------------------

void TXichtPortret::SaveToText(tsoubor& f) const {
  WriteDataLine(f, "PORTRET");
  WriteDataIndent(f, 2);
  WriteDataWord(f, "PAK");
  WriteDataLine(f, type ? type->name : std::string());
  // Voice and name are written only when set. LoadFromText takes VOICE only at this place, between
  // PAK and PORT_COMPONENTS, so the order matters.
  if (voice != 0) {
    WriteDataWord(f, "VOICE");
    WriteDataInt(f, voice);
    WriteDataLn(f);
  }
  WriteDataLine(f, "PORT_COMPONENTS");
  WriteDataIndent(f, 2);
  if (!name.empty()) {
    WriteDataWord(f, "NAZEV");
    WriteDataLine(f, name);
  }
  for (int k = 1; k <= kFaceKinds; ++k) {
    WriteDataWord(f, "TYP");
    WriteDataLine(f, kFaceKindInfo[k].keyword);
    WriteDataIndent(f, 2);
    WriteDataWord(f, "COMP");
    WriteDataLine(f, comp[k] ? comp[k]->name : std::string());
    WriteDataWord(f, "BARVY");
    // Four pairs of colour and contrast, always all of them: ReadTypBlock reads exactly eight
    // numbers after BARVY.
    for (int n = 1; n <= 4; ++n) {
      WriteDataHex(f, slot[k][n].colour, 6);
      WriteDataInt(f, slot[k][n].contrast);
    }
    WriteDataLn(f);
    WriteDataWord(f, "POSUN");
    WriteDataInt(f, offsetX[k]);
    WriteDataInt(f, offsetY[k]);
    WriteDataLn(f);
    WriteDataWord(f, "ROZESUN");
    WriteDataInt(f, spreadX[k]);
    WriteDataInt(f, spreadY[k]);
    WriteDataLn(f);
    WriteDataUnindent(f, 2);
    WriteDataLine(f, "END_OF_TYP");
  }
  WriteDataUnindent(f, 2);
  WriteDataLine(f, "END_OF_PORT_COMPONENTS");
  WriteDataUnindent(f, 2);
  WriteDataLine(f, "END_OF_PORTRET");
}

void TXichtPortret::ReadTypBlock(tsoubor& f) {
  const int kind = FaceKindByKeyword(ReadDataWord(f));
  // A block of an unknown kind is read over up to its END_OF_TYP, so the rest of the record can
  // still be loaded. The end-word test reports a file that stops inside the block.
  if (kind < 0) {
    for (;;) {
      const std::string w = ReadDataWord(f);
      if (w == "END_OF_TYP") return;
      if (IsEndWord(w)) XichtError("XichtPortret: END_OF_TYP expected instead of ");
    }
  }
  for (;;) {
    const std::string w = ReadDataWord(f);
    if (w == "END_OF_TYP") return;
    if (w == "COMP") {
      const std::string n = ReadDataWord(f);
      const int i = FindKompByName(type->Kind(kind), n);
      // A component the type does not have is replaced by a random one, which draws from stream
      // 13; such a record can thus look different at each load.
      if (i > 0) comp[kind] = type->Kind(kind).comps[size_t(i - 1)].get();
      else ChooseByFrequency(kind);
    } else if (w == "BARVY") {
      for (int n = 1; n <= 4; ++n) {
        slot[kind][n].colour = ReadDataHex(f);
        slot[kind][n].contrast = ReadDataInt(f);
      }
    } else if (w == "POSUN") {
      offsetX[kind] = ReadDataInt(f);
      offsetY[kind] = ReadDataInt(f);
    } else if (w == "ROZESUN") {
      spreadX[kind] = ReadDataInt(f);
      spreadY[kind] = ReadDataInt(f);
    } else {
      XichtError("XichtPortret: END_OF_TYP expected instead of " + (IsEndWord(w) ? std::string() : w));
    }
  }
}

// expectPortret is false when the caller has read the word PORTRET itself, as TXichtGallery::Load
// does.
void TXichtPortret::LoadFromText(tsoubor& f, bool expectPortret) {
  if (expectPortret && ReadDataWord(f) != "PORTRET") XichtError("XichtPortret: PORTRET expected, expect a crash !");
  if (ReadDataWord(f) != "PAK") XichtError("XichtPortret: PAK expected, expect a crash ;) ");
  type = GetFaceType(ReadDataWord(f));
  comp.fill(nullptr);
  // Without a type no component can be looked up. The rest of the record stays unread, and the
  // caller has to test type before using the portrait.
  if (!type) return;
  std::string w = ReadDataWord(f);
  if (w == "VOICE") {
    // Held to 0..255 before the narrowing to a byte, so 300 becomes 255 and not 44.
    voice = uint8_t(std::clamp(ReadDataInt(f), 0, 255));
    w = ReadDataWord(f);
  }
  if (w != "PORT_COMPONENTS") XichtError("XichtPortret: PORT_COMPONENTS expected instead of " + (IsEndWord(w) ? std::string() : w));
  for (;;) {
    w = ReadDataWord(f);
    if (w == "END_OF_PORT_COMPONENTS") break;
    if (w == "NAZEV") name = ReadDataWord(f);
    else if (w == "TYP") ReadTypBlock(f);
    else XichtError("XichtPortret: END_OF_PORT_COMPONENTS expected instead of " + (IsEndWord(w) ? std::string() : w));
  }
  // Kinds without a block in the record get their first component, since ComputeOffsets reports an
  // error for an empty kind. Each kind of the type must therefore hold at least one.
  for (int k = 1; k <= kFaceKinds; ++k)
    if (!comp[k]) comp[k] = type->Kind(k).comps.front().get();
  if (ReadDataWord(f) != "END_OF_PORTRET") XichtError("XichtPortret: END_OF_PORTRET expected, expect a crash !");
  UpdateName();
}

}  // namespace zk
