// Windows built for the gallery: the main window with a picture in it, and samples of the retro
// controls and of a popup as the program's windows build them.
#include "Gallery.h"

#include "support/ProgramFolder.h"

#include "canvas/MainCanvasController.h"
#include "dli_pmg/DliWorkspaceController.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "mainwindow/coordinators/ui/MainFormLayout.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "mainwindow/ui/MainForm.h"
#include "model/files/ProjectFile.h"
#include "platform/TestFolder.h"
#include "model/AtariColorModel.h"
#include "model/DliColorProgram.h"
#include "platform/qt/TextFields.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orvik::gallery {
namespace {

void SetFaceColor(QWidget* widget, QColor color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The window's caption on a retro title strip, shown only while the retro look is on.
TRetroPaintBox* AddTitleStrip(QWidget* form)
{
    auto* strip = Own(form, new TRetroPaintBox(form));
    strip->setFixedHeight(22);
    strip->OnPaint = [form](TRetroPaintBox* box) {
        PaintRetroCaption(*box->Canvas(), box->rect(), QRect(), QRect(), form->windowTitle(), box->font(),
                          form->isActiveWindow());
    };
    strip->setVisible(IsRetroStyleActive());
    return strip;
}

// The window's controls in a grid, below a title strip of its own when the program's title strips
// leave it out (popups).
QGridLayout* FormLayout(QWidget* form, bool ownTitleStrip)
{
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (ownTitleStrip) column->addWidget(AddTitleStrip(form));
    auto* grid = new QGridLayout;
    grid->setContentsMargins(8, 8, 8, 8);
    column->addLayout(grid, 1);
    return grid;
}

template <typename T>
T* Styled(T* control)
{
    ApplyRetroControlStyle(control);
    return control;
}

// Bands of the four colours with a disc in the middle.
void DrawSamplePicture(TPixelImage& image)
{
    const int cx = image.Width() / 2;
    const int cy = image.Height() / 2;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const int dx = (x - cx) * 2;
            const int dy = y - cy;
            const bool disc = dx * dx + dy * dy < 60 * 60;
            image.SetPixel(x, y, static_cast<std::uint8_t>(disc ? 3 : ((x / 10 + y / 12) % 3)));
        }
}

} // namespace

namespace {

// The program folder comes first and goes last, so the window reads and writes its settings there.
struct TSampleProgramFolder {
    test::TProgramFolder Folder{std::filesystem::path(ORVIK_BUILT_PROGRAM)};
};

class TSampleMainForm : private TSampleProgramFolder, public TMainForm {
public:
    TSampleMainForm() : TMainForm({"orvik"}) {}
};

} // namespace

// The sample picture reaches the main window through a project file, as from the command line.
std::unique_ptr<QWidget> BuildMainForm()
{
    TPixelImage image(160, 192);
    DrawSamplePicture(image);
    const TMaskLayer mask(160, 192);
    TProjectFileSource source;
    source.Image = &image;
    source.Mask = &mask;
    const test::TTestFolder folder;
    const std::filesystem::path file = folder / "sample.orv";
    SaveProjectFile(file, source, TProjectFileSettings::Defaults());
    auto form = std::make_unique<TSampleMainForm>();
    form->OpenProjectFromCommandLine(file.string());
    form->UpdateWindowCaption();
    return form;
}

// The same window while editing: a selection copied and its paste preview placed beside it.
std::unique_ptr<QWidget> BuildMainFormEditing()
{
    std::unique_ptr<QWidget> window = BuildMainForm();
    auto* form = static_cast<TMainForm*>(window.get());
    form->MainCanvas().SetSelectionRect({8, 8, 40, 40});
    form->ExecuteWorkspaceCommand(TWorkspaceEditCommand::wecCopy);
    form->ExecuteWorkspaceCommand(TWorkspaceEditCommand::wecPaste);
    form->MainCanvas().SetPastePreviewPos({60, 20});
    return window;
}

namespace {

// The same picture in a character mode.
std::unique_ptr<QWidget> BuildMainFormInCharacterMode()
{
    std::unique_ptr<QWidget> window = BuildMainForm();
    auto* form = static_cast<TMainForm*>(window.get());
    form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    form->UpdateModeSpecificControls();
    form->SyncCharacterDocument(true);
    return window;
}

} // namespace

// The same picture in a character mode with the pointer over a cell: the longest status line. DLI
// entries start beside the rows' set numbers, one on a number's middle.
std::unique_ptr<QWidget> BuildMainFormCharacters()
{
    std::unique_ptr<QWidget> window = BuildMainFormInCharacterMode();
    auto* form = static_cast<TMainForm*>(window.get());
    for (const std::uint16_t line : {20, 61}) {
        TDliColorEntry& entry = form->Session().DliProgram().Add();
        entry.Line = line;
        entry.RegisterMask.Include(TAtariColorRegister::acrCOLBK);
        entry.RegisterValues[TAtariColorRegister::acrCOLBK] = static_cast<std::uint8_t>(line == 20 ? 0x72 : 0x34);
    }
    form->CaptureActiveScreen();
    form->DliWorkspace().SetOverlayVisible(true);
    form->ViewportCoordinator().UpdateCanvasSize(true);
    form->Session().SetModified(false);
    TMainViewportCoordinator& viewport = form->ViewportCoordinator();
    const TPoint offset = viewport.PlayfieldOffset();
    const QPointF at((offset.X + 57) * viewport.PixelScreenWidth(), (offset.Y + 30) * viewport.PixelScreenHeight());
    QWidget* canvas = form->UiControls().PaintBox;
    QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &move);
    return window;
}

// The same picture in a character mode with the text tool chosen by its icon: the bottom bar and
// the status line as the tool shows them.
std::unique_ptr<QWidget> BuildMainFormTextTool()
{
    std::unique_ptr<QWidget> window = BuildMainFormInCharacterMode();
    auto* form = static_cast<TMainForm*>(window.get());
    form->UiShell().GetButton(TIconButtonId::ibToolText)->click();
    return window;
}

// The same picture in the screen layout view, its rulers shown: the grid under the rulers and
// the character-set number beside each row.
std::unique_ptr<QWidget> BuildMainFormScreenLayout()
{
    std::unique_ptr<QWidget> window = BuildMainFormInCharacterMode();
    auto* form = static_cast<TMainForm*>(window.get());
    form->UiShell().GetButton(TIconButtonId::ibScreenLayoutView)->click();
    // The first visit makes the default tile; closing the sample should ask nothing.
    form->Session().SetModified(false);
    return window;
}

std::unique_ptr<QWidget> BuildRetroControlsSample()
{
    auto form = std::make_unique<QDialog>();
    QDialog* f = form.get();
    f->setWindowTitle("Galeria: kontrolki");
    ExcludeFromLocalization(f); // a test surface: its texts are not the program's
    SetFaceColor(f, QColor(0x20, 0x20, 0x20));
    f->resize(460, 340);
    auto* grid = FormLayout(f, false);
    auto* nameLabel = Styled(Own(f, new QLabel("Nazwa ekranu:", f)));
    nameLabel->setObjectName("NameLabel");
    auto* nameEdit = Styled(Own(f, NewTextField("Ekran 1", f)));
    nameEdit->setObjectName("NameEdit");
    auto* modeLabel = Styled(Own(f, new QLabel("Tryb:", f)));
    modeLabel->setObjectName("ModeLabel");
    auto* modeBox = Own(f, new QComboBox(f));
    modeBox->setObjectName("ModeBox");
    modeBox->addItems({"4 kolory 2bpp", "Mono hires", "GTIA 9 kolorow"});
    modeBox->setToolTip("Tryb graficzny ekranu.");
    Styled(modeBox);
    auto* gridCheck = Styled(Own(f, new QCheckBox("Pokaz siatke", f)));
    gridCheck->setObjectName("GridCheck");
    gridCheck->setChecked(true);
    for (int row = 0; auto [label, field] : {std::pair<QWidget*, QWidget*>{nameLabel, nameEdit}, {modeLabel, modeBox}}) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
    grid->addWidget(gridCheck, 2, 1);

    auto* list = Own(f, new QTreeWidget(f));
    list->setObjectName("ScreenList");
    grid->addWidget(list, 3, 0, 1, 2);
    SetupReportListView(list, {"Nazwa", "Tryb", "Rozmiar"}, {140, 150});
    new QTreeWidgetItem(list, {"Ekran 1", "4 kolory 2bpp", "160 x 192"});
    new QTreeWidgetItem(list, {"Tytul", "GTIA 9 kolorow", "80 x 192"});
    new QTreeWidgetItem(list, {"Mapa", "Mono hires", "320 x 192"});
    list->setCurrentItem(list->topLevelItem(1));

    auto* buttons = Own(f, new QFrame(f));
    ApplyRetroPanelStyle(buttons);
    auto* row = new QHBoxLayout(buttons);
    row->addStretch();
    for (auto [name, caption] : {std::pair{"OkButton", "OK"}, {"CancelButton", "Anuluj"}}) {
        auto* button = Own(f, new QPushButton(caption, buttons));
        button->setObjectName(name);
        Styled(button);
        row->addWidget(button);
    }
    grid->addWidget(buttons, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    return form;
}

// Components in creation order: the title strip, two unnamed labels with the zoom box between them
// (so the second is tlabel_3), the grid check box and the close button.
std::unique_ptr<QWidget> BuildPopupSample()
{
    auto form = std::make_unique<QDialog>();
    QDialog* f = form.get();
    SetComponentClassName(f, "TRetroPopupForm");
    f->setWindowTitle("Galeria: okno podreczne");
    ExcludeFromLocalization(f); // a test surface: its texts are not the program's
    SetFaceColor(f, QColor(0x30, 0x30, 0x30));
    f->setWindowFlag(Qt::FramelessWindowHint, IsRetroStyleActive());
    f->resize(260, 150);
    auto* layout = FormLayout(f, true);
    layout->addWidget(Styled(Own(f, new QLabel("Powiekszenie:", f))), 0, 0);
    auto* zoom = Own(f, new QComboBox(f));
    zoom->setObjectName("ZoomBox");
    zoom->addItems({"1x", "2x", "4x"});
    zoom->setCurrentIndex(1);
    layout->addWidget(Styled(zoom), 0, 1);
    layout->addWidget(Styled(Own(f, new QLabel("Siatka:", f))), 1, 0);
    auto* gridCheck = Own(f, new QCheckBox("Pokaz siatke", f));
    gridCheck->setObjectName("GridCheck");
    gridCheck->setToolTip("Rysuje siatke pikseli.");
    layout->addWidget(Styled(gridCheck), 1, 1);
    auto* close = Own(f, new QPushButton("Zamknij", f));
    close->setObjectName("CloseButton");
    layout->addWidget(Styled(close), 2, 1, Qt::AlignRight);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(3, 1);
    return form;
}

} // namespace orvik::gallery
