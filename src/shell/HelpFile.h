#pragma once
// The help command: the chosen language's page unpacked from the language pack, else a "Help.html"
// found by the resource search, opened in the browser.
#include <filesystem>
#include <functional>
#include <string>

namespace orvik {

// The page to open; empty when there is none, with the language help's error (empty when the
// language help was not the reason) in helpError.
std::filesystem::path FindHelpFile(std::string& helpError);
// Opens the page through AOpenFile (an empty slot opens nothing) and shows why when it cannot,
// with the page's path when only the opening failed; whether it opened.
bool OpenHelpFile(const std::function<bool(const std::filesystem::path& AFile)>& AOpenFile);

} // namespace orvik
