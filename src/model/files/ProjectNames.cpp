/*
 * Measures a name against the project file's limit in UTF-8 bytes; one function words the refusal,
 * the other turns it into a yes or no for a dialog.
 */
#include "model/files/ProjectNames.h"

#include "model/files/ProjectFileFormat.h"
#include "platform/AppText.h"

namespace orvik {

std::optional<std::string> ProjectNameRefusal(std::string_view AName)
{
    if (AName.size() <= ProjectMaxNameBytes) return std::nullopt;
    return AppMessageTextFmt("Nazwa ma %s bajtow w UTF-8, a plik projektu zapisuje nazwy do %s bajtow. Skroc ja.",
                             {AppNumberText(static_cast<std::int64_t>(AName.size())),
                              AppNumberText(static_cast<std::int64_t>(ProjectMaxNameBytes))});
}

bool ProjectNameFits(std::string_view AName, std::string& AError)
{
    const std::optional<std::string> refusal = ProjectNameRefusal(AName);
    // AError keeps its old text when the name fits.
    if (refusal) AError = *refusal;
    return !refusal;
}

} // namespace orvik
