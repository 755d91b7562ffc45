/*
 * Runs nginx as a child process for the tests. The constructor makes a temporary directory with a
 * www folder and calls Start up to three times. Start takes a free port, writes a configuration
 * that keeps the pid file, logs and temporary paths inside that directory, then forks and executes
 * nginx, polling every 20 ms until the port accepts connections or the child exits. The destructor
 * sends SIGTERM, falls back to SIGKILL, and removes the directory. Url and Put address the server
 * and place files in www for it to serve.
 */
#include "NginxServer.h"

#include "ScriptedServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace webtest {

namespace {

// How long nginx may take to accept connections after it was started.
constexpr int kStartWaitMs = 5000;
// How long it may take to end after SIGQUIT/SIGTERM before it is killed.
constexpr int kStopWaitMs = 3000;
// Ports tried (each a fresh free port) when another program takes one first.
constexpr int kStartAttempts = 3;

// Makes one connect attempt to the loopback port and returns true only if it succeeds. The socket
// is closed either way.
bool Accepts(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

} // namespace

std::string NginxProgram()
{
    // Returns the first of the two paths that is executable, or "" when neither is.
    for (const char* p : {"/usr/sbin/nginx", "/usr/bin/nginx"})
        if (::access(p, X_OK) == 0)
            return p;
    return "";
}

NginxServer::NginxServer()
{
    // mkdtemp replaces the XXXXXX in place, so templ holds the created path afterwards.
    char templ[] = "/tmp/qv-web-nginx-XXXXXX";
    if (!::mkdtemp(templ))
    {
        m_sWhy = "cannot make a temporary directory";
        return;
    }
    m_sDir = templ;
    m_sWww = m_sDir + "/www";
    std::filesystem::create_directories(m_sWww);
    std::filesystem::permissions(m_sDir, std::filesystem::perms(0755));
    // Each call to Start takes a new port, so a retry gets past a port that was lost to another
    // program.
    for (int attempt = 0; attempt < kStartAttempts && !Started(); ++attempt)
        Start();
}

bool NginxServer::Start()
{
    std::string program = NginxProgram();
    if (program.empty())
    {
        m_sWhy = "nginx is not installed";
        return false;
    }
    m_iPort = FreePort();
    std::string conf = m_sDir + "/nginx.conf";
    {
        std::ofstream out(conf);
        // master_process off and daemon off keep nginx running as this forked child, so the pid
        // used by waitpid and kill is nginx itself.
        out << "master_process off;\n"
            << "daemon off;\n"
            << "worker_processes 1;\n"
            << "error_log " << m_sDir << "/error.log;\n"
            << "pid " << m_sDir << "/nginx.pid;\n"
            << "events { worker_connections 64; }\n"
            << "http {\n"
            << "  access_log off;\n"
            << "  client_body_temp_path " << m_sDir << "/body;\n"
            << "  proxy_temp_path " << m_sDir << "/proxy;\n"
            << "  fastcgi_temp_path " << m_sDir << "/fastcgi;\n"
            << "  uwsgi_temp_path " << m_sDir << "/uwsgi;\n"
            << "  scgi_temp_path " << m_sDir << "/scgi;\n"
            << "  default_type application/octet-stream;\n"
            << "  types { image/jpeg jpg; image/gif gif; }\n"
            << "  server {\n"
            << "    listen 127.0.0.1:" << m_iPort << ";\n"
            << "    root " << m_sWww << ";\n"
            << "  }\n"
            << "}\n";
    }
    pid_t pid = ::fork();
    if (pid == 0)
    {
        // Only nginx's own error log is kept; its terminal output is dropped.
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::execl(program.c_str(), program.c_str(), "-c", conf.c_str(), "-p", m_sDir.c_str(), nullptr);
        ::_exit(127);
    }
    if (pid < 0)
    {
        m_sWhy = "fork failed";
        return false;
    }
    // The loop makes at most 5000 / 20 = 250 checks before giving up.
    for (int waited = 0; waited < kStartWaitMs; waited += 20)
    {
        int status = 0;
        // WNOHANG reaps the child without blocking, but only if it has already exited.
        if (::waitpid(pid, &status, WNOHANG) == pid)
        {
            m_sWhy = "nginx ended at start (see " + m_sDir + "/error.log)";
            return false;
        }
        if (Accepts(m_iPort))
        {
            m_pid = pid;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    m_sWhy = "nginx did not accept connections in time";
    return false;
}

NginxServer::~NginxServer()
{
    if (m_pid > 0)
    {
        ::kill(m_pid, SIGTERM);
        int waited = 0;
        // The loop waits up to 3000 / 20 = 150 polls for a clean exit.
        for (; waited < kStopWaitMs; waited += 20)
        {
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // waited reaches the limit only when the loop ran out without the child exiting.
        if (waited >= kStopWaitMs)
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    if (!m_sDir.empty())
    {
        std::error_code ec;
        // The error_code overload reports failure through ec instead of throwing, so the
        // destructor does not throw.
        std::filesystem::remove_all(m_sDir, ec);
    }
}

std::string NginxServer::Url(const std::string& path) const
{
    return "HTTP://127.0.0.1:" + std::to_string(m_iPort) + path;
}

void NginxServer::Put(const std::string& name, const std::string& content) const
{
    // Binary mode writes the content byte for byte.
    std::ofstream out(m_sWww + "/" + name, std::ios::binary);
    out << content;
}

} // namespace webtest
