#pragma once
// Which face draws a character: the one answer that the text layout, the slide pictures and the
// movie's embedded fonts all take, so that every character is drawn where the layout put it.

#include "fonts/FontMetrics.h"

#include <memory>
#include <string>

namespace fonts {

struct CharFace {
    // The face name that FindSystemFont and GetFontMetrics take for the face; the run's own face
    // when no installed face has the character.
    std::wstring faceName;
    std::shared_ptr<const CFontMetrics> metrics;  // of that face; never null
    bool found = false;                           // the face has the character
};

// The face of a character of a run in `faceName`: that face when it has the character; else, for
// text, the run's far-east face (when the file names one) and then Arial, or, for the symbol
// codes 0xF020-0xF0FF, Symbol and the picture faces (the movie's stand-by faces, in its order);
// else the installed face that fontconfig sorts first for the run's face among those that have
// it. A function of its arguments alone (and of the fonts installed).
CharFace FaceForChar(const std::wstring& faceName, const std::wstring& farEastName, bool bold, bool italic,
                     char32_t code);

// True for characters that take no glyph: controls, line and paragraph marks.
bool IsUndrawnChar(char32_t code);

}  // namespace fonts
