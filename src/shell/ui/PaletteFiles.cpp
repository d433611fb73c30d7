/*
 * Keeps a combo box and a vector of paths in step, so that an index in one is an index in the
 * other. FillPaletteComboBox rebuilds both from the palette search. LoadPaletteFromList later
 * takes such an index, loads the file behind it and moves the box there. Both block the box's
 * signals while they change it.
 */
#include "shell/ui/PaletteFiles.h"

#include "model/AtariPalette.h"
#include "platform/AsciiCase.h"

#include <QComboBox>
#include <QSignalBlocker>

#include <filesystem>

namespace orvik::palette_files_cpp {
namespace {

// Repaints the box once, after all its changes.
class TUpdatesPaused {
public:
    // Remembers the earlier state, so a widget whose updates were already off stays that way
    // afterwards.
    explicit TUpdatesPaused(QWidget* widget) : FWidget(widget), FWasEnabled(widget->updatesEnabled())
    {
        FWidget->setUpdatesEnabled(false);
    }
    ~TUpdatesPaused() { FWidget->setUpdatesEnabled(FWasEnabled); }
    TUpdatesPaused(const TUpdatesPaused&) = delete;
    TUpdatesPaused& operator=(const TUpdatesPaused&) = delete;

private:
    QWidget* FWidget;
    bool FWasEnabled;
};

} // namespace
} // namespace orvik::palette_files_cpp

namespace orvik {

int FillPaletteComboBox(QComboBox* AComboBox, std::vector<std::string>& AFileList)
{
    if (AComboBox == nullptr) return -1;
    const QSignalBlocker blocker(AComboBox);
    const palette_files_cpp::TUpdatesPaused paused(AComboBox);
    AComboBox->clear();
    AFileList = TAtariPalette::FindPaletteFiles();
    // Index 0 is the fallback when no name matches below; -1 leaves the box without a selection.
    int selected = AFileList.empty() ? -1 : 0;
    for (std::size_t i = 0; i < AFileList.size(); ++i) {
        const std::filesystem::path file(AFileList[i]);
        AComboBox->addItem(QString::fromStdString(file.stem().string()));
        if (SameAsciiText(file.filename().string(), "altirra.act")) selected = static_cast<int>(i);
    }
    AComboBox->setCurrentIndex(selected);
    return selected;
}

bool LoadPaletteFromList(TAtariPalette* APalette, QComboBox* AComboBox, const std::vector<std::string>* AFileList,
                         int AIndex)
{
    // The sign is tested before the cast: -1 turned into std::size_t would be a huge number.
    if (APalette == nullptr || AFileList == nullptr || AIndex < 0 ||
        static_cast<std::size_t>(AIndex) >= AFileList->size())
        return false;
    APalette->LoadFromActFile((*AFileList)[static_cast<std::size_t>(AIndex)]);
    if (AComboBox != nullptr) {
        const QSignalBlocker blocker(AComboBox);
        AComboBox->setCurrentIndex(AIndex);
    }
    return true;
}

} // namespace orvik
