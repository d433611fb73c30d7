#pragma once
// The preview side of the file dialog: the right-hand panel (picture with pages, information lines,
// raw-data options, save-preview modes, pending variants), the worker threads that build previews
// and thumbnails away from the window, and the thumbnail cache of the list. It sees the dialog
// only through its port, so the window's controller keeps the list, the name field and the filters.
#include "filedialog/OrvFileBrowser.h"
#include "filedialog/OrvFileDialogModel.h"
#include "filedialog/OrvFileDialogRequest.h"
#include "filedialog/OrvFilePreview.h"
#include "filedialog/OrvFilePreviewRegistry.h"

#include <QImage>
#include <QObject>
#include <QRect>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QComboBox;
class QEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class QToolButton;
class QWidget;

namespace orvik {

// Raw data without a header: the formats whose previews need the geometry of the options block.
bool IsRawPreviewFormat(TOrvFileFormatId AFormatId);
// 1, 2 or 4 when the format or the file's extension fixes the bit depth, else 0.
std::int32_t DefaultRawBitsPerPixel(TOrvFileFormatId AFormatId, const std::string& AFileName);
// The picture scaled into the box keeping its proportions, centred; empty when any side is not positive.
QRect FitRectKeepingAspect(std::int32_t ASourceWidth, std::int32_t ASourceHeight, std::int32_t ABoxWidth,
                           std::int32_t ABoxHeight);
// Lower-cased full path, size, time in milliseconds and format ordinal joined by "|".
std::string OrvThumbnailKey(const TOrvFileEntry& AEntry, TOrvFileFormatId AFormatId);

enum class TOrvFilePreviewWorkKind : std::uint8_t { opwkSelectedFile, opwkThumbnail };

// What the side asks of the dialog. Empty slots are skipped; an empty Boolean query allows.
struct TOrvFileDialogPreviewPort {
    // The selected filter's format, or the one detected for the selected file or typed name.
    std::function<TOrvFileFormatId()> CurrentFormat;
    std::function<TOrvFileFormatId()> SelectedFilterId;
    // The list's selected entry (file or folder); none without a selection.
    std::function<std::optional<TOrvFileEntry>()> SelectedEntry;
    // The full path of the trimmed name field; empty when the field is blank.
    std::function<std::string()> TypedPath;
    // The responsive layout may hide the panel although the user wants it.
    std::function<bool()> PreviewPanelVisible;
    // The list shows thumbnails (icon view), not the report.
    std::function<bool()> ListShowsIcons;
    // Items that intersect the list's client area, in index order, still showing the generic
    // file or Atari data icon.
    std::function<std::vector<TOrvFileEntry>()> VisibleThumbnailCandidates;
    // The item of that path shows the picture (ThumbnailSize() x ThumbnailSize()*3/4); a null
    // image means the "failed" icon.
    std::function<void(const std::string& AFullPath, const QImage& AThumbnail)> SetItemThumbnail;
    // Every item back to its generic icon (the thumbnails were dropped).
    std::function<void()> ResetItemIcons;
    // Paints the icon button id (TIconButtonId ordinal: 135 previous, 136 next page) the way the dialog paints its own.
    std::function<void(QAbstractButton* AButton, std::int32_t AIconId)> PaintIcon;
    // True when a click on that icon button was the dialog's (developer mode), not a page step.
    std::function<bool(QAbstractButton* AButton, std::int32_t AIconId)> IconClickTaken;
};

// A thumbnail's place in the cache.
enum class TOrvThumbnailState : std::uint8_t { otsUnknown, otsNoPicture, otsPicture, otsFailed };
struct TOrvThumbnailLookup {
    TOrvThumbnailState State = TOrvThumbnailState::otsUnknown;
    QImage Image;
};

// Set (true) on a page button that developer mode gave a place of its own; the bar then leaves it there.
inline constexpr char UserPlacedButtonProperty[] = "orvikUserPlaced";

class TOrvFileDialogPreviewSide : public QObject {
    Q_OBJECT
public:
    static constexpr int PreviewDelayMs = 200;
    static constexpr int ThumbnailDelayMs = 60;
    static constexpr std::size_t ThumbnailCacheLimit = 256;

    // AWindow parents the panel; the registry is shared with the workers and may be null (no previews).
    TOrvFileDialogPreviewSide(QWidget* AWindow, const TOrvFileDialogRequest& ARequest, TOrvFileDialogPreviewPort APort,
                              std::shared_ptr<TOrvFilePreviewRegistry> ARegistry);
    // Stops the workers first (see StopWorkers).
    ~TOrvFileDialogPreviewSide() override;

    // The right-hand panel (270 wide) for the window to place; the blocks below live inside it.
    QWidget* PreviewPanel() const { return FPanel; }
    // Previous and next page: icon buttons the dialog's developer mode may move.
    std::array<QToolButton*, 2> PageButtons() const { return {FPreviousButton, FNextButton}; }
    // Seams for tests: the raw-data block and the variant list, which show only where they apply.
    QWidget* RawOptionsPanel() const { return FRawPanel; }
    QWidget* PendingVariantPanel() const { return FVariantPanel; }

    // Shows or hides the raw-data block for the current format and fills it (construction, filter
    // change, name edit, list selection).
    void UpdateRawOptions();
    // Refills the variant list for the current format in save mode with a pending source (same moments).
    void UpdatePendingVariants();
    // Refills the "result / existing file" choice in save mode with a pending source (same moments).
    void UpdateSavePreviewModes();

    // Drops the shown preview and builds a new one after 200 ms of quiet (selection, name edit, choices).
    void SchedulePreview();
    // Drops the shown preview and builds the panel now (construction, navigation, filter, view, refresh).
    void RefreshPreview();
    // The preview check box or the layout hid the panel: drops the shown preview and late results.
    void DropPreview();

    // The variant the user chose, else the request's default.
    TOrvPendingPreviewVariantId SelectedPendingVariant() const;
    // The raw parameters of the options block (Enabled false when a field is not a number).
    TOrvRawPreviewParameters ReadRawPreviewOptions() const;
    // The raw parameters for one preview or thumbnail of that format and file.
    TOrvRawPreviewParameters RawPreviewFor(TOrvFileFormatId AFormatId, const std::string& AFileName) const;
    const TOrvRawPreviewParameters& RawPreview() const { return FRawPreview; }

    // After a refill of the list: older thumbnail results are dropped (the cache stays).
    void AdvanceThumbnailGeneration();
    // Drops the cache and every item's thumbnail (raw options changed, cache full).
    void ResetThumbnails();
    // Restarts the 60 ms walk over the visible items when the list shows icons.
    void ScheduleThumbnails();
    // One step of that walk; true when the next step may follow at once.
    bool RequestNextThumbnail();
    // What the cache knows of the file, for items being (re)filled.
    TOrvThumbnailLookup LookupThumbnail(const TOrvFileEntry& AEntry, TOrvFileFormatId AFormatId) const;
    // Clamped to 64..128, then 64 and 128 stay and anything else is 96; true when the size changed (cache dropped: refill the list).
    bool SetThumbnailSize(std::int32_t ASize);
    std::int32_t ThumbnailSize() const { return FThumbnailSize; }

    // Asks every worker to stop and drops their results, queued or still to come (closing). It
    // waits for none of them: one stuck on a file is left to end on its own.
    void StopWorkers();

    // For tests: workers started so far, and whether one is still running or awaited.
    int StartedWorkerCount() const { return FStartedWorkers; }
    bool HasWorkers() const { return !FWorkers.empty(); }
    const TOrvFilePreviewModel* DisplayedPreview() const { return FDisplayedPreview.get(); }
    // For tests: the shown picture as it came, before it is fitted to its box (null when none), and
    // the information lines.
    QImage PreviewPicture() const;
    QPlainTextEdit* PreviewInfo() const { return FPreviewInfo; }

protected:
    bool event(QEvent* AEvent) override;

private:
    struct TWorker;
    struct TResult;
    class TResultEvent;
    struct TResultTarget;

    void BuildPanel();
    void BuildRawPanel();
    void RawOptionChange(QObject* ASender);
    void StartSelectedFilePreview(const TOrvFileEntry& AEntry, TOrvFileFormatId AFormatId);
    void StartThumbnailWorker(const TOrvFileEntry& AEntry, TOrvFileFormatId AFormatId);
    void StartWorker(TOrvFilePreviewWorkKind AKind, const TOrvFileEntry& AEntry, TOrvFileFormatId AFormatId);
    void CancelWorkers(TOrvFilePreviewWorkKind AKind);
    bool HasLiveThumbnailWorker() const;
    void HandleResult(std::unique_ptr<TResult> AResult);
    void ApplyThumbnailResult(const TOrvFilePreviewModel& AModel, const TOrvFileEntry& AEntry,
                              TOrvFileFormatId AFormatId);
    QImage FittedThumbnail(const QImage& APicture) const;
    bool PanelVisible() const;
    void InvalidatePreview();
    void ShowPreviewModel(std::unique_ptr<TOrvFilePreviewModel> AModel, const TOrvFileEntry& AEntry, bool APending,
                          TOrvFileFormatId AFormatId);
    void RenderPreviewModel();
    void ShowPreviewPage(bool AUpdateThumbnail);
    void StepPage(int ADelta);
    std::unique_ptr<TOrvFilePreviewModel> BuildPendingPreview(std::string& ATargetPath) const;
    bool ShowsPendingResult() const;
    bool GetPreviewEntry(TOrvFileEntry& AEntry) const;
    TOrvFileFormatId CurrentFormat() const;
    TOrvFileFormatId SelectedFilterId() const;
    std::string TypedPath() const;
    void ShowLines();
    void SetPicture(const QImage& AImage);

    TOrvFileDialogRequest FRequest;
    TOrvFileDialogPreviewPort FPort;
    std::shared_ptr<TOrvFilePreviewRegistry> FRegistry;

    QWidget* FPanel = nullptr;
    QLabel* FPreviewLabel = nullptr;
    QWidget* FModePanel = nullptr;
    QComboBox* FModeCombo = nullptr;
    QWidget* FRawPanel = nullptr;
    QComboBox* FRawInterpretationCombo = nullptr;
    QLineEdit* FRawWidthEdit = nullptr;
    QLineEdit* FRawHeightEdit = nullptr;
    QComboBox* FRawBitsCombo = nullptr;
    QComboBox* FRawPackingCombo = nullptr;
    QLineEdit* FRawRowBytesEdit = nullptr;
    QLineEdit* FRawOffsetEdit = nullptr;
    QWidget* FVariantPanel = nullptr;
    QComboBox* FVariantCombo = nullptr;
    QWidget* FPagePanel = nullptr;
    QToolButton* FPreviousButton = nullptr;
    QLabel* FPageLabel = nullptr;
    QToolButton* FNextButton = nullptr;
    class TImageView;
    TImageView* FPreviewImage = nullptr;
    QPlainTextEdit* FPreviewInfo = nullptr;
    QTimer* FPreviewTimer = nullptr;
    QTimer* FThumbnailTimer = nullptr;

    TOrvRawPreviewParameters FRawPreview;
    bool FUpdatingRawPreview = false;
    bool FUpdatingSavePreviewModes = false;
    TOrvPendingPreviewVariants FPendingVariants;
    // The pending result last built: the document cannot change while the dialog is open, so a
    // name edit that keeps the format and variant shows it again instead of building it anew. The
    // model comes back here when the panel drops it, and its picture is kept with it.
    struct TKeptPendingPreview {
        TOrvFileFormatId FormatId = TOrvFileFormatId::offUnknown;
        TOrvPendingPreviewVariantId VariantId = TOrvPendingPreviewVariantId::oppvDefault;
        std::unique_ptr<TOrvFilePreviewModel> Model;
        const TOrvFilePreviewPage* PicturePage = nullptr;
        QImage Picture;
    };
    mutable std::optional<TKeptPendingPreview> FKeptPendingPreview;
    QImage PagePicture(const TOrvFilePreviewPage& APage);

    std::vector<std::string> FLines;
    std::unique_ptr<TOrvFilePreviewModel> FDisplayedPreview;
    TOrvFileEntry FDisplayedPreviewEntry;
    TOrvFileFormatId FDisplayedPreviewFormat = TOrvFileFormatId::offUnknown;
    bool FDisplayedPreviewPending = false;
    int FPreviewPageIndex = 0;
    std::int64_t FPreviewGeneration = 0;
    std::int64_t FPreviewTimerGeneration = 0;

    std::int64_t FThumbnailGeneration = 0;
    std::int32_t FThumbnailSize = 96;
    std::map<std::string, TOrvThumbnailLookup> FThumbnails;

    std::shared_ptr<std::mutex> FRegistryLock;
    std::shared_ptr<TResultTarget> FResultTarget;
    std::vector<std::shared_ptr<TWorker>> FWorkers;
    std::uint64_t FNextWorkerId = 0;
    int FStartedWorkers = 0;
};

} // namespace orvik
