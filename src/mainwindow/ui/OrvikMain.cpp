// The program's main block.
#include "mainwindow/ui/ProgramStartup.h"

int main(int argc, char** argv) { return orvik::RunProgram(argc, argv); }
