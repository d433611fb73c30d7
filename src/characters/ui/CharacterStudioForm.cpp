#include "characters/ui/CharacterStudioForm.h"

#include "characters/ui/CharacterStudioEvents.h"

namespace orvik {

TCharacterStudioForm::TCharacterStudioForm(QWidget* AOwner) : QWidget(AOwner, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose, true);
}

TCharacterStudioForm::~TCharacterStudioForm()
{
    SaveBounds();
    FEvents.reset();
    FEditDocument.reset();
    FIconAtlas.reset();
}

void TCharacterStudioForm::AttachState(std::unique_ptr<TCharacterStudioEvents> AEvents,
                                       std::unique_ptr<TCharacterEditDocument> AEditDocument,
                                       std::unique_ptr<TIconBitmap> AIconAtlas)
{
    FEvents = std::move(AEvents);
    FEditDocument = std::move(AEditDocument);
    FIconAtlas = std::move(AIconAtlas);
}

void TCharacterStudioForm::RestoreBounds() {}

void TCharacterStudioForm::SaveBounds() const {}

bool TCharacterStudioForm::event(QEvent* AEvent) { return QWidget::event(AEvent); }

bool ShowCharacterStudio(const TCharacterStudioOpenRequest&) { return false; }

} // namespace orvik
