/*
 * Turns sprite-set files into pictures and sends each draw request to the blitter that fits the
 * picture's type letter, the display's 16-bit format and the layer's kind. A set reads its alias
 * table first, then the pictures, because the aliases decide which pictures keep pixel data of
 * their own. At draw time GetPic resolves a number to a picture, whose draw method wraps the
 * picture, layer and clip in small blit records and hands them on. IsDisplay565 is read both while
 * loading and while drawing, so the display format must be settled before a set is loaded. The Z
 * variant flag and the check state are global to all sets.
 */
#include "engine/graphics/U_pic2.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "engine/graphics/Colors.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/SpriteStreams.h"
#include "engine/graphics/U_pic_c.h"

namespace zk {

// Read by draw_picz for Z pictures with depth 0 or more on a non-floating layer. It stays in force
// until set again or until DrawFloatZPic clears it.
uint8_t ZDrawVariant = 0;
void SetZDrawVariant(uint8_t flag) { ZDrawVariant = flag; }

namespace upic2 {

// `reported` holds the texts already seen, which is what limits a repeated error to one report.
struct TChecks {
  bool on = false;
  std::function<void(const std::string&)> reporter;
  std::set<std::string> reported;
};
TChecks& Checks() {
  static TChecks c;
  return c;
}
// An internal error of a checked operation; always false, for `return upic2::Fail(...)`.
bool Fail(const std::string& text, int line) {
  // The line number is part of the text, so the same words raised at two places count as two
  // errors. A text is recorded even when there is no reporter.
  TChecks& c = Checks();
  const std::string message = text + " (U_pic2, line " + std::to_string(line) + ")";
  if (c.reported.insert(message).second && c.reporter) c.reporter(message);
  return false;
}
std::string TypeText(char type) { return type ? std::string(1, type) : std::string(); }
// The checks of draw_pic before anything is drawn: true when the picture may be drawn.
bool CheckedDraw(const TPic& p, const TLayer* layer) {
  // The null test must come first, as the next test reads the layer. Types T and Z are refused
  // further down because draw_pic has no blitter for them.
  if (!layer) return Fail("TPic.draw_pic: dest_layer=nil!", __LINE__);
  if (layer->floating) return Fail("TPic.draw_pic: dest_layer is float!", __LINE__);
  if (!p.loaded || p.width == 0 || p.height == 0 || p.data.empty()) return false;  // empty: nothing to draw
  if (p.type != 'A' && p.type != 'E' && p.type != 'S' && p.type != 'X')
    return Fail("TPic.draw_pic: unknow typ=" + TypeText(p.type), __LINE__);
  return true;
}
bool CheckedDrawZ(const TPic& p, const TLayer* layer) {
  if (!layer) return Fail("TPic.draw_picz: dest_layer=nil!", __LINE__);
  // Stricter than draw_picz alone: type X is also refused on a layer without depth, though its
  // blitter uses none.
  if (!layer->HasDepth()) return Fail("TPic.draw_picz: dest_layer no zbuffer", __LINE__);
  if (!p.loaded || p.width == 0 || p.height == 0 || p.data.empty()) return false;
  if (layer->floating && p.type != 'S' && p.type != 'Z')
    return Fail("TPic.draw_picz:  float mode, unknow typ=" + TypeText(p.type), __LINE__);
  if (!layer->floating && p.type != 'A' && p.type != 'S' && p.type != 'Z' && p.type != 'X')
    return Fail("TPic.draw_picz: no float, unknow typ=" + TypeText(p.type), __LINE__);
  return true;
}

TBlitClip LayerClip(const TLayer* layer) {
  // Right and Bottom are exclusive, so Left 10 and Right 110 give a width of 100. Edges and sizes
  // are cut to 16 bits and must fit them.
  const TRect& c = layer->clip;
  return TBlitClip{int16_t(c.Left), int16_t(c.Top), int16_t(c.Right - c.Left), int16_t(c.Bottom - c.Top)};
}
TBlitTarget Target(const TLayer* layer) { return TBlitTarget{layer->pixels, layer->pitch, layer->depthOffset}; }
TBlitPicture Picture(const TPic& p, int32_t x, int32_t y) {
  // The row table is passed on only when it has two values per row: where the row starts in the
  // stream and how many transparent pixels are still pending there. Otherwise the blitter gets
  // null and reads the stream on from row to row.
  const uint32_t* rows = p.rowStarts.size() == 2 * size_t(p.height) ? p.rowStarts.data() : nullptr;
  // The record borrows pointers into the picture's vectors, so it must not outlive the picture or
  // a change to them.
  return TBlitPicture{p.data.data(), x, y, p.width, p.height, p.hotX, p.hotY, p.data.size(), rows};
}
TBlitWrap Wrap(const TLayer* layer) {
  return TBlitWrap{layer->originX, layer->originY, layer->width, layer->height};
}
// A picture that can be drawn: loaded, and with pixel data when it has pixels.
bool Drawable(const TPic& p, const TLayer* layer) {
  return p.loaded && layer != nullptr && layer->pixels != nullptr && p.width != 0 && p.height != 0 && !p.data.empty();
}
// The sign of a depth chooses a drawing variant and the size is the depth itself: -5 means depth 5
// in the variant for negative depths.
int32_t DepthArg(int32_t depth) { return depth < 0 ? -depth : depth; }

}  // namespace upic2

void SetPictureChecks(bool on, std::function<void(const std::string&)> reporter) {
  upic2::TChecks& c = upic2::Checks();
  c.on = on;
  c.reporter = std::move(reporter);
  // Forgetting the earlier texts lets each error be reported once more under the new setting.
  c.reported.clear();
}
bool PictureChecksOn() { return upic2::Checks().on; }

TRect TPic::GetRect(int32_t x, int32_t y) const {
  // The hot spot is an offset added to the position: x 100 with hotX -16 and width 32 covers
  // columns 84 up to but not including 116.
  const int32_t l = x + hotX, t = y + hotY;
  return TRect{l, t, l + width, t + height};
}

void TPic::draw_pic(TLayer* layer, int32_t x, int32_t y, const uint16_t* table) const {
  if (upic2::Checks().on && !upic2::CheckedDraw(*this, layer)) return;
  // Repeated after the checks because those run only when switched on; without this test an empty
  // picture or missing layer would reach a blitter.
  if (!upic2::Drawable(*this, layer)) return;
  const auto pic = upic2::Picture(*this, x, y);
  const auto dst = upic2::Target(layer);
  const auto clip = upic2::LayerClip(layer);
  switch (type) {
    case 'A': (IsDisplay565 ? blit_a_565 : blit_a_555)(pic, dst, clip); break;
    case 'E':
      // E and X streams hold colour indices, so without a table there is nothing to look up and
      // nothing is drawn. A and S need no table.
      if (table) (IsDisplay565 ? blit_e_565 : blit_e_555)(pic, dst, table, clip);
      break;
    case 'S': (IsDisplay565 ? blit_s_565 : blit_s_555)(pic, dst, clip); break;
    case 'X':
      if (table) blit_x(pic, dst, table, clip);
      break;
    default: break;
  }
}

void TPic::draw_picz(TLayer* layer, int32_t x, int32_t y, const uint16_t* table, int32_t depth) const {
  if (upic2::Checks().on && !upic2::CheckedDrawZ(*this, layer)) return;
  if (!upic2::Drawable(*this, layer)) return;
  const auto pic = upic2::Picture(*this, x, y);
  const auto dst = upic2::Target(layer);
  const auto clip = upic2::LayerClip(layer);
  const uint16_t d = uint16_t(upic2::DepthArg(depth));
  // Handled before the depth-buffer test, since X pixels are written without reading or changing
  // depth.
  if (type == 'X' && !layer->floating) {
    if (table) blit_x(pic, dst, table, clip);
    return;
  }
  // The depth blitters find a depth word at a fixed byte offset from its pixel, so a layer without
  // that buffer must stop here.
  if (!layer->HasDepth()) return;
  if (layer->floating) {
    if (type == 'S') blit_sz_float(pic, dst, clip, d, upic2::Wrap(layer));
    if (type == 'Z' && table) blit_z_float(pic, dst, table, clip, d, upic2::Wrap(layer));
    return;
  }
  switch (type) {
    case 'A':
      // The flat form tests the low byte of one depth for the whole picture. The other form lowers
      // its threshold by one per row going down, stopping at 0.
      if (depth < 0)
        (IsDisplay565 ? blit_az_flat_565 : blit_az_flat_555)(pic, dst, clip, d);
      else
        (IsDisplay565 ? blit_az_565 : blit_az_555)(pic, dst, clip, d);
      break;
    case 'S': (IsDisplay565 ? blit_sz_565 : blit_sz_555)(pic, dst, clip, d); break;
    case 'Z':
      if (!table) break;
      // A negative depth paints pixels that pass the test but leaves the depth buffer as it was.
      // The other two forms store the new depth; the water form also tints failing pixels whose
      // depth word has either of its top two bits set.
      if (depth < 0)
        blit_z_test(pic, dst, table, clip, d);
      else if (ZDrawVariant)
        blit_z_water(pic, dst, table, clip, d);
      else
        blit_z(pic, dst, table, clip, d);
      break;
    default: break;
  }
}

void TPic::draw_piczup(TLayer* layer, int32_t x, int32_t y, const uint16_t* table, int32_t depth, int32_t second,
                       int32_t mode) const {
  if (!upic2::Drawable(*this, layer) || type != 'Z' || !table || !layer->HasDepth() || layer->floating) return;
  const auto pic = upic2::Picture(*this, x, y);
  const auto dst = upic2::Target(layer);
  const auto clip = upic2::LayerClip(layer);
  // Both values are used without a sign rule, and the blitters add them in 16 bits, wrapping on
  // overflow.
  const uint16_t d = uint16_t(depth), s = uint16_t(second);
  // The modes thin out the pixels by layer position. Mode 1 skips even columns on odd rows,
  // keeping three in four; mode 2 keeps a checkerboard; mode 3 keeps even columns on even rows,
  // one in four. Other modes draw nothing.
  if (mode == 1) blit_z_dither1(pic, dst, table, clip, d, s);
  if (mode == 2) blit_z_dither2(pic, dst, table, clip, d, s);
  if (mode == 3) blit_z_dither3(pic, dst, table, clip, d, s);
}

void TPic::draw_picz_v(TLayer* layer, int32_t x, int32_t y, const uint16_t* table, int32_t depth, int32_t& drawn,
                       int32_t& hidden) const {
  // Cleared here because the counting blitter leaves both untouched when the picture lies outside
  // the clip. `drawn` also counts the water-tinted pixels.
  drawn = 0;
  hidden = 0;
  if (!upic2::Drawable(*this, layer) || type != 'Z' || !table || !layer->HasDepth() || layer->floating) return;
  blit_z_count(upic2::Picture(*this, x, y), upic2::Target(layer), table, upic2::LayerClip(layer), uint16_t(depth),
               drawn, hidden);
}

void TPic::draw_pichalf(TLayer* layer, int32_t x, int32_t y, const uint16_t* table) const {
  if (!upic2::Drawable(*this, layer) || type != 'X' || !table) return;
  (IsDisplay565 ? blit_x_half_565 : blit_x_half_555)(upic2::Picture(*this, x, y), upic2::Target(layer), table,
                                                     upic2::LayerClip(layer));
}

void DrawFloatZPic(const TPic* pic, TLayer* layer, int32_t x, int32_t y, const uint16_t* table, int32_t depth) {
  // Cleared before the tests, so the flag is reset even when nothing gets drawn.
  ZDrawVariant = 0;
  if (!pic || !upic2::Drawable(*pic, layer) || !table || !layer->HasDepth()) return;
  // Only Z streams can be decoded by the Z blitter; other pictures draw nothing here.
  if (pic->type != 'Z') return;
  blit_z_float(upic2::Picture(*pic, x, y), upic2::Target(layer), table, upic2::LayerClip(layer),
               uint16_t(upic2::DepthArg(depth)), upic2::Wrap(layer));
}

// Copies the clipped background into the owner's scratch buffer, then writes it back rearranged:
// each stream token is an index into that copy. Reading from the layer directly would pick up
// pixels already displaced by this same call.
void draw_tr(const TPic* pic, TLayer* layer, int32_t x, int32_t y) {
  if (!pic || !upic2::Drawable(*pic, layer) || pic->type != 'T' || !pic->owner) return;
  std::vector<uint16_t>& scratch = pic->owner->scratch;
  const TRect r = pic->GetRect(x, y);
  const TRect& c = layer->clip;
  const int32_t l = std::max(r.Left, c.Left), t = std::max(r.Top, c.Top);
  const int32_t rt = std::min(r.Right, c.Right), b = std::min(r.Bottom, c.Bottom);
  if (l >= rt || t >= b) return;
  const int32_t iw = rt - l, ih = b - t;
  // The constructor sizes the buffer for the set's largest width and height; this test keeps the
  // copy inside it whatever its size.
  if (int64_t(iw) * ih > int64_t(scratch.size())) return;
  for (int32_t row = 0; row < ih; ++row) std::memcpy(&scratch[size_t(row) * iw], layer->Row(t + row) + l, size_t(iw) * 2);
  const uint8_t* d = pic->data.data();
  for (int32_t cy = t; cy < b; ++cy) {
    const int32_t pr = cy - r.Top;
    uint32_t offset;
    // Row offsets count from the start of the data, table included, unlike those of Z pictures,
    // which count from the table's end. The memcpy avoids an unaligned read.
    std::memcpy(&offset, d + 4 * pr, 4);
    const uint8_t* tok = d + offset;
    uint16_t* out = layer->Row(cy);
    // Decoding starts at the picture's left edge even when that is clipped, because tokens can
    // only be read in sequence; columns before `l` are consumed but not written.
    int32_t col = r.Left, skip = 0;
    while (col < rt) {
      if (skip > 0) {
        const int32_t m = std::min(skip, rt - col);
        col += m;
        skip -= m;
        continue;
      }
      const uint16_t token = uint16_t(tok[0] | (tok[1] << 8));
      tok += 2;
      // A high byte of 0xFF marks a run to leave alone, its length in the low byte: 0xFF05 passes
      // over 5 pixels. Indices therefore stay below 0xFF00.
      if ((token >> 8) == 0xFF) {
        skip = token & 0xFF;
        continue;
      }
      if (col >= l && token < scratch.size()) out[col] = scratch[token];
      ++col;
    }
  }
}

// ---- the set ----

TPSlog::TPSlog() : TObjLog("TPicSet", 0) {}
void TPSlog::Describe(const void* object) {
  LogWrite(LogPrMem, Name() + ": " + static_cast<const TPicSet*>(object)->name);
}
TPSlog& PicSetLog() {
  // Never deleted, so sets destroyed while the program exits can still unregister.
  static TPSlog* log = new TPSlog;
  return *log;
}

TPicSet::TPicSet(const std::string& setName, const std::string& aliasName) {
  // Picture 0 is an unloaded placeholder. GetPic hands it out for numbers out of range, and the
  // draw methods then draw nothing.
  pictures_.push_back(std::make_unique<TPic>());
  pictures_[0]->owner = this;
  creationName = setName.substr(0, 60);
  // The result is ignored: a set whose alias file is missing loads without aliases.
  if (!aliasName.empty()) load_fstfile(aliasName);
  load_picfile(setName);
  if (loaded && type == 'T') {
    // The largest width and height may come from different pictures: 40x10 and 20x30 give a buffer
    // of 40x30, 1200 pixels.
    size_t mw = 0, mh = 0;
    for (int32_t n = 1; n <= Count(); ++n) {
      const TPic* p = GetPic(uint32_t(n));
      mw = std::max<size_t>(mw, p->width);
      mh = std::max<size_t>(mh, p->height);
    }
    if (mw * mh != 0) scratch.assign(mw * mh, 0);
  }
  // Registered even when loading failed, which matches the destructor's unconditional Unregister.
  PicSetLog().Register(this);
}

TPicSet::~TPicSet() { PicSetLog().Unregister(this); }

int64_t TPicSet::MemorySize() const {
  int64_t total = int64_t(sizeof(TPicSet)) + int64_t(aliases.size() * sizeof(int16_t)) +
                  int64_t(scratch.size() * sizeof(uint16_t));
  for (const auto& p : pictures_)
    if (p) total += int64_t(sizeof(TPic)) + int64_t(p->data.size() + p->extra.size() + p->rowStarts.size() * 4);
  return total;
}

bool TPicSet::load_fstfile(const std::string& file) {
  auto bytes = GrLoadFile(file);
  // False means a missing file only. A damaged table returns true, with `error` set, the aliases
  // emptied and hasAliases left alone.
  if (!bytes) return false;
  std::string why;
  if (!ParseAliasTable(bytes->data(), bytes->size(), aliases, why)) {
    error = "alias table \"" + file + "\" is damaged: " + why;
    GraphicsLog(16, error);
    aliases.clear();
    return true;
  }
  hasAliases = true;
  return true;
}

bool TPicSet::load_picfile(const std::string& file) {
  auto bytes = GrLoadFile(file);
  if (!bytes) return false;
  // The file is parsed and its aliases are tested before the picture list changes, so a failed
  // load leaves the earlier pictures in place.
  TSpriteSetFile parsed;
  std::string why;
  if (!ParseSpriteSetFile(bytes->data(), bytes->size(), parsed, why)) {
    error = "sprite set \"" + file + "\" is damaged: " + why;
    GraphicsLog(16, error);
    return false;
  }
  const int32_t count = int32_t(parsed.pictures.size());
  if (hasAliases) {
    for (size_t i = 0; i < aliases.size() && int32_t(i) < count; ++i) {
      // Entries are picture numbers from 1, with 0 for no alias. The target must have entry 0
      // itself: with entries 0, 1, 2 the third names picture 2, which is an alias, and the load
      // fails. This also rules out self-references and lets GetPic follow a single step.
      const int16_t e = aliases[i];
      // an alias must name a picture of the set that keeps its own data
      if (e < 0 || e > count || (e != 0 && size_t(e - 1) < aliases.size() && aliases[size_t(e - 1)] != 0)) {
        error = "alias table of \"" + file + "\" is damaged: entry " + std::to_string(i + 1) + " names picture " +
                std::to_string(e);
        GraphicsLog(16, error);
        return false;
      }
    }
  }
  fileName = file.substr(0, 60);
  dotFlag = parsed.dotFlag;
  gFlag = parsed.gFlag;
  type = parsed.type;
  if (type == 'Z' && !dotFlag)
    GraphicsLog(13, "*** WARNING *** File \"" + file + "\" contains OLD ZBUFFER");
  // Keeps the placeholder and frees pictures of an earlier load, so pointers obtained from GetPic
  // before a reload become invalid.
  pictures_.resize(1);
  for (int32_t i = 1; i <= count; ++i) {
    TSpriteRecord& rec = parsed.pictures[size_t(i - 1)];
    auto pic = std::make_unique<TPic>();
    pic->owner = this;
    pic->type = type;
    pic->width = rec.width;
    pic->height = rec.height;
    if (rec.extra.size() >= 2) {
      pic->hotX = rec.extra[0];
      pic->hotY = rec.extra[1];
    }
    const int16_t alias = hasAliases && size_t(i - 1) < aliases.size() ? aliases[size_t(i - 1)] : 0;
    // An aliased picture keeps its size and hot spot but gets no pixels or extra data; GetPic
    // returns the target in its place.
    if (alias != 0) {
      pic->alias = alias;
    } else {
      for (int16_t v : rec.extra) {
        // Stored low byte first, the order NextExtra reads: -2 becomes FE FF.
        pic->extra.push_back(uint8_t(v));
        pic->extra.push_back(uint8_t(uint16_t(v) >> 8));
      }
      pic->data = std::move(rec.data);
      pic->dataSize = int32_t(pic->data.size());
      // Converting once here lets the A blitters use the colour words as they stand.
      if (type == 'A' && !IsDisplay565) {
        // the colour words behind the pixel codes become 555
        for (size_t k = 0; k + 2 < pic->data.size() + 0; ++k) {
          // Codes below 0x80 are transparent runs of one byte; the others are followed by a
          // two-byte colour.
          if (pic->data[k] < 0x80) continue;
          // The lowest green bit is dropped and red and green move down one place: 0xFFFF becomes
          // 0x7FFF.
          const uint16_t c = Color565To555(uint16_t(pic->data[k + 1] | (pic->data[k + 2] << 8)));
          pic->data[k + 1] = uint8_t(c);
          pic->data[k + 2] = uint8_t(c >> 8);
          // With the loop's own step this passes the whole record. Otherwise a colour byte of 0x80
          // or more would be taken for a code.
          k += 2;
        }
      }
    }
    if (type == 'A' && !pic->data.empty())
      pic->rowStarts = ARowStarts(pic->data.data(), pic->data.size(), pic->width, pic->height);
    pic->loaded = true;
    pictures_.push_back(std::move(pic));
  }
  loaded = true;
  name = file;
  error.clear();
  return true;
}

TPic* TPicSet::GetPic(uint32_t n) {
  // The number is unsigned, so a negative argument arrives as a huge one and ends up here too.
  if (n >= pictures_.size()) {
    if (upic2::Checks().on) upic2::Fail("TPicSet.GetPic in " + name + " index>count!", __LINE__);
    return pictures_[0].get();
  }
  TPic* p = pictures_[n].get();
  if (p->alias != 0 && size_t(p->alias) < pictures_.size()) return pictures_[size_t(p->alias)].get();
  return p;
}

void TPicSet::DrawPic(TLayer* layer, int32_t x, int32_t y, uint32_t n, const uint16_t* table) {
  // GetPic does not return null, so its result is used without a test here and in the calls below.
  GetPic(n)->draw_pic(layer, x, y, table);
}
void TPicSet::DrawPicZ(TLayer* layer, int32_t x, int32_t y, uint32_t n, const uint16_t* table, int32_t depth) {
  GetPic(n)->draw_picz(layer, x, y, table, depth);
}
void TPicSet::DrawPicMode(TLayer* layer, int32_t x, int32_t y, uint32_t n, const uint16_t* table, int32_t depth,
                          int32_t second, int32_t mode) {
  GetPic(n)->draw_piczup(layer, x, y, table, depth, second, mode);
}
void TPicSet::DrawPicZV(TLayer* layer, int32_t x, int32_t y, uint32_t n, const uint16_t* table, int32_t depth,
                        int32_t& drawn, int32_t& hidden) {
  GetPic(n)->draw_picz_v(layer, x, y, table, depth, drawn, hidden);
}

// ---- palettes and extra data ----

uint16_t Color565To555(uint16_t colour) { return uint16_t((colour & 0x1F) | ((colour & 0xFFC0) >> 1)); }

TPalette16 LoadPicPalette16(const std::string& file) {
  auto bytes = GrLoadFile(file);
  if (!bytes) return {};
  TPalette16 pal(kPaletteEntries, 0);
  // At most 512 colours of two bytes are taken. A shorter file leaves the remaining entries 0, and
  // an odd last byte is ignored.
  const size_t n = std::min<size_t>(bytes->size(), 1024) / 2;
  for (size_t i = 0; i < n; ++i) pal[i] = uint16_t((*bytes)[2 * i] | ((*bytes)[2 * i + 1] << 8));
  for (size_t i = 0; i < 256; ++i) {
    if (!IsDisplay565) pal[i] = Color565To555(pal[i]);
    ApplySoftwareGamma(pal[i]);
  }
  return pal;
}

TExtraCursor TExtraCursor::Of(const TPic* pic) {
  if (!pic || pic->extra.empty()) return {};
  // The cursor points into the picture's own bytes and is valid only while they stay unchanged.
  return TExtraCursor{pic->extra.data(), pic->extra.data() + pic->extra.size()};
}

namespace upic2 {
int16_t NextExtra(TExtraCursor& c) {
  // With fewer than two bytes left the cursor does not move, so further reads keep giving 0.
  if (!c.p || c.end - c.p < 2) return 0;
  const int16_t v = int16_t(c.p[0] | (c.p[1] << 8));
  c.p += 2;
  return v;
}
}  // namespace upic2

void ReadExtraPair(TExtraCursor& c, int16_t& a, int16_t& b) {
  a = upic2::NextExtra(c);
  b = upic2::NextExtra(c);
}
void ReadExtraTriple(TExtraCursor& c, int16_t& a, int16_t& b, int16_t& d) {
  a = upic2::NextExtra(c);
  b = upic2::NextExtra(c);
  d = upic2::NextExtra(c);
}
// On a fresh cursor this steps over the hot spot, the first two values.
void SkipExtraPair(TExtraCursor& c) {
  upic2::NextExtra(c);
  upic2::NextExtra(c);
}

}  // namespace zk
