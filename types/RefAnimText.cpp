/*
 * Records one referenced text shape's local settings: the string, font, italic, underline,
 * alignment and the shape's real-world map size switch. Capture copies them from the bound shape.
 * NotifyRefChanged compares them with the stored copy on change messages and sets the matching
 * TextChanged bits, and Override writes the changed ones into the reloaded shape and reads the
 * rest back. Save and Load keep the bits and values in five chunks after the base chunk.
 */
#include "types/RefAnimText.h"

#include <cstring>

#include "core/flagrestore.h"
#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/object.h"
#include "sdk/textobject.h"
#include "types/typechunks.h"

namespace {

// Null for a null pointer; otherwise whatever the object returns for the text interface.
ITextObject* TextOf(Animatable* a) {
    return a ? static_cast<ITextObject*>(a->GetInterface(I_TEXTOBJECT)) : nullptr;
}

ShapeObject* ShapeOf(Animatable* a) {
    return a && a->SuperClassID() == SCLASS_SHAPE ? dynamic_cast<ShapeObject*>(a) : nullptr;
}

// Flags are compared as truth values, so 1 and 2 count as the same setting.
bool TextTruth(int v) {
    return v != 0;
}

} // namespace

// Nothing is read without a text interface; the switch is read only from shape objects.
void RefAnimText::Capture() {
    ITextObject* text = TextOf(Anim);
    if (!text) return;
    TextString = text->GetString();
    FontName = text->GetFont();
    Italic = text->GetItalic();
    Underline = text->GetUnderline();
    Alignment = static_cast<BYTE>(text->GetAlignment() & 0xff);
    if (ShapeObject* shape = ShapeOf(Anim)) UseRWMS = shape->GetUsePhysicalScaleUVs();
}

// Every binding refreshes the stored copy from the new shape.
RefResult RefAnimText::SetAnim(Animatable* a) {
    const RefResult result = RefAnim::SetAnim(a);
    if (Anim) Capture();
    return result;
}

RefTargetHandle RefAnimText::Clone(RemapDir& remap) {
    auto* copy = new RefAnimText();
    BaseClone(this, copy, remap);
    copy->TextChanged = TextChanged;
    copy->TextString = TextString;
    copy->FontName = FontName;
    copy->Italic = Italic;
    copy->Underline = Underline;
    copy->Alignment = Alignment;
    copy->UseRWMS = UseRWMS;
    return copy;
}

// Modified and the bit are each set only while clear, so repeated edits of one setting add no
// further flag changes.
void RefAnimText::MarkChanged(BYTE bit, bool undoable) {
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
    if (!(TextChanged & bit)) SetFlagUndoable(&TextChanged, bit, TRUE, undoable ? 1 : 0);
}

// Only change messages from the bound shape count, while no operation runs and the record is not
// Replaced.
RefResult RefAnimText::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                        RefMessage message, BOOL) {
    if (GetOperationState() != OpIdle || TestOverriddenFlag(REFANIM_REPLACED) ||
        message != REFMSG_CHANGE || !Anim || hTarget != Anim)
        return REF_STOP;
    // Undo and redo only refresh the stored copy, so the next real edit is compared against what
    // they left.
    if (IsUndoingOrRedoing()) {
        Capture();
        return REF_STOP;
    }
    if (partID == 3) {
        ITextObject* text = TextOf(Anim);
        if (!text) return REF_STOP;
        // Every mark goes with undo, so that an undone edit leaves no mark behind.
        if (!(text->GetString() == TextString)) {
            TextString = text->GetString();
            MarkChanged(kText, true);
        }
        if (!(text->GetFont() == FontName)) {
            FontName = text->GetFont();
            MarkChanged(kFontName, true);
        }
        // Example: stored italic 1 and reported 2 compare equal, so nothing is marked.
        if (TextTruth(text->GetItalic()) != TextTruth(Italic)) {
            Italic = text->GetItalic();
            MarkChanged(kItalic, true);
        }
        if (TextTruth(text->GetUnderline()) != TextTruth(Underline)) {
            Underline = text->GetUnderline();
            MarkChanged(kUnderline, true);
        }
        // Only the low byte of the alignment is kept and compared.
        const BYTE alignment = static_cast<BYTE>(text->GetAlignment() & 0xff);
        if (alignment != Alignment) {
            Alignment = alignment;
            MarkChanged(kAlignment, true);
        }
    } else if (partID == 2) {
        ShapeObject* shape = ShapeOf(Anim);
        if (shape && TextTruth(shape->GetUsePhysicalScaleUVs()) != TextTruth(UseRWMS)) {
            UseRWMS = shape->GetUsePhysicalScaleUVs();
            MarkChanged(kRWMS, true);
        }
    }
    return REF_STOP;
}

// Replaced goes to the generic override.
void RefAnimText::Override(Animatable* root) {
    if (TestOverriddenFlag(REFANIM_REPLACED)) {
        RefAnim::Override(root);
        return;
    }
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    if (!GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers)) return;
    // A failed lookup, or a shape not of the text class, leaves the binding alone.
    if (!found || found->ClassID() != kTextShapeClassID) return;
    ITextObject* text = TextOf(found);
    // With no recorded change the record just rebinds through SetAnim, which recaptures every
    // setting from the reloaded shape.
    if (!TestOverriddenFlag(REFANIM_MODIFIED) || TextChanged == 0 || !text) {
        SetAnim(found);
        PathByNumber = numbers;
        return;
    }
    // Built from the reloaded shape before italic or underline is written, so the font is first
    // set with the file's style.
    const DWORD flags =
        (text->GetItalic() ? TEXTOBJ_ITALIC : 0) | (text->GetUnderline() ? TEXTOBJ_UNDERLINE : 0);
    // The font is always set, to the stored name or the reloaded one, and before the text.
    if (TextChanged & kFontName) {
        text->ChangeFont(FontName, flags);
    } else {
        FontName = text->GetFont();
        text->ChangeFont(FontName, flags);
    }
    if (TextChanged & kText) {
        // When ChangeText refuses under the chosen font, the font becomes Arial and the text is
        // set once more; FontName keeps its stored value.
        if (!text->ChangeText(TextString)) {
            text->ChangeFont(WStr(L"Arial"), flags);
            text->ChangeText(TextString);
        }
    } else {
        TextString = text->GetString();
    }
    if (TextChanged & kItalic)
        text->SetItalic(Italic);
    else
        Italic = text->GetItalic();
    if (TextChanged & kUnderline)
        text->SetUnderline(Underline);
    else
        Underline = text->GetUnderline();
    if (TextChanged & kAlignment)
        text->SetAlignment(Alignment);
    else
        Alignment = static_cast<BYTE>(text->GetAlignment() & 0xff);
    if (ShapeObject* shape = ShapeOf(found)) {
        if (TextChanged & kRWMS)
            shape->SetUsePhysicalScaleUVs(UseRWMS);
        else
            UseRWMS = shape->GetUsePhysicalScaleUVs();
    }
    // Binds through the base SetAnim so Capture does not overwrite the stored values.
    RefAnim::SetAnim(found);
    PathByNumber = numbers;
}

IOResult RefAnimText::Save(ISave* isave) {
    using namespace typechunks;
    IOResult res = typechunks::WriteBaseChunk(*this, isave);
    if (res != IO_OK) return res;
    if ((res = WriteValueChunk(isave, kChangedChunk, TextChanged)) != IO_OK) return res;
    if ((res = WriteStringChunk(isave, kTextChunk, TextString)) != IO_OK) return res;
    if ((res = WriteStringChunk(isave, kFontChunk, FontName)) != IO_OK) return res;
    // Nine bytes: italic's four bytes, then underline's four, then the alignment byte.
    BYTE style[9];
    std::memcpy(style, &Italic, 4);
    std::memcpy(style + 4, &Underline, 4);
    style[8] = Alignment;
    if ((res = WriteValueChunk(isave, kStyleChunk, style)) != IO_OK) return res;
    return WriteValueChunk(isave, kRWMSChunk, UseRWMS);
}

// Unknown chunk ids are skipped.
IOResult RefAnimText::Load(ILoad* iload) {
    using namespace typechunks;
    return ReadRecordChunks(*this, iload, [&](USHORT id) -> IOResult {
        switch (id) {
        case kChangedChunk:
            return ReadValue(iload, TextChanged);
        case kTextChunk:
            return ReadString(iload, TextString);
        case kFontChunk:
            return ReadString(iload, FontName);
        case kStyleChunk: {
            // Each field only while the reads before it succeeded.
            IOResult err = ReadValue(iload, Italic);
            if (err == IO_OK) err = ReadValue(iload, Underline);
            if (err == IO_OK) err = ReadValue(iload, Alignment);
            return err;
        }
        case kRWMSChunk:
            return ReadValue(iload, UseRWMS);
        default:
            return IO_OK;
        }
    });
}

// Example: bits 0x05 give "text, italic, ", and no bits give "none, ".
WStr RefAnimText::GetDataText() {
    WStr text = RefAnim::GetDataText();
    text += L"\nOverridden Params: ";
    if (TextChanged == 0) text += L"none, ";
    for (const Label& l : kLabels)
        if (TextChanged & l.bit) text += l.label;
    return text;
}

WStr RefAnimText::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMTEXT));
}

namespace {

class RefAnimTextClassDesc : public TorvanesClassDesc {
public:
    RefAnimTextClassDesc()
        : TorvanesClassDesc(L"RefAnimText", IDS_CLASS_REFANIMTEXT, REFANIM_SUPERCLASS_ID,
                            RefAnimText::kClassID) {}
    void* Create(BOOL) override { return new RefAnimText(); }
};

} // namespace

ClassDesc2* GetRefAnimTextDesc() {
    static RefAnimTextClassDesc theDesc;
    return &theDesc;
}
