#include "FarwanderApp.h"

FarwanderApp::FarwanderApp() : VQ2::Application(kManifestFile) {}

FarwanderApp::~FarwanderApp()
{
    teardown();
}

void FarwanderApp::registerFactories()
{
    VQ2::Application::registerFactories();
}

void FarwanderApp::teardown()
{
    VQ2::Application::teardown();
}
