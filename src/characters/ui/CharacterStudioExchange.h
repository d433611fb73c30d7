#pragma once
// The studio's exchange popup and its source export dialog. The file choices go to a slot the
// program fills once with its own file dialog, shared by every studio window.
#include "characters/CharacterEditDocument.h"
#include "characters/CharacterStudioExchangeRules.h"
#include "exchange/AtariSourceExport.h"
#include "model/AtariGraphicsModes.h"
#include "model/AtariSourceExportOptions.h"

#include <QDialog>

#include <memory>
#include <string>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvik {

class TRetroPopupForm;

// Empty: every file choice counts as cancelled.
void SetCharacterStudioFileChooser(TCharacterStudioChooseFile AChooser);

// The popup's results: which of its four buttons closed it.
enum : int {
    CharacterStudioExchangeImport = 100,
    CharacterStudioExchangePng,
    CharacterStudioExchangeRaw,
    CharacterStudioExchangeSource
};

// Built with the stored list choices, not run; the caller runs and frees it.
std::unique_ptr<TRetroPopupForm> CreateCharacterStudioExchangePopup(QWidget* AOwner,
                                                                    const TCharacterStudioImportSettings& ASettings);

class TCharacterStudioSourceExportForm : public QDialog {
public:
    TCharacterStudioSourceExportForm(QWidget* AOwner, const std::string& AIdentifier,
                                     const TAtariSourceExportOptions& AOptions, bool AProportionalPixels,
                                     TAtariGraphicsMode AGraphicsMode, const TCharacterTileArray& ATiles);

    // The identifier edit's text, trimmed.
    std::string BaseIdentifier() const;
    TAtariSourceDocument SourceDocument() const;
    const TAtariSourceExportOptions& Options() const { return FOptions; }
    void UpdatePreview();

private:
    void OptionsChanged();

    TCharacterTileArray FTiles;
    TAtariGraphicsMode FGraphicsMode;
    bool FProportionalPixels;
    TAtariSourceExportOptions FOptions;
    QComboBox* FLanguageCombo = nullptr;
    QLineEdit* FIdentifierEdit = nullptr;
    QComboBox* FNumberFormatCombo = nullptr;
    QComboBox* FBytesPerLineCombo = nullptr;
    QPlainTextEdit* FPreviewMemo = nullptr;
    QPushButton* FExportButton = nullptr;
};

} // namespace orvik
