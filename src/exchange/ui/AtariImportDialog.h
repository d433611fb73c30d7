#pragma once
// The dialog in which the user confirms how an Atari file is read: every interpretation of the
// file in a list, the selected one decoded on each change with a preview of the screen and its
// nine colour registers, what survives the import, another file to pick, and the destination.
#include "exchange/AtariBinaryImport.h"
#include "model/Geometry.h"
#include "platform/CanvasSurface.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace orvik {

class TAtariPalette;
class TRetroPaintBox;

// Asks for another file starting from the current one; false when cancelled.
using TAtariImportFileChooser = std::function<bool(const std::string& ACurrentFileName, std::string& AFileName)>;

// "Narrow", "Normal" or "Wide" by the bytes per row.
std::string AtariImportWidthClass(std::int32_t ARowBytes);
std::string AtariImportCandidateText(const TAtariBinaryImportCandidate& ACandidate);
// -1 for none; with MIC first, the plainest four-colour wide reading of the list.
int DefaultAtariImportCandidateIndex(const TAtariBinaryImportCandidates& ACandidates);

class TAtariImportDialogController : public QObject {
    Q_OBJECT
public:
    TAtariImportDialogController(QComboBox* ACombo, QPlainTextEdit* ADetails, QLabel* AFileLabel,
                                 TRetroPaintBox* APreview, QPushButton* AImportButton, QDialog* AForm,
                                 const std::string& AFileName, const std::vector<std::uint8_t>& AData,
                                 const TAtariBinaryImportCandidates& ACandidates, const TAtariPalette* APalette,
                                 TAtariImportFileChooser AChooser);

    // The list and the file label from the loaded file, the default candidate selected.
    void FillCandidates();
    void CandidateChanged();
    // False when nothing valid is selected.
    bool SelectedImport(std::string& AFileName, std::vector<std::uint8_t>& AData,
                        TAtariBinaryImportCandidate& ACandidate) const;
    // Errors are shown in a box; the file loaded before stays.
    void LoadImportFile(const std::string& AFileName);
    void ChooseImportFile();
    void PaintImportPreview();

    // Where the preview box draws the picture now.
    TRect PreviewRect() const;
    const TAtariColorRegisters& Registers() const { return FRegisters; }
    const std::string& FileName() const { return FFileName; }

    // Seams for tests: whether the box shows a picture, and the picture it shows.
    bool HasPreview() const { return FHasPreview; }
    const TRgbImage& PreviewBitmap() const { return FBitmap; }

private:
    void AddDetail(const std::string& ALine);

    TRgbImage FBitmap;
    TAtariBinaryImportCandidates FCandidates;
    QComboBox* FCombo;
    std::vector<std::uint8_t> FData;
    QPlainTextEdit* FDetails;
    QLabel* FFileLabel;
    std::string FFileName;
    QDialog* FForm;
    bool FHasPreview = false;
    QPushButton* FImportButton;
    const TAtariPalette* FPalette;
    TRetroPaintBox* FPreview;
    TAtariColorRegisters FRegisters{};
    TAtariImportFileChooser FChooser;
};

// Built for one run; the palette and the chooser's captures must outlive it. No candidates raise
// EAtariBinaryImportError before any window exists.
std::unique_ptr<QDialog> CreateAtariDataImportDialog(QWidget* AOwner, const std::string& AFileName,
                                                     const std::vector<std::uint8_t>& AData,
                                                     const TAtariBinaryImportCandidates& ACandidates,
                                                     const TAtariPalette* APalette, TAtariImportFileChooser AChooser);
// True on Import with a valid selection, which AChoice then holds: the file (maybe another one),
// its bytes, the reading, and whether the active screen is replaced rather than a new one added.
// ACheck, the owner's check of the step, runs on the choice at Import: false, with the reason in
// AError, tells the reason in an error box and shows the dialog again with everything chosen.
bool ExecuteAtariDataImportDialog(QWidget* AOwner, const std::string& AFileName, const std::vector<std::uint8_t>& AData,
                                  const TAtariBinaryImportCandidates& ACandidates, const TAtariPalette* APalette,
                                  TAtariImportFileChooser AChooser, TAtariImportChoice& AChoice,
                                  const std::function<bool(const TAtariImportChoice& AChoice, std::string& AError)>&
                                      ACheck = {});

} // namespace orvik
