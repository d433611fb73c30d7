/*
 * Builds the text tool's window in two forms, one with glyphs from a character set and one with
 * glyphs from a font. The host first begins a placement session with sample options, then gives
 * the window that session and a brush with one custom pattern. HostTextTool makes the window's
 * form a child of the host, opens its collapsed sections and selects an effect layer, so the
 * returned widget shows as many controls as it can.
 */
#include "Gallery.h"

#include "model/BrushDefinition.h"
#include "texttool/TextPlacementSession.h"
#include "texttool/ui/TextToolWindow.h"

#include <QListWidget>
#include <QPushButton>

namespace orvik::gallery {
namespace {

// Keeps the session, the brush and the window together; the window goes first.
class TTextToolHost : public QWidget {
public:
    explicit TTextToolHost(bool ARaster)
    {
        TTextPlacementOptions options;
        options.GlyphSourceKind = ARaster ? TTextGlyphSourceKind::tgskWindowsFont : TTextGlyphSourceKind::tgskAtariCharset;
        options.WindowsFontName = "DejaVu Sans";
        options.CharsetScreenId = 5;
        options.CharsetIndex = 1;
        options.WindowsFontSize = 12;
        options.FontRasterMode = TTextFontRasterMode::tfrmDither;
        options.FontDitherStrength = 96;
        options.PathMode = TTextPathMode::tpthEllipse;
        options.ScaleXPermille = 2000;
        options.ScaleYPermille = 2500;
        options.EffectDefinitions[1].Enabled = true;
        options.EffectDefinitions[1].UsePattern = true;
        options.EffectDefinitions[1].ColorIndex = 2;
        FSession.BeginSession({16, 24}, options, u"Orvik");
        TBrushBitmap bricks;
        bricks.SetDimensions(4, 4, false);
        // Row 1 is filled from side to side; the single cells above and below it stand two columns
        // apart, which gives the offset of a brick wall.
        for (int x = 0; x < 4; ++x) bricks.SetCell(x, 1, 254);
        bricks.SetCell(1, 0, 254);
        bricks.SetCell(3, 2, 254);
        bricks.SetCell(3, 3, 254);
        FBrush.AddCustomPattern("Cegly", &bricks);

        Window = std::make_unique<TTextToolWindow>(nullptr, &FSession);
        Window->SetPatternDefinition(&FBrush);
        Window->SetEffectColors({0x000000, 0xC04020, 0x20C0F0, 0x50A030});
        Window->SetMaximumColorIndex(3);
        Window->SetCharsetChoices({"Set 0", "Set 1", "Tytul: Set 0 (wspoldzielony)"}, {5, 5, 9}, {0, 1, 0}, 5, 5, 1);
        Window->SetSourceAvailability(true, ARaster);
        setWindowTitle(Window->Form()->windowTitle());
    }
    // Members are destroyed in reverse order of declaration, so Window would go last, after the
    // session and the brush whose addresses it was given.
    ~TTextToolHost() override { Window.reset(); }

    std::unique_ptr<TTextToolWindow> Window;

private:
    TTextPlacementSession FSession;
    TBrushDefinition FBrush;
};

std::unique_ptr<QWidget> HostTextTool(bool ARaster, QSize ASize)
{
    auto host = std::make_unique<TTextToolHost>(ARaster);
    QWidget* form = host->Window->Form();
    host->resize(ASize);
    // Changing the parent hides a widget, so show() has to come after this.
    form->setParent(host.get(), Qt::Widget);
    form->move(0, 0);
    form->resize(ASize);
    form->show();
    // A header whose text starts with '+' is taken as collapsed. The host is not shown yet, so
    // isVisible() would be false for every header; isVisibleTo(form) asks only about the widgets
    // up to the form.
    for (QPushButton* header : form->findChildren<QPushButton*>())
        if (header->objectName().endsWith(QStringLiteral("HeaderButton")) && header->isVisibleTo(form) &&
            header->text().startsWith(QLatin1Char('+')))
            header->click();
    if (auto* layers = form->findChild<QListWidget*>(QStringLiteral("TextToolEffectLayerList"))) layers->setCurrentRow(1);
    return host;
}

} // namespace

std::unique_ptr<QWidget> BuildTextToolCells() { return HostTextTool(false, QSize(900, 374)); }

std::unique_ptr<QWidget> BuildTextToolRaster() { return HostTextTool(true, QSize(900, 580)); }

} // namespace orvik::gallery
