#pragma once
// The palette list on a window: a combo box of the palette files found among the program's
// resources, and loading the one picked.
#include <string>
#include <vector>

class QComboBox;

namespace orvik {

class TAtariPalette;

// Replaces the box's items and AFileList with the palette files (shown without folder and
// extension) and selects "altirra.act" in any letter case (the last one if several), else the first
// file. Returns the selected index, -1 when there are no files; -1 and nothing changed for no box.
// The box emits no signals meanwhile: filling is not a user's pick.
int FillPaletteComboBox(QComboBox* AComboBox, std::vector<std::string>& AFileList);

// Loads entry AIndex of the list into the palette and selects it in the box (if given, without
// signals). False and nothing done for no palette or list or an index outside the list; errors of
// reading the file pass to the caller, with the palette and the box unchanged.
bool LoadPaletteFromList(TAtariPalette* APalette, QComboBox* AComboBox, const std::vector<std::string>* AFileList,
                         int AIndex);

} // namespace orvik
