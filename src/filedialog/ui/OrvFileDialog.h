#pragma once
// The program's own open and save dialog: a window built in code for one request, with the places
// tree, the folder's files as a report or as thumbnails, the name and type fields and the preview
// side; it answers with one full path. ExecuteOrvFileDialog and SelectOrvFile are how every part of
// the program asks for a file.
#include "filedialog/OrvFileBrowser.h"
#include "filedialog/OrvFileDialogNames.h"
#include "filedialog/OrvFileDialogRequest.h"
#include "filedialog/OrvFilePlaces.h"
#include "shell/IconLayout.h"
#include "shell/IconSheet.h"

#include <QObject>
#include <QPointer>
#include <QDialog>
#include <QIcon>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDialog;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QTimer;
class QTreeWidgetItem;

namespace orvik {

class TOrvFileDialogPreviewSide;
class TRetroPopupForm;
struct TKeyInput;

// The file list in its report form.
class TOrvFileListView : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;
};

// Where the places tree finds the user's folders and the mounted volumes; empty slots ask the system.
struct TOrvFileDialogEnvironment {
    std::function<std::string()> DesktopFolder;
    std::function<std::string()> DocumentsFolder;
    std::function<std::vector<TOrvPlaceVolume>()> Volumes;
    // The program's command line (the developer-mode switch), argument 0 first.
    std::function<std::vector<std::string>()> Arguments;
};
// A seam for tests: replaces the environment of dialogs built from now on; an empty record restores it.
void SetOrvFileDialogEnvironment(TOrvFileDialogEnvironment AEnvironment);

class TOrvFileDialogController : public QObject {
    Q_OBJECT
public:
    // Builds the window (not shown) and its state; the owner's window owns the dialog's window.
    TOrvFileDialogController(QWidget* AOwner, const TOrvFileDialogRequest& ARequest);
    ~TOrvFileDialogController() override;

    // Shows the window modally, saves the dialog's state whatever happened, returns Accepted.
    bool Execute(TOrvFileDialogResult& AResult);

    bool NavigateTo(const std::string& AFolder);
    void PopulateFileList(const std::string& ASelectedPath, const std::string& AScrollToPath);
    void UpdateNavigationState();
    void ApplyResponsiveLayout();
    void SetThumbnailSize(int ASize);
    // 0 report, 1 thumbnails.
    void SetView(int AView);
    // The view button's popup, built but not run: the caller runs it (RunPopupModal) and frees it.
    std::unique_ptr<TRetroPopupForm> CreateViewOptionsPopup();

    QDialog* Form() const { return FForm; }
    int View() const { return FView; }
    // A seam for the benchmarks, which count what a folder lists.
    const TOrvFileBrowser& Browser() const { return *FBrowser; }
    // A seam for tests: the preview side's state.
    TOrvFileDialogPreviewSide* PreviewSide() const;
    // A seam for the window gallery, which shows the dialog without a modal run: the window becomes
    // the controller's owner, and freeing the window frees the controller.
    std::unique_ptr<QDialog> TakeWindow();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void BuildWindow();
    void BuildNavigationPanel(QWidget* APanel);
    void BuildCommandPanel(QWidget* APanel);
    void BuildPlacesPanel(QWidget* APanel);
    void BuildFileList(QWidget* AHost);
    void BuildPreviewSide();
    void LoadIconPictures();
    void PaintIcon(QAbstractButton* AButton, std::int32_t AIconId);
    void InitFileIcons();

    void LoadDialogState();
    void SaveDialogState();
    void RestoreIconPosition(QToolButton* AButton);

    // File list.
    int SelectedEntryIndex() const;
    int TopEntryIndex() const;
    std::string EntryPath(int AIndex) const;
    void SelectionChanged();
    void ItemDoubleClicked(int AIndex);
    void ColumnClicked(int AColumn);
    void FilterChanged();
    void FileNameChanged();
    void SetFileName(const std::string& AName, bool AAutomatic);
    void UpdateAcceptButton();
    void Accept();
    void RefreshClick();
    // The listed folder and the selected file are watched: what changes on disk (a file replaced
    // by another program) is listed and previewed afresh, without a word when the folder is gone.
    void WatchListedFiles();
    void ListedFilesChanged();
    void NewFolderClick();
    void ViewButtonClick();
    void PreviewCheckClick();
    bool HistoryStep(int AStep);
    bool KeyDown(const TKeyInput& AKey);
    std::vector<TOrvFileEntry> VisibleThumbnailCandidates() const;
    void SetItemThumbnail(const std::string& AFullPath, const QImage& AImage);
    void ResetItemIcons();
    void SetEntryIcon(int AEntry, int AIconIndex, const QImage* AThumbnail);

    // Places.
    void BuildPlacesTree();
    void FitPlacesToTheirNames();
    void PlacesMenuPopup();
    void NewPlaceGroupClick();
    void AddCurrentToGroupClick(int AGroup);
    void RemovePlaceClick();

    // Queries shared with the preview side.
    TOrvFileFormatId SelectedFilterId() const;
    TOrvFileFormatId CurrentFormat() const;
    std::string TypedPath() const;
    std::optional<TOrvFileEntry> SelectedEntry() const;
    bool PreviewPanelVisible() const;
    std::string FilterDefaultExtension(TOrvFileFormatId AFilterId) const;

    bool DeveloperIconMouse(QToolButton* AButton, QEvent* AEvent);
    // True when the click on an icon button was the end of a move or picked another picture.
    bool ConsumeIconClick(QToolButton* AButton);
    bool PickIconPicture(QAbstractButton* AButton, std::int32_t AIconId);

    TOrvFileDialogRequest FRequest;
    TOrvFileDialogResult FResult;
    std::unique_ptr<TOrvFileBrowser> FBrowser;
    QPointer<QDialog> FForm;
    // What the event filter watches, told apart by address only.
    const QObject* FWatchedForm = nullptr;
    const QObject* FWatchedListViewport = nullptr;
    const QObject* FWatchedThumbnailViewport = nullptr;
    bool FDeveloperMode = false;
    bool FExtensionIsAutomatic = false;
    std::string FLastSaveExtension;
    bool FUpdatingFileName = false;
    bool FFillingList = false;
    bool FPreviewRequestedVisible = true;
    bool FPreviewShown = false;
    int FView = 0;
    int FThumbnailSize = 96;
    // The panels' widths as the user left them; the layout gives the list what remains.
    int FPlacesWidth = 154;
    int FPreviewWidth = 270;

    TIconBitmap FIconAtlas;
    TIconIndexMap FIconIndices{};
    TColor FIconColor = 0xFFFFFF;
    TIconColorMode FIconColorMode = TIconColorMode::icmOriginal;
    QToolButton* FIconMoveButton = nullptr;
    QPoint FIconMoveOffset;

    QFileSystemWatcher* FDiskWatcher = nullptr;
    // A burst of changes is taken in once it has settled.
    QTimer* FDiskChangeTimer = nullptr;

    QToolButton* FBackButton = nullptr;
    QToolButton* FForwardButton = nullptr;
    QToolButton* FUpButton = nullptr;
    QToolButton* FRefreshButton = nullptr;
    QToolButton* FNewFolderButton = nullptr;
    QToolButton* FViewButton = nullptr;
    QLineEdit* FPathEdit = nullptr;
    QComboBox* FViewCombo = nullptr;
    QLineEdit* FFileNameEdit = nullptr;
    QComboBox* FFileTypeCombo = nullptr;
    QPushButton* FAcceptButton = nullptr;
    QPushButton* FCancelButton = nullptr;
    QSplitter* FSplitter = nullptr;
    QWidget* FPlacesPanel = nullptr;
    QTreeWidget* FPlacesTree = nullptr;
    QMenu* FPlacesMenu = nullptr;
    QMenu* FPlacesAddCurrentMenu = nullptr;
    QAction* FPlacesNewGroupAction = nullptr;
    QAction* FPlacesDeleteAction = nullptr;
    QWidget* FListHost = nullptr;
    TOrvFileListView* FListView = nullptr;
    QListWidget* FThumbnailList = nullptr;
    QWidget* FPreviewPanel = nullptr;
    // A child of the window; freed first so its workers end before the window goes.
    QPointer<TOrvFileDialogPreviewSide> FPreviewSide;
    bool FFormOwnsController = false;
    // The view options popup, alive while it runs.
    QPointer<TRetroPopupForm> FViewOptionsForm;

    std::vector<QIcon> FSmallIcons;
    std::vector<QIcon> FLargeIcons;
};

// Runs one dialog for the request; the controller is freed on every way out.
bool ExecuteOrvFileDialog(QWidget* AOwner, const TOrvFileDialogRequest& ARequest, TOrvFileDialogResult& AResult);

// One format and all files; true with exactly one full path when accepted, else false and an empty name.
bool SelectOrvFile(QWidget* AOwner, TOrvFileDialogMode AMode, TOrvFileFormatId AFormatId,
                   const std::string& ATitleTextId, const std::string& AContextId,
                   const std::string& AInitialDirectory, const std::string& ASuggestedFileName,
                   std::string& AFileName, const std::string& ADefaultExtension = {},
                   TOrvPendingFilePreviewSourceRef APendingSource = {});

} // namespace orvik
