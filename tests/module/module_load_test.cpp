// A host loading the built module: dlopen registers it with the class
// library, dlclose unregisters it, and the export works whatever the attach
// did.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "bitmap/bmp_image.h"
#include "export/bmp_florwash.h"
#include "platform/classlib/failure_switches.h"
#include "platform/classlib/load_reports.h"
#include "platform/classlib/registered_modules.h"
#include "support/bmp_bytes.h"
#include "support/image_checks.h"

using namespace florwash;

namespace {

// Loads the built module with dlopen under each pair of failure switches, finds its BMPFlorwash
// export with dlsym, and takes the module's load base from dladdr as the instance the class
// library saw. Each case checks the attach result the library reported, the registered-module
// list, and that the export still paints correctly. It then closes the module and expects the
// registration to be gone and the report to read -1. The switches are on only around dlopen, and
// TearDown clears them again if an assertion ends the test early.
struct HostCase {
    const char* name;
    bool failAllocations;
    bool failInitialisations;
    std::int32_t attachResult;
    bool registered;
};

void PrintTo(const HostCase& c, std::ostream* out) { *out << c.name; }

class ModuleLoadTest : public ::testing::TestWithParam<HostCase> {
protected:
    void TearDown() override {
        FailClassLibraryAllocations(0);
        FailExtensionModuleInitialisations(0);
    }

    // Paints a 17 x 14 picture of random colours through the export: 999
    // and a 24-bit file of that size holding the window means worked out in
    // the test inside a white frame.
    void ExpectExportWorks(BMPFlorwashFunction paint) {
        BMPImage source;
        ASSERT_TRUE(source.SetDimensions(17, 14));
        FillRandom(source, 17);
        ASSERT_TRUE(source.Save((dir / "in.bmp").c_str()));
        // Both paths go to the export as UTF-16 strings, and 999 is the return the test expects on
        // success.
        EXPECT_EQ(paint((dir / "in.bmp").u16string().c_str(), (dir / "out.bmp").u16string().c_str()), 999);
        BMPImage painted;
        ASSERT_TRUE(painted.Load((dir / "out.bmp").c_str()));
        EXPECT_EQ(painted.Depth(), 24);
        EXPECT_TRUE(PaintedLikeTheModule(source, painted));
    }

    TempDir dir;
};

TEST_P(ModuleLoadTest, DlopenRegistersAndDlcloseUnregisters) {
    const HostCase& c = GetParam();
    // Each case relies on the previous case's dlclose having unregistered the module.
    ASSERT_EQ(RegisteredExtensionModuleCount(), 0u);
    FailClassLibraryAllocations(c.failAllocations);
    FailExtensionModuleInitialisations(c.failInitialisations);
    // RTLD_NOW resolves every symbol during dlopen, so the attach runs fully here. RTLD_LOCAL
    // keeps the module's symbols out of the global scope, so they can only be reached through this
    // handle.
    void* handle = dlopen(FLORWASH_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    FailClassLibraryAllocations(0);
    FailExtensionModuleInitialisations(0);
    ASSERT_NE(handle, nullptr) << dlerror();

    const auto paint = reinterpret_cast<BMPFlorwashFunction>(dlsym(handle, "BMPFlorwash"));
    ASSERT_NE(paint, nullptr) << dlerror();
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(paint), &info), 0);
    // dli_fbase is the base address at which the module image is mapped; the test expects the
    // class library to have registered it under this address.
    const void* instance = info.dli_fbase;

    EXPECT_EQ(ReportedAttachResult(instance), c.attachResult);
    EXPECT_EQ(RegisteredExtensionModuleCount(), c.registered ? 1u : 0u);
    EXPECT_EQ(RegisteredExtensionModule(0), c.registered ? instance : nullptr);
    // The export is checked in the failure cases too, since it must work whatever the attach did.
    ExpectExportWorks(paint);

    ASSERT_EQ(dlclose(handle), 0) << dlerror();
    EXPECT_EQ(RegisteredExtensionModuleCount(), 0u);
    // After unloading, the library is expected to report -1 for this instance.
    EXPECT_EQ(ReportedAttachResult(instance), -1);
}

INSTANTIATE_TEST_SUITE_P(Host, ModuleLoadTest,
                         ::testing::Values(HostCase{"Registers", false, false, 1, true},
                                           HostCase{"AllocationFails", true, false, 1, false},
                                           HostCase{"InitialisationFails", false, true, 0, false}),
                         [](const ::testing::TestParamInfo<HostCase>& param) { return std::string(param.param.name); });

}  // namespace
