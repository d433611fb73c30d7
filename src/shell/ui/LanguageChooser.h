#pragma once
// The language chooser of the first start. It shows before the text catalogue exists, so its texts
// are fixed and it is never localised.
#include <memory>
#include <string>
#include <vector>

class QDialog;

namespace orvik {

// "Jezyk programu / Application language": a drop-down list of the names with the default row
// selected and an OK button; the caller owns it.
std::unique_ptr<QDialog> CreateLanguageChooserForm(const std::vector<std::string>& names, int defaultIndex);
// Runs the chooser modally; true with the selected row (-1 for none) when OK closed it.
bool ShowLanguageChooser(const std::vector<std::string>& names, int defaultIndex, int& chosen);
// The start-up step: asks through the chooser when no language is chosen yet.
bool ChooseAppLanguageAtStart();

} // namespace orvik
