#pragma once
// What the shell asks of the desktop: one HTTPS request for the update check, and the browser,
// which opens only https addresses and files the program wrote or found itself.
#include "shell/UpdateCheck.h"

#include <filesystem>
#include <string>

namespace orvik {

// GET with the program's user agent, 8000 ms without progress as the time-out, no cache and the
// certificate checks on. Runs a local event loop that takes no user input until the reply is in.
THttpReply HttpGetText(const std::string& address);
// An absolute https address in the browser; false for any other address or when no browser opened.
bool OpenAddressInBrowser(const std::string& address);
// A local file in the browser, as a file URL; false when it does not exist or nothing opened it.
bool OpenFileInBrowser(const std::filesystem::path& file);
// The update check on the real network and browser, with the hourglass while it runs.
TUpdateCheckPort DesktopUpdateCheckPort();
// The help command in the browser.
bool OpenHelpFile();

} // namespace orvik
