// The editable spline shapes ("SplineShape", and "line", which the Line tool makes) with their
// splines saved as the object's own chunks.

#include "src/objects/splineshape.h"

#include "sdk/classdesc.h"
#include "src/classes/builtin_class.h"
#include "src/scene/chunks.h"

namespace host {

void SplineShapeObject::Update() {
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

namespace {

struct ShapeSpec {
    const wchar_t* name;
    const wchar_t* nodeName;
    Class_ID id;
};

const ShapeSpec kSplineShape{L"SplineShape", L"Shape", Class_ID(0x0a, 0)};
const ShapeSpec kLine{L"line", L"Line", Class_ID(0x4C494E45, 0x53544E44)};

class EditableSpline final : public SplineShapeObject {
public:
    explicit EditableSpline(const ShapeSpec& spec) : spec_(spec) {}
    Class_ID ClassID() override { return spec_.id; }
    void GetClassName(WStr& s, bool) const override { s = WStr(spec_.name); }
    void InitNodeName(WStr& name) override { name = WStr(spec_.nodeName); }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new EditableSpline(spec_);
        copy->splines_ = splines_;
        BaseClone(this, copy, remap);
        return copy;
    }

    // One chunk per spline: its closed switch and knot count, then the knots.
    IOResult Save(ISave* isave) override {
        for (const Spline& s : splines_) {
            isave->BeginChunk(kSplineChunk);
            const SplineHeader header{s.closed ? 1 : 0, static_cast<int>(s.knots.size())};
            ULONG written = 0;
            isave->Write(&header, sizeof header, &written);
            for (const SplineKnot& k : s.knots) {
                const SavedKnot saved{k.type, k.segment, k.point, k.in, k.out};
                isave->Write(&saved, sizeof saved, &written);
            }
            isave->EndChunk();
        }
        return IO_OK;
    }
    IOResult Load(ILoad* iload) override {
        std::vector<Spline> loaded;
        const IOResult res = chunks::ForEachChunk(iload, [&](USHORT id) -> IOResult {
            if (id != kSplineChunk) return IO_OK;
            SplineHeader header{};
            ULONG read = 0;
            if (iload->Read(&header, sizeof header, &read) != IO_OK || header.count < 0 ||
                static_cast<unsigned long long>(header.count) * sizeof(SavedKnot) + sizeof header !=
                    iload->CurChunkLength())
                return IO_ERROR;
            Spline s;
            s.closed = header.closed != 0;
            for (int i = 0; i < header.count; ++i) {
                SavedKnot k{};
                if (iload->Read(&k, sizeof k, &read) != IO_OK) return IO_ERROR;
                s.knots.push_back(SplineKnot{k.type, k.segment, k.point, k.in, k.out});
            }
            loaded.push_back(std::move(s));
            return IO_OK;
        });
        if (res != IO_OK) return res;
        splines_ = std::move(loaded);
        return IO_OK;
    }

private:
    enum : USHORT { kSplineChunk = 0x0200 };
    struct SplineHeader {
        int closed;
        int count;
    };
    struct SavedKnot {
        int type;
        int segment;
        Point3 point;
        Point3 in;
        Point3 out;
    };
    const ShapeSpec& spec_;
};

BuiltinClassDesc
theSplineShapeClass(kSplineShape.name, SCLASS_SHAPE, kSplineShape.id, [](BOOL) -> void* {
    return static_cast<Animatable*>(new EditableSpline(kSplineShape));
});
BuiltinClassDesc theLineClass(kLine.name, SCLASS_SHAPE, kLine.id, [](BOOL) -> void* {
    return static_cast<Animatable*>(new EditableSpline(kLine));
});

} // namespace
} // namespace host
