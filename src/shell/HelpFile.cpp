#include "shell/HelpFile.h"

#include "platform/AppText.h"
#include "platform/Paths.h"
#include "shell/AppLanguages.h"

namespace orvik {

std::filesystem::path FindHelpFile(std::string& helpError)
{
    std::filesystem::path page;
    if (PrepareLanguageHelp(page, helpError)) return page;
    if (auto found = FindResourcePath("Help.html")) return *found;
    return {};
}

bool OpenHelpFile(const std::function<bool(const std::filesystem::path& AFile)>& AOpenFile)
{
    std::string helpError;
    const std::filesystem::path page = FindHelpFile(helpError);
    if (!page.empty()) {
        if (AOpenFile && AOpenFile(page)) return true;
        // Without a browser the page can still be opened by hand, so the message says where it is.
        AppMessageDlgFmt("help.open.error", "Nie mozna otworzyc pliku pomocy w przegladarce.\r\nPlik pomocy: %s",
                         {page.string()}, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    // The language help's trouble matters only when there is no Help.html to fall back on.
    if (!helpError.empty())
        AppMessageDlgFmt("help.prepare.error", "Nie mozna przygotowac pliku pomocy: %s", {helpError},
                         TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    else
        AppMessageDlg("Nie znaleziono pliku Help.html.", TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    return false;
}

} // namespace orvik
