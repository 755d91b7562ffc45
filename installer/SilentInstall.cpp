/*
 * Carries out the install for the command line. SilentFrontEnd takes the place of the windows and
 * prints each question, message and progress step as one prefixed line to the stream it was given.
 * RunSilentInstall makes one front end and one session on the stack, runs the session and turns
 * its outcome into the exit status.
 */
#include "installer/SilentInstall.h"

#include "installer/Texts.h"

namespace installer {

bool SilentFrontEnd::AskToContinue(const char* question, const char* title)
{
    // The question is printed even though no one answers it, so the output shows what was decided.
    std::fprintf(m_out, "%s%s\n", Text(kSilentPrefix), question);
    if (!m_ignoreVersion)
        std::fprintf(m_out, "%s%s\n", Text(kSilentPrefix), Text(kVersionRefused));
    // --ignore-version is the whole answer: true goes on, false stops the install as a refusal.
    return m_ignoreVersion;
}

void SilentFrontEnd::ShowMessage(const char* text, const char* title, unsigned flags)
{
    std::fprintf(m_out, "%s%s\n", Text(kSilentPrefix), text);
}

void SilentFrontEnd::Progress(uint64_t done, uint64_t total)
{
    int percent = ProgressPercent(done, total);
    // Only a change of percent prints, so many calls at the same percent give one line;
    // m_lastPercent starting at -1 lets the first report through.
    if (percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    // %llu needs unsigned long long, hence the casts; a percent of 42 with done 420 and total 1000
    // prints "installing: 42% (420 of 1000 bytes)".
    std::string line = FormatText(Text(kProgressLine), percent, static_cast<unsigned long long>(done),
                                  static_cast<unsigned long long>(total));
    std::fprintf(m_out, "%s%s\n", Text(kSilentPrefix), line.c_str());
}

void SilentFrontEnd::Finish(InstallSession& session)
{
    std::string line = FormatText(Text(kInstalledLine), session.ProductFolder().c_str());
    std::fprintf(m_out, "%s%s\n", Text(kSilentPrefix), line.c_str());
}

int RunSilentInstall(InstallOptions options, bool ignoreVersion, std::FILE* out)
{
    // The front end is declared first so it is destroyed after the session that holds it.
    SilentFrontEnd frontEnd(ignoreVersion, out);
    InstallSession session(std::move(options), frontEnd);
    InstallOutcome outcome = session.Run();
    // Flushed so that the last lines reach the stream before the caller exits with the status.
    std::fflush(out);
    // A silent install is never cancelled; should a front end do so, it is
    // not a success.
    return outcome == InstallOutcome::Cancelled ? 1 : static_cast<int>(outcome);
}

} // namespace installer
