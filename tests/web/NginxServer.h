#pragma once
// nginx on 127.0.0.1 for the normal paths: started in the foreground with a
// configuration in a temporary directory, serving that directory's www/ folder,
// and stopped (and its directory removed) by the destructor.

#include <string>
#include <sys/types.h>

namespace webtest {

class NginxServer
{
public:
    NginxServer();
    ~NginxServer();

    // False when nginx is not installed or did not start; Why() says which.
    bool Started() const { return m_pid > 0; }
    const std::string& Why() const { return m_sWhy; }

    int Port() const { return m_iPort; }
    std::string Url(const std::string& path) const;
    // Writes a file to be served at "/" + name.
    void Put(const std::string& name, const std::string& content) const;
    const std::string& WwwDir() const { return m_sWww; }

private:
    bool Start();

    std::string m_sDir;
    std::string m_sWww;
    int m_iPort = 0;
    pid_t m_pid = -1;
    std::string m_sWhy;
};

// Path of the nginx program, or "" when it is not installed.
std::string NginxProgram();

} // namespace webtest
