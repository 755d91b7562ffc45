#pragma once
// Shared fixture of the downloader's tests: a fresh Web state with short waits,
// its log lines captured, and a temporary directory for the files written.

#include "web/WebState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace webtest {

class WebFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        web::CWebState& state = web::CWebState::Instance();
        state.Reset();
        web::WebTimings t;
        t.m_iRetrySleepMs = 5;
        t.m_iConnectTimeoutMs = 2000;
        t.m_iReceiveTimeoutMs = 300;
        state.SetTimings(t);
        state.SetLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> guard(m_logLock);
            m_log.push_back(line);
        });
        char templ[] = "/tmp/qv-web-test-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        m_dir = templ;
        // The downloader's cross-process lock lives in a runtime folder of the
        // test's own, so that tests run side by side (and other programs of this
        // user) never wait for each other's downloads.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        m_bHadRuntime = runtime != nullptr;
        if (runtime)
            m_sOldRuntime = runtime;
        std::string own = (m_dir / "run").string();
        ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
        ::setenv("XDG_RUNTIME_DIR", own.c_str(), 1);
    }

    void TearDown() override
    {
        if (m_bHadRuntime)
            ::setenv("XDG_RUNTIME_DIR", m_sOldRuntime.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        web::CWebState::Instance().Reset();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Names of every file in the temporary directory (leftovers show here),
    // but for the runtime folder.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(m_dir))
            if (e.path().filename() != "run")
                out.push_back(e.path().filename().string());
        return out;
    }

    std::vector<std::string> Log()
    {
        std::lock_guard<std::mutex> guard(m_logLock);
        return m_log;
    }

    bool Logged(const std::string& text)
    {
        for (const std::string& line : Log())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::filesystem::path m_dir;
    bool m_bHadRuntime = false;
    std::string m_sOldRuntime;
    std::mutex m_logLock;
    std::vector<std::string> m_log;
};

} // namespace webtest
