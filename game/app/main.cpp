#include "FarwanderApp.h"
#include "platform/Platform.h"

// The program takes no command line: the data folder and the manifest say everything.
int main(int, char**)
{
    VQ2::Platform::returnMemoryToSystem();
    return VQ2::runApplication([] { return std::unique_ptr<VQ2::Application>(new FarwanderApp()); });
}
