#pragma once
// Editable splines: the shape object that `Line` and `splineShape` make, its splines of knots
// and the script functions that build them (addNewSpline, addKnot, updateShape, ...).

#include <vector>

#include "sdk/geom.h"
#include "sdk/object.h"

namespace host {

struct SplineKnot {
    int type = 1;    // 1 smooth, 2 corner, 3 bezier, 4 bezier corner
    int segment = 1; // the segment after the knot: 1 curve, 2 line
    Point3 point;
    Point3 in;
    Point3 out;
};

struct Spline {
    bool closed = false;
    std::vector<SplineKnot> knots;
};

// The shape's splines; edits change the data at once and tell dependents at Update().
class SplineShapeObject : public ShapeObject {
public:
    std::vector<Spline>& Splines() { return splines_; }
    // REFMSG_CHANGE to the dependents: the shape's new form is announced.
    void Update();

protected:
    std::vector<Spline> splines_;
};

namespace script {
void InstallSplineFunctions();
}

} // namespace host
