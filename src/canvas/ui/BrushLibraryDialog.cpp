/*
 * Builds and runs a modal dialog with two pages, shapes and patterns, in which the custom entries
 * of a brush definition are drawn, sized, named, ordered, imported and exported. Widget events
 * reach TBrushLibraryEditor, which hands the change to its TBrushLibraryEditing object and then
 * reads the result back into the list, fields and grid. The hover state kept for each page links
 * the grid to the info label and colour boxes. Both pages must be built before the first refresh.
 * Leaving the dialog with anything but OK calls Restore on the editing object.
 */
#include "canvas/ui/BrushLibraryDialog.h"

#include "platform/AppText.h"
#include "platform/qt/AppEvents.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/PopupForm.h"
#include "platform/qt/QtColor.h"
#include "platform/qt/TextFields.h"
#include "shell/RetroLook.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/VisualStyles.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <exception>
#include <memory>
#include <string>

namespace orvik {

namespace brush_library_dialog_cpp {

QString Qs(const std::string& AText) { return QString::fromStdString(AText); }

// These colours are asked for at each use and not stored, so a repaint follows the palette in
// force at that moment.
QColor ButtonFace() { return ThemedColor(QPalette::Button); }
QColor ButtonShadow() { return ThemedColor(QPalette::Dark); }
QColor Highlight() { return ThemedColor(QPalette::Highlight); }
// Flips red, green and blue, so 0x204060 becomes 0xDFBF9F. This QColor constructor ignores alpha,
// and the result is opaque.
QColor Inverse(const QColor& AColor) { return QColor(AColor.rgb() ^ 0xFFFFFF); }

// Draws AWidth nested frames, each one pixel thick, growing inward so nothing falls outside ARect.
// It uses filled strips, which leave the painter's pen and brush alone.
void Outline(QPainter& APainter, const QRect& ARect, const QColor& AColor, int AWidth)
{
    for (int i = 0; i < AWidth; ++i) {
        const QRect r = ARect.adjusted(i, i, -i, -i);
        // A small rectangle runs out before the width does: one of 3 by 3 shrinks to 1 by 1 at i =
        // 1 and has nothing left at i = 2.
        if (r.width() <= 0 || r.height() <= 0) return;
        APainter.fillRect(r.left(), r.top(), r.width(), 1, AColor);
        // QRect's bottom and right are the last pixels inside the rectangle, so these strips need
        // no - 1.
        APainter.fillRect(r.left(), r.bottom(), r.width(), 1, AColor);
        APainter.fillRect(r.left(), r.top(), 1, r.height(), AColor);
        APainter.fillRect(r.right(), r.top(), 1, r.height(), AColor);
    }
}

// Leaves the red pen set in the painter. Code that draws lines or text afterwards has to choose
// its own pen.
void RedCross(QPainter& APainter, const QRect& ARect, int AInset)
{
    APainter.setPen(QPen(Qt::red, 1));
    APainter.drawLine(ARect.left() + AInset, ARect.top() + AInset, ARect.right() - AInset, ARect.bottom() - AInset);
    APainter.drawLine(ARect.right() - AInset, ARect.top() + AInset, ARect.left() + AInset, ARect.bottom() - AInset);
}

// Works without a pen, so the shape gets no border. The pen stays off on return while the brush is
// cleared, so text drawn next needs a new pen.
void FillTriangle(QPainter& APainter, const QPolygon& APolygon, const QColor& AColor)
{
    APainter.setPen(Qt::NoPen);
    APainter.setBrush(AColor);
    APainter.drawPolygon(APolygon);
    APainter.setBrush(Qt::NoBrush);
}

// The grid: a paint box that also tells when the mouse leaves it.
class TBrushLibraryPaintBox : public TRetroPaintBox {
public:
    using TRetroPaintBox::TRetroPaintBox;
    // May stay empty; leaveEvent tests it before the call.
    TNotifyEvent OnMouseLeave;

protected:
    // The try block spans the whole function because an exception must not travel out into Qt's
    // event loop. The base class handles the event first, then the handler runs.
    void leaveEvent(QEvent* AEvent) override
    try {
        TRetroPaintBox::leaveEvent(AEvent);
        if (OnMouseLeave) OnMouseLeave(this);
    } catch (const std::exception& error) {
        ReportHandlerError(this, error);
    }
};

// Returns the control it was given, so creation and styling fit in one expression. The control is
// left out of localization; the captions used in this dialog are already looked up through
// AppText.
template <typename T>
T* Styled(QWidget* AForm, T* AControl)
{
    Own(AForm, AControl);
    ExcludeFromLocalization(AControl);
    ApplyRetroControlStyle(AControl);
    return AControl;
}

// Widgets and hover state of one page. The pointers are null until the Build methods have run for
// that page.
struct TPageControls {
    QListWidget* List = nullptr;
    TBrushLibraryPaintBox* Grid = nullptr;
    QLineEdit* WidthEdit = nullptr;
    QLineEdit* HeightEdit = nullptr;
    QWidget* WidthSpinner = nullptr;
    QWidget* HeightSpinner = nullptr;
    QCheckBox* AnchorCheck = nullptr;
    TRetroPaintBox* CellColorBox = nullptr;
    QLabel* CellInfoLabel = nullptr;
    // Counts only while HoverValid is true: GridMouseMove stores a position here even when the
    // mouse is outside the cells.
    QPoint HoverCell;
    bool HoverValid = false;
};

// Holds the state and the handlers of the dialog. It is a child object of the form, so it lives as
// long as the form, and its connections end with it.
class TBrushLibraryEditor : public QObject {
public:
    TBrushLibraryEditor(QDialog* AForm, TBrushDefinition& ADefinition, TBrushChangedEvent AOnChanged,
                        const TBrushPreviewPalette& APreviewPalette, TBrushLibraryFileSlots AFiles)
        : QObject(AForm), FForm(AForm), FEditing(ADefinition, std::move(AOnChanged)),
          FPreviewPalette(APreviewPalette), FFiles(std::move(AFiles))
    {
    }

    // Lets EditBrushLibraryPage undo the session once the dialog has closed.
    TBrushLibraryEditing& Editing() { return FEditing; }
    // Creates the whole content of the form and fills it. Meant to run once, on an empty form.
    void Build(int APage);

private:
    QWidget* BuildPage(int APage);
    QWidget* BuildTopPanel(int APage, QWidget* AParent);
    QWidget* BuildColorPanel(QWidget* AParent);
    QWidget* BuildLeftPanel(int APage, QWidget* AParent);
    QWidget* NewSpinner(QWidget* AParent, QLineEdit* AEdit, const QString& AName);
    QPushButton* NewButton(QWidget* AParent, const std::string& AText, const QString& AName, int ALeft, int ATop,
                           int AWidth, int AHeight);

    void RefreshList(int APage);
    void RefreshPage(int APage);
    void RefreshAll();
    // After an editing step: the page shows the brush as it is now.
    void Edited(int APage) { RefreshPage(APage); }
    void LayoutPatternColorButtons();
    void UpdateSelectedCellLabel();
    void SetHoverPatternCell(bool AValid, std::uint8_t ACell);
    void RepaintColorButtons();
    // Gives false when no bitmap is selected or the point hits no cell; the outputs should be used
    // only after true.
    bool CellAtPoint(int APage, const QPoint& APoint, int& ACellX, int& ACellY);
    QColor CellColor(std::uint8_t AValue) const;

    void GridPaint(int APage, QPainter& APainter, const QRect& ARect);
    void GridMouseDown(int APage, QMouseEvent* AEvent);
    void GridMouseMove(int APage, QMouseEvent* AEvent);
    void GridMouseLeave(int APage);
    void ColorCellPaint(int AIndex, TRetroPaintBox* ABox);
    void CellColorPaint(int APage, TRetroPaintBox* ABox);
    void RenameClick(int APage);
    void DeleteClick(int APage);
    void ApplyGeometryClick(int APage);
    void ImportClick();
    void ExportClick();

    QDialog* FForm;
    TBrushLibraryEditing FEditing;
    // A copy, so the palette given to the constructor may be a temporary, as it is in
    // EditBrushLibrary.
    TBrushPreviewPalette FPreviewPalette;
    TBrushLibraryFileSlots FFiles;
    // Indexed directly by the page constants, which therefore have to stay within 0 and 1.
    std::array<TPageControls, 2> FPages;
    QTabWidget* FTabs = nullptr;
    QCheckBox* FPatternModeCheck = nullptr;
    QLabel* FPatternSelectedCellLabel = nullptr;
    // Filled by BuildColorPanel and null before that. The methods that walk this array do not test
    // for null, so they may run only after both pages exist.
    std::array<TRetroPaintBox*, PatternColorButtonCount> FPatternColorButtons{};
    // The cell value whose colour button carries the dotted hover mark. It means something only
    // while FHoverPatternCellValid is true, so both are changed together in SetHoverPatternCell.
    std::uint8_t FHoverPatternCell = BrushCellOff;
    bool FHoverPatternCellValid = false;
};

QPushButton* TBrushLibraryEditor::NewButton(QWidget* AParent, const std::string& AText, const QString& AName,
                                            int ALeft, int ATop, int AWidth, int AHeight)
{
    auto* button = Styled(FForm, new QPushButton(Qs(AText), AParent));
    button->setObjectName(AName);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // whichever has the focus. With this off, Enter stays with the OK button that Build makes the
    // default.
    button->setAutoDefault(false);
    button->setGeometry(ALeft, ATop, AWidth, AHeight);
    return button;
}

// Up and down arrows that step the field's number within 1..32.
QWidget* TBrushLibraryEditor::NewSpinner(QWidget* AParent, QLineEdit* AEdit, const QString& AName)
{
    auto* spinner = Own(FForm, new QWidget(AParent));
    spinner->setObjectName(AName);
    auto* column = new QVBoxLayout(spinner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The order puts the up arrow on top, and the sign of the step also picks the object name and
    // the arrow shape.
    for (const int step : {1, -1}) {
        auto* arrow = new QToolButton(spinner);
        arrow->setObjectName(AName + (step > 0 ? QStringLiteral("Up") : QStringLiteral("Down")));
        arrow->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
        // Two arrows of 12 fill the height of 24 that BuildTopPanel gives the spinner and its
        // field.
        arrow->setFixedSize(17, 12);
        ApplyRetroControlStyle(arrow);
        // The arrow takes the panel's light text colour: the style's light face would hide it.
        QPalette face = arrow->palette();
        face.setColor(QPalette::Button, ToQColor(RetroPanelColor));
        arrow->setPalette(face);
        GuardedConnect(arrow, &QToolButton::clicked, this, [AEdit, step] {
            bool ok = false;
            const int value = AEdit->text().trimmed().toInt(&ok);
            // Text that is not a number counts as 0, so the up arrow gives 1, and the down arrow
            // gives -1, raised to 1. At the maximum the up arrow changes nothing. Only the field's
            // text changes here; the bitmap is resized when the apply button is pressed.
            AEdit->setText(QString::number(std::clamp((ok ? value : 0) + step, 1, BrushLibraryMaxSize)));
        });
        column->addWidget(arrow);
    }
    return spinner;
}

void TBrushLibraryEditor::Build(int APage)
{
    QDialog* form = FForm;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FTabs = Own(form, new QTabWidget(form));
    FTabs->setObjectName(QStringLiteral("BrushLibraryPages"));
    ExcludeFromLocalization(FTabs);
    // The order of the two calls fixes the tab numbers that setCurrentIndex uses below: shapes 0,
    // patterns 1.
    FTabs->addTab(BuildPage(BrushLibraryShapesPage), Qs(AppText("brush.library.tab.0", "Ksztalty")));
    FTabs->addTab(BuildPage(BrushLibraryPatternsPage), Qs(AppText("brush.library.tab.1", "Wzory")));
    // The tabs stand on the dark form: their faces take its colours, or their light text would
    // vanish on the style's light tab face.
    QPalette tabs = FTabs->tabBar()->palette();
    tabs.setColor(QPalette::Button, tabs.color(QPalette::Window));
    tabs.setColor(QPalette::ButtonText, tabs.color(QPalette::WindowText));
    FTabs->tabBar()->setPalette(tabs);
    // The stretch gives the tabs all spare height, while the bottom panel keeps its 48 pixels.
    layout->addWidget(FTabs, 1);

    auto* bottom = Own(form, new QWidget(form));
    bottom->setObjectName(QStringLiteral("BrushLibraryBottomPanel"));
    bottom->setFixedHeight(48);
    ApplyRetroPanelStyle(bottom);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(10, 10, 12, 10);
    row->setSpacing(8);
    auto* import = NewButton(bottom, AppText("brush.library.file.import", "Wczytaj..."),
                             QStringLiteral("BrushLibraryImportButton"), 0, 0, 104, 28);
    auto* exportButton = NewButton(bottom, AppText("brush.library.file.export", "Zapisz..."),
                                   QStringLiteral("BrushLibraryExportButton"), 0, 0, 104, 28);
    auto* ok = NewButton(bottom, AppText("dialog.button.ok", "OK"), QStringLiteral("BrushLibraryOkButton"), 0, 0, 92, 28);
    auto* cancel = NewButton(bottom, AppText("dialog.button.cancel", "Anuluj"),
                             QStringLiteral("BrushLibraryCancelButton"), 0, 0, 92, 28);
    // NewButton has set the size through the geometry, but a layout would change it. Fixing the
    // current size makes the row keep it.
    for (QPushButton* button : {import, exportButton, ok, cancel}) button->setFixedSize(button->size());
    ok->setDefault(true);
    row->addWidget(import);
    row->addWidget(exportButton);
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addWidget(bottom);
    GuardedConnect(import, &QPushButton::clicked, this, [this] { ImportClick(); });
    GuardedConnect(exportButton, &QPushButton::clicked, this, [this] { ExportClick(); });
    // The buttons do no saving or undoing themselves. They set a modal result, and
    // EditBrushLibraryPage decides from it whether the edits stay.
    GuardedConnect(ok, &QPushButton::clicked, form, [form] { SetFormModalResult(*form, mrOk); });
    GuardedConnect(cancel, &QPushButton::clicked, form, [form] { SetFormModalResult(*form, mrCancel); });

    // Any page number other than the patterns page opens the shapes.
    FTabs->setCurrentIndex(APage == BrushLibraryPatternsPage ? 1 : 0);
    // Comes last because it writes to the lists, fields, grids and colour buttons of both pages.
    RefreshAll();
}

// Stacks the top panel, the colour panel on the patterns page, and a row with the list on the left
// and the grid taking the rest.
QWidget* TBrushLibraryEditor::BuildPage(int APage)
{
    // Created without a parent; addTab in Build takes the page over into the tab widget.
    auto* page = Own(FForm, new QWidget);
    page->setObjectName(QStringLiteral("BrushLibraryPage%1").arg(APage));
    ApplyRetroPanelStyle(page);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(BuildTopPanel(APage, page));
    if (APage == BrushLibraryPatternsPage) column->addWidget(BuildColorPanel(page));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(BuildLeftPanel(APage, page));

    // A reference into FPages, so storing the grid in it below makes it available to the handlers.
    TPageControls& controls = FPages[APage];
    auto* grid = Own(FForm, new TBrushLibraryPaintBox(page));
    grid->setObjectName(QStringLiteral("BrushLibraryGrid%1").arg(APage));
    SetComponentTag(grid, APage);
    // Without tracking, Qt sends move events only while a button is held, and the hover display
    // would not follow the mouse.
    grid->setMouseTracking(true);
    grid->OnPaint = [this, APage](TRetroPaintBox* ASender) { GridPaint(APage, *ASender->Canvas(), ASender->rect()); };
    grid->OnMouseDown = [this, APage](TRetroPaintBox*, QMouseEvent* AEvent) { GridMouseDown(APage, AEvent); };
    grid->OnMouseMove = [this, APage](TRetroPaintBox*, QMouseEvent* AEvent) { GridMouseMove(APage, AEvent); };
    // The release goes to the editing object whatever the button or position, so a stroke also
    // ends when the mouse is let go outside the cells.
    grid->OnMouseUp = [this](TRetroPaintBox*, QMouseEvent*) { FEditing.GridRelease(); };
    grid->OnMouseLeave = [this, APage](TRetroPaintBox*) { GridMouseLeave(APage); };
    controls.Grid = grid;
    row->addWidget(grid, 1);
    column->addLayout(row, 1);
    return page;
}

// Lays the controls out at fixed positions along one line: width, height, anchor switch, apply
// button and the display for the cell under the mouse. The pointers go into FPages for RefreshPage
// and the grid handlers.
QWidget* TBrushLibraryEditor::BuildTopPanel(int APage, QWidget* AParent)
{
    TPageControls& controls = FPages[APage];
    auto* panel = Own(FForm, new QWidget(AParent));
    panel->setFixedHeight(46);
    ApplyRetroPanelStyle(panel);
    auto label = [&](const std::string& AText, int ALeft) {
        auto* text = Styled(FForm, new QLabel(Qs(AText), panel));
        text->move(ALeft, 15);
        text->adjustSize();
    };
    auto edit = [&](const QString& AName, int ALeft) {
        auto* field = Styled(FForm, NewTextField(panel));
        // The names passed in contain %1, which is replaced by the page number so that the two
        // pages' fields have different names.
        field->setObjectName(AName.arg(APage));
        field->setGeometry(ALeft, 10, 41, 24);
        return field;
    };
    label(AppText("dialog.common.width", "Szerokosc:"), 10);
    // A little right of where the form was laid out: the label is wider in the program's font.
    controls.WidthEdit = edit(QStringLiteral("BrushLibraryWidthEdit%1"), 86);
    controls.WidthSpinner = NewSpinner(panel, controls.WidthEdit, QStringLiteral("BrushLibraryWidthSpinner%1").arg(APage));
    controls.WidthSpinner->setGeometry(127, 10, 17, 24);
    label(AppText("dialog.common.height", "Wysokosc:"), 150);
    controls.HeightEdit = edit(QStringLiteral("BrushLibraryHeightEdit%1"), 222);
    controls.HeightSpinner =
        NewSpinner(panel, controls.HeightEdit, QStringLiteral("BrushLibraryHeightSpinner%1").arg(APage));
    controls.HeightSpinner->setGeometry(263, 10, 17, 24);

    controls.AnchorCheck =
        Styled(FForm, new QCheckBox(Qs(AppText("brush.library.set_anchor", "Ustaw kotwice")), panel));
    controls.AnchorCheck->setObjectName(QStringLiteral("BrushLibraryAnchorCheck%1").arg(APage));
    controls.AnchorCheck->setGeometry(296, 11, 158, 24);
    // Switching this on only changes the cursor. The anchor moves with the next press in the grid,
    // where GridMouseDown reads the box's state.
    GuardedConnect(controls.AnchorCheck, &QCheckBox::toggled, this, [this, APage](bool AChecked) {
        // The grid is looked up at the time of the click because BuildPage creates it after this
        // panel; a pointer captured here would still be null.
        FPages[APage].Grid->setCursor(AChecked ? Qt::CrossCursor : Qt::ArrowCursor);
    });
    auto* apply = NewButton(panel, AppText("dialog.button.apply", "Zastosuj"),
                            QStringLiteral("BrushLibraryApplyButton%1").arg(APage), 462, 9, 92, 26);
    // Typed or stepped sizes reach the bitmap through this button alone.
    GuardedConnect(apply, &QPushButton::clicked, this, [this, APage] { ApplyGeometryClick(APage); });

    controls.CellInfoLabel = Styled(FForm, new QLabel(panel));
    controls.CellInfoLabel->setObjectName(QStringLiteral("BrushLibraryCellInfoLabel%1").arg(APage));
    controls.CellInfoLabel->setGeometry(564, 15, 150, 20);
    controls.CellColorBox = Own(FForm, new TRetroPaintBox(panel));
    controls.CellColorBox->setObjectName(QStringLiteral("BrushLibraryCellColor%1").arg(APage));
    controls.CellColorBox->setGeometry(718, 10, 26, 26);
    // The box paints from the page's hover state, so handlers that change that state also ask it
    // to update.
    controls.CellColorBox->OnPaint = [this, APage](TRetroPaintBox* ASender) { CellColorPaint(APage, ASender); };
    return panel;
}

// Builds the switch for multi-coloured patterns, the label naming the drawing colour, and one
// button for each colour value. It belongs to the patterns page alone.
QWidget* TBrushLibraryEditor::BuildColorPanel(QWidget* AParent)
{
    auto* panel = Own(FForm, new QWidget(AParent));
    panel->setObjectName(QStringLiteral("BrushPatternColorPanel"));
    panel->setFixedHeight(70);
    ApplyRetroPanelStyle(panel);
    FPatternModeCheck = Styled(FForm, new QCheckBox(Qs(AppText("brush.pattern.indexed", "Wielokolorowy")), panel));
    FPatternModeCheck->setObjectName(QStringLiteral("BrushPatternIndexedCheck"));
    FPatternModeCheck->setGeometry(10, 5, 174, 24);
    // The clicked signal comes from the user's action and not from setChecked, so filling the page
    // does not start an edit.
    GuardedConnect(FPatternModeCheck, &QCheckBox::clicked, this, [this](bool AChecked) {
        FEditing.SetPatternIndexed(AChecked);
        Edited(BrushLibraryPatternsPage);
    });
    FPatternSelectedCellLabel = Styled(FForm, new QLabel(panel));
    FPatternSelectedCellLabel->setObjectName(QStringLiteral("BrushPatternSelectedCellLabel"));
    FPatternSelectedCellLabel->setGeometry(190, 8, 550, 20);
    for (int i = 0; i < PatternColorButtonCount; ++i) {
        auto* button = Own(FForm, new TRetroPaintBox(panel));
        button->setObjectName(QStringLiteral("BrushPatternColor%1").arg(i));
        SetComponentTag(button, i);
        ExcludeFromLocalization(button);
        // A starting place of 30 pixels per button: number 2 stands at 66.
        // LayoutPatternColorButtons later closes the gaps left by hidden buttons.
        button->setGeometry(6 + 30 * i, 36, 28, 28);
        button->setToolTip(Qs(BrushDrawingColorName(PatternColorButtonValue(i))));
        button->OnPaint = [this, i](TRetroPaintBox* ASender) { ColorCellPaint(i, ASender); };
        button->OnMouseDown = [this, i](TRetroPaintBox*, QMouseEvent* AEvent) {
            if (AEvent->button() != Qt::LeftButton) return;
            // Choosing a colour changes what the next stroke draws, not the brush, so the buttons
            // and the label are refreshed but not the page.
            FEditing.SetDrawingColor(PatternColorButtonValue(i));
            RepaintColorButtons();
            // The label spells out the colour that the frame on the button marks.
            UpdateSelectedCellLabel();
        };
        FPatternColorButtons[i] = button;
    }
    return panel;
}

QWidget* TBrushLibraryEditor::BuildLeftPanel(int APage, QWidget* AParent)
{
    TPageControls& controls = FPages[APage];
    auto* panel = Own(FForm, new QWidget(AParent));
    panel->setFixedWidth(210);
    ApplyRetroPanelStyle(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    controls.List = Styled(FForm, new QListWidget(panel));
    controls.List->setObjectName(QStringLiteral("BrushLibraryList%1").arg(APage));
    GuardedConnect(controls.List, &QListWidget::currentRowChanged, this, [this, APage](int ARow) {
        // The row is -1 when the list has no current item; the selection in the editing object
        // then stays as it was.
        if (ARow < 0) return;
        // The selection is stored before the page is refreshed, since RefreshPage asks the editing
        // object for the selected bitmap. The change notice comes last, when the dialog already
        // shows the new entry.
        FEditing.SetSelectedIndex(APage, ARow);
        RefreshPage(APage);
        FEditing.NotifyChanged();
    });
    column->addWidget(controls.List, 1);

    auto* buttons = Own(FForm, new QWidget(panel));
    buttons->setFixedHeight(124);
    ApplyRetroPanelStyle(buttons);
    // One row of the button table: text key, default caption, the part used in the object name,
    // and the action.
    struct TButton {
        const char* Key;
        const char* Default;
        const char* Name;
        std::function<void()> Click;
    };
    // Actions that change the entries or their order rebuild the list first and then the page.
    // Clear and Fill change cells but no names, so they refresh the page alone.
    const TButton table[] = {
        {"brush.library.add", "Dodaj", "Add", [this, APage] { FEditing.Add(APage); RefreshList(APage); Edited(APage); }},
        {"brush.library.duplicate", "Duplikuj", "Duplicate",
         [this, APage] { FEditing.Duplicate(APage); RefreshList(APage); Edited(APage); }},
        {"brush.library.rename", "Zmien nazwe", "Rename", [this, APage] { RenameClick(APage); }},
        {"brush.library.delete", "Usun", "Delete", [this, APage] { DeleteClick(APage); }},
        {"brush.library.clear", "Wyczysc", "Clear", [this, APage] { FEditing.Clear(APage); Edited(APage); }},
        {"brush.library.fill", "Wypelnij", "Fill", [this, APage] { FEditing.Fill(APage); Edited(APage); }},
        {"brush.library.move_up", "W gore", "MoveUp",
         [this, APage] { FEditing.MoveBy(APage, -1); RefreshList(APage); Edited(APage); }},
        {"brush.library.move_down", "W dol", "MoveDown",
         [this, APage] { FEditing.MoveBy(APage, 1); RefreshList(APage); Edited(APage); }},
    };
    // Places the eight table rows in two columns: i = 5 lands at left 108, top 4 + 30 * 2 = 64.
    // The last row ends at 94 + 26 = 120, inside the panel's 124. A new table row needs this count
    // and the panel height changed as well.
    for (int i = 0; i < 8; ++i) {
        auto* button = NewButton(buttons, AppText(table[i].Key, table[i].Default),
                                 QStringLiteral("BrushLibrary%1Button%2").arg(table[i].Name).arg(APage),
                                 i % 2 == 0 ? 6 : 108, 4 + 30 * (i / 2), 96, 26);
        SetComponentTag(button, APage);
        GuardedConnect(button, &QPushButton::clicked, this, table[i].Click);
    }
    column->addWidget(buttons);
    return panel;
}

// Rebuilds the names from the definition and selects the row the editing object holds. It does not
// touch the grid or the fields, so callers refresh the page afterwards.
void TBrushLibraryEditor::RefreshList(int APage)
{
    QListWidget* list = FPages[APage].List;
    // Clearing the list and setting the row would emit currentRowChanged, and its handler would
    // store a selection, refresh the page and send a change notice in the middle of the rebuild.
    const QSignalBlocker block(list);
    list->clear();
    TBrushDefinition& definition = FEditing.Definition();
    for (int i = 0; i < FEditing.EntryCount(APage); ++i) {
        const TBrushBitmapEntry* entry = APage == BrushLibraryPatternsPage ? definition.GetCustomPatternEntry(i)
                                                                           : definition.GetCustomShapeEntry(i);
        list->addItem(Qs(entry->Name()));
    }
    const int index = FEditing.SelectedIndex(APage);
    // An index beyond the list, or a negative one, leaves no row selected.
    list->setCurrentRow(index >= 0 && index < list->count() ? index : -1);
}

// Makes the page match the selected bitmap. Hover marks are dropped first, because they describe a
// cell that may have changed or gone; handlers that want them set them again after this call.
void TBrushLibraryEditor::RefreshPage(int APage)
{
    TPageControls& controls = FPages[APage];
    if (APage == BrushLibraryPatternsPage) SetHoverPatternCell(false, BrushCellOff);
    controls.HoverValid = false;
    controls.CellInfoLabel->clear();
    controls.CellColorBox->update();
    const TBrushBitmap* bitmap = FEditing.SelectedBitmap(APage);
    // The casts give the list one element type. With no bitmap selected there is nothing to size
    // or anchor, so these controls are disabled.
    for (QWidget* control : {static_cast<QWidget*>(controls.WidthEdit), static_cast<QWidget*>(controls.HeightEdit),
                             controls.WidthSpinner, controls.HeightSpinner,
                             static_cast<QWidget*>(controls.AnchorCheck)})
        control->setEnabled(bitmap != nullptr);
    // Replaces whatever the fields held, so a size typed but not applied is lost at the next
    // refresh, for instance after a cell is drawn.
    controls.WidthEdit->setText(bitmap ? QString::number(bitmap->Width()) : QString());
    controls.HeightEdit->setText(bitmap ? QString::number(bitmap->Height()) : QString());
    controls.Grid->update();
    if (APage == BrushLibraryPatternsPage) {
        // Showing the stored mode must not look like a switch made by the user.
        const QSignalBlocker block(FPatternModeCheck);
        FPatternModeCheck->setChecked(FEditing.Definition().PatternMode() == TBrushPatternMode::bpmIndexed);
        UpdateSelectedCellLabel();
        LayoutPatternColorButtons();
    }
}

// Brings both pages up to date, for the first display and after an import. The list goes before
// the page, as in the other handlers.
void TBrushLibraryEditor::RefreshAll()
{
    for (int page : {BrushLibraryShapesPage, BrushLibraryPatternsPage}) {
        RefreshList(page);
        RefreshPage(page);
    }
}

void TBrushLibraryEditor::LayoutPatternColorButtons()
{
    int x = 6;
    for (int i = 0; i < PatternColorButtonCount; ++i) {
        // Buttons from 16 on stay visible whatever the palette; testing that first also keeps
        // Available from being read for them.
        const bool visible = i >= 16 || FPreviewPalette.Available[i];
        FPatternColorButtons[i]->setVisible(visible);
        if (!visible) continue;
        FPatternColorButtons[i]->move(x, 36);
        // The position moves on only for visible buttons, so they close up. If 0 and 3 are the
        // only available ones below 16, they stand at 6 and 36, and button 16 follows at 66.
        x += 30;
    }
    RepaintColorButtons();
}

void TBrushLibraryEditor::UpdateSelectedCellLabel()
{
    FPatternSelectedCellLabel->setText(Qs(
        AppTextFmt("brush.pattern.drawing_color", "Rysowanie: %s", {BrushDrawingColorName(FEditing.DrawingColor())})));
}

void TBrushLibraryEditor::SetHoverPatternCell(bool AValid, std::uint8_t ACell)
{
    // Mouse moves within cells of the same value end here without a repaint.
    if (AValid == FHoverPatternCellValid && ACell == FHoverPatternCell) return;
    // Only the buttons that lose or gain the mark change.
    const auto repaint = [this](bool AMarked, std::uint8_t AValue) {
        // A value without a button gives a negative index and is passed over.
        const int index = AMarked ? PatternColorButtonIndex(AValue) : -1;
        if (index >= 0) FPatternColorButtons[static_cast<std::size_t>(index)]->update();
    };
    // Called before and after the change, so the old and the new button are both asked to repaint.
    // Since update() only schedules the painting, both are drawn with the new state.
    repaint(FHoverPatternCellValid, FHoverPatternCell);
    FHoverPatternCellValid = AValid;
    FHoverPatternCell = ACell;
    repaint(AValid, ACell);
}

void TBrushLibraryEditor::RepaintColorButtons()
{
    for (TRetroPaintBox* button : FPatternColorButtons) button->update();
}

// Works out the grid's geometry from its present size, with the same function and measures that
// GridPaint uses, so a click hits the cell that is drawn there even after the dialog is resized.
bool TBrushLibraryEditor::CellAtPoint(int APage, const QPoint& APoint, int& ACellX, int& ACellY)
{
    const TBrushBitmap* bitmap = FEditing.SelectedBitmap(APage);
    if (bitmap == nullptr) return false;
    const QWidget* grid = FPages[APage].Grid;
    const TBrushGridGeometry geometry =
        BrushGridGeometry(bitmap->Width(), bitmap->Height(), grid->width(), grid->height());
    return BrushGridCellAtPoint(geometry, bitmap->Width(), bitmap->Height(), APoint.x(), APoint.y(), ACellX, ACellY);
}

// Off cells are black here. For other values white goes into the palette lookup as the third
// argument.
QColor TBrushLibraryEditor::CellColor(std::uint8_t AValue) const
{
    if (AValue == BrushCellOff) return Qt::black;
    return ToQColor(BrushPreviewColor(FPreviewPalette, AValue, RGBToColor(255, 255, 255)));
}

// Paints the background, the cells with their marks, and the anchor on top. With no selected
// bitmap the background is all that appears.
void TBrushLibraryEditor::GridPaint(int APage, QPainter& APainter, const QRect& ARect)
{
    APainter.fillRect(ARect, ButtonFace());
    const TBrushBitmap* bitmap = FEditing.SelectedBitmap(APage);
    if (bitmap == nullptr) return;
    const TBrushGridGeometry g = BrushGridGeometry(bitmap->Width(), bitmap->Height(), ARect.width(), ARect.height());
    const int s = g.CellSize;
    const bool patterns = APage == BrushLibraryPatternsPage;
    const QColor active = CellColor(BrushCellOn);
    for (int y = 0; y < bitmap->Height(); ++y)
        for (int x = 0; x < bitmap->Width(); ++x) {
            const QRect cell(g.OriginX + x * s, g.OriginY + y * s, s, s);
            const std::uint8_t value = bitmap->GetCell(x, y);
            APainter.fillRect(cell, CellColor(value));
            Outline(APainter, cell, ButtonShadow(), 1);
            // The marks tell off and on cells from palette colours. They are used only for
            // patterns and need cells larger than 4 pixels.
            if (!patterns || s <= 4) continue;
            if (value == BrushCellOff) {
                RedCross(APainter, cell, 2);
            } else if (value == BrushCellOn) {
                // The corner mark grows with the cell up to a limit: s = 8 gives t = 6, with
                // corners at 2 and 6, and from s = 12 on t stays at 10.
                const int t = std::min(s - 2, 10);
                FillTriangle(APainter,
                             QPolygon({cell.topLeft() + QPoint(2, 2), cell.topLeft() + QPoint(t, 2),
                                       cell.topLeft() + QPoint(2, t)}),
                             Inverse(active));
                if (s > 13) {
                    // FillTriangle has switched the pen off, so the letter needs one of its own.
                    APainter.setPen(Inverse(active));
                    APainter.drawText(cell, Qt::AlignCenter, QStringLiteral("A"));
                }
            }
        }
    // Drawn after the loop, or the fills and outlines of neighbouring cells would be mixed with
    // its frame.
    const QRect anchor(g.OriginX + bitmap->AnchorX() * s, g.OriginY + bitmap->AnchorY() * s, s, s);
    Outline(APainter, anchor, Qt::red, 2);
}

// Sends left and right presses to the editing object, which decides what the press means. Each
// result then needs its own refresh, so the switch follows the order of state change first,
// display second.
void TBrushLibraryEditor::GridMouseDown(int APage, QMouseEvent* AEvent)
{
    const bool right = AEvent->button() == Qt::RightButton;
    if (!right && AEvent->button() != Qt::LeftButton) return;
    TPageControls& controls = FPages[APage];
    int x = 0;
    int y = 0;
    // A press outside the cells is still passed on, marked as such, so the decision stays in
    // GridPress.
    const bool inside = CellAtPoint(APage, AEvent->position().toPoint(), x, y);
    const auto press = FEditing.GridPress(APage, inside, x, y, right, controls.AnchorCheck->isChecked());
    switch (press) {
    case TBrushLibraryEditing::TGridPress::gpNone: return;
    case TBrushLibraryEditing::TGridPress::gpAnchorMoved:
        // Anchor mode ends after one use. Unchecking the box also fires its toggled handler, which
        // brings the arrow cursor back.
        controls.AnchorCheck->setChecked(false);
        Edited(APage);
        return;
    case TBrushLibraryEditing::TGridPress::gpPicked:
        UpdateSelectedCellLabel();
        // The picked value is now the drawing colour, so its button gets the hover mark as well as
        // the frame.
        SetHoverPatternCell(true, FEditing.DrawingColor());
        // The drawing colour's frame moves too.
        RepaintColorButtons();
        return;
    case TBrushLibraryEditing::TGridPress::gpDrawing:
        if (!inside) return;
        // Edited clears the hover state, so the cell is stored after it; the other way round it
        // would be lost at once.
        Edited(APage);
        controls.HoverCell = QPoint(x, y);
        controls.HoverValid = true;
        return;
    }
}

// Continues a stroke and updates the hover display. It compares the cell before and after the
// move, so the whole page is refreshed only when the cell under the mouse changed.
void TBrushLibraryEditor::GridMouseMove(int APage, QMouseEvent* AEvent)
{
    TPageControls& controls = FPages[APage];
    const TBrushBitmap* before = FEditing.SelectedBitmap(APage);
    if (before == nullptr) return;
    int x = 0;
    int y = 0;
    const bool inside = CellAtPoint(APage, AEvent->position().toPoint(), x, y);
    // Drawing first: a drawn cell refreshes the page, then the hover marks show the new value.
    const std::uint8_t old = inside ? before->GetCell(x, y) : BrushCellOff;
    FEditing.GridMove(APage, inside, x, y);
    // Asked for again after the move, so the value below comes from the bitmap that is selected
    // now.
    const TBrushBitmap* bitmap = FEditing.SelectedBitmap(APage);
    if (inside && bitmap->GetCell(x, y) != old) Edited(APage);
    // Set after the possible refresh above, which would have reset it.
    controls.HoverValid = inside;
    controls.HoverCell = QPoint(x, y);
    const std::uint8_t value = inside ? bitmap->GetCell(x, y) : BrushCellOff;
    if (APage == BrushLibraryPatternsPage) SetHoverPatternCell(inside, value);
    controls.CellInfoLabel->setText(inside ? Qs(BrushCellInfoText(value)) : QString());
    controls.CellColorBox->update();
}

// Clears everything that describes the cell under the mouse. A stroke in progress is not ended
// here; that is left to the mouse release.
void TBrushLibraryEditor::GridMouseLeave(int APage)
{
    TPageControls& controls = FPages[APage];
    controls.HoverValid = false;
    if (APage == BrushLibraryPatternsPage) SetHoverPatternCell(false, BrushCellOff);
    controls.CellInfoLabel->clear();
    controls.CellColorBox->update();
}

// Paints one colour button in layers: fill, frame, cross or text, the slash for unavailable
// colours, the hover mark and the drawing mark. Later layers lie over earlier ones, so the order
// matters.
void TBrushLibraryEditor::ColorCellPaint(int AIndex, TRetroPaintBox* ABox)
{
    QPainter& painter = *ABox->Canvas();
    const QRect rect = ABox->rect();
    const std::uint8_t value = PatternColorButtonValue(AIndex);
    // The off value has no colour of its own to show and takes the button face with a red cross.
    const QColor fill = value == BrushCellOff ? ButtonFace() : CellColor(value);
    painter.fillRect(rect, fill);
    const bool drawing = value == FEditing.DrawingColor();
    if (drawing) Outline(painter, rect, Highlight(), 3);
    else Outline(painter, rect, ButtonShadow(), 1);
    // The off button contrasts with the theme's text colour, since its fill is the theme's face
    // and not a brush colour.
    const QColor inverse = value == BrushCellOff ? ThemedColor(QPalette::WindowText) : Inverse(fill);
    if (value == BrushCellOff) {
        RedCross(painter, rect, 4);
    } else {
        painter.setPen(Inverse(fill));
        painter.setFont(ABox->font());
        // Palette values are shown as one upper-case hexadecimal digit where they are below 16, so
        // 12 reads C.
        painter.drawText(rect, Qt::AlignCenter,
                         value == BrushCellOn ? QStringLiteral("A") : QString::number(value, 16).toUpper());
    }
    // A red slash from bottom left to top right marks a value that the preview palette cannot
    // show.
    if (value != BrushCellOff && !BrushPreviewColorAvailable(FPreviewPalette, value)) {
        painter.setPen(QPen(Qt::red, 1));
        painter.drawLine(2, rect.height() - 3, rect.width() - 3, 2);
    }
    if (FHoverPatternCellValid && FHoverPatternCell == value) {
        painter.setPen(QPen(inverse, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // With a one-pixel pen drawRect reaches one pixel further right and down than the
        // rectangle. Taking 6 off there against 5 at the left and top makes the margins equal: in
        // a box of 28 the mark covers 5 to 22.
        painter.drawRect(rect.adjusted(5, 5, -6, -6));
    }
    if (drawing) {
        // The highlight frame is 3 wide, so this second frame starts 3 pixels in, directly inside
        // it, and the triangle fills its corner from the same point.
        Outline(painter, rect.adjusted(3, 3, -3, -3), inverse, 2);
        FillTriangle(painter, QPolygon({QPoint(3, 3), QPoint(11, 3), QPoint(3, 11)}), inverse);
    }
}

void TBrushLibraryEditor::CellColorPaint(int APage, TRetroPaintBox* ABox)
{
    QPainter& painter = *ABox->Canvas();
    const QRect rect = ABox->rect();
    painter.fillRect(rect, ButtonFace());
    const TPageControls& controls = FPages[APage];
    const TBrushBitmap* bitmap = FEditing.SelectedBitmap(APage);
    // The stored cell is checked against the bitmap's present size, because the bitmap may have
    // shrunk or been replaced since the mouse was there.
    if (controls.HoverValid && bitmap != nullptr && controls.HoverCell.x() < bitmap->Width() &&
        controls.HoverCell.y() < bitmap->Height()) {
        const std::uint8_t value = bitmap->GetCell(controls.HoverCell.x(), controls.HoverCell.y());
        if (value == BrushCellOff) RedCross(painter, rect, 2);
        else painter.fillRect(rect, CellColor(value));
    }
    Outline(painter, rect, ButtonShadow(), 1);
}

// Asks for a new name and applies it to the selected entry. The entry is used to fill the question
// but not after the modal dialog; Rename works from the page number.
void TBrushLibraryEditor::RenameClick(int APage)
{
    const TBrushBitmapEntry* entry = FEditing.SelectedEntry(APage);
    if (entry == nullptr) return;
    QInputDialog query(FForm);
    query.setObjectName(QStringLiteral("BrushLibraryRenameQuery"));
    query.setWindowTitle(Qs(AppText("brush.library.rename_title", "Zmien nazwe")));
    query.setLabelText(Qs(AppText("dialog.common.name", "Nazwa:")));
    query.setTextValue(Qs(entry->Name()));
    if (ExecModal(query) != mrOk) return;
    const std::string name = query.textValue().trimmed().toStdString();
    // A name of nothing but spaces is empty after trimming and leaves the old one in place.
    if (name.empty()) return;
    FEditing.Rename(APage, name);
    // The name is shown in the list, so refreshing the page alone would not be enough.
    RefreshList(APage);
    Edited(APage);
}

void TBrushLibraryEditor::DeleteClick(int APage)
{
    // Tested before the question, so the user is not asked to confirm a deletion with nothing
    // selected.
    if (FEditing.SelectedEntry(APage) == nullptr) return;
    if (AppMessageDlg(AppText("brush.library.delete_confirm", "Usunac wybrany element biblioteki?"),
                      TMsgDlgType::mtConfirmation, mbYesNo) != mrYes)
        return;
    FEditing.Delete(APage);
    RefreshList(APage);
    Edited(APage);
}

// Passes the two texts on unparsed and lets ApplyGeometry judge them.
void TBrushLibraryEditor::ApplyGeometryClick(int APage)
{
    const TPageControls& controls = FPages[APage];
    if (!FEditing.ApplyGeometry(APage, controls.WidthEdit->text().toStdString(),
                                controls.HeightEdit->text().toStdString())) {
        AppMessageDlgFmt("brush.library.invalid_size", "Wymiary musza miescic sie w zakresie 1..%d.",
                         {BrushLibraryMaxSize}, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        // Leaves without a refresh, so the refused texts stay in the fields and can be corrected.
        return;
    }
    Edited(APage);
}

// Lets the user choose a file and loads a library from it. A file that is refused and one that
// raises an exception both end in an error message, and the pages are not refreshed.
void TBrushLibraryEditor::ImportClick()
{
    // The file dialogs are supplied by the caller; without this one the button does nothing.
    if (!FFiles.ChooseOpenFileName) return;
    std::string fileName;
    // False means that no file was chosen, which is no error and needs no message.
    if (!FFiles.ChooseOpenFileName(fileName)) return;
    try {
        if (!FEditing.Import(fileName)) {
            AppMessageDlg(AppText("brush.library.file.invalid", "Plik nie zawiera prawidlowej biblioteki pedzli ORV."),
                          TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return;
        }
    } catch (const std::exception& error) {
        AppMessageDlg(error.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    // An import can change either page, so both are filled again, not just the one in view.
    RefreshAll();
}

void TBrushLibraryEditor::ExportClick()
{
    if (!FFiles.ChooseSaveFileName) return;
    // The text is made before the file question because the slot receives it together with the
    // definition. Export is then given just the chosen name.
    const std::string text = FEditing.LibraryText();
    std::string fileName;
    if (!FFiles.ChooseSaveFileName(FEditing.Definition(), text, fileName)) return;
    try {
        FEditing.Export(fileName);
    } catch (const std::exception& error) {
        // A failed export changes nothing on the pages, so a message is enough.
        AppMessageDlg(error.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

} // namespace brush_library_dialog_cpp


// Builds the complete dialog but does not show it. The caller shows it and is responsible for
// deleting it; EditBrushLibraryPage does so through a unique_ptr.
QDialog* CreateBrushLibraryEditor(QWidget* AOwner, TBrushDefinition& ADefinition,
                                  const TBrushPreviewPalette& APreviewPalette, const TBrushChangedEvent& AOnChanged,
                                  int APage, const TBrushLibraryFileSlots& AFiles)
{
    using namespace brush_library_dialog_cpp;
    auto* form = new QDialog(AOwner);
    form->setObjectName(QStringLiteral("BrushLibraryEditor"));
    form->setWindowTitle(Qs(AppText("brush.library.window.title", "Wlasne ksztalty i wzory")));
    ExcludeFromLocalization(form);
    ApplyRetroPanelStyle(form);
    form->resize(760, 520);
    // The minimum width keeps the fixed top row in view: its last box ends at 718 + 26 = 744.
    form->setMinimumSize(760, 430);
    auto* editor = new TBrushLibraryEditor(form, ADefinition, AOnChanged, APreviewPalette, AFiles);
    // EditBrushLibraryPage finds the editor by this name, so the two strings must stay equal.
    editor->setObjectName(QStringLiteral("BrushLibraryEditorState"));
    // Runs before the font is applied, so the controls already exist when the form gets it.
    editor->Build(APage);
    ApplyAppFontToForm(form);
    return form;
}

// Runs the dialog on one page and reports whether it was accepted. A null definition gives false
// without opening anything.
bool EditBrushLibraryPage(QWidget* AOwner, TBrushDefinition* ADefinition, const TBrushPreviewPalette& APreviewPalette,
                          const TBrushChangedEvent& AOnChanged, int APage, const TBrushLibraryFileSlots& AFiles)
{
    using namespace brush_library_dialog_cpp;
    if (ADefinition == nullptr) return false;
    // Deletes the dialog on every way out, and with it the editor object, even though the form may
    // also have a parent.
    std::unique_ptr<QDialog> form(
        CreateBrushLibraryEditor(AOwner, *ADefinition, APreviewPalette, AOnChanged, APage, AFiles));
    // TBrushLibraryEditor has no Q_OBJECT macro, so it is looked up as a plain QObject and cast.
    // The cast holds because CreateBrushLibraryEditor gives this name to an object of that class.
    auto* editor = static_cast<TBrushLibraryEditor*>(form->findChild<QObject*>(QStringLiteral("BrushLibraryEditorState")));
    // Closing the window counts like Cancel, since every result other than mrOk goes on to
    // Restore.
    if (ShowModalLocalized(form.get()) == mrOk) return true;
    // Has to happen while the form still exists, because the editor and its editing state are
    // deleted with it.
    editor->Editing().Restore();
    return false;
}

bool EditBrushLibraryShapes(QWidget* AOwner, TBrushDefinition* ADefinition,
                            const TBrushPreviewPalette& APreviewPalette, const TBrushChangedEvent& AOnChanged,
                            const TBrushLibraryFileSlots& AFiles)
{
    using namespace brush_library_dialog_cpp;
    return EditBrushLibraryPage(AOwner, ADefinition, APreviewPalette, AOnChanged, BrushLibraryShapesPage, AFiles);
}

bool EditBrushLibraryPatterns(QWidget* AOwner, TBrushDefinition* ADefinition,
                              const TBrushPreviewPalette& APreviewPalette, const TBrushChangedEvent& AOnChanged,
                              const TBrushLibraryFileSlots& AFiles)
{
    using namespace brush_library_dialog_cpp;
    return EditBrushLibraryPage(AOwner, ADefinition, APreviewPalette, AOnChanged, BrushLibraryPatternsPage, AFiles);
}

// For callers without a preview palette: it makes one from white and opens the shapes page. The
// temporary palette lasts until the call returns, and the editor works on its own copy.
bool EditBrushLibrary(QWidget* AOwner, TBrushDefinition* ADefinition, const TBrushChangedEvent& AOnChanged,
                      const TBrushLibraryFileSlots& AFiles)
{
    using namespace brush_library_dialog_cpp;
    return EditBrushLibraryShapes(AOwner, ADefinition, ResetBrushPreviewPalette(RGBToColor(255, 255, 255)), AOnChanged,
                                  AFiles);
}

} // namespace orvik
