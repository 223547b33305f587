#pragma once
// Parameter maps: the rollout of an auto-UI parameter block. ClassDesc2::BeginEditParams opens
// one rollout per P_AUTO_UI block of the edited object (the block descriptor's dialog template,
// from the class's module, titled with its title string); each bound control shows its
// parameter (ParamDef::Controls) and the user dialog procedure set with
// ParamBlockDesc2::SetUserDlgProc receives the rollout's messages. Headless: tests act as the
// user through host::ui::Rollout.

#include <cstdint>
#include <string>

#include "sdk/iparamb2.h"
#include "sdk/winui.h"

class IParamMap2;
using MapID = int;

// The plug-in's part of a rollout. The map owns it: DeleteThis runs when the map closes or
// another procedure replaces it.
class ParamMap2UserDlgProc {
public:
    virtual ~ParamMap2UserDlgProc() = default;
    // WM_INITDIALOG when the procedure joins an open rollout (or the rollout opens with it),
    // WM_COMMAND for every control the user works, WM_DESTROY when the rollout closes. The
    // answer is the procedure's business; the map ignores it.
    virtual INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                            LPARAM lParam) = 0;
    virtual void DeleteThis() = 0;
};

class IParamMap2 {
public:
    virtual ~IParamMap2() = default;
    // The block shown; null once it is gone.
    virtual IParamBlock2* GetParamBlock() = 0;
    virtual ParamBlockDesc2* GetDesc() = 0;
    virtual MapID GetMapID() = 0;
    // The rollout's window (a dialog of the command panel).
    virtual HWND GetHWnd() = 0;
    // Replaces the user dialog procedure (the old one is deleted); the new one gets
    // WM_INITDIALOG.
    virtual void SetUserDlgProc(ParamMap2UserDlgProc* proc) = 0;
    virtual ParamMap2UserDlgProc* GetUserDlgProc() = 0;
    // Shows the block's current values in the bound controls.
    virtual void Invalidate() = 0;
    // Enables or greys out the controls bound to a parameter.
    virtual void Enable(ParamID id, BOOL onOff) = 0;
};

namespace host::ui {

// A rollout as the user sees it. Control kinds follow the bound parameter: a BOOL parameter's
// first control is a check box; an int or radio-index parameter with several controls is a
// radio group (control i stands for value i); a string, file name or number parameter's first
// control is an edit box (further controls, such as browse buttons, are plain buttons).
class Rollout {
public:
    // The newest open rollout made from this dialog template; an empty Rollout when none.
    static Rollout Find(int templateId);
    // Number of open rollouts.
    static int Count();

    // Whether the rollout is (still) open; every other call on a closed one raises
    // RecorderError.
    explicit operator bool() const { return Map() != nullptr; }
    IParamMap2* Map() const;

    // The user presses a button: WM_COMMAND (BN_CLICKED) to the user dialog procedure.
    void Command(int controlId) const;
    // The user ticks or clears a check box, or picks radio button controlId (on must be true):
    // the bound parameter is set through SetValue, then the procedure gets WM_COMMAND.
    void Check(int controlId, bool on = true) const;
    // The user types into an edit box and leaves it: the bound parameter is set through
    // SetValue (numbers parsed), then the procedure gets WM_COMMAND.
    void SetText(int controlId, const std::wstring& text) const;

    // What the rollout shows: a check box or radio button's state, an edit box's text,
    // whether a control is enabled.
    bool IsChecked(int controlId) const;
    std::wstring Text(int controlId) const;
    bool IsEnabled(int controlId) const;
    // The rollout's title.
    std::wstring Title() const;

private:
    Rollout() = default;
    explicit Rollout(std::uint64_t serial) : serial_(serial) {}
    IParamMap2* Open() const;
    std::uint64_t serial_ = 0;
};

} // namespace host::ui
