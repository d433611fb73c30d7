#pragma once
// What the command line may hold: a project file to open and the developer-mode switch.
// The arguments are given whole, argument 0 being the program itself.
#include <string>
#include <vector>

namespace orvik {

// The full path of the first argument after the program whose extension is ".orv" (any case), after
// trimming blanks and dropping one pair of matching surrounding quotes; relative names are taken
// from the current folder. Whether the file exists is not checked. Empty when no argument matches.
std::string CommandLineProjectFile(const std::vector<std::string>& arguments);

// Some argument after the program is "-devmode" or "/devmode" (any case).
bool HasDeveloperModeSwitch(const std::vector<std::string>& arguments);

} // namespace orvik
