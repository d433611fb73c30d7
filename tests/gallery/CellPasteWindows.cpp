// The paste-mode dialog of the map editor, as a paste into a map opens it.
#include "Gallery.h"

#include "workspaces/ui/CharacterPasteDialog.h"

#include <QDialog>

namespace orvik::gallery {

std::unique_ptr<QWidget> BuildCharacterPasteDialog()
{
    return CreateCharacterPasteDialog(nullptr, TCharacterCellPasteMode::ccpmTargetCharacterSets);
}

} // namespace orvik::gallery
