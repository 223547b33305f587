#pragma once
// The record of one referenced text shape: local changes of the text, its font name, italic,
// underline, alignment and the shape's real-world map size switch, seen from the shape's change
// messages while no operation runs (part 3 the text settings, part 2 the switch). Each changed
// setting sets its TextChanged bit (with undo) and Modified (with undo); changes made by undo or
// redo only refresh the stored values. After a reload a Modified record writes the changed
// settings into the reloaded shape: the font first (with the reloaded italic and underline
// flags), then the text (when the font refuses it, the shape falls back to "Arial" and takes the
// text), then the switches; every unchanged setting is taken from the reloaded shape.

#include "refanim/RefAnim.h"

class ITextObject;

class RefAnimText : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x3001c, 0};
    static constexpr Class_ID kTextShapeClassID{0x1993, 0};
    enum : BYTE {
        kText = 0x01,
        kFontName = 0x02,
        kItalic = 0x04,
        kUnderline = 0x08,
        kAlignment = 0x10,
        kRWMS = 0x20,
    };
    enum : USHORT {
        kChangedChunk = 0x2a,
        kTextChunk = 0x2b,
        kFontChunk = 0x2c,
        kStyleChunk = 0x2d,
        kRWMSChunk = 0x2e,
    };
    // The debug labels by bit, in ascending bit order.
    struct Label {
        BYTE bit;
        const wchar_t* label;
    };
    static constexpr Label kLabels[] = {{kText, L"text, "},           {kFontName, L"fontName, "},
                                        {kItalic, L"italic, "},       {kUnderline, L"underline, "},
                                        {kAlignment, L"alignment, "}, {kRWMS, L"RWMS, "}};

    Class_ID ClassID() override { return kClassID; }
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    RefResult SetAnim(Animatable* a) override;
    void Override(Animatable* root) override;
    BOOL HoldsModifiedAnim() override { return FALSE; }
    WStr GetDataText() override;
    WStr GetTypeName() override;

    BYTE GetTextChanged() const { return TextChanged; }
    const WStr& GetTextString() const { return TextString; }
    const WStr& GetFontName() const { return FontName; }
    int GetItalic() const { return Italic; }
    int GetUnderline() const { return Underline; }
    BYTE GetAlignment() const { return Alignment; }
    int GetUseRWMS() const { return UseRWMS; }

private:
    void Capture();
    void MarkChanged(BYTE bit, bool undoable);

    BYTE TextChanged = 0;
    WStr TextString;
    WStr FontName;
    int Italic = 0;
    int Underline = 0;
    BYTE Alignment = 0;
    int UseRWMS = 0;
};

ClassDesc2* GetRefAnimTextDesc();
