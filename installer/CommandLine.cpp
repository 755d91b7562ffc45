/*
 * Turns the setup program's argument list into one CommandLine holding an action and the option
 * values. Arguments are read left to right and compared with the option texts from Text. Help or
 * version returns at once. An unknown argument, or a prefix or log option without a non-empty
 * value after it, ends the parse as Bad with an error text. After the loop, rules on combinations
 * reject some mixes, and the action is picked with uninstall first, then list, then silent, then
 * windowed.
 */
#include "installer/CommandLine.h"

#include "installer/Texts.h"

namespace installer {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    bool silent = false;
    bool prefixGiven = false;
    bool uninstall = false;
    bool list = false;
    // Marks the line as Bad with the given text and returns it, so every error return also carries
    // the options read up to that point.
    auto bad = [&line](std::string error) {
        line.action = CommandAction::Bad;
        line.error = std::move(error);
        return line;
    };
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& a = arguments[i];
        // Help and version return at once: options before them have been checked, options after
        // them are never looked at.
        if (a == Text(kOptionHelp))
        {
            line.action = CommandAction::Help;
            return line;
        }
        if (a == Text(kOptionVersion))
        {
            line.action = CommandAction::Version;
            return line;
        }
        if (a == Text(kOptionSilent))
        {
            silent = true;
        }
        else if (a == Text(kOptionIgnoreVersion))
        {
            line.ignoreVersion = true;
        }
        else if (a == Text(kOptionPrefix))
        {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty())
                return bad(Text(kPrefixNeedsFolder));
            // ++i uses up the value, so it is not read as an option. A later prefix replaces an
            // earlier one.
            line.prefix = arguments[++i];
            prefixGiven = true;
        }
        else if (a == Text(kOptionLog))
        {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty())
                return bad(Text(kLogNeedsFile));
            // As with the prefix, the file name is taken from the next argument, and a later log
            // option replaces an earlier one.
            line.logFile = arguments[++i];
        }
        else if (a == Text(kOptionUninstall))
        {
            uninstall = true;
        }
        else if (a == Text(kOptionForce))
        {
            line.force = true;
        }
        else if (a == Text(kOptionList))
        {
            list = true;
        }
        else if (a == Text(kOptionDesktopEntries))
        {
            line.desktopEntries = true;
        }
        else
        {
            return bad(std::string(Text(kBadOption)) + a);
        }
    }
    if (!silent && line.ignoreVersion)
        return bad(Text(kIgnoreVersionSilentOnly));
    if (line.force && !uninstall)
        return bad(Text(kForceUninstallOnly));
    // For example, uninstall together with list, or list together with silent, is rejected. The
    // error names the uninstall option whenever uninstall was given, and the list option
    // otherwise.
    if ((uninstall || list) && (line.ignoreVersion || !line.logFile.empty() || line.desktopEntries ||
                                (uninstall && list) || (list && silent)))
        return bad(std::string(Text(kBadOption)) + (uninstall ? Text(kOptionUninstall) : Text(kOptionList)));
    (void)prefixGiven;
    line.silent = silent;
    // Precedence: uninstall with silent gives Uninstall, while the silent flag is still stored in
    // line.silent.
    line.action = uninstall ? CommandAction::Uninstall
                  : list    ? CommandAction::List
                  : silent  ? CommandAction::Silent
                            : CommandAction::Windowed;
    return line;
}

} // namespace installer
