// A work window with its title strip: dock button, "Edytuj" button and, with the retro look, the
// strip drawn as the window's whole title bar.
#include "Gallery.h"

#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/TitleBarButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace orvik::gallery {

std::unique_ptr<QWidget> BuildWorkWindowSample()
{
    auto form = std::make_unique<QWidget>();
    QWidget* f = form.get();
    f->setWindowFlag(Qt::Tool);
    f->setWindowTitle("Galeria: okno robocze");
    ExcludeFromLocalization(f); // a test surface: its texts are not the program's
    f->setAutoFillBackground(true);
    QPalette palette = f->palette();
    palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    f->setPalette(palette);
    f->resize(360, 120);
    auto* grid = new QGridLayout(f);
    grid->setContentsMargins(8, 8, 8, 8);
    auto* zoomLabel = Own(f, new QLabel("Powiekszenie:", f));
    zoomLabel->setObjectName("ZoomLabel");
    ApplyRetroControlStyle(zoomLabel);
    auto* zoom = Own(f, new QComboBox(f));
    zoom->setObjectName("ZoomBox");
    zoom->addItems({"1x", "2x", "4x"});
    ExcludeFromLocalization(zoom); // numbers, not texts
    ApplyRetroControlStyle(zoom);
    auto* gridCheck = Own(f, new QCheckBox("Pokaz siatke", f));
    gridCheck->setObjectName("GridCheck");
    ApplyRetroControlStyle(gridCheck);
    grid->addWidget(zoomLabel, 0, 0);
    grid->addWidget(zoom, 0, 1);
    grid->addWidget(gridCheck, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);

    // Developer mode without the shown hook, so the other gallery windows stay as they are.
    SetEditFormTextsHandler([](QWidget*, const std::string&) {});
    TitleButtonManager()->EnableDeveloperMode();
    EnableDockTitleButton(f, [](TWorkspaceDockAction) {});
    EnableTitleDockDrag(f, TWorkWindowId::wwThumbnail, [](TWorkWindowId, TWorkspaceDockDragPhase, TPoint) {});
    QObject::connect(f, &QObject::destroyed, [] { FreeTitleButtonManager(); });
    return form;
}

} // namespace orvik::gallery
