// Test entry for suites that need a QApplication (run with QT_QPA_PLATFORM=offscreen). The
// program's own application class, so that tests meet its event handling.
#include "platform/qt/OrvikApplication.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    orvik::TOrvikApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
