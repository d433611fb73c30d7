/*
 * Lets the user turn a PC picture into an Atari image: a resizable dialog shows the source and the
 * converted result side by side while size, mode, dithering, mask and colour registers are chosen.
 * Nearly every change ends in RefreshImportPreview, which reads the controls, works out the
 * registers, converts the picture and redraws both previews; errors appear in the info line.
 * FUpdating marks changes made by the program, so that they do not start another refresh. On OK,
 * ExecutePcImageImportDialog reads the options, has them checked and shows the same form again
 * until they pass or the user cancels.
 */
#include "exchange/ui/PcImageImportDialog.h"

#include "exchange/PcPicture.h"
#include "exchange/ui/ExchangeDialogParts.h"
#include "model/CharacterConverter.h"
#include "model/CharacterGraphics.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "platform/AppText.h"
#include "platform/Format.h"
#include "platform/Rounding.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/PopupForm.h"
#include "shell/ui/DimensionSpinEdit.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/PalettePicker.h"
#include "shell/ui/RetroControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <optional>

namespace orvik {

namespace pc_image_import_dialog_cpp {

// The alpha byte is zero on purpose of use: QColor::fromRgb ignores it and an RGB32 image has
// none, so both colours come out opaque.
constexpr QRgb PreviewBackground = 0x181818;
constexpr QRgb MaskedOut = 0x404040;
// The window opens at its full size; on a smaller screen the previews give up room first, so that
// the settings and the buttons stay whole in sight.
constexpr QSize FullClientSize(840, 778);
// Lower limit for both sides of a preview box when a small window squeezes the layout.
constexpr int MinimumPreviewSide = 120;
// The parameters page's controls reach 740 pixels across.
constexpr int MinimumPagesWidth = 754;
// The colour page's columns, one per colour index, side by side.
constexpr int RegisterColumnStep = 98;
// Column i starts at i * 98 + 8, so column 3 stands at 302, and all 16 need 16 * 98 + 8 = 1576
// pixels.
constexpr int RegisterColumnsLeft = 8;

QColor PaletteColor(const TAtariPalette& APalette, std::uint8_t ACode)
{
    const TColor color = APalette.Color(ACode);
    return QColor(ColorRed(color), ColorGreen(color), ColorBlue(color));
}

// In these two modes the automatically chosen registers are used exactly as they come, both for
// the preview and for the import. In the other modes the choice is first turned into colour codes
// and put through the register map and the enabled flags.
bool IsSixteenColorGtia(TAtariGraphicsMode AMode)
{
    return AMode == TAtariGraphicsMode::agmGtiaSixteenShades || AMode == TAtariGraphicsMode::agmGtiaSixteenColors;
}

// Holds the whole state of the dialog. The caller's registers stay unchanged in FColorRegisters;
// the user's edits live apart from them in FRegisterMap, FColorCodes and FEnabledColors, and
// FPreviewColorRegisters is worked out again from these. The widgets hold the remaining settings,
// which ReadSettings collects whenever they are needed.
class TPcImportForm : public QDialog {
public:
    TPcImportForm(QWidget* AOwner, std::shared_ptr<TPcImageSource> ASource, TAtariGraphicsMode AMode,
                  bool AProportional, const TAtariPalette& APalette, const TAtariColorRegisters& ARegisters);

    // The options as OK takes them; raises for a wrong size or pan.
    void ReadOptions(TPcImageImportOptions& AOptions);
    // Puts a size the program proposes into the size fields, and the preview follows.
    void ShowProposedSize(std::int32_t AWidth, std::int32_t AHeight);

private:
    // The controls of one colour index. BuildColors fills all 16 entries once; a mode with fewer
    // colours hides the rest instead of deleting them, so the pointers stay valid for the life of
    // the form.
    struct TColumn {
        QCheckBox* Enabled = nullptr;
        QLabel* Slot = nullptr;
        QComboBox* Register = nullptr;
        TRetroPaintBox* Color = nullptr;
    };

    void BuildParameters(QWidget* APage, TAtariGraphicsMode AMode, bool AProportional);
    void BuildColors(QWidget* APage);
    TRetroPaintBox* AddPreviewBox(const char* AName);
    void LayOut(QLabel* AZoomLabel, QTabWidget* APages, QPushButton* AOk, QPushButton* ACancel);

    TAtariGraphicsMode Mode() const;
    bool PastingBlock() const { return FPlacementCombo->currentIndex() == 1; }
    TPcImageConversionSettings ReadSettings() const;
    void ResetForMode();
    void ApplyWidthProfile();
    void ControlChanged(QObject* ASender);
    void UpdatePlacementControls();
    void RefreshImportPreview();
    void RefreshRegisterRows();
    void BuildSourcePreview(const TPcImageConversionSettings& ASettings);
    void BuildResultPreview(const TPcImageConversionSettings& ASettings);
    TPcImportPreviewScale PreviewScale(const QWidget* ABox, std::int32_t AWidth, std::int32_t AHeight,
                                       std::int64_t AFX, std::int64_t AFY) const;
    void RefitPreviews();
    TPcImportPreviewScale ResultScale(const TPcImageConversionSettings& ASettings) const;
    void PaintPreview(TRetroPaintBox* ABox, const QImage& ABitmap, const QPoint& APan);
    void PaintRegisterColor(int AIndex);
    void PickColor(int AIndex);
    void PreviewMouse(TRetroPaintBox* ABox, QMouseEvent* AEvent, int APhase);

    // Read once; every preview and the import after OK use it.
    std::shared_ptr<TPcImageSource> FSource;
    // Kept by reference: the caller's palette must outlive the form.
    const TAtariPalette& FPalette;
    // The registers as the caller passed them, set in the constructor alone. Each new calculation
    // starts from here, so results do not build up on one another.
    TAtariColorRegisters FColorRegisters;
    // The registers the result preview is drawn with: FColorRegisters with the current colours
    // applied, or the automatic choice in the sixteen-colour GTIA modes.
    TAtariColorRegisters FPreviewColorRegisters;
    // The register that each colour index writes to.
    TPcImageColorRegisterMap FRegisterMap;
    // The palette code of each colour index, shown in its colour box. Filled from the registers,
    // by the automatic choice or by the colour picker.
    TPcImportColorCodes FColorCodes{};
    TPcImageEnabledColors FEnabledColors = EnableAllPcImportColors();
    // Mode and pixel shape of the current document, forced on the controls while a block is being
    // pasted.
    TAtariGraphicsMode FCurrentGraphicsMode;
    bool FCurrentProportionalPixels;
    TPixelImage FPreviewImage{1, 1};
    TMaskLayer FPreviewMask{1, 1};
    // Only a view of the pixels inside FSource. FSource is declared earlier and so destroyed
    // later, which keeps the memory alive for as long as the view exists; keep that order.
    QImage FPicture;
    QImage FSourcePreviewBitmap;
    // What the source preview was drawn for; it depends on the size and crop only.
    std::array<std::int64_t, 8> FSourcePreviewKey{};
    QImage FResultPreviewBitmap;
    // The scale FResultPreviewBitmap was drawn at; RefitPreviews compares it with the scale the
    // box asks for now.
    TPcImportPreviewScale FResultPreviewScale;
    // What the previews show, for building them again when their boxes change size.
    std::optional<TPcImageConversionSettings> FShownSettings;
    // Offsets from the centred position, in screen pixels of the preview boxes. They move the view
    // alone and have nothing to do with the crop set in the two pan fields.
    QPoint FSourcePreviewPan, FResultPreviewPan;
    // The box being dragged, or null when no drag is going on.
    TRetroPaintBox* FDraggingPreview = nullptr;
    QPoint FDragStart, FDragPanStart;
    // True while the program itself changes controls; the change handlers then return at once.
    // Code that can run inside another guarded section saves and restores the old value instead of
    // clearing it.
    bool FUpdating = false;

    QLabel* FSourceLabel = nullptr;
    QLabel* FPreviewLabel = nullptr;
    TRetroPaintBox* FSourcePaintBox = nullptr;
    TRetroPaintBox* FPreviewPaintBox = nullptr;
    QComboBox* FPlacementCombo = nullptr;
    QComboBox* FModeCombo = nullptr;
    QComboBox* FProfileCombo = nullptr;
    QComboBox* FScaleCombo = nullptr;
    TDimensionSpinEdit* FWidthEdit = nullptr;
    TDimensionSpinEdit* FHeightEdit = nullptr;
    QLineEdit* FPanXEdit = nullptr;
    QLineEdit* FPanYEdit = nullptr;
    QComboBox* FDitherCombo = nullptr;
    QComboBox* FMaskCombo = nullptr;
    QComboBox* FPreviewZoomCombo = nullptr;
    QCheckBox* FAutoColorsCheck = nullptr;
    QCheckBox* FProportionalCheck = nullptr;
    QLabel* FInfoLabel = nullptr;
    std::array<TColumn, 16> FColumns{};
};

// Builds the controls, then their layout, then the starting values, and connects the handlers
// after that. ASource must not be null, since the picture is read from it straight away.
TPcImportForm::TPcImportForm(QWidget* AOwner, std::shared_ptr<TPcImageSource> ASource, TAtariGraphicsMode AMode,
                             bool AProportional, const TAtariPalette& APalette,
                             const TAtariColorRegisters& ARegisters)
    : QDialog(AOwner, Qt::Tool), FSource(std::move(ASource)), FPalette(APalette), FColorRegisters(ARegisters),
      FPreviewColorRegisters(ARegisters), FCurrentGraphicsMode(AMode), FCurrentProportionalPixels(AProportional)
{
    setObjectName(QStringLiteral("PcImageImportDialog"));
    setWindowTitle(Qs(AppText("pc_import.title", "Import obrazu PC")));
    resize(FullClientSize);
    ExcludeFromLocalization(this);
    ApplyRetroPanelStyle(this);
    FUpdating = true;

    // Over the kept pixels without a copy: the form holds the source.
    const TPcPicture& picture = FSource->Picture();
    // Four bytes per pixel with no padding between rows, hence the stride of Width * 4. QImage
    // reads the buffer in place, so the source's pixels must not be reallocated or changed while
    // the form lives.
    FPicture = QImage(picture.Pixels.data(), picture.Width, picture.Height, picture.Width * 4,
                      QImage::Format_RGBA8888);

    FSourceLabel = AddFormLabel(this, "PcImportSourceLabel", Qs(AppText("pc_import.source", "Zrodlo:")), 14, 438, 390);
    FPreviewLabel = AddFormLabel(this, "PcImportResultLabel", Qs(AppText("pc_import.result", "Wynik:")), 424, 438, 390);
    FSourcePaintBox = AddPreviewBox("PcImportSourcePreview");
    FPreviewPaintBox = AddPreviewBox("PcImportResultPreview");
    FSourcePaintBox->OnPaint = [this](TRetroPaintBox* ABox) { PaintPreview(ABox, FSourcePreviewBitmap, FSourcePreviewPan); };
    FPreviewPaintBox->OnPaint = [this](TRetroPaintBox* ABox) { PaintPreview(ABox, FResultPreviewBitmap, FResultPreviewPan); };
    QLabel* zoomLabel = AddFormLabel(this, "PcImportZoomLabel", Qs(AppText("pc_import.zoom", "Podglad:")), 604, 16, 68);
    FPreviewZoomCombo = AddFormCombo(this, "PcImportZoomCombo",
                                     {Qs(AppText("pc_import.zoom.fit", "Dopasuj")), "2x", "4x", "8x"}, 674, 12, 108);

    auto* pages = AddFormPages(this, "PcImportPages",
                               {Qs(AppText("pc_import.page.parameters", "Parametry")),
                                Qs(AppText("pc_import.page.colors", "Kolory/Rejestry"))},
                               14, 464, 800, 244);
    QWidget* parameters = pages->widget(0);
    QWidget* colors = pages->widget(1);
    BuildParameters(parameters, AMode, AProportional);
    BuildColors(colors);

    FInfoLabel = AddFormLabel(this, "PcImportInfoLabel", QString(), 14, 718, 620);
    FInfoLabel->setWordWrap(true);
    // Labels are made 18 pixels high; this one needs room for a second line when an error message
    // wraps.
    FInfoLabel->setFixedHeight(32);
    FInfoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPushButton* ok =
        AddFormButton(*this, this, "PcImportOkButton", Qs(AppText("dialog.button.ok", "OK")), 664, 734, 70, mrOk, true);
    QPushButton* cancel = AddFormButton(*this, this, "PcImportCancelButton", Qs(AppText("common.cancel", "Anuluj")),
                                        744, 734, 80, mrCancel);
    // Must follow the creation of all these controls, because the layout takes over heights and
    // button sizes from the geometry they were given.
    LayOut(zoomLabel, pages, ok, cancel);

    // Mode() reads the mode list, so the register map and colour codes can be set once
    // BuildParameters has filled it.
    FRegisterMap = DefaultPcImportRegisterMap(Mode());
    FColorCodes = ColorCodesForMode(Mode(), FColorRegisters);
    FWidthEdit->SetPixelsPerByte(PcImportPixelsPerByte(Mode()));
    FUpdating = false;
    ApplyWidthProfile();

    // Connected last: nothing set above counts as the user's change.
    for (QComboBox* combo : {FPlacementCombo, FModeCombo, FScaleCombo, FDitherCombo, FMaskCombo, FPreviewZoomCombo})
        GuardedConnect(combo, &QComboBox::activated, this, [this, combo] { ControlChanged(combo); });
    // The profile first writes its width and height into the size fields and then reports the
    // change, so the preview is built once, for the new size. ControlChanged itself has no branch
    // for this list.
    GuardedConnect(FProfileCombo, &QComboBox::activated, this, [this] {
        ApplyWidthProfile();
        ControlChanged(FProfileCombo);
    });
    // The size fields may report values set by the program too; ControlChanged drops those while
    // FUpdating is set.
    FWidthEdit->OnChange = [this](TDimensionSpinEdit* ASender) { ControlChanged(ASender); };
    FHeightEdit->OnChange = [this](TDimensionSpinEdit* ASender) { ControlChanged(ASender); };
    // textEdited and clicked, like activated for the lists, come from the user's actions and not
    // from setText, setChecked or setCurrentIndex, so the program can set these controls without
    // starting a refresh.
    for (QLineEdit* edit : {FPanXEdit, FPanYEdit})
        GuardedConnect(edit, &QLineEdit::textEdited, this, [this, edit] { ControlChanged(edit); });
    for (QCheckBox* check : {FAutoColorsCheck, FProportionalCheck})
        GuardedConnect(check, &QCheckBox::clicked, this, [this, check] { ControlChanged(check); });
    FinishExchangeForm(*this);
    // With no sender none of the special branches applies: this enables or disables the dependent
    // controls and builds the first preview.
    ControlChanged(nullptr);
}

// Makes one of the two preview boxes. Both share the same handlers, which tell the boxes apart by
// the pointer they receive; the mouse phases are 0 for press, 1 for move and 2 for release.
TRetroPaintBox* TPcImportForm::AddPreviewBox(const char* AName)
{
    auto* box = Own(this, new TRetroPaintBox(this));
    box->setObjectName(QString::fromLatin1(AName));
    box->setMinimumSize(MinimumPreviewSide, MinimumPreviewSide);
    box->setCursor(Qt::SizeAllCursor);
    // Fires during the first layout as well, when nothing has been converted yet; RefitPreviews
    // then finds no shown settings and returns.
    box->OnResize = [this](TRetroPaintBox*) { RefitPreviews(); };
    box->OnMouseDown = [this](TRetroPaintBox* ABox, QMouseEvent* AEvent) { PreviewMouse(ABox, AEvent, 0); };
    box->OnMouseMove = [this](TRetroPaintBox* ABox, QMouseEvent* AEvent) { PreviewMouse(ABox, AEvent, 1); };
    box->OnMouseUp = [this](TRetroPaintBox* ABox, QMouseEvent* AEvent) { PreviewMouse(ABox, AEvent, 2); };
    return box;
}

// The controls at their places of the full size; the previews take what the window has left. The
// retro title strip widens the top margin, which the layout keeps clear.
void TPcImportForm::LayOut(QLabel* AZoomLabel, QTabWidget* APages, QPushButton* AOk, QPushButton* ACancel)
{
    auto* column = new QVBoxLayout(this);
    // At the full width of 840 the side margins leave 800. The gap of 20 between the previews
    // leaves 780, so each box is 390 pixels across.
    column->setContentsMargins(14, 12, 26, 18);
    column->setSpacing(0);

    auto* zoom = new QHBoxLayout;
    zoom->addStretch(1);
    zoom->addWidget(AZoomLabel);
    zoom->addSpacing(2);
    zoom->addWidget(FPreviewZoomCombo);
    zoom->addSpacing(32);
    column->addLayout(zoom);
    column->addSpacing(6);

    auto* previews = new QGridLayout;
    previews->setHorizontalSpacing(20);
    previews->setVerticalSpacing(6);
    previews->addWidget(FSourcePaintBox, 0, 0);
    previews->addWidget(FPreviewPaintBox, 0, 1);
    previews->addWidget(FSourceLabel, 1, 0);
    previews->addWidget(FPreviewLabel, 1, 1);
    // The row of preview boxes takes all spare height and their labels below keep their own. The
    // equal column stretches keep both boxes the same width.
    previews->setRowStretch(0, 1);
    previews->setColumnStretch(0, 1);
    previews->setColumnStretch(1, 1);
    column->addLayout(previews, 1);
    column->addSpacing(8);

    APages->setMinimumWidth(MinimumPagesWidth);
    // Keeps the height the pages were created with, 244, so that a smaller window takes room from
    // the previews and not from the settings.
    APages->setFixedHeight(APages->height());
    column->addWidget(APages);
    column->addSpacing(10);

    auto* bottom = new QHBoxLayout;
    // The buttons stand a little below the info's first line.
    bottom->addStrut(42);
    bottom->addWidget(FInfoLabel, 1, Qt::AlignTop);
    bottom->addSpacing(30);
    // Pins the sizes given at creation, 70 by 26 and 80 by 26; otherwise the layout would fall
    // back on the size hints.
    for (QPushButton* button : {AOk, ACancel}) button->setFixedSize(button->size());
    bottom->addWidget(AOk, 0, Qt::AlignBottom);
    bottom->addSpacing(10);
    bottom->addWidget(ACancel, 0, Qt::AlignBottom);
    column->addLayout(bottom);
    // Placed now, so that the first previews are built for their boxes.
    column->activate();
}

// Fills the settings page. ReadSettings and ApplyWidthProfile go by item positions, so the order
// of items in these lists must match the enum values or cases used there.
void TPcImportForm::BuildParameters(QWidget* APage, TAtariGraphicsMode AMode, bool AProportional)
{
    AddFormLabel(APage, "PcImportPlacementLabel", Qs(AppText("pc_import.placement", "Cel:")), 14, 18, 76);
    FPlacementCombo = AddFormCombo(APage, "PcImportPlacementCombo",
                                   {Qs(AppText("pc_import.placement.new", "Nowy obraz")),
                                    Qs(AppText("pc_import.placement.paste", "Wklej jako blok"))},
                                   94, 14, 228);
    AddFormLabel(APage, "PcImportModeLabel", Qs(AppText("pc_import.mode", "Tryb:")), 14, 50, 76);
    FModeCombo = AddFormCombo(APage, "PcImportModeCombo", {}, 94, 46, 228);
    // Items are added in list-index order with none left out, because Mode() turns the current
    // position straight back into a mode through GraphicsModeFromListIndex.
    for (int i = 0; i < SelectableGraphicsModeCount(); ++i) {
        TAtariGraphicsMode mode = DefaultGraphicsMode();
        GraphicsModeFromListIndex(i, mode);
        FModeCombo->addItem(Qs(GraphicsModeText(mode)));
    }
    const int modeIndex = GraphicsModeListIndex(AMode);
    // A document mode that is not in the list gives a negative index; the default mode is selected
    // instead.
    FModeCombo->setCurrentIndex(modeIndex >= 0 ? modeIndex : GraphicsModeListIndex(DefaultGraphicsMode()));

    AddFormLabel(APage, "PcImportWidthLabel", Qs(AppText("pc_import.width", "Szer:")), 14, 82, 76);
    // These fields do not go through Place, so owner, name, geometry and the exclusion from
    // localisation are set by hand.
    FWidthEdit = Own(this, new TDimensionSpinEdit(APage));
    FWidthEdit->setObjectName(QStringLiteral("PcImportWidthEdit"));
    FWidthEdit->setGeometry(94, 78, 126, 24);
    AddFormLabel(APage, "PcImportHeightLabel", Qs(AppText("pc_import.height", "Wys:")), 228, 82, 40);
    FHeightEdit = Own(this, new TDimensionSpinEdit(APage));
    FHeightEdit->setObjectName(QStringLiteral("PcImportHeightEdit"));
    FHeightEdit->setGeometry(270, 78, 126, 24);
    for (TDimensionSpinEdit* edit : {FWidthEdit, FHeightEdit}) {
        // Zero and wrong text reach the range check instead of being corrected silently.
        edit->SetMinimumPixels(0);
        ExcludeFromLocalization(edit);
    }

    AddFormLabel(APage, "PcImportProfileLabel", Qs(AppText("pc_import.profile", "Profil:")), 14, 114, 76);
    FProfileCombo = AddFormCombo(APage, "PcImportProfileCombo",
                                 {Qs(AppText("pc_import.profile.original", "Oryginal")), "Atari Narrow - 32B",
                                  "Atari Normal - 40B", "Atari Wide - 48B"},
                                 94, 110, 180);
    // Item 2 is the 40-byte profile, which ApplyWidthProfile also falls back on.
    FProfileCombo->setCurrentIndex(2);
    AddFormLabel(APage, "PcImportScaleLabel", Qs(AppText("pc_import.scale", "Skala:")), 14, 146, 76);
    // The positions are cast to TPcImageScaleMode in ReadSettings. Item 0, stretch, also switches
    // off the pan fields in ControlChanged.
    FScaleCombo = AddFormCombo(APage, "PcImportScaleCombo",
                               {Qs(AppText("pc_import.scale.stretch", "Rozciagnij H/V")),
                                Qs(AppText("pc_import.scale.fit", "Dopasuj")),
                                Qs(AppText("pc_import.scale.fill", "Wypelnij i przytnij"))},
                               94, 142, 180);
    AddFormLabel(APage, "PcImportPanXLabel", Qs(AppText("pc_import.pan_x", "Kadr X:")), 14, 178, 76);
    FPanXEdit = AddFormEdit(APage, "PcImportPanXEdit", "0", 94, 174, 58);
    AddFormLabel(APage, "PcImportPanYLabel", Qs(AppText("pc_import.pan_y", "Y:")), 170, 178, 30);
    FPanYEdit = AddFormEdit(APage, "PcImportPanYEdit", "0", 202, 174, 58);

    AddFormLabel(APage, "PcImportMaskLabel", Qs(AppText("pc_import.mask", "Maska:")), 430, 18, 76);
    // The positions are cast to TPcImageMaskMode in ReadSettings, so a new entry needs its place
    // in both.
    FMaskCombo = AddFormCombo(APage, "PcImportMaskCombo",
                              {Qs(AppText("pc_import.mask.none", "Bez maski")),
                               Qs(AppText("pc_import.mask.transparency", "Z przezroczystosci")),
                               Qs(AppText("pc_import.mask.color0", "Kolor 0 po konwersji")),
                               Qs(AppText("pc_import.mask.non_zero", "Kolory rozne od 0"))},
                              510, 14, 180);
    AddFormLabel(APage, "PcImportDitherLabel", Qs(AppText("pc_import.dither", "Dither:")), 430, 50, 76);
    FDitherCombo = AddFormCombo(APage, "PcImportDitherCombo",
                                {Qs(AppText("pc_import.dither.none", "Brak")), "Bayer", "Floyd-Steinberg"}, 510, 46,
                                158);
    FAutoColorsCheck = AddFormCheck(APage, "PcImportAutoColorsCheck",
                                    Qs(AppText("pc_import.auto_colors", "Dobierz kolory Atari")), 510, 110, 230, false);
    FProportionalCheck = AddFormCheck(APage, "PcImportProportionalCheck",
                                      Qs(AppText("pc_import.square_pixel", "Piksel kwadratowy")), 510, 142, 210,
                                      AProportional);
    FProportionalCheck->setToolTip(Qs(AppText("pc_import.square_pixel.hint",
                                              "Wlaczone: piksel 1:1; wylaczone: rzeczywista szerokosc piksela Atari")));
}

// Creates all 16 colour columns once, inside a strip that scrolls sideways. Which columns show,
// their register lists and their colours are left to RefreshRegisterRows, which runs on each
// refresh.
void TPcImportForm::BuildColors(QWidget* APage)
{
    QLabel* caption =
        AddFormLabel(APage, "PcImportRegistersLabel", Qs(AppText("pc_import.registers", "Kolor -> rejestr:")), 12, 12, 200);
    auto* scroll = Own(this, new QScrollArea(APage));
    scroll->setObjectName(QStringLiteral("PcImportRegisterScroll"));
    // The columns scroll sideways in whatever width the page has.
    auto* column = new QVBoxLayout(APage);
    column->setContentsMargins(8, 12, 14, 8);
    column->setSpacing(4);
    caption->setIndent(4);
    column->addWidget(caption);
    column->addWidget(scroll, 1);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* strip = new QWidget(scroll);
    strip->resize(16 * RegisterColumnStep + RegisterColumnsLeft, 150);
    ApplyRetroPanelStyle(strip);
    // The scroll area takes ownership of the strip. As it is not told to resize its widget, the
    // strip keeps its own width and a scroll bar appears when that exceeds the view.
    scroll->setWidget(strip);
    ExcludeFromLocalization(scroll);
    for (int i = 0; i < 16; ++i) {
        const int left = i * RegisterColumnStep + RegisterColumnsLeft;
        // Within the loop this name hides the layout called column above.
        TColumn& column = FColumns[std::size_t(i)];
        const std::string number = std::to_string(i);
        // The temporary string lives until the end of the statement, and Place copies the name
        // into a QString before that, so passing c_str() of it is enough.
        column.Enabled = AddFormCheck(strip, ("PcImportRegEnabled" + number).c_str(), QString(), left, 12, 16, true);
        column.Enabled->setToolTip(Qs(AppText("pc_import.color_enabled.hint", "Uzyj tego indeksu koloru przy konwersji")));
        column.Slot = AddFormLabel(strip, ("PcImportRegSlot" + number).c_str(), QString::number(i) + ":", left + 20, 13, 40);
        // Left empty here: the choices depend on the mode and are filled in by
        // RefreshRegisterRows.
        column.Register = AddFormCombo(strip, ("PcImportRegCombo" + number).c_str(), {}, left, 38, 88);
        column.Color = Own(this, new TRetroPaintBox(strip));
        column.Color->setObjectName(Qs("PcImportRegColor" + number));
        column.Color->setGeometry(left, 66, 88, 18);
        column.Color->setCursor(Qt::PointingHandCursor);
        for (QObject* control : std::initializer_list<QObject*>{column.Enabled, column.Slot, column.Register, column.Color})
            SetComponentTag(control, i);
        // The index is captured by value, so each handler keeps the number of its own column after
        // the loop has moved on.
        column.Color->OnPaint = [this, i](TRetroPaintBox*) { PaintRegisterColor(i); };
        column.Color->OnMouseDown = [this, i](TRetroPaintBox*, QMouseEvent* AEvent) {
            if (AEvent->button() == Qt::LeftButton) PickColor(i);
        };
        GuardedConnect(column.Enabled, &QCheckBox::clicked, this, [this, i](bool AChecked) {
            if (FUpdating) return;
            FEnabledColors[std::size_t(i)] = AChecked;
            // RefreshImportPreview updates the rows too, but not when a wrong size or pan makes it
            // stop early. The direct call keeps the columns in step with the flags in that case.
            RefreshRegisterRows();
            RefreshImportPreview();
        });
        GuardedConnect(column.Register, &QComboBox::activated, this, [this, i](int AItem) {
            if (FUpdating) return;
            // The item data holds the register number stored by RefreshRegisterRows; an item
            // without data counts as COLBK.
            const QVariant value = FColumns[std::size_t(i)].Register->itemData(AItem);
            const auto reg = value.isValid() ? static_cast<TAtariColorRegister>(value.toInt())
                                             : TAtariColorRegister::acrCOLBK;
            AssignPcImportRegister(FRegisterMap, Mode(), i, reg);
            RefreshRegisterRows();
            RefreshImportPreview();
        });
    }
}

// Turns the list position into a mode. If the lookup refuses the position, the default mode is set
// again, so callers get a usable mode in either case.
TAtariGraphicsMode TPcImportForm::Mode() const
{
    TAtariGraphicsMode mode = DefaultGraphicsMode();
    if (!GraphicsModeFromListIndex(FModeCombo->currentIndex(), mode)) mode = DefaultGraphicsMode();
    return mode;
}

// Collects the controls into one settings record without changing the form. A wrong width, height
// or pan raises, so callers need a handler: RefreshImportPreview shows the text in the info line
// and ExecutePcImageImportDialog shows it in a message box.
TPcImageConversionSettings TPcImportForm::ReadSettings() const
{
    TPcImageConversionSettings settings;
    settings.Width = CheckPcImportDimension(FWidthEdit->GetValuePixels(), AppText("pc_import.name.width", "Szerokosc"));
    settings.Height =
        CheckPcImportDimension(FHeightEdit->GetValuePixels(), AppText("pc_import.name.height", "Wysokosc"));
    settings.PanX = ReadPcImportPan(FPanXEdit->text().toStdString(), AppText("pc_import.name.pan_x", "Przesuniecie X"));
    settings.PanY = ReadPcImportPan(FPanYEdit->text().toStdString(), AppText("pc_import.name.pan_y", "Przesuniecie Y"));
    const int scale = FScaleCombo->currentIndex();
    // A position outside the list, such as -1 for no selection, falls back to stretching; the mask
    // falls back to none in the same way, and clamping turns a dither position of -1 into 0.
    settings.ScaleMode = scale >= 0 && scale <= 2 ? static_cast<TPcImageScaleMode>(scale) : TPcImageScaleMode::pismStretch;
    const int mask = FMaskCombo->currentIndex();
    settings.MaskMode = mask >= 0 && mask <= 3 ? static_cast<TPcImageMaskMode>(mask) : TPcImageMaskMode::pimmNone;
    settings.DitherMode = static_cast<TPcImageDitherMode>(std::clamp(FDitherCombo->currentIndex(), 0, 2));
    settings.GraphicsMode = Mode();
    settings.ProportionalPixels = FProportionalCheck->isChecked();
    // These are the registers of the last refresh. RefreshImportPreview replaces them before
    // converting, and ReadOptions works out its own.
    settings.ColorRegisters = FPreviewColorRegisters;
    settings.RegisterMap = FRegisterMap;
    settings.EnabledColors = FEnabledColors;
    return settings;
}

// Starts the colour settings afresh for the mode now selected: picked colours, register
// assignments and disabled indexes are dropped, since they belonged to the columns of the former
// mode. The pixels per byte are set before ApplyWidthProfile writes the new width, so that the
// field already counts in the new unit.
void TPcImportForm::ResetForMode()
{
    FRegisterMap = DefaultPcImportRegisterMap(Mode());
    FColorCodes = ColorCodesForMode(Mode(), FColorRegisters);
    FEnabledColors = EnableAllPcImportColors();
    FWidthEdit->SetPixelsPerByte(PcImportPixelsPerByte(Mode()));
    FSourcePreviewPan = FResultPreviewPan = QPoint();
    ApplyWidthProfile();
}

// Writes the size belonging to the chosen profile, mode and pixel shape into the size fields,
// replacing whatever was typed there. It starts no refresh; the callers do that.
void TPcImportForm::ApplyWidthProfile()
{
    const int item = FProfileCombo->currentIndex();
    // Items 0, 1 and 3 are named; item 2 and a missing selection both end at the 40-byte profile.
    const TPcImportWidthProfile profile = item == 0   ? TPcImportWidthProfile::Original
                                          : item == 1 ? TPcImportWidthProfile::Narrow32
                                          : item == 3 ? TPcImportWidthProfile::Wide48
                                                      : TPcImportWidthProfile::Normal40;
    std::int32_t width = 1, height = 1;
    PcImportProfileSize(profile, Mode(), FProportionalCheck->isChecked(), FSource->Picture().Width,
                        FSource->Picture().Height, width, height);
    // The old value is restored, not just cleared: UpdatePlacementControls reaches this through
    // ResetForMode with the guard already set, and clearing it here would end that guard too soon.
    const bool updating = FUpdating;
    FUpdating = true;
    FWidthEdit->SetValuePixels(width);
    FHeightEdit->SetValuePixels(height);
    FUpdating = updating;
}

// Both fields are set under the guard and followed by a single refresh; without it the first field
// could start a conversion with the new width and the old height.
void TPcImportForm::ShowProposedSize(std::int32_t AWidth, std::int32_t AHeight)
{
    const bool updating = FUpdating;
    FUpdating = true;
    FWidthEdit->SetValuePixels(AWidth);
    FHeightEdit->SetValuePixels(AHeight);
    FUpdating = updating;
    RefreshImportPreview();
}

// Common end of the user's changes. It first adjusts what depends on the changed control, then the
// placement rules and the pan fields, and refreshes the preview last, so that the preview sees the
// final state.
void TPcImportForm::ControlChanged(QObject* ASender)
{
    if (FUpdating) return;
    if (ASender == FModeCombo) {
        ResetForMode();
    } else if (ASender == FProportionalCheck) {
        FResultPreviewPan = QPoint();
        ApplyWidthProfile();
    } else if (ASender == FPreviewZoomCombo) {
        // Dropping the source bitmap forces BuildSourcePreview to draw again. The pans go back to
        // the centre because they were measured in pixels of the old zoom.
        FSourcePreviewBitmap = FResultPreviewBitmap = QImage();
        FSourcePreviewPan = FResultPreviewPan = QPoint();
    }
    UpdatePlacementControls();
    // Stretching makes the picture exactly as large as the target, which leaves nothing to shift;
    // fitting and filling can leave a margin or an overhang.
    const bool pan = FScaleCombo->currentIndex() != 0;
    FPanXEdit->setEnabled(pan);
    FPanYEdit->setEnabled(pan);
    RefreshImportPreview();
}

// Applies the rule that a pasted block takes over the document's mode and pixel shape and does
// without automatic colours. It may be called repeatedly: the colour settings are reset only when
// the mode really changes, so edits to them survive.
void TPcImportForm::UpdatePlacementControls()
{
    const bool paste = PastingBlock();
    if (paste) {
        FUpdating = true;
        const TAtariGraphicsMode before = Mode();
        const int modeIndex = GraphicsModeListIndex(FCurrentGraphicsMode);
        FModeCombo->setCurrentIndex(modeIndex >= 0 ? modeIndex : GraphicsModeListIndex(DefaultGraphicsMode()));
        FProportionalCheck->setChecked(FCurrentProportionalPixels);
        FAutoColorsCheck->setChecked(false);
        // A block always takes the document's mode; the colour columns follow it.
        if (Mode() != before) ResetForMode();
        // Cleared outright, since ControlChanged returns early while the guard is set and
        // ReadOptions is called between runs of the dialog, so it was false on entry.
        FUpdating = false;
    }
    // Going back to a new image just unlocks these controls; their earlier values are not brought
    // back.
    FModeCombo->setEnabled(!paste);
    FProportionalCheck->setEnabled(!paste);
    FAutoColorsCheck->setEnabled(!paste);
}

// Reads the controls, settles the registers, converts and draws. An exception on the way leaves
// its text in the info line and the last finished bitmaps in place, so the user can correct a
// half-typed value without losing the view.
void TPcImportForm::RefreshImportPreview()
{
    if (FUpdating) return;
    // Qt keeps override cursors on a stack, so this call must be matched by the restore after the
    // catch block.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        TPcImageConversionSettings settings = ReadSettings();
        const TAtariGraphicsMode mode = settings.GraphicsMode;
        std::optional<TAtariColorRegisters> automatic;
        if (FAutoColorsCheck->isChecked()) {
            TPcImageConversionSettings source = settings;
            // The automatic choice starts from the caller's registers and not from the last
            // preview's, so refreshing twice with the same settings gives it the same input.
            source.ColorRegisters = FColorRegisters;
            automatic = ChooseAutomaticColorRegisters(*FSource, FPalette, source);
            // Overwrites colours picked by hand, which is why PickColor switches the automatic
            // choice off.
            FColorCodes = ColorCodesForMode(mode, *automatic);
        }
        FPreviewColorRegisters = automatic && IsSixteenColorGtia(mode)
                                     ? *automatic
                                     : ApplyColorCodes(mode, FColorRegisters, FRegisterMap, FColorCodes, FEnabledColors);
        // Done before the conversion, so the columns show the new colours even if the conversion
        // raises.
        RefreshRegisterRows();
        settings.ColorRegisters = FPreviewColorRegisters;
        // Forgotten until both previews are finished. If the conversion or the drawing raises,
        // RefitPreviews will not rebuild from an image and settings that do not belong together.
        FShownSettings.reset();
        ConvertPcImage(*FSource, FPreviewImage, FPreviewMask, FPalette, settings);
        BuildSourcePreview(settings);
        BuildResultPreview(settings);
        FShownSettings = settings;
        const TPcPicture& source = FSource->Picture();
        FSourceLabel->setText(Qs(AppTextFmt("pc_import.source_size", "Zrodlo: %dx%d", {source.Width, source.Height})));
        FPreviewLabel->setText(Qs(AppTextFmt("pc_import.result_size", "Wynik: %dx%d", {settings.Width, settings.Height})));
        FInfoLabel->clear();
    } catch (const std::exception& error) {
        FInfoLabel->setText(QString::fromUtf8(error.what()));
    }
    QApplication::restoreOverrideCursor();
    // Repainted after a failure as well, because a zoom change may have emptied the bitmaps.
    FSourcePaintBox->update();
    FPreviewPaintBox->update();
}

// Brings all columns in line with the current mode, map, codes and flags. The guard is set because
// refilling the lists and setting the check boxes changes controls, and the old value is restored
// for calls made from a guarded section.
void TPcImportForm::RefreshRegisterRows()
{
    const bool updating = FUpdating;
    FUpdating = true;
    const TAtariGraphicsMode mode = Mode();
    // There are 16 columns, so a mode with more logical colours shows the first 16. With 4 colours
    // the strip shrinks to 4 * 98 + 8 = 400 pixels.
    const int count = std::min(16, GetAtariGraphicsModeInfo(mode).LogicalColorCount);
    const std::vector<TAtariColorRegister> choices = PcImportRegisterChoices(mode);
    const bool paste = PastingBlock();
    // The strip is as wide as the columns the mode shows: it scrolls only when they do not fit.
    if (QWidget* strip = FColumns[0].Enabled->parentWidget())
        strip->resize(count * RegisterColumnStep + RegisterColumnsLeft, strip->height());
    for (int i = 0; i < 16; ++i) {
        TColumn& column = FColumns[std::size_t(i)];
        const bool visible = i < count;
        for (QWidget* control : std::initializer_list<QWidget*>{column.Enabled, column.Slot, column.Register, column.Color})
            control->setVisible(visible);
        if (!visible) continue;
        column.Slot->setText(QString::number(i) + ":");
        column.Enabled->setChecked(FEnabledColors[std::size_t(i)]);
        column.Enabled->setEnabled(true);
        // Refilled each time because the allowed registers depend on the mode. If the mapped
        // register is not among them, the first entry is shown, while the map itself stays as it
        // is.
        column.Register->clear();
        int selected = 0;
        for (std::size_t k = 0; k < choices.size(); ++k) {
            column.Register->addItem(Qs(ColorRegisterName(choices[k])), int(choices[k]));
            if (choices[k] == FRegisterMap[std::size_t(i)]) selected = int(k);
        }
        column.Register->setCurrentIndex(selected);
        column.Register->setEnabled(!paste);
        const int code = FColorCodes[std::size_t(i)];
        // Shows the code in hexadecimal and decimal: 148 reads "$94 / 148".
        column.Color->setToolTip(Qs(Format("$%2.2x / %d", {code, code})));
        // A disabled index or a pasted block locks the colour; PickColor asks for this state
        // before it opens the palette. The check box itself stays usable while pasting.
        column.Color->setEnabled(FEnabledColors[std::size_t(i)] && !paste);
        column.Color->update();
    }
    FUpdating = updating;
}

TPcImportPreviewScale TPcImportForm::PreviewScale(const QWidget* ABox, std::int32_t AWidth, std::int32_t AHeight,
                                                  std::int64_t AFX, std::int64_t AFY) const
{
    const int item = FPreviewZoomCombo->currentIndex();
    // Items 1, 2 and 3 give 1 << item, which is 2, 4 and 8 as their texts say. Item 0 and anything
    // else pass 0, the value for fitting the picture to the box.
    return PcImportPreviewScale(AWidth, AHeight, AFX, AFY, item >= 1 && item <= 3 ? 1 << item : 0, ABox->width(),
                                ABox->height());
}

// A fitted preview follows its box: the window was made smaller for the screen, or resized.
void TPcImportForm::RefitPreviews()
{
    // Nothing has been converted completely yet, or the last attempt stopped midway, so there is
    // nothing to fit.
    if (!FShownSettings) return;
    // Each is built again only when its block changes: the source preview keeps its own key.
    BuildSourcePreview(*FShownSettings);
    if (ResultScale(*FShownSettings) != FResultPreviewScale) BuildResultPreview(*FShownSettings);
}

// Scale of the result for its box as it is now. The sizes come from the converted image and not
// from the size fields, which may already hold something newer.
TPcImportPreviewScale TPcImportForm::ResultScale(const TPcImageConversionSettings& ASettings) const
{
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(ASettings.GraphicsMode);
    // Square pixels ignore the mode's horizontal stretch but keep the vertical one. The lower
    // limit of 1 keeps a zero factor from collapsing the picture.
    const std::int64_t fx = ASettings.ProportionalPixels ? 1 : std::max(1, info.PixelAspectX);
    return PreviewScale(FPreviewPaintBox, FPreviewImage.Width(), FPreviewImage.Height(), fx,
                     std::max(1, info.PixelAspectY));
}

// Draws the source as it will be cropped and scaled into the target, before any colour conversion,
// so it can be compared with the result.
void TPcImportForm::BuildSourcePreview(const TPcImageConversionSettings& ASettings)
{
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(ASettings.GraphicsMode);
    const std::int64_t fx = ASettings.ProportionalPixels ? 1 : std::max(1, info.PixelAspectX);
    const std::int64_t fy = std::max(1, info.PixelAspectY);
    // Target size in render pixels: 160 wide with a horizontal factor of 2 is drawn 320 across.
    // The factors are 64-bit, so the products are too.
    const std::int64_t rw = ASettings.Width * fx, rh = ASettings.Height * fy;
    const TPcImportPreviewScale scale = PreviewScale(FSourcePaintBox, ASettings.Width, ASettings.Height, fx, fy);
    // Lists everything this drawing depends on. Width and height of the scale share the last
    // entry, one in the upper and one in the lower 32 bits. Whatever is later made to affect the
    // drawing must be added here, or an outdated bitmap would stay.
    const std::array<std::int64_t, 8> key = {ASettings.Width, ASettings.Height, fx, fy,
                                             std::int64_t(ASettings.ScaleMode), ASettings.PanX, ASettings.PanY,
                                             std::int64_t(scale.Width) << 32 | scale.Height};
    // Changes of colour, dithering or mask end here, as they do not alter the source view.
    if (!FSourcePreviewBitmap.isNull() && key == FSourcePreviewKey) return;
    QImage render(int(rw), int(rh), QImage::Format_RGB32);
    render.fill(PreviewBackground);
    std::int64_t dw = rw, dh = rh;
    if (ASettings.ScaleMode != TPcImageScaleMode::pismStretch) {
        const double sx = double(rw) / FPicture.width(), sy = double(rh) / FPicture.height();
        // Fitting takes the smaller factor, filling the larger. A 640x400 picture for a 320x192
        // render has factors 0.5 and 0.48: fitting gives 307x192 with a margin at the sides,
        // filling gives 320x200 with 8 rows cut off.
        const double s = ASettings.ScaleMode == TPcImageScaleMode::pismFit ? std::min(sx, sy) : std::max(sx, sy);
        // Rounding a very thin picture could give 0, so at least one pixel is kept.
        dw = std::max<std::int64_t>(1, RoundHalfEven(FPicture.width() * s));
        dh = std::max<std::int64_t>(1, RoundHalfEven(FPicture.height() * s));
    }
    {
        // The inner block ends the painter before the image is scaled below. What reaches past the
        // render is clipped, which is how filling crops.
        QPainter painter(&render);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRect(int(PcImportPanOffset(rw, dw, ASettings.PanX)),
                                int(PcImportPanOffset(rh, dh, ASettings.PanY)), int(dw), int(dh)),
                          FPicture);
    }
    // Every target pixel becomes a block of the same size, or the whole is shrunk to fit the box.
    FSourcePreviewKey = key;
    // The fast transformation repeats or drops whole pixels without blending, so the blocks keep
    // hard edges.
    FSourcePreviewBitmap = render.scaled(scale.Width, scale.Height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Draws the converted image with the palette's colours, one block for each Atari pixel. It relies
// on FPreviewImage, FPreviewMask and FPreviewColorRegisters as the last refresh left them.
void TPcImportForm::BuildResultPreview(const TPcImageConversionSettings& ASettings)
{
    const std::int32_t w = FPreviewImage.Width(), h = FPreviewImage.Height();
    if (w < 1 || h < 1) return;
    const TAtariGraphicsMode mode = ASettings.GraphicsMode;
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(mode);
    TCharacterDocument document;
    const TPixelImage* shown = &FPreviewImage;
    std::optional<TPixelImage> rendered;
    // Character modes take a detour: the image is made into a character document and rendered
    // back, so the preview shows what such a document holds instead of the plain conversion. The
    // optional keeps that rendering alive while shown points to it.
    if (info.CharacterMode) {
        BuildCharacterDocumentFromImage(&FPreviewImage, mode, FPreviewColorRegisters, &document);
        rendered.emplace(w, h);
        CharacterDocumentToImage(&document, &*rendered);
        shown = &*rendered;
    }
    const TPcImportPreviewScale scale = ResultScale(ASettings);
    const QSize block(scale.BlockX, scale.BlockY);
    QImage bitmap(w * block.width(), h * block.height(), QImage::Format_RGB32);
    bitmap.fill(PreviewBackground);
    // Width of a character cell in pixels; cells are 8 rows high. With a width of 4, pixel (10,
    // 17) belongs to cell (2, 2).
    const int cellWidth = PcImportPixelsPerByte(mode);
    const bool masked = ASettings.MaskMode != TPcImageMaskMode::pimmNone;
    QPainter painter(&bitmap);
    // The loops stop at the smaller of both sizes, as the rendered image need not match the
    // converted one.
    for (std::int32_t y = 0; y < std::min(h, shown->Height()); ++y)
        for (std::int32_t x = 0; x < std::min(w, shown->Width()); ++x) {
            // Bit 7 of a screen code marks an inverse character, which can change the colour its
            // pixels get. Pixels beyond the screen count as normal.
            bool inverse = false;
            if (info.CharacterMode && x / cellWidth < document.Screen().Width() && y / 8 < document.Screen().Height())
                inverse = (document.Screen().GetCell(x / cellWidth, y / 8) & 0x80) != 0;
            // A clear mask bit means the pixel is left out, shown in grey. The mask is looked at
            // only when a mask mode is chosen.
            const QColor color = masked && !FPreviewMask.GetBit(x, y)
                                     ? QColor::fromRgb(MaskedOut)
                                     : PaletteColor(FPalette, CellPixelAtariColor(mode, FPreviewColorRegisters,
                                                                                  shown->GetPixel(x, y), inverse));
            painter.fillRect(x * block.width(), y * block.height(), block.width(), block.height(), color);
        }
    // The painter has to let go of the bitmap before it may be replaced by its scaled copy.
    painter.end();
    // Shrunk whole where the box is smaller than the picture at one pixel per render pixel.
    if (bitmap.size() != QSize(scale.Width, scale.Height))
        bitmap = bitmap.scaled(scale.Width, scale.Height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    FResultPreviewBitmap = bitmap;
    // Stored together with the bitmap, so that RefitPreviews compares against what is really
    // drawn.
    FResultPreviewScale = scale;
}

// Draws a preview centred in its box and shifted by the pan. A bitmap larger than the box starts
// outside it: 640 in a box of 390 begins at (390 - 640) / 2 = -125, and a pan of 30 moves that to
// -95.
void TPcImportForm::PaintPreview(TRetroPaintBox* ABox, const QImage& ABitmap, const QPoint& APan)
{
    QPainter* canvas = ABox->Canvas();
    canvas->fillRect(ABox->rect(), QColor::fromRgb(PreviewBackground));
    if (ABitmap.isNull()) return;
    canvas->drawImage(QPoint((ABox->width() - ABitmap.width()) / 2 + APan.x(),
                             (ABox->height() - ABitmap.height()) / 2 + APan.y()),
                      ABitmap);
}

void TPcImportForm::PaintRegisterColor(int AIndex)
{
    TRetroPaintBox* box = FColumns[std::size_t(AIndex)].Color;
    QPainter* canvas = box->Canvas();
    const QRect all = box->rect();
    canvas->fillRect(all, PaletteColor(FPalette, FColorCodes[std::size_t(AIndex)]));
    if (!FEnabledColors[std::size_t(AIndex)]) {
        canvas->setPen(QColor(0x60, 0x60, 0x60));
        // The diagonal marks an index that the conversion is told not to use.
        canvas->drawLine(all.bottomLeft(), all.topRight());
    }
    canvas->setPen(Qt::white);
    // A one-pixel outline covers one pixel more than the rectangle's width and height. For a box
    // of 88 by 18 the rectangle is therefore 87 by 17; the black line lies just inside the white
    // one, so the frame shows on any colour.
    canvas->drawRect(all.adjusted(0, 0, -1, -1));
    canvas->setPen(Qt::black);
    canvas->drawRect(all.adjusted(1, 1, -2, -2));
}

// Lets the user choose a palette code for one colour index and makes it the current colour of that
// index.
void TPcImportForm::PickColor(int AIndex)
{
    if (!FColumns[std::size_t(AIndex)].Color->isEnabled()) return;
    const int code = PickAtariColor(this, FPalette, FColorCodes[std::size_t(AIndex)]);
    // A negative code means that no colour was chosen; everything stays as it was.
    if (code < 0) return;
    FColorCodes[std::size_t(AIndex)] = static_cast<std::uint8_t>(code);
    FPreviewColorRegisters = ApplyColorCodes(Mode(), FColorRegisters, FRegisterMap, FColorCodes, FEnabledColors);
    // Must be off before the refresh, which would otherwise replace the picked code with an
    // automatic one. setChecked does not emit clicked, so this starts no refresh of its own.
    FAutoColorsCheck->setChecked(false);
    RefreshRegisterRows();
    RefreshImportPreview();
}

// Drags a preview with the left button. Only the view moves; nothing is converted again.
void TPcImportForm::PreviewMouse(TRetroPaintBox* ABox, QMouseEvent* AEvent, int APhase)
{
    QPoint& pan = ABox == FSourcePaintBox ? FSourcePreviewPan : FResultPreviewPan;
    const QPoint at = AEvent->position().toPoint();
    if (APhase == 0) {
        if (AEvent->button() != Qt::LeftButton) return;
        FDraggingPreview = ABox;
        FDragStart = at;
        FDragPanStart = pan;
        return;
    }
    // Moves without a drag, or in the box where the drag did not begin, are ignored.
    if (FDraggingPreview != ABox) return;
    // Worked out from the start of the drag, so rounding cannot add up. With a pan of 10 at the
    // press, moving from x 50 to 80 gives 40.
    pan = FDragPanStart + (at - FDragStart);
    ABox->update();
    if (APhase == 2 && AEvent->button() == Qt::LeftButton) FDraggingPreview = nullptr;
}

// Fills the options from the controls once OK was pressed. It may raise after some fields are
// written, so the caller passes a copy.
void TPcImportForm::ReadOptions(TPcImageImportOptions& AOptions)
{
    // Run again so that a block is read with the document's mode and pixel shape.
    UpdatePlacementControls();
    const TPcImageConversionSettings settings = ReadSettings();
    AOptions.Placement = PastingBlock() ? TPcImageImportPlacement::pcipPasteBlock : TPcImageImportPlacement::pcipNewImage;
    AOptions.TargetWidth = settings.Width;
    AOptions.TargetHeight = settings.Height;
    AOptions.ScaleMode = settings.ScaleMode;
    AOptions.PanX = settings.PanX;
    AOptions.PanY = settings.PanY;
    AOptions.GraphicsMode = settings.GraphicsMode;
    AOptions.ProportionalPixels = settings.ProportionalPixels;
    AOptions.DitherMode = settings.DitherMode;
    AOptions.AutoColorRegisters = FAutoColorsCheck->isChecked();
    AOptions.MaskMode = settings.MaskMode;
    std::optional<TAtariColorRegisters> automatic;
    // The same steps as in RefreshImportPreview, repeated for the values read now. The two must be
    // kept alike, or the import would differ from its preview.
    if (AOptions.AutoColorRegisters) {
        TPcImageConversionSettings source = settings;
        source.ColorRegisters = FColorRegisters;
        automatic = ChooseAutomaticColorRegisters(*FSource, FPalette, source);
        FColorCodes = ColorCodesForMode(settings.GraphicsMode, *automatic);
    }
    AOptions.ColorRegisters = automatic && IsSixteenColorGtia(settings.GraphicsMode)
                                  ? *automatic
                                  : ApplyColorCodes(settings.GraphicsMode, FColorRegisters, FRegisterMap, FColorCodes,
                                                    FEnabledColors);
    AOptions.RegisterMap = FRegisterMap;
    AOptions.EnabledColors = FEnabledColors;
    AOptions.MaskFromTransparency = settings.MaskMode == TPcImageMaskMode::pimmTransparency;
    // Shares the source already read, so the import works on the picture that was previewed.
    AOptions.Picture = FSource;
}

} // namespace pc_image_import_dialog_cpp

using namespace pc_image_import_dialog_cpp;

std::unique_ptr<QDialog> CreatePcImageImportDialog(QWidget* AOwner, const std::filesystem::path& AFileName,
                                                   TAtariGraphicsMode AGraphicsMode, bool AProportionalPixels,
                                                   const TAtariPalette& APalette,
                                                   const TAtariColorRegisters& AColorRegisters)
{
    // The source is created before the form, so an exception from reading the file reaches the
    // caller without a form having been built.
    return std::make_unique<TPcImportForm>(AOwner, std::make_shared<TPcImageSource>(AFileName), AGraphicsMode,
                                           AProportionalPixels, APalette, AColorRegisters);
}

bool ExecutePcImageImportDialog(QWidget* AOwner, const std::filesystem::path& AFileName,
                                TAtariGraphicsMode AGraphicsMode, bool AProportionalPixels,
                                const TAtariPalette& APalette, const TAtariColorRegisters& AColorRegisters,
                                TPcImageImportOptions& AOptions,
                                const TDialogAcceptCheck<TPcImageImportOptions>& ACheck)
{
    std::unique_ptr<QDialog> form =
        CreatePcImageImportDialog(AOwner, AFileName, AGraphicsMode, AProportionalPixels, APalette, AColorRegisters);
    // Overwrites what the caller passed in, before the dialog is shown. After a cancel AOptions
    // therefore holds these defaults.
    AOptions = DefaultPcImageImportOptions(AGraphicsMode, AProportionalPixels, AColorRegisters);
    // The same form is shown again after an error, so the user's entries are kept between
    // attempts.
    for (;;) {
        if (ShowModalLocalized(form.get()) != mrOk) return false;
        // A fresh copy for each attempt: a failed reading or check leaves AOptions untouched.
        TPcImageImportOptions options = AOptions;
        std::string error;
        std::optional<TPcImageImportOptions> proposal;
        // The cast holds because CreatePcImageImportDialog always makes a TPcImportForm.
        auto* importForm = static_cast<TPcImportForm*>(form.get());
        try {
            importForm->ReadOptions(options);
            if (AcceptedByCheck(true, options, ACheck, error, &proposal)) {
                AOptions = std::move(options);
                return true;
            }
        } catch (const std::exception& AException) {
            error = AException.what();
        }
        // A picture size that fits, where the check finds one, replaces the one typed.
        if (proposal) importForm->ShowProposedSize(proposal->TargetWidth, proposal->TargetHeight);
        // Shown after the proposed size is in the fields; once the message is closed, the loop
        // opens the form with it.
        AppMessageDlg(error, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

} // namespace orvik
