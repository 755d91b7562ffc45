// The Web built-ins (-800 .. -810) and the download request.
//
// The downloader's settings (prefix, size limits, switches, last error) are
// process-wide and live in web::CWebState. Each thread slot has its own
// download context and connection here; a download is prepared (prefix applied,
// URL read) on the interpreter's thread when the script calls Web.DownloadFile,
// and the waiting on the network happens in the request, which runs at once
// when no script thread is active and on a worker thread otherwise. The
// connection stops on the slot's kill request (KillSubProcesses) and when the
// run ends.
#include "script/compiler/Error.h"
#include "script/vm/BuiltinRegistry.h"
#include "script/vm/VmLimits.h"
#include "web/Downloader.h"
#include "web/FileParameters.h"
#include "web/WebState.h"

#include <array>
#include <memory>
#include <mutex>

namespace vm {

namespace {

// Argument bytes of a String passed by value.
constexpr uint32_t kStringArg = 256;

struct WebSlot
{
    web::DownloadContext context;
    std::unique_ptr<web::CWebConnection> connection = std::make_unique<web::CWebConnection>();
};

// One per thread slot, made when a slot first uses the downloader.
class WebSlots
{
public:
    WebSlot& For(int slotNumber)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto& entry = m_slots.at(static_cast<size_t>(slotNumber));
        if (!entry)
        {
            entry = std::make_unique<WebSlot>();
            entry->context.m_iThread = slotNumber;
        }
        return *entry;
    }

    // A run starts with fresh connections, as every slot gets a new socket object.
    // Workers of the previous run have been joined by then.
    void ResetForRun()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (size_t i = 0; i < m_slots.size(); ++i)
            if (m_slots[i])
            {
                m_slots[i]->connection = std::make_unique<web::CWebConnection>();
                m_slots[i]->context = web::DownloadContext{};
                m_slots[i]->context.m_iThread = static_cast<int>(i);
            }
    }

private:
    std::mutex m_lock;
    std::array<std::unique_ptr<WebSlot>, kThreadSlots> m_slots;
};

WebSlots& Slots()
{
    static WebSlots* slots = new WebSlots;
    return *slots;
}

} // namespace

void RegisterWebBuiltins(BuiltinRegistry& r)
{
    r.AddRunStartHook([] {
        Slots().ResetForRun();
        // The downloader's log lines (status messages and its own diagnostics)
        // go to the engine's message output, which the host chooses.
        web::CWebState::Instance().SetLogSink(
            [](const std::string& line) { script::SendEngineMessage(line); });
    });

    r.Add(-800, "Web.WritetoLog", 0, [](BuiltinCall&) {});
    r.Add(-801, "Web.LastResult", 0,
          [](BuiltinCall& c) { c.ReturnInt(web::CWebState::Instance().LastErrorCode()); });
    r.Add(-802, "Web.SetPrefix", kStringArg,
          [](BuiltinCall& c) { web::CWebState::Instance().SetPrefix(c.StringArg(0)); });
    r.Add(-803, "Web.GetPrefix", 0,
          [](BuiltinCall& c) { c.ReturnString(web::CWebState::Instance().Prefix()); });
    r.Add(-804, "Web.ResetPrefix", 0, [](BuiltinCall&) { web::CWebState::Instance().SetPrefix(""); });
    r.Add(-805, "Web.DownloadFile", 2 * kStringArg, [](BuiltinCall& c) {
        // (url, file): the first argument lies highest.
        c.slot.request.url = c.StringArg(kStringArg);
        c.slot.request.file = c.StringArg(0);
        WebSlot& ws = Slots().For(c.slot.number);
        ws.context.m_iThread = c.slot.number;
        web::PrepareDownload(ws.context, c.slot.request.url, c.slot.request.file);
        c.PostRequest(kRequestDownload);
    });
    r.Add(-806, "Web.SetFileParameters", kStringArg, [](BuiltinCall& c) {
        WebSlot& ws = Slots().For(c.slot.number);
        c.ReturnInt(web::SetFileParameters(ws.context, c.StringArg(0)));
    });
    r.Add(-807, "Web.FileExtension", 0,
          [](BuiltinCall& c) { c.ReturnString(web::CWebState::Instance().Extension()); });
    r.Add(-808, "Web.GetErrorMsg", 0,
          [](BuiltinCall& c) { c.ReturnString(web::CWebState::Instance().TakeErrorMessage()); });
    r.Add(-809, "Web.WriteStatusMessages", 4,
          [](BuiltinCall& c) { web::CWebState::Instance().SetStatusMessages(c.IntArg(0)); });
    // The text is not read: any call switches ignoring 403 and 404 on.
    r.Add(-810, "Web.IgnoreErrors", kStringArg,
          [](BuiltinCall&) { web::CWebState::Instance().SetIgnoreErrors(true); });

    r.SetRequestExecutor(kRequestDownload, [](ThreadSlot& slot, RequestState&) {
        WebSlot& ws = Slots().For(slot.number);
        ws.connection->WatchKillFlags(&slot.killRequest, &slot.runEnded);
        ws.connection->ClearKill();
        return int32_t(web::Download(ws.context, *ws.connection));
    });
}

} // namespace vm
