/*
 * Builds the dialog that edits the program's texts and runs it from a controller owned by that
 * dialog. RefreshList fills FKeys from the catalogue and the grid in the same order, so a grid row
 * is also an index into FKeys. The current row drives ShowRow, which loads the edit field and
 * moves the outline on the target window. Applied and restored texts go into the catalogue, then
 * through SaveAndNotify, which saves, announces the change and rebuilds the list. While a control
 * is marked, a timer repeats PlaceMarker so that the outline follows it. Build must run first,
 * because it creates the widgets that the list methods and button handlers use.
 */
#include "shell/ui/AppTextEditor.h"

#include "platform/AppText.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/PlainTextMemo.h"
#include "platform/qt/PopupForm.h"
#include "platform/qt/QtColor.h"
#include "platform/qt/TextFields.h"
#include "shell/AppTextCatalog.h"
#include "shell/RetroLook.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/TitleBarButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace orvik::app_text_editor_cpp {
namespace {

// Milliseconds between two checks of where the outlined control is, so between six and seven
// checks a second.
constexpr int HighlightInterval = 150;
// Pixels by which the outline stands clear of the control on each side.
constexpr int MarkerMargin = 3;
constexpr int ColumnWidth = 310;
constexpr int RowHeight = 22;

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

QLabel* NewLabel(QDialog& form, QWidget* parent, const char* name, const std::string& text)
{
    auto* label = Own(&form, new QLabel(ToQString(text), parent));
    label->setObjectName(QString::fromLatin1(name));
    ApplyRetroControlStyle(label);
    return label;
}

QPushButton* NewButton(QDialog& form, QWidget* parent, const char* name, const std::string& text, int width)
{
    auto* button = Own(&form, new QPushButton(ToQString(text), parent));
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(width, 28);
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter in the search
    // field would then click one of them.
    button->setAutoDefault(false);
    ApplyRetroControlStyle(button);
    return button;
}

// The tab pages holding the control come to the front, innermost first.
void BringTabPagesForward(QWidget* control)
{
    // QTabWidget keeps its pages in an inner QStackedWidget, so a page is recognised by its parent
    // being a stack and its grandparent a tab widget. The walk goes on to the top, so with nested
    // tabs the outer page is switched too.
    for (QWidget* child = control; child != nullptr; child = child->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget());
        if (stack == nullptr) continue;
        // A stacked widget used without tabs has another kind of parent and is left as it is.
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()); tabs != nullptr && tabs->indexOf(child) >= 0)
            tabs->setCurrentWidget(child);
    }
}

// Any answer other than Yes counts as a refusal.
bool Confirm(std::string_view text)
{
    return AppMessageDlg(text, TMsgDlgType::mtConfirmation, mbYesNo) == mrYes;
}

void ShowError(std::string_view text) { AppMessageDlg(text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}); }

} // namespace
} // namespace orvik::app_text_editor_cpp

namespace orvik {

using namespace app_text_editor_cpp;

TAppTextSelectionMarker::TAppTextSelectionMarker(QWidget* AParent) : QWidget(AParent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Keeps Qt from filling the background, so the control under the outline stays visible.
    setAttribute(Qt::WA_NoSystemBackground);
    setEnabled(false);
    // Hidden until PlaceMarker shows it; that state also makes the first placement count as a
    // move, which raises the marker.
    hide();
}

void TAppTextSelectionMarker::paintEvent(QPaintEvent*)
try {
    // At 4 pixels the inner frame is still drawn with a size of 1; at 3 it would be 0.
    if (width() < 4 || height() < 4) return;
    QPainter painter(this);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::black);
    // With a 1-pixel pen drawRect covers one pixel more than the size it is given. In a marker 106
    // wide the black frame runs from pixel 0 to 105 and the yellow one from 1 to 104.
    painter.drawRect(0, 0, width() - 1, height() - 1);
    painter.setPen(Qt::yellow);
    painter.drawRect(1, 1, width() - 3, height() - 3);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

// The dialog becomes the QObject parent and deletes the controller, so the FForm reference lasts
// as long as it is needed. The prefix is lowered through QString, which also handles letters
// outside ASCII.
TAppTextEditorController::TAppTextEditorController(QDialog& AForm, std::string AScopeCaption, std::string AScopePrefix,
                                                   QWidget* ATargetForm, TAppTextEditorFiles AFiles)
    : QObject(&AForm), FForm(AForm), FTargetForm(ATargetForm), FFiles(std::move(AFiles)),
      FScopePrefix(QString::fromStdString(AScopePrefix).toLower().toStdString()),
      FScopeCaption(std::move(AScopeCaption))
{
    FHighlightTimer = new QTimer(this);
    FHighlightTimer->setInterval(HighlightInterval);
    GuardedConnect(FHighlightTimer, &QTimer::timeout, this, [this] { PlaceMarker(); });
    // The target window may go away while the editor is open. Its child widgets, and with them the
    // marker, are gone by then; FMarker is a QPointer and already null, so HideMarker only has to
    // stop the timer and clear the target.
    if (FTargetForm)
        GuardedConnect(FTargetForm, &QObject::destroyed, this, [this] {
            HideMarker();
            FTargetForm = nullptr;
        });
}

// The marker is a child inside the target window, not the editor, so it would stay there after the
// editor closes unless it is removed here.
TAppTextEditorController::~TAppTextEditorController() { HideMarker(); }

// Creates the widgets first, then connects their signals, then fills the list. Connecting last
// means that no handler runs while a widget it needs is still missing.
void TAppTextEditorController::Build()
{
    QDialog& form = FForm;
    form.setWindowTitle(ToQString(
        FScopePrefix.empty() ? AppText("developer.text_editor.title_all", "Edytor tekstow programu")
                             : AppText("developer.text_editor.title", "Edytor tekstow - ") + FScopeCaption));
    // The title bar offers no "Edytuj" on the editor itself.
    SetComponentTag(&form, TextOverrideEditorTag);
    form.setSizeGripEnabled(true);
    form.resize(980, 680);
    ApplyRetroPanelStyle(&form);

    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new QWidget(&form);
    top->setFixedHeight(42);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(10, 9, 10, 9);
    QLabel* searchLabel = NewLabel(form, top, "SearchLabel", AppText("developer.text_editor.search", "Szukaj:"));
    FSearchEdit = Own(&form, NewTextField(top));
    FSearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    FSearchEdit->setMinimumWidth(430);
    ApplyRetroControlStyle(FSearchEdit);
    topLayout->addWidget(searchLabel);
    topLayout->addWidget(FSearchEdit, 1);
    layout->addWidget(top);

    FGrid = Own(&form, new QTableWidget(&form));
    FGrid->setObjectName(QStringLiteral("TextGrid"));
    FGrid->setColumnCount(3);
    for (int column = 0; column < 3; ++column) FGrid->setColumnWidth(column, ColumnWidth);
    FGrid->verticalHeader()->hide();
    FGrid->verticalHeader()->setDefaultSectionSize(RowHeight);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The cells are for reading only; a text changes through the edit field below, where
    // ApplyClick can validate it.
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setWordWrap(false);
    // Three columns of 310 make 930 pixels, and the last one takes what is left of the window's
    // 980.
    FGrid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(FGrid, 1);

    auto* bottom = new QWidget(&form);
    bottom->setFixedHeight(190);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(10, 10, 10, 10);
    bottomLayout->setSpacing(6);
    bottomLayout->addWidget(NewLabel(form, bottom, "EditorLabel",
                                     AppText("developer.text_editor.custom_text",
                                             "Wlasny tekst (moze zawierac wiele linii):")));
    FEditor = Own(&form, new TPlainTextMemo(bottom));
    FEditor->setObjectName(QStringLiteral("TextEditor"));
    FEditor->setFixedHeight(92);
    FEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Dark like the program's edits.
    QPalette memo = FEditor->palette();
    memo.setColor(QPalette::Base, ToQColor(RetroControlFaceColor));
    memo.setColor(QPalette::Text, ToQColor(RetroControlTextColor));
    FEditor->setPalette(memo);
    bottomLayout->addWidget(FEditor);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    auto* apply = NewButton(form, bottom, "ApplyButton", AppText("developer.text_editor.apply", "Zastosuj"), 92);
    auto* restore =
        NewButton(form, bottom, "RestoreButton", AppText("developer.text_editor.restore", "Przywroc tekst"), 124);
    auto* restoreAll = NewButton(form, bottom, "RestoreAllButton",
                                 AppText("developer.text_editor.restore_all", "Przywroc wszystkie"), 150);
    auto* import = NewButton(form, bottom, "ImportButton", AppText("developer.text_editor.import", "Importuj"), 92);
    auto* exportButton =
        NewButton(form, bottom, "ExportButton", AppText("developer.text_editor.export", "Eksportuj"), 92);
    auto* close = NewButton(form, bottom, "CloseButton", AppText("developer.text_editor.close", "Zamknij"), 92);
    buttons->addWidget(apply);
    buttons->addWidget(restore);
    buttons->addWidget(restoreAll);
    buttons->addSpacing(12);
    buttons->addWidget(import);
    buttons->addWidget(exportButton);
    buttons->addStretch(1);
    buttons->addWidget(close);
    bottomLayout->addLayout(buttons);
    bottomLayout->addStretch(1);
    layout->addWidget(bottom);

    FStatusBar = Own(&form, new QLabel(&form));
    FStatusBar->setObjectName(QStringLiteral("StatusBar"));
    FStatusBar->setContentsMargins(6, 3, 6, 3);
    FStatusBar->setFrameShape(QFrame::StyledPanel);
    FStatusBar->setFrameShadow(QFrame::Sunken);
    // Its text is the program's count line, never a key of its own.
    ExcludeFromLocalization(FStatusBar);
    ApplyRetroControlStyle(FStatusBar);
    layout->addWidget(FStatusBar);

    GuardedConnect(FSearchEdit, &QLineEdit::textChanged, this, [this] { RefreshList(); });
    // Of the signal's four arguments only the first, the new current row, is needed.
    GuardedConnect(FGrid, &QTableWidget::currentCellChanged, this, [this](int ARow) { ShowRow(ARow); });
    GuardedConnect(apply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    GuardedConnect(restore, &QPushButton::clicked, this, [this] { RestoreClick(); });
    GuardedConnect(restoreAll, &QPushButton::clicked, this, [this] { RestoreAllClick(); });
    GuardedConnect(import, &QPushButton::clicked, this, [this] { ImportClick(); });
    GuardedConnect(exportButton, &QPushButton::clicked, this, [this] { ExportClick(); });
    GuardedConnect(close, &QPushButton::clicked, this, [this] { SetFormModalResult(FForm, mrClose); });

    LocalizeForm(&form, true);
    RefreshList();
}

// Rebuilds FKeys from the scope prefix and the search, then the grid from FKeys, row for row. It
// ends on the first row; a caller that wants another row must select it afterwards.
void TAppTextEditorController::RefreshList()
{
    const std::shared_ptr<TAppTextCatalog> catalog = AppTextCatalogInstance();
    // Clearing, resizing and selecting below can emit currentCellChanged while the grid and FKeys
    // do not match yet. The flag makes ShowRow ignore those signals.
    FUpdating = true;
    // Searched as the user reads the texts: any script's letters compare without case.
    const QString search = FSearchEdit ? FSearchEdit->text().trimmed().toLower() : QString();
    const QString prefix = ToQString(FScopePrefix);
    // The search text is already in lower case, so only the searched text is lowered here.
    const auto contains = [&search](const std::string& text) { return ToQString(text).toLower().contains(search); };
    FKeys.clear();
    for (const std::string& key : catalog->GetKeys()) {
        // An empty prefix lets each key through. Case is ignored, so "ui.main." also finds
        // "UI.Main.Title".
        if (!prefix.isEmpty() && !ToQString(key).startsWith(prefix, Qt::CaseInsensitive)) continue;
        // One match among the key, its default text and its effective text is enough to keep the
        // row.
        if (!search.isEmpty() && !contains(key) && !contains(catalog->GetDefaultText(key)) &&
            !contains(catalog->GetEffectiveText(key)))
            continue;
        FKeys.push_back(key);
    }

    FGrid->clearContents();
    FGrid->setRowCount(static_cast<int>(FKeys.size()));
    FGrid->setHorizontalHeaderLabels({ToQString(AppText("developer.text_editor.column.key", "Klucz")),
                                      ToQString(AppText("developer.text_editor.column.default", "Tekst domyslny")),
                                      ToQString(AppText("developer.text_editor.column.override", "Nadpisanie"))});
    for (int row = 0; row < static_cast<int>(FKeys.size()); ++row) {
        const std::string& key = FKeys[static_cast<std::size_t>(row)];
        // The grid takes ownership of the items and deletes them when they are cleared or
        // replaced.
        FGrid->setItem(row, 0, new QTableWidgetItem(ToQString(key)));
        FGrid->setItem(row, 1, new QTableWidgetItem(ToQString(catalog->GetDefaultText(key))));
        FGrid->setItem(row, 2, new QTableWidgetItem(ToQString(catalog->GetOverrideText(key))));
    }
    if (!FKeys.empty()) FGrid->setCurrentCell(0, 0);
    FUpdating = false;
    // Called directly because the flag silenced the signal. With an empty list the current row is
    // -1, which clears and disables the edit field.
    ShowRow(FGrid->currentRow());
    UpdateStatus();
}

// An empty string means that no row is current, and the handlers that use it then do nothing. The
// row is checked against FKeys, not against the grid.
std::string TAppTextEditorController::SelectedKey() const
{
    const int row = FGrid ? FGrid->currentRow() : -1;
    return row >= 0 && row < static_cast<int>(FKeys.size()) ? FKeys[static_cast<std::size_t>(row)] : std::string();
}

// Loads the key's override into the edit field or, when it has none, its default text, so the user
// starts from the wording in use. A row outside FKeys, such as -1, gives an empty key and a
// disabled, empty field.
void TAppTextEditorController::ShowRow(int ARow)
{
    if (FUpdating) return;
    const std::string key =
        ARow >= 0 && ARow < static_cast<int>(FKeys.size()) ? FKeys[static_cast<std::size_t>(ARow)] : std::string();
    const std::shared_ptr<TAppTextCatalog> catalog = AppTextCatalogInstance();
    FEditor->setEnabled(!key.empty());
    if (key.empty()) FEditor->clear();
    else
        FEditor->setPlainText(ToQString(catalog->HasOverride(key) ? catalog->GetOverrideText(key)
                                                                  : catalog->GetDefaultText(key)));
    MarkKey(key);
}

// Counts over FKeys, so both numbers follow the scope and the search, not the whole catalogue.
// With 12 keys listed, 3 of them overridden, the line begins "Widoczne: 12 | Nadpisane: 3".
void TAppTextEditorController::UpdateStatus()
{
    const std::shared_ptr<TAppTextCatalog> catalog = AppTextCatalogInstance();
    int overridden = 0;
    for (const std::string& key : FKeys)
        if (catalog->HasOverride(key)) ++overridden;
    std::string text = AppTextFmt("developer.text_editor.status", "Widoczne: %d | Nadpisane: %d | Plik: %s",
                                  {static_cast<int>(FKeys.size()), overridden, catalog->FileName().string()});
    // A load error stays in the line after each refresh for as long as the catalogue reports one.
    if (const std::string error = catalog->LoadError(); !error.empty())
        text += " | " + AppText("developer.text_editor.load_error", "Blad odczytu JSON: ") + error;
    FStatusBar->setText(ToQString(text));
}

void TAppTextEditorController::ApplyClick()
{
    const std::string key = SelectedKey();
    if (key.empty()) return;
    const std::shared_ptr<TAppTextCatalog> catalog = AppTextCatalogInstance();
    const std::string text = FEditor->toPlainText().toStdString();
    std::string error;
    // Checked before anything is stored: a rejected text leaves the catalogue unchanged, and what
    // the user typed stays in the field for correction.
    if (!catalog->ValidateOverride(key, text, error)) {
        ShowError(error);
        return;
    }
    catalog->SetOverride(key, text);
    SaveAndNotify();
}

// Removes the key's own text; once that is saved, the refresh loads the field again through
// ShowRow.
void TAppTextEditorController::RestoreClick()
{
    const std::string key = SelectedKey();
    if (key.empty()) return;
    AppTextCatalogInstance()->RemoveOverride(key);
    SaveAndNotify();
}

// The two cases differ in reach. With a scope only the listed keys lose their override; without
// one ClearOverrides is called on the catalogue, and the search filter plays no part. Each case
// asks with its own question first, and a refusal changes nothing.
void TAppTextEditorController::RestoreAllClick()
{
    const std::shared_ptr<TAppTextCatalog> catalog = AppTextCatalogInstance();
    if (FScopePrefix.empty()) {
        if (!Confirm(AppMessageText("Usunac wszystkie wlasne teksty?"))) return;
        catalog->ClearOverrides();
    } else {
        if (!Confirm(AppMessageText("Usunac wszystkie wlasne teksty tego okna?"))) return;
        // Only what the list shows: the search filter narrows it too.
        for (const std::string& key : FKeys) catalog->RemoveOverride(key);
    }
    SaveAndNotify();
}

void TAppTextEditorController::ImportClick()
{
    std::string fileName;
    // The slot is tested first because calling an empty std::function throws. Cancelling in the
    // file dialog ends here too.
    if (!FFiles.ChooseImportFile || !FFiles.ChooseImportFile(fileName)) return;
    try {
        AppTextCatalogInstance()->ImportOverrides(fileName);
        // Reached only when the import did not throw. Open windows are told first, then the list
        // is rebuilt and starts at its first row.
        NotifyAppTextsChanged();
        RefreshList();
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

// Works from the catalogue, so text typed in the field but not yet applied is not exported. No
// notice follows, since no text changes.
void TAppTextEditorController::ExportClick()
{
    std::string fileName;
    if (!FFiles.ChooseExportFile || !FFiles.ChooseExportFile(fileName)) return;
    try {
        AppTextCatalogInstance()->ExportOverrides(fileName);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

// The common end of the apply and restore handlers, called after they have changed the catalogue.
// The order matters: windows and list are refreshed only after Save has returned without an
// exception.
void TAppTextEditorController::SaveAndNotify()
{
    try {
        AppTextCatalogInstance()->Save();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return;
    }
    NotifyAppTextsChanged();
    // Read before RefreshList, which moves the selection to row 0.
    const int row = FGrid->currentRow();
    RefreshList();
    // The user stays on the key just edited.
    if (row >= 0 && row < FGrid->rowCount()) FGrid->setCurrentCell(row, 0);
}

// Finds the control whose text the key names and starts following it. Without a target window, as
// when all keys are listed, there is nothing to outline; a key without a control removes the
// outline of the previous one.
void TAppTextEditorController::MarkKey(const std::string& AKey)
{
    if (!FTargetForm) return;
    auto* control = qobject_cast<QWidget*>(FindComponentForTextKey(FTargetForm, AKey));
    if (control == nullptr) {
        HideMarker();
        return;
    }
    FMarkerTarget = control;
    // Must come before PlaceMarker: a control on a tab page at the back is not visible, and the
    // marker would be hidden.
    BringTabPagesForward(control);
    FHighlightTimer->start();
    // Places the outline at once instead of waiting for the first timer tick.
    PlaceMarker();
}

// Runs on each timer tick and from MarkKey, and compares the marker with the control's present
// parent, place and visibility. When the control or its window cannot be seen, the marker is only
// hidden; the timer keeps running, so the outline returns when they do.
void TAppTextEditorController::PlaceMarker()
{
    QWidget* control = FMarkerTarget;
    if (control == nullptr || !FTargetForm || !FTargetForm->isVisible()) {
        if (FMarker) FMarker->hide();
        return;
    }
    // The marker is normally a sibling of the control, so it can reach beyond the control's edges.
    // For the window itself it has to be a child and lie inside.
    QWidget* parent = control == FTargetForm ? control : control->parentWidget();
    if (parent == nullptr || !control->isVisible()) {
        if (FMarker) FMarker->hide();
        return;
    }
    // A control at 10, 20 with size 100 x 25 gives a marker at 7, 17 with size 106 x 31. Both are
    // in the coordinates of the shared parent.
    const QRect bounds = control == FTargetForm
                             ? control->rect()
                             : control->geometry().adjusted(-MarkerMargin, -MarkerMargin, MarkerMargin, MarkerMargin);
    // FMarker is null at first, after HideMarker, and when the marker was deleted along with its
    // parent.
    if (!FMarker) FMarker = new TAppTextSelectionMarker(parent);
    // Worked out before the lines below make the values equal. It limits raise() to real changes,
    // so the stacking order is not touched on each tick.
    const bool moved = FMarker->parentWidget() != parent || FMarker->geometry() != bounds || FMarker->isHidden();
    // Reparenting comes first because it hides the widget and resets its position; the geometry
    // and show() after it put both right.
    if (FMarker->parentWidget() != parent) FMarker->setParent(parent);
    if (FMarker->geometry() != bounds) FMarker->setGeometry(bounds);
    FMarker->show();
    if (moved) FMarker->raise();
}

// Can be called repeatedly: the QPointer turns null when the marker is deleted, and deleting null
// does nothing. Clearing the target makes MarkedControl() return nullptr.
void TAppTextEditorController::HideMarker()
{
    FMarkerTarget = nullptr;
    if (FHighlightTimer) FHighlightTimer->stop();
    delete FMarker.data();
}

std::unique_ptr<QDialog> CreateAppTextEditor(QWidget* AOwner, QWidget* ATargetForm, const std::string& AScopePrefix,
                                             const std::string& AScopeCaption, const TAppTextEditorFiles& AFiles)
{
    auto form = std::make_unique<QDialog>(AOwner);
    // Not leaked: the form is the controller's QObject parent and deletes it.
    auto* controller = new TAppTextEditorController(*form, AScopeCaption, AScopePrefix, ATargetForm, AFiles);
    controller->Build();
    return form;
}

void ShowAppTextEditor(QWidget* AOwner, QWidget* ATargetForm, const std::string& AScopePrefix,
                       const std::string& AScopeCaption, const TAppTextEditorFiles& AFiles)
{
    // The form is destroyed on return, and its controller removes the outline from the target
    // window.
    const std::unique_ptr<QDialog> form = CreateAppTextEditor(AOwner, ATargetForm, AScopePrefix, AScopeCaption, AFiles);
    ShowModalLocalized(form.get());
}

void ShowAllAppTexts(QWidget* AOwner, const TAppTextEditorFiles& AFiles)
{
    // No target window means no outline; the empty prefix lists every key and selects the general
    // title.
    ShowAppTextEditor(AOwner, nullptr, {}, {}, AFiles);
}

void ShowAppTextEditorForForm(QWidget* AOwner, QWidget* AForm, const TAppTextEditorFiles& AFiles)
{
    if (AForm == nullptr) return;
    // Registers every key of the window before they are listed.
    LocalizeForm(AForm, false);
    // The closing dot keeps similar scopes apart: "ui.main." does not match keys that begin with
    // "ui.main2.".
    ShowAppTextEditor(AOwner, AForm, "ui." + AppTextScopeForForm(AForm) + ".", AForm->windowTitle().toStdString(),
                      AFiles);
}

} // namespace orvik
