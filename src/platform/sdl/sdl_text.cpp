/*
 * Finds fonts through fontconfig, opens them with SDL2_ttf, and measures and draws lines of text.
 * Two families are registered at the start, and more faces are appended when a character is in
 * none so far, so a face's index stays fixed and can be cached per character. Measuring and
 * drawing both pick the face through FaceFor and get the opened font from Font. Advances are
 * measured once at RefSize and scaled, while RenderLine opens the font at the pixel size asked
 * for. Failed lookups are cached as well, so a missing character does not start a new search each
 * time.
 */
#include "platform/sdl/sdl_text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>

#include "platform/log.h"

namespace platform {

namespace {

// The index is the face's number inside a file that holds several. The family is the one
// fontconfig picked, which may not be the one asked for.
struct FontMatch {
  std::string file;
  int index = 0;
  std::string family;
};

// Asks fontconfig for a family, or for any font holding `cp` when cp is not 0.
bool MatchFont(const std::string& family, char32_t cp, FontMatch& out, bool bold = false) {
  FcPattern* pat = FcPatternCreate();
  if (!family.empty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcCharSet* cs = nullptr;
  if (cp) {
    cs = FcCharSetCreate();
    FcCharSetAddChar(cs, cp);
    FcPatternAddCharSet(pat, FC_CHARSET, cs);
  }
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  // fontconfig expects both substitutions before a match: the first applies the user's
  // configuration, the second fills in what the pattern leaves open.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  // Gives the nearest font, not an exact one, so a result alone proves neither the family nor the
  // character. The character is checked below; AddFace compares the family.
  FcPattern* m = FcFontMatch(nullptr, pat, &res);
  bool ok = false;
  if (m) {
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    int index = 0;
    FcCharSet* have = nullptr;
    if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
      // The strings belong to the matched pattern, so they are copied out before it is destroyed.
      out.file = reinterpret_cast<const char*>(file);
      if (FcPatternGetInteger(m, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
      if (FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch) out.family = reinterpret_cast<const char*>(fam);
      ok = true;
      if (cp && (FcPatternGetCharSet(m, FC_CHARSET, 0, &have) != FcResultMatch || !FcCharSetHasChar(have, cp)))
        ok = false;
    }
    FcPatternDestroy(m);
  }
  // The pattern holds its own reference to the set, so ours is released separately.
  if (cs) FcCharSetDestroy(cs);
  FcPatternDestroy(pat);
  return ok;
}

}  // namespace

SdlTextEngine::SdlTextEngine() {
  // TTF_Quit is left to whoever started the library, so the destructor calls it only if this
  // constructor did.
  if (!TTF_WasInit()) {
    if (TTF_Init() != 0) {
      Log("フォント初期化失敗: {}", TTF_GetError());
      return;
    }
    ttfOwned_ = true;
  }
  if (!FcInit()) Log("fontconfig could not start; texts will not be drawn");
  // The first face added becomes index 0, which gives the line height, takes control characters
  // and draws the box for missing glyphs.
  AddFace("DejaVu Sans", true);
  AddFace("Noto Sans CJK JP", true);
  if (faces_.empty()) Log("no font could be opened; texts will not be drawn");
}

SdlTextEngine::~SdlTextEngine() {
  // Fonts have to be closed before TTF_Quit shuts the library down.
  for (auto& f : faces_)
    for (auto& [k, font] : f.sizes) TTF_CloseFont(font);
  faces_.clear();
  if (ttfOwned_) TTF_Quit();
}

std::vector<std::string> SdlTextEngine::FontFiles() const {
  std::vector<std::string> out;
  for (auto& f : faces_) out.push_back(f.file);
  return out;
}

bool SdlTextEngine::AddFace(const std::string& family, bool required) {
  FontMatch m;
  // The first word of the name has to appear in the family found: "Noto Sans CJK JP" accepts a
  // family containing "Noto". A miss is logged, but the substitute is still used if it has a file.
  if (!MatchFont(family, 0, m) || m.family.find(family.substr(0, family.find(' '))) == std::string::npos) {
    if (required) Log("font not found: {} (install it for the intended look)", family);
    // fontconfig's substitute is still better than nothing.
    if (m.file.empty()) return false;
  }
  // Two missing families can end in the same substitute, which is then listed once and counts as
  // success.
  for (auto& f : faces_)
    if (f.file == m.file && f.index == m.index) return true;
  Face face;
  face.file = m.file;
  face.index = m.index;
  // A drawn bold face looks far better than a regular one thickened.
  FontMatch b;
  // Asked for bold, fontconfig may return the regular face again. It counts as a real bold if the
  // file differs or, within one collection file, the index does. Otherwise boldFile stays empty
  // and Font thickens the regular face.
  if (MatchFont(family, 0, b, true) && b.family == m.family && b.file != m.file) {
    face.boldFile = b.file;
    face.boldIndex = b.index;
  } else if (MatchFont(family, 0, b, true) && b.file == m.file && b.index != m.index) {
    face.boldFile = b.file;
    face.boldIndex = b.index;
  }
  faces_.push_back(std::move(face));
  // Only the first face is needed at once (line heights); the others are large (a CJK face is
  // tens of megabytes) and open when a character first asks for them, which an English game
  // may never do.
  if (faces_.size() == 1 && !Font(0, RefSize, false)) {
    faces_.pop_back();
    return false;
  }
  return true;
}

bool SdlTextEngine::AddFaceForChar(char32_t cp) {
  FontMatch m;
  if (!MatchFont("", cp, m)) return false;
  const size_t before = faces_.size();
  Face face;
  face.file = m.file;
  face.index = m.index;
  for (auto& f : faces_)
    if (f.file == m.file && f.index == m.index) return false;  // already tried: it lacks cp
  faces_.push_back(std::move(face));
  if (!Font(faces_.size() - 1, RefSize, false)) {
    // Takes the unreadable face off the end again, so the indexes cached in faceOf_ stay right.
    faces_.resize(before);
    return false;
  }
  return true;
}

// The font returned belongs to the face's cache, so callers must not close it. Null means it could
// not be opened at this size or the index is out of range.
TTF_Font* SdlTextEngine::Font(size_t face, int px, bool bold) {
  if (face >= faces_.size()) return nullptr;
  px = std::clamp(px, 1, 512);
  Face& f = faces_[face];
  auto key = std::make_pair(px, bold);
  auto it = f.sizes.find(key);
  if (it != f.sizes.end()) return it->second;
  if (f.broken) return nullptr;
  const bool realBold = bold && !f.boldFile.empty();
  TTF_Font* font = realBold ? TTF_OpenFontIndex(f.boldFile.c_str(), px, f.boldIndex)
                            : TTF_OpenFontIndex(f.file.c_str(), px, f.index);
  if (font && bold && !realBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  if (!font && f.sizes.empty()) {
    // The face itself cannot be read: leave it out of the fallback from now on.
    Log("font could not be opened: {}: {}", f.file, TTF_GetError());
    f.broken = true;
    return nullptr;
  }
  // Also stores null when one size fails on a face that has opened before, so that size is not
  // tried again.
  f.sizes[key] = font;
  return font;
}

int SdlTextEngine::FaceFor(char32_t cp) {
  auto it = faceOf_.find(cp);
  if (it != faceOf_.end()) return it->second;
  int found = -1;
  // Control characters have no glyph to look for, so they go to the first face without a search.
  if (cp < 0x20) {
    found = faces_.empty() ? -1 : 0;
  } else {
    // Faces are tried in list order and opened as the walk reaches them; the first one holding the
    // character wins.
    for (size_t i = 0; i < faces_.size() && found < 0; ++i)
      if (TTF_Font* f = Font(i, RefSize, false); f && TTF_GlyphIsProvided32(f, cp)) found = static_cast<int>(i);
    if (found < 0 && AddFaceForChar(cp)) found = static_cast<int>(faces_.size() - 1);
    if (found < 0 && !faces_.empty() && reported_.insert(cp).second)
      Log("no font has the character U+{:04X}", static_cast<uint32_t>(cp));
  }
  // Keeps -1 too, which spares a fontconfig search each time the character comes up.
  faceOf_[cp] = found;
  return found;
}

bool SdlTextEngine::HasGlyph(char32_t cp) { return FaceFor(cp) >= 0; }

float SdlTextEngine::Advance(char32_t cp, float size) {
  if (cp == U'\n') return 0;
  auto it = advance_.find(cp);
  if (it == advance_.end()) {
    // A guess for when no font can answer: 64 for a wide character and 35.2 for others, which at
    // size 32 makes 32 and 17.6.
    float adv = IsWideChar(cp) ? RefSize : RefSize * 0.55f;
    int face = FaceFor(cp);
    if (face < 0 && !faces_.empty()) face = 0;  // drawn as the primary font's missing-glyph box
    if (TTF_Font* f = face >= 0 ? Font(static_cast<size_t>(face), RefSize, false) : nullptr) {
      int minx, maxx, miny, maxy, a;
      if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &a) == 0) adv = static_cast<float>(a);
    }
    it = advance_.emplace(cp, adv).first;
  }
  // Scales linearly from RefSize: an advance of 40 at 64 becomes 15 at size 24.
  return it->second * size / RefSize;
}

float SdlTextEngine::LineHeight(float size) {
  if (TTF_Font* f = Font(0, RefSize, false)) return static_cast<float>(TTF_FontLineSkip(f)) * size / RefSize;
  return size * 1.2f;
}

std::shared_ptr<Texture> SdlTextEngine::RenderLine(std::string_view utf8, float pixelSize, bool bold) {
  if (faces_.empty() || utf8.empty()) return nullptr;
  const int px = std::clamp(static_cast<int>(pixelSize + 0.5f), 1, 512);
  // Runs of characters that one font draws.
  struct Run {
    int face;
    std::u32string text;
  };
  std::vector<Run> runs;
  for (char32_t cp : DecodeUtf8(utf8)) {
    int face = FaceFor(cp);
    if (face < 0) face = 0;
    // A new run starts when the face changes, so Latin text with a Japanese word in the middle
    // makes three runs if two faces share it.
    if (runs.empty() || runs.back().face != face) runs.push_back({face, {}});
    runs.back().text.push_back(cp);
  }
  struct Piece {
    SDL_Surface* surface;
    int ascent;
  };
  std::vector<Piece> pieces;
  int width = 0, maxAscent = 0, maxDescent = 0;
  const SDL_Color white{255, 255, 255, 255};
  for (auto& r : runs) {
    TTF_Font* f = Font(static_cast<size_t>(r.face), px, bold);
    // A run that cannot be drawn is left out and adds no width; the rest of the line still
    // appears.
    if (!f) continue;
    const std::string s = EncodeUtf8(r.text);
    SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), white);
    if (!surf) continue;
    // RGBA32 means the bytes R, G, B, A in memory on any machine, so the copy below can read alpha
    // at offset 3.
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surf);
    if (!conv) continue;
    const int asc = TTF_FontAscent(f);
    pieces.push_back({conv, asc});
    width += conv->w;
    maxAscent = std::max(maxAscent, asc);
    // Pieces share one baseline, so the height is the largest ascent plus the largest descent.
    // Ascents 30 and 28 with heights 38 and 40 give descents 8 and 12, a texture 42 high, and a
    // second piece that starts at row 2.
    maxDescent = std::max(maxDescent, conv->h - asc);
  }
  if (pieces.empty() || width <= 0) {
    for (auto& p : pieces) SDL_FreeSurface(p.surface);
    return nullptr;
  }
  auto tex = std::make_shared<Texture>(width, maxAscent + maxDescent);
  auto& dst = tex->Pixels();
  int x0 = 0;
  for (auto& p : pieces) {
    const int y0 = maxAscent - p.ascent;
    SDL_LockSurface(p.surface);
    for (int y = 0; y < p.surface->h; ++y) {
      const int ty = y0 + y;
      if (ty < 0 || ty >= tex->Height()) continue;
      // Rows are stepped by pitch, as SDL may pad them beyond width times 4.
      const uint8_t* row = static_cast<const uint8_t*>(p.surface->pixels) + y * p.surface->pitch;
      for (int x = 0; x < p.surface->w; ++x) {
        const int tx = x0 + x;
        if (tx >= tex->Width()) break;
        uint8_t* d = &dst[(static_cast<size_t>(ty) * static_cast<size_t>(tex->Width()) + static_cast<size_t>(tx)) * 4];
        // The colour is plain white and the glyph's shape is in alpha alone. Taking the larger
        // alpha never weakens what is already there.
        d[0] = d[1] = d[2] = 255;
        d[3] = std::max(d[3], row[x * 4 + 3]);
      }
    }
    SDL_UnlockSurface(p.surface);
    x0 += p.surface->w;
    SDL_FreeSurface(p.surface);
  }
  tex->Touch();
  return tex;
}

}  // namespace platform
