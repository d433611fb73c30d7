// The settings window on each of its tabs, the shortcut capture window and the text override editor.
#include "Gallery.h"

#include "shell/ui/AppTextEditor.h"
#include "shell/ui/SettingsWindow.h"

#include <QDialog>
#include <QFontDatabase>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

namespace orvik::gallery {
namespace {

std::unique_ptr<QDialog> SettingsWindow()
{
    TSettingsDialogServices services;
    services.Languages = {{"pl", "Polski"}, {"en", "English"}};
    services.PaletteNames = {"altirra", "jakub", "g2f"};
    // The fonts as a desktop lists them: a family once per foundry, and names longer than the box.
    for (const QString& family : QFontDatabase::families()) services.FontNames.push_back(family.toStdString());
    for (const char* family : {"C059 [UKWN]", "C059 [urw]", "Nimbus Mono PS [UKWN]", "Nimbus Mono PS [urw]",
                               "Nimbus Sans [URW ]", "Noto Sans Tifinagh Agraw Imazighen"})
        services.FontNames.emplace_back(family);
    TEditorSettingsValues values;
    values.LanguageId = "pl";
    values.PaletteItemIndex = 0;
    values.PixelGridColor = 0xD0D0D0;
    values.TileGridColor = 0x00FFFF;
    values.CharacterGridColor = 0x606060;
    values.SelectionColor = 0x00FFFF;
    values.ThumbnailViewColor = 0xFFFF00;
    values.IconColor = 0xFFFFFF;
    values.MaskOverlayColor = 0x0000FF;
    values.KeyboardCursorColor = 0xFFFFFF;
    values.AppStyleName = "system";
    return CreateSettingsWindow(nullptr, services, nullptr, true, values);
}

} // namespace

std::unique_ptr<QWidget> BuildSettingsGeneralTab() { return SettingsWindow(); }

std::unique_ptr<QWidget> BuildSettingsShortcutsTab()
{
    std::unique_ptr<QDialog> form = SettingsWindow();
    form->findChild<QTabWidget*>("SettingsPageControl")->setCurrentIndex(1);
    auto* tree = form->findChild<QTreeWidget*>("ShortcutTree");
    tree->setCurrentItem(tree->topLevelItem(0)->child(2));
    return form;
}

std::unique_ptr<QWidget> BuildShortcutCaptureWindow()
{
    std::unique_ptr<QDialog> form = CreateShortcutCaptureWindow(nullptr);
    form->findChild<QLineEdit*>("ShortcutCaptureEdit")->setText("Ctrl+Shift+K");
    return form;
}

std::unique_ptr<QWidget> BuildAppTextEditor()
{
    std::unique_ptr<QDialog> form = CreateAppTextEditor(nullptr, nullptr, {}, {}, {});
    // The gallery's catalogue holds only the texts looked up so far: the editor's own match.
    form->findChild<QLineEdit*>("SearchEdit")->setText("text_editor");
    return form;
}

} // namespace orvik::gallery
