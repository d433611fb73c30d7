#include "shell/ui/IconButtonPainter.h"

#include "platform/AppText.h"
#include "platform/Errors.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

namespace orvik {

TRgbImage ReadBitmapFileWithQt(const std::filesystem::path& AFile)
{
    QImage image;
    if (!image.load(QString::fromStdString(AFile.string())))
        throw EReadError(AppMessageTextFmt("Nie mozna odczytac obrazu: %s", {AFile.string()}));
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
        for (int x = 0; x < AGlyph.Picture.Width; ++x)
            line[x] = AGlyph.Transparent && AGlyph.IsKey(x, y) ? 0u : (AGlyph.Picture.Row(y)[x] | 0xFF000000u);
    }
    return image;
}

void PaintIconButton(QAbstractButton* AButton, const TIconBitmap& ASheet, TIconButtonId AId, bool AShowOptionsMarker,
                     bool AEnabled, TColor AIconColor, TIconColorMode AColorMode, std::int32_t ASheetIndex)
{
    if (AButton == nullptr) return;
    const TIconBitmap glyph = IconButtonGlyph(ASheet, AId, AShowOptionsMarker, AEnabled, AButton->isChecked(),
                                              AIconColor, AColorMode, ASheetIndex);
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
