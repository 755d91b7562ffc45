#pragma once
// The user-interface built-ins of the script language (-3000 .. -3136) and the
// periodic redraw of a run, for a host that has a window system.
//
//   scriptui::UiHost ui;
//   ui.manager = &windowManager;        // started on a user-interface thread of its own
//   ui.hostWindow = firstWindowId;      // redrawn with every window made under it
//   scriptui::AttachUi(engine, ui);     // registers the built-ins, sets the redraw
//   engine.Run();                       // on a worker thread, never the UI thread
//
// A host that never attaches keeps the engine free of any display library: the
// built-ins of this range then end the run as "not available in this host".
//
// The handlers run on the engine's thread and call the toolkit's operations,
// which carry window work over to the user-interface thread. Every one answers
// 0 (or does nothing) for an id that names no live object of the kind it needs.
// The reference table of every built-in is BUILTINS.md beside this file.

#include "toolkit/windows/WindowManager.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace vm {
class BuiltinRegistry;
class CWebDriver;
struct BuiltinHost;
} // namespace vm

namespace scriptui {

// The floating-point coordinate system of ViewPort.Plot: (left, bottom) is the
// window's bottom-left pixel and (right, top) its top-right one.
struct ViewPort
{
    bool set = false;
    double left = 0, bottom = 0, right = 1, top = 1;
};

struct UiHost
{
    // The running window system (null until a host with a lazy start opens it).
    toolkit::WindowManager* manager = nullptr;
    // Windows redrawn every interval of a run: this one and every window made
    // under it (0: every user window).
    int hostWindow = 0;

    // Opens the host's first window: called by the first user-interface call
    // while `manager` is still null (a host may start its window system only
    // then, setting `manager` and `hostWindow`), by CreateWindow when there is
    // no current window (with the script's size and title), and when a call
    // needs the current window and there is none. Size 0 and title "" ask for
    // the host's choice; the options are the window options of the script's
    // CreateWindow (empty otherwise). Answers the window's id, or 0. Unset: calls
    // without a window answer 0.
    std::function<int(int width, int height, const std::string& title, const std::string& options)>
        openWindow;
    // The message box behind MessageBox; null: the platform's dialog.
    toolkit::WindowManager::DialogFunction messageBox = nullptr;
    // The line-input dialog behind Dialog.GetInputLine: 1 with `line` filled when
    // the user accepted, 0 otherwise. Unset: the toolkit dialog of InputDialog.h.
    std::function<int(const std::string& title, const std::string& prompt, std::string& line)> inputLine;

    // ---- State of the built-ins (engine thread only).
    ViewPort viewPort;
    std::string dialogTitle = "Input";
    std::set<int> infoWindows; // the windows InfoWindow made and KillWindow has not closed
};

// Registers every user-interface built-in, and Write/Writeln (-2, -13, -14)
// printing into the current window when there is one. `ui` must outlive the
// registry.
void RegisterUiBuiltins(vm::BuiltinRegistry& registry, UiHost& ui);

// Registers the built-ins and makes the engine redraw the host window's
// windows at most every 50 ms of a run.
void AttachUi(vm::CWebDriver& engine, UiHost& ui);

// Asks for a repaint of the host window and every window under it. The paint
// happens on the user-interface thread; safe from any thread.
void RedrawHostWindows(const UiHost& ui);

} // namespace scriptui
