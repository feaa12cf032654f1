// melvora-key <in.wav>: runs "Learn key" over a recording as the plug-in would hear it, prints when
// and why the detection ended, and the proposed key as the last line (KeyTool.h).

#include "tools/key/KeyTool.h"
#include "tools/key/RecordingFile.h"

#include <iostream>

int main(int argc, char** argv)
{
    return melvora::tools::runKeyTool(std::vector<std::string>(argv + 1, argv + argc),
                                      melvora::tools::readRecordingFile, std::cout, std::cerr);
}
