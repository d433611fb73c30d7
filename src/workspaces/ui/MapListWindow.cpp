/*
 * Shows the maps of a project in a tool window with a list, an options menu and a status line, and
 * carries out the menu commands. The public class forwards to TImpl, which holds the widgets, the
 * borrowed project and the selected index; the list and the status line are redrawn from that
 * index. A command that changes the project first settles its questions and refusals, then calls
 * BeforeChange, makes the change and calls Changed to refresh the window and tell the listener.
 * Commands that may select another map announce that separately, after Changed.
 */
#include "workspaces/ui/MapListWindow.h"

#include "model/files/ProjectFileLimits.h"
#include "model/files/ProjectNames.h"
#include "model/files/TileSetFile.h"
#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/Format.h"
#include "platform/qt/AppEvents.h"
#include "platform/qt/AppMessageBox.h"
#include "platform/qt/HandlerGuard.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/IconButtonPainter.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/ShortcutFormSupport.h"
#include "shell/ui/TitleBarButtons.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/ui/TileMapCreateDialog.h"
#include "workspaces/ui/ToolWindowPlacement.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>
#include <string_view>
#include <vector>

namespace orvik {

namespace map_list_window_cpp {

constexpr int MapListInitialLeft = 160;
constexpr int MapListInitialTop = 160;

QString MapListQs(const std::string& AText) { return QString::fromStdString(AText); }

// Goes through QString so that white space outside ASCII is trimmed as well.
std::string TrimmedMapName(const std::string& AText) { return QString::fromStdString(AText).trimmed().toStdString(); }

// The standard one-line input box; true only for OK with a name that is not blank, trimmed. A name
// the project file cannot hold (AFits holds the trimmed name to the room left) keeps the box open.
bool QueryMapName(QWidget* AOwner, const std::string& ACaption, const std::string& AInitial, std::string& AName,
                  const TDialogAcceptCheck<std::string>& AFits = {})
{
    // A working copy, so AName stays untouched when the box is cancelled or the name is blank.
    std::string answer = AInitial;
    if (!AppInputQuery(AOwner, QStringLiteral("MapNameQuery"), ACaption, AppText("dialog.common.name", "Nazwa:"),
                       answer, [&AFits](const std::string& AText, std::string& AError) {
                           const std::string name = TrimmedMapName(AText);
                           return ProjectNameFits(name, AError) && (name.empty() || AFits(name, AError));
                       }))
        return false;
    // The box returns the text as typed, so it is trimmed once more to give the same name the
    // check has seen. A blank name passes that check and closes the box, but counts as a cancel
    // here.
    const std::string name = TrimmedMapName(answer);
    if (name.empty()) return false;
    AName = name;
    return true;
}

void ShowError(const std::exception& AError)
{
    AppMessageDlg(AError.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

// The step of ARoom with AOptions, its refusal told in an error box; false when refused.
template <typename TOptions>
bool MapsCanGrow(const TTileStepRoom<TOptions>& ARoom, const TOptions& AOptions)
{
    // No value means that the step fits; otherwise the value is the text to show.
    const std::optional<std::string> refusal = ARoom.Refusal(AOptions);
    if (refusal) AppMessageDlg(*refusal, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    return !refusal;
}

} // namespace map_list_window_cpp

using namespace map_list_window_cpp;

// Holds the state of the window and what its commands share. It is a QObject so that it can serve
// as the event filter of the form, and its members are open because the command methods of
// TMapListWindow work on them directly.
class TMapListWindow::TImpl : public QObject {
public:
    TImpl(const TMapListWindowEvents& AEvents, const TMapListWindowOptions& AOptions)
        : FEvents(AEvents), FOptions(AOptions)
    {
    }

    // Own copies, so the structures passed to the constructor need not outlive it.
    TMapListWindowEvents FEvents;
    TMapListWindowOptions FOptions;
    // Not owned, and null until UpdateProject supplies a project. Whoever destroys the project has
    // to replace this pointer first.
    TTileProject* FProject = nullptr;
    // The one record of the selection. It may point past the end for a moment, for example after a
    // deletion, until Clamp runs; SelectedMap tests the range itself.
    int FSelectedMapIndex = 0;
    // TImpl does not delete the form: the constructor of TMapListWindow does so when building
    // fails, and its destructor otherwise.
    QWidget* FForm = nullptr;
    QToolButton* FOptionsButton = nullptr;
    QMenu* FOptionsMenu = nullptr;
    // One entry for each menu position, separators included, so that an index here means the same
    // as in TMapListMenuState.
    std::array<QAction*, MapListMenuItemCount> FMenuActions{};
    QTreeWidget* FListView = nullptr;
    QLabel* FStatusBar = nullptr;

    void Build(QWidget* AOwner, TMapListWindow& AWindow)
    {
        FForm = new QWidget(AOwner, Qt::Tool);
        // The form is hidden and shown again rather than recreated, so the widget pointers kept
        // here have to stay valid after a close.
        FForm->setAttribute(Qt::WA_DeleteOnClose, false);
        FForm->setWindowTitle(MapListQs(AppText("ui.form_ekrany_i_mapy.form.caption", "Ekrany i mapy")));
        FForm->setGeometry(MapListInitialLeft, MapListInitialTop, 560, 390);
        FForm->setMinimumSize(430, 240);
        ApplyRetroPanelStyle(FForm);
        auto* layout = new QVBoxLayout(FForm);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);

        auto* top = new QWidget(FForm);
        top->setFixedHeight(40);
        ApplyRetroPanelStyle(top);
        layout->addWidget(top);
        FOptionsButton = Own(FForm, new QToolButton(top));
        FOptionsButton->setGeometry(8, 5, 32, 28);
        FOptionsButton->setAutoRaise(true);
        FOptionsButton->setFocusPolicy(Qt::NoFocus);
        FOptionsButton->setToolTip(
            MapListQs(AppText("ui.form_ekrany_i_mapy.tspeedbutton_1.hint", "Opcje ekranow i map")));
        SetComponentClassName(FOptionsButton, "TSpeedButton");
        // Both an atlas and an index of 0 or more are needed for the drawn icon; otherwise the
        // button falls back to a text symbol.
        if (FOptions.IconAtlas && FOptions.IconIndex >= 0) {
            PaintIconButton(FOptionsButton, *FOptions.IconAtlas, TIconButtonId::ibCharacterPreviewOptions, true, true,
                            FOptions.IconColor, FOptions.IconColorMode, FOptions.IconIndex);
        } else {
            FOptionsButton->setText(QString::fromUtf8("\u2630"));
            // The text is a symbol and not a message, so the localiser must leave it as it is.
            ExcludeFromLocalization(FOptionsButton);
            FOptionsButton->setToolTip(
                MapListQs(AppText("ui.form_ekrany_i_mapy.tspeedbutton_1.hint", "Opcje ekranow i map")));
        }

        FListView = OwnNamed(FForm, new QTreeWidget(FForm), "MapListView");
        layout->addWidget(FListView, 1);
        // FillMapList gives each row its four strings in this same order.
        SetupReportListView(FListView,
                            {AppText("table.column.name", "Nazwa"), AppText("table.column.type", "Typ"),
                             AppText("table.column.size", "Rozmiar"), AppText("table.column.id", "ID")},
                            {240, 90, 100, 70});

        FStatusBar = OwnNamed(FForm, new QLabel(FForm), "MapListStatusBar");
        FStatusBar->setFixedHeight(22);
        FStatusBar->setContentsMargins(4, 0, 4, 0);
        // The text is made from the selected map at run time, so the localiser must not put a
        // fixed message in its place.
        ExcludeFromLocalization(FStatusBar);
        ApplyRetroControlStyle(FStatusBar);
        layout->addWidget(FStatusBar);

        BuildMenu(AWindow);
        // The handlers capture this and have the form as their context. The form is deleted while
        // TImpl still exists, so they cannot run on a destroyed object.
        GuardedConnect(FListView, &QTreeWidget::itemSelectionChanged, FForm, [this] { ListClick(); });
        GuardedConnect(FOptionsButton, &QToolButton::clicked, FForm, [this] { ShowOptionsMenu(); });
        FForm->installEventFilter(this);
        ApplyAppFontToForm(FForm);
        AttachShortcutCloseController(FForm);
        LocalizeForm(FForm, true);
        // Fills the line for the state without a project, since UpdateProject has not been called
        // yet.
        UpdateStatusText();
        EnableTitleBarButtons(FForm, FOptions.DeveloperMode);
    }

    void BuildMenu(TMapListWindow& AWindow)
    {
        FOptionsMenu = new QMenu(FForm);
        FOptionsMenu->setObjectName(QStringLiteral("MapListOptionsMenu"));
        struct TItem {
            std::string_view Caption; // a message default; empty for a separator
            void (TMapListWindow::*Command)();
        };
        // The position of an entry is its index in FMenuActions and in the state from
        // MapListMenuState, so a command moved or added here has to move there too. The separator
        // takes index 6, which makes the split command number 7.
        const TItem items[MapListMenuItemCount] = {
            {AppMessageDefault("Nowy ekran lub mapa"), &TMapListWindow::NewMapClick},
            {AppMessageDefault("Duplikuj"), &TMapListWindow::DuplicateMapClick},
            {AppMessageDefault("Zmien nazwe"), &TMapListWindow::RenameMapClick},
            {AppMessageDefault("Zmien rozmiar"), &TMapListWindow::ResizeMapClick},
            {AppMessageDefault("Przelacz Ekran Atari/Mapa"), &TMapListWindow::ToggleKindClick},
            {AppMessageDefault("Usun"), &TMapListWindow::DeleteMapClick},
            {{}, nullptr},
            {AppMessageDefault("Podziel mape na ekrany..."), &TMapListWindow::ConvertMapClick},
            {AppMessageDefault("Wczytaj ekran/mape..."), &TMapListWindow::LoadMapClick},
            {AppMessageDefault("Zapisz ekran/mape..."), &TMapListWindow::SaveMapClick},
        };
        for (std::size_t i = 0; i < std::size(items); ++i) {
            // A separator has a null Command, so it has to leave the loop before anything is
            // connected.
            if (items[i].Caption.empty()) {
                FMenuActions[i] = FOptionsMenu->addSeparator();
                continue;
            }
            QAction* action = FOptionsMenu->addAction(MapListQs(AppMessageText(items[i].Caption)));
            const auto command = items[i].Command;
            // The command is copied, but the window is held by reference: the TMapListWindow has
            // to stay at its address as long as its menu exists.
            GuardedConnect(action, &QAction::triggered, FForm, [&AWindow, command] { (AWindow.*command)(); });
            FMenuActions[i] = action;
        }
    }

    TCharacterMap* SelectedMap() const
    {
        // Null stands for no project, an empty project or an index out of range. With no maps,
        // index 0 already fails the test because 0 >= 0.
        if (!FProject || FSelectedMapIndex < 0 || FSelectedMapIndex >= FProject->MapCount()) return nullptr;
        return &FProject->GetMap(FSelectedMapIndex);
    }
    void Clamp() { FSelectedMapIndex = ClampMapListSelection(FProject, FSelectedMapIndex); }

    // Rebuilds all rows from the project and then marks the selected one. Nothing is announced
    // from here, so it can run after any change.
    void FillMapList()
    {
        std::vector<QStringList> rows;
        if (FProject) {
            rows.reserve(static_cast<std::size_t>(FProject->MapCount()));
            for (int i = 0; i < FProject->MapCount(); ++i) {
                const TCharacterMap& map = FProject->GetMap(i);
                // A map 40 wide and 24 high with id 7 shows "40x24" and "#7".
                rows.push_back({MapListQs(map.Name()), MapListQs(MapListKindText(map.Kind())),
                                MapListQs(Format("%dx%d", {map.WidthChars(), map.HeightChars()})),
                                MapListQs(Format("#%d", {map.Id()}))});
            }
        }
        SetReportListRows(FListView, rows);
        // Without the block, marking the row would come back through ListClick as if the user had
        // picked it.
        const QSignalBlocker block(FListView);
        if (FSelectedMapIndex >= 0 && FSelectedMapIndex < FListView->topLevelItemCount())
            FListView->setCurrentItem(FListView->topLevelItem(FSelectedMapIndex));
        else
            FListView->setCurrentItem(nullptr);
    }

    void UpdateStatusText() { FStatusBar->setText(MapListQs(MapListStatusText(SelectedMap()))); }

    // The status line is renewed first, so the window already shows the new map when the listener
    // runs.
    void SelectionChanged()
    {
        UpdateStatusText();
        if (FEvents.OnSelectionChanged) FEvents.OnSelectionChanged();
    }
    void BeforeChange()
    {
        if (FEvents.OnBeforeChange) FEvents.OnBeforeChange();
    }
    // Ends each change to the project made by the commands. The index is clamped before the list
    // is filled because the list marks its row by that index, and the listener comes last so that
    // it meets a window already up to date. A change of selection is not announced here.
    void Changed()
    {
        Clamp();
        FillMapList();
        UpdateStatusText();
        if (FEvents.OnChanged) FEvents.OnChanged();
    }
    // Relies on new maps being added at the end of the project. It needs a project, and Changed
    // has to follow to bring the list in line with the index.
    void SelectLast() { FSelectedMapIndex = FProject->MapCount() - 1; }
    // The project file as a step on the maps meets it.
    TProjectFileTotals StepStart() const { return TileStepStart(FEvents.MeasureProject, *FProject, -1); }

    void ListClick()
    {
        const int index = ListViewSelectedIndex(FListView);
        // A negative index means no row is selected, and the last map then stays chosen. A click
        // on the map already selected is not announced again.
        if (index < 0 || index == FSelectedMapIndex) return;
        FSelectedMapIndex = index;
        Clamp();
        SelectionChanged();
    }

    TMapListMenuState MenuState() const
    {
        // Whether a convert handler is set goes into the state, because ConvertMapClick does
        // nothing without one.
        return MapListMenuState(FProject, FSelectedMapIndex, static_cast<bool>(FEvents.OnConvertMap));
    }

    void ShowOptionsMenu()
    {
        // Computed anew at each opening, so changes to the project or the selection need not touch
        // the menu.
        const TMapListMenuState state = MenuState();
        for (std::size_t i = 0; i < FMenuActions.size(); ++i) FMenuActions[i]->setEnabled(state[i]);
        FOptionsMenu->exec(FOptionsButton->mapToGlobal(QPoint(0, FOptionsButton->height())));
    }

protected:
    // The whole body is a try block, so an exception from the OnClose listener is reported here
    // and does not travel into Qt's event dispatch.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    try {
        if (AWatched == FForm && AEvent->type() == QEvent::Close) {
            // Closing only hides the window.
            AEvent->ignore();
            FForm->hide();
            if (FEvents.OnClose) FEvents.OnClose();
            return true;
        }
        return false;
    } catch (const std::exception& error) {
        ReportHandlerError(AWatched, error);
        return false;
    }
};

// The destructor does not run for an object whose constructor throws, so a half-built form is
// deleted here. If it failed before the form was made, the pointer is still null and deleting it
// does nothing.
TMapListWindow::TMapListWindow(QWidget* AOwner, const TMapListWindowEvents& AEvents,
                               const TMapListWindowOptions& AOptions)
    : FImpl(std::make_unique<TImpl>(AEvents, AOptions))
{
    try {
        FImpl->Build(AOwner, *this);
    } catch (...) {
        delete FImpl->FForm;
        throw;
    }
    FForm = FImpl->FForm;
}

TMapListWindow::~TMapListWindow()
{
    // The filter goes first: a close event raised while the form is being destroyed would
    // otherwise reach it and call OnClose. FImpl is a member and outlives the form, which the
    // handlers connected in Build depend on.
    if (FForm) FForm->removeEventFilter(FImpl.get());
    delete FForm.data();
}

// Takes the new project, or null for none, and keeps the selected index as far as it still fits.
// Neither listener is called, so the caller has to deal with a selected map that is now a
// different one.
void TMapListWindow::UpdateProject(TTileProject* AProject)
{
    FImpl->FProject = AProject;
    FImpl->Clamp();
    FImpl->FillMapList();
    FImpl->UpdateStatusText();
}

void TMapListWindow::SelectMap(int AMapIndex)
{
    const int old = FImpl->FSelectedMapIndex;
    FImpl->FSelectedMapIndex = AMapIndex;
    FImpl->Clamp();
    FImpl->FillMapList();
    FImpl->UpdateStatusText();
    // Compared after clamping, so a request that ends on the index already selected stays silent.
    if (FImpl->FSelectedMapIndex != old) FImpl->SelectionChanged();
}

TCharacterMap* TMapListWindow::SelectedMap() const { return FImpl->SelectedMap(); }
int TMapListWindow::SelectedMapIndex() const { return FImpl->FSelectedMapIndex; }
TMapListMenuState TMapListWindow::MenuState() const { return FImpl->MenuState(); }
void TMapListWindow::ShowOptionsMenu() { FImpl->ShowOptionsMenu(); }

// Adds a map in the order the growing commands share: test whether the step can fit at all, ask,
// test the answer, and only then change the project. The lambda has to do the same as the AddMap
// call further down, or the test would judge another step than the one made.
void TMapListWindow::NewMapClick()
{
    TImpl& w = *FImpl;
    if (!w.FProject) return;
    const TTileStepRoom<TNewMapOptions> room(w.StepStart(), AppMessageText("Nowy ekran lub mapa"),
                                            [](TTileProject& AAside, const TNewMapOptions& AOptions) {
                                                AAside.AddMap(AOptions.Name, AOptions.Kind, AOptions.WidthChars,
                                                              AOptions.HeightChars);
                                            });
    // Nothing typed could help when not even a map of one cell without a name fits.
    if (!MapsCanGrow(room, {{}, 1, 1, TCharacterMapKind::cmkAtariScreen})) return;
    TNewMapOptions defaults;
    // The number is the count of maps plus one, so a project with two maps is offered "Mapa 3".
    defaults.Name = AppTextFmt("default.map_name", "Mapa %d", {w.FProject->MapCount() + 1});
    defaults.Kind = TCharacterMapKind::cmkAtariScreen;
    defaults.WidthChars = DefaultMapWidthChars;
    defaults.HeightChars = DefaultMapHeightChars;
    TNewMapOptions options;
    if (!ShowNewMapDialog(w.FForm, defaults, options, room.Check())) return;
    // Tested before BeforeChange, so a refused map leaves neither a change nor an undo step
    // behind.
    if (!MapsCanGrow(room, options)) return;
    w.BeforeChange();
    w.FProject->AddMap(options.Name, options.Kind, options.WidthChars, options.HeightChars);
    // The index is set before Changed, whose refill then marks the new row. SelectionChanged comes
    // last because Changed does not report the move to the new map.
    w.SelectLast();
    w.Changed();
    w.SelectionChanged();
}

// Copies the selected map under a name the user gives and selects the copy. Without a selected map
// it does nothing, which also covers a window without a project.
void TMapListWindow::DuplicateMapClick()
{
    TImpl& w = *FImpl;
    TCharacterMap* map = w.SelectedMap();
    if (!map) return;
    const TTileStepRoom<std::string> room(w.StepStart(), AppMessageText("Duplikowanie ekranu/mapy"),
                                         [map](TTileProject& AAside, const std::string& AName) {
                                             AAside.DuplicateMap(map, AName);
                                         });
    // Asked before the name with the shortest one (nothing typed could help then), and again with
    // the name typed.
    if (!MapsCanGrow(room, {})) return;
    std::string name;
    if (!QueryMapName(w.FForm, AppMessageText("Duplikuj ekran/mape"),
                      map->Name() + AppText("dialog.name.copy_suffix", " kopia"), name, room.Check()))
        return;
    if (!MapsCanGrow(room, name)) return;
    w.BeforeChange();
    w.FProject->DuplicateMap(map, name);
    w.SelectLast();
    w.Changed();
    w.SelectionChanged();
}

void TMapListWindow::RenameMapClick()
{
    TImpl& w = *FImpl;
    TCharacterMap* map = w.SelectedMap();
    if (!map) return;
    // The second lambda puts a copy of the selected map into the project set aside, and the first
    // renames it there as map 0. The real map is not touched while names are being tried.
    const TTileStepRoom<std::string> room(
        w.StepStart(), AppMessageText("Zmiana nazwy ekranu/mapy"),
        [](TTileProject& AAside, const std::string& AName) { AAside.GetMap(0).SetName(AName); },
        [map](TTileProject& AAside) { AAside.DuplicateMap(map, map->Name()); });
    std::string name;
    if (!QueryMapName(w.FForm, AppMessageText("Zmien nazwe ekranu/mapy"), map->Name(), name, room.Check())) return;
    // A name that counts as unchanged ends the command before BeforeChange, so no undo step is
    // made for it.
    if (SameAsciiText(name, map->Name())) return;
    if (!MapsCanGrow(room, name)) return;
    w.BeforeChange();
    map->SetName(name);
    // The index still stands for the same map, so no change of selection is announced.
    w.Changed();
}

void TMapListWindow::ResizeMapClick()
{
    TImpl& w = *FImpl;
    TCharacterMap* map = w.SelectedMap();
    if (!map) return;
    // The dialog starts from the present size with the content anchored at the top left.
    const TResizeGridOptions current{map->WidthChars(), map->HeightChars(), TTileResizeAnchor::traTopLeft};
    const TCharacterCellRef background = w.FProject->BackgroundCell();
    // As with renaming, the size is tried on a copy that is map 0 of a project set aside. The
    // background cell is captured by value so that the trial uses the same one as the real resize.
    const TTileStepRoom<TResizeGridOptions> room(
        w.StepStart(), AppMessageText("Zmiana rozmiaru ekranu/mapy"),
        [background](TTileProject& AAside, const TResizeGridOptions& AOptions) {
            AAside.GetMap(0).Resize(AOptions.WidthChars, AOptions.HeightChars, AOptions.Anchor, background);
        },
        [map](TTileProject& AAside) { AAside.DuplicateMap(map, map->Name()); });
    TResizeGridOptions options;
    if (!ShowResizeMapDialog(w.FForm, current, options, room.Check())) return;
    // With the size unchanged the command ends here whatever anchor was picked, so the anchor
    // matters only together with a new width or height.
    if (options.WidthChars == current.WidthChars && options.HeightChars == current.HeightChars) return;
    if (!MapsCanGrow(room, options)) return;
    w.BeforeChange();
    map->Resize(options.WidthChars, options.HeightChars, options.Anchor, w.FProject->BackgroundCell());
    w.Changed();
}

// Changes the kind alone and leaves the size as it is, without a question. A map of any kind other
// than cmkAtariScreen becomes cmkAtariScreen.
void TMapListWindow::ToggleKindClick()
{
    TImpl& w = *FImpl;
    TCharacterMap* map = w.SelectedMap();
    if (!map) return;
    w.BeforeChange();
    map->SetKind(map->Kind() == TCharacterMapKind::cmkAtariScreen ? TCharacterMapKind::cmkMap
                                                                  : TCharacterMapKind::cmkAtariScreen);
    w.Changed();
}

void TMapListWindow::DeleteMapClick()
{
    TImpl& w = *FImpl;
    TCharacterMap* map = w.SelectedMap();
    if (!map) return;
    const TAppMessageBox question{AppMessageTextFmt("Usunac \"%s\"?", {map->Name()}), TMsgDlgType::mtConfirmation,
                                  mbYesNo};
    // Any answer but Yes leaves the project alone, and BeforeChange waits until the answer is
    // known.
    if (ShowAppMessageBox(question) != mrYes) return;
    w.BeforeChange();
    // The map pointer must not be used after this line.
    w.FProject->DeleteMap(w.FSelectedMapIndex);
    w.Changed();
    // Announced even when the index keeps its number: after deleting map 1 of 0 to 3, index 1
    // stands for what was map 2.
    w.SelectionChanged();
}

void TMapListWindow::ConvertMapClick()
{
    TImpl& w = *FImpl;
    TCharacterMap* map = w.SelectedMap();
    // The same conditions have to hold here as for the menu entry, since the method can also be
    // called directly. The handler does the whole conversion: neither BeforeChange nor Changed is
    // called around it.
    if (!map || map->Kind() != TCharacterMapKind::cmkMap || !w.FEvents.OnConvertMap) return;
    w.FEvents.OnConvertMap(*map);
}

void TMapListWindow::LoadMapClick()
{
    TImpl& w = *FImpl;
    if (!w.FProject || !w.FEvents.ChooseLoadFile) return;
    // No value means that no file was chosen, and the command ends without a message.
    const std::optional<std::filesystem::path> file = w.FEvents.ChooseLoadFile();
    if (!file) return;
    try {
        // The file is read into a project of its own, so a file that cannot be read leaves the
        // open project as it was. It has to live until the map is copied, which is why the test
        // and the copy stand in the same block.
        TTileProject loaded;
        const TCharacterMap& map = LoadCharacterMapFile(*file, &loaded);
        // The undo step comes only once the map was read and found to fit.
        const TTileStepRoom<std::string> room(w.StepStart(), AppMessageText("Wczytanie ekranu/mapy"),
                                             [&map](TTileProject& AAside, const std::string& AName) {
                                                 AAside.DuplicateMap(&map, AName);
                                             });
        if (!MapsCanGrow(room, map.Name())) return;
        w.BeforeChange();
        w.FProject->DuplicateMap(&map, map.Name());
    } catch (const std::exception& AError) {
        ShowError(AError);
        // Leaves before the selection moves, so after an error the list still shows the map chosen
        // before.
        return;
    }
    w.SelectLast();
    w.Changed();
    w.SelectionChanged();
}

// Writes the selected map to a chosen file and leaves the project alone, so neither BeforeChange
// nor Changed is needed. The choice of the file is inside the try block as well, so its errors end
// in the same message box.
void TMapListWindow::SaveMapClick()
{
    TImpl& w = *FImpl;
    const TCharacterMap* map = w.SelectedMap();
    if (!map || !w.FEvents.ChooseSaveFile) return;
    try {
        const std::optional<std::filesystem::path> file = w.FEvents.ChooseSaveFile(*map);
        if (file) SaveCharacterMapFile(*file, map);
    } catch (const std::exception& AError) {
        ShowError(AError);
    }
}

void TMapListWindow::ShowNear(QWidget* AOwnerForm)
{
    // Passes on the initial position from Build along with the owner form, so the two constants
    // have to stay shared by both places.
    ShowToolWindowNear(FForm, QPoint(MapListInitialLeft, MapListInitialTop), AOwnerForm, QPoint(120, 120));
}

void TMapListWindow::Hide()
{
    // The form can be missing here, so hiding is skipped and Visible answers false in that case.
    if (FForm) FForm->hide();
}

bool TMapListWindow::Visible() const { return FForm && FForm->isVisible(); }

} // namespace orvik
