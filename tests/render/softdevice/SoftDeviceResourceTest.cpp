/*
 * Checks how the software device manages its resources: locks and pools, copies between surfaces,
 * reference counts, device loss and reset, and the bounds of vertex and index buffers. Pixel tests
 * write a pattern computed from the coordinates through a lock, pass it through the call under
 * test and compare the result with the same pattern built in memory. Refused calls are tested
 * beside accepted ones, often on the same objects, so the order of the steps within a test
 * matters. The last test works without the fixture and goes through library loading, adapter
 * queries and injected faults on a machine with two adapters.
 */
#include "SoftDeviceFixture.h"

#include "render/softdevice/IDirect3DIndexBuffer9.h"
#include "render/softdevice/SystemCalls.h"

using namespace SoftDeviceTest;

namespace {

using SoftDeviceResourceTest = SoftDeviceFixture;

// Gives a different value for each coordinate pair as long as the channels don't overflow, which
// holds for x up to 36 and y up to 50. For (3, 2) red is 3 * 7 + 1 = 0x16, green is 2 * 5 + 3 =
// 0x0D and blue is 3 ^ 2 = 1, so the pixel is 0x80160D01. A swapped axis or a wrong pitch
// therefore shows up in the comparison.
uint32_t pattern(int x, int y)
{
    return 0x80000000u | static_cast<uint32_t>(x * 7 + 1) << 16 | static_cast<uint32_t>(y * 5 + 3) << 8 |
           static_cast<uint32_t>(x ^ y);
}

// Writes the pattern through a lock; false when the lock was refused.
bool writePattern(IDirect3DSurface9* surface)
{
    // Also false when the unlock fails. The surface must have 32-bit pixels, as whole pixels are
    // stored through the pointer.
    D3DLOCKED_RECT locked;
    if (surface->LockRect(&locked, nullptr, 0) != D3D_OK)
        return false;
    for (int y = 0; y < surface->height(); ++y)
        for (int x = 0; x < surface->width(); ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = pattern(x, y);
    return surface->UnlockRect() == D3D_OK;
}

// Same row order as readSurface, so the two vectors compare directly.
std::vector<uint32_t> patternPixels(int w, int h)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(pattern(x, y));
    return pixels;
}

} // namespace

TEST_F(SoftDeviceResourceTest, TexturesAndSurfacesLockInTheirPoolsAndKeepWhatWasWritten)
{
    // Here lockable is the expected answer of LockRect. In the default pool a plain texture
    // refuses the lock, while a dynamic one and an offscreen surface accept it.
    struct Case {
        const char* name;
        bool texture;
        DWORD usage;
        D3DPOOL pool;
        bool lockable;
    } cases[] = {
        {"managed texture", true, 0, D3DPOOL_MANAGED, true},
        {"system-memory texture", true, 0, D3DPOOL_SYSTEMMEM, true},
        {"default-pool texture", true, 0, D3DPOOL_DEFAULT, false},
        {"dynamic default-pool texture", true, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, true},
        {"render-target texture", true, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, false},
        {"system-memory surface", false, 0, D3DPOOL_SYSTEMMEM, true},
        {"default-pool surface", false, 0, D3DPOOL_DEFAULT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirect3DTexture9* texture = nullptr;
        IDirect3DSurface9* surface = nullptr;
        if (c.texture) {
            // Width and height differ, so that mixing them up cannot pass unnoticed.
            ASSERT_EQ(device->CreateTexture(12, 5, 1, c.usage, D3DFMT_A8R8G8B8, c.pool, &texture), D3D_OK);
            // The level comes with its own reference, which is why surface and texture are both
            // released at the end of the loop.
            ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
        } else {
            ASSERT_EQ(device->CreateOffscreenPlainSurface(12, 5, D3DFMT_A8R8G8B8, c.pool, &surface), D3D_OK);
        }
        // Checks both directions: a resource marked as not lockable must refuse, not merely go
        // unread.
        EXPECT_EQ(writePattern(surface), c.lockable);
        if (c.lockable) {
            EXPECT_EQ(readSurface(surface), patternPixels(12, 5));
            // A rectangle lock starts at its corner and keeps the full pitch.
            D3DLOCKED_RECT locked;
            // Right and bottom are exclusive, so this is a 9 x 3 area. Its first pixel lies 2 * 48
            // + 3 * 4 = 108 bytes into the surface, while the pitch remains the 48 bytes of the
            // full row.
            const RECT corner{3, 2, 12, 5};
            ASSERT_EQ(surface->LockRect(&locked, &corner, D3DLOCK_READONLY), D3D_OK);
            EXPECT_EQ(locked.Pitch, 12 * 4);
            EXPECT_EQ(*static_cast<uint32_t*>(locked.pBits), pattern(3, 2));
            // One lock at a time; an unlock needs a lock.
            EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
            // The refused second lock has not ended the first one, so this unlock still succeeds
            // and the next has nothing to release.
            EXPECT_EQ(surface->UnlockRect(), D3D_OK);
            EXPECT_EQ(surface->UnlockRect(), D3DERR_INVALIDCALL);
        }
        releaseAndClear(surface);
        releaseAndClear(texture);
    }
    // Offscreen surfaces cannot be in the managed pool, and the refusal leaves the output pointer
    // null.
    IDirect3DSurface9* managed = nullptr;
    EXPECT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(managed, nullptr);
}

TEST_F(SoftDeviceResourceTest, PicturesCopyBetweenSystemMemoryAndRenderTargets)
{
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(9, 7, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
    IDirect3DSurface9* targetSurface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &targetSurface), D3D_OK);
    IDirect3DSurface9* system = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(9, 7, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &system), D3D_OK);
    ASSERT_TRUE(writePattern(system));

    // Null for the rectangle and the point means the whole surface, placed at the top left.
    ASSERT_EQ(device->UpdateSurface(system, nullptr, targetSurface, nullptr), D3D_OK);
    EXPECT_EQ(readTarget(targetSurface), patternPixels(9, 7));

    // Drawing into the target, then reading it back into system memory.
    ASSERT_EQ(device->SetRenderTarget(0, targetSurface), D3D_OK);
    // Covers columns 2 and 3 of rows 1 and 2. In the 9-wide expected picture these are the indices
    // 11, 12, 20 and 21.
    const RECT box{2, 1, 4, 3};
    ASSERT_EQ(device->Clear(1, &box, D3DCLEAR_TARGET, 0x11223344u, 1.0f, 0), D3D_OK);
    // Overwrites the system copy, which still held the unbroken pattern, so the comparison below
    // shows that the cleared box arrived and its surroundings survived.
    ASSERT_EQ(device->GetRenderTargetData(targetSurface, system), D3D_OK);
    std::vector<uint32_t> expected = patternPixels(9, 7);
    for (int y = 1; y < 3; ++y)
        for (int x = 2; x < 4; ++x)
            expected[static_cast<size_t>(y * 9 + x)] = 0x11223344u;
    EXPECT_EQ(readSurface(system), expected);

    // Copies need the right pools and matching sizes and formats.
    IDirect3DSurface9* small = nullptr;
    IDirect3DSurface9* opaque = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 7, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &small), D3D_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(9, 7, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &opaque), D3D_OK);
    // One surface is a column too narrow, the other has the right size but X8 instead of A8
    // pixels; either difference is enough for a refusal.
    EXPECT_EQ(device->GetRenderTargetData(targetSurface, small), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetRenderTargetData(targetSurface, opaque), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->UpdateSurface(small, nullptr, targetSurface, nullptr), D3DERR_INVALIDCALL);
    // UpdateSurface runs from system memory to the default pool, so the reverse is refused. The
    // call after it fails because its source is no render target.
    EXPECT_EQ(device->UpdateSurface(targetSurface, nullptr, system, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetRenderTargetData(system, system), D3DERR_INVALIDCALL);

    // Whole textures, every level.
    IDirect3DTexture9* source = nullptr;
    IDirect3DTexture9* destination = nullptr;
    // A level count of 0 asks for the full chain: 8, 4, 2 and 1 pixels wide, hence four levels.
    ASSERT_EQ(device->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &source), D3D_OK);
    ASSERT_EQ(device->CreateTexture(8, 8, 0, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &destination), D3D_OK);
    EXPECT_EQ(source->GetLevelCount(), 4u);
    ASSERT_TRUE(writePattern(source->level(0)));
    // Level 3 is a single pixel holding pattern(0, 0) = 0x80010300. Filling the first and the last
    // level shows that the copy goes beyond the top one.
    ASSERT_TRUE(writePattern(source->level(3)));
    ASSERT_EQ(device->UpdateTexture(source, destination), D3D_OK);
    EXPECT_EQ(readSurface(destination->level(0)), patternPixels(8, 8));
    EXPECT_EQ(readSurface(destination->level(3)), patternPixels(1, 1));
    EXPECT_EQ(device->UpdateTexture(destination, source), D3DERR_INVALIDCALL);

    for (auto* s : {targetSurface, system, small, opaque})
        s->Release();
    for (auto* t : {target, source, destination})
        t->Release();
}

TEST_F(SoftDeviceResourceTest, ReferencesKeepResourcesAliveAndTextureLevelsCountForTheirTexture)
{
    // Follows the count of one texture through its owners: 1 after creation, 2 with the level
    // handed out, 3 once bound to the device.
    IDirect3DTexture9* texture = makeTexture(4, 4, [](int, int) { return 0xFF00FF00u; });
    EXPECT_EQ(texture->referenceCount(), 1u);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    EXPECT_EQ(texture->referenceCount(), 2u);
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    EXPECT_EQ(texture->Release(), 2u); // the level and the device still hold it
    // The test has given up its own reference, but the level it still holds keeps the pixels
    // readable.
    EXPECT_EQ(readSurface(level).front(), 0xFF00FF00u);
    // Releasing the level returns the texture's count, since the two share it. What remains is the
    // device's binding.
    EXPECT_EQ(level->Release(), 1u);
    EXPECT_EQ(device->SetTexture(0, nullptr), D3D_OK); // the last reference: the texture goes

    // A device's resources cannot be used with another device.
    IDirect3DDevice9* other = nullptr;
    // The second device comes from the same Direct3D object, so the refusal below rests on the
    // device alone.
    D3DPRESENT_PARAMETERS parameters = windowedParameters(8, 8);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &other),
              D3D_OK);
    IDirect3DTexture9* foreign = nullptr;
    ASSERT_EQ(other->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &foreign), D3D_OK);
    EXPECT_EQ(device->SetTexture(0, foreign), D3DERR_INVALIDCALL);
    // A resource may outlive its device.
    other->Release();
    // The other device has been released by its sole holder here, yet the texture can still be
    // locked and gives its 4 x 4 pixels.
    EXPECT_EQ(readSurface(foreign->level(0)).size(), 16u);
    foreign->Release();
}

TEST_F(SoftDeviceResourceTest, ResetWaitsForTheLostDeviceAndRefusesWhileDefaultPoolResourcesLive)
{
    // Walks through the states in order: working, lost, returned but not reset, and working again.
    // The columns of this managed texture differ, so that its contents can be recognised after the
    // reset.
    IDirect3DTexture9* managed = makeTexture(2, 2, [](int x, int) { return x ? 0xFF0000FFu : 0xFFFF0000u; });
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
    IDirect3DVertexBuffer9* dynamic = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(240, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &dynamic),
              D3D_OK);
    // Counts the render-target texture and the dynamic vertex buffer. The managed texture and the
    // device's own back buffer are not included.
    EXPECT_EQ(device->liveDefaultPoolResources(), 2);
    clearBackBuffer(0xFF102030u);

    device->simulateDeviceLoss();
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // While lost, draws and clears do nothing and report no error.
    clearBackBuffer(0xFFFFFFFFu);
    D3DPRESENT_PARAMETERS parameters = windowedParameters(kSize, kSize);
    // Two default-pool resources are alive at this point as well, but the loss is reported first;
    // the refusal for live resources comes once the device has returned.
    EXPECT_EQ(device->Reset(&parameters), D3DERR_DEVICELOST);

    device->simulateDeviceReturn();
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // The render target and the vertex buffer are still alive: the reset is refused.
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
    // A refused reset changes nothing: the device keeps waiting for a successful one.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    target->Release();
    dynamic->Release();
    // A reference to the back buffer held outside the device holds it back as well.
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
    back->Release();

    // Only the width changes, so the new back buffer has 20 * 32 = 640 pixels, and a reset that
    // kept the old size would be noticed.
    parameters.BackBufferWidth = 20;
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    std::vector<uint32_t> pixels = readBackBuffer();
    EXPECT_EQ(pixels.size(), 20u * kSize); // the new size, cleared
    // Opaque black, not the colour cleared before the loss: the old contents are gone.
    EXPECT_EQ(pixels.front(), 0xFF000000u);
    // Managed textures keep their pixels; the states are back to their defaults.
    EXPECT_EQ(readSurface(managed->level(0)),
              (std::vector<uint32_t>{0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu}));
    // Starts at 1, so that the 0 checked below must have been written by the device.
    DWORD blending = 1;
    ASSERT_EQ(device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blending), D3D_OK);
    EXPECT_EQ(blending, 0u);
    managed->Release();
}

TEST_F(SoftDeviceResourceTest, BuffersCheckTheirLocksAndDrawsStayInsideThem)
{
    // 56 bytes hold exactly two 28-byte screen vertices, one too few for a triangle. The draws
    // below depend on this.
    IDirect3DVertexBuffer9* plain = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(56, 0, kScreenVertexFVF, D3DPOOL_MANAGED, &plain), D3D_OK);
    void* data = nullptr;
    EXPECT_EQ(plain->Lock(0, 0, &data, D3DLOCK_DISCARD), D3DERR_INVALIDCALL); // discarding needs a dynamic buffer
    // 40 + 20 = 60 runs past the 56 bytes.
    EXPECT_EQ(plain->Lock(40, 20, &data, 0), D3DERR_INVALIDCALL);
    // A size of 0 means up to the end of the buffer, and the pointer starts at the offset, here
    // the second vertex.
    ASSERT_EQ(plain->Lock(28, 0, &data, 0), D3D_OK);
    EXPECT_EQ(static_cast<uint8_t*>(data) - plain->bytes(), 28);
    EXPECT_EQ(plain->Unlock(), D3D_OK);
    EXPECT_EQ(plain->Unlock(), D3DERR_INVALIDCALL);

    IDirect3DIndexBuffer9* indices = nullptr;
    // Index buffers take index formats, so a colour format is refused before the valid creation
    // below.
    EXPECT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &indices), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices), D3D_OK);
    ASSERT_EQ(indices->Lock(0, 0, &data, 0), D3D_OK);
    // Six 16-bit indices fill the 12 bytes. The second triangle, starting at index 3, names vertex
    // 9, which the two-vertex buffer does not have.
    const uint16_t beyond[6] = {0, 1, 2, 0, 1, 9};
    std::memcpy(data, beyond, sizeof(beyond));
    indices->Unlock();

    ASSERT_EQ(device->SetFVF(kScreenVertexFVF), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, plain, 0, sizeof(ScreenVertex)), D3D_OK);
    ASSERT_EQ(device->SetIndices(indices), D3D_OK);
    // Draws belong between BeginScene and EndScene.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);                 // 3 of 2 vertices
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 2, 3, 1), D3DERR_INVALIDCALL); // vertex 9
    // Two triangles from index 3 would need the indices 3 to 8, but the last one is 5.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 2, 3, 2), D3DERR_INVALIDCALL); // past the end
    // One line needs two vertices, just what the buffer holds. The refused draws have left the
    // scene open and usable.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_LINELIST, 0, 1), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    // The bindings are cleared before the buffers are released, so the device is not left with
    // them.
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    plain->Release();
    indices->Release();
}

// Uses plain TEST, so it does the fixture's work itself: clear the faults, script the machine
// before any call, and end the script at the close.
TEST(SoftDeviceSystemTest, LibraryCreationAndAdaptersAnswerFromTheScriptedMachine)
{
    Faults::clear();
    DisplaySetup setup = oneAdapterMachine();
    AdapterInfo second = setup.adapters[0];
    second.desktop = D3DDISPLAYMODE{1280, 800, 60, D3DFMT_X8R8G8B8};
    // Two of the three modes are X8R8G8B8. Modes are numbered within the requested format, so
    // index 1 there is the 1280 x 800 desktop, not the R5G6B5 entry, and index 2 is out of range.
    second.modes = {{800, 600, 60, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_R5G6B5}, second.desktop};
    second.capsFail = true;
    setup.adapters.push_back(second);
    // Makes the window lookup below answer with the second adapter's monitor rather than the
    // first's.
    setup.windowAdapter = 1;
    SystemDisplays::script(setup);

    HMODULE library = LoadLibraryA("d3d9.dll");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(LoadLibraryA("other.dll"), nullptr);
    auto create = reinterpret_cast<Direct3DCreate9Function>(GetProcAddress(library, "Direct3DCreate9"));
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(GetProcAddress(library, "Direct3DCreate8"), nullptr);
    // An SDK version other than the expected one gives no object.
    EXPECT_EQ(create(31), nullptr);
    IDirect3D9* d3d = create(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);

    EXPECT_EQ(d3d->GetAdapterCount(), 2u);
    EXPECT_EQ(MonitorFromWindow(nullptr, MONITOR_DEFAULTTONEAREST), d3d->GetAdapterMonitor(1));
    EXPECT_EQ(d3d->GetAdapterModeCount(1, D3DFMT_X8R8G8B8), 2u);
    D3DDISPLAYMODE mode;
    ASSERT_EQ(d3d->EnumAdapterModes(1, D3DFMT_X8R8G8B8, 1, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1280u);
    EXPECT_EQ(d3d->EnumAdapterModes(1, D3DFMT_X8R8G8B8, 2, &mode), D3DERR_INVALIDCALL);
    D3DCAPS9 caps;
    EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_GE(caps.MaxTextureWidth, 1024u);
    // Adapter 1 exists but was scripted to fail its capability query; adapter 2 does not exist.
    // Both give the same error.
    EXPECT_EQ(d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->GetDeviceCaps(2, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);

    DEVMODEA settings{};
    ASSERT_EQ(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &settings), 1);
    EXPECT_STREQ(settings.dmDeviceName, "test");
    EXPECT_EQ(EnumDisplaySettingsA(nullptr, 1, &settings), 0);

    // Injected faults make the library's calls fail once each.
    Faults::inject(Fault::LoadLibrary);
    EXPECT_EQ(LoadLibraryA("d3d9.dll"), nullptr);
    EXPECT_NE(LoadLibraryA("d3d9.dll"), nullptr);
    Faults::inject(Fault::CreateObject);
    EXPECT_EQ(create(D3D_SDK_VERSION), nullptr);
    // The fault is used up by the first CreateDevice, so the identical second call succeeds with
    // the same parameters.
    Faults::inject(Fault::CreateDevice);
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS parameters;
    parameters.Windowed = 1;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(device, nullptr);
    // A windowed device without a window takes the desktop's size.
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device),
              D3D_OK);
    // 1024 is the desktop width of adapter 0, on which the device was created, although the window
    // lookup points to the 1280-wide adapter 1.
    EXPECT_EQ(device->presentParameters().BackBufferWidth, 1024u);
    device->Release();
    d3d->Release();
    FreeLibrary(library);
    SystemDisplays::unscript();
}
