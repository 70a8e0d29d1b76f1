// main() for suites that need a display: one QApplication for the whole run.
#include "GLContext.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
    {
        // Listing runs no test and needs no display: CTest lists every suite, the ones
        // of a label it will not run included.
        return RUN_ALL_TESTS();
    }
    QApplication app(argc, argv);
    int result = RUN_ALL_TESTS();
    GLKeepDriversLoaded();
    return result;
}
