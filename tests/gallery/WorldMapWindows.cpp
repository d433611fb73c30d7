#include "Gallery.h"

#include "mainwindow/ui/MainForm.h"
#include "model/ScreenWorldModel.h"
#include "support/ProgramFolder.h"
#include "workspaces/ScreenFeatureCoordinator.h"

#include <filesystem>

namespace orvik::gallery {

namespace {

struct TWorldMapProgramFolder {
    test::TProgramFolder Folder{std::filesystem::path(ORVIK_BUILT_PROGRAM)};
};

class TWorldMapMainForm : private TWorldMapProgramFolder, public TMainForm {
public:
    TWorldMapMainForm() : TMainForm({"orvik"}) {}
};

} // namespace

// The main window on a world map: placed screens, a deleted one, one of another size and empty cells.
std::unique_ptr<QWidget> BuildWorldMapWorkspace()
{
    auto form = std::make_unique<TWorldMapMainForm>();
    TScreenWorldProject& project = form->Session().ActiveScreenContext().Project();
    const TScreenDocument& first = project.GetScreen(0);
    const std::uint32_t second = project.AddScreen("Jaskinia", first.Image().Width(), first.Image().Height()).Id();
    const std::uint32_t wide = project.AddScreen("Szeroki", first.Image().Width() * 2, first.Image().Height()).Id();
    TWorldMap& map = project.AddMap("Kraina", 4, 3);
    map.SetScreenId(0, 0, first.Id());
    map.SetScreenId(1, 0, second);
    map.SetScreenId(2, 0, 99); // a screen deleted since
    map.SetScreenId(0, 1, wide);
    map.SetScreenId(1, 1, first.Id());
    form->ScreenFeature()->WorldMapOpen(map.Id());
    return form;
}

} // namespace orvik::gallery
