// The main window's layout as its icon-bar shell builds it: the three icon bars, the colour slots
// with the brush and PMG quick controls, the status bar, and a canvas in the workspace.
#include "Gallery.h"

#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/DrawingToolPatterns.h"
#include "platform/qt/QtColor.h"
#include "shell/ui/FormComponents.h"

#include <QPainter>

namespace orvik::gallery {
namespace {

// Keeps the shell and what its controls edit for as long as the window lives.
class TShellHolder final : public QObject {
public:
    // As a child of the form, the holder is deleted by Qt together with it, and nobody else has to
    // keep it.
    explicit TShellHolder(QObject* parent) : QObject(parent), Shell(false) {}
    TMainUiShell Shell;
    TBrushDefinition Brush;
    TDrawingToolPatternState Pattern;
    TMainFormLayoutContext Context;
};

constexpr TColor SampleSlots[] = {RGBToColor(0, 0, 0), RGBToColor(180, 100, 30), RGBToColor(230, 220, 120),
                                  RGBToColor(60, 110, 220), RGBToColor(200, 60, 60)};

} // namespace

std::unique_ptr<QWidget> BuildMainFormLayoutSample()
{
    auto form = std::make_unique<QWidget>();
    QWidget* f = form.get();
    // A plain QWidget takes the main form's class name here, as no real TMainForm is built.
    SetComponentClassName(f, "TMainForm");
    f->setWindowTitle("Orvik 0.51");
    f->resize(1024, 720);
    auto* holder = new TShellHolder(f);
    TMainUiShell& shell = holder->Shell;
    TMainFormLayoutContext& context = holder->Context;
    shell.LoadConfig({});
    // The shell first fills the context and the events, the layout is then built from both, and
    // AcceptLayoutContext hands the result back. The quick controls and the status popup come
    // last, since they need the panels the layout has put into the context.
    shell.PrepareLayoutContext(context);
    TMainFormLayoutEvents events;
    shell.AssignLayoutEvents(events);
    // Set after AssignLayoutEvents, so this handler and SlotPaint below replace whatever the shell
    // put there.
    events.PaintWorkspace = [](TRetroPaintBox* box) {
        QPainter& canvas = *box->Canvas();
        canvas.fillRect(box->rect(), QColor(0x20, 0x40, 0x90));
        for (int y = 0; y < box->height(); y += 8) canvas.fillRect(0, y, box->width(), 4, QColor(0x30, 0x58, 0xB8));
        canvas.fillRect(box->width() / 4, box->height() / 3, box->width() / 2, box->height() / 3,
                        QColor(0xE0, 0xA0, 0x40));
    };
    events.SlotPaint = [](TRetroPaintBox* box) {
        // The box's tag is its slot number and picks the colour.
        const int slot = ComponentTag(box);
        // Slots past the five samples get a computed red: slot 5 gives 75 and slot 15 gives 225,
        // still within a byte.
        const TColor color = slot < 5 ? SampleSlots[slot] : RGBToColor(static_cast<std::uint8_t>(slot * 15), 40, 90);
        box->Canvas()->fillRect(box->rect(), ToQColor(color));
        if (slot == 1) {
            box->Canvas()->setPen(Qt::white);
            // drawRect with a one-pixel pen reaches one pixel past the rectangle's right and
            // bottom, so without the adjustment those two sides would fall outside the box.
            box->Canvas()->drawRect(box->rect().adjusted(0, 0, -1, -1));
        }
    };
    context.ImageWidth = 320;
    context.ImageHeight = 192;
    BuildMainFormLayout(f, context, events);
    shell.AcceptLayoutContext(context);

    shell.CreateBrushQuickControls(f, context.PalettePanel, &holder->Brush, &holder->Pattern, {}, {}, {});
    shell.CreatePmgQuickControls(f, context.PalettePanel, {}, {});
    const int base = PaletteSlotBaseLeft(TDrawTool::dtBrush, true, true);
    shell.UpdateBrushQuickControls(TDrawTool::dtBrush, true, base, context.SlotPanels, context.PaletteLabel, true);
    // Leaves slots 0 to 4 showing, the ones that have a sample colour.
    for (int i = 5; i < 16; ++i) context.SlotPanels[static_cast<std::size_t>(i)]->hide();
    shell.UpdatePmgQuickControls(1,
                                 {RGBToColor(200, 60, 60), RGBToColor(60, 200, 90), RGBToColor(60, 110, 220),
                                  RGBToColor(230, 220, 120), RGBToColor(120, 120, 120), RGBToColor(240, 240, 240),
                                  RGBToColor(20, 20, 20), RGBToColor(180, 100, 30)},
                                 false, true);
    shell.ConfigureStatusPopup(f, context.StatusBar, {}, {}, {}, {TStatusInfoItem::siiSize, TStatusInfoItem::siiTool});
    shell.SetStatusText("Rozmiar: 320x192 | Narzedzie: Pedzel | Kursor: 12,40");
    return form;
}

} // namespace orvik::gallery
