#include "hosts/aax/melvora/MelvoraAaxJuceRuntime.h"

MelvoraAaxMessageThread::MelvoraAaxMessageThread() : juce::Thread("Melvora AAX message thread")
{
    startThread();
    // Until the loop runs, a message posted by the first effect object would wait for nobody.
    started.wait(-1);
}

MelvoraAaxMessageThread::~MelvoraAaxMessageThread()
{
    juce::MessageManager::getInstance()->stopDispatchLoop();
    stopThread(-1);
}

void MelvoraAaxMessageThread::run()
{
    auto* messageManager = juce::MessageManager::getInstance();
    messageManager->setCurrentThreadAsMessageThread();
    started.signal();
    messageManager->runDispatchLoop();
}
