#pragma once

#include "platform/Types.h"
#include "platform/User.h"
#include "toolkit/windows/ButtonControl.h"
#include "toolkit/windows/EditBoxControl.h"
#include "toolkit/windows/ListBoxControl.h"
#include "toolkit/controls/WaitList.h"
#include "toolkit/controls/WindowSystem.h"
#include "toolkit/windows/ObjectRegistry.h"
#include "toolkit/windows/Protocol.h"
#include "toolkit/windows/Shadow.h"
#include "toolkit/windows/UserWindow.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace toolkit {

struct Request;

// The window manager: names every object by an id and makes every window on the
// user-interface thread on behalf of the thread that asks.
//
// It is made on the user-interface thread, which must then run a message loop: the
// other operations may be called from any thread and carry their work over to the
// user-interface thread with the request message, sent to the hidden main window.
// Operations answer 0 (or do nothing) for an id that does not name a live object of
// the kind they need.
class WindowManager final : public WindowSystemHandler
{
public:
    // Objects larger than this on either side are refused: their pixels alone would
    // take more than a gigabyte.
    static constexpr int kMaxExtent = 16384;
    // SelectFirstWindow looks for ids below this.
    static constexpr int kFirstWindowSearchLimit = 10'000'000;
    // How long a caller sleeps between looks at a busy window.
    static constexpr platform::DWORD kBusyPollMilliseconds = 1;
    // The main window's own off-screen surface is a token bitmap of this side: it only
    // keeps the window system's font and colours selected.
    static constexpr int kMainOffScreenSize = 10;
    // The timer that re-checks a window's focus after it was moved.
    static constexpr platform::UINT_PTR kPendingMoveTimer = 560;
    static constexpr platform::UINT kPendingMoveMilliseconds = 100;

    // Starts the window system on the calling thread, which becomes the
    // user-interface thread. Closing the first user window closes `applicationWindow`,
    // or ends the message loop when there is none.
    explicit WindowManager(platform::HINSTANCE instance = nullptr, platform::HWND applicationWindow = nullptr,
                           ThemeLibraryLoader* themeLoader = nullptr);
    // Tears everything down; on the user-interface thread.
    ~WindowManager() override;
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // The live window manager, or null.
    static WindowManager* Current();

    WindowSystem& System() { return *m_pSystem; }
    const ObjectRegistry& Registry() const { return m_registry; }

    // Makes the hidden main window and the first user window, which becomes the
    // current window; `text` goes into its options after "title,". On the
    // user-interface thread. Answers the first window's id, or 0.
    int OpenFrame(int x, int y, int width, int height, const char* title, const char* text);

    RegistryEntry* Lookup(int id) const { return m_registry.Lookup(id); }
    RegistryEntry* LookupByHandle(platform::HWND window) const { return m_registry.LookupByHandle(window); }
    // The user window (kind 4) of that id, or null.
    UserWindow* LookupUserWindow(int id) const;
    // Destroys the object and retires its id.
    void Remove(int id);

    int CreateWindow(int parentId, int x, int y, int width, int height, const char* title,
                     const char* options);
    int CreateChildOfCurrent(int x, int y, int width, int height, const char* title, const char* options);
    int CreateScrollBar(int windowId, int x, int y, int width, int height, const char* options);
    int CreateImage(int width, int height);
    int CreateMenu();
    int AddMenuItem(int menuId, const char* text);
    int SetMenu(int menuId);

    int SetCurrentWindow(int id);
    int SelectFirstWindow();
    int CurrentWindow() const { return m_iCurrentWindow.load(std::memory_order_acquire); }

    int BringToFront(int id);
    int BringCurrentToFront() { return BringToFront(CurrentWindow()); }
    void MinimizeFirst();
    int ShowWindow(int id);
    int HideWindow(int id);
    int CloseWindow(int id);

    int Width(int id) const;
    int Height(int id) const;

    platform::HWND MainWindow() const { return m_hMainWindow.load(std::memory_order_acquire); }
    UserWindow* MainUserWindow() const { return m_pMainUserWindow.load(std::memory_order_acquire); }

    // Diagnostics go to the sink when one is set and are dropped otherwise.
    using DiagnosticSink = std::function<void(const std::string&)>;
    void SetDiagnosticSink(DiagnosticSink sink);
    void Diagnostic(const std::string& text);

    // Runs the function on the user-interface thread while the caller waits.
    bool RunOnUiThread(const std::function<void()>& function);
    bool OnUiThread() const { return std::this_thread::get_id() == m_uiThread; }

    // How ShadowText draws (SetShadow).
    ShadowSettings m_shadowSettings;

    platform::LRESULT MainWindowMessage(platform::HWND, platform::UINT, platform::WPARAM,
                                        platform::LPARAM) override;
    platform::LRESULT UserWindowMessage(platform::HWND, platform::UINT, platform::WPARAM,
                                        platform::LPARAM) override;

    // ---- Events and waits (WindowEvents.cpp) ----
    // Blocks the calling worker thread until one of the events named in the list happens
    // in the user window. Answers 1 when woken, or at once when nothing in the list could
    // be registered; 0 for a bad window, a name of kMaxWaitNameLength characters or more
    // (nothing is registered then) or a call on the user-interface thread.
    int WaitForEvents(int id, const char* list);
    // An event in the window; wakes the thread that waits for it. User-interface thread.
    void DeliverEvent(int kind, platform::HWND window, const RegistryEntry* object = nullptr);
    // Calls function(object, data) on the user-interface thread while the caller waits.
    // Answers 0 (also for a bad window).
    using UiFunction = void (*)(void* object, void* data);
    int RunOnUserInterfaceThread(int id, UiFunction function, void* object, void* data);
    // The system message box owned by the window, shown on the user-interface thread
    // (through window 1); answers what the dialog answers, 0 for a window that is not
    // there (no box comes up) or when it could not be shown.
    int MessageBox(int id, const char* text, const char* caption, platform::UINT type);
    // The same with the dialog function given (MessageBox passes the platform's).
    using DialogFunction = int (*)(platform::HWND owner, const char* text, const char* caption,
                                   platform::UINT type);
    int MessageBoxWith(DialogFunction dialog, int id, const char* text, const char* caption,
                       platform::UINT type);

    int KeyAvailable(int id) const;
    int ReadKey(int id);
    // Waits (polling with the wait list "AnyKey") until a key is there.
    int GetKey(int id);
    int SetKeyCallback(int id, UserWindow::Callback callback, void* argument);

    int WasClicked(int id);
    int WasMoved(int id);
    int ClearMouseFlags(int id);
    // The last mouse position in client coordinates; answers whether the mouse was seen.
    int MousePosition(int id, int* x, int* y);
    int WasClickedInCurrent() { return WasClicked(CurrentWindow()); }
    int WasMovedInCurrent() { return WasMoved(CurrentWindow()); }
    int ClearMouseFlagsInCurrent() { return ClearMouseFlags(CurrentWindow()); }
    int MousePositionInCurrent(int* x, int* y) { return MousePosition(CurrentWindow(), x, y); }

    // The registered waits; read them on the user-interface thread.
    const WaitList& Waits() const { return m_waitList; }
    const WaitState& WaitStatus() const { return m_waitState; }

    // ---- Focus and off-screen drawing (Focus.cpp) ----
    // Bypass mode: drawing goes to the off-screen picture.
    void KillFocus(UserWindow& window);
    // Focus mode, when the window is fully visible (or always drawn on the screen).
    void SetFocus(UserWindow& window);
    // The window is partly covered.
    bool IsClipped(UserWindow& window);
    // In bypass mode, copies the off-screen picture to the screen (unless held).
    void Refresh(UserWindow& window);
    void RefreshAll();
    int SetDrawingMode(int id, DrawingMode mode);
    int SetCurrentDrawingMode(DrawingMode mode) { return SetDrawingMode(CurrentWindow(), mode); }
    int HoldRefresh(int id);
    int ReleaseRefresh(int id);
    int ForceRefresh(int id);
    // Where drawing into the window or image goes now; null for a bad id.
    platform::HDC DrawingContext(int id) const;
    // The same for the window system's own surfaces (and the main user window).
    void SetMainFocus();
    void KillMainFocus();
    bool IsMainClipped();
    bool MainOffScreen() const { return m_bMainOffScreen.load(std::memory_order_acquire); }
    platform::HDC MainDrawingTarget() const { return m_hMainDrawingTarget.load(std::memory_order_acquire); }
    // A key into the window's key buffer, with diagnostics and the key callback.
    void PushKey(UserWindow& window, int code);

    // ---- The debug window (Focus.cpp) ----
    // Diagnostics are printed into this window (0: none). A program sets it with
    // SetDebugWindow or with the environment variable QV_DEBUG_WINDOW=<id>, read when
    // the window manager starts; the window may be made later.
    static constexpr const char* kDebugWindowVariable = "QV_DEBUG_WINDOW";
    void SetDebugWindow(int id) { m_iDebugWindow.store(id, std::memory_order_release); }
    int DebugWindow() const { return m_iDebugWindow.load(std::memory_order_acquire); }
    // Whether a diagnostic goes anywhere: callers format nothing when it does not.
    bool DiagnosticsWanted() const;
    // How a diagnostic line gets into the debug window (the default prints it as markup
    // at the window's pen position, like Print).
    using DiagnosticPrinter = std::function<void(UserWindow&, const std::string&)>;
    void SetDiagnosticPrinter(DiagnosticPrinter printer);

    // ---- Buttons (ButtonControl.cpp) ----
    // Negative sizes ask for the caption's size plus that much; answers the id or 0.
    int CreateButton(int windowId, int x, int y, int width, int height, const char* caption,
                     const char* options);
    int SetButtonCaption(int id, const char* text);
    const char* ButtonCaption(int id) const;
    int SetButtonCallback(int id, ButtonCallback function, void* userData, const char* options);
    int PressButton(int id);
    int WasPressed(int id);
    int ClearPressed(int id);
    int RepaintButton(int id);
    int SetControlTextColour(int id, ColourRef colour);
    int SetControlFaceColour(int id, ColourRef colour);
    // The rectangle of the last button, edit box or list box made.
    void SetLastControl(int x, int y, int width, int height);
    int LastControlRight() const { return m_iLastControlRight.load(std::memory_order_acquire); }
    int LastControlBottom() const { return m_iLastControlBottom.load(std::memory_order_acquire); }
    int LastControlWidth() const { return m_iLastControlWidth.load(std::memory_order_acquire); }
    int LastControlHeight() const { return m_iLastControlHeight.load(std::memory_order_acquire); }
    // The owner's WM_DRAWITEM for one of its buttons; false when it is not one.
    bool DrawButton(UserWindow& owner, const platform::DRAWITEMSTRUCT& item);
    platform::LRESULT ButtonMessage(platform::HWND, platform::UINT, platform::WPARAM,
                                    platform::LPARAM) override;

    // ---- Edit boxes (EditBoxControl.cpp) ----
    // Options "name=", "multiline", "startgroup", "endgroup", "hide"/"hidden". Answers the
    // id, or 0 when the window is not a live user window. Every other operation answers 0
    // (GetEditText null) for an id that is not a live edit box.
    int CreateEditBox(int windowId, int x, int y, int width, int height, const char* options);
    // Answers 1; a null filter removes it.
    int SetCharacterFilter(int id, CharacterFilter filter, void* context, void* extra);
    int ShowEditBox(int id);
    int ClearEditBox(int id);
    int SetEditText(int id, const char* text);
    int EditTextLength(int id);
    // With a buffer of size + 1 bytes: at most size characters and the zero, answering
    // the buffer. Without: the whole text in a buffer the edit box owns until the next
    // such call or its removal (null when it cannot be had).
    char* GetEditText(int id, char* buffer, int size);
    platform::LRESULT EditBoxMessage(platform::HWND, platform::UINT, platform::WPARAM,
                                     platform::LPARAM) override;

    // ---- List boxes (ListBoxControl.cpp) ----
    // Options "sunken", "noscrollbar", "defaultfont", "defaultColors". Answers the id, or 0
    // when the window is not a live user window. The other operations answer 0 (Selection
    // -1) for an id that is not a live list box.
    int CreateListBox(int windowId, int x, int y, int width, int height, const char* options);
    // Appends a line with an optional data text (copied); the first line ever added is
    // selected.
    int AddString(int id, const char* text, const char* dataText);
    // Empties the list and its data texts; the count of lines ever added stays.
    int ClearList(int id);
    // The line last highlighted or double-clicked, once: afterwards -1 until the next.
    int ListSelection(int id);
    int HasListSelection(int id) const;
    // Highlights the line without telling anyone (the stored selection stays).
    int SelectListLine(int id, int index);
    int IsListBox(int id) const;
    // Makes the window the list box's description pane: it is drawn off-screen, held,
    // and shows the highlighted line's data text from now on, starting with the current one.
    int AttachWindow(int listBoxId, int windowId);

private:
    void MakeEditBox(Request& request);
    void MakeListBox(Request& request);
    // The owner's WM_COMMAND from a list box, and its WM_CTLCOLORLISTBOX (false: default).
    void ListBoxCommand(UserWindow& owner, RegistryEntry& entry, platform::WORD notification);
    bool ListBoxColours(platform::HDC dc, platform::HWND control, platform::LRESULT* brush);
    void MakeButton(Request& request);
    void ButtonPressed(RegistryEntry& entry, bool raiseEvent);
    std::atomic<int> m_iLastControlRight{0}, m_iLastControlBottom{0};
    std::atomic<int> m_iLastControlWidth{0}, m_iLastControlHeight{0};

    bool SendRequest(RequestSelector selector, platform::LPARAM parameter);
    // What every control's creation request holds alike: its kind, the creation flags, the
    // owner window, the rectangle (sizes as the control takes them) and the options text.
    static void FillControlRequest(Request& request, RequestType type, RegistryEntry& owner, int x, int y,
                                   int width, int height, const char* options);
    // Sends a creation request to the user-interface thread: the new id, or 0 when it failed.
    int SendCreation(Request& request);
    platform::LRESULT HandleRequest(platform::WPARAM selector, platform::LPARAM parameter);

    // The user-interface thread's side of a create request, by request type.
    void CarryOut(Request& request);
    void MakeUserWindow(Request& request);
    void MakeImage(Request& request);
    void MakeScrollBar(Request& request);
    void DestroyControl(RegistryEntry& entry);

    // The creation message of a user window: its surfaces, colours, font and entry.
    void AdoptUserWindow(platform::HWND window, Request& request);
    void SetUpFont(UserWindow& window);
    void PaintUserWindow(UserWindow& window);
    void UserWindowDestroyed(RegistryEntry& entry);
    void TearDown();

    std::unique_ptr<WindowSystem> m_pSystem;
    ObjectRegistry m_registry;
    std::thread::id m_uiThread;

    std::atomic<platform::HWND> m_hMainWindow{nullptr};
    platform::HDC m_hMainScreen = nullptr;
    platform::HDC m_hMainOffScreen = nullptr;
    platform::HBITMAP m_hMainOffScreenBitmap = nullptr;
    platform::HGDIOBJ m_hMainOldBitmap = nullptr;
    int m_iMainLineHeight = 0;
    platform::POINT m_ptMainClient{};
    std::atomic<UserWindow*> m_pMainUserWindow{nullptr};
    std::atomic<int> m_iCurrentWindow{0};
    std::vector<UserWindow*> m_userWindows; // user-interface thread only
    bool m_bTearingDown = false;

    mutable std::mutex m_diagnosticLock;
    DiagnosticSink m_diagnosticSink;

    // Events and waits.
    // A function that request 3 runs on the user-interface thread for a waiting caller.
    struct UiThreadCall
    {
        UiFunction m_pFunction = nullptr;
        void* m_pObject = nullptr;
        void* m_pData = nullptr;
        platform::HANDLE m_hThread = nullptr; // the caller, suspended while the function runs
        std::atomic<int> m_iDone{0};
    };
    // A wait that request 4 registers before it suspends the waiting thread.
    struct PendingWait
    {
        std::vector<WaitRecord> m_records;
        platform::HANDLE m_hThread = nullptr;
        std::atomic<int> m_iSpin{0}; // 1 until the user-interface thread has suspended the waiter
    };
    void RunCall(UiThreadCall& call);
    void SuspendWaiter(PendingWait& wait);
    void ForgetWaits(platform::HWND window);
    WaitList m_waitList; // user-interface thread only
    WaitState m_waitState;

    // Focus and the window procedures.
    bool ClaimBusy(UserWindow& window, BusyState state);
    void ReleaseBusy(UserWindow& window);
    bool QueryClipped(platform::HDC surface, const platform::RECT& client, const char* what);
    void ScrollBarMessage(platform::HWND owner, platform::WPARAM wParam, platform::LPARAM lParam);
    void CommandMessage(UserWindow* window, platform::WPARAM wParam, platform::LPARAM lParam);
    void MenuSelectMessage(platform::WPARAM wParam, platform::LPARAM lParam);
    void PrintDiagnostic(UserWindow& window, const std::string& line);
    std::atomic<platform::HDC> m_hMainDrawingTarget{nullptr};
    std::atomic<bool> m_bMainOffScreen{false};
    std::atomic<bool> m_bMainCaptionDrag{false};
    bool m_bMainFirstPaintDone = false;            // user-interface thread only
    bool m_bPendingMove = false;                   // user-interface thread only
    platform::HWND m_hPendingMoveWindow = nullptr; // user-interface thread only
    std::atomic<int> m_iDebugWindow{0};
    DiagnosticPrinter m_diagnosticPrinter; // under m_diagnosticLock
};

} // namespace toolkit
