#pragma once
// Fonts found through fontconfig: DejaVu Sans for Latin, Cyrillic and most
// symbols, WenQuanYi Micro Hei for the Chinese characters it lacks. Opened
// once per pixel size and kept for the run.
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace engine {

enum class FontStyle { Normal, Bold };

class Fonts {
  public:
    // The file fontconfig picks for a pattern ("DejaVu Sans:bold"), with its
    // face index; empty when nothing matches.
    static std::string FindFile(const std::string& pattern, int* faceIndex = nullptr);
    // The main font, or the fallback (Chinese) font, at a pixel size;
    // nullptr (reported once) when it cannot be opened.
    static TTF_Font* Main(int pixelSize, FontStyle style = FontStyle::Normal);
    static TTF_Font* Fallback(int pixelSize);
    // The font to draw a code point with: the main one unless only the
    // fallback has it.
    static TTF_Font* For(char32_t codePoint, int pixelSize, FontStyle style);
    // False when not even the main font could be found.
    static bool Available();
};

}  // namespace engine
