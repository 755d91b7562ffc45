#include "toolkit/app/ToolkitApplication.h"

#include "toolkit/app/WindowObject.h"
#include "toolkit/windows/WindowManager.h"

#include <condition_variable>
#include <mutex>

namespace toolkit {

namespace {

// The process-wide first-window state. Only the user-interface thread makes the frame
// window; a thread that asks for a window before it exists waits for it.
enum class FirstWindow
{
    NotMade,
    Making, // the user-interface thread is making it now
    Made,
};

std::mutex g_firstWindowLock;
std::condition_variable g_firstWindowChanged;
FirstWindow g_firstWindow = FirstWindow::NotMade; // under g_firstWindowLock
// Counts applications torn down: a thread waiting for the first window of an application
// that goes away gives up.
unsigned g_iApplicationsEnded = 0; // under g_firstWindowLock

} // namespace

ToolkitApplication::ToolkitApplication(platform::HINSTANCE instance, platform::HWND applicationWindow,
                                       ThemeLibraryLoader* themeLoader)
    : m_pManager(std::make_unique<WindowManager>(instance, applicationWindow, themeLoader)),
      m_pWorkBuffer(std::make_unique<char[]>(kWorkBufferSize))
{}

ToolkitApplication::~ToolkitApplication()
{
    {
        std::lock_guard lock(g_firstWindowLock);
        g_firstWindow = FirstWindow::NotMade;
        ++g_iApplicationsEnded;
    }
    g_firstWindowChanged.notify_all();
    m_pManager.reset();
}

bool ToolkitApplication::FirstWindowMade()
{
    std::lock_guard lock(g_firstWindowLock);
    return g_firstWindow == FirstWindow::Made;
}

std::unique_ptr<WindowObject> ToolkitApplication::CreateWindow(int x, int y, int width, int height,
                                                               const char* title, const char* options)
{
    return MakeWindow(*m_pManager, kFirstWindowId, x, y, width, height, title, options);
}

std::unique_ptr<ListBoxObject> ToolkitApplication::AddListBox(int x, int y, int width, int height,
                                                              const char* options)
{
    const int id = m_pManager->CreateListBox(kFirstWindowId, x, y, width, height, options);
    return id != 0 ? std::make_unique<ListBoxObject>(*m_pManager, id) : nullptr;
}

std::unique_ptr<WindowObject> ToolkitApplication::MakeWindow(WindowManager& manager, int parentId, int x,
                                                             int y, int width, int height, const char* title,
                                                             const char* options)
{
    {
        std::unique_lock lock(g_firstWindowLock);
        const unsigned generation = g_iApplicationsEnded;
        for (;;)
        {
            if (g_firstWindow == FirstWindow::NotMade && manager.MainUserWindow())
                g_firstWindow = FirstWindow::Made; // the frame was opened without us
            if (g_firstWindow == FirstWindow::Made)
                break;
            if (manager.OnUiThread())
            {
                // Making: a window procedure of the frame that asks for a window gets none.
                if (g_firstWindow == FirstWindow::Making)
                    return nullptr;
                g_firstWindow = FirstWindow::Making;
                lock.unlock();
                const int id = manager.OpenFrame(x, y, width, height, title, options);
                lock.lock();
                g_firstWindow = id != 0 ? FirstWindow::Made : FirstWindow::NotMade;
                lock.unlock();
                g_firstWindowChanged.notify_all();
                return WindowObject::Adopt(manager, id);
            }
            g_firstWindowChanged.wait(lock);
            if (g_iApplicationsEnded != generation)
                return nullptr;
        }
    }
    return WindowObject::Adopt(manager, manager.CreateWindow(parentId, x, y, width, height, title, options));
}

} // namespace toolkit
