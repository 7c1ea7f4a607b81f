#pragma once

#include "app/Application.h"

// The game's application: the framework's start-up with the game's own classes, scripts and scenes.
class FarwanderApp : public VQ2::Application {
public:
    static constexpr const char* kManifestFile = "properties/application.xml";

    FarwanderApp();
    ~FarwanderApp() override;

    void registerFactories() override;
    void teardown() override;
};
