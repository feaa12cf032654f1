#pragma once

// Which interfaces the test host offers, so that tests can present older or incomplete hosts.

namespace aax_test_host
{

struct HostOptions
{
    enum class Factory
    {
        Offered,
        Refused,    // the factory query answers a failure
        NullAnswer, // the factory query answers success and a null factory
    };
    Factory factory = Factory::Offered;
    bool hostServices = true;     // the factory creates the trace and assertion services
    bool collection = true;       // the factory creates collections
    bool pluginDefinition = true; // a collection answers the plug-in definition
    bool descriptionHost = true;  // the host answers the description host (the newer-host marker)
    int effectDescriptorVersion = 2;
    int componentDescriptorVersion = 3;
    int propertyMapVersion = 3;
};

} // namespace aax_test_host
