/*
 * Opens the library inside an AAX bundle and resolves its entry points into the public function
 * pointers, collecting every failure in mError. Loaded holds only when dlopen worked and mError
 * stayed empty. For "/x/Gain.aaxplugin" the library is
 * "/x/Gain.aaxplugin/Contents/x86_64-linux/Gain.aaxplugin".
 */
#include "tests/support/aax-host/AaxModuleLoader.h"

#include <dlfcn.h>

#include <filesystem>

namespace aax_test_host
{

std::string AaxModuleLoader::LibraryPath(const std::string& bundlePath)
{
    const std::filesystem::path bundle(bundlePath);
    return (bundle / "Contents" / "x86_64-linux" / bundle.filename()).string();
}

AaxModuleLoader::AaxModuleLoader(const std::string& bundlePath)
{
    // RTLD_NOW makes undefined symbols fail here rather than at a later call.
    mHandle = dlopen(LibraryPath(bundlePath).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (mHandle == nullptr)
    {
        const char* error = dlerror();
        mError = error == nullptr ? "dlopen failed" : error;
        return;
    }
    Find(registerPlugin, "ACFRegisterPlugin");
    Find(registerComponent, "ACFRegisterComponent");
    Find(getClassFactory, "ACFGetClassFactory");
    Find(canUnloadNow, "ACFCanUnloadNow");
    Find(startup, "ACFStartup");
    Find(shutdown, "ACFShutdown");
    Find(getSDKVersion, "ACFGetSDKVersion");
}

AaxModuleLoader::~AaxModuleLoader()
{
    if (mHandle != nullptr)
        dlclose(mHandle);
}

template <typename Function>
void AaxModuleLoader::Find(Function& function, const char* name)
{
    function = reinterpret_cast<Function>(dlsym(mHandle, name));
    // Missing names are joined with "; ", so two misses read "missing export A; missing export B".
    if (function == nullptr)
        mError += std::string(mError.empty() ? "" : "; ") + "missing export " + name;
}

} // namespace aax_test_host
