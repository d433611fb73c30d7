/*
 * Drives the character set preview: the list of sets, the grid of the selected set's characters,
 * the selection, the paste preview and the commands on whole sets. UpdateDocument takes in the
 * document and compares it with a snapshot of the last state, to choose between rebuilding the
 * list, a new layout and repainting single characters. Grid clicks, drags and Ctrl+A change
 * FSelection and go through Notify, which repaints the difference and tells the window. Edits run
 * CallBeforeChange before they touch the document and CallChanged after it; the set commands
 * finish in AfterSetsChanged, which needs the document already changed.
 */
#include "characters/ui/CharacterPreviewEvents.h"

#include "characters/ui/CharacterStudioEvents.h"
#include "characters/ui/CharacterStudioForm.h"
#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"
#include "model/CharacterSetLimit.h"
#include "model/files/CharacterFileSet.h"
#include "platform/AppText.h"
#include "platform/Format.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/QtColor.h"
#include "platform/qt/WindowPlacement.h"
#include "shell/AppFont.h"
#include "shell/ShortcutProfiles.h"
#include "shell/ui/RetroControls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace orvik {

namespace character_preview_events_cpp {

QString Qs(const std::string& AText) { return QString::fromStdString(AText); }

// The list's column of set numbers.
constexpr int NumberColumn = 1;

QRect ToQRect(const TRect& ARect) { return QRect(ARect.Left, ARect.Top, ARect.Width(), ARect.Height()); }

void ShowError(const std::exception& AError)
{
    AppMessageDlg(AError.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

void ShowInformation(const std::string& AText) { AppMessageDlg(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}); }

// Cuts after the last separator of either kind, so a Windows path is shortened on any platform:
// "C:\fonts\a.fnt" gives "a.fnt". A name without a separator comes back whole.
std::string FilePart(const std::string& AFileName)
{
    if (AFileName.empty()) return {};
    const std::size_t slash = AFileName.find_last_of("/\\");
    return slash == std::string::npos ? AFileName : AFileName.substr(slash + 1);
}

// Holds a flag true for the length of a block. The destructor puts back the former value and not
// plain false, so an inner scope does not end an outer one, and an early return or exception still
// restores it.
class TUpdatingScope {
public:
    explicit TUpdatingScope(bool& AFlag) : FFlag(AFlag), FOld(AFlag) { FFlag = true; }
    ~TUpdatingScope() { FFlag = FOld; }
    TUpdatingScope(const TUpdatingScope&) = delete;
    TUpdatingScope& operator=(const TUpdatingScope&) = delete;

private:
    bool& FFlag;
    bool FOld;
};

} // namespace character_preview_events_cpp

using namespace character_preview_events_cpp;

// Needs a form that can own the click timer. The other controls may be filled in or not where the
// code tests them for null.
TCharacterPreviewEvents::TCharacterPreviewEvents(const TCharacterPreviewControls& AControls,
                                                 const TCharacterPreviewWindowEvents& AEvents)
    : FC(AControls), FEvents(AEvents), FStudioBaseRegisters(DefaultColorRegisters())
{
    // Taken before the first document arrives: FitNumberColumn may widen the column but never goes
    // below this designed width.
    if (FC.ListView != nullptr) FNumberColumnWidth = FC.ListView->columnWidth(NumberColumn);
    FSelection.Single(0);
    FSelectionClickTimer = new QTimer(FC.Form);
    FSelectionClickTimer->setSingleShot(true);
    FSelectionClickTimer->setInterval(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // The timer fires once the double-click time has passed without a second click, and only then
    // does a click inside a multiple selection reduce it to one character.
    GuardedConnect(FSelectionClickTimer, &QTimer::timeout, FSelectionClickTimer,
                     [this] { ApplyPendingSingleSelection(); });
    UpdateOptionControls();
    // Runs the normal update with no document, which takes the first snapshot, so that later calls
    // have something to compare with.
    UpdateDocument(nullptr, nullptr, false);
}

// The timer is a child of the form and its handler holds this object, so it is stopped before the
// object goes.
TCharacterPreviewEvents::~TCharacterPreviewEvents()
{
    if (FSelectionClickTimer != nullptr) FSelectionClickTimer->stop();
}

// ---- queries ----

int TCharacterPreviewEvents::SelectedSetIndex() const
{
    if (FDocument == nullptr || FC.ListView == nullptr) return -1;
    const int row = ListRow();
    // RebuildList adds one row per set in document order, so the row number is the set index. The
    // upper bound matters while the document has already lost sets and the list still shows the
    // old rows.
    return row >= 0 && row < FDocument->CharacterSetCount() ? row : -1;
}

const TCharacterSet* TCharacterPreviewEvents::SelectedSet() const
{
    const int index = SelectedSetIndex();
    return index < 0 ? nullptr : &FDocument->GetCharacterSet(index);
}

TCharacterSet* TCharacterPreviewEvents::SelectedSetForEdit()
{
    const int index = SelectedSetIndex();
    return index < 0 ? nullptr : &FDocument->GetCharacterSet(index);
}

// Built anew from the present mode, scale and view at each call, so a changed option needs no
// cached geometry thrown away. Painting, hit testing and layout all come through here and
// therefore agree on where a character lies.
TCharacterPreviewGridGeometry TCharacterPreviewEvents::Geometry() const
{
    const TAtariGraphicsMode mode = FDocument != nullptr ? FDocument->GraphicsMode() : TAtariGraphicsMode::agmFiveColorChar;
    return TCharacterPreviewGridGeometry(mode, FProportionalPixels, FPreviewScale, FCompactView);
}

// Null when no set is selected or the selection is empty, so the caller has to test the result.
// The layout mode goes into the range, which is why SetSelectionLayoutMode reports a selection
// change.
std::unique_ptr<TCharacterSelectionRange> TCharacterPreviewEvents::BuildSelectedRange(bool AAttribute) const
{
    const int set = SelectedSetIndex();
    const TCharacterIndexArray indices = FSelection.Indices();
    if (set < 0 || indices.empty()) return nullptr;
    return TCharacterSelectionRange::Build(set, indices, CharacterPreviewColumnCount(FProportionalPixels),
                                           FSelection.Current, FSelectionLayoutMode, AAttribute, 0);
}

bool TCharacterPreviewEvents::SelectedCharacterSetProtected() const
{
    const TCharacterSet* set = SelectedSet();
    return set != nullptr && set->PreserveOnOptimization();
}

// ---- status, options, list ----

std::string TCharacterPreviewEvents::StatusText() const { return FStatusText; }

void TCharacterPreviewEvents::UpdateStatus()
{
    // Comes first because the text below reads the current character and the selected count.
    FSelection.Normalise(SelectedSetIndex() >= 0);
    const int width = FDocument != nullptr ? FDocument->Screen().Width() : 0;
    const int height = FDocument != nullptr ? FDocument->Screen().Height() : 0;
    const int sets = FDocument != nullptr ? FDocument->CharacterSetCount() : 0;
    std::string text = AppTextFmt("status.charset.multi_selection",
                                  "Ekran: %dx%d znakow | Zestawy: %d | Aktywny: set %d, znak %d | Zaznaczone: %d",
                                  {width, height, sets, SelectedSetIndex(), FSelection.Current,
                                   FSelection.SelectedCount()});
    if (FPastePreviewActive && FClipboard.Valid())
        text += AppTextFmt("status.charset.paste_preview", " | Wklej: pozycja %d, blok %dx%d",
                           {FPastePreviewIndex, FClipboard.Width, FClipboard.Height});
    // An unchanged text ends here, which spares the label and the height check on calls that
    // changed nothing visible.
    if (text == FStatusText) return;
    FStatusText = text;
    if (FC.StatusBar == nullptr) return;
    FC.StatusBar->setText(Qs(text));
    // A longer text can wrap onto another line and a shorter one can free a line. The layout runs
    // again only when the height, with the same floor of 22 as in RefreshLayout, would differ.
    if (FC.StatusBar->height() != std::max(22, FC.StatusBar->heightForWidth(FC.StatusBar->width()))) RefreshLayout();
}

// Setting the widgets from code can fire their change signals. The flag makes OptimizeClick,
// ZoomChange and CompactClick return at once, so a refresh is not mistaken for the user's choice.
void TCharacterPreviewEvents::UpdateOptionControls()
{
    const TUpdatingScope updating(FUpdatingControls);
    if (FC.OptimizeCheck != nullptr) FC.OptimizeCheck->setChecked(FOptimizationEnabled);
    // The combo counts from 0 and the scale from 1: scale 3 is entry 2.
    if (FC.ZoomCombo != nullptr) FC.ZoomCombo->setCurrentIndex(FPreviewScale - 1);
    if (FC.CompactCheck != nullptr) FC.CompactCheck->setChecked(FCompactView);
}

// Sets the option from code; unlike OptimizeClick it does not call OnOptionsChanged, so the window
// is not told of its own change.
void TCharacterPreviewEvents::SetOptimizationEnabled(bool AValue)
{
    FOptimizationEnabled = AValue;
    UpdateOptionControls();
}

void TCharacterPreviewEvents::OptimizeClick()
{
    if (FUpdatingControls) return;
    FOptimizationEnabled = FC.OptimizeCheck->isChecked();
    UpdateOptionControls();
    if (FEvents.OnOptionsChanged) FEvents.OnOptionsChanged();
}

void TCharacterPreviewEvents::ZoomChange()
{
    if (FUpdatingControls) return;
    // A combo with no entry chosen reports -1, which gives 0 and is raised to scale 1.
    const int scale = std::clamp(FC.ZoomCombo->currentIndex() + 1, 1, 4);
    if (scale == FPreviewScale) return;
    FPreviewScale = scale;
    UpdateOptionControls();
    // The new scale changes the size of the grid, so the paint box and the floating window are
    // resized before the repaint.
    RefreshLayout();
    InvalidateGrid();
}

void TCharacterPreviewEvents::CompactClick()
{
    if (FUpdatingControls) return;
    FCompactView = FC.CompactCheck->isChecked();
    UpdateOptionControls();
    RefreshLayout();
    InvalidateGrid();
}

void TCharacterPreviewEvents::RebuildList()
{
    if (FC.ListView == nullptr) return;
    // Read before the rows are replaced, since the new rows bring new items and the old current
    // item is gone.
    const int selectedRow = ListRow();
    const int count = FDocument != nullptr ? FDocument->CharacterSetCount() : 0;
    std::vector<QStringList> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const TCharacterSet& set = FDocument->GetCharacterSet(i);
        // One row is a star for a preserved set, the set number, the sharing group when there is
        // one, and the file name without its folder.
        rows.push_back({set.PreserveOnOptimization() ? QStringLiteral("*") : QString(), Qs(Format("#%d", {i})),
                        set.SharedGroupId() != 0 ? Qs(Format("@%d", {static_cast<std::int64_t>(set.SharedGroupId())}))
                                                 : QString(),
                        Qs(FilePart(set.SourceFileName()))});
    }
    SetReportListRows(FC.ListView, rows);
    FitNumberColumn();
    // Keeps the row where it can: row 5 with three sets left becomes row 2, and no row (-1)
    // becomes row 0.
    if (count > 0) SelectListRow(std::clamp(selectedRow, 0, count - 1));
    const int width = FDocument != nullptr ? FDocument->Screen().Width() : 0;
    const int height = FDocument != nullptr ? FDocument->Screen().Height() : 0;
    // The short summary goes into FStatusText first. UpdateStatus then finds a text that differs
    // from its own, so it writes the full line and checks the height again.
    FStatusText = AppTextFmt("status.charset.summary", "Ekran: %dx%d znakow | Zestawy: %d", {width, height, count});
    if (FC.StatusBar != nullptr) FC.StatusBar->setText(Qs(FStatusText));
    UpdateStatus();
}

// Measures with the list's own font and style instead of a fixed width, so that set numbers are
// not cut off under a larger font or a style with wide cell margins.
void TCharacterPreviewEvents::FitNumberColumn()
{
    if (FC.ListView == nullptr) return;
    const int count = FDocument != nullptr ? FDocument->CharacterSetCount() : 0;
    QStyleOptionViewItem option;
    option.initFrom(FC.ListView);
    option.widget = FC.ListView;
    option.font = FC.ListView->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.features = QStyleOptionViewItem::HasDisplay;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    // The widest number of as many digits as the last set's, in the room the style gives a cell.
    QChar widest = QLatin1Char('0');
    // Digits may differ in width in a proportional font, so the widest is searched for and stands
    // in for all of them.
    for (char digit = '1'; digit <= '9'; ++digit)
        if (option.fontMetrics.horizontalAdvance(QLatin1Char(digit)) > option.fontMetrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    // With 12 sets the last number is 11, so "#" and two of the widest digits are measured. The
    // max keeps an empty list from measuring -1.
    option.text = QLatin1Char('#') + QString(QString::number(std::max(count - 1, 0)).size(), widest);
    const int needed =
        FC.ListView->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), FC.ListView).width();
    const int width = std::max(FNumberColumnWidth, needed);
    if (FC.ListView->columnWidth(NumberColumn) != width) FC.ListView->setColumnWidth(NumberColumn, width);
}

// The list's current row; it is kept whether or not the list has been shown yet.
int TCharacterPreviewEvents::ListRow() const
{
    QTreeWidgetItem* item = FC.ListView->currentItem();
    // An item that is current but not selected counts as no row.
    return item != nullptr && item->isSelected() ? FC.ListView->indexOfTopLevelItem(item) : -1;
}

void TCharacterPreviewEvents::SelectListRow(int ARow)
{
    if (FC.ListView == nullptr || ARow < 0 || ARow >= FC.ListView->topLevelItemCount()) return;
    // Signals are held back so that a row set from code does not run the list's handlers. Callers
    // do the follow-up themselves, as ListRightButtonDown does by calling ListClick.
    const QSignalBlocker blocker(FC.ListView);
    FC.ListView->setCurrentItem(FC.ListView->topLevelItem(ARow));
}

void TCharacterPreviewEvents::ListClick()
{
    // A pending click belongs to the set shown before; left alone, it would later select its
    // character in the new set.
    CancelPendingSingleSelection();
    FSelection.Single(0);
    // Copy, paste and Ctrl+A in FormKeyDown stay off until the grid is clicked again.
    FCharacterAreaActive = false;
    UpdateStatus();
    UpdateOptionControls();
    InvalidateGrid();
    if (FEvents.OnSelectionChanged) FEvents.OnSelectionChanged();
}

void TCharacterPreviewEvents::ListRightButtonDown(int ARow)
{
    // A right click on the selected row leaves the character selection as it is, so the menu works
    // on it; a click below the rows is ignored.
    if (ARow < 0 || ARow == ListRow()) return;
    SelectListRow(ARow);
    ListClick();
}

// ---- document ----

void TCharacterPreviewEvents::UpdateDocument(TCharacterDocument* ADocument, const TAtariPalette* APalette,
                                             bool AProportionalPixels)
{
    // The character waiting for the timer was clicked in the old document.
    if (ADocument != FDocument) CancelPendingSingleSelection();
    // Has to be read before FDocument is replaced, because SelectedSetIndex checks the row against
    // the current document.
    const int selectedSet = SelectedSetIndex();
    const bool paletteChanged = APalette != FPalette;
    const bool documentChanged = ADocument != FDocument;
    // Only the mode and the proportional setting are compared here, since zoom and compact view
    // call RefreshLayout from their own handlers.
    const bool layoutChanged = !FSnapshotValid || documentChanged || AProportionalPixels != FSnapshotProportionalPixels ||
                               (ADocument != nullptr && ADocument->GraphicsMode() != FSnapshotGraphicsMode);
    bool rebuildList = !FSnapshotValid;
    if (!rebuildList) {
        if (ADocument == nullptr) {
            rebuildList = !FSnapshotCounts.empty();
        } else if (static_cast<std::size_t>(ADocument->CharacterSetCount()) != FSnapshotCounts.size()) {
            rebuildList = true;
        } else {
            for (int i = 0; i < ADocument->CharacterSetCount() && !rebuildList; ++i) {
                const TCharacterSet& set = ADocument->GetCharacterSet(i);
                const auto s = static_cast<std::size_t>(i);
                // Compares the values TakeSnapshot stored for the set; the first difference ends
                // the loop. Pixel changes are left out, as the list does not show them.
                rebuildList = set.Count() != FSnapshotCounts[s] || set.PreserveOnOptimization() != FSnapshotPreserved[s] ||
                              set.SourceFileName() != FSnapshotSourceFileNames[s] ||
                              set.SharedGroupId() != FSnapshotSharedGroupIds[s];
            }
        }
    }
    const bool firstDocument = FDocument == nullptr && ADocument != nullptr;
    FDocument = ADocument;
    FPalette = APalette;
    FProportionalPixels = AProportionalPixels;
    // A new document starts the studio context from its own mode and registers. The DLI program
    // and line belonged to the former one and are dropped until UpdateStudioContext supplies
    // others.
    if (documentChanged && ADocument != nullptr) {
        FStudioGraphicsMode = ADocument->GraphicsMode();
        FStudioBaseRegisters = ADocument->ColorRegisters();
        FStudioDliProgram = nullptr;
        FStudioContextLine = -1;
        FStudioCharacterAttribute = false;
    }
    if (firstDocument && FSelection.Current < 0) FSelection.Single(0);
    if (rebuildList)
        RebuildList();
    else
        UpdateStatus();
    if (layoutChanged) RefreshLayout();

    // Read again, because the rebuilt list may have moved the selection to another set.
    const int setNow = SelectedSetIndex();
    const std::size_t snapshotSets = FSnapshotCounts.size();
    // Single characters can be compared only when the snapshot holds tiles of this very set and
    // nothing that affects the whole picture has changed. In all other cases the full grid is
    // repainted.
    const bool whole = !FSnapshotValid || documentChanged || layoutChanged || paletteChanged || setNow != selectedSet ||
                       setNow != FSnapshotTilesSet || (setNow >= 0 && static_cast<std::size_t>(setNow) >= snapshotSets);
    if (whole) {
        InvalidateGrid();
    } else if (setNow >= 0) {
        const TCharacterSet& set = FDocument->GetCharacterSet(setNow);
        // After an edit of character 65 alone, only cell 65 is repainted.
        for (int k = 0; k < CharacterSetCapacity; ++k)
            if (!set.TileAt(k).Equals(FSnapshotTiles[static_cast<std::size_t>(k)]))
                RepaintCharacter(k);
    }
    // Comes last: every comparison above needs the state from the previous call.
    TakeSnapshot();
}

void TCharacterPreviewEvents::TakeSnapshot()
{
    FSnapshotTiles.clear();
    // With -1 no tiles are held. A set selected later does not match it, so UpdateDocument
    // repaints the whole grid instead of reading the empty tile list.
    FSnapshotTilesSet = -1;
    FSnapshotCounts.clear();
    FSnapshotPreserved.clear();
    FSnapshotSourceFileNames.clear();
    FSnapshotSharedGroupIds.clear();
    if (FDocument != nullptr) {
        for (int i = 0; i < FDocument->CharacterSetCount(); ++i) {
            const TCharacterSet& set = FDocument->GetCharacterSet(i);
            // The four lists grow together and share the set index; UpdateDocument takes the size
            // of this one as the number of sets.
            FSnapshotCounts.push_back(set.Count());
            FSnapshotPreserved.push_back(set.PreserveOnOptimization());
            FSnapshotSourceFileNames.push_back(set.SourceFileName());
            FSnapshotSharedGroupIds.push_back(set.SharedGroupId());
        }
        FSnapshotGraphicsMode = FDocument->GraphicsMode();
        // Only the set shown can be repainted character by character.
        if (const TCharacterSet* shown = SelectedSet(); shown != nullptr) {
            FSnapshotTilesSet = SelectedSetIndex();
            for (int k = 0; k < CharacterSetCapacity; ++k) FSnapshotTiles.push_back(shown->TileAt(k));
        }
    }
    FSnapshotProportionalPixels = FProportionalPixels;
    FSnapshotValid = true;
}

void TCharacterPreviewEvents::UpdateStudioContext(TAtariGraphicsMode AGraphicsMode,
                                                  const TAtariColorRegisters& ABaseRegisters,
                                                  const TDliColorProgram* ADliProgram, int AContextLine,
                                                  bool ACharacterAttribute, const TScreenWorldProject* AProject,
                                                  std::uint32_t AActiveScreenId, const TTileProject* ATileProject)
{
    // A mode without characters is of no use to the studio, so the whole former context stays, not
    // just the former mode.
    if (!GetAtariGraphicsModeInfo(AGraphicsMode).CharacterMode) return;
    FStudioGraphicsMode = AGraphicsMode;
    FStudioBaseRegisters = ABaseRegisters;
    // The DLI program and both projects are kept as pointers for EditSelectedCharacter, so they
    // have to stay alive until another context replaces them.
    FStudioDliProgram = ADliProgram;
    FStudioContextLine = AContextLine;
    FStudioCharacterAttribute = ACharacterAttribute;
    FStudioProject = AProject;
    FStudioActiveScreenId = AActiveScreenId;
    FStudioTileProject = ATileProject;
}

void TCharacterPreviewEvents::RefreshLayout()
{
    // Resizing the form or its children can lead back here; the flag stops that inner call. A
    // paint box that is not inside the content control is left alone as well.
    if (FUpdatingLayout || FC.Form == nullptr || FC.ListView == nullptr || FC.PaintBox == nullptr ||
        FC.ScrollBox == nullptr || !FC.ContentControl->isAncestorOf(FC.PaintBox))
        return;
    const TUpdatingScope updating(FUpdatingLayout);
    const TCharacterPreviewGridGeometry geometry = Geometry();
    const int gridW = geometry.Width();
    const int gridH = geometry.Height();
    // The content sits directly in the form when floating. Docked elsewhere, its size belongs to
    // the host and only the children are placed.
    const bool floating = FC.ContentControl->parentWidget() == FC.Form;
    // The status line wraps where the window is too narrow for it, and takes the lines it needs.
    const auto statusHeightFor = [this](int AWidth) { return std::max(22, FC.StatusBar->heightForWidth(AWidth)); };
    if (floating) {
        // Lifts the minimum set at the end of the last layout; otherwise the window could not
        // shrink after a smaller zoom.
        FC.Form->setMinimumSize(0, 0);
        // No larger than its screen has room for: the grid scrolls instead.
        const QSize room = ScreenRoomFor(*FC.Form);
        // A grid 256 wide asks for 256 + 22 + 316 = 594; a very small grid still gets 370.
        const int formW = std::min(std::max(370, gridW + 22 + 316), room.width());
        FC.Form->resize(formW, std::min(gridH + 70 + statusHeightFor(formW), room.height()));
    }
    // Read after the form was resized, so the children are placed for the new size.
    const int content = FC.ContentControl->width();
    const int statusHeight = statusHeightFor(content);
    int barHeight = 36;
    // From 340 pixels the options fit in one row. Below that the bar takes two rows and the zoom
    // label is hidden.
    if (content >= 340) {
        // The designed places, moved right where the font is wider than the one they were made for.
        const int optimizeW = std::max(112, FC.OptimizeCheck->sizeHint().width());
        const int zoomX = 12 + optimizeW + 4;
        const int zoomW = std::max(36, FC.ZoomLabel->sizeHint().width());
        FC.OptimizeCheck->setGeometry(12, 7, optimizeW, 22);
        FC.ZoomLabel->setGeometry(zoomX, 10, zoomW, 18);
        FC.ZoomLabel->show();
        FC.ZoomCombo->setGeometry(zoomX + zoomW + 2, 6, 54, 24);
        // The combo begins 2 after the label and is 54 wide, so it ends at 56; starting at 64
        // leaves a gap of 8.
        FC.CompactCheck->setGeometry(zoomX + zoomW + 64, 7, std::max(96, FC.CompactCheck->sizeHint().width()), 22);
    } else {
        barHeight = 64;
        FC.ZoomLabel->hide();
        // At 80 the width is 80 - 16 = 64, the same as the fixed value below it, so the box never
        // gets narrower than 64. The compact box below does the same at 142 - 78.
        FC.OptimizeCheck->setGeometry(8, 4, content < 80 ? 64 : std::min(112, content - 16), 22);
        FC.ZoomCombo->setGeometry(8, 34, 54, 24);
        FC.CompactCheck->setGeometry(70, 35, content < 142 ? 64 : content - 78, 22);
    }
    const int contentH = FC.ContentControl->height();
    FC.OptionBar->setGeometry(0, 0, content, barHeight);
    // In a window that is too low the status line stops under the option bar instead of sliding
    // over it.
    FC.StatusBar->setGeometry(0, std::max(barHeight, contentH - statusHeight), content, statusHeight);
    // A height of at least 1 keeps the arithmetic below away from zero and negative sizes.
    FC.MiddlePanel->setGeometry(0, barHeight, content, std::max(1, contentH - barHeight - statusHeight));
    // Under the retro look the list sits in a panel with its header strip.
    QWidget* listBox = FC.ListView->parentWidget() != FC.MiddlePanel ? FC.ListView->parentWidget() : FC.ListView;
    const int w = std::max(1, FC.MiddlePanel->width());
    const int h = std::max(1, FC.MiddlePanel->height());
    // A narrow panel puts the list above the grid, a wide one puts them side by side.
    if (w < 600) {
        // The list takes a third of the height within 72 to 150: height 300 gives 100, height 600
        // gives 150. Under 140 the two share the height evenly.
        const int f = h >= 140 ? std::clamp(h / 3, 72, 150) : std::max(1, h / 2);
        listBox->setGeometry(12, 0, w < 25 ? 1 : w - 24, f);
        const int below = h - f - 12;
        FC.ScrollBox->setGeometry(12, f + 12, w < 25 ? 1 : w - 24, below > 0 ? below : 1);
    } else {
        // At width 900 the list is 280 wide and the grid starts at 304 with 584, ending at 888,
        // which leaves the same margin of 12 as on the left.
        const int listW = std::min(280, w / 3);
        listBox->setGeometry(12, 0, listW, h);
        FC.ScrollBox->setGeometry(listW + 24, 0, w - listW - 36, h);
    }
    // The paint box always has the full size of the grid; where that exceeds the scroll box, the
    // user scrolls.
    FC.PaintBox->setFixedSize(gridW, gridH);
    FitNumberColumn();
    FC.ListView->viewport()->update();
    // The user can enlarge a floating window but not pull it below the size just worked out.
    if (floating) FC.Form->setMinimumSize(FC.Form->size());
}

// ---- selection ----

void TCharacterPreviewEvents::RepaintCharacter(int ACharacter)
{
    // Callers may pass -1 for no character, as Notify can with the old current one.
    if (FC.PaintBox == nullptr || ACharacter < 0 || ACharacter >= CharacterSetCapacity) return;
    // Paint tests the same rectangle to decide which characters to draw, so one update redraws the
    // cell with its label and frame.
    FC.PaintBox->update(ToQRect(Geometry().RepaintRect(ACharacter)));
}

void TCharacterPreviewEvents::InvalidateGrid()
{
    if (FC.PaintBox != nullptr) FC.PaintBox->update();
}

// The caller saves Flags and Current before it changes the selection and passes them in. AForce
// reports a click even when it left the selection as it was, while drags and Ctrl+A report real
// changes only.
void TCharacterPreviewEvents::Notify(const TCharacterSelectionBits& AOldFlags, int AOldCurrent, bool AForce)
{
    const bool changed = FSelection.Current != AOldCurrent || FSelection.Flags != AOldFlags;
    UpdateStatus();
    if (changed) {
        for (int k = 0; k < CharacterSetCapacity; ++k)
            if (FSelection.Flags[k] != AOldFlags[k]) RepaintCharacter(k);
        // The current character has a frame of its own, so the old and the new one are redrawn
        // even when their flags did not change.
        RepaintCharacter(AOldCurrent);
        RepaintCharacter(FSelection.Current);
    }
    if ((AForce || changed) && FEvents.OnSelectionChanged) FEvents.OnSelectionChanged();
}

void TCharacterPreviewEvents::StartPendingSingleSelection(int ACharacter)
{
    FPendingSingleSelection = true;
    FPendingSingleCharacterIndex = ACharacter;
    // The interval is asked for at each click, so a changed system setting takes effect without a
    // restart. FDoubleClickInterval, when set, replaces the system's value.
    FSelectionClickTimer->stop();
    FSelectionClickTimer->setInterval(FDoubleClickInterval ? FDoubleClickInterval()
                                                           : QGuiApplication::styleHints()->mouseDoubleClickInterval());
    FSelectionClickTimer->start();
}

void TCharacterPreviewEvents::CancelPendingSingleSelection()
{
    FSelectionClickTimer->stop();
    FPendingSingleSelection = false;
    FPendingSingleCharacterIndex = -1;
}

void TCharacterPreviewEvents::ApplyPendingSingleSelection()
{
    // PaintBoxMouseDown calls this on each left press on a character, often with nothing waiting.
    if (!FPendingSingleSelection) return;
    // Copied first, since cancelling resets the index to -1.
    const int character = FPendingSingleCharacterIndex;
    CancelPendingSingleSelection();
    const TCharacterSelectionBits oldFlags = FSelection.Flags;
    const int oldCurrent = FSelection.Current;
    FSelection.Single(character);
    Notify(oldFlags, oldCurrent, true);
}

void TCharacterPreviewEvents::EndDrag()
{
    FDraggingSelection = false;
    FDragStartCharacterIndex = -1;
    FDragLastCharacterIndex = -1;
}

void TCharacterPreviewEvents::PaintBoxMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AModifiers, int AX,
                                                int AY)
{
    const TCharacterPreviewGridGeometry geometry = Geometry();
    // Without a set no character can be hit, even though the geometry would find a cell.
    const int k = SelectedSetIndex() >= 0 ? geometry.HitTest(AX, AY) : -1;
    // While a paste is previewed the mouse serves only the paste. A left click between or beside
    // the cells commits at the last previewed place, since k is -1 there.
    if (FPastePreviewActive) {
        if (AButton == Qt::RightButton) {
            CancelPaste();
        } else if (AButton == Qt::LeftButton) {
            if (k >= 0) FPastePreviewIndex = k;
            CommitPaste();
        }
        return;
    }
    if (AButton != Qt::LeftButton || k < 0) return;
    // Settles an earlier click first, so the flags saved below are the ones this click really
    // changes.
    ApplyPendingSingleSelection();
    FCharacterAreaActive = true;
    const TCharacterSelectionBits oldFlags = FSelection.Flags;
    const int oldCurrent = FSelection.Current;
    const int columns = geometry.Columns();
    const bool shift = AModifiers.testFlag(Qt::ShiftModifier);
    const bool ctrl = AModifiers.testFlag(Qt::ControlModifier);
    if (!shift && !ctrl && FSelection.Flags[k] && FSelection.SelectedCount() >= 2) {
        // Kept until the double-click time passed: a double click opens the studio on all of them.
        StartPendingSingleSelection(k);
        // A drag is prepared all the same: if the mouse moves to another character before the
        // timer fires, DragTo cancels the wait and starts a fresh rectangle from here.
        FDragBaseSelection.fill(false);
        FDraggingSelection = true;
        FDragStartCharacterIndex = k;
        FDragLastCharacterIndex = k;
        FDragToggleSelection = false;
        return;
    }
    if (!shift) {
        // The selection as it was before the drag. With Ctrl the rectangle toggles against it;
        // without Ctrl it is emptied, so the old selection goes.
        FDragBaseSelection = FSelection.Flags;
        FDragToggleSelection = ctrl;
        if (!ctrl) FDragBaseSelection.fill(false);
        FDraggingSelection = true;
        FDragStartCharacterIndex = k;
        FDragLastCharacterIndex = k;
        FSelection.Rectangle(k, k, FDragToggleSelection, FDragBaseSelection, columns);
        // A Ctrl click on a selected character takes it out, and the current character must not
        // stay on one that is no longer selected.
        if (FDragToggleSelection && !FSelection.Flags[k]) FSelection.Current = FSelection.LowestSelected();
        FSelection.Anchor = k;
    } else {
        // Shift extends from the anchor, which stays where the last plain or Ctrl click put it;
        // without an anchor the clicked character is both ends.
        FSelection.Range(FSelection.Anchor < 0 ? k : FSelection.Anchor, k, ctrl);
    }
    Notify(oldFlags, oldCurrent, true);
}

void TCharacterPreviewEvents::DragTo(int ACharacter)
{
    // The mouse has moved to another character, so this is a drag and the waiting single click no
    // longer applies.
    CancelPendingSingleSelection();
    FDragLastCharacterIndex = ACharacter;
    const TCharacterSelectionBits oldFlags = FSelection.Flags;
    const int oldCurrent = FSelection.Current;
    // Each move starts again from the first character and the selection saved at the press, not
    // from the previous step, so pulling the rectangle back releases what it had covered.
    FSelection.Rectangle(FDragStartCharacterIndex, ACharacter, FDragToggleSelection, FDragBaseSelection,
                         Geometry().Columns());
    if (FDragToggleSelection && !FSelection.Flags[ACharacter]) FSelection.Current = FSelection.LowestSelected();
    Notify(oldFlags, oldCurrent, false);
}

void TCharacterPreviewEvents::PaintBoxMouseMove(Qt::MouseButtons AButtons, int AX, int AY)
{
    const int k = SelectedSetIndex() >= 0 ? Geometry().HitTest(AX, AY) : -1;
    if (FPastePreviewActive) {
        // Outside the cells the preview stays at its last place, and moves within one cell cause
        // no repaint.
        if (k >= 0 && k != FPastePreviewIndex) {
            FPastePreviewIndex = k;
            InvalidateGrid();
            UpdateStatus();
        }
        return;
    }
    if (!FDraggingSelection) return;
    // A release that never reached the paint box shows up as a move without the left button.
    if (!AButtons.testFlag(Qt::LeftButton)) {
        EndDrag();
        return;
    }
    // A repaint and a notification are due only when another character is reached.
    if (k >= 0 && k != FDragLastCharacterIndex) DragTo(k);
}

void TCharacterPreviewEvents::PaintBoxMouseUp(Qt::MouseButton AButton, int AX, int AY)
{
    if (FPastePreviewActive || AButton != Qt::LeftButton) return;
    // The place of the release counts as a last move. The left button is passed explicitly,
    // because it is already up and the move handler would otherwise end the drag without it.
    if (FDraggingSelection) PaintBoxMouseMove(Qt::LeftButton, AX, AY);
    EndDrag();
}

void TCharacterPreviewEvents::PaintBoxDblClick()
{
    // Cancelled before anything else: if the waiting click took effect, the studio would open on
    // one character instead of the whole selection.
    CancelPendingSingleSelection();
    EndDrag();
    EditSelectedCharacter();
}

// Returns true when the key was used here. Escape ends a paste preview wherever the focus is; the
// other keys need the grid to have been clicked last.
bool TCharacterPreviewEvents::FormKeyDown(const TKeyInput& AKey)
{
    constexpr std::uint16_t EscapeKey = 27;
    if (AKey.Key == EscapeKey && FPastePreviewActive) {
        CancelPaste();
        return true;
    }
    if (!FCharacterAreaActive) return false;
    const TShortcutContexts tool{TShortcutContext::scToolWindow};
    if (IsShortcutForAction(AKey.Key, AKey.Shift, tool, TShortcutTrigger::stPress, TShortcutAction::saEditCopy)) {
        CopySelection();
        return true;
    }
    if (IsShortcutForAction(AKey.Key, AKey.Shift, tool, TShortcutTrigger::stPress, TShortcutAction::saEditPaste)) {
        StartPaste(TCharacterPreviewPasteMode::cppmOriginalBlock);
        return true;
    }
    constexpr std::uint16_t KeyA = 'A';
    TShiftState ctrlOnly;
    ctrlOnly.Include(TShiftStateItem::ssCtrl);
    // Exactly Ctrl is required, so Ctrl+Shift+A is left for others.
    if (AKey.Key == KeyA && AKey.Shift == ctrlOnly && SelectedSetIndex() >= 0) {
        const TCharacterSelectionBits oldFlags = FSelection.Flags;
        const int oldCurrent = FSelection.Current;
        FSelection.SelectAll();
        Notify(oldFlags, oldCurrent, false);
        return true;
    }
    return false;
}

// Selection made from code: it repaints and updates the status but does not call
// OnSelectionChanged, so a window that calls it gets no event back.
void TCharacterPreviewEvents::SelectCharacter(int ASetIndex, int ACharacterIndex)
{
    if (FDocument == nullptr || FC.ListView == nullptr || ASetIndex < 0 || ASetIndex >= FDocument->CharacterSetCount())
        return;
    CancelPendingSingleSelection();
    // Read before SelectListRow moves the row. In the same set only the changed characters are
    // redrawn; another set needs the whole grid.
    const bool sameSet = ASetIndex == SelectedSetIndex();
    const TCharacterSelectionBits oldFlags = FSelection.Flags;
    const int oldCurrent = FSelection.Current;
    SelectListRow(ASetIndex);
    // An index out of range goes to the nearest end of the set instead of being refused.
    FSelection.Single(std::clamp(ACharacterIndex, 0, CharacterSetCapacity - 1));
    UpdateStatus();
    if (!sameSet) {
        InvalidateGrid();
        return;
    }
    for (int k = 0; k < CharacterSetCapacity; ++k)
        if (FSelection.Flags[k] != oldFlags[k]) RepaintCharacter(k);
    RepaintCharacter(oldCurrent);
    RepaintCharacter(FSelection.Current);
}

void TCharacterPreviewEvents::SetSelectionLayoutMode(TCharacterRangeLayoutMode AValue)
{
    if (AValue == FSelectionLayoutMode) return;
    FSelectionLayoutMode = AValue;
    if (FC.PreserveLayoutMenuItem != nullptr)
        FC.PreserveLayoutMenuItem->setChecked(AValue == TCharacterRangeLayoutMode::crlmPreservePositions);
    if (FC.CompactLayoutMenuItem != nullptr)
        FC.CompactLayoutMenuItem->setChecked(AValue == TCharacterRangeLayoutMode::crlmCompact);
    UpdateStatus();
    // The characters are the same, but the range BuildSelectedRange makes of them is not.
    if (FEvents.OnSelectionChanged) FEvents.OnSelectionChanged();
}

// ---- studio ----

void TCharacterPreviewEvents::EditSelectedCharacter()
{
    const int set = SelectedSetIndex();
    if (FDocument == nullptr || FPalette == nullptr || set < 0 || FSelection.Current < 0) return;
    if (!FEvents.ShowCharacterStudio) return;
    TCharacterStudioOpenRequest request;
    // DeleteSelectedCharacterSet looks for open studios among the children of this scroll box, so
    // the owner must stay the same in both places.
    request.Owner = FC.ScrollBox;
    request.Palette = FPalette;
    request.Document = FDocument;
    request.CharacterIndices = FSelection.Indices();
    const std::vector<int> indices(request.CharacterIndices.begin(), request.CharacterIndices.end());
    request.Dependencies = BuildCharacterStudioDependencyReport(FDocument, FStudioProject, FStudioActiveScreenId,
                                                                FStudioTileProject, set, indices);
    // This context comes from the last UpdateStudioContext, or from the document itself when none
    // followed it.
    request.CharacterAttribute = FStudioCharacterAttribute;
    request.ContextLine = FStudioContextLine;
    request.DliProgram = FStudioDliProgram;
    request.BaseRegisters = FStudioBaseRegisters;
    request.GraphicsMode = FStudioGraphicsMode;
    request.SourceColumns = CharacterPreviewColumnCount(FProportionalPixels);
    request.CharacterSetIndex = set;
    request.ProportionalPixels = FProportionalPixels;
    // Both callbacks hold this object, which therefore has to outlive the studio's commits.
    request.OnBeforeCommit = [this] { CallBeforeChange(); };
    request.OnAfterCommit = [this](const TCharacterStudioCommitReport& AReport) {
        FModified = true;
        // The window hears of the change first and may call back into UpdateDocument; the set
        // index is read again afterwards.
        CallChanged(AReport.Changes);
        // The studio may have committed to another set than the one shown, and the list then
        // follows it.
        if (FDocument != nullptr && AReport.CurrentSetIndex >= 0 &&
            AReport.CurrentSetIndex < FDocument->CharacterSetCount() && AReport.CurrentSetIndex != SelectedSetIndex())
            SelectCharacter(AReport.CurrentSetIndex, FSelection.Current);
        UpdateStatus();
        const int setNow = SelectedSetIndex();
        // An empty list names no characters, so the selected ones are redrawn. Otherwise only
        // changes in the set shown matter to this grid.
        if (AReport.Changes.empty()) {
            for (const int k : FSelection.Indices()) RepaintCharacter(k);
        } else {
            for (const TCharacterSelectionItem& change : AReport.Changes)
                if (change.CharacterSetIndex == setNow) RepaintCharacter(change.CharacterIndex);
        }
    };
    FEvents.ShowCharacterStudio(request);
}

// Has to run before the first write to the document, while the window can still keep the old state
// for undo.
bool TCharacterPreviewEvents::CallBeforeChange()
{
    if (FEvents.OnBeforeChange) FEvents.OnBeforeChange();
    return true;
}

// The studio names the characters it changed. Cut, paste and the set commands pass an empty list,
// which stands for changes not listed one by one.
void TCharacterPreviewEvents::CallChanged(const TCharacterSelection& AStudioChanges)
{
    if (FEvents.OnChanged) FEvents.OnChanged(AStudioChanges);
}

// ---- character clipboard ----

void TCharacterPreviewEvents::CopySelection()
{
    const TCharacterSet* set = SelectedSet();
    if (set == nullptr) return;
    // The column count and the current character go with the tiles, so that a later paste can
    // rebuild the shape of the block.
    FClipboard.Copy(*set, FSelection.Indices(), Geometry().Columns(), FSelection.Current);
}

void TCharacterPreviewEvents::CutSelection()
{
    TCharacterSet* set = SelectedSetForEdit();
    const TCharacterIndexArray indices = FSelection.Indices();
    if (set == nullptr || indices.empty()) return;
    // The tiles are copied before they are emptied. A running paste preview is then ended, since
    // the clipboard no longer holds what it showed.
    CopySelection();
    if (FPastePreviewActive) CancelPaste();
    CallBeforeChange();
    for (const int k : indices) {
        // The slot is emptied, not removed, so the other characters keep their numbers and the
        // screen keeps pointing at the right ones.
        set->SetTile(k, TCharacterTile{});
        RepaintCharacter(k);
    }
    FModified = true;
    CallChanged({});
}

// Only starts the preview, at the current character; the document stays untouched until
// CommitPaste. Pending clicks and drags are dropped because the mouse now moves the block.
void TCharacterPreviewEvents::StartPaste(TCharacterPreviewPasteMode AMode)
{
    if (!FClipboard.Valid() || SelectedSetIndex() < 0) return;
    CancelPendingSingleSelection();
    EndDrag();
    FPastePreviewMode = AMode;
    FPastePreviewIndex = FSelection.Current >= 0 ? FSelection.Current : 0;
    FPastePreviewActive = true;
    InvalidateGrid();
    UpdateStatus();
}

void TCharacterPreviewEvents::CommitPaste()
{
    TCharacterSet* set = SelectedSetForEdit();
    if (!FPastePreviewActive || !FClipboard.Valid() || set == nullptr) return;
    CallBeforeChange();
    const TCharacterSelectionBits oldFlags = FSelection.Flags;
    const int oldCurrent = FSelection.Current;
    // The pasted characters become the new selection, with the last one written as current and
    // anchor.
    FSelection.Flags.fill(false);
    // Paint takes its preview from the same function and the same arguments, so what is written is
    // what was shown.
    for (const TCharacterPreviewPasteTarget& target :
         CharacterPreviewPasteTargets(FClipboard, FPastePreviewIndex, FPastePreviewMode, Geometry().Columns())) {
        set->SetTile(target.Slot, target.Tile);
        FSelection.Flags[target.Slot] = true;
        FSelection.Current = target.Slot;
        FSelection.Anchor = target.Slot;
        RepaintCharacter(target.Slot);
    }
    // Cleared before Notify, so the status line it writes no longer mentions the paste.
    FPastePreviewActive = false;
    InvalidateGrid();
    Notify(oldFlags, oldCurrent, true);
    FModified = true;
    CallChanged({});
}

void TCharacterPreviewEvents::CancelPaste()
{
    // The clipboard is kept, so the same block can be pasted again.
    FPastePreviewActive = false;
    InvalidateGrid();
    UpdateStatus();
}

void TCharacterPreviewEvents::GridMenuPopup()
{
    // The items are set each time the menu opens, because the selection, the clipboard and the
    // shortcuts may have changed since.
    const bool hasSet = SelectedSetIndex() >= 0;
    const bool canCopy = hasSet && FSelection.SelectedCount() > 0;
    const bool canPaste = hasSet && FClipboard.Valid();
    FC.CutMenuItem->setEnabled(canCopy);
    FC.CopyMenuItem->setEnabled(canCopy);
    FC.PasteOriginalMenuItem->setEnabled(canPaste);
    FC.PasteSequentialMenuItem->setEnabled(canPaste);
    const auto withShortcut = [](const std::string& AText, TShortcutAction AAction) {
        const std::string shortcut = ActiveShortcutText(AAction);
        // Qt shows the text after a tab in the menu's shortcut column without binding the key;
        // FormKeyDown handles the key itself.
        return Qs(shortcut.empty() ? AText : AText + "\t" + shortcut);
    };
    FC.CopyMenuItem->setText(withShortcut(AppText("menu.charset.selection.copy", "Kopiuj"), TShortcutAction::saEditCopy));
    FC.PasteOriginalMenuItem->setText(withShortcut(
        AppText("menu.charset.selection.paste_original", "Wklej jako oryginalny blok"), TShortcutAction::saEditPaste));
}

// ---- painting ----

void TCharacterPreviewEvents::PaintCharacter(QPainter& APainter, const TCharacterPreviewGridGeometry& AGeometry,
                                             int ASlot, const TCharacterTile& ATile) const
{
    // Needs a document and a palette, which Paint has checked. Each source pixel is drawn as a
    // filled rectangle, so zoom and proportional pixels only change its size.
    const TRect image = AGeometry.ImageRect(ASlot);
    const TAtariGraphicsMode mode = FDocument->GraphicsMode();
    const int cellWidth = CharacterCellWidth(mode);
    for (int py = 0; py < 8; ++py)
        for (int px = 0; px < cellWidth; ++px) {
            const std::uint8_t value = CharacterPixelFromByte(mode, ATile.Data[static_cast<std::size_t>(py)], px);
            const QColor colour = ToQColor(FPalette->Color(PixelAtariColor(mode, FDocument->ColorRegisters(), value)));
            APainter.fillRect(image.Left + px * AGeometry.PixelWidth(), image.Top + py * AGeometry.PixelHeight(),
                              AGeometry.PixelWidth(), AGeometry.PixelHeight(), colour);
        }
}

void TCharacterPreviewEvents::Paint()
{
    QPainter* painter = FC.PaintBox != nullptr ? FC.PaintBox->Canvas() : nullptr;
    if (painter == nullptr) return;
    // The area being repainted: a widget painter carries it as the engine's system clip, in
    // device coordinates.
    QRect area = FC.PaintBox->rect();
    if (painter->hasClipping()) {
        area &= painter->clipBoundingRect().toAlignedRect();
    } else if (painter->paintEngine() != nullptr && !painter->paintEngine()->systemClip().isEmpty()) {
        // The system clip is in device coordinates, so it is mapped back through the inverse
        // transform before it is intersected with the widget's area.
        area &= painter->deviceTransform().inverted().mapRect(painter->paintEngine()->systemClip().boundingRect());
    }
    // Filled before the checks below, so that a preview without a document or set shows plain
    // background instead of the old picture.
    painter->fillRect(area, QColor(0x20, 0x20, 0x20));
    const TCharacterSet* set = SelectedSet();
    if (FDocument == nullptr || FPalette == nullptr || set == nullptr) return;
    const TCharacterPreviewGridGeometry geometry = Geometry();
    const bool compact = geometry.Compact();
    QFont font(Qs(AppFontName()));
    font.setPointSize(7);
    painter->setFont(font);
    for (int k = 0; k < CharacterSetCapacity; ++k) {
        // Characters outside the area are skipped, which is what makes the repaint of a single
        // character cheap.
        if (!ToQRect(geometry.RepaintRect(k)).intersects(area)) continue;
        const TRect image = geometry.ImageRect(k);
        const TPoint label = geometry.LabelPosition(k);
        if (!compact) {
            painter->setPen(QColor(0xD8, 0xD8, 0xD8));
            painter->drawText(QRect(label.X, label.Y, image.Width() + 8, 14), Qt::AlignLeft | Qt::AlignTop,
                              QString::number(k));
        }
        const int border = compact ? 0 : 1;
        painter->fillRect(QRect(image.Left - border, image.Top - border, image.Width() + 2 * border,
                                image.Height() + 2 * border),
                          Qt::black);
        PaintCharacter(*painter, geometry, k, set->TileAt(k));
        const bool current = k == FSelection.Current;
        if (!current && !FSelection.Flags[k]) continue;
        painter->setBrush(Qt::NoBrush);
        if (compact) {
            const QRect r = ToQRect(image);
            // The compact grid draws its frames inside the image. A selected character gets two
            // cyan rings; the current one gets three: yellow, white, yellow.
            const QColor frames[3] = {current ? QColor(Qt::yellow) : QColor(Qt::cyan),
                                      current ? QColor(Qt::white) : QColor(Qt::cyan), QColor(Qt::yellow)};
            for (int i = 0; i < (current ? 3 : 2); ++i) {
                painter->setPen(QPen(frames[i], 1));
                // A one-pixel pen reaches one pixel past the rectangle's width and height, hence
                // the extra -1: on an image 16 wide the first ring covers pixels 0 to 15.
                painter->drawRect(r.adjusted(i, i, -i - 1, -i - 1));
            }
        } else {
            // Here the frame encloses the number and the image together, two pixels outside both.
            const QRect r(label.X - 2, label.Y - 2, image.Right - label.X + 4, image.Bottom - label.Y + 4);
            painter->setPen(QPen(current ? QColor(Qt::yellow) : QColor(Qt::cyan), current ? 2 : 1));
            painter->drawRect(r);
        }
    }
    if (!FPastePreviewActive || !FClipboard.Valid()) return;
    // Drawn after the characters, so the block covers what it would replace; the green and yellow
    // frames tell it from the selection.
    for (const TCharacterPreviewPasteTarget& target :
         CharacterPreviewPasteTargets(FClipboard, FPastePreviewIndex, FPastePreviewMode, geometry.Columns())) {
        const QRect image = ToQRect(geometry.ImageRect(target.Slot));
        painter->fillRect(image, Qt::black);
        PaintCharacter(*painter, geometry, target.Slot, target.Tile);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(QColor(Qt::green), 2));
        painter->drawRect(image);
        painter->setPen(QPen(QColor(Qt::yellow), 2));
        painter->drawRect(image.adjusted(2, 2, -2, -2));
    }
}

// ---- set commands ----

void TCharacterPreviewEvents::AfterSetsChanged(int ARow)
{
    FModified = true;
    // CallChanged below may lead back into UpdateDocument; without a valid snapshot that call
    // rebuilds and repaints everything instead of comparing with sets that have been renumbered.
    FSnapshotValid = false;
    RebuildList();
    // RebuildList kept the old row where it could; the command's own row replaces it here, limited
    // to the sets there are.
    if (FDocument != nullptr && FDocument->CharacterSetCount() > 0)
        SelectListRow(std::clamp(ARow, 0, FDocument->CharacterSetCount() - 1));
    if (FSelection.Current < 0 || FSelection.Current >= CharacterSetCapacity) FSelection.Single(0);
    UpdateStatus();
    CallChanged({});
    // Records the finished state, so the next UpdateDocument finds no difference that was already
    // shown.
    TakeSnapshot();
    InvalidateGrid();
}

// An empty result covers both a cancelled dialog and a window without a file chooser, and the
// callers stop without a message.
std::string TCharacterPreviewEvents::ChooseFile(bool ASave, const std::string& ATitleKey, const std::string& AContext,
                                                const std::string& ASuggestedName) const
{
    if (!FEvents.ChooseCharacterSetFile) return {};
    return FEvents.ChooseCharacterSetFile({ASave, ATitleKey, AContext, ASuggestedName});
}

// A refusal is told before the step's undo snapshot.
bool TCharacterPreviewEvents::RoomForSets(std::int64_t AAdded, std::string_view AStep) const
{
    // The caller has to make sure there is a document. False means the message has already been
    // shown.
    const std::optional<std::string> refusal = CharacterSetCountRefusal(FDocument->CharacterSetCount(), AAdded, AStep);
    if (refusal) AppMessageDlg(*refusal, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    return !refusal;
}

void TCharacterPreviewEvents::NewCharacterSet()
{
    if (FDocument == nullptr || !RoomForSets(1, AppMessageText("Nowy charset"))) return;
    CallBeforeChange();
    FDocument->AddCharacterSet().SetPreserveOnOptimization(true);
    // The new set is the last one, so its row is the count less one.
    AfterSetsChanged(FDocument->CharacterSetCount() - 1);
}

void TCharacterPreviewEvents::AppendCharacterSets()
{
    if (FDocument == nullptr) return;
    const std::string step = AppMessageText("Wczytanie charsetu");
    // No file could help a document that holds all the sets it may.
    if (!RoomForSets(1, step)) return;
    const std::string fileName = ChooseFile(false, "dialog.charset.add.title", "charset.open", {});
    if (fileName.empty()) return;
    try {
        // The file is read into a document of its own. A file that cannot be read throws before
        // CallBeforeChange, so the open document and its undo history stay as they were.
        TCharacterDocument loaded;
        LoadCharacterSetsFile(std::filesystem::u8path(fileName), 0, &loaded);
        // Checked again with the real number of sets, since one file can hold several.
        if (!RoomForSets(loaded.CharacterSetCount(), step)) return;
        // The first added set gets the present count as its index: after three sets it is number
        // 3, and that row is selected.
        const int first = FDocument->CharacterSetCount();
        CallBeforeChange();
        FDocument->AppendCharacterSets(&loaded);
        AfterSetsChanged(first);
    } catch (const std::exception& error) {
        ShowError(error);
    }
}

void TCharacterPreviewEvents::LoadCharacterSets()
{
    if (FDocument == nullptr) return;
    const std::string fileName = ChooseFile(false, "dialog.charset.replace.title", "charset.open", {});
    if (fileName.empty()) return;
    try {
        TCharacterDocument loaded;
        LoadCharacterSetsFile(std::filesystem::u8path(fileName), 0, &loaded);
        const TCharacterScreen& screen = FDocument->Screen();
        for (int row = 0; row < screen.Height(); ++row) {
            const int used = screen.GetLineCharacterSet(row);
            // Screen lines refer to sets by index. A file with two sets offers 0 and 1, so a line
            // that uses set 2 refuses the whole file before anything is replaced.
            if (used >= loaded.CharacterSetCount()) {
                ShowError(Exception(
                    AppMessageTextFmt("Linia znakowa %d korzysta z zestawu %d, ale plik zawiera tylko %d zestawow.",
                                      {row, used, loaded.CharacterSetCount()})));
                return;
            }
        }
        // The window can veto the replacement before the user is asked to confirm it.
        if (FEvents.CanDeleteCharacterSet && !FEvents.CanDeleteCharacterSet(0)) return;
        if (AppMessageDlgFmt("message.charset.replace_sets", "Zastapic obecne zestawy znakow (%d) zestawami z pliku (%d)?",
                             {FDocument->CharacterSetCount(), loaded.CharacterSetCount()}, TMsgDlgType::mtConfirmation,
                             mbYesNo) != mrYes)
            return;
        // Past every refusal and the user's answer, so a cancelled load leaves no undo step
        // behind.
        CallBeforeChange();
        FDocument->ReplaceCharacterSets(&loaded);
        AfterSetsChanged(0);
    } catch (const std::exception& error) {
        ShowError(error);
    }
}

void TCharacterPreviewEvents::SaveCharacterSets()
{
    if (FDocument == nullptr) return;
    if (FDocument->CharacterSetCount() == 0) {
        ShowInformation(AppMessageText("Brak zestawow znakow do zapisania."));
        return;
    }
    const std::string fileName = ChooseFile(true, "dialog.charset.save_all.title", "charset.save", "charset.fnt");
    if (fileName.empty()) return;
    try {
        // Saving changes nothing in the document, so neither CallBeforeChange nor CallChanged is
        // involved.
        SaveCharacterSetsFile(std::filesystem::u8path(fileName), FDocument);
    } catch (const std::exception& error) {
        ShowError(error);
    }
}

void TCharacterPreviewEvents::SaveSelectedCharacterSet()
{
    const int index = SelectedSetIndex();
    if (FDocument == nullptr || index < 0) return;
    const std::string fileName =
        ChooseFile(true, "dialog.charset.save_selected.title", "charset.save", Format("charset-%d.fnt", {index}));
    if (fileName.empty()) return;
    try {
        // The save routine takes a whole document, so the set is copied into a temporary one that
        // holds nothing else.
        TCharacterDocument single;
        single.AddCharacterSet().Assign(&FDocument->GetCharacterSet(index));
        SaveCharacterSetsFile(std::filesystem::u8path(fileName), &single);
    } catch (const std::exception& error) {
        ShowError(error);
    }
}

void TCharacterPreviewEvents::ClearSelectedCharacterSet()
{
    const int index = SelectedSetIndex();
    if (FDocument == nullptr || index < 0) return;
    if (AppMessageDlgFmt("message.charset.clear_set", "Wyczyscic wszystkie znaki w zestawie %d?", {index},
                         TMsgDlgType::mtConfirmation, mbYesNo) != mrYes)
        return;
    CallBeforeChange();
    // The set stays in the document under its index, so screen lines that use it need no change.
    FDocument->GetCharacterSet(index).Clear();
    AfterSetsChanged(index);
}

void TCharacterPreviewEvents::DeleteSelectedCharacterSet()
{
    if (FDocument == nullptr) return;
    // Screen lines fall back to set 0 when their set is deleted, so one set must remain.
    if (FDocument->CharacterSetCount() <= 1) {
        ShowInformation(AppMessageText("Nie mozna usunac ostatniego zestawu znakow. Mozna go wyczyscic."));
        return;
    }
    const int index = SelectedSetIndex();
    if (index < 0) return;
    if (FEvents.CanDeleteCharacterSet && !FEvents.CanDeleteCharacterSet(index)) return;
    int rows = 0;
    const TCharacterScreen& screen = FDocument->Screen();
    // Counted only for the question, to show how many lines would move to set 0.
    for (int row = 0; row < screen.Height(); ++row)
        if (screen.GetLineCharacterSet(row) == index) ++rows;
    // The studios are owned by the grid's scroll box (EditSelectedCharacter). Those on the sets
    // this document shows follow the renumbering.
    std::vector<QPointer<TCharacterStudioForm>> studios;
    // Any studio on this document has to follow the new numbers, but only one on the deleted set
    // itself calls for the extra warning.
    bool studioOnTheSet = false;
    if (FC.ScrollBox != nullptr)
        for (TCharacterStudioForm* studio : FC.ScrollBox->findChildren<TCharacterStudioForm*>())
            if (studio->Events() != nullptr && studio->Events()->EditsSetOf(FDocument)) {
                studios.emplace_back(studio);
                studioOnTheSet = studioOnTheSet || studio->Events()->EditsCharacterSet(FDocument, index);
            }
    std::string question =
        AppTextFmt("message.charset.delete_set",
                   "Usunac zestaw %d? Linie korzystajace z tego zestawu: %d. Zostana przypisane do zestawu 0.",
                   {index, rows});
    if (studioOnTheSet)
        question += "\r\n" + AppText("message.charset.delete_set_studio",
                                      "Ten zestaw edytuje otwarte Studio Znakow; jego zmian nie bedzie mozna "
                                      "zastosowac.");
    // A studio can be closed while this question is open; its QPointer then turns null and the
    // loop below skips it.
    if (AppMessageDlg(question, TMsgDlgType::mtConfirmation, mbYesNo) != mrYes) return;
    CallBeforeChange();
    FDocument->DeleteCharacterSet(index);
    // Told after the deletion and with the old index, so each studio can adjust the number of the
    // set it edits.
    for (const QPointer<TCharacterStudioForm>& studio : studios)
        if (studio && studio->Events() != nullptr) studio->Events()->CharacterSetDeleted(index);
    // Deleting set 1 selects the set that moved into its place; deleting the last of four, index
    // 3, selects 2.
    AfterSetsChanged(std::min(index, FDocument->CharacterSetCount() - 1));
}

void TCharacterPreviewEvents::ToggleSelectedCharacterSetProtection()
{
    const int index = SelectedSetIndex();
    if (FDocument == nullptr || index < 0) return;
    TCharacterSet& set = FDocument->GetCharacterSet(index);
    // The window is asked only when protection is taken away; setting it needs no consent.
    if (set.PreserveOnOptimization() && FEvents.CanUnprotectCharacterSet && !FEvents.CanUnprotectCharacterSet(index))
        return;
    CallBeforeChange();
    set.SetPreserveOnOptimization(!set.PreserveOnOptimization());
    AfterSetsChanged(index);
    UpdateOptionControls();
}

void TCharacterPreviewEvents::ManageSharing()
{
    if (FEvents.OnManageSharing) FEvents.OnManageSharing();
}

} // namespace orvik
