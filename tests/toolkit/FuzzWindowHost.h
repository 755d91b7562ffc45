#pragma once
// A window manager for fuzz targets: started once on a user-interface thread of its own,
// with its first window (id 1) and an image (id 2) open; the fuzzer's thread plays the
// worker that draws. It lives until the process ends.

#include "platform/Display.h"
#include "platform/User.h"
#include "toolkit/windows/WindowManager.h"

#include <future>
#include <thread>

namespace toolkit::fuzzing {

inline WindowManager& Host()
{
    static WindowManager* manager = [] {
        platform::SelectPresenter(platform::PresenterKind::Headless);
        std::promise<WindowManager*> ready;
        std::thread([&ready] {
            auto* made = new WindowManager();
            made->OpenFrame(0, 0, 320, 200, "Fuzz", "");
            ready.set_value(made);
            platform::MSG message{};
            while (platform::GetMessageA(&message, nullptr, 0, 0) > 0)
            {
                platform::TranslateMessage(&message);
                platform::DispatchMessageA(&message);
            }
        }).detach();
        WindowManager* made = ready.get_future().get();
        made->CreateImage(160, 60);
        return made;
    }();
    return *manager;
}

} // namespace toolkit::fuzzing
