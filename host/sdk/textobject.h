#pragma once
// The text shape (Class_ID (0x1993, 0)) and its text interface, which it answers from the
// numeric GetInterface for I_TEXTOBJECT.

#include "sdk/object.h"
#include "sdk/wstr.h"

constexpr ULONG I_TEXTOBJECT = 0x1140;
inline constexpr Class_ID TEXT_SHAPE_CLASS_ID{0x1993, 0};

// Font flags of ChangeFont.
constexpr DWORD TEXTOBJ_ITALIC = 2;
constexpr DWORD TEXTOBJ_UNDERLINE = 4;

// Alignments of Get/SetAlignment (scripts number them from 1).
constexpr int TEXTOBJ_ALIGN_LEFT = 0;
constexpr int TEXTOBJ_ALIGN_CENTER = 1;
constexpr int TEXTOBJ_ALIGN_RIGHT = 2;
constexpr int TEXTOBJ_ALIGN_JUSTIFY = 3;

// Every change sends REFMSG_CHANGE with part 3 to the shape's dependents and is undoable while
// holding (undo sends the message again).
class ITextObject {
public:
    virtual ~ITextObject() = default;
    // Fails (FALSE, nothing changed) while the current font cannot show text (see
    // SetFontRefusesText).
    virtual BOOL ChangeText(const WStr& text) = 0;
    // Sets the font name and, from flags, italic and underline. Answers TRUE.
    virtual BOOL ChangeFont(const WStr& name, DWORD flags) = 0;
    virtual WStr GetFont() = 0;
    virtual WStr GetString() = 0;
    virtual BOOL GetItalic() = 0;
    virtual BOOL GetUnderline() = 0;
    virtual void SetItalic(BOOL on) = 0;
    virtual void SetUnderline(BOOL on) = 0;
    // FALSE for an alignment outside TEXTOBJ_ALIGN_LEFT..TEXTOBJ_ALIGN_JUSTIFY.
    virtual BOOL SetAlignment(int alignment) = 0;
    virtual int GetAlignment() = 0;
};

namespace host {
// Fonts that refuse every text (a test's stand-in for a font that lacks the text's glyphs).
// "Arial" never refuses. A scene reset keeps the list.
void SetFontRefusesText(const WStr& font, bool refuses);
bool FontRefusesText(const WStr& font);
} // namespace host
