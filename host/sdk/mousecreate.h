#pragma once
// Creating objects with the mouse: the viewport the creation happens in, an object's creation
// callback, and the host's driver that plays the user's clicks and drags through it.

#include <vector>

#include "sdk/matrix3.h"
#include "sdk/maxtypes.h"

class ClassDesc;
class INode;

// A position on the screen, in pixels.
struct IPoint2 {
    int x = 0;
    int y = 0;
    bool operator==(const IPoint2&) const = default;
};

// Snap flags of ViewExp::SnapPoint.
constexpr DWORD SNAP_IN_PLANE = 1 << 0; // the point lies in the construction plane

// A viewport. The stand-in's creation viewport looks down on the home grid: one world unit per
// pixel, screen x along world x, screen y against world y, the construction plane z = 0.
class ViewExp {
public:
    virtual ~ViewExp() = default;
    // The construction-plane point under the screen position `in`; `out` receives the screen
    // position after snapping (the stand-in has no grid snap: `in`).
    virtual Point3 SnapPoint(const IPoint2& in, IPoint2& out, Matrix3* plane = nullptr,
                             DWORD flags = SNAP_IN_PLANE) = 0;
    // What the view looks through: a camera node or a light node (the light view, "spot"); at
    // most one of them; null when neither. The views of Interface7::getViewExp answer and keep
    // them (a deleted node leaves its view); views of mouse creation have neither.
    virtual INode* GetViewCamera() { return nullptr; }
    virtual void SetViewCamera(INode*) {}
    virtual INode* GetViewSpot() { return nullptr; }
    virtual void SetViewSpot(INode*) {}
};

// Mouse messages of a creation.
constexpr int MOUSE_ABORT = 0; // the user cancelled (right click, Escape)
constexpr int MOUSE_POINT = 1; // a button went down or up
constexpr int MOUSE_MOVE = 2;  // the mouse moved with the button down

// Answers of CreateMouseCallBack::proc.
constexpr int CREATE_STOP = 0;     // the object is complete
constexpr int CREATE_CONTINUE = 1; // more points to come
constexpr int CREATE_ABORT = 2;    // the object is discarded

class CreateMouseCallBack {
public:
    virtual ~CreateMouseCallBack() = default;
    // msg: MOUSE_*; point: the number of the point being placed (0 for the first button press,
    // 1 for its release or the next press, ...); m: the mouse position; mat: the creation
    // matrix, which becomes the new node's transform.
    virtual int proc(ViewExp* vpt, int msg, int point, int flags, IPoint2 m, Matrix3& mat) = 0;
};

namespace host::test {

struct MouseStep {
    int msg = MOUSE_POINT; // MOUSE_POINT or MOUSE_MOVE
    int x = 0;
    int y = 0;
};

// Creates an object of the class as a user does in the create panel: the object is made, shows
// its parameters (BeginEditParams with BEGIN_EDIT_CREATE), a node holding it enters the scene
// at the first step, and the object's creation callback receives the steps in turn (a press or
// release counts as the next point, a move belongs to the point being placed); the node takes
// the creation matrix after each step. CREATE_STOP ends the creation: the node is selected,
// one undo entry "Create" is made, the macro recorder records
// `<class> pos:[x,y,z] isSelected:on`. CREATE_ABORT, or steps that run out (the callback then
// gets MOUSE_ABORT and did not stop), discard node and object. The object's panel closes at the
// end (EndEditParams). Answers the node, or null when nothing was created (also for a class
// without a creation callback).
INode* CreateByMouse(ClassDesc* cd, const std::vector<MouseStep>& steps);

} // namespace host::test
