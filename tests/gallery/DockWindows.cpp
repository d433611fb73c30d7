// The docking surface for the gallery: sample work windows docked as tabs at the left and split at
// the bottom while a third is dragged towards the right edge; the dock menu; the dock size dialog.
#include "Gallery.h"

#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/TitleBarButtons.h"
#include "shell/ui/WorkspaceDockHost.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvik::gallery {
namespace {

// A work window as the features make them: a tool window whose content holds a list.
QWidget* MakeSampleWorkWindow(QWidget* owner, const QString& caption, int rows)
{
    auto* form = new QWidget(owner, Qt::Tool);
    form->setWindowTitle(caption);
    form->resize(260, 220);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(form);
    content->setObjectName("Content");
    ApplyRetroPanelStyle(content);
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(4, 4, 4, 4);
    auto* list = new QListWidget(content);
    for (int i = 0; i < rows; ++i) list->addItem(QString("%1 %2").arg(caption).arg(i));
    list->setCurrentRow(2);
    inner->addWidget(list);
    layout->addWidget(content);
    return form;
}

struct TDockSample {
    std::unique_ptr<TMainWindowCoordinator> Manager = std::make_unique<TMainWindowCoordinator>();
    TWorkspaceDockHost* Host = nullptr;
};

// The main window's work area with a dock host; the manager and work windows go with the window.
std::unique_ptr<QWidget> BuildDockSurface(TDockSample*& sample)
{
    auto form = std::make_unique<QWidget>();
    form->setWindowTitle("Galeria: dokowanie");
    ExcludeFromLocalization(form.get()); // a test surface: its texts are not the program's
    form->resize(900, 560);
    sample = new TDockSample;
    sample->Host = new TWorkspaceDockHost(form.get(), form.get());
    auto* canvas = new QLabel("Obszar roboczy", sample->Host->CenterPanel());
    canvas->setAlignment(Qt::AlignCenter);
    canvas->setGeometry(0, 0, 300, 40);
    ExcludeFromLocalization(canvas);
    const std::pair<TWorkWindowId, const char*> windows[] = {
        {TWorkWindowId::wwThumbnail, "Miniatura"},   {TWorkWindowId::wwCharacterPreview, "Podglad znakow"},
        {TWorkWindowId::wwDliColors, "Kolory DLI"}, {TWorkWindowId::wwPmg, "Gracze i pociski"},
        {TWorkWindowId::wwScreenPreview, "Podglad ekranu"},
    };
    for (auto [id, caption] : windows) {
        QWidget* work = MakeSampleWorkWindow(form.get(), caption, 30);
        sample->Manager->RegisterWindow(id, work, {}, {}, true, work->findChild<QWidget*>("Content"));
    }
    TDockSample* owned = sample;
    // The work windows' title strips came with them; they go with the surface.
    QObject::connect(form.get(), &QObject::destroyed, [owned] {
        delete owned;
        FreeTitleButtonManager();
    });
    sample->Manager->AttachDockHost(sample->Host, {});
    return form;
}

} // namespace

std::unique_ptr<QWidget> BuildDockHostSample()
{
    TDockSample* sample = nullptr;
    std::unique_ptr<QWidget> form = BuildDockSurface(sample);
    TMainWindowCoordinator& manager = *sample->Manager;
    manager.DockWindow(TWorkWindowId::wwThumbnail, TDockEdge::deLeft, -1);
    manager.DockWindow(TWorkWindowId::wwCharacterPreview, TDockEdge::deLeft, -1);
    manager.DockWindow(TWorkWindowId::wwDliColors, TDockEdge::deBottom, -1);
    manager.DockWindow(TWorkWindowId::wwPmg, TDockEdge::deBottom, -1);
    manager.SetDockLayout(TDockEdge::deBottom, TDockSiteLayout::dslSplit);
    // A floating window dragged by its title towards the right edge.
    QWidget* root = sample->Host->RootPanel();
    sample->Host->BeginWindowDockDrag("Podglad ekranu");
    sample->Host->UpdateWindowDockDrag(root->mapToGlobal(QPoint(root->width() - 20, 120)));
    return form;
}

std::unique_ptr<QWidget> BuildDockMenuSample()
{
    TDockSample* sample = nullptr;
    std::unique_ptr<QWidget> form = BuildDockSurface(sample);
    sample->Manager->DockWindow(TWorkWindowId::wwThumbnail, TDockEdge::deRight, -1);
    sample->Host->OpenDockMenu(TDockEdge::deRight, std::nullopt, sample->Host->GetMenuButton(TDockEdge::deRight));
    // The menu on its own; the surface behind it goes with it.
    std::unique_ptr<QWidget> menu(sample->Host->DockMenu());
    menu->close();
    menu->setParent(nullptr, Qt::Popup);
    QWidget* surface = form.release();
    QObject::connect(menu.get(), &QObject::destroyed, [surface] { delete surface; });
    return menu;
}

std::unique_ptr<QWidget> BuildDockSizeDialog()
{
    return std::unique_ptr<QWidget>(CreateDockSizeDialog(nullptr, TDockEdge::deTop, 240, 150, 385));
}

} // namespace orvik::gallery
