#pragma once
// The exchange tests use the shared test folder and file helpers.
#include "platform/TestFolder.h"

namespace orvik::test {

using TScratchFolder = TTestFolder;

} // namespace orvik::test
