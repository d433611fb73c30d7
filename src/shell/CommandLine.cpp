/*
 * Both searches skip argument 0. A project name passes through Unquoted, FileExtension and
 * FullPath, while the switches are compared with the arguments as given, without Unquoted.
 */
#include "shell/CommandLine.h"

#include "platform/TextFiles.h"
#include "shell/ShellText.h"

#include <filesystem>
#include <system_error>

namespace orvik::command_line_cpp {
namespace {

std::string_view Unquoted(std::string_view text)
{
    text = TrimBlanks(text);
    // The size test keeps a lone quote from counting as its own partner.
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        text = text.substr(1, text.size() - 2);
    return text;
}

// From the last dot of the file name part, dot included.
std::string_view FileExtension(std::string_view name)
{
    const std::size_t slash = name.find_last_of('/');
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = name.find_last_of('.');
    // A dot before the last slash belongs to a folder: in "/a.orv/readme" the slash is at 6 and
    // the dot at 2, so there is no extension.
    if (dot == std::string_view::npos || dot < start)
        return {};
    return name.substr(dot);
}

std::string FullPath(std::string_view name)
{
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(name), ec);
    // Without a usable current folder the name stays as given, perhaps relative, rather than
    // losing the argument.
    if (ec)
        path = std::filesystem::path(name);
    return path.lexically_normal().string();
}

} // namespace
} // namespace orvik::command_line_cpp

namespace orvik {

std::string CommandLineProjectFile(const std::vector<std::string>& arguments)
{
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view name = command_line_cpp::Unquoted(arguments[i]);
        if (SameText(command_line_cpp::FileExtension(name), ".orv"))
            return command_line_cpp::FullPath(name);
    }
    return {};
}

bool HasDeveloperModeSwitch(const std::vector<std::string>& arguments)
{
    for (std::size_t i = 1; i < arguments.size(); ++i)
        if (SameText(arguments[i], "-devmode") || SameText(arguments[i], "/devmode"))
            return true;
    return false;
}

} // namespace orvik
