#pragma once

// Loads an AAX module bundle (<name>.aaxplugin/Contents/x86_64-linux/<name>.aaxplugin) with dlopen
// and finds its seven entry points by their plain names; unloads it when destroyed.

#include "hosts/aax/module/ModuleEntryPoints.h"

#include <string>

namespace aax_test_host
{

class AaxModuleLoader
{
public:
    explicit AaxModuleLoader(const std::string& bundlePath);
    ~AaxModuleLoader();

    AaxModuleLoader(const AaxModuleLoader&) = delete;
    AaxModuleLoader& operator=(const AaxModuleLoader&) = delete;

    // True when the library loaded and exports all seven entry points.
    bool Loaded() const { return mHandle != nullptr && mError.empty(); }
    const std::string& Error() const { return mError; }

    ACFRegisterPluginFunction registerPlugin = nullptr;
    ACFRegisterComponentFunction registerComponent = nullptr;
    ACFGetClassFactoryFunction getClassFactory = nullptr;
    ACFCanUnloadNowFunction canUnloadNow = nullptr;
    ACFStartupFunction startup = nullptr;
    ACFShutdownFunction shutdown = nullptr;
    ACFGetSDKVersionFunction getSDKVersion = nullptr;

    // The library's path inside a bundle.
    static std::string LibraryPath(const std::string& bundlePath);

private:
    template <typename Function>
    void Find(Function& function, const char* name);

    void* mHandle = nullptr;
    std::string mError;
};

} // namespace aax_test_host
