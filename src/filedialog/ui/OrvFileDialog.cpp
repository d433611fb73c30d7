/*
 * Runs the window in which the user picks a file to open or a name to save under, with a places
 * tree, a file list or thumbnails, and a preview side. The constructor builds the widgets,
 * restores the saved state and fills the list from FBrowser; Execute shows the window, saves the
 * state and hands back FResult. Navigation, sorting and filter changes go to FBrowser first and
 * then through PopulateFileList, because rows refer to browser entries by index. The preview side
 * reaches back through callbacks, and Accept applies the checks before it closes the window.
 */
#include "filedialog/ui/OrvFileDialog.h"

#include "filedialog/FileActions.h"

#include "filedialog/OrvFileDialogSettings.h"
#include "filedialog/OrvFileNameText.h"
#include "filedialog/OrvDefaultPreviewRegistry.h"
#include "filedialog/OrvFilePreviewRegistry.h"
#include "platform/qt/HandlerGuard.h"
#include "texttool/ui/QtTextFontBackend.h"
#include "filedialog/ui/OrvFileDialogPreviewSide.h"
#include "platform/AppText.h"
#include "platform/Hash.h"
#include "platform/TextFiles.h"
#include "platform/qt/AppEvents.h"
#include "platform/qt/EventFilters.h"
#include "platform/qt/KeyPreview.h"
#include "platform/qt/PopupForm.h"
#include "platform/qt/TextFields.h"
#include "shell/CommandLine.h"
#include "shell/SettingsFile.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/IconButtonPainter.h"
#include "shell/ui/IconPicker.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/TitleBarButtons.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QFileSystemWatcher>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStorageInfo>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace orvik::orv_file_dialog_cpp {
namespace {

// EntryRole and PlaceKindRole have the same number, as do IconRole and PlaceGroupRole. They do not
// collide, because the first of each pair goes on file rows and the Place roles go on items of the
// places tree.
constexpr int EntryRole = Qt::UserRole;
constexpr int IconRole = Qt::UserRole + 1;
constexpr int PlaceKindRole = Qt::UserRole;
constexpr int PlaceGroupRole = Qt::UserRole + 1;
constexpr int PlaceItemRole = Qt::UserRole + 2;
constexpr int PlacePathRole = Qt::UserRole + 3;
// One past the generic icons 0..4. It marks a row that shows its own picture and is not an index
// into FSmallIcons or FLargeIcons.
constexpr int ThumbnailIconIndex = 5;
// The six navigation buttons start at 4 and take 40 pixels each, which ends at 244.
constexpr int PathEditLeft = 244;

QString Q(const std::string& AText) { return QString::fromStdString(AText); }

std::string S(const QString& AText) { return AText.toStdString(); }

// A file name as the list and the name field show it (OrvShownFileName). Not through QString's
// UTF-8 reading, which drops a leading byte-order mark: the shown name must lead back to its file.
QString NameText(const std::string& AName)
{
    const std::u16string units = Utf8ToUtf16(AName);
    return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
}

// One instance shared by every dialog of the process, created on first use. A function left unset
// means the built-in source is used, such as the command line or the mounted volumes.
TOrvFileDialogEnvironment& Environment()
{
    static TOrvFileDialogEnvironment environment;
    return environment;
}

std::vector<TOrvPlaceVolume> MountedVolumes()
{
    std::vector<TOrvPlaceVolume> volumes;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        if (!storage.isValid() || !storage.isReady()) continue;
        const std::string root = S(storage.rootPath());
        // The volumes a user keeps files on, not the system's own mounts.
        const bool userVolume = root == "/" || root.rfind("/media/", 0) == 0 || root.rfind("/mnt/", 0) == 0 ||
                                root.rfind("/run/media/", 0) == 0;
        if (!userVolume) continue;
        const std::string name = S(storage.displayName());
        volumes.push_back({name.empty() ? root : name, root});
    }
    return volumes;
}

// Days since 1899-12-30 in local time; date and time formatted apart, as no time zone is involved.
QString ModifiedText(const QLocale& ALocale, double ADays)
{
    if (!(ADays > 0.0) && ADays == ADays) return {};
    static const QDate epoch(1899, 12, 30);
    // The whole part is the day and the rest the time of day: 1.5 gives 129600000 ms, which is day
    // 1 plus 43200000 ms, or noon on 1899-12-31.
    const auto milliseconds = static_cast<qint64>(ADays * 86400000.0);
    const QDate date = epoch.addDays(milliseconds / 86400000);
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(milliseconds % 86400000));
    return ALocale.toString(date, QLocale::ShortFormat) + u' ' + ALocale.toString(time, QLocale::ShortFormat);
}

// One generic list icon: 0 folder, 1 file, 2 text, 3 Atari data, 4 failed.
QIcon GenericIcon(const QPalette& APalette, int AKind, int AWidth, int AHeight)
{
    QImage image(AWidth, AHeight, QImage::Format_ARGB32);
    image.fill(APalette.color(QPalette::Base));
    QPainter painter(&image);
    painter.setPen(APalette.color(QPalette::Text));
    // A face a shade off the list's background, whatever the style's button colour is.
    painter.setBrush(APalette.color(QPalette::Base).darker(112));
    // b is the margin, c the height of the tab or folded corner, d its width. A 16x16 icon gets 2,
    // 2 and 4, and a body from (2,4) to (13,13), both corners included.
    const int b = std::max(2, std::min(AWidth, AHeight) / 10);
    const int c = std::max(2, AHeight / 7);
    const int d = AWidth > 15 ? AWidth / 4 : 4;
    const QRect body(QPoint(b, b + c), QPoint(AWidth - b - 1, AHeight - b - 1));
    painter.drawRect(body);
    if (AKind == 0) {
        // The folder's tab sits on top of the body, in the strip that b + c left free. The return
        // skips the folded corner and the marks, which belong to files.
        painter.drawRect(QRect(QPoint(body.left(), body.top() - c), QPoint(std::min(body.right(), body.left() + b + d), body.top())));
        return QIcon(QPixmap::fromImage(image));
    }
    painter.drawLine(body.right() - d, body.top(), body.right() - d, body.top() + c);
    painter.drawLine(body.right() - d, body.top() + c, body.right(), body.top() + c);
    const QColor highlight = APalette.color(QPalette::Highlight);
    if (AKind == 2) {
        // At 16x16 this draws two lines, at y 8 and 10. The least step of 2 keeps the lines apart
        // in small icons.
        for (int y = body.top() + c + b; y < body.bottom() - b; y += std::max(2, AHeight / 9))
            painter.drawLine(body.left() + b, y, body.right() - b, y);
    } else if (AKind == 3) {
        const int w = std::max(3, AWidth / 6), h = std::max(3, AHeight / 6);
        const QPoint centre = body.center();
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col)
                painter.fillRect(centre.x() - w + col * w, centre.y() - h + row * h + c / 2, w - 1, h - 1, highlight);
    } else if (AKind == 4) {
        painter.setPen(QPen(highlight, std::max(1, AWidth / 24)));
        painter.drawLine(body.topLeft() + QPoint(b, c), body.bottomRight() - QPoint(b, b));
        painter.drawLine(QPoint(body.right() - b, body.top() + c), QPoint(body.left() + b, body.bottom() - b));
    }
    return QIcon(QPixmap::fromImage(image));
}

std::string TrimmedText(const QLineEdit* AEdit) { return std::string(TrimBlanks(S(AEdit->text()))); }

// Walks up through the parents because the focus can sit in a part of a combo box instead of the
// box itself. KeyDown asks this before it takes Backspace for navigation.
bool IsTextControl(const QWidget* AWidget)
{
    for (const QWidget* w = AWidget; w != nullptr; w = w->parentWidget())
        if (qobject_cast<const QLineEdit*>(w) != nullptr || qobject_cast<const QComboBox*>(w) != nullptr) return true;
    return false;
}

// The platform's input query, run like every other modal window.
bool InputQuery(QWidget* AOwner, const std::string& ATitle, const std::string& APrompt, std::string& AValue)
{
    // AValue serves as the text shown first and is overwritten only when the user confirms, so a
    // cancelled query leaves it as it was.
    QInputDialog dialog(AOwner);
    dialog.setObjectName(QStringLiteral("OrvFileDialogInputQuery"));
    dialog.setWindowTitle(Q(ATitle));
    dialog.setLabelText(Q(APrompt));
    dialog.setTextValue(Q(AValue));
    ExcludeFromLocalization(&dialog);
    if (ExecModal(dialog) != mrOk) return false;
    AValue = S(dialog.textValue());
    return true;
}

} // namespace
} // namespace orvik::orv_file_dialog_cpp

namespace orvik {

using namespace orv_file_dialog_cpp;

void SetOrvFileDialogEnvironment(TOrvFileDialogEnvironment AEnvironment) { Environment() = std::move(AEnvironment); }

// Builds the complete window but does not show it. Execute shows it and stores the layout
// afterwards; TakeWindow hands it over to the caller.
TOrvFileDialogController::TOrvFileDialogController(QWidget* AOwner, const TOrvFileDialogRequest& ARequest)
    : FRequest(ARequest)
{
    FBrowser = std::make_unique<TOrvFileBrowser>(FRequest.InitialDirectory);
    std::vector<std::string> arguments;
    if (Environment().Arguments)
        arguments = Environment().Arguments();
    else
        for (const QString& argument : QCoreApplication::arguments()) arguments.push_back(S(argument));
    FDeveloperMode = HasDeveloperModeSwitch(arguments);

    FForm = new QDialog(AOwner);
    // The destructor does not run when a constructor throws, so the parts built so far are removed
    // here, in the same order as there: the preview side before the form.
    try {
        BuildWindow();
    } catch (...) {
        delete FPreviewSide.data();
        delete FForm.data();
        throw;
    }
}

TOrvFileDialogController::~TOrvFileDialogController()
{
    // The workers end before the window they report to.
    delete FPreviewSide.data();
    // After TakeWindow the form is the parent and is already deleting the controller, so deleting
    // it from here would destroy it twice.
    if (FFormOwnsController) return;
    // Detached first, so that events sent while the form is torn down no longer reach a controller
    // that is half destroyed.
    RemoveEventFilterFromTree(FForm, this);
    delete FForm.data();
}

// The order matters. The lists must exist before their icons, and all panels before the saved
// state is applied to them. The handlers of the name field and the type list are attached after
// their first values are set, and the form's event filter comes near the end, when everything a
// resize touches exists.
void TOrvFileDialogController::BuildWindow()
{
    QDialog* form = FForm;
    form->setObjectName(QStringLiteral("OrvFileDialogForm"));
    // Every text comes from its own key below.
    ExcludeFromLocalization(form);
    form->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    form->setSizeGripEnabled(true);
    form->resize(900, 560);
    form->setMinimumSize(640, 420);
    ApplyRetroPanelStyle(form);
    LoadIconPictures();

    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* navigation = new QWidget(form);
    navigation->setObjectName(QStringLiteral("OrvFileDialogNavigationPanel"));
    navigation->setFixedHeight(42);
    column->addWidget(navigation);
    BuildNavigationPanel(navigation);

    auto* content = new QWidget(form);
    content->setObjectName(QStringLiteral("OrvFileDialogContentPanel"));
    column->addWidget(content, 1);
    auto* contentLayout = new QHBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    FSplitter = new QSplitter(Qt::Horizontal, content);
    FSplitter->setChildrenCollapsible(false);
    FSplitter->setHandleWidth(5);
    contentLayout->addWidget(FSplitter);

    FPlacesPanel = new QWidget(FSplitter);
    FPlacesPanel->setObjectName(QStringLiteral("OrvFileDialogPlacesPanel"));
    FPlacesPanel->setMinimumWidth(120);
    BuildPlacesPanel(FPlacesPanel);
    FSplitter->addWidget(FPlacesPanel);
    FListHost = new QWidget(FSplitter);
    FListHost->setObjectName(QStringLiteral("OrvFileDialogListHost"));
    FSplitter->addWidget(FListHost);
    BuildFileList(FListHost);
    InitFileIcons();

    auto* command = new QWidget(form);
    command->setObjectName(QStringLiteral("OrvFileDialogCommandPanel"));
    command->setFixedHeight(86);
    column->addWidget(command);
    BuildCommandPanel(command);

    // The name field gets the suggested name before its change handler is attached.
    FFileNameEdit->setText(NameText(fs::path(FRequest.SuggestedFileName).filename().string()));
    GuardedConnect(FFileNameEdit, &QLineEdit::textChanged, this, [this] { FileNameChanged(); });

    form->setWindowTitle(Q(OrvFileDialogTitle(FRequest)));
    {
        const QSignalBlocker blocker(FFileTypeCombo);
        for (const TOrvFileFilter& filter : FRequest.Filters) FFileTypeCombo->addItem(Q(OrvFilterLine(filter)));
        const int index = OrvFilterIndexOf(FRequest.Filters, FRequest.DefaultFilterId);
        // OrvFilterIndexOf counts from one, the combo box from zero. An index of 0 or less selects
        // the first filter.
        FFileTypeCombo->setCurrentIndex(index > 0 ? index - 1 : 0);
    }
    GuardedConnect(FFileTypeCombo, &QComboBox::currentIndexChanged, this, [this] { FilterChanged(); });

    const std::string name = S(FFileNameEdit->text());
    FLastSaveExtension = FilterDefaultExtension(SelectedFilterId());
    // The extension counts as automatic when there is none yet or when the name ends in the
    // filter's default. FilterChanged passes this on when the type changes, to settle whether the
    // extension may be exchanged.
    FExtensionIsAutomatic = !OrvFileNameHasExtension(name) ||
                            (!FLastSaveExtension.empty() && EndsWithFileNameText(name, FLastSaveExtension));
    if (FRequest.Mode == TOrvFileDialogMode::ofdmSave && !OrvFileNameHasExtension(name))
        SetFileName(ApplyDefaultOrvExtension(name, FLastSaveExtension), true);

    BuildPreviewSide();
    // The title strip first: the saved size is the window's own, the strip goes on top of it.
    EnableTitleBarButtons(form, FDeveloperMode);
    LoadDialogState();
    BuildPlacesTree();
    // LoadDialogState has set FView but not the widgets. SetView notices the difference by the
    // thumbnail list still being hidden, so thumbnails are switched on here although the number
    // does not change.
    SetView(FView);
    FBrowser->SetFilters(FRequest.Filters, FFileTypeCombo->currentIndex() + 1);
    FDiskWatcher = new QFileSystemWatcher(this);
    FDiskChangeTimer = new QTimer(this);
    FDiskChangeTimer->setSingleShot(true);
    // Each change on disk restarts the timer, so a burst of writes ends in one refresh, 250 ms
    // after the last of them.
    FDiskChangeTimer->setInterval(250);
    const auto changed = [this] { FDiskChangeTimer->start(); };
    GuardedConnect(FDiskWatcher, &QFileSystemWatcher::directoryChanged, this, changed);
    GuardedConnect(FDiskWatcher, &QFileSystemWatcher::fileChanged, this, changed);
    GuardedConnect(FDiskChangeTimer, &QTimer::timeout, this, [this] { ListedFilesChanged(); });
    // Needed in list view as well, where SetView found nothing to change and returned before
    // filling anything. It also comes after SetFilters, so the rows reflect the chosen filter.
    PopulateFileList({}, {});
    UpdateNavigationState();
    FPreviewSide->UpdateRawOptions();
    FPreviewSide->UpdatePendingVariants();
    FPreviewSide->UpdateSavePreviewModes();
    ApplyResponsiveLayout();
    FPreviewSide->RefreshPreview();
    UpdateAcceptButton();
    ApplyAppFontToForm(form);
    // Watched from here on: resizes made during building do not pass through the filter, and
    // ApplyResponsiveLayout was called above instead.
    FWatchedForm = form;
    form->installEventFilter(this);
    TKeyPreview::Of(*form).OnKeyDown = [this](const TKeyInput& AKey) { return KeyDown(AKey); };
    FFileNameEdit->setFocus();
}

void TOrvFileDialogController::LoadIconPictures()
{
    LoadRetroIconSheet(FIconAtlas);
    for (int i = 0; i < IconButtonCount; ++i) FIconIndices[static_cast<std::size_t>(i)] = DefaultIconIndex(static_cast<TIconButtonId>(i));
    TIconCustomPositionMap hasPos{};
    TIconPositionMap left{}, top{};
    TIconGroupMap groups{};
    // The default pictures are in place before this call, which puts the stored choices over them.
    // The positions and groups it also takes are not used afterwards; RestoreIconPosition reads
    // the ones for this window.
    LoadIconLayout(IconLayoutFilePath(), FIconIndices, hasPos, left, top, groups);
    TakeIconChanges(FIconIndices, false);
    const TOrvDialogIni ini(SettingsFilePath());
    const std::int32_t mode = ini.ReadInteger("Settings", "icon_color_mode", 0);
    // A mode outside 0..2 falls back to the original colours, as the cast would otherwise make an
    // enum value without meaning.
    FIconColorMode = mode >= 0 && mode <= 2 ? static_cast<TIconColorMode>(mode) : TIconColorMode::icmOriginal;
    std::int32_t color = 0;
    if (TryStrToInt(ini.ReadString("Settings", "icon_color", "16777215"), color)) FIconColor = static_cast<TColor>(color);
}

void TOrvFileDialogController::PaintIcon(QAbstractButton* AButton, std::int32_t AIconId)
{
    if (AIconId < 0 || AIconId >= IconButtonCount) return;
    PaintIconButton(AButton, FIconAtlas, static_cast<TIconButtonId>(AIconId), false, true, FIconColor, FIconColorMode,
                    FIconIndices[static_cast<std::size_t>(AIconId)]);
}

void TOrvFileDialogController::InitFileIcons()
{
    FSmallIcons.clear();
    FLargeIcons.clear();
    // The position in both lists is the icon kind, so the loop must run in the order of
    // GenericIcon's numbers. Large icons have the 4:3 shape of the thumbnails, 96 giving 96x72.
    // Rows keep the icons they were given, so after a new size the thumbnail list has to be filled
    // again.
    for (int kind = 0; kind <= 4; ++kind) {
        FSmallIcons.push_back(GenericIcon(FListView->palette(), kind, 16, 16));
        FLargeIcons.push_back(GenericIcon(FThumbnailList->palette(), kind, FThumbnailSize, FThumbnailSize * 3 / 4));
    }
}

void TOrvFileDialogController::BuildNavigationPanel(QWidget* APanel)
{
    struct TButtonSpec {
        QToolButton** Field;
        const char* Name;
        TIconButtonId Icon;
        const char* HintKey;
        const char* Hint;
    };
    const TButtonSpec specs[] = {
        {&FBackButton, "OrvFileDialogBackButton", TIconButtonId::ibFileDialogBack, "file_dialog.back.hint", "Wstecz"},
        {&FForwardButton, "OrvFileDialogForwardButton", TIconButtonId::ibFileDialogForward, "file_dialog.forward.hint", "Dalej"},
        {&FUpButton, "OrvFileDialogUpButton", TIconButtonId::ibFileDialogUp, "file_dialog.up.hint", "Poziom wyzej"},
        {&FRefreshButton, "OrvFileDialogRefreshButton", TIconButtonId::ibFileDialogRefresh, "file_dialog.refresh.hint", "Odswiez"},
        {&FNewFolderButton, "OrvFileDialogNewFolderButton", TIconButtonId::ibFileDialogNewFolder,
         "file_dialog.new_folder.hint", "Utworz nowy katalog"},
        {&FViewButton, "OrvFileDialogViewButton", TIconButtonId::ibFileDialogView, "file_dialog.view.hint", "Widok"},
    };
    int left = 4;
    for (const TButtonSpec& spec : specs) {
        auto* button = new QToolButton(APanel);
        button->setObjectName(QString::fromLatin1(spec.Name));
        button->setGeometry(left, 1, 40, 40);
        button->setAutoRaise(true);
        // Without focus a click on a button leaves the keyboard in the list or the name field.
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(Q(AppText(spec.HintKey, spec.Hint)));
        // The id ties the button to its picture. The click check, the stored position and the
        // event filter all read it, and the filter treats a button without it as an ordinary one.
        button->setProperty("orvikIconId", static_cast<int>(spec.Icon));
        PaintIcon(button, static_cast<std::int32_t>(spec.Icon));
        button->installEventFilter(this);
        *spec.Field = button;
        left += 40;
    }
    // Each click first goes through ConsumeIconClick, which takes it when a developer is choosing
    // a new picture. HistoryStep reads -1 as back, 1 as forward and 0 as up.
    GuardedConnect(FBackButton, &QToolButton::clicked, this, [this] { if (!ConsumeIconClick(FBackButton)) HistoryStep(-1); });
    GuardedConnect(FForwardButton, &QToolButton::clicked, this, [this] { if (!ConsumeIconClick(FForwardButton)) HistoryStep(1); });
    GuardedConnect(FUpButton, &QToolButton::clicked, this, [this] { if (!ConsumeIconClick(FUpButton)) HistoryStep(0); });
    GuardedConnect(FRefreshButton, &QToolButton::clicked, this, [this] { if (!ConsumeIconClick(FRefreshButton)) RefreshClick(); });
    GuardedConnect(FNewFolderButton, &QToolButton::clicked, this,
            [this] { if (!ConsumeIconClick(FNewFolderButton)) NewFolderClick(); });
    GuardedConnect(FViewButton, &QToolButton::clicked, this, [this] { if (!ConsumeIconClick(FViewButton)) ViewButtonClick(); });

    // A path is kept as typed or pasted, however long: cut short, it would name another file.
    FPathEdit = NewTextField(APanel);
    FPathEdit->setObjectName(QStringLiteral("OrvFileDialogPathEdit"));
    FPathEdit->setGeometry(PathEditLeft, 9, 600, 24);
    ApplyRetroControlStyle(FPathEdit);

    FViewCombo = new QComboBox(APanel);
    FViewCombo->setObjectName(QStringLiteral("OrvFileDialogViewCombo"));
    FViewCombo->addItem(Q(AppText("file_dialog.view.list", "Lista")));
    FViewCombo->addItem(Q(AppText("file_dialog.view.thumbnails", "Miniatury")));
    // Stays hidden and mirrors the view number. A change of its index goes to SetView, which
    // blocks its signals when it writes the index back.
    FViewCombo->setVisible(false);
    GuardedConnect(FViewCombo, &QComboBox::currentIndexChanged, this, [this](int AIndex) { SetView(AIndex); });
}

void TOrvFileDialogController::BuildCommandPanel(QWidget* APanel)
{
    auto* grid = new QGridLayout(APanel);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(8);
    auto* nameLabel = new QLabel(Q(AppText("file_dialog.file_name", "Nazwa pliku")), APanel);
    nameLabel->setObjectName(QStringLiteral("OrvFileDialogFileNameLabel"));
    nameLabel->setFixedWidth(102);
    // The same for a name; the file system tells what it cannot take.
    FFileNameEdit = NewTextField(APanel);
    FFileNameEdit->setObjectName(QStringLiteral("OrvFileDialogFileNameEdit"));
    auto* typeLabel = new QLabel(Q(AppText("file_dialog.file_type", "Typ pliku")), APanel);
    typeLabel->setObjectName(QStringLiteral("OrvFileDialogFileTypeLabel"));
    FFileTypeCombo = new QComboBox(APanel);
    FFileTypeCombo->setObjectName(QStringLiteral("OrvFileDialogFileTypeCombo"));
    FFileTypeCombo->setEditable(false);
    const bool save = FRequest.Mode == TOrvFileDialogMode::ofdmSave;
    FAcceptButton = new QPushButton(Q(save ? AppText("file_dialog.save", "Zapisz") : AppText("file_dialog.open", "Otworz")), APanel);
    FAcceptButton->setObjectName(QStringLiteral("OrvFileDialogAcceptButton"));
    FAcceptButton->setDefault(true);
    FAcceptButton->setMinimumWidth(100);
    FCancelButton = new QPushButton(Q(AppText("file_dialog.cancel", "Anuluj")), APanel);
    FCancelButton->setObjectName(QStringLiteral("OrvFileDialogCancelButton"));
    // Keeps Enter from pressing Cancel when that button has the focus.
    FCancelButton->setAutoDefault(false);
    FCancelButton->setMinimumWidth(100);
    for (QWidget* control : std::initializer_list<QWidget*>{nameLabel, FFileNameEdit, typeLabel, FFileTypeCombo,
                                                            FAcceptButton, FCancelButton})
        ApplyRetroControlStyle(control);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(FFileNameEdit, 0, 1);
    grid->addWidget(FAcceptButton, 0, 2);
    grid->addWidget(typeLabel, 1, 0);
    grid->addWidget(FFileTypeCombo, 1, 1);
    grid->addWidget(FCancelButton, 1, 2);
    GuardedConnect(FAcceptButton, &QPushButton::clicked, this, [this] { Accept(); });
    GuardedConnect(FCancelButton, &QPushButton::clicked, this, [this] {
        FResult.Accepted = false;
        SetFormModalResult(*FForm, mrCancel);
    });
}

void TOrvFileDialogController::BuildPlacesPanel(QWidget* APanel)
{
    auto* layout = new QVBoxLayout(APanel);
    layout->setContentsMargins(8, 8, 5, 8);
    layout->setSpacing(0);
    auto* label = new QLabel(Q(AppText("file_dialog.places", "Miejsca")), APanel);
    label->setObjectName(QStringLiteral("OrvFileDialogPlacesLabel"));
    label->setFixedHeight(24);
    ApplyRetroControlStyle(label);
    layout->addWidget(label);
    FPlacesTree = new TOutlineTreeWidget(APanel);
    FPlacesTree->setObjectName(QStringLiteral("OrvFileDialogPlacesTree"));
    FPlacesTree->setHeaderHidden(true);
    FPlacesTree->setIndentation(10);
    FPlacesTree->setSelectionMode(QAbstractItemView::SingleSelection);
    FPlacesTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FPlacesTree->setContextMenuPolicy(Qt::CustomContextMenu);
    ApplyRetroControlStyle(FPlacesTree);
    layout->addWidget(FPlacesTree, 1);
    GuardedConnect(FPlacesTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* AItem) {
        // An item without a path, such as a mere heading, goes nowhere when clicked. The path is
        // read back from the bytes BuildPlacesTree stored.
        const std::string path = AItem->data(0, PlacePathRole).toByteArray().toStdString();
        if (!path.empty()) NavigateTo(path);
    });

    FPlacesMenu = new QMenu(APanel);
    FPlacesMenu->setObjectName(QStringLiteral("OrvFileDialogPlacesMenu"));
    FPlacesNewGroupAction = FPlacesMenu->addAction(Q(AppText("file_dialog.place.new_group", "Nowa grupa...")));
    FPlacesNewGroupAction->setObjectName(QStringLiteral("OrvFileDialogPlacesNewGroupItem"));
    FPlacesAddCurrentMenu = FPlacesMenu->addMenu(Q(AppText("file_dialog.place.add_current", "Dodaj biezacy katalog do")));
    FPlacesAddCurrentMenu->setObjectName(QStringLiteral("OrvFileDialogPlacesAddCurrentMenu"));
    FPlacesMenu->addSeparator();
    FPlacesDeleteAction = FPlacesMenu->addAction(Q(AppText("file_dialog.place.remove", "Usun")));
    FPlacesDeleteAction->setObjectName(QStringLiteral("OrvFileDialogPlacesDeleteItem"));
    // Filled anew at each opening, because the groups come from the settings and the remove entry
    // depends on the current item.
    GuardedConnect(FPlacesMenu, &QMenu::aboutToShow, this, [this] { PlacesMenuPopup(); });
    GuardedConnect(FPlacesNewGroupAction, &QAction::triggered, this, [this] { NewPlaceGroupClick(); });
    GuardedConnect(FPlacesDeleteAction, &QAction::triggered, this, [this] { RemovePlaceClick(); });
    // A right click makes the item under the pointer current first, since the remove action works
    // on the current item. A click beside the tree, on the panel, leaves the current item as it
    // is.
    const auto popup = [this](QWidget* ASource, const QPoint& APosition) {
        if (ASource == FPlacesTree->viewport() || ASource == FPlacesTree)
            if (QTreeWidgetItem* item = FPlacesTree->itemAt(APosition)) FPlacesTree->setCurrentItem(item);
        FPlacesMenu->popup(ASource->mapToGlobal(APosition));
    };
    // The tree reports the position in viewport coordinates, so the viewport is the widget to map
    // from.
    GuardedConnect(FPlacesTree, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& APosition) { popup(FPlacesTree->viewport(), APosition); });
    APanel->setContextMenuPolicy(Qt::CustomContextMenu);
    GuardedConnect(APanel, &QWidget::customContextMenuRequested, this,
                   [APanel, popup](const QPoint& APosition) { popup(APanel, APosition); });
}

void TOrvFileDialogController::BuildFileList(QWidget* AHost)
{
    auto* layout = new QVBoxLayout(AHost);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FListView = new TOrvFileListView(AHost);
    FListView->setObjectName(QStringLiteral("OrvFileDialogFileList"));
    // Lets Qt measure one row for all, which matters in large folders. It requires that no row be
    // taller than another.
    FListView->setUniformRowHeights(true);
    FListView->setIconSize(QSize(16, 16));
    layout->addWidget(FListView);
    SetupReportListView(FListView,
                        {AppText("file_dialog.column.name", "Nazwa"), AppText("file_dialog.column.type", "Typ"),
                         AppText("file_dialog.column.size", "Rozmiar"), AppText("file_dialog.column.modified", "Zmodyfikowano")},
                        {260, 110, 90, 145});
    FListView->header()->setSectionsClickable(true);
    GuardedConnect(FListView->header(), &QHeaderView::sectionClicked, this, [this](int AColumn) { ColumnClicked(AColumn); });
    // Under the retro look the columns are a painted strip: a click there sorts alike.
    TGemListHeaderPainter* painter = nullptr;
    // The painted header is looked for among the widgets beside the list. If there is none, the
    // clicks of the normal header above are all that sorts.
    for (QObject* child : FListView->parentWidget()->children())
        if (painter == nullptr) painter = dynamic_cast<TGemListHeaderPainter*>(child);
    if (painter != nullptr)
        if (TRetroPaintBox* strip = painter->PaintBox())
            strip->OnMouseDown = [this](TRetroPaintBox*, QMouseEvent* AEvent) {
                // Adding the scroll offset turns the position on the strip into one along the
                // whole header, from which the widths are taken off in turn. With widths 260 and
                // 110, a click at 300 leaves 40 after the first column and falls below zero in the
                // second, so column 1 is sorted.
                int x = AEvent->position().toPoint().x() + FListView->header()->offset();
                for (int column = 0; column < FListView->columnCount(); ++column) {
                    x -= FListView->columnWidth(column);
                    if (x < 0) return ColumnClicked(column);
                }
            };
    // FFillingList is set while PopulateFileList rebuilds the rows; those selection changes are
    // not the user's and must not rewrite the name field.
    GuardedConnect(FListView, &QTreeWidget::itemSelectionChanged, this, [this] { if (!FFillingList) SelectionChanged(); });
    GuardedConnect(FListView, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* AItem) { ItemDoubleClicked(AItem->data(0, EntryRole).toInt()); });
    FWatchedListViewport = FListView->viewport();
    FListView->viewport()->installEventFilter(this);

    FThumbnailList = new QListWidget(AHost);
    FThumbnailList->setObjectName(QStringLiteral("OrvFileDialogThumbnailList"));
    FThumbnailList->setViewMode(QListView::IconMode);
    FThumbnailList->setResizeMode(QListView::Adjust);
    FThumbnailList->setMovement(QListView::Static);
    FThumbnailList->setWordWrap(true);
    FThumbnailList->setSelectionMode(QAbstractItemView::SingleSelection);
    FThumbnailList->setSpacing(4);
    ApplyRetroControlStyle(FThumbnailList);
    FThumbnailList->setVisible(false);
    layout->addWidget(FThumbnailList);
    GuardedConnect(FThumbnailList, &QListWidget::itemSelectionChanged, this, [this] { if (!FFillingList) SelectionChanged(); });
    GuardedConnect(FThumbnailList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* AItem) { ItemDoubleClicked(AItem->data(EntryRole).toInt()); });
    FWatchedThumbnailViewport = FThumbnailList->viewport();
    FThumbnailList->viewport()->installEventFilter(this);
}

void TOrvFileDialogController::BuildPreviewSide()
{
    // The preview side asks for the list, filter and selection through these callbacks. They
    // capture this, so the preview side must be gone before the controller, as the destructor sees
    // to.
    TOrvFileDialogPreviewPort port;
    port.CurrentFormat = [this] { return CurrentFormat(); };
    port.SelectedFilterId = [this] { return SelectedFilterId(); };
    port.SelectedEntry = [this] { return SelectedEntry(); };
    port.TypedPath = [this] { return TypedPath(); };
    port.PreviewPanelVisible = [this] { return PreviewPanelVisible(); };
    port.ListShowsIcons = [this] { return FView == 1; };
    port.VisibleThumbnailCandidates = [this] { return VisibleThumbnailCandidates(); };
    port.SetItemThumbnail = [this](const std::string& APath, const QImage& AImage) { SetItemThumbnail(APath, AImage); };
    port.ResetItemIcons = [this] { ResetItemIcons(); };
    port.PaintIcon = [this](QAbstractButton* AButton, std::int32_t AIconId) { PaintIcon(AButton, AIconId); };
    port.IconClickTaken = [this](QAbstractButton* AButton, std::int32_t AIconId) {
        return PickIconPicture(AButton, AIconId);
    };
    // Text profiles draw their font samples through Qt; the backend keeps no state, so the preview
    // threads may share it.
    FPreviewSide = new TOrvFileDialogPreviewSide(FForm, FRequest, std::move(port),
                                                 CreateDefaultPreviewRegistry(std::make_shared<TQtTextFontBackend>()));
    FPreviewPanel = FPreviewSide->PreviewPanel();
    for (QToolButton* button : FPreviewSide->PageButtons()) button->installEventFilter(this);
    FPreviewPanel->setMinimumWidth(180);
    FSplitter->addWidget(FPreviewPanel);
    FSplitter->setStretchFactor(0, 0);
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setStretchFactor(2, 0);
    GuardedConnect(FSplitter, &QSplitter::splitterMoved, this, [this] {
        // Sizes come in the order places, list, preview. A hidden panel is left out, so its last
        // width is there when it returns.
        const QList<int> sizes = FSplitter->sizes();
        if (!FPlacesPanel->isHidden()) FPlacesWidth = sizes[0];
        if (!FPreviewPanel->isHidden()) FPreviewWidth = sizes[2];
    });
    // A splitter's handle(i) lies before widget i, so 1 separates places from list and 2 list from
    // preview.
    FSplitter->handle(1)->setObjectName(QStringLiteral("OrvFileDialogPlacesSplitter"));
    FSplitter->handle(2)->setObjectName(QStringLiteral("OrvFileDialogPreviewSplitter"));
}

// ---- State --------------------------------------------------------------------------------------

void TOrvFileDialogController::LoadDialogState()
{
    const TOrvDialogIni ini(SettingsFilePath());
    // Stands in when no screen is reported. Otherwise the area spans all monitors of the desktop,
    // so a position on a second one is measured against the whole.
    QRect desktop(0, 0, 1920, 1080);
    if (QScreen* screen = QGuiApplication::primaryScreen()) desktop = screen->virtualGeometry();
    const QSize own = WindowOwnSize(*FForm);
    const TOrvFileDialogBounds bounds = ReadOrvFileDialogBounds(
        ini, own.width(), own.height(), {desktop.left(), desktop.top(), desktop.width(), desktop.height()});
    if (bounds.Left && bounds.Top) FForm->move(*bounds.Left, *bounds.Top);
    ResizeWindowOwn(*FForm, QSize(bounds.Width, bounds.Height));

    FPlacesWidth = ReadOrvPlacesWidth(ini, FPlacesWidth);
    // Read after the resize, because the window's new width is one of the inputs.
    FPreviewWidth = ReadOrvPreviewWidth(ini, FPreviewWidth, FForm->width());

    const TOrvFileDialogContextState state = ReadOrvFileDialogContext(ini, FRequest.ContextId, FView);
    FView = state.View;
    FPreviewRequestedVisible = state.PreviewVisible;
    SetThumbnailSize(state.ThumbnailSize);
    std::error_code ec;
    // The last folder is taken only if the request does not insist on its own and the folder still
    // exists. If going there fails, the error text is dropped and building goes on.
    if (!FRequest.InitialDirectoryWins && !state.LastDirectory.empty() && fs::is_directory(state.LastDirectory, ec)) {
        std::string error;
        FBrowser->TryNavigate(state.LastDirectory, error);
    }
    for (QToolButton* button : {FBackButton, FForwardButton, FUpButton, FRefreshButton, FNewFolderButton, FViewButton})
        RestoreIconPosition(button);
    for (QToolButton* button : FPreviewSide->PageButtons()) RestoreIconPosition(button);
}

void TOrvFileDialogController::RestoreIconPosition(QToolButton* AButton)
{
    const TOrvDialogIni ini(SettingsFilePath());
    const std::string key = IconButtonKey(static_cast<TIconButtonId>(AButton->property("orvikIconId").toInt()));
    const QWidget* parent = AButton->parentWidget();
    if (HasOrvDialogIconPosition(ini, key)) AButton->setProperty(UserPlacedButtonProperty, true);
    // The current position is the default for a button without a stored one. The panel may not
    // have its final width while the window is built, so the wider of panel and form is the limit.
    AButton->move(ReadOrvDialogIconCoordinate(ini, key, false, AButton->x(), std::max(parent->width(), FForm->width()), AButton->width()),
                  ReadOrvDialogIconCoordinate(ini, key, true, AButton->y(), parent->height(), AButton->height()));
}

void TOrvFileDialogController::SaveDialogState()
{
    // A window that is gone or was not built to the end has nothing to store.
    if (!FForm || !FViewCombo || !FPathEdit || !FPlacesPanel || !FPreviewPanel) return;
    TOrvDialogIni ini(SettingsFilePath());
    // The bounds of a maximised or minimised window are not stored, so the last normal ones
    // survive.
    if (!FForm->isMaximized() && !FForm->isMinimized()) {
        ini.WriteInteger("OrvFileDialog", "left", FForm->x());
        ini.WriteInteger("OrvFileDialog", "top", FForm->y());
        const QSize own = WindowOwnSize(*FForm);
        ini.WriteInteger("OrvFileDialog", "width", own.width());
        ini.WriteInteger("OrvFileDialog", "height", own.height());
    }
    if (!FPreviewPanel->isHidden()) ini.WriteInteger("OrvFileDialog", "preview_width", FPreviewPanel->width());
    if (!FPlacesPanel->isHidden()) ini.WriteInteger("OrvFileDialog", "places_width", FPlacesPanel->width());
    // The user's wish for the preview is stored, not whether it is visible now: a window too
    // narrow for the panel must not switch it off for next time.
    WriteOrvFileDialogContext(ini, FRequest.ContextId,
                              {FView, FPreviewRequestedVisible, FThumbnailSize, FBrowser->CurrentDirectory(), {}});
    ini.UpdateFile();
}

// ---- Queries ------------------------------------------------------------------------------------

TOrvFileFormatId TOrvFileDialogController::SelectedFilterId() const
{
    return OrvFilterFormatAt(FRequest.Filters, FFileTypeCombo->currentIndex() + 1);
}

std::string TOrvFileDialogController::FilterDefaultExtension(TOrvFileFormatId AFilterId) const
{
    return OrvFilterDefaultExtension(FRequest, AFilterId);
}

std::string TOrvFileDialogController::TypedPath() const
{
    // The entries and the selection go along with the text so that a shown name can be traced back
    // to the file it stands for.
    return OrvChosenPath(S(FFileNameEdit->text()), FBrowser->CurrentDirectory(), FBrowser->Entries(), SelectedEntryIndex());
}

std::optional<TOrvFileEntry> TOrvFileDialogController::SelectedEntry() const
{
    const int index = SelectedEntryIndex();
    // The result is a copy, so it stays valid when the browser reads the folder again;
    // ListedFilesChanged relies on that.
    if (index < 0 || index >= FBrowser->Count()) return std::nullopt;
    return FBrowser->GetEntry(index);
}

TOrvFileFormatId TOrvFileDialogController::CurrentFormat() const
{
    // A selected file decides first, then a typed name by its extension, then the filter alone. A
    // selected folder does not count as a file, so the typed name is asked next.
    const TOrvFileFormatId filter = SelectedFilterId();
    if (const std::optional<TOrvFileEntry> entry = SelectedEntry(); entry && !entry->IsDirectory)
        return DetectOrvFileFormat(entry->FullPath, filter);
    if (!TrimmedText(FFileNameEdit).empty()) return DetectOrvFileFormatByExtension(TypedPath(), filter);
    return filter;
}

// isHidden and not isVisible: the latter is false for every child until the window is shown, and
// the first preview is requested before that.
bool TOrvFileDialogController::PreviewPanelVisible() const { return FPreviewPanel != nullptr && !FPreviewPanel->isHidden(); }

// Reads the selection of the view named by FView, so FView must match the filled widget. The
// answer is the browser's index kept in EntryRole, or -1 without a selection.
int TOrvFileDialogController::SelectedEntryIndex() const
{
    if (FView == 1) {
        const QList<QListWidgetItem*> items = FThumbnailList->selectedItems();
        return items.isEmpty() ? -1 : items.first()->data(EntryRole).toInt();
    }
    const QList<QTreeWidgetItem*> items = FListView->selectedItems();
    return items.isEmpty() ? -1 : items.first()->data(0, EntryRole).toInt();
}

int TOrvFileDialogController::TopEntryIndex() const
{
    if (FView == 1) {
        // Probes a little inside the corner, past the spacing around the icons. An empty list has
        // no item there and gives -1.
        const QListWidgetItem* item = FThumbnailList->itemAt(8, 8);
        return item == nullptr ? -1 : item->data(EntryRole).toInt();
    }
    const QTreeWidgetItem* item = FListView->itemAt(1, 1);
    return item == nullptr ? -1 : item->data(0, EntryRole).toInt();
}

// Turns an index into a path that survives sorting and refreshing. Any index out of range,
// including the -1 for no selection, gives an empty string, which PopulateFileList takes as
// nothing to look for.
std::string TOrvFileDialogController::EntryPath(int AIndex) const
{
    return AIndex >= 0 && AIndex < FBrowser->Count() ? FBrowser->GetEntry(AIndex).FullPath : std::string();
}

// ---- File list ----------------------------------------------------------------------------------

void TOrvFileDialogController::PopulateFileList(const std::string& ASelectedPath, const std::string& AScrollToPath)
{
    if (FPreviewSide) FPreviewSide->AdvanceThumbnailGeneration();
    const TOrvFileFormatId filter = SelectedFilterId();
    const QString folderText = Q(AppText("file_dialog.folder", "Katalog"));
    const QLocale locale;
    // Clearing and selecting rows would otherwise call SelectionChanged, which overwrites the
    // typed name and restarts the preview. The flag covers the selection handlers, the blockers
    // the signals of both widgets.
    FFillingList = true;
    const QSignalBlocker blockList(FListView);
    const QSignalBlocker blockThumbnails(FThumbnailList);
    int selected = -1, scrollTo = -1;
    const int count = FBrowser->Count();
    // Folders keep the initial 0, which is the folder icon; the loop leaves them early.
    std::vector<int> icons(static_cast<std::size_t>(count), 0);
    std::vector<QImage> thumbnails(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const TOrvFileEntry entry = FBrowser->GetEntry(i);
        // Paths, not indices, find the old selection and top row again, as the entries may have
        // moved. A path that is gone leaves -1, and nothing is selected.
        if (!ASelectedPath.empty() && selected < 0 && entry.FullPath == ASelectedPath) selected = i;
        if (!AScrollToPath.empty() && scrollTo < 0 && entry.FullPath == AScrollToPath) scrollTo = i;
        if (entry.IsDirectory) continue;
        const TOrvFileFormatId format = DetectOrvFileFormatByExtension(entry.Name, filter);
        icons[static_cast<std::size_t>(i)] = OrvFileIconIndex(format);
        if (!FPreviewSide) continue;
        TOrvThumbnailLookup known = FPreviewSide->LookupThumbnail(entry, format);
        // A failed thumbnail shows as icon 4, and a finished one becomes the row's icon at once,
        // so a picture already known is not asked for again.
        if (known.State == TOrvThumbnailState::otsFailed) icons[static_cast<std::size_t>(i)] = 4;
        if (known.State == TOrvThumbnailState::otsPicture && !known.Image.isNull()) {
            icons[static_cast<std::size_t>(i)] = ThumbnailIconIndex;
            thumbnails[static_cast<std::size_t>(i)] = std::move(known.Image);
        }
    }
    const auto iconOf = [&](int AIndex, bool ALarge) {
        const int icon = icons[static_cast<std::size_t>(AIndex)];
        if (icon == ThumbnailIconIndex) return QIcon(QPixmap::fromImage(thumbnails[static_cast<std::size_t>(AIndex)]));
        return ALarge ? FLargeIcons[static_cast<std::size_t>(icon)] : FSmallIcons[static_cast<std::size_t>(icon)];
    };

    if (FView == 0) {
        // Only the view named by FView is filled. SetView empties both when it switches, so the
        // other one does not keep rows with old indices.
        FListView->clear();
        QList<QTreeWidgetItem*> items;
        items.reserve(count);
        for (int i = 0; i < count; ++i) {
            const TOrvFileEntry entry = FBrowser->GetEntry(i);
            auto* item = new QTreeWidgetItem;
            item->setText(0, NameText(entry.Name));
            if (entry.IsDirectory) {
                item->setText(1, folderText);
            } else {
                std::string ext = OrvFileExtensionOf(entry.Name);
                if (!ext.empty() && ext.front() == '.') ext.erase(ext.begin());
                item->setText(1, Q(ext).toUpper());
                item->setText(2, Q(FormatOrvFileSize(entry.Size)));
            }
            item->setText(3, ModifiedText(locale, entry.Modified));
            item->setIcon(0, iconOf(i, false));
            // The row remembers the entry's index in the browser. It holds until the entries
            // change, so every successful navigation, refresh, sort or filter change must be
            // followed by PopulateFileList.
            item->setData(0, EntryRole, i);
            item->setData(0, IconRole, icons[static_cast<std::size_t>(i)]);
            items.push_back(item);
        }
        FListView->addTopLevelItems(items);
        if (selected >= 0) {
            FListView->setCurrentItem(items[selected]);
            items[selected]->setSelected(true);
        }
        // Restoring the old top row comes before showing the selection, so a refresh does not make
        // the list jump.
        if (scrollTo >= 0) FListView->scrollToItem(items[scrollTo], QAbstractItemView::PositionAtTop);
        else if (selected >= 0) FListView->scrollToItem(items[selected]);
    } else {
        FThumbnailList->clear();
        FThumbnailList->setIconSize(QSize(FThumbnailSize, FThumbnailSize * 3 / 4));
        for (int i = 0; i < count; ++i) {
            auto* item = new QListWidgetItem(iconOf(i, true), NameText(FBrowser->GetEntry(i).Name), FThumbnailList);
            item->setData(EntryRole, i);
            item->setData(IconRole, icons[static_cast<std::size_t>(i)]);
        }
        if (selected >= 0) {
            FThumbnailList->setCurrentRow(selected);
            FThumbnailList->item(selected)->setSelected(true);
        }
        if (scrollTo >= 0) FThumbnailList->scrollToItem(FThumbnailList->item(scrollTo), QAbstractItemView::PositionAtTop);
        else if (selected >= 0) FThumbnailList->scrollToItem(FThumbnailList->item(selected));
    }
    FFillingList = false;
    if (FPreviewSide) FPreviewSide->ScheduleThumbnails();
}

// AEntry serves directly as the row number, which works because PopulateFileList adds one row per
// entry, in order. IconRole is kept in step with the picture, since VisibleThumbnailCandidates
// reads it to see what is still to be drawn.
void TOrvFileDialogController::SetEntryIcon(int AEntry, int AIconIndex, const QImage* AThumbnail)
{
    if (FView == 1) {
        QListWidgetItem* item = FThumbnailList->item(AEntry);
        if (item == nullptr) return;
        item->setIcon(AThumbnail != nullptr ? QIcon(QPixmap::fromImage(*AThumbnail)) : FLargeIcons[static_cast<std::size_t>(AIconIndex)]);
        item->setData(IconRole, AThumbnail != nullptr ? ThumbnailIconIndex : AIconIndex);
        return;
    }
    QTreeWidgetItem* item = FListView->topLevelItem(AEntry);
    if (item == nullptr) return;
    item->setIcon(0, AThumbnail != nullptr ? QIcon(QPixmap::fromImage(*AThumbnail)) : FSmallIcons[static_cast<std::size_t>(AIconIndex)]);
    item->setData(0, IconRole, AThumbnail != nullptr ? ThumbnailIconIndex : AIconIndex);
}

// Results arrive by path because the rows may have been rearranged in the meantime. A path no
// longer listed is ignored, and a null image marks a failure with icon 4.
void TOrvFileDialogController::SetItemThumbnail(const std::string& AFullPath, const QImage& AImage)
{
    for (int i = 0; i < FBrowser->Count(); ++i) {
        if (FBrowser->GetEntry(i).FullPath != AFullPath) continue;
        if (AImage.isNull()) SetEntryIcon(i, 4, nullptr);
        else SetEntryIcon(i, ThumbnailIconIndex, &AImage);
        return;
    }
}

void TOrvFileDialogController::ResetItemIcons()
{
    const TOrvFileFormatId filter = SelectedFilterId();
    for (int i = 0; i < FBrowser->Count(); ++i) {
        const TOrvFileEntry entry = FBrowser->GetEntry(i);
        // Puts the generic icon back in each row, and with it the IconRole value that can make the
        // row a candidate for a new thumbnail.
        SetEntryIcon(i, entry.IsDirectory ? 0 : OrvFileIconIndex(DetectOrvFileFormatByExtension(entry.Name, filter)), nullptr);
    }
}

std::vector<TOrvFileEntry> TOrvFileDialogController::VisibleThumbnailCandidates() const
{
    std::vector<TOrvFileEntry> entries;
    if (FView != 1) return entries;
    const QRect area = FThumbnailList->viewport()->rect();
    for (int row = 0; row < FThumbnailList->count(); ++row) {
        const QListWidgetItem* item = FThumbnailList->item(row);
        const int icon = item->data(IconRole).toInt();
        // Only icons 1 and 3, plain files and Atari data, wait for a picture. Folders, texts,
        // failures and finished thumbnails are passed over, as are rows outside the viewport.
        if ((icon != 1 && icon != 3) || !FThumbnailList->visualItemRect(item).intersects(area)) continue;
        entries.push_back(FBrowser->GetEntry(item->data(EntryRole).toInt()));
    }
    return entries;
}

// Setting a different name fires FileNameChanged, which judges the extension anew. A folder clears
// the field, and Accept relies on that empty field to open the folder instead of choosing a file.
void TOrvFileDialogController::SelectionChanged()
{
    if (const std::optional<TOrvFileEntry> entry = SelectedEntry()) {
        // A user's choice, so the name is no automatic one.
        FFileNameEdit->setText(entry->IsDirectory ? QString() : NameText(entry->Name));
    }
    FPreviewSide->UpdateRawOptions();
    FPreviewSide->SchedulePreview();
    UpdateAcceptButton();
    WatchListedFiles();
}

void TOrvFileDialogController::ItemDoubleClicked(int AIndex)
{
    if (AIndex < 0 || AIndex >= FBrowser->Count()) return;
    const TOrvFileEntry entry = FBrowser->GetEntry(AIndex);
    // In save mode a double click on a file only selects it, so nothing is accepted by it.
    if (entry.IsDirectory) NavigateTo(entry.FullPath);
    else if (FRequest.Mode == TOrvFileDialogMode::ofdmOpen) Accept();
}

// A second click on the sorted column reverses it; another column starts ascending. The selection
// and the top row are noted as paths before SetSort, because sorting changes the indices.
void TOrvFileDialogController::ColumnClicked(int AColumn)
{
    if (AColumn < 0 || AColumn > 3) return;
    const auto column = static_cast<TOrvFileSortColumn>(AColumn);
    const bool ascending = FBrowser->SortColumn() == column ? !FBrowser->SortAscending() : true;
    const std::string selected = EntryPath(SelectedEntryIndex());
    const std::string top = EntryPath(TopEntryIndex());
    FBrowser->SetSort(column, ascending);
    PopulateFileList(selected, top);
}

void TOrvFileDialogController::FilterChanged()
{
    const std::string selected = EntryPath(SelectedEntryIndex());
    // A list shown from its first entry shows the new list from its first entry too: the entry
    // that was first may stand further down now, and chasing it would hide those before it.
    const int topIndex = TopEntryIndex();
    const std::string top = topIndex > 0 ? EntryPath(topIndex) : std::string();
    if (FRequest.Mode == TOrvFileDialogMode::ofdmSave) {
        // An extension still marked automatic follows the type: a name ending in the previous
        // default can change to the next one. FLastSaveExtension is updated only after that, as
        // the replacement needs the old value. SetFileName keeps the mark, where typing would have
        // it judged anew.
        const std::string next = FilterDefaultExtension(SelectedFilterId());
        const std::string trimmed = TrimmedText(FFileNameEdit);
        const std::string candidate = ReplaceAutomaticOrvExtension(trimmed, FLastSaveExtension, next, FExtensionIsAutomatic);
        if (candidate != trimmed) SetFileName(candidate, true);
        FLastSaveExtension = next;
    }
    FBrowser->SetFilters(FRequest.Filters, FFileTypeCombo->currentIndex() + 1);
    PopulateFileList(selected, top);
    FPreviewSide->UpdateRawOptions();
    FPreviewSide->UpdatePendingVariants();
    FPreviewSide->UpdateSavePreviewModes();
    FPreviewSide->RefreshPreview();
    UpdateAcceptButton();
}

// Runs for typing and for names set from the list. Without an extension, as in "map", one added
// later still counts as automatic; with one, as in "map.txt", it is the user's own.
void TOrvFileDialogController::FileNameChanged()
{
    if (FUpdatingFileName) return;
    FExtensionIsAutomatic = !OrvFileNameHasExtension(S(FFileNameEdit->text()));
    FPreviewSide->UpdateRawOptions();
    FPreviewSide->UpdatePendingVariants();
    FPreviewSide->UpdateSavePreviewModes();
    UpdateAcceptButton();
    FPreviewSide->SchedulePreview();
}

void TOrvFileDialogController::SetFileName(const std::string& AName, bool AAutomatic)
{
    // setText calls FileNameChanged at once, and the flag makes that call return, so the preview
    // is not restarted and the extension is not judged from the text.
    FUpdatingFileName = true;
    FFileNameEdit->setText(NameText(AName));
    FUpdatingFileName = false;
    FExtensionIsAutomatic = AAutomatic;
}

// Saving needs no more than a name that is not blank; opening needs an existing regular file,
// selected or typed. The error_code versions answer false instead of throwing when a path cannot
// be examined.
void TOrvFileDialogController::UpdateAcceptButton()
{
    if (FRequest.Mode == TOrvFileDialogMode::ofdmSave) {
        FAcceptButton->setEnabled(!TrimmedText(FFileNameEdit).empty());
        return;
    }
    std::error_code ec;
    const std::optional<TOrvFileEntry> entry = SelectedEntry();
    const std::string typed = TypedPath();
    FAcceptButton->setEnabled((entry && !entry->IsDirectory && fs::is_regular_file(entry->FullPath, ec)) ||
                              (!typed.empty() && fs::is_regular_file(typed, ec)));
}

// Settles the choice in a fixed order: open a selected folder, complete the extension, check the
// name, ask about a foreign extension, ask about overwriting. FResult is filled only after all of
// it, and leaving earlier keeps the window open with the user's input.
void TOrvFileDialogController::Accept()
{
    const std::optional<TOrvFileEntry> entry = SelectedEntry();
    if (entry && entry->IsDirectory && TrimmedText(FFileNameEdit).empty()) {
        NavigateTo(entry->FullPath);
        return;
    }
    const TOrvFileFormatId filterId = SelectedFilterId();
    const bool save = FRequest.Mode == TOrvFileDialogMode::ofdmSave;
    // Before TypedPath, so the checks and the overwrite question see the name as it will be saved.
    if (save && !OrvFileNameHasExtension(TrimmedText(FFileNameEdit)))
        SetFileName(ApplyDefaultOrvExtension(TrimmedText(FFileNameEdit), FilterDefaultExtension(filterId)), true);
    const std::string path = TypedPath();
    if (path.empty()) return;
    std::error_code ec;
    if (const std::string refusal = save ? std::string() : OrvOpenRefusal(path); !refusal.empty()) {
        AppMessageDlg(refusal, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    if (save) {
        const auto refuse = [this] {
            FFileNameEdit->setFocus();
            return;
        };
        TOrvSaveNameProblem problem;
        if (!ValidateOrvSaveFileName(path, problem)) {
            AppMessageDlg(OrvSaveNameErrorText(problem), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return refuse();
        }
        // Filters up to offAllFiles make no promise about the extension, so the question is asked
        // only for a definite type.
        if (filterId > TOrvFileFormatId::offAllFiles && !OrvFileMatchesFormat(filterId, path)) {
            std::string ext = fs::path(path).extension().string();
            if (AppMessageDlgFmt("file_dialog.extension_mismatch.prompt",
                                 "Rozszerzenie pliku \"%s\" nie pasuje do wybranego typu. Zapisac mimo to?", {ext},
                                 TMsgDlgType::mtConfirmation, mbYesNo) != mrYes)
                return refuse();
        }
        if (fs::exists(path, ec)) {
            // The caller's own question says more; the careless answer to it keeps the file.
            const std::optional<std::string> own =
                FRequest.OverwriteQuestion ? FRequest.OverwriteQuestion(path) : std::nullopt;
            const bool overwrite =
                own ? AppMessageDlg(*own, TMsgDlgType::mtWarning, mbYesNo, TMsgDlgBtn::mbNo) == mrYes
                    : AppMessageDlgFmt("dialog.file.overwrite.prompt", "Plik \"%s\" juz istnieje. Czy go nadpisac?",
                                       {OrvShownFileName(fs::path(path).filename().string())},
                                       TMsgDlgType::mtConfirmation, mbYesNo) == mrYes;
            if (!overwrite) return refuse();
        }
    }
    FResult.Accepted = true;
    FResult.SelectedFilterId = filterId;
    FResult.SelectedPendingPreviewVariant = FPreviewSide->SelectedPendingVariant();
    // A file that exists is examined itself; for a new one there is only the name to go by.
    FResult.SelectedFormatId = fs::exists(path, ec) ? DetectOrvFileFormat(path, filterId) : DetectOrvFileFormatByExtension(path, filterId);
    FResult.FileNames = {path};
    SetFormModalResult(*FForm, mrOk);
}

// ---- Navigation ---------------------------------------------------------------------------------

bool TOrvFileDialogController::NavigateTo(const std::string& AFolder)
{
    std::string error;
    // On failure the rows and the navigation buttons are not rebuilt, and the answer false lets
    // KeyDown keep the typed name.
    if (!FBrowser->TryNavigate(AFolder, error)) {
        if (!error.empty()) AppMessageDlg(error, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    PopulateFileList({}, {});
    UpdateNavigationState();
    FPreviewSide->RefreshPreview();
    UpdateAcceptButton();
    return true;
}

// Unlike NavigateTo it shows no box when the step fails; the error text is dropped, as there may
// simply be nowhere further to go.
bool TOrvFileDialogController::HistoryStep(int AStep)
{
    std::string error;
    const bool moved = AStep < 0 ? FBrowser->TryGoBack(error) : AStep > 0 ? FBrowser->TryGoForward(error) : FBrowser->TryGoUp(error);
    if (!moved) return false;
    PopulateFileList({}, {});
    UpdateNavigationState();
    FPreviewSide->RefreshPreview();
    UpdateAcceptButton();
    return true;
}

void TOrvFileDialogController::RefreshClick()
{
    const std::string selected = EntryPath(SelectedEntryIndex());
    const std::string top = EntryPath(TopEntryIndex());
    std::string error;
    if (FBrowser->Refresh(error)) PopulateFileList(selected, top);
    else AppMessageDlg(error, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    UpdateNavigationState();
    FPreviewSide->RefreshPreview();
}

void TOrvFileDialogController::WatchListedFiles()
{
    // The watcher is created late in BuildWindow, and BuildPlacesTree already leads here before
    // that.
    if (FDiskWatcher == nullptr) return;
    // The folder tells of files that come and go. The selected file is watched itself, because a
    // change to its content need not show as a change of the folder.
    QStringList wanted{Q(FBrowser->CurrentDirectory())};
    if (const std::optional<TOrvFileEntry> entry = SelectedEntry(); entry && !entry->IsDirectory)
        wanted.push_back(Q(entry->FullPath));
    const QStringList watched = FDiskWatcher->files() + FDiskWatcher->directories();
    // Dropped and added again as a whole: Qt stops watching a file that was deleted or replaced,
    // and adding it anew picks it up. An empty list is not passed to removePaths, as Qt warns
    // about it.
    if (!watched.isEmpty()) FDiskWatcher->removePaths(watched);
    FDiskWatcher->addPaths(wanted);
}

void TOrvFileDialogController::ListedFilesChanged()
{
    // A copy from before the refresh, compared below by path, size and time. If the selected file
    // is the same, its preview is left alone, so unrelated changes in the folder do not redraw it.
    const std::optional<TOrvFileEntry> before = SelectedEntry();
    const std::string selected = EntryPath(SelectedEntryIndex());
    const std::string top = EntryPath(TopEntryIndex());
    std::string error;
    if (FBrowser->Refresh(error)) {
        PopulateFileList(selected, top);
        const std::optional<TOrvFileEntry> after = SelectedEntry();
        const bool sameFile = before.has_value() == after.has_value() &&
                              (!before || (before->FullPath == after->FullPath && before->Size == after->Size &&
                                           before->Modified == after->Modified));
        if (!sameFile) {
            FPreviewSide->UpdateRawOptions();
            FPreviewSide->RefreshPreview();
            UpdateAcceptButton();
        }
    }
    WatchListedFiles();
}

void TOrvFileDialogController::NewFolderClick()
{
    std::string answer;
    if (!InputQuery(FForm, AppText("file_dialog.new_folder.title", "Nowy katalog"),
                    AppText("file_dialog.new_folder.name", "Nazwa katalogu:"), answer))
        return;
    const std::string name(TrimBlanks(answer));
    if (name.empty()) return;
    const fs::path path = fs::path(FBrowser->CurrentDirectory()) / name;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link with that name also counts as
    // taken.
    if (fs::exists(fs::symlink_status(path, ec))) {
        AppMessageDlgFmt("file_dialog.new_folder.exists", "Element o nazwie \"%s\" juz istnieje.", {name},
                         TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    TOrvSaveNameProblem problem;
    if (!ValidateOrvSaveFileName(path.string(), problem)) {
        AppMessageDlg(OrvSaveNameErrorText(problem), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    // create_directory makes one level only. It can return false without an error, so both answers
    // are tested.
    if (!fs::create_directory(path, ec) || ec) {
        AppMessageDlgFmt("file_dialog.new_folder.error", "Nie mozna utworzyc katalogu: %s", {ec.message()},
                         TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    NavigateTo(path.string());
}

void TOrvFileDialogController::UpdateNavigationState()
{
    FPathEdit->setText(Q(FBrowser->CurrentDirectory()));
    WatchListedFiles();
    FBackButton->setEnabled(FBrowser->CanGoBack());
    FForwardButton->setEnabled(FBrowser->CanGoForward());
    // Both sides are normalised, so different spellings of a folder can match. The first place
    // that fits is marked; if none does, the current item is cleared, which also disables removal
    // in the menu.
    const std::string current = NormalizePlacePath(FBrowser->CurrentDirectory());
    const QSignalBlocker blocker(FPlacesTree);
    FPlacesTree->clearSelection();
    for (QTreeWidgetItemIterator it(FPlacesTree); *it != nullptr; ++it) {
        const std::string path = (*it)->data(0, PlacePathRole).toByteArray().toStdString();
        if (path.empty() || NormalizePlacePath(path) != current) continue;
        FPlacesTree->setCurrentItem(*it);
        FPlacesTree->scrollToItem(*it);
        return;
    }
    FPlacesTree->setCurrentItem(nullptr);
}

// Returns true for a key it has used up. Enter depends on the focus: the path field navigates, the
// name field opens a folder typed there, and otherwise the choice is accepted. The folder test
// must come before Accept.
bool TOrvFileDialogController::KeyDown(const TKeyInput& AKey)
{
    if (AKey.Event == nullptr) return false;
    // Keys of a box or query shown over the dialog are theirs.
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != FForm) return false;
    QWidget* focus = FForm->focusWidget();
    const int key = AKey.Event->key();
    // Keys on the numeric pad carry a modifier of their own; removing it lets the comparisons
    // below match them too.
    const Qt::KeyboardModifiers modifiers = AKey.Event->modifiers() & ~Qt::KeypadModifier;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focus == FPathEdit) {
        NavigateTo(TrimmedText(FPathEdit));
        return true;
    }
    // A folder typed as the name is opened, in either mode, before any extension is added to it.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focus == FFileNameEdit) {
        const std::string typed = TypedPath();
        std::error_code ec;
        if (!typed.empty() && fs::is_directory(typed, ec)) {
            // Cleared once the folder is open, since its name would otherwise stay behind as the
            // file name to save.
            if (NavigateTo(typed)) FFileNameEdit->clear();
            return true;
        }
    }
    // Enter accepts even while the accept button is disabled: the rules give the reason in a box.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        (focus == FFileNameEdit || focus == FListView || focus == FThumbnailList)) {
        Accept();
        return true;
    }
    if (key == Qt::Key_Delete && focus == FPlacesTree) {
        RemovePlaceClick();
        return true;
    }
    if (key == Qt::Key_Backspace && modifiers == Qt::NoModifier) {
        if (IsTextControl(focus)) return false;
        HistoryStep(0);
        return true;
    }
    if (modifiers == Qt::AltModifier && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        HistoryStep(key == Qt::Key_Left ? -1 : 1);
        return true;
    }
    return false;
}

// ---- View ---------------------------------------------------------------------------------------

void TOrvFileDialogController::SetView(int AView)
{
    const int view = std::clamp(AView, 0, 1);
    // Read before FView changes, because both index functions look at the view FView names.
    const std::string selected = EntryPath(SelectedEntryIndex());
    const std::string top = EntryPath(TopEntryIndex());
    {
        const QSignalBlocker blocker(FViewCombo);
        FViewCombo->setCurrentIndex(view);
    }
    // The second test compares what is on screen with what is wanted. It catches the first call,
    // where FView already holds the stored number but the widgets still show the list.
    const bool changed = view != FView || FThumbnailList->isHidden() == (view == 1);
    FView = view;
    if (!changed) return;
    // With the retro header the report sits in a panel of its own.
    QWidget* report = FListView->parentWidget() != FListHost ? FListView->parentWidget() : FListView;
    // Painting is held back until the new view is filled, so the switch shows no empty list in
    // between.
    FListHost->setUpdatesEnabled(false);
    report->setVisible(view == 0);
    FThumbnailList->setVisible(view == 1);
    FListView->clear();
    FThumbnailList->clear();
    PopulateFileList(selected, top);
    FListHost->setUpdatesEnabled(true);
    if (FPreviewSide) {
        FPreviewSide->ScheduleThumbnails();
        FPreviewSide->RefreshPreview();
    }
}

void TOrvFileDialogController::SetThumbnailSize(int ASize)
{
    const int size = ValidOrvThumbnailSize(ASize);
    // Once it exists, the preview side says whether the size changed; before that the comparison
    // with the own field does.
    const bool changed = FPreviewSide ? FPreviewSide->SetThumbnailSize(size) : size != FThumbnailSize;
    FThumbnailSize = size;
    if (!changed) return;
    // The large icons have the thumbnail size and must be made again before the rows that use
    // them. List view has fixed 16 pixel icons and needs no refill.
    InitFileIcons();
    if (FView == 1) PopulateFileList(EntryPath(SelectedEntryIndex()), EntryPath(TopEntryIndex()));
}

void TOrvFileDialogController::ViewButtonClick()
{
    const std::unique_ptr<TRetroPopupForm> popup = CreateViewOptionsPopup();
    FViewOptionsForm = popup.get();
    RunPopupModal(*popup, FViewButton);
}

std::unique_ptr<TRetroPopupForm> TOrvFileDialogController::CreateViewOptionsPopup()
{
    auto form = std::make_unique<TRetroPopupForm>(FForm);
    TRetroPopupForm& popup = *form;
    popup.setObjectName(QStringLiteral("OrvFileDialogViewOptionsForm"));
    ExcludeFromLocalization(&popup);
    PreparePopupForm(popup, Q(AppText("file_dialog.view.hint", "Widok")), 244, 126, false);
    const auto viewButton = [&](const char* AName, const std::string& AText, int ATag, int ALeft) {
        auto* button = new QToolButton(&popup);
        button->setObjectName(QString::fromLatin1(AName));
        button->setText(Q(AText));
        button->setCheckable(true);
        button->setChecked(FView == ATag);
        button->setAutoExclusive(true);
        button->setGeometry(ALeft, 8, 110, 28);
        ApplyRetroControlStyle(button);
        GuardedConnect(button, &QToolButton::clicked, this, [this, ATag] { SetView(ATag); });
        return button;
    };
    viewButton("OrvFileDialogListViewButton", AppText("file_dialog.view.file_list", "Lista plikow"), 0, 8);
    viewButton("OrvFileDialogThumbnailViewButton", AppText("file_dialog.view.thumbnails", "Miniatury"), 1, 126);
    auto* sizeLabel = new QLabel(Q(AppText("file_dialog.thumbnail_size.hint", "Rozmiar miniaturek")), &popup);
    ApplyRetroControlStyle(sizeLabel);
    // A longer caption moves the size list right and widens the popup.
    const int labelWidth = std::max(120, sizeLabel->sizeHint().width());
    sizeLabel->setGeometry(8, 46, labelWidth, 24);
    const int comboLeft = 8 + labelWidth + 8;
    if (comboLeft + 108 > popup.width()) popup.resize(comboLeft + 108, popup.height());
    auto* sizeCombo = new QComboBox(&popup);
    sizeCombo->setObjectName(QStringLiteral("OrvFileDialogThumbnailSizeCombo"));
    sizeCombo->addItems({QStringLiteral("64 px"), QStringLiteral("96 px"), QStringLiteral("128 px")});
    // Any size but 64 and 128 shows as 96, and the handler below maps the indices back the same
    // way.
    sizeCombo->setCurrentIndex(FThumbnailSize == 64 ? 0 : FThumbnailSize == 128 ? 2 : 1);
    sizeCombo->setToolTip(sizeLabel->text());
    sizeCombo->setEnabled(FView == 1);
    sizeCombo->setGeometry(comboLeft, 46, 100, 24);
    ApplyRetroControlStyle(sizeCombo);
    GuardedConnect(sizeCombo, &QComboBox::currentIndexChanged, this,
                   [this](int AIndex) { SetThumbnailSize(AIndex == 0 ? 64 : AIndex == 2 ? 128 : 96); });
    auto* preview = new QCheckBox(Q(AppText("file_dialog.preview.visible", "Podglad")), &popup);
    preview->setObjectName(QStringLiteral("OrvFileDialogPreviewVisibleCheck"));
    preview->setChecked(FPreviewRequestedVisible);
    preview->setGeometry(8, 88, popup.width() - 16, 24);
    ApplyRetroControlStyle(preview);
    GuardedConnect(preview, &QCheckBox::clicked, this, [this](bool AChecked) {
        FPreviewRequestedVisible = AChecked;
        PreviewCheckClick();
    });
    // Connected after the handlers that call SetView. Qt runs slots in the order of connection, so
    // FView is already the new one when the size list is switched on or off.
    for (auto* button : popup.findChildren<QToolButton*>())
        GuardedConnect(button, &QToolButton::clicked, sizeCombo, [this, sizeCombo] { sizeCombo->setEnabled(FView == 1); });
    return form;
}

void TOrvFileDialogController::PreviewCheckClick()
{
    ApplyResponsiveLayout();
}

// Fits the panels to the window's width: the places need 800 pixels, the preview 720 and the
// user's wish. With a width of 900, places 180, preview 260 and handles of 5, the list gets 900 -
// 180 - 260 - 10 = 450.
void TOrvFileDialogController::ApplyResponsiveLayout()
{
    const int width = FForm->width();
    FPathEdit->resize(std::max(80, width - 8 - FPathEdit->x()), FPathEdit->height());
    const bool places = width >= 800;
    const bool preview = FPreviewRequestedVisible && width >= 720;
    FPlacesPanel->setVisible(places);
    FPreviewPanel->setVisible(preview);
    const int placesWidth = places ? std::max(FPlacesWidth, FPlacesPanel->minimumWidth()) : 0;
    const int handles = (places ? FSplitter->handleWidth() : 0) + (preview ? FSplitter->handleWidth() : 0);
    // The preview gives way so the list can keep about 320 pixels, yet not below 180 of its own.
    // The inner max also keeps the upper bound from falling under the lower, which std::clamp
    // requires.
    const int previewWidth =
        preview ? std::clamp(FPreviewWidth, 180, std::max(180, width - 320 - (places ? placesWidth + FSplitter->handleWidth() : 0))) : 0;
    FSplitter->setSizes({placesWidth, std::max(50, width - placesWidth - previewWidth - handles), previewWidth});
    if (FPreviewSide) {
        // Compares with the last call, so only a change of visibility drops or requests a preview,
        // not each resize.
        if (FPreviewShown && !preview) FPreviewSide->DropPreview();
        if (!FPreviewShown && preview) FPreviewSide->SchedulePreview();
    }
    FPreviewShown = preview;
}

// ---- Places -------------------------------------------------------------------------------------

void TOrvFileDialogController::BuildPlacesTree()
{
    TOrvDialogIni ini(SettingsFilePath());
    const TOrvPlaceGroups groups(ini);
    const TOrvFileDialogEnvironment& environment = Environment();
    TOrvPlaceSources sources;
    sources.InitialDirectory = FRequest.InitialDirectory;
    sources.CurrentFolder = FBrowser->CurrentDirectory();
    sources.DesktopFolder = environment.DesktopFolder ? environment.DesktopFolder() : XdgUserFolder("DESKTOP");
    sources.DocumentsFolder = environment.DocumentsFolder ? environment.DocumentsFolder() : XdgUserFolder("DOCUMENTS");
    const std::string section = OrvFileDialogContextSection(FRequest.ContextId);
    for (int i = 0; i < OrvRecentDirectoryCount; ++i) {
        const std::string folder = ini.ReadString(section, "recent_directory_" + std::to_string(i), "");
        if (TrimBlanks(folder).empty()) continue;
        sources.RecentFolders.push_back(folder);
        // The key is the number in the settings, not the position in the list, as blank entries
        // leave gaps: with 0 and 2 filled, the keys are 0 and 2.
        sources.RecentKeys.push_back(i);
    }
    sources.Volumes = environment.Volumes ? environment.Volumes() : MountedVolumes();

    const QSignalBlocker blocker(FPlacesTree);
    FPlacesTree->setUpdatesEnabled(false);
    FPlacesTree->clear();
    // A std::function, because the lambda has to call itself for the children. Each item already
    // belongs to the tree when it arrives, and it is expanded after its children have been added,
    // as Qt keeps that state in the view.
    const std::function<void(QTreeWidgetItem*, const TOrvPlaceNode&)> add = [&](QTreeWidgetItem* AItem, const TOrvPlaceNode& ANode) {
        AItem->setText(0, Q(ANode.Caption));
        AItem->setData(0, PlaceKindRole, static_cast<int>(ANode.Info.Kind));
        AItem->setData(0, PlaceGroupRole, ANode.Info.GroupIndex);
        AItem->setData(0, PlaceItemRole, ANode.Info.ItemIndex);
        // The path by its own bytes: a folder name that is no UTF-8 would not survive a QString.
        AItem->setData(0, PlacePathRole, QByteArray::fromStdString(ANode.Info.Path));
        AItem->setToolTip(0, Q(ANode.Info.Path.empty() ? ANode.Caption : ANode.Info.Path));
        for (const TOrvPlaceNode& child : ANode.Children) add(new QTreeWidgetItem(AItem), child);
        AItem->setExpanded(ANode.Expanded);
    };
    for (const TOrvPlaceNode& node : BuildOrvPlaceTree(sources, groups)) add(new QTreeWidgetItem(FPlacesTree), node);
    FPlacesTree->setUpdatesEnabled(true);
    FitPlacesToTheirNames();
    // The rebuilt tree has no current item, so the place of the current folder is marked again.
    UpdateNavigationState();
}

// The places panel is never narrower than the names of the fixed places and groups; folders and
// user groups may be cut short, their tooltip shows them whole.
void TOrvFileDialogController::FitPlacesToTheirNames()
{
    using enum TOrvPlaceNodeKind;
    const QFontMetrics metrics(FPlacesTree->font());
    QStyle* style = FPlacesTree->style();
    const int textMargins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, FPlacesTree) + 1);
    int widest = 0;
    for (QTreeWidgetItemIterator it(FPlacesTree); *it != nullptr; ++it) {
        const auto kind = static_cast<TOrvPlaceNodeKind>((*it)->data(0, PlaceKindRole).toInt());
        if (kind != opnkFixedGroup && kind != opnkFixedPlace && kind != opnkRecentGroup && kind != opnkDriveGroup)
            continue;
        // Each level indents the text once, plus once more if the root draws branch marks. An item
        // one level down in such a tree has depth 2 and, at 10 pixels each, starts 20 pixels in.
        int depth = FPlacesTree->rootIsDecorated() ? 1 : 0;
        for (const QTreeWidgetItem* parent = (*it)->parent(); parent != nullptr; parent = parent->parent()) ++depth;
        widest = std::max(widest, depth * FPlacesTree->indentation() + metrics.horizontalAdvance((*it)->text(0)) +
                                      textMargins);
    }
    const QMargins margins = FPlacesPanel->layout()->contentsMargins();
    // Room for a scroll bar is included in any case, so its appearance does not cut the names.
    FPlacesPanel->setMinimumWidth(std::max(120, widest + 2 * FPlacesTree->frameWidth() +
                                                    style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FPlacesTree) +
                                                    margins.left() + margins.right()));
}

void TOrvFileDialogController::PlacesMenuPopup()
{
    FPlacesAddCurrentMenu->clear();
    TOrvDialogIni ini(SettingsFilePath());
    const TOrvPlaceGroups groups(ini);
    for (int g = 0; g < groups.GroupCount(); ++g) {
        const std::string name(TrimBlanks(groups.GroupName(g)));
        if (name.empty()) continue;
        QAction* action = FPlacesAddCurrentMenu->addAction(Q(name));
        // g is the group's number in the settings and may differ from the menu position, since
        // unnamed groups are skipped.
        GuardedConnect(action, &QAction::triggered, this, [this, g] { AddCurrentToGroupClick(g); });
    }
    FPlacesAddCurrentMenu->setEnabled(!FPlacesAddCurrentMenu->actions().isEmpty());
    const QTreeWidgetItem* item = FPlacesTree->currentItem();
    // Without a current item a fixed group stands in, which cannot be removed; only custom groups
    // and places can.
    const auto kind = item != nullptr ? static_cast<TOrvPlaceNodeKind>(item->data(0, PlaceKindRole).toInt())
                                      : TOrvPlaceNodeKind::opnkFixedGroup;
    const bool custom = item != nullptr && (kind == TOrvPlaceNodeKind::opnkCustomGroup || kind == TOrvPlaceNodeKind::opnkCustomPlace);
    FPlacesDeleteAction->setEnabled(custom);
    FPlacesDeleteAction->setText(kind == TOrvPlaceNodeKind::opnkCustomGroup
                                     ? Q(AppText("file_dialog.place.remove_group", "Usun grupe"))
                                     : Q(AppText("file_dialog.place.remove_item", "Usun z grupy")));
}

void TOrvFileDialogController::NewPlaceGroupClick()
{
    std::string answer;
    if (!InputQuery(FForm, AppText("file_dialog.place.new_group_title", "Nowa grupa miejsc"),
                    AppText("file_dialog.place.group_name", "Nazwa grupy:"), answer))
        return;
    TOrvDialogIni ini(SettingsFilePath());
    TOrvPlaceGroups groups(ini);
    // The current folder is handed over with the name. Results other than a duplicate, the limit
    // or success end without a message.
    switch (groups.NewGroup(answer, FBrowser->CurrentDirectory())) {
    case TOrvPlaceGroups::TResult::orDuplicate:
        AppMessageDlg(AppText("file_dialog.place.group_exists", "Grupa o tej nazwie juz istnieje."),
                      TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    case TOrvPlaceGroups::TResult::orLimit:
        AppMessageDlg(AppText("file_dialog.place.group_limit", "Osiagnieto limit grup miejsc."), TMsgDlgType::mtWarning,
                      {TMsgDlgBtn::mbOK});
        return;
    case TOrvPlaceGroups::TResult::orAdded: break;
    default: return;
    }
    // Written before the tree is rebuilt, because BuildPlacesTree reads the settings afresh.
    ini.UpdateFile();
    BuildPlacesTree();
}

void TOrvFileDialogController::AddCurrentToGroupClick(int AGroup)
{
    TOrvDialogIni ini(SettingsFilePath());
    TOrvPlaceGroups groups(ini);
    const TOrvPlaceGroups::TResult result = groups.AddFolder(AGroup, FBrowser->CurrentDirectory());
    if (result == TOrvPlaceGroups::TResult::orLimit)
        AppMessageDlg(AppText("file_dialog.place.path_limit", "Osiagnieto limit katalogow w grupie."),
                      TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
    // Only a real addition is stored; the limit is reported, and any other answer passes silently.
    if (result != TOrvPlaceGroups::TResult::orAdded) return;
    ini.UpdateFile();
    BuildPlacesTree();
}

void TOrvFileDialogController::RemovePlaceClick()
{
    const QTreeWidgetItem* item = FPlacesTree->currentItem();
    if (item == nullptr) return;
    const auto kind = static_cast<TOrvPlaceNodeKind>(item->data(0, PlaceKindRole).toInt());
    // Checked here as well as in the menu, because the Delete key comes straight to this method.
    if (kind != TOrvPlaceNodeKind::opnkCustomGroup && kind != TOrvPlaceNodeKind::opnkCustomPlace) return;
    // The numbers date from the last BuildPlacesTree and stay in step because each change made
    // through this window rebuilds the tree.
    const int group = item->data(0, PlaceGroupRole).toInt();
    const int index = item->data(0, PlaceItemRole).toInt();
    if (kind == TOrvPlaceNodeKind::opnkCustomGroup &&
        AppMessageDlgFmt("file_dialog.place.remove_group_confirm", "Usunac grupe \"%s\" wraz ze wszystkimi wpisami?",
                         {S(item->text(0))}, TMsgDlgType::mtConfirmation, mbYesNo) != mrYes)
        return;
    TOrvDialogIni ini(SettingsFilePath());
    TOrvPlaceGroups groups(ini);
    const TOrvPlaceGroups::TResult result =
        kind == TOrvPlaceNodeKind::opnkCustomGroup ? groups.RemoveGroup(group) : groups.RemoveFolder(group, index);
    if (result != TOrvPlaceGroups::TResult::orRemoved) return;
    ini.UpdateFile();
    BuildPlacesTree();
}

// ---- Events -------------------------------------------------------------------------------------

bool TOrvFileDialogController::ConsumeIconClick(QToolButton* AButton)
{
    // True means the click was meant for the icon picker, and the caller then skips the button's
    // action.
    return PickIconPicture(AButton, AButton->property("orvikIconId").toInt());
}

// In developer mode Ctrl asks for the picker, while Ctrl with Alt is left to DeveloperIconMouse
// for moving. The answer is true even when the picker changes nothing, so a Ctrl click does not
// also press the button.
bool TOrvFileDialogController::PickIconPicture(QAbstractButton* AButton, std::int32_t AIconId)
{
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    if (!FDeveloperMode || (modifiers & Qt::ControlModifier) == 0 || (modifiers & Qt::AltModifier) != 0 ||
        AIconId < 0 || AIconId >= IconButtonCount)
        return false;
    const auto id = static_cast<TIconButtonId>(AIconId);
    if (PickIconForButtonId(FForm, AButton, FIconAtlas, FIconColor, FIconColorMode, FIconIndices, id)) {
        PaintIcon(AButton, AIconId);
        try {
            WriteIconPicture(IconLayoutFilePath(), id, FIconIndices[static_cast<std::size_t>(AIconId)]);
        } catch (const std::exception&) {
            // The new picture stays for this run.
        }
    }
    return true;
}

// Lets a developer drag a button with Ctrl, Alt and the left mouse button. While FIconMoveButton
// names this button its mouse events are taken; otherwise the answer is false and they reach the
// button as usual.
bool TOrvFileDialogController::DeveloperIconMouse(QToolButton* AButton, QEvent* AEvent)
{
    if (!FDeveloperMode) return false;
    auto* mouse = static_cast<QMouseEvent*>(AEvent);
    // Measured in the parent, as coordinates within the button shift while it moves. A button at
    // (44,1) pressed at (50,11) has offset (6,10); a pointer at (100,11) then puts it at (94,1).
    const QPoint position = AButton->mapToParent(mouse->position().toPoint());
    if (AEvent->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton &&
        (mouse->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == (Qt::ControlModifier | Qt::AltModifier)) {
        FIconMoveButton = AButton;
        FIconMoveOffset = position - AButton->pos();
        AButton->setProperty(UserPlacedButtonProperty, true);
        AButton->raise();
        return true;
    }
    if (FIconMoveButton != AButton) return false;
    const QWidget* parent = AButton->parentWidget();
    const QPoint target = position - FIconMoveOffset;
    // Keeps the whole button inside its panel. The inner max covers a panel smaller than the
    // button, where std::clamp would get its bounds in the wrong order.
    AButton->move(std::clamp(target.x(), 0, std::max(0, parent->width() - AButton->width())),
                  std::clamp(target.y(), 0, std::max(0, parent->height() - AButton->height())));
    if (AEvent->type() == QEvent::MouseButtonRelease) {
        FIconMoveButton = nullptr;
        TOrvDialogIni ini(SettingsFilePath());
        WriteOrvDialogIconPosition(ini, IconButtonKey(static_cast<TIconButtonId>(AButton->property("orvikIconId").toInt())),
                                   AButton->x(), AButton->y());
        ini.UpdateFile();
    }
    // The button sees neither the press nor the release of a move, so no click comes of it.
    return true;
}

// Exceptions are caught around the whole body, since they must not pass through Qt's event
// delivery. The answer is false, so the watched widget still gets the event, except for the mouse
// events of an icon button being dragged.
bool TOrvFileDialogController::eventFilter(QObject* AWatched, QEvent* AEvent)
try {
    if (AWatched == FWatchedForm && AEvent->type() == QEvent::Resize) {
        ApplyResponsiveLayout();
        if (FPreviewSide) FPreviewSide->ScheduleThumbnails();
        return false;
    }
    const QEvent::Type type = AEvent->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease)
        if (auto* button = qobject_cast<QToolButton*>(AWatched); button != nullptr && button->parentWidget() != nullptr &&
                                                                   button->property("orvikIconId").isValid())
            return DeveloperIconMouse(button, AEvent);
    // A wheel turn or a released button over a list may have brought other rows into view, whose
    // thumbnails then have to be requested.
    if ((type == QEvent::MouseButtonRelease || type == QEvent::Wheel) && FPreviewSide &&
        (AWatched == FWatchedThumbnailViewport || AWatched == FWatchedListViewport))
        FPreviewSide->ScheduleThumbnails();
    return false;
} catch (const std::exception& error) {
    ReportHandlerError(AWatched, error);
    return false;
}

TOrvFileDialogPreviewSide* TOrvFileDialogController::PreviewSide() const { return FPreviewSide.data(); }

std::unique_ptr<QDialog> TOrvFileDialogController::TakeWindow()
{
    // The flag is set before the controller becomes a child of the form. The form then deletes it
    // like any child, so the controller must have been created with new, and the destructor leaves
    // the form alone.
    FFormOwnsController = true;
    setParent(FForm);
    return std::unique_ptr<QDialog>(FForm.data());
}

bool TOrvFileDialogController::Execute(TOrvFileDialogResult& AResult)
{
    // Cleared before each showing, so a window closed in any other way than by Accept reports no
    // choice and no file names.
    FResult.Accepted = false;
    FResult.FileNames.clear();
    try {
        ShowModalLocalized(FForm);
    } catch (...) {
        // The state is stored on both ways out, as the user's layout does not depend on how the
        // dialog ended.
        SaveDialogState();
        throw;
    }
    SaveDialogState();
    AResult = FResult;
    return FResult.Accepted;
}

bool ExecuteOrvFileDialog(QWidget* AOwner, const TOrvFileDialogRequest& ARequest, TOrvFileDialogResult& AResult)
{
    TOrvFileDialogController controller(AOwner, ARequest);
    return controller.Execute(AResult);
}

bool SelectOrvFile(QWidget* AOwner, TOrvFileDialogMode AMode, TOrvFileFormatId AFormatId,
                   const std::string& ATitleTextId, const std::string& AContextId,
                   const std::string& AInitialDirectory, const std::string& ASuggestedFileName,
                   std::string& AFileName, const std::string& ADefaultExtension,
                   TOrvPendingFilePreviewSourceRef APendingSource)
{
    // The dialog goes in as a function, so RunSelectOrvFile can work with request and result
    // without knowing this window or its owner.
    return RunSelectOrvFile(
        [AOwner](const TOrvFileDialogRequest& ARequest, TOrvFileDialogResult& AResult) {
            return ExecuteOrvFileDialog(AOwner, ARequest, AResult);
        },
        BuildSelectOrvFileRequest(AMode, AFormatId, ATitleTextId, AContextId, AInitialDirectory, ASuggestedFileName,
                                  ADefaultExtension, std::move(APendingSource)),
        AFileName);
}

} // namespace orvik
