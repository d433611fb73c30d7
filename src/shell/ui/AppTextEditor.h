#pragma once
// The text override editor of developer mode: lists catalogue keys with their default and
// override, edits the selected key's own text, restores defaults, and imports or exports the
// overrides. Opened for one window it lists that window's keys and outlines there the control
// whose text is selected. Every change is saved at once and shown in every open window.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QTimer;

namespace orvik {

// The program's own file dialog, for the overrides JSON file (this layer cannot show it). An empty
// slot leaves its button without effect; false means cancelled.
struct TAppTextEditorFiles {
    std::function<bool(std::string& AFileName)> ChooseImportFile;
    std::function<bool(std::string& AFileName)> ChooseExportFile;
};

// The outline around the edited control: a black and, inside it, a yellow 1-pixel frame. It never
// takes the mouse.
class TAppTextSelectionMarker final : public QWidget {
    Q_OBJECT

public:
    explicit TAppTextSelectionMarker(QWidget* AParent = nullptr);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
};

class TAppTextEditorController final : public QObject {
    Q_OBJECT

public:
    TAppTextEditorController(QDialog& AForm, std::string AScopeCaption, std::string AScopePrefix, QWidget* ATargetForm,
                             TAppTextEditorFiles AFiles);
    ~TAppTextEditorController() override;

    void Build();
    void RefreshList();
    // Seams for tests, which check what is outlined. The outlined control; nullptr while nothing is
    // outlined.
    QWidget* MarkedControl() const { return FMarkerTarget; }
    TAppTextSelectionMarker* Marker() const { return FMarker; }

private:
    std::string SelectedKey() const;
    void ShowRow(int ARow);
    void UpdateStatus();
    void ApplyClick();
    void RestoreClick();
    void RestoreAllClick();
    void ImportClick();
    void ExportClick();
    // Saves the catalogue and shows the texts everywhere; an error is shown and the list stays.
    void SaveAndNotify();
    void MarkKey(const std::string& AKey);
    void PlaceMarker();
    void HideMarker();

    QDialog& FForm;
    QPointer<QWidget> FTargetForm;
    TAppTextEditorFiles FFiles;
    QPointer<QLineEdit> FSearchEdit;
    QPointer<QTableWidget> FGrid;
    QPointer<QPlainTextEdit> FEditor;
    QPointer<QLabel> FStatusBar;
    std::vector<std::string> FKeys;
    bool FUpdating = false;
    std::string FScopePrefix; // lower case; empty for all keys
    std::string FScopeCaption;
    QPointer<TAppTextSelectionMarker> FMarker;
    QPointer<QWidget> FMarkerTarget;
    QTimer* FHighlightTimer = nullptr;
};

// The editor's window with its controller, not shown; the caller owns it.
std::unique_ptr<QDialog> CreateAppTextEditor(QWidget* AOwner, QWidget* ATargetForm, const std::string& AScopePrefix,
                                             const std::string& AScopeCaption, const TAppTextEditorFiles& AFiles);
void ShowAppTextEditor(QWidget* AOwner, QWidget* ATargetForm, const std::string& AScopePrefix,
                       const std::string& AScopeCaption, const TAppTextEditorFiles& AFiles);
// Every key of the catalogue.
void ShowAllAppTexts(QWidget* AOwner, const TAppTextEditorFiles& AFiles);
// The keys of one window ("ui." and its scope); nothing for no window.
void ShowAppTextEditorForForm(QWidget* AOwner, QWidget* AForm, const TAppTextEditorFiles& AFiles);

} // namespace orvik
