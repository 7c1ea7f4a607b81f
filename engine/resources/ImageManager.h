#pragma once

#include "core/Task.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace VQ2 {

class ImageData;
class Mutex;
class TaskManager;

// Registry of live image data. Fixed entries are never purged; managed ones give up their device
// resources once they have not been used for kIdleMs, checked once per frame as the last frame
// task. The lists hold weak references only, so the registry never keeps image data alive; an
// entry whose image data has gone is skipped and dropped.
class ImageManager : public iTask {
public:
    static constexpr const char* kMutexName = "ImageManager::m_VectorAccessMutex";
    // Managed image data unused for longer than this is released.
    static constexpr uint64_t kIdleMs = 500;

    // Without a task manager there is no clock and the purge does nothing.
    explicit ImageManager(TaskManager* taskManager);
    // Releases the managed image data still alive.
    ~ImageManager() override;

    ImageManager(const ImageManager&) = delete;
    ImageManager& operator=(const ImageManager&) = delete;

    // Adds the image data to the fixed list (never purged) or the managed list. Registering
    // counts as a use, so new image data is not released in its first frame.
    void registerImageData(const std::shared_ptr<ImageData>& imageData, bool fixed);
    // Removes the first entry of that image data, looked for in the fixed list first.
    void unregisterImageData(const ImageData* imageData);
    // Releases every live, managed image data (device reset).
    void releaseAll();
    // The device-resource release of every live image data of both lists (teardown, after the
    // loader thread has stopped).
    void releaseAllLists();

    // The idle purge: releases managed image data idle for longer than kIdleMs.
    void run(int elapsedMs) override;

    // The task manager's frame time in milliseconds; 0 without one.
    uint64_t getCurrentTime() const;
    TaskManager* getTaskManager() const { return m_TaskManager; }
    void setTaskManager(TaskManager* taskManager) { m_TaskManager = taskManager; }

    // Entry counts, dropped entries not included.
    int fixedCount() const;
    int managedCount() const;

private:
    struct Entry {
        const ImageData* address;
        std::weak_ptr<ImageData> imageData;
    };

    static void dropExpired(std::vector<Entry>& entries);

    std::unique_ptr<Mutex> m_VectorAccessMutex;
    std::vector<Entry> m_FixedImages;
    std::vector<Entry> m_ManagedImages;
    TaskManager* m_TaskManager;
};

} // namespace VQ2
