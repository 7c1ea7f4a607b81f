#include "render/softdevice/SoftDeviceFixture.h"

#include "app/TaskManager.h"
#include "render/direct3d/BufferD3D.h"
#include "render/direct3d/ImageDataBufferD3D.h"
#include "render/direct3d/ImageDataD3D.h"
#include "render/direct3d/IndexBufferD3D.h"
#include "render/direct3d/VertexBufferD3D.h"
#include "render/recording/RecordingRenderer.h"
#include "resources/ImageManager.h"

using namespace SoftDeviceTest;
using namespace VQ2;

namespace {

// A renderer that asks the device whether it is lost, as the Direct3D back-end does.
class DeviceAskingRenderer : public RecordingRenderer {
public:
    explicit DeviceAskingRenderer(IDirect3DDevice9* d) : device(d) {}
    void testDeviceLost() override
    {
        if (!deviceLost)
            deviceLost = device->TestCooperativeLevel() < 0;
    }
    IDirect3DDevice9* device;
};

uint32_t picture(int x, int y)
{
    return 0xFF000000u | static_cast<uint32_t>(x * 16) << 16 | static_cast<uint32_t>(y * 16) << 8 | 0x40u;
}

class ImageDataD3DTest : public SoftDeviceFixture {
protected:
    ImageDataD3DTest() : tasks(TaskManager::Clock{[this] { return now; }, [](uint32_t) {}, nullptr}), images(&tasks)
    {
        frameAt(1000);
    }
    void frameAt(uint64_t t)
    {
        now = t;
        tasks.stamp();
    }

    std::shared_ptr<ImageDataBufferD3D> makeTarget(int w, int h)
    {
        auto target = ImageDataBufferD3D::create(nullptr, device, &images, "target", w, h, w, h, D3DFMT_A8R8G8B8);
        EXPECT_NE(target, nullptr);
        if (target)
            images.registerImageData(target, false);
        return target;
    }
    static void fill(ImageData& image, uint32_t (*pixel)(int, int))
    {
        ASSERT_TRUE(image.lock(kLockWrite));
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                *image.getPixel(x, y) = pixel(x, y);
        EXPECT_TRUE(image.unlock());
    }
    static std::vector<uint32_t> pixelsOf(uint32_t (*pixel)(int, int), int w, int h)
    {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.push_back(pixel(x, y));
        return pixels;
    }
    // What the render texture holds now (not the system-memory copy).
    std::vector<uint32_t> texturePixels(ImageDataBufferD3D& target) { return readTarget(target.getSurface()); }

    // Loses the device, lets the image manager give up the default-pool objects and resets.
    void loseAndReset()
    {
        device->simulateDeviceLoss();
        images.releaseAll();
        device->simulateDeviceReturn();
        D3DPRESENT_PARAMETERS parameters = windowedParameters(kSize, kSize);
        ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    }

    uint64_t now = 0;
    TaskManager tasks;
    ImageManager images;
};

} // namespace

TEST_F(ImageDataD3DTest, ManagedTexturesLockInPlaceAndOutliveResetsAndIdlePurges)
{
    auto image = ImageDataD3D::create(device, &images, "managed", 6, 3, 8, 4);
    ASSERT_NE(image, nullptr);
    images.registerImageData(image, true);
    EXPECT_EQ(image->getTexture()->getPool(), D3DPOOL_MANAGED);
    fill(*image, picture);
    EXPECT_TRUE(image->touched);
    EXPECT_EQ(image->getPitch(), 8 * 4);

    // Nested locks reach the texture once: a second LockRect would fail here.
    image->touched = false;
    ASSERT_TRUE(image->lock(kLockRead));
    Faults::inject(Fault::LockRect);
    EXPECT_TRUE(image->lock(kLockRead));
    EXPECT_FALSE(image->lock(kLockWrite)); // a read lock cannot widen to writing
    EXPECT_EQ(*image->getPixel(5, 2), picture(5, 2));
    EXPECT_TRUE(image->unlock());
    EXPECT_TRUE(image->unlock());
    Faults::clear();
    EXPECT_FALSE(image->touched); // reading changes nothing

    loseAndReset();
    frameAt(5000);
    images.run(16);
    EXPECT_FALSE(image->released);
    ASSERT_TRUE(image->lock(kLockRead));
    EXPECT_EQ(*image->getPixel(0, 0), picture(0, 0));
    EXPECT_EQ(*image->getPixel(5, 2), picture(5, 2));
    image->unlock();

    // Once released for good, it holds no pixels and cannot be locked.
    image->release();
    EXPECT_TRUE(image->released);
    EXPECT_EQ(image->getTexture(), nullptr);
    EXPECT_FALSE(image->lock(kLockRead));
}

TEST_F(ImageDataD3DTest, RenderTargetLocksWorkOnTheSystemCopyAndWritesReachTheTextureAtOnce)
{
    auto target = makeTarget(4, 4);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getTexture()->getPool(), D3DPOOL_DEFAULT);
    EXPECT_EQ(target->getSystemSurface()->getPool(), D3DPOOL_SYSTEMMEM);
    fill(*target, picture);
    EXPECT_EQ(texturePixels(*target), pixelsOf(picture, 4, 4));

    // A read lock leaves the texture alone: what is drawn there stays.
    ASSERT_EQ(device->ColorFill(target->getSurface(), nullptr, 0xFF0000FFu), D3D_OK);
    ASSERT_TRUE(target->lock(kLockRead));
    EXPECT_EQ(*target->getPixel(1, 1), picture(1, 1));
    target->unlock();
    EXPECT_EQ(texturePixels(*target).front(), 0xFF0000FFu);

    // A draw pass ends with the drawn picture copied into system memory.
    ASSERT_EQ(device->SetRenderTarget(0, target->getSurface()), D3D_OK);
    const RECT corner{0, 0, 2, 2};
    ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D3D_OK);
    target->endDraw();
    ASSERT_TRUE(target->lock(kLockRead));
    EXPECT_EQ(*target->getPixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(*target->getPixel(3, 3), 0xFF0000FFu);
    target->unlock();
}

TEST_F(ImageDataD3DTest, RenderTargetsComeBackWithTheirPictureAfterALossAndAnIdleRelease)
{
    auto target = makeTarget(5, 3);
    ASSERT_NE(target, nullptr);
    fill(*target, picture);

    // A device loss: the image manager gives up the texture, the reset goes through, and the
    // first use makes the texture again from the system-memory copy.
    loseAndReset();
    EXPECT_TRUE(target->released);
    EXPECT_EQ(target->getSurface(), nullptr);
    EXPECT_TRUE(target->isReady());
    EXPECT_FALSE(target->released);
    EXPECT_EQ(texturePixels(*target), pixelsOf(picture, 5, 3));

    // An idle release, then a write while released and the texture bound again.
    frameAt(1000 + ImageManager::kIdleMs + 1);
    target->lastUse = 1000;
    images.run(16);
    EXPECT_TRUE(target->released);
    EXPECT_EQ(device->liveDefaultPoolResources(), 0);
    ASSERT_TRUE(target->lock(kLockWrite));
    *target->getPixel(2, 1) = 0xFFABCDEFu;
    EXPECT_TRUE(target->unlock());
    ASSERT_NE(target->getTexture(), nullptr);
    std::vector<uint32_t> expected = pixelsOf(picture, 5, 3);
    expected[1 * 5 + 2] = 0xFFABCDEFu;
    EXPECT_EQ(texturePixels(*target), expected);

    // A write while the device is lost is kept in system memory and shows after the reset.
    device->simulateDeviceLoss();
    ASSERT_TRUE(target->lock(kLockWrite));
    *target->getPixel(0, 0) = 0xFF123456u;
    EXPECT_FALSE(target->unlock()); // the texture could not take it
    images.releaseAll();
    device->simulateDeviceReturn();
    D3DPRESENT_PARAMETERS parameters = windowedParameters(kSize, kSize);
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    expected[0] = 0xFF123456u;
    ASSERT_NE(target->getTexture(), nullptr);
    EXPECT_EQ(texturePixels(*target), expected);
}

TEST_F(ImageDataD3DTest, SharedBuffersCannotBeLockedWhileTheDeviceIsLost)
{
    DeviceAskingRenderer renderer(device);
    VertexBufferD3D vertexBuffer(&renderer, device, 100, true);
    IndexBufferD3D indexBuffer(device, 150);
    EXPECT_EQ(vertexBuffer.byteSize, 2400);
    EXPECT_EQ(indexBuffer.byteSize, 300);
    EXPECT_TRUE(vertexBuffer.getDeviceBuffer()->getUsage() & D3DUSAGE_DYNAMIC);

    ASSERT_TRUE(vertexBuffer.lock(kLockWriteDiscard));
    ASSERT_NE(vertexBuffer.getVertices(), nullptr);
    vertexBuffer.getVertices()[3].x = 7.0f;
    vertexBuffer.position = 4;
    EXPECT_TRUE(vertexBuffer.unlock());
    EXPECT_EQ(vertexBuffer.getData(), nullptr);
    ASSERT_TRUE(vertexBuffer.lock(kLockWrite)); // appending keeps the position and the contents
    EXPECT_EQ(vertexBuffer.position, 4);
    EXPECT_EQ(vertexBuffer.getVertices()[3].x, 7.0f);
    vertexBuffer.unlock();

    device->simulateDeviceLoss();
    EXPECT_FALSE(vertexBuffer.lock(kLockWriteDiscard));
    EXPECT_EQ(vertexBuffer.getLockCount(), 0);
    EXPECT_TRUE(renderer.isDeviceLost());

    // The buffers hold the reset back until they give up their device buffers.
    device->simulateDeviceReturn();
    D3DPRESENT_PARAMETERS parameters = windowedParameters(kSize, kSize);
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
    vertexBuffer.releaseDeviceBuffer();
    indexBuffer.releaseDeviceBuffer();
    EXPECT_EQ(device->Reset(&parameters), D3D_OK);
    EXPECT_FALSE(indexBuffer.lock(kLockWrite));
}

TEST_F(ImageDataD3DTest, WindowTargetNeedsItsSurface)
{
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
    auto window = BufferD3D::create(nullptr, back, kSize, kSize);
    back->Release();
    EXPECT_TRUE(window->isReady());
    EXPECT_EQ(window->getSurface()->referenceCount(), 3u); // the device twice, the target once
    window->releaseSurface();
    EXPECT_FALSE(window->isReady());
    EXPECT_NE(window->createGraphics(), nullptr);
}
