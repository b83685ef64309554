// Sprite sets as folders of PNG pictures, for the developer tools: a folder holds "sprites.txt"
// (the set type, name, each picture's file, hot spot and further extra values, aliases), the
// pictures as PNG, optionally "palette.p16", and for exact copies one "NNNN.data.png" per picture
// with the packed values themselves (red and green: the value, blue: the depth or opacity byte,
// alpha: present).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/PngFiles.h"
#include "engine/graphics/SpriteStreams.h"

namespace zk {

// A whole set in memory: the set file, its alias entries (empty: none) and its palette (565,
// empty for the types without one).
struct TSpriteSetBundle {
  TSpriteSetFile set;
  std::vector<int16_t> aliases;
  std::vector<uint16_t> palette;
};

// Sets of these types draw through a colour table and come with a ".p16" palette.
bool SpriteTypeHasPalette(char type);
// The set type of a file name's extension (".gma" A, ".gme" E, ".gms" S, ".gmx" and ".gmq" X,
// ".gmz" Z, ".gmt" T); 0 when none.
char SpriteTypeOfFileName(const std::string& fileName);

// Writes a set file and its companions ("base.fst" when there are aliases, "base.p16" when there
// is a palette) under the given set path, each whole through a temporary file beside it.
bool WriteSpriteSetBundle(const std::string& setPath, const TSpriteSetBundle& bundle, std::string& why);
bool ReadSpriteSetBundle(const std::string& setPath, TSpriteSetBundle& bundle, std::string& why);

// Folder <-> set.
bool DumpSpriteSetToFolder(const TSpriteSetBundle& bundle, const std::string& folder, std::string& why);
// type: the set type the output's extension gives (0: none, then sprites.txt's "set" line gives it);
// a "set" line naming another type is an error. A ".data.png" or ".depth.png" beside a picture
// that cannot be read is an error naming it.
bool EncodeSpriteSetFromFolder(const std::string& folder, char type, TSpriteSetBundle& bundle, std::string& why);

// A picture in plain form from an RGBA picture (straight alpha): the colours are matched to, or
// added to, `palette` for the palette types (E keeps 32 colours per opacity step in its index);
// `depth` gives the relative depth of Z pixels in its red channel (none: 0).
bool SpritePixelsFromRgba(char type, const TRgbaImage& image, const TRgbaImage* depth, std::vector<uint16_t>& palette,
                          bool paletteFixed, TSpritePixels& pixels, std::string& why);
// The picture as people see it (colours from the palette for the palette types).
TRgbaImage SpritePixelsToRgba(char type, const TSpritePixels& pixels, const std::vector<uint16_t>& palette);

}  // namespace zk
