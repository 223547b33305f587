// The text shape: a text, its font name, italic, underline and alignment, reached through
// ITextObject, and the shape's real-world map size switch (undoable too). Saved with the scene.

#include <cstdint>
#include <set>

#include "sdk/chunkio.h"
#include "sdk/hold.h"
#include "sdk/textobject.h"
#include "src/classes/builtin_class.h"

namespace host {
namespace {

constexpr USHORT kTextChunk = 0x0100;
constexpr USHORT kFontChunk = 0x0110;
constexpr USHORT kSwitchesChunk = 0x0120; // italic, underline, alignment, real-world map size
constexpr PartID kTextPart = 3;
constexpr PartID kMapSizePart = 2;

std::set<std::wstring>& RefusingFonts() {
    static std::set<std::wstring> fonts;
    return fonts;
}

struct TextState {
    WStr text = L"Text";
    WStr font = L"Arial";
    int italic = 0;
    int underline = 0;
    int alignment = TEXTOBJ_ALIGN_LEFT;
    int rwms = 0; // the real-world map size switch
};

class TextShape;

class TextStateRestore : public RestoreObj {
public:
    TextStateRestore(TextShape* shape, TextState before, PartID part);
    void Restore(int isUndo) override;
    void Redo() override;
    WStr Description() override { return WStr(L"Text"); }

private:
    TextShape* shape_;
    std::uint64_t serial_;
    TextState undo_;
    TextState redo_;
    PartID part_;
};

class TextShape final : public ShapeObject, public ITextObject {
public:
    Class_ID ClassID() override { return TEXT_SHAPE_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"Text"; }
    void InitNodeName(WStr& name) override { name = WStr(L"Text"); }

    using ShapeObject::GetInterface;
    void* GetInterface(ULONG id) override {
        return id == I_TEXTOBJECT ? static_cast<ITextObject*>(this) : ShapeObject::GetInterface(id);
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new TextShape;
        copy->state_ = state_;
        copy->InitUsePhysicalScaleUVs(state_.rwms);
        BaseClone(this, copy, remap);
        return copy;
    }

    BOOL ChangeText(const WStr& text) override {
        if (FontRefusesText(state_.font)) return FALSE;
        Change([&] { state_.text = text; });
        return TRUE;
    }
    BOOL ChangeFont(const WStr& name, DWORD flags) override {
        Change([&] {
            state_.font = name;
            state_.italic = (flags & TEXTOBJ_ITALIC) ? 1 : 0;
            state_.underline = (flags & TEXTOBJ_UNDERLINE) ? 1 : 0;
        });
        return TRUE;
    }
    WStr GetFont() override { return state_.font; }
    WStr GetString() override { return state_.text; }
    BOOL GetItalic() override { return state_.italic; }
    BOOL GetUnderline() override { return state_.underline; }
    void SetItalic(BOOL on) override {
        Change([&] { state_.italic = on ? 1 : 0; });
    }
    void SetUnderline(BOOL on) override {
        Change([&] { state_.underline = on ? 1 : 0; });
    }
    BOOL SetAlignment(int alignment) override {
        if (alignment < TEXTOBJ_ALIGN_LEFT || alignment > TEXTOBJ_ALIGN_JUSTIFY) return FALSE;
        Change([&] { state_.alignment = alignment; });
        return TRUE;
    }
    int GetAlignment() override { return state_.alignment; }

    // The shape's switch, undoable like the text settings (part 2).
    void SetUsePhysicalScaleUVs(BOOL on) override {
        Change([&] { state_.rwms = on ? 1 : 0; }, kMapSizePart);
    }
    BOOL GetUsePhysicalScaleUVs() override { return state_.rwms; }

    // Undo and redo: the whole state back, and the change told again.
    void Apply(const TextState& state, PartID part) {
        state_ = state;
        InitUsePhysicalScaleUVs(state_.rwms);
        NotifyDependents(FOREVER, part, REFMSG_CHANGE);
    }
    const TextState& State() const { return state_; }

    IOResult Save(ISave* isave) override {
        ULONG written = 0;
        isave->BeginChunk(kTextChunk);
        isave->WriteWString(state_.text.data());
        isave->EndChunk();
        isave->BeginChunk(kFontChunk);
        isave->WriteWString(state_.font.data());
        isave->EndChunk();
        const int switches[4] = {state_.italic, state_.underline, state_.alignment, state_.rwms};
        isave->BeginChunk(kSwitchesChunk);
        isave->Write(switches, sizeof switches, &written);
        isave->EndChunk();
        return IO_OK;
    }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            wchar_t* text = nullptr;
            IOResult err = IO_OK;
            if (iload->CurChunkID() == kTextChunk) {
                if ((err = iload->ReadWStringChunk(text)) == IO_OK) state_.text = WStr(text);
            } else if (iload->CurChunkID() == kFontChunk) {
                if ((err = iload->ReadWStringChunk(text)) == IO_OK) state_.font = WStr(text);
            } else if (iload->CurChunkID() == kSwitchesChunk) {
                int switches[4] = {};
                ULONG read = 0;
                err = iload->Read(switches, sizeof switches, &read);
                if (err == IO_OK && read != sizeof switches) err = IO_ERROR;
                if (err == IO_OK) {
                    state_.italic = switches[0] ? 1 : 0;
                    state_.underline = switches[1] ? 1 : 0;
                    state_.alignment =
                        switches[2] >= TEXTOBJ_ALIGN_LEFT && switches[2] <= TEXTOBJ_ALIGN_JUSTIFY
                            ? switches[2]
                            : TEXTOBJ_ALIGN_LEFT;
                    state_.rwms = switches[3] ? 1 : 0;
                    InitUsePhysicalScaleUVs(state_.rwms);
                }
            }
            if (err == IO_OK) err = iload->CloseChunk();
            if (err != IO_OK) return err;
        }
        return res == IO_END ? IO_OK : res;
    }

private:
    template <class F> void Change(F change, PartID part = kTextPart) {
        const TextState before = state_;
        change();
        InitUsePhysicalScaleUVs(state_.rwms);
        if (theHold.Holding() && !theHold.Restoring() && !theHold.Redoing())
            theHold.Put(new TextStateRestore(this, before, part));
        NotifyDependents(FOREVER, part, REFMSG_CHANGE);
    }

    TextState state_;
};

TextStateRestore::TextStateRestore(TextShape* shape, TextState before, PartID part)
    : shape_(shape), serial_(shape->HostSerial()), undo_(std::move(before)), part_(part) {}

void TextStateRestore::Restore(int isUndo) {
    if (!IsLive(shape_, serial_)) return;
    if (isUndo) redo_ = shape_->State();
    shape_->Apply(undo_, part_);
}

void TextStateRestore::Redo() {
    if (IsLive(shape_, serial_)) shape_->Apply(redo_, part_);
}

BuiltinClassDesc theTextShapeClass(L"Text", SCLASS_SHAPE, TEXT_SHAPE_CLASS_ID,
                                   MakeFactory<TextShape>(), L"Splines");

} // namespace

void SetFontRefusesText(const WStr& font, bool refuses) {
    if (refuses && !(font == L"Arial"))
        RefusingFonts().insert(font.str());
    else
        RefusingFonts().erase(font.str());
}

bool FontRefusesText(const WStr& font) {
    return RefusingFonts().count(font.str()) != 0;
}

} // namespace host
