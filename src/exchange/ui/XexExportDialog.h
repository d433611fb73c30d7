#pragma once
// The XEX export dialog: the memory layout and whether PMG and DLI go into the program, with a
// status line that rebuilds the program on every change.
#include "exchange/XexViewerProgram.h"

#include <memory>

class QDialog;
class QWidget;

namespace orvik {

// Built hidden over the inputs (not owned, they must outlive the dialog); the layout edits start
// from AInputs.Layout.
std::unique_ptr<QDialog> CreateXexExportDialog(QWidget* AOwner, const TXexProgramInputs& AInputs,
                                               bool AAssemblySource);
// True when the user exported: AInputs.Layout then holds the five addresses, and the two flags
// tell whether the DLI program and the PMG document go into the program. The check build runs
// before the dialog closes; its error is shown and the dialog stays.
bool ExecuteXexExportDialog(QWidget* AOwner, TXexProgramInputs& AInputs, bool AAssemblySource, bool& ADliChosen,
                            bool& APmgChosen);

} // namespace orvik
