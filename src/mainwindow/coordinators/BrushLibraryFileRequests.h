#pragma once
// The brush library editor's file choices as requests to the program's file dialog.
#include "canvas/BrushLibraryEditing.h"
#include "filedialog/OrvFileDialogRequest.h"

#include <functional>
#include <string>

namespace orvik {

TOrvFileDialogRequest BrushLibraryOpenRequest(const std::string& AInitialFolder);
// The dialog previews the library about to be written from AText.
TOrvFileDialogRequest BrushLibrarySaveRequest(const std::string& AInitialFolder, const TBrushDefinition& ADefinition,
                                              const std::string& AText);

// Slots that run ARunner with those requests, starting in ACurrentFolder(); an empty runner leaves
// both slots empty.
TBrushLibraryFileSlots BrushLibraryFileSlots(TOrvFileDialogRunner ARunner,
                                             std::function<std::string()> ACurrentFolder);

} // namespace orvik
