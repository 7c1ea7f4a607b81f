/*
 * Keeps two lists of weak references to image data and, on each run, releases managed image data
 * that has been idle too long. Registration moves lastUse forward and run measures age against the
 * same task manager clock. One mutex guards the lists in every method that touches them except
 * releaseAllLists. Expired entries stay until the next registration in their list, an
 * unregistration or, for managed ones, a run; until then the loops and counts pass over them.
 */
#include "resources/ImageManager.h"

#include "app/TaskManager.h"
#include "core/Mutex.h"
#include "core/MutexLock.h"
#include "render/ImageData.h"

#include <algorithm>

namespace VQ2 {

ImageManager::ImageManager(TaskManager* taskManager)
    : m_VectorAccessMutex(Mutex::create(kMutexName)), m_TaskManager(taskManager)
{
}

ImageManager::~ImageManager()
{
    releaseAll();
}

uint64_t ImageManager::getCurrentTime() const
{
    return m_TaskManager ? m_TaskManager->getCurrentTime() : 0;
}

// Changes the list in place and keeps the order of the live entries; callers hold the list mutex.
void ImageManager::dropExpired(std::vector<Entry>& entries)
{
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [](const Entry& entry) { return entry.imageData.expired(); }),
        entries.end());
}

void ImageManager::registerImageData(const std::shared_ptr<ImageData>& imageData, bool fixed)
{
    if (!imageData)
        return;
    const uint64_t now = getCurrentTime();
    MutexLock lock(m_VectorAccessMutex.get());
    // The stamp only moves forward, so a later use already recorded on the image data is kept.
    if (imageData->lastUse < now)
        imageData->lastUse = now;
    std::vector<Entry>& list = fixed ? m_FixedImages : m_ManagedImages;
    // Image data unregister nothing when they go: their entries are dropped here instead.
    dropExpired(list);
    // Duplicates are not looked for: image data registered twice has two entries and needs two
    // unregistrations.
    list.push_back(Entry{imageData.get(), imageData});
}

void ImageManager::unregisterImageData(const ImageData* imageData)
{
    MutexLock lock(m_VectorAccessMutex.get());
    // A dead entry could share the address of newer image data.
    dropExpired(m_FixedImages);
    dropExpired(m_ManagedImages);
    for (std::vector<Entry>* list : {&m_FixedImages, &m_ManagedImages}) {
        auto found = std::find_if(list->begin(), list->end(),
                                  [imageData](const Entry& entry) { return entry.address == imageData; });
        if (found != list->end()) {
            list->erase(found);
            return;
        }
    }
}

void ImageManager::releaseAll()
{
    MutexLock lock(m_VectorAccessMutex.get());
    for (const Entry& entry : m_ManagedImages) {
        if (std::shared_ptr<ImageData> imageData = entry.imageData.lock())
            imageData->release();
    }
}

void ImageManager::releaseAllLists()
{
    // No mutex is taken here, so no other thread may be using the lists during this call.
    for (std::vector<Entry>* list : {&m_FixedImages, &m_ManagedImages}) {
        for (const Entry& entry : *list) {
            if (std::shared_ptr<ImageData> imageData = entry.imageData.lock())
                imageData->releaseDeviceObjects();
        }
    }
}

void ImageManager::run(int)
{
    if (!m_TaskManager)
        return;
    const uint64_t now = m_TaskManager->getCurrentTime();
    MutexLock lock(m_VectorAccessMutex.get());
    dropExpired(m_ManagedImages);
    for (const Entry& entry : m_ManagedImages) {
        // The locked pointer keeps the image data alive during the release. With now at 1000, a
        // lastUse of 500 is kept and 499 is released; a lastUse of 1005 must fail the "less than"
        // test first, because the unsigned difference would wrap to a huge age.
        std::shared_ptr<ImageData> imageData = entry.imageData.lock();
        // Kept while used within the last kIdleMs (inclusive); a use stamped after the frame's
        // time is no age at all.
        if (imageData && !imageData->released && imageData->lastUse < now && now - imageData->lastUse > kIdleMs)
            imageData->release();
    }
}

int ImageManager::fixedCount() const
{
    MutexLock lock(m_VectorAccessMutex.get());
    return static_cast<int>(std::count_if(m_FixedImages.begin(), m_FixedImages.end(),
                                          [](const Entry& entry) { return !entry.imageData.expired(); }));
}

int ImageManager::managedCount() const
{
    MutexLock lock(m_VectorAccessMutex.get());
    return static_cast<int>(std::count_if(m_ManagedImages.begin(), m_ManagedImages.end(),
                                          [](const Entry& entry) { return !entry.imageData.expired(); }));
}

} // namespace VQ2
