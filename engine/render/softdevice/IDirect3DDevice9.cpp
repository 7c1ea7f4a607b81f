/*
 * Implements a Direct3D 9 style device that draws in software. State setters fill tables and
 * bindings; a draw call checks them, transforms the vertices it needs into a scratch array, and
 * hands primitives to a Rasterizer that targets the current surface. Present then passes the back
 * buffer's pixels to the platform window. The device moves from ready to lost to not reset, and a
 * successful Reset makes it ready again; draws in between succeed without drawing. Resources are
 * created against a shared registry, which lets the device refuse those of another device and
 * count default-pool ones before a Reset.
 */
#include "render/softdevice/IDirect3DDevice9.h"

#include "platform/Display.h"
#include "render/softdevice/DeviceResource.h"
#include "render/softdevice/Faults.h"
#include "render/softdevice/IDirect3DIndexBuffer9.h"
#include "render/softdevice/IDirect3DSurface9.h"
#include "render/softdevice/IDirect3DTexture9.h"
#include "render/softdevice/IDirect3DVertexBuffer9.h"
#include "render/softdevice/IDirect3DVertexDeclaration9.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace VQ2 {
namespace SoftDevice {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Value initialisation zeroes the matrix, so only the diagonal has to be written.
D3DMATRIX identityMatrix()
{
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

// The product applies a first and b second to a row vector, the convention fetchVertices uses,
// with translation in the fourth row.
D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// The format the back buffer's pixels are kept in for a display format.
D3DFORMAT storageFormat(D3DFORMAT format)
{
    // 16-bit display formats are kept as 32-bit pixels, so the back buffer has four bytes a pixel
    // in each accepted format. Unknown is the signal applyParameters uses to refuse the rest.
    switch (format) {
    case D3DFMT_A8R8G8B8:
        return D3DFMT_A8R8G8B8;
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
        return D3DFMT_X8R8G8B8;
    default:
        return D3DFMT_UNKNOWN;
    }
}

// Copies the bytes because an offset and stride chosen by the caller need not leave the value
// aligned for a direct float read.
float readFloat(const uint8_t* at)
{
    float value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

uint32_t readColor(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

// Vertices a primitive list of this type and length needs; 0 for types not drawn.
int64_t verticesFor(D3DPRIMITIVETYPE type, UINT primitives)
{
    // Widened to 64 bits before the arithmetic, since three times a large UINT would wrap and slip
    // past the buffer checks. Four triangles need 12 vertices as a list but 6 as a strip or fan.
    const int64_t n = primitives;
    switch (type) {
    case D3DPT_TRIANGLELIST:
        return 3 * n;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return n + 2;
    case D3DPT_LINELIST:
        return 2 * n;
    case D3DPT_LINESTRIP:
        return n + 1;
    default:
        return 0;
    }
}

// Stores a state of a table, counting a value that was already there; a state outside the
// table is refused.
template <size_t N> HRESULT storeState(DWORD (&table)[N], int state, DWORD value, long& repeats)
{
    // The sign is tested before the cast, because a negative state would turn into a huge index.
    if (state < 0 || static_cast<size_t>(state) >= N)
        return D3DERR_INVALIDCALL;
    // Compared before the store. Setting a state to the default it already holds counts as a
    // repeat too.
    repeats += table[state] == value ? 1 : 0;
    table[state] = value;
    return D3D_OK;
}

// Swaps a reference held by the device; either side may be null. The new object gains its
// reference before the old one loses its own, so binding the object already in the slot cannot
// destroy it in between.
template <typename T> void rebind(T*& slot, T* object)
{
    if (object)
        object->AddRef();
    if (slot)
        slot->Release();
    slot = object;
}

} // namespace

IDirect3DDevice9::IDirect3DDevice9(const AdapterInfo& adapter, HWND focusWindow)
    : m_Registry(std::make_shared<ResourceRegistry>()), m_Adapter(adapter), m_FocusWindow(focusWindow)
{
    setDefaultStates();
}

IDirect3DDevice9::~IDirect3DDevice9()
{
    // This also points the render target back at the back buffer, so the two releases below drop
    // the device's two references to it. Both may be null when creation failed early.
    releaseBindings();
    releaseAndClear(m_RenderTarget);
    releaseAndClear(m_BackBuffer);
}

// Makes a device and gives the caller its first reference. The output is cleared as soon as it is
// known to exist, so every later failure leaves null there.
HRESULT IDirect3DDevice9::create(const AdapterInfo& adapter, HWND focusWindow, DWORD behaviour,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    const DWORD processing = behaviour & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING);
    // Exactly one of the two vertex processing flags must be set; neither or both is refused.
    if (!parameters ||
        (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING))
        return D3DERR_INVALIDCALL;
    // Asked after the argument checks, so an invalid call does not use up an armed failure.
    if (adapter.createDeviceFails || Faults::take(Fault::CreateDevice))
        return D3DERR_NOTAVAILABLE;
    auto* made = new (std::nothrow) IDirect3DDevice9(adapter, focusWindow);
    if (!made)
        return E_OUTOFMEMORY;
    const HRESULT result = made->applyParameters(parameters);
    if (FAILED(result)) {
        // Drops the only reference to the half-made device, whose destructor copes with a missing
        // back buffer.
        made->Release();
        return result;
    }
    *device = made;
    return D3D_OK;
}

// Builds the back buffer for create and Reset. Values the caller left open are filled in and
// written back to its structure, even if a later step fails. The old surfaces are replaced only
// once the new one exists, so after a failure the device still has its previous back buffer.
HRESULT IDirect3DDevice9::applyParameters(D3DPRESENT_PARAMETERS* p)
{
    if (!p || p->BackBufferCount > 3)
        return D3DERR_INVALIDCALL;
    // Only a windowed device may leave the format open; full screen, an unknown format fails the
    // check below.
    if (p->BackBufferFormat == D3DFMT_UNKNOWN && p->Windowed)
        p->BackBufferFormat = m_Adapter.desktop.Format;
    const D3DFORMAT format = storageFormat(p->BackBufferFormat);
    if (format == D3DFMT_UNKNOWN)
        return D3DERR_INVALIDCALL;
    HWND window = p->hDeviceWindow ? p->hDeviceWindow : m_FocusWindow;
    if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0) {
        if (!p->Windowed)
            return D3DERR_INVALIDCALL;
        // A windowed back buffer takes the window's size, or the desktop's without a window.
        int w = 0, h = 0;
        if (!Platform::windowPixelSize(window, w, h)) {
            w = static_cast<int>(m_Adapter.desktop.Width);
            h = static_cast<int>(m_Adapter.desktop.Height);
        }
        // Each missing dimension is filled on its own: width 800 and height 0 with a 640 by 480
        // window give 800 by 480. The lower bound of one keeps a window without area from asking
        // for an empty surface.
        if (p->BackBufferWidth == 0)
            p->BackBufferWidth = static_cast<UINT>(std::max(w, 1));
        if (p->BackBufferHeight == 0)
            p->BackBufferHeight = static_cast<UINT>(std::max(h, 1));
    }
    // The count is only reported back; one surface is made whatever it says.
    if (p->BackBufferCount == 0)
        p->BackBufferCount = 1;
    IDirect3DSurface9* backBuffer = nullptr;
    const HRESULT result = IDirect3DSurface9::create(m_Registry, p->BackBufferWidth, p->BackBufferHeight, format,
                                                     D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, false, &backBuffer);
    if (FAILED(result))
        return result;
    releaseAndClear(m_RenderTarget);
    releaseAndClear(m_BackBuffer);
    // Takes over the reference that came from creation. The rebind below adds a second one for the
    // render target, and Reset relies on these being the device's only two.
    m_BackBuffer = backBuffer;
    rebind(m_RenderTarget, m_BackBuffer);
    m_Parameters = *p;
    // The resolved window goes into the device's copy only; the caller's structure keeps the
    // handle it passed.
    m_Parameters.hDeviceWindow = window;
    resetViewport();
    return D3D_OK;
}

// Runs at construction and after a successful Reset, so states, transforms and vertex layout set
// before a Reset have to be set again by the caller.
void IDirect3DDevice9::setDefaultStates()
{
    std::fill(std::begin(m_RenderStates), std::end(m_RenderStates), 0u);
    m_RenderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    m_RenderStates[D3DRS_LIGHTING] = 1;
    m_RenderStates[D3DRS_ALPHABLENDENABLE] = 0;
    m_RenderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    m_RenderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    m_RenderStates[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    m_RenderStates[D3DRS_SEPARATEALPHABLENDENABLE] = 0;
    m_RenderStates[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    m_RenderStates[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    m_RenderStates[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
    for (int stage = 0; stage < kStages; ++stage) {
        DWORD* s = m_StageStates[stage];
        // Only stage 0 starts enabled, and drawPrimitives reads no other stage.
        s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        s[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        m_SamplerStates[stage][D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        m_SamplerStates[stage][D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    }
    m_World = m_View = m_Projection = identityMatrix();
    m_Layout = VertexLayout();
    // Must follow the matrix assignments, since draws use the cached product and not the three
    // matrices.
    updateCombinedTransform();
}

// Drops the textures, buffers and declaration the device holds and makes the back buffer the
// render target again. Reset needs this before it counts what is still alive, and the destructor
// uses it for cleanup.
void IDirect3DDevice9::releaseBindings()
{
    for (IDirect3DTexture9*& texture : m_Textures)
        releaseAndClear(texture);
    releaseAndClear(m_Stream);
    releaseAndClear(m_Indices);
    releaseAndClear(m_Declaration);
    m_StreamOffset = m_StreamStride = 0;
    rebind(m_RenderTarget, m_BackBuffer);
}

bool IDirect3DDevice9::owns(const IDirect3DSurface9* surface) const
{
    return surface && surface->belongsTo(m_Registry);
}

void IDirect3DDevice9::resetViewport()
{
    // Covers the whole current target, so it has to run after each change of render target.
    // Without a target the area is empty.
    m_Viewport =
        RECT{0, 0, m_RenderTarget ? m_RenderTarget->width() : 0, m_RenderTarget ? m_RenderTarget->height() : 0};
}

void IDirect3DDevice9::updateCombinedTransform()
{
    // World first, then view, then projection, matching row vectors multiplied from the left.
    m_Combined = multiply(multiply(m_World, m_View), m_Projection);
}

int IDirect3DDevice9::liveDefaultPoolResources() const
{
    return m_Registry->defaultPoolResources.load();
}

// ---- loss and reset ----

HRESULT IDirect3DDevice9::TestCooperativeLevel()
{
    Lock lock(m_Mutex);
    switch (m_State) {
    case State::Lost:
        return D3DERR_DEVICELOST;
    case State::NotReset:
        return D3DERR_DEVICENOTRESET;
    default:
        return D3D_OK;
    }
}

// Brings a device back to ready with new parameters. A lost device is refused untouched;
// simulateDeviceReturn must first move it to the not reset state. Any later failure leaves it in
// the not reset state, from which Reset can be tried again.
HRESULT IDirect3DDevice9::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    Lock lock(m_Mutex);
    if (m_State == State::Lost)
        return D3DERR_DEVICELOST;
    // The device's own references go first; whatever is still alive after that is the caller's.
    releaseBindings();
    // A scene left open ends here, whether or not the Reset succeeds.
    m_InScene = false;
    // The back buffer has two references of the device's own, as back buffer and as render target.
    // A third means a caller still holds the surface, for example from GetRenderTarget, and must
    // release it first.
    if (liveDefaultPoolResources() > 0 || m_BackBuffer->referenceCount() > 2) {
        m_State = State::NotReset;
        return D3DERR_INVALIDCALL;
    }
    const HRESULT result = applyParameters(parameters);
    if (FAILED(result)) {
        m_State = State::NotReset;
        return result;
    }
    setDefaultStates();
    m_State = State::Ready;
    return D3D_OK;
}

void IDirect3DDevice9::simulateDeviceLoss()
{
    Lock lock(m_Mutex);
    m_State = State::Lost;
}

void IDirect3DDevice9::simulateDeviceReturn()
{
    Lock lock(m_Mutex);
    // Only a lost device changes, so calling this on a ready one does no harm.
    if (m_State == State::Lost)
        m_State = State::NotReset;
}

// ---- frames ----

HRESULT IDirect3DDevice9::Present(const RECT*, const RECT*, HWND, const void*)
{
    Lock lock(m_Mutex);
    // A device waiting for a Reset also reports loss here; TestCooperativeLevel tells the two
    // states apart.
    if (m_State != State::Ready)
        return D3DERR_DEVICELOST;
    // The scene must be closed with EndScene before its pixels can be shown.
    if (m_InScene)
        return D3DERR_INVALIDCALL;
    // Without a window the call succeeds and shows nothing. The pitch is multiplied by four
    // because the back buffer's storage formats take four bytes a pixel.
    if (m_Parameters.hDeviceWindow && m_BackBuffer)
        Platform::presentPixels(m_Parameters.hDeviceWindow, m_BackBuffer->pixels(), m_BackBuffer->width(),
                                m_BackBuffer->height(), m_BackBuffer->pitch() * 4);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::BeginScene()
{
    Lock lock(m_Mutex);
    if (m_InScene)
        return D3DERR_INVALIDCALL;
    m_InScene = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::EndScene()
{
    Lock lock(m_Mutex);
    if (!m_InScene)
        return D3DERR_INVALIDCALL;
    m_InScene = false;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float, DWORD)
{
    Lock lock(m_Mutex);
    // Depth clears are accepted only if the device was set up with a depth buffer, though no depth
    // values are kept here; only the colour target is filled.
    if ((count > 0 && !rects) || ((flags & D3DCLEAR_ZBUFFER) && !m_Parameters.EnableAutoDepthStencil))
        return D3DERR_INVALIDCALL;
    if (Faults::take(Fault::Clear))
        return E_FAIL;
    // Arguments were already checked, so a lost device still reports wrong calls but ignores
    // correct ones.
    if (m_State != State::Ready || !(flags & D3DCLEAR_TARGET) || !m_RenderTarget)
        return D3D_OK;
    if (count == 0) {
        m_RenderTarget->fill(&m_Viewport, color);
        return D3D_OK;
    }
    for (DWORD i = 0; i < count; ++i) {
        // Each rectangle is cut to the viewport. With a 640 by 480 viewport, an area from (600,
        // 400) to (700, 500) fills only up to (640, 480).
        const RECT area{std::max(rects[i].left, m_Viewport.left), std::max(rects[i].top, m_Viewport.top),
                        std::min(rects[i].right, m_Viewport.right), std::min(rects[i].bottom, m_Viewport.bottom)};
        m_RenderTarget->fill(&area, color);
    }
    return D3D_OK;
}

// ---- states ----

HRESULT IDirect3DDevice9::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    Lock lock(m_Mutex);
    // Counted before the state is checked, so refused calls are part of the total.
    ++m_StateCalls;
    return storeState(m_RenderStates, state, value, m_RepeatedStateCalls);
}

HRESULT IDirect3DDevice9::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    Lock lock(m_Mutex);
    if (state < 0 || state >= D3DRS_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = m_RenderStates[state];
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    Lock lock(m_Mutex);
    ++m_StateCalls;
    return stage < kStages ? storeState(m_StageStates[stage], type, value, m_RepeatedStateCalls) : D3DERR_INVALIDCALL;
}

HRESULT IDirect3DDevice9::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    Lock lock(m_Mutex);
    ++m_StateCalls;
    return sampler < kStages ? storeState(m_SamplerStates[sampler], type, value, m_RepeatedStateCalls)
                             : D3DERR_INVALIDCALL;
}

HRESULT IDirect3DDevice9::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    Lock lock(m_Mutex);
    if (!matrix)
        return D3DERR_INVALIDCALL;
    switch (state) {
    case D3DTS_WORLD:
        m_World = *matrix;
        break;
    case D3DTS_VIEW:
        m_View = *matrix;
        break;
    case D3DTS_PROJECTION:
        m_Projection = *matrix;
        break;
    default:
        return D3DERR_INVALIDCALL;
    }
    // Recomputed here once per change so that each draw can use the product as it is. An unknown
    // state returns earlier and leaves it untouched.
    updateCombinedTransform();
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetVertexShader(const void* shader)
{
    // Only the fixed vertex pipeline exists, so null, which selects it, is the one value accepted.
    return shader ? D3DERR_INVALIDCALL : D3D_OK;
}

// ---- vertex input ----

HRESULT IDirect3DDevice9::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                  IDirect3DVertexDeclaration9** declaration)
{
    // Declarations are made without the registry, so unlike buffers and textures they are not tied
    // to one device.
    return IDirect3DVertexDeclaration9::create(elements, declaration);
}

HRESULT IDirect3DDevice9::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    Lock lock(m_Mutex);
    // Null is allowed and unbinds. The layout is copied out of the declaration, and draws read
    // that copy.
    rebind(m_Declaration, declaration);
    m_Layout = declaration ? declaration->layout() : VertexLayout();
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetFVF(DWORD fvf)
{
    Lock lock(m_Mutex);
    const VertexLayout layout = VertexLayout::fromFVF(fvf);
    // Checked before anything changes, so a refused code leaves the previous declaration and
    // layout in force.
    if (!layout.isValid())
        return D3DERR_INVALIDCALL;
    // A vertex format code and a declaration exclude each other; whichever was set last decides
    // the layout.
    releaseAndClear(m_Declaration);
    m_Layout = layout;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    Lock lock(m_Mutex);
    // There is a single stream, number 0. A null buffer unbinds it.
    if (stream != 0 || (buffer && !buffer->belongsTo(m_Registry)))
        return D3DERR_INVALIDCALL;
    rebind(m_Stream, buffer);
    // Offset and stride are taken as given; checkDraw compares the stride with the layout and
    // fetchVertices checks the range at draw time.
    m_StreamOffset = offset;
    m_StreamStride = stride;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetIndices(IDirect3DIndexBuffer9* buffer)
{
    Lock lock(m_Mutex);
    if (buffer && !buffer->belongsTo(m_Registry))
        return D3DERR_INVALIDCALL;
    rebind(m_Indices, buffer);
    return D3D_OK;
}

// ---- resources ----

HRESULT IDirect3DDevice9::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                             IDirect3DVertexBuffer9** buffer)
{
    return IDirect3DVertexBuffer9::create(m_Registry, length, usage, fvf, pool, buffer);
}

HRESULT IDirect3DDevice9::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DIndexBuffer9** buffer)
{
    return IDirect3DIndexBuffer9::create(m_Registry, length, usage, format, pool, buffer);
}

HRESULT IDirect3DDevice9::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                        D3DPOOL pool, IDirect3DTexture9** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // The size limit comes before the fault check, so an oversized request does not count as one
    // of the armed calls.
    if (width > m_Adapter.caps.MaxTextureWidth || height > m_Adapter.caps.MaxTextureHeight)
        return D3DERR_INVALIDCALL;
    // Each pool has its own fault, so a test can fail one kind of texture alone; every pool other
    // than default and managed uses the system memory one.
    const Fault fault = pool == D3DPOOL_DEFAULT   ? Fault::CreateTextureDefault
                        : pool == D3DPOOL_MANAGED ? Fault::CreateTextureManaged
                                                  : Fault::CreateTextureSystemMem;
    if (Faults::take(fault))
        return pool == D3DPOOL_DEFAULT ? D3DERR_OUTOFVIDEOMEMORY : E_OUTOFMEMORY;
    return IDirect3DTexture9::create(m_Registry, width, height, levels, usage, format, pool, texture);
}

HRESULT IDirect3DDevice9::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                      IDirect3DSurface9** surface)
{
    if (pool == D3DPOOL_MANAGED) {
        if (surface)
            *surface = nullptr;
        return D3DERR_INVALIDCALL;
    }
    return IDirect3DSurface9::create(m_Registry, width, height, format, pool, 0, true, surface);
}

// ---- targets and copies ----

HRESULT IDirect3DDevice9::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    Lock lock(m_Mutex);
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (index != 0 || !m_RenderTarget)
        return D3DERR_INVALIDCALL;
    // The caller receives its own reference and must release it. Keeping it on the back buffer
    // makes the next Reset fail.
    m_RenderTarget->AddRef();
    *surface = m_RenderTarget;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    Lock lock(m_Mutex);
    // A null surface fails the ownership test, so there is always a target once the device is
    // created.
    if (index != 0 || !owns(surface) || !surface->isRenderTarget() || surface->getPool() != D3DPOOL_DEFAULT)
        return D3DERR_INVALIDCALL;
    // The device keeps the surface alive from here on, even if the caller releases it.
    rebind(m_RenderTarget, surface);
    resetViewport();
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination)
{
    Lock lock(m_Mutex);
    // Copies from a render target to system memory only, between surfaces that match each other;
    // nothing is scaled or converted here.
    if (!owns(renderTarget) || !owns(destination) || !renderTarget->isRenderTarget() ||
        destination->getPool() != D3DPOOL_SYSTEMMEM || !renderTarget->matches(*destination))
        return D3DERR_INVALIDCALL;
    // Wrong arguments are reported first, then loss, and only a call that would succeed asks for
    // an injected failure.
    if (m_State != State::Ready)
        return D3DERR_DEVICELOST;
    if (Faults::take(Fault::GetRenderTargetData))
        return D3DERR_INVALIDCALL;
    destination->copyFrom(*renderTarget);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect,
                                        IDirect3DSurface9* destination, const POINT* destPoint)
{
    Lock lock(m_Mutex);
    // Whole surfaces only: any rectangle or target point is refused, even one that covers
    // everything. The direction is system memory to default pool.
    if (sourceRect || destPoint || !owns(source) || !owns(destination) || source->getPool() != D3DPOOL_SYSTEMMEM ||
        destination->getPool() != D3DPOOL_DEFAULT || !source->matches(*destination))
        return D3DERR_INVALIDCALL;
    if (m_State != State::Ready)
        return D3DERR_DEVICELOST;
    destination->copyFrom(*source);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::UpdateTexture(IDirect3DTexture9* source, IDirect3DTexture9* destination)
{
    Lock lock(m_Mutex);
    // Only the top levels are compared.
    if (!source || !destination || !source->belongsTo(m_Registry) || !destination->belongsTo(m_Registry) ||
        source->getPool() != D3DPOOL_SYSTEMMEM || destination->getPool() != D3DPOOL_DEFAULT ||
        !source->level(0)->matches(*destination->level(0)))
        return D3DERR_INVALIDCALL;
    if (m_State != State::Ready)
        return D3DERR_DEVICELOST;
    if (Faults::take(Fault::UpdateTexture))
        return D3DERR_INVALIDCALL;
    // The shorter chain decides: a source with one level updates only the top level of a
    // destination with three.
    const DWORD levels = std::min(source->GetLevelCount(), destination->GetLevelCount());
    for (DWORD i = 0; i < levels; ++i)
        destination->level(i)->copyFrom(*source->level(i));
    return D3D_OK;
}

HRESULT IDirect3DDevice9::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color)
{
    Lock lock(m_Mutex);
    if (!owns(surface) || surface->getPool() != D3DPOOL_DEFAULT)
        return D3DERR_INVALIDCALL;
    // Without a ready device the fill is skipped but still reported as done.
    if (m_State == State::Ready)
        surface->fill(rect, color);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTexture(DWORD stage, IDirect3DTexture9* texture)
{
    Lock lock(m_Mutex);
    // Null unbinds the stage. System memory textures cannot be drawn from; they reach the device
    // through UpdateTexture.
    if (stage >= kStages || (texture && (!texture->belongsTo(m_Registry) || texture->getPool() == D3DPOOL_SYSTEMMEM)))
        return D3DERR_INVALIDCALL;
    rebind(m_Textures[stage], texture);
    return D3D_OK;
}

// ---- drawing ----

HRESULT IDirect3DDevice9::checkDraw()
{
    if (!m_InScene || !m_Stream || !m_Layout.isValid() || m_StreamStride < static_cast<UINT>(m_Layout.size) ||
        !m_RenderTarget)
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

// Reads a run of vertices from the stream and leaves their screen positions, colours and texture
// coordinates in m_Transformed for drawPrimitives. It returns false, with the scratch array
// unchanged, if the run is empty or leaves the buffer. checkDraw must have passed before.
bool IDirect3DDevice9::fetchVertices(int64_t first, int64_t count)
{
    if (first < 0 || count <= 0)
        return false;
    // The last vertex needs only its layout size, not a full stride. First 2, count 3, stride 24,
    // size 20 and offset 0 end at byte 4 * 24 + 20 = 116. The sum is done in 64 bits so that large
    // inputs do not wrap.
    const int64_t lastByte =
        static_cast<int64_t>(m_StreamOffset) + (first + count - 1) * m_StreamStride + m_Layout.size;
    if (lastByte > static_cast<int64_t>(m_Stream->length()))
        return false;
    m_Transformed.resize(static_cast<size_t>(count));
    // Slot 0 holds this vertex, so drawPrimitives subtracts it from every vertex number.
    m_FirstTransformed = first;
    const float vpX = static_cast<float>(m_Viewport.left), vpY = static_cast<float>(m_Viewport.top);
    const float halfW = 0.5f * static_cast<float>(m_Viewport.right - m_Viewport.left);
    const float halfH = 0.5f * static_cast<float>(m_Viewport.bottom - m_Viewport.top);
    const D3DMATRIX& m = m_Combined;
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t* at = m_Stream->bytes() + m_StreamOffset + (first + i) * m_StreamStride;
        RasterVertex& out = m_Transformed[static_cast<size_t>(i)];
        const float x = readFloat(at + m_Layout.positionOffset), y = readFloat(at + m_Layout.positionOffset + 4);
        // Such positions are already in pixels, so neither the matrices nor the viewport offset
        // apply.
        if (m_Layout.pretransformed) {
            out.x = x;
            out.y = y;
        } else {
            const float z = readFloat(at + m_Layout.positionOffset + 8);
            // Row vector times matrix, with an implied w of 1. The z result is not computed, as no
            // depth is kept.
            const float cx = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
            const float cy = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1];
            const float cw = x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
            // A vertex at w = 0 has no place on the screen; its primitives are not drawn.
            const float inverse = cw != 0.0f ? 1.0f / cw : 0.0f;
            // Maps -1..1 to the viewport, with y turned over because screen rows grow downwards.
            // In a 640 by 480 viewport at the origin, x = 0.5 and y = 0.5 after the division give
            // (480, 120).
            out.x = cw != 0.0f ? vpX + (cx * inverse + 1.0f) * halfW : Rasterizer::kMaxCoordinate * 2.0f;
            out.y = vpY + (1.0f - cy * inverse) * halfH;
        }
        // Vertices without a colour count as opaque white, and those without texture coordinates
        // use (0, 0).
        out.color = m_Layout.colorOffset >= 0 ? readColor(at + m_Layout.colorOffset) : 0xFFFFFFFFu;
        out.u = m_Layout.texCoordOffset >= 0 ? readFloat(at + m_Layout.texCoordOffset) : 0.0f;
        out.v = m_Layout.texCoordOffset >= 0 ? readFloat(at + m_Layout.texCoordOffset + 4) : 0.0f;
    }
    return true;
}

// Turns the current states into a PixelState and feeds the primitives to the rasterizer. The order
// list holds vertex numbers of the stream, and fetchVertices must just have transformed a range
// that covers them all.
void IDirect3DDevice9::drawPrimitives(D3DPRIMITIVETYPE type, const std::vector<uint32_t>& order, UINT primitives)
{
    ++m_DrawCalls;
    PixelState state;
    const DWORD* rs = m_RenderStates;
    state.blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
    state.srcBlend = static_cast<int>(rs[D3DRS_SRCBLEND]);
    state.destBlend = static_cast<int>(rs[D3DRS_DESTBLEND]);
    state.blendOp = static_cast<int>(rs[D3DRS_BLENDOP]);
    state.separateAlpha = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
    state.srcBlendAlpha = static_cast<int>(rs[D3DRS_SRCBLENDALPHA]);
    state.destBlendAlpha = static_cast<int>(rs[D3DRS_DESTBLENDALPHA]);
    state.blendOpAlpha = static_cast<int>(rs[D3DRS_BLENDOPALPHA]);
    state.cull = static_cast<int>(rs[D3DRS_CULLMODE]);
    // One texture stage is drawn: stage 0 with its sampler and texture. Settings of higher stages
    // are stored but have no effect.
    const DWORD* stage = m_StageStates[0];
    state.colorOp = static_cast<int>(stage[D3DTSS_COLOROP]);
    state.colorArg1 = stage[D3DTSS_COLORARG1];
    state.colorArg2 = stage[D3DTSS_COLORARG2];
    state.alphaOp = static_cast<int>(stage[D3DTSS_ALPHAOP]);
    state.alphaArg1 = stage[D3DTSS_ALPHAARG1];
    state.alphaArg2 = stage[D3DTSS_ALPHAARG2];
    state.magFilter = static_cast<int>(m_SamplerStates[0][D3DSAMP_MAGFILTER]);
    state.minFilter = static_cast<int>(m_SamplerStates[0][D3DSAMP_MINFILTER]);

    // The viewport is also bounded by the target's size, which keeps the clip area on existing
    // pixels.
    const RECT clip{std::max(m_Viewport.left, 0), std::max(m_Viewport.top, 0),
                    std::min(m_Viewport.right, m_RenderTarget->width()),
                    std::min(m_Viewport.bottom, m_RenderTarget->height())};
    // The top level is used at every size; smaller levels are not chosen here.
    const IDirect3DSurface9* texture = m_Textures[0] ? m_Textures[0]->level(0) : nullptr;
    Rasterizer rasterizer(*m_RenderTarget, clip, texture, state);
    auto at = [this, &order](size_t i) -> const RasterVertex& {
        // If the transformed range starts at vertex 10, vertex 12 is found in slot 2.
        return m_Transformed[static_cast<size_t>(order[i] - m_FirstTransformed)];
    };
    for (UINT p = 0; p < primitives; ++p) {
        switch (type) {
        case D3DPT_TRIANGLELIST:
            rasterizer.drawTriangle(at(3 * p), at(3 * p + 1), at(3 * p + 2));
            break;
        case D3DPT_TRIANGLESTRIP:
            // Every second triangle is turned round, so that all keep the strip's winding.
            if (p % 2 == 0)
                rasterizer.drawTriangle(at(p), at(p + 1), at(p + 2));
            else
                rasterizer.drawTriangle(at(p + 1), at(p), at(p + 2));
            break;
        case D3DPT_TRIANGLEFAN:
            // All triangles share entry 0, so primitive 1 uses 0, 2, 3.
            rasterizer.drawTriangle(at(0), at(p + 1), at(p + 2));
            break;
        case D3DPT_LINELIST:
            rasterizer.drawLine(at(2 * p), at(2 * p + 1));
            break;
        case D3DPT_LINESTRIP:
            rasterizer.drawLine(at(p), at(p + 1));
            break;
        default:
            break;
        }
    }
}

HRESULT IDirect3DDevice9::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    Lock lock(m_Mutex);
    const HRESULT check = checkDraw();
    const int64_t count = verticesFor(type, primitiveCount);
    // A count of zero means a type that is not drawn or an empty list; both are refused.
    if (FAILED(check) || count == 0)
        return FAILED(check) ? check : D3DERR_INVALIDCALL;
    // Checked after the arguments, so a lost device swallows valid draws but still reports invalid
    // ones.
    if (m_State != State::Ready)
        return D3D_OK;
    if (!fetchVertices(startVertex, count))
        return D3DERR_INVALIDCALL;
    std::vector<uint32_t> order(static_cast<size_t>(count));
    // Consecutive numbers let the plain draw share drawPrimitives with the indexed one.
    for (int64_t i = 0; i < count; ++i)
        order[static_cast<size_t>(i)] = static_cast<uint32_t>(startVertex + i);
    drawPrimitives(type, order, primitiveCount);
    return D3D_OK;
}

// Draws through the index buffer. The announced vertex range is ignored; the real one is found by
// scanning the indices, transformed in one go, and then addressed through the order list.
HRESULT IDirect3DDevice9::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int baseVertex, UINT, UINT, UINT startIndex,
                                               UINT primitiveCount)
{
    Lock lock(m_Mutex);
    const HRESULT check = checkDraw();
    const int64_t count = verticesFor(type, primitiveCount);
    // The sum is taken in 64 bits, so a large start index cannot wrap round to a small one. A
    // failed checkDraw keeps its own error code.
    if (FAILED(check) || count == 0 || !m_Indices || static_cast<int64_t>(startIndex) + count > m_Indices->indexCount())
        return FAILED(check) ? check : D3DERR_INVALIDCALL;
    if (m_State != State::Ready)
        return D3D_OK;
    // The vertices the indices name, whatever range the caller announced.
    std::vector<uint32_t> order(static_cast<size_t>(count));
    int64_t lowest = INT64_MAX, highest = INT64_MIN;
    const uint16_t* indices = m_Indices->indices() + startIndex;
    for (int64_t i = 0; i < count; ++i) {
        // A negative base is fine while the sum is not: base -4 with index 6 names vertex 2, with
        // index 3 it is refused.
        const int64_t vertex = static_cast<int64_t>(baseVertex) + indices[i];
        if (vertex < 0)
            return D3DERR_INVALIDCALL;
        order[static_cast<size_t>(i)] = static_cast<uint32_t>(vertex);
        lowest = std::min(lowest, vertex);
        highest = std::max(highest, vertex);
    }
    // Indices 5, 9 and 7 transform vertices 5 to 9, five in all. Shared vertices are done once,
    // while unused ones in a gap cost time too. An index past the buffer fails here, before any
    // pixel is drawn.
    if (!fetchVertices(lowest, highest - lowest + 1))
        return D3DERR_INVALIDCALL;
    drawPrimitives(type, order, primitiveCount);
    return D3D_OK;
}

// ---- cursor ----

HRESULT IDirect3DDevice9::SetCursorProperties(UINT hotSpotX, UINT hotSpotY, IDirect3DSurface9* surface)
{
    Lock lock(m_Mutex);
    // Only a surface of this device with an alpha channel will do, and the hot spot must lie on
    // it: for a width of 32, the highest x is 31.
    if (!owns(surface) || surface->format() != D3DFMT_A8R8G8B8 || hotSpotX >= static_cast<UINT>(surface->width()) ||
        hotSpotY >= static_cast<UINT>(surface->height()))
        return D3DERR_INVALIDCALL;
    const size_t count = static_cast<size_t>(surface->width()) * surface->height();
    // The device keeps its own copy, so the caller may release or change the surface afterwards.
    // ShowCursor also takes a filled copy as the sign that a cursor was set.
    m_CursorPixels.assign(surface->pixels(), surface->pixels() + count);
    if (m_Parameters.hDeviceWindow)
        Platform::setCursorPixels(m_CursorPixels.data(), surface->width(), surface->height(), surface->pitch() * 4,
                                  static_cast<int>(hotSpotX), static_cast<int>(hotSpotY));
    return D3D_OK;
}

BOOL IDirect3DDevice9::ShowCursor(BOOL show)
{
    Lock lock(m_Mutex);
    const bool previous = m_CursorShown;
    m_CursorShown = show != 0;
    // The flag is remembered even without a window or cursor image; the platform is only told when
    // both are there.
    if (m_Parameters.hDeviceWindow && !m_CursorPixels.empty())
        Platform::showCursorPixels(m_CursorShown);
    // The result is the visibility before this call, not the new one.
    return previous ? 1 : 0;
}

HRESULT IDirect3DDevice9::EvictManagedResources()
{
    // The device does nothing on this request and reports success.
    return D3D_OK;
}

} // namespace SoftDevice
} // namespace VQ2
