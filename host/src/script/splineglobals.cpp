// Script functions of editable splines: addNewSpline, addKnot, updateShape, numSplines,
// numKnots, getKnotPoint, setKnotPoint, getKnotType, isClosed. Splines and knots
// count from 1; a shape is given as its node or as the shape object.

#include "maxscript/maxscript.h"
#include "src/objects/splineshape.h"
#include "src/script/registry.h"
#include "src/script/scriptvalues.h"

namespace host::script {

using maxscript::Args;
using maxscript::SameName;
using maxscript::Value;

namespace {

SplineShapeObject* ShapeArgument(const Args& args) {
    if (args.Count() == 0) maxscript::ThrowRuntimeError(args.name + L" needs a shape");
    ReferenceTarget* t = Unwrap(args[0], L"shape");
    if (t && t->SuperClassID() == SCLASS_NODE) {
        Object* obj = static_cast<INode*>(t)->GetObjectRef();
        t = obj ? obj->FindBaseObject() : nullptr;
    }
    auto* shape = dynamic_cast<SplineShapeObject*>(t);
    if (!shape) maxscript::ThrowConversionError(args[0], L"SplineShape");
    return shape;
}

Spline& SplineArgument(SplineShapeObject* shape, const Value& v) {
    const int i = v.ToInteger();
    if (i < 1 || i > static_cast<int>(shape->Splines().size()))
        maxscript::ThrowRuntimeError(L"Spline index out of range: " + v.Print());
    return shape->Splines()[static_cast<std::size_t>(i - 1)];
}

SplineKnot& KnotArgument(Spline& spline, const Value& v) {
    const int i = v.ToInteger();
    if (i < 1 || i > static_cast<int>(spline.knots.size()))
        maxscript::ThrowRuntimeError(L"Knot index out of range: " + v.Print());
    return spline.knots[static_cast<std::size_t>(i - 1)];
}

constexpr const wchar_t* kKnotTypes[] = {L"smooth", L"corner", L"bezier", L"bezierCorner"};
constexpr const wchar_t* kSegmentTypes[] = {L"curve", L"line"};

template <std::size_t N> int Choice(const Value& v, const wchar_t* const (&names)[N]) {
    if (v.IsName())
        for (std::size_t i = 0; i < N; ++i)
            if (SameName(v.AsName(), names[i])) return static_cast<int>(i) + 1;
    maxscript::ThrowRuntimeError(L"Unknown choice: " + v.Print());
}

} // namespace

void InstallSplineFunctions() {
    SetSceneFunction(L"addNewSpline", [](const Args& args) {
        args.ExpectCount(1);
        SplineShapeObject* shape = ShapeArgument(args);
        shape->Splines().emplace_back();
        return Value::Integer(static_cast<int>(shape->Splines().size()));
    });
    // addKnot <shape> <spline> <knot type> <segment type> <point> [<in vector> <out vector>]
    SetSceneFunction(L"addKnot", [](const Args& args) {
        if (args.Count() != 5 && args.Count() != 7) args.ExpectCount(5);
        SplineShapeObject* shape = ShapeArgument(args);
        Spline& spline = SplineArgument(shape, args[1]);
        SplineKnot knot;
        knot.type = Choice(args[2], kKnotTypes);
        knot.segment = Choice(args[3], kSegmentTypes);
        knot.point = ToPoint3(args[4]);
        knot.in = args.Count() == 7 ? ToPoint3(args[5]) : knot.point;
        knot.out = args.Count() == 7 ? ToPoint3(args[6]) : knot.point;
        spline.knots.push_back(knot);
        return Value::Integer(static_cast<int>(spline.knots.size()));
    });
    SetSceneFunction(L"updateShape", [](const Args& args) {
        args.ExpectCount(1);
        ShapeArgument(args)->Update();
        return Value::Ok();
    });
    SetSceneFunction(L"numSplines", [](const Args& args) {
        args.ExpectCount(1);
        return Value::Integer(static_cast<int>(ShapeArgument(args)->Splines().size()));
    });
    // numKnots <shape> [<spline>]: without a spline, the knots of every spline.
    SetSceneFunction(L"numKnots", [](const Args& args) {
        args.ExpectCount(1, 2);
        SplineShapeObject* shape = ShapeArgument(args);
        if (args.Count() == 2)
            return Value::Integer(static_cast<int>(SplineArgument(shape, args[1]).knots.size()));
        std::size_t total = 0;
        for (const Spline& s : shape->Splines())
            total += s.knots.size();
        return Value::Integer(static_cast<int>(total));
    });
    SetSceneFunction(L"getKnotPoint", [](const Args& args) {
        args.ExpectCount(3);
        return ToValue(KnotArgument(SplineArgument(ShapeArgument(args), args[1]), args[2]).point);
    });
    SetSceneFunction(L"setKnotPoint", [](const Args& args) {
        args.ExpectCount(4);
        KnotArgument(SplineArgument(ShapeArgument(args), args[1]), args[2]).point =
            ToPoint3(args[3]);
        return Value::Ok();
    });
    SetSceneFunction(L"getKnotType", [](const Args& args) {
        args.ExpectCount(3);
        const int type = KnotArgument(SplineArgument(ShapeArgument(args), args[1]), args[2]).type;
        return Value::Name(kKnotTypes[type - 1]);
    });
    SetSceneFunction(L"isClosed", [](const Args& args) {
        args.ExpectCount(2);
        return Value::Bool(SplineArgument(ShapeArgument(args), args[1]).closed);
    });
}

} // namespace host::script
