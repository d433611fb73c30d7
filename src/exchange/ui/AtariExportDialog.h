#pragma once
// The export dialog of the active screen: Atari files (format, profile, output size, source area,
// line repeat, padding) or source code (language, label, numbers, contents, a live preview), each
// validated as the user edits. It writes nothing itself. It stays open on top of its owner in a
// loop of its own, so that the crop frame of the source area can be worked on the canvas
// meanwhile; the two sides share the frame through the preview session.
#include "exchange/AtariBinaryExport.h"
#include "model/AtariSourceExportOptions.h"
#include "platform/ModalResult.h"

#include <QWidget>

#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;

namespace orvik {

class TAtariExportPreviewSession;

// The issue as the dialog words it, with the current values.
std::string AtariExportIssueText(const TAtariExportIssue& AIssue, const TAtariExportPayload& APayload,
                                 const TAtariBinaryExportOptions& AOptions);

class TAtariDataExportForm : public QWidget {
    Q_OBJECT
public:
    // ASession may be null; it must outlive the form.
    TAtariDataExportForm(QWidget* AOwner, const TAtariExportPayload& APayload,
                         const TAtariBinaryExportOptions& AInitialOptions,
                         const TAtariSourceExportOptions& AInitialSourceOptions,
                         const std::string& AInitialSourceBaseIdentifier, bool AInitialSourceSelected,
                         TAtariExportPreviewSession* APreview);
    ~TAtariDataExportForm() override;

    // Shown without modality; returns once the form has a result or is hidden (Cancel).
    TModalResult ExecuteModeless();
    // As the Cancel button.
    void Cancel();

    const TAtariBinaryExportOptions& Options() const { return FOptions; }
    bool SourceSelected() const { return FSourceSelected; }
    const TAtariSourceExportOptions& SourceOptions() const { return FSourceOptions; }
    const std::string& SourceBaseIdentifier() const { return FSourceBaseIdentifier; }

signals:
    void Finished();

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;

private:
    void BuildControls();
    void FillExportProfiles();
    void FitLongestTexts();
    void UpdateExportGeometryControls();
    void UpdateSessionActivity();
    void PushOptionsToSession();
    void RefreshExportForm();
    void RefreshFileTab();
    void RefreshSourceTab();
    void RefreshSourcePreview(bool AValid, TAtariSourceContents ASelected);
    void SetIssueLines(QListWidget* AList, const std::vector<std::string>& ALines);
    TAtariSourceContents SelectedSourceContents() const;

    void PageChanged();
    void FormatChanged();
    void GeometryChanged(QObject* ASender);
    void ProfileChanged();
    void LanguageChanged();
    void SourceOptionsChanged();
    void ContentsClicked(QCheckBox* ACheck);
    void CanvasChanged();
    void PreviewTimer();
    void ExportClicked();
    void SetResult(TModalResult AResult);

    TAtariExportPayload FPayload;
    TAtariExportPreviewSession* FPreview;
    TAtariBinaryExportOptions FOptions;
    bool FSourceSelected = false;
    TAtariSourceExportOptions FSourceOptions;
    std::string FSourceBaseIdentifier;
    QTabWidget* FPageControl = nullptr;
    QWidget* FFileTab = nullptr;
    QWidget* FSourceTab = nullptr;
    QGroupBox* FFormatGroup = nullptr;
    QGroupBox* FValidationGroup = nullptr;
    QComboBox* FFormatCombo = nullptr;
    QLabel* FProfileLabel = nullptr;
    QComboBox* FProfileCombo = nullptr;
    QLabel* FFormatInfoLabel = nullptr;
    QWidget* FGeometryPanel = nullptr;
    QComboBox* FWidthCombo = nullptr;
    QLineEdit* FHeightEdit = nullptr;
    QLineEdit* FSourceXEdit = nullptr;
    QLineEdit* FSourceYEdit = nullptr;
    QLineEdit* FSourceWidthEdit = nullptr;
    QLineEdit* FSourceHeightEdit = nullptr;
    QCheckBox* FRepeatLinesCheck = nullptr;
    QCheckBox* FPadAreaCheck = nullptr;
    QTimer* FPreviewRefreshTimer = nullptr;
    QGroupBox* FSourceFormatGroup = nullptr;
    QComboBox* FSourceLanguageCombo = nullptr;
    QLabel* FSourceInfoLabel = nullptr;
    QWidget* FSourceOptionsPanel = nullptr;
    QLineEdit* FSourceIdentifierEdit = nullptr;
    QComboBox* FSourceNumberFormatCombo = nullptr;
    QComboBox* FSourceBytesPerLineCombo = nullptr;
    QGroupBox* FSourceContentsGroup = nullptr;
    QCheckBox* FSourceContentChecks[6] = {};
    QListWidget* FIssueList = nullptr;
    QGroupBox* FSourceValidationGroup = nullptr;
    QListWidget* FSourceIssueList = nullptr;
    QGroupBox* FSourcePreviewGroup = nullptr;
    QPlainTextEdit* FSourcePreviewMemo = nullptr;
    QWidget* FButtonPanel = nullptr;
    QPushButton* FExportButton = nullptr;
    QPushButton* FCancelButton = nullptr;
    QStatusBar* FStatusBar = nullptr;
    bool FUpdatingControls = false;
    TModalResult FDialogResult = mrNone;
};

// On Export the four outputs take the form's values and the result is true. In every case the
// session's canvas event is cleared, the session deactivated and the form freed.
bool ExecuteAtariDataExportDialog(QWidget* AOwner, const TAtariExportPayload& APayload,
                                  TAtariBinaryExportOptions& AOptions, TAtariSourceExportOptions& ASourceOptions,
                                  std::string& ABaseIdentifier, bool& ASourceSelected,
                                  TAtariExportPreviewSession* ASession);

} // namespace orvik
