// main() for suites that need a display: one QApplication for the whole run.
#include <QApplication>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace
{
// Mesa unloads its driver when the display closes. The driver's one-time allocations,
// reachable only from its own globals, would then look leaked to LeakSanitizer, whose
// report could not even name the library. Pinning the loaded drivers keeps them reachable.
void KeepGraphicsDriversLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*)
        {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
            {
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}
} // namespace
#endif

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
#if defined(__SANITIZE_ADDRESS__)
    KeepGraphicsDriversLoaded();
#endif
    return result;
}
