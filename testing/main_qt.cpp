#include <gtest/gtest.h>
#include <QApplication>
#include <cstdlib>

int main(int argc, char **argv)
{
    // Test discovery runs the program outside the test environment; Qt aborts without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
