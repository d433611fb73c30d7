/*
 * Turns one cell of the icon sheet into the icon of a button. PaintIconButton gets the glyph, asks
 * IconGlyphBackground which colour will stand behind it, tints an enabled glyph against that
 * colour and converts it to an image with alpha. The colour comes from a walk up the button's
 * parents, where a panel may have left a named child object that holds a colour callback. The icon
 * is a snapshot: tint and checked look are fixed at the call, so a button has to be painted again
 * when its checked state or its panel's colour changes.
 */
#include "shell/ui/IconButtonPainter.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/qt/QtColor.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

namespace orvik {

TRgbImage ReadBitmapFileWithQt(const std::filesystem::path& AFile)
{
    QImage image;
    if (!image.load(QString::fromStdString(AFile.string())))
        throw EReadError(AppMessageTextFmt("Nie mozna odczytac obrazu: %s", {AFile.string()}));
    // Whatever the picture was stored as, its rows now hold 32-bit pixels. The row copy below
    // reads them as QRgb and would misread a palette or 24-bit image.
    image = image.convertToFormat(QImage::Format_RGB32);
    TRgbImage picture(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::copy(line, line + image.width(), picture.Row(y));
    }
    return picture;
}

void LoadRetroIconSheet(TIconBitmap& ABitmap) { LoadRetroIconSheet(ABitmap, ReadBitmapFileWithQt); }

QImage IconGlyphImage(const TIconBitmap& AGlyph)
{
    QImage image(AGlyph.Picture.Width, AGlyph.Picture.Height, QImage::Format_ARGB32);
    for (int y = 0; y < AGlyph.Picture.Height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // A key pixel becomes 0, so its alpha is zero as well; any other pixel gets full alpha, so
        // 0x00102030 turns into 0xFF102030. Without Transparent the key colour stays visible.
        for (int x = 0; x < AGlyph.Picture.Width; ++x)
            line[x] = AGlyph.Transparent && AGlyph.IsKey(x, y) ? 0u : (AGlyph.Picture.Row(y)[x] | 0xFF000000u);
    }
    return image;
}

namespace icon_button_painter_cpp {
namespace {

constexpr const char* PanelColorSourceName = "__IconPanelColor";

// A child of the panel, so Qt deletes it with the panel. The class has no Q_OBJECT, so findChild
// tells it apart by its object name alone: no other direct child of a panel may carry that name.
class TPanelColorSource final : public QObject {
public:
    TPanelColorSource(QWidget* APanel, std::function<QColor()> ASource) : QObject(APanel), Source(std::move(ASource))
    {
        setObjectName(QLatin1String(PanelColorSourceName));
    }
    std::function<QColor()> Source;
};

QColor PanelBehind(const QWidget& AButton)
{
    for (const QWidget* w = AButton.parentWidget(); w != nullptr; w = w->parentWidget()) {
        const auto* source =
            w->findChild<TPanelColorSource*>(QLatin1String(PanelColorSourceName), Qt::FindDirectChildrenOnly);
        // Asked before the background test, so a panel's own colour wins over its palette. A
        // source with an empty function is passed over as if it were not there.
        if (source != nullptr && source->Source) return source->Source();
        if (w->autoFillBackground() || w->isWindow()) return w->palette().color(w->backgroundRole());
    }
    return AButton.palette().color(QPalette::Window);
}

} // namespace
} // namespace icon_button_painter_cpp

void SetIconPanelColorSource(QWidget* APanel, std::function<QColor()> ASource)
{
    using namespace icon_button_painter_cpp;
    if (APanel == nullptr) return;
    // The old source goes first, so that a panel has one at most and the search cannot find an
    // outdated one.
    delete APanel->findChild<TPanelColorSource*>(QLatin1String(PanelColorSourceName), Qt::FindDirectChildrenOnly);
    new TPanelColorSource(APanel, std::move(ASource));
}

QColor IconGlyphBackground(const QAbstractButton& AButton)
{
    using namespace icon_button_painter_cpp;
    const QColor panel = PanelBehind(AButton);
    if (!AButton.isChecked() && !AButton.isDown()) return panel;
    // A pressed button draws a face of the style's own under its glyph: the colour is read off it.
    QImage face(AButton.size().expandedTo(QSize(8, 8)), QImage::Format_RGB32);
    face.fill(panel);
    QStyleOptionToolButton option;
    option.initFrom(&AButton);
    option.rect = face.rect();
    option.state |= QStyle::State_On | QStyle::State_Sunken | QStyle::State_AutoRaise;
    {
        QPainter painter(&face);
        AButton.style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, &AButton);
    }
    return face.pixelColor(face.rect().center());
}

void PaintIconButton(QAbstractButton* AButton, const TIconBitmap& ASheet, TIconButtonId AId, bool AShowOptionsMarker,
                     bool AEnabled, TColor AIconColor, TIconColorMode AColorMode, std::int32_t ASheetIndex)
{
    if (AButton == nullptr) return;
    TIconBitmap glyph = IconButtonGlyph(ASheet, AId, AShowOptionsMarker, AEnabled, AButton->isChecked(), AIconColor,
                                        AColorMode, ASheetIndex);
    // A disabled glyph is dimmed on purpose.
    if (AEnabled) TintGlyphForPanel(glyph, FromQColor(IconGlyphBackground(*AButton)));
    const QPixmap pixmap = QPixmap::fromImage(IconGlyphImage(glyph));
    // The same image in every mode and state: the glyph is already dimmed or inverted, and Qt's own
    // disabled look would dim it twice.
    QIcon icon;
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
        for (QIcon::State state : {QIcon::Off, QIcon::On}) icon.addPixmap(pixmap, mode, state);
    if (auto* tool = qobject_cast<QToolButton*>(AButton))
        tool->setAutoRaise(true);
    else if (auto* push = qobject_cast<QPushButton*>(AButton))
        push->setFlat(true);
    AButton->setAutoFillBackground(false);
    AButton->setIcon(icon);
    AButton->setIconSize(QSize(IconCellSize, IconCellSize));
}

} // namespace orvik
