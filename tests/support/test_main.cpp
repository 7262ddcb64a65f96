// SPDX-License-Identifier: GPL-3.0-or-later
// Entry of every test executable: a QApplication (offscreen under CTest) so that model and window
// tests alike have an event loop, then GoogleTest.
#include <QApplication>
#include <gtest/gtest.h>

// The sanitizers' options live in the executables, so a test run the same way by CTest, by hand
// or under a debugger checks the same things; the environment's variables still override them.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=1:strict_string_checks=1";
}
extern "C" const char *__lsan_default_options()
{
    return "suppressions=" QO_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
extern "C" const char *__ubsan_default_options()
{
    return "print_stacktrace=1";
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The media back end of the client itself (see its main).
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // The client's modules as this build made them (the program itself finds them beside it).
    if (qEnvironmentVariableIsEmpty("QO_MODULE_DIR"))
        qputenv("QO_MODULE_DIR", QO_TEST_MODULE_DIR);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
