#pragma once
// Text over SDL2_ttf. Fonts are found through fontconfig: DejaVu Sans first (Latin, chess
// glyphs), then Noto Sans CJK JP (Japanese), then whatever fontconfig offers for a character
// neither has. A missing font or glyph is logged once and never stops the game.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/ui/text_engine.h"

typedef struct _TTF_Font TTF_Font;

namespace platform {

class SdlTextEngine : public TextEngine {
 public:
  SdlTextEngine();
  ~SdlTextEngine() override;
  SdlTextEngine(const SdlTextEngine&) = delete;
  SdlTextEngine& operator=(const SdlTextEngine&) = delete;

  // False when no font at all could be opened (texts are then measured, not drawn).
  bool Ready() const { return !faces_.empty(); }
  // The font files in use, in fallback order (a face opens when a character first needs it).
  std::vector<std::string> FontFiles() const;

  float Advance(char32_t cp, float size) override;
  float LineHeight(float size) override;
  std::shared_ptr<Texture> RenderLine(std::string_view utf8, float pixelSize, bool bold) override;
  bool HasGlyph(char32_t cp) override;

 private:
  struct Face {
    std::string file;
    int index = 0;
    std::string boldFile;  // the family's bold face; empty: the regular one made bold
    int boldIndex = 0;
    std::map<std::pair<int, bool>, TTF_Font*> sizes;  // pixel size, bold; opened when first used
    bool broken = false;                               // the file could not be opened
  };
  static constexpr int RefSize = 64;
  bool AddFace(const std::string& family, bool required);
  bool AddFaceForChar(char32_t cp);
  TTF_Font* Font(size_t face, int px, bool bold);
  int FaceFor(char32_t cp);  // -1: none

  std::vector<Face> faces_;
  std::unordered_map<char32_t, int> faceOf_;
  std::unordered_map<char32_t, float> advance_;  // at RefSize
  std::unordered_set<char32_t> reported_;
  bool ttfOwned_ = false;
};

}  // namespace platform
