// Message boxes whose texts are made from data: a save refused for a very long name (and for one
// longer than a screen could show), the world-map export's question about files it would replace,
// the notice about shortcut profiles that cannot be stored, and the XEX export's warning about DLI
// entries past the timing limit, short and taller than a screen.
#include "Gallery.h"

#include "exchange/WorldMapExport.h"
#include "exchange/XexDliCode.h"
#include "model/DliColorProgram.h"
#include "model/files/ProjectFileLimits.h"
#include "platform/AtomicFile.h"
#include "platform/SettingsStore.h"
#include "platform/qt/AppMessageBox.h"
#include "support/DenseDliProgram.h"
#include "shell/ShortcutProfiles.h"
#include "shell/ui/FormLocalizer.h"

#include <QDir>
#include <QMessageBox>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace orvik::gallery {

namespace {

std::filesystem::path SampleFolder(const char* AName)
{
    return std::filesystem::path(QDir::tempPath().toStdString()) / AName;
}

std::unique_ptr<QWidget> MessageBox(const TAppMessageBox& AMessage)
{
    TQtAppMessageBox box = CreateAppMessageBox(AMessage);
    // The caption is the system's word, and the text was looked up as it was made.
    ExcludeFromLocalization(box.Box.get());
    return std::unique_ptr<QWidget>(box.Box.release());
}

// The error of a save under a name of ALength letters, as the program's file writing words it.
std::string SaveErrorText(std::size_t ALength)
{
    const std::filesystem::path folder = SampleFolder("orvik-gallery-pictures");
    std::filesystem::create_directories(folder);
    try {
        WriteFileAtomic(folder / (std::string(ALength - 6, 'a') + "bcdefg.orv"), std::string_view("ORV"));
    } catch (const std::exception& error) {
        return error.what();
    }
    return "the name was taken";
}

} // namespace

// Past what one file name may hold: the name is broken over lines, whole.
std::unique_ptr<QWidget> BuildLongNameError()
{
    return MessageBox({SaveErrorText(296), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}});
}

// Longer than the screen could show: the name is cut in its middle, the reason stays whole.
std::unique_ptr<QWidget> BuildVeryLongNameError()
{
    return MessageBox({SaveErrorText(40000), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}});
}

// A world map of 4096 x 4096 beside another map: the step, the total, the file's limit, the room
// left and what the step adds, the numbers grouped as the language writes them.
std::unique_ptr<QWidget> BuildProjectFileFullError()
{
    const std::optional<std::string> refusal =
        ProjectFileGrowthRefusal({.WorldMaps = 1, .WorldMapCells = 12}, {.WorldMaps = 1, .WorldMapCells = 4096 * 4096},
                                 AppMessageText("Nowa mapa swiata"));
    return MessageBox({refusal.value_or(""), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}});
}

// Eight files of the set exist: five are named, the rest counted.
std::unique_ptr<QWidget> BuildWorldMapReplaceQuestion()
{
    const std::filesystem::path folder = "/home/ola/atari/mapy";
    std::vector<std::filesystem::path> files;
    for (const char* name : {"swiat.screenids", "swiat_screen_1_Tytul.scr", "swiat_screen_1_Tytul.pal",
                             "swiat_screen_2_Poziom_1_-_jaskinia_pod_zamkiem.scr",
                             "swiat_screen_2_Poziom_1_-_jaskinia_pod_zamkiem.pal", "swiat_screen_3_Koniec_gry.scr",
                             "swiat_screen_3_Koniec_gry.pal", "swiat.worldmap.json"})
        files.push_back(folder / name);
    return MessageBox({WorldMapExportReplaceQuestion(files), TMsgDlgType::mtWarning,
                       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0, TMsgDlgBtn::mbNo});
}

// A profile whose folder cannot be made: a file stands where it should be.
std::unique_ptr<QWidget> BuildProfilesNotStoredNotice()
{
    const std::filesystem::path blocker = SampleFolder("orvik-gallery-settings");
    std::filesystem::remove_all(blocker);
    std::ofstream(blocker) << "not a folder";
    TShortcutProfileManager profiles((blocker / "shortcuts").string());
    profiles.CreateProfile("Moj profil", nullptr);
    std::string error;
    std::filesystem::path failed;
    profiles.Save(error, failed);
    return MessageBox({SettingsTroubleText({failed, error}), TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK}});
}

// Two entries past the limit, one of them with players and missiles.
std::unique_ptr<QWidget> BuildXexDliRiskQuestion()
{
    TDliColorProgram program;
    TDliColorEntry& colours = program.Add();
    colours.Line = 40;
    for (TAtariColorRegister r : {TAtariColorRegister::acrCOLPF0, TAtariColorRegister::acrCOLPF1,
                                  TAtariColorRegister::acrCOLPF2, TAtariColorRegister::acrCOLPF3,
                                  TAtariColorRegister::acrCOLBK})
        colours.RegisterMask.Include(r);
    TDliColorEntry& players = program.Add();
    players.Line = 96;
    for (TAtariColorRegister r : {TAtariColorRegister::acrCOLPF0, TAtariColorRegister::acrCOLPF1,
                                  TAtariColorRegister::acrCOLBK})
        players.RegisterMask.Include(r);
    for (TDliPmgRegister r : {TDliPmgRegister::dprHPOSP0, TDliPmgRegister::dprHPOSP1})
        players.PmgRegisterMask.Include(r);
    const std::string text = XexDliRiskReport(&program, 192) + AppMessageText("Kontynuowac eksport XEX?");
    return MessageBox({text, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}});
}

// All nine colours changed on every line of a 160 x 240 picture: an entry past the limit on each
// line, a report some thousand lines long that scrolls above the question's buttons.
std::unique_ptr<QWidget> BuildXexDliRiskLongQuestion()
{
    TDliColorProgram program;
    test::AddAllColoursOnEveryLine(program, 240);
    const std::string text = XexDliRiskReport(&program, 240) + AppMessageText("Kontynuowac eksport XEX?");
    return MessageBox({text, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}});
}

} // namespace orvik::gallery
