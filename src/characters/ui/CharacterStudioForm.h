#pragma once
// The Character Studio's window. It holds no editing logic: it owns the events object, the edit
// document and the icon sheet, and saves its bounds when it goes. Keys, arrows included, reach the
// studio through the form's key preview before any control handles them.
#include "characters/CharacterEditDocument.h"
#include "shell/IconSheet.h"

#include <QWidget>

#include <memory>

namespace orvik {

class TCharacterStudioEvents;

class TCharacterStudioForm : public QWidget {
    Q_OBJECT
public:
    // A separate window owned by AOwner (may be null); it frees itself when closed.
    explicit TCharacterStudioForm(QWidget* AOwner);
    ~TCharacterStudioForm() override;

    // The form owns the three from now on.
    void AttachState(std::unique_ptr<TCharacterStudioEvents> AEvents,
                     std::unique_ptr<TCharacterEditDocument> AEditDocument, std::unique_ptr<TIconBitmap> AIconAtlas);

    TCharacterStudioEvents* Events() const { return FEvents.get(); }
    TCharacterEditDocument* EditDocument() const { return FEditDocument.get(); }
    const TIconBitmap* IconAtlas() const { return FIconAtlas.get(); }

    // [CharacterStudioWindow] of the settings file; a missing place keeps the current bounds.
    void RestoreBounds();
    // Only in the normal window state.
    void SaveBounds() const;

protected:
    // Activation refreshes the buttons' shortcut hints.
    bool event(QEvent* AEvent) override;

private:
    std::unique_ptr<TCharacterStudioEvents> FEvents;
    std::unique_ptr<TCharacterEditDocument> FEditDocument;
    std::unique_ptr<TIconBitmap> FIconAtlas;
};

} // namespace orvik
