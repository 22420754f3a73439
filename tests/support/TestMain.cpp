#include <QApplication>

#include <gtest/gtest.h>

// Every test program runs with an application object, so that GUI tests can drive
// real forms offscreen and the rest may use Qt freely.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
