// One generated face: a component per kind and a colour per colour kind chosen by weighted draws
// from the face streams (13 and 21, which serve nothing else), placed by snap points, drawn in the
// type's draw order into a 160 x 200 work picture with colour ramps, masks and shadows, and reduced
// to the 80 x 100 portrait; talking faces add 5 mouth frames and 15 eye and eyebrow frames.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/gameui/UFacePictures.h"
#include "engine/gameui/UXichtTyp.h"

namespace zk {

struct tsoubor;

double PropertyFactor(double v, double w);
// A choice by properties picks from the alternatives as weighed before for the same weights (a
// face type keeps the last few weighings of each kind, while its alternatives' values and
// frequencies stay as read); cleared, each face weighs them anew (the reference the kept ones are
// compared with).
extern bool FaceWeighingsKept;
// One shade b (0..63) of the ramp of a colour 0x00BBGGRR with contrast k, as 0x00BBGGRR.
uint32_t ColourShade(int32_t colour, int32_t contrast, int b);

struct TFaceFrame {
  std::unique_ptr<TFacePicture> picture;
  int32_t x = 0, y = 0;
};

// The colour a sub-picture is drawn in: what its ramp takes of a colour entry (made from one).
struct TSlotColour {
  int32_t colour = 0;
  int32_t contrast = 0;
  TSlotColour() = default;
  TSlotColour(const TColourEntry& e) : colour(e.colour), contrast(e.contrast) {}
};

struct TXichtPortret {
  TXichtTyp* type = nullptr;
  std::array<TXichtKomp*, kFaceKinds + 1> comp{};
  std::array<int32_t, kFaceKinds + 1> posX{}, posY{};
  std::array<std::array<TSlotColour, 5>, kFaceKinds + 1> slot{};  // [kind][sub-picture 1..4]
  TColourEntry baseColour;
  std::string name;
  uint8_t voice = 0;
  std::array<int32_t, kFaceKinds + 1> spreadX{}, spreadY{}, offsetX{}, offsetY{};
  TFaceRect clip;
  bool clipOn = false;
  std::unique_ptr<TFacePicture> portrait;  // 80 x 100
  // The components are chosen and loaded but the picture is drawn only when first shown
  // (DrawnUnitPortrait): a script that makes a thousand people at once does not draw a thousand
  // faces in one tick.
  bool pictureDue = false;
  std::array<std::array<TFaceFrame, 5>, 3> upper;  // [eyebrow phase][eye phase]
  int eyebrowPhase = 0, eyePhase = 0;
  std::array<TFaceFrame, 5> lower;
  int mouthFrame = 0;
  bool partsMade = false;  // GenerateParts ran since the last GenerujPortret
  TFaceRect upperBox, lowerBox;
  std::array<TXichtKomp*, kFaceKinds + 1> saved{};
  bool remap = false;
  std::unique_ptr<TFacePicture> work;  // 160 x 200
  std::vector<uint8_t> mask;  // made with the first picture (PripravPortret)
  bool maskInverted = false;
  std::string appearance;
  std::array<bool, kColourKinds + 1> colourFixed{};
  std::array<int32_t, kFaceProperties + 1> weight{};

  explicit TXichtPortret(TXichtTyp* faceType);
  std::unique_ptr<TXichtPortret> Clone() const;

  void SetMoodChoice(int n);
  void ResetWeights();
  void PickComponents();
  void PickComponentsByProperties();
  void SetComponentByName(int kind, const std::string& componentName);
  void SetComponent12ByName(const std::string& filter);
  void ChooseColours();
  void RandomiseMissing();
  void SetBaseColour(int32_t colour);
  void SetHairColour(int32_t colour, int32_t contrast, int n);
  void ResolveColours();
  void ApplyChosenColours();

  // The single choices (public for the records and the tests).
  void ChooseByFrequency(int kind);
  void ChooseByProperties(int kind);
  void ChooseByFilter(int kind, const std::string& filter);
  void ChooseColourByFrequency(int c);
  void ChooseColourByProperties(int c);

  void LoadAllComponents();
  void LoadComponent(int kind);
  void ReleaseComponent(int kind);
  void LoadSubComponents(int kind);
  void ReleaseSubComponents(int kind);
  void LoadAllSubComponents();
  void ReleaseAll();  // every picture this portrait loaded through the two loaders above

  void ComputeOffsets();
  void PripravPortret(bool withClip);
  void GenerujPortret();
  void GenerateParts();
  void ComputePartBoxes();
  // The four colour ramps of the kind's sub-pictures (64 display colours each), as its pixels index them.
  void BuildRamps(int kind, std::array<uint16_t, 256>& ramps) const;

  void DrawPortrait(const TPixelView& target) const;
  void DrawAnimOverlay(int n, const TPixelView& target);
  void DrawAnimColumn(int j, const TPixelView& target);
  void DrawAnimRow(int i, const TPixelView& target);

  uint32_t OffsetAt(int b) const;     // hair colour shade b
  uint32_t OffsetAtAlt(int b) const;  // face colour shade b
  void UpdateName();

  // The record of the face as text.
  void SaveToText(tsoubor& f) const;
  void LoadFromText(tsoubor& f, bool expectPortret);

 private:
  void DrawEntry(const TDrawOrderEntry& e);
  bool PlaceSub(int kind, int n, const TXichtSubKomp& x, int& dx, int& dy, int& w, int& h, int& sa, int& sb);
  void GenerujSpodek(int i);
  void GenerujVrsek(int i, int j);
  std::unique_ptr<TFacePicture> ReduceBox(const TFaceRect& box) const;
  void ReadTypBlock(tsoubor& f);
  std::array<uint8_t, kFaceKinds + 1> loadedMain{}, loadedSubs{};
};

}  // namespace zk
