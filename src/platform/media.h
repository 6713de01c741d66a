#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/gfx/d3d9_types.h"

// The media framework the video textures play through: a filter graph per
// clip that reads an MPEG-1 file, decodes it on a streaming thread of its own
// and hands each frame, at its presentation time, to a video renderer filter
// of the program's making. Names and results follow the framework the
// program was written against; only what the program calls is here.
//
// Frames reach the renderer as 24-bit RGB: B, G, R bytes per pixel, rows
// bottom-up (the first stored row is the bottom of the picture), each row
// padded to a multiple of 4 bytes.
namespace platform {

constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT VFW_E_CANNOT_CONNECT = static_cast<HRESULT>(0x80040217u);
constexpr HRESULT VFW_E_CANNOT_RENDER = static_cast<HRESULT>(0x80040218u);
constexpr HRESULT VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216u);
constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = static_cast<HRESULT>(0x8004022Au);
constexpr HRESULT VFW_E_UNKNOWN_FILE_TYPE = static_cast<HRESULT>(0x80040240u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);

// Graph events.
constexpr long EC_COMPLETE = 1;

struct GUID {
    uint32_t data1;
    uint16_t data2, data3;
    uint8_t data4[8];
    friend bool operator==(const GUID&, const GUID&) = default;
};
using CLSID = GUID;
using IID = GUID;

// Media type identifiers.
inline constexpr GUID MEDIATYPE_Video{0x73646976, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr GUID MEDIASUBTYPE_RGB24{0xE436EB7D, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID MEDIASUBTYPE_RGB32{0xE436EB7E, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID FORMAT_VideoInfo{0x05589F80, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};

// Objects and interfaces.
inline constexpr CLSID CLSID_FilterGraph{0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IGraphBuilder{0x56A868A9, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IMediaControl{0x56A868B1, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IMediaPosition{0x56A868B2, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IMediaEvent{0x56A868B6, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;

struct BITMAPINFOHEADER {
    int32_t biWidth;
    int32_t biHeight;  // positive: rows stored bottom-up
    uint16_t biBitCount;
};
struct VIDEOINFOHEADER {
    int64_t AvgTimePerFrame;  // 100-ns units
    BITMAPINFOHEADER bmiHeader;
};
struct AM_MEDIA_TYPE {
    GUID majortype;
    GUID subtype;
    GUID formattype;
    const VIDEOINFOHEADER* pbFormat;  // when formattype is FORMAT_VideoInfo
};

// Counted objects: Release frees at zero. Interfaces of one object share its
// count (virtual base).
class IMediaUnknown {
public:
    IMediaUnknown() = default;
    IMediaUnknown(const IMediaUnknown&) = delete;
    IMediaUnknown& operator=(const IMediaUnknown&) = delete;
    ULONG AddRef() { return ++references_; }
    ULONG Release();

protected:
    virtual ~IMediaUnknown() = default;

private:
    std::atomic<ULONG> references_{1};
};

class IMediaSample : public virtual IMediaUnknown {
public:
    virtual HRESULT GetPointer(uint8_t** buffer) = 0;
    virtual long GetSize() = 0;
};

class IPin : public virtual IMediaUnknown {};

class IBaseFilter : public virtual IMediaUnknown {
public:
    virtual HRESULT FindPin(const char* id, IPin** pin) = 0;
};

// The renderer base. It keeps the sample most recently delivered as the
// current one, under its own lock, so the main thread can take a counted
// reference to it while the streaming thread delivers the next.
class CBaseVideoRenderer : public IBaseFilter {
public:
    // result is left as it is on success, as the framework's constructors do.
    CBaseVideoRenderer(const CLSID& clsid, const char* name, IMediaUnknown* outer, HRESULT* result);

    HRESULT FindPin(const char* id, IPin** pin) override;

    // Asked while connecting: whether the type can be taken, then to take it.
    virtual HRESULT CheckMediaType(const AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT SetMediaType(const AM_MEDIA_TYPE* type);
    // Called on the streaming thread for each sample at its time.
    virtual HRESULT DoRenderSample(IMediaSample* sample) = 0;

    // The current sample with a reference added, or null.
    IMediaSample* GetCurrentSample();

    // The streaming side: makes sample the current one, then renders it.
    HRESULT Receive(IMediaSample* sample);

protected:
    ~CBaseVideoRenderer() override;

private:
    std::mutex sampleLock_;
    IMediaSample* currentSample_ = nullptr;
};

class IMediaControl : public virtual IMediaUnknown {
public:
    virtual HRESULT Run() = 0;
    // Pauses the stream where it is; Run continues from there.
    virtual HRESULT Stop() = 0;
};

class IMediaPosition : public virtual IMediaUnknown {
public:
    // Seconds of stream time.
    virtual HRESULT put_CurrentPosition(double position) = 0;
    virtual HRESULT get_CurrentPosition(double* position) = 0;
    // 1.0 plays at normal speed; must be above 0.
    virtual HRESULT put_Rate(double rate) = 0;
};

class IMediaEvent : public virtual IMediaUnknown {
public:
    // E_ABORT when no event arrives within timeoutMs.
    virtual HRESULT GetEvent(long* code, intptr_t* param1, intptr_t* param2, long timeoutMs) = 0;
    virtual HRESULT FreeEventParams(long code, intptr_t param1, intptr_t param2) = 0;
};

class IGraphBuilder : public virtual IMediaUnknown {
public:
    virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
    // The graph holds a reference to each filter it has.
    virtual HRESULT AddFilter(IBaseFilter* filter, const char* name) = 0;
    // A file source with one pin, "Output". VFW_E_NOT_FOUND when the file
    // cannot be opened, VFW_E_UNKNOWN_FILE_TYPE when it holds no video.
    virtual HRESULT AddSourceFilter(const char* path, const char* name, IBaseFilter** filter) = 0;
    // Builds the decoding chain from the pin to a renderer of the graph that
    // accepts 24-bit RGB (VFW_E_CANNOT_RENDER when none does).
    virtual HRESULT Render(IPin* pin) = 0;
};

HRESULT CoCreateInstance(const CLSID& clsid, IMediaUnknown* outer, DWORD context, const IID& iid, void** object);

// The clock every graph's stream time runs on: the wall clock, or the
// program's frame clock. On the frame clock, stream time moves only when the
// clock is set, and pictures reach their renderers only inside
// SetMediaFrameClock, so what a frame shows does not depend on how fast the
// streaming threads run. Chosen before any graph is built.
void UseMediaFrameClock(bool frameClock);
// On the frame clock: sets it to timeMs and returns once every running
// graph has delivered each picture due by then (and posted the end of its
// clip when it got there). Does nothing on the wall clock.
void SetMediaFrameClock(uint32_t timeMs);

// Debug output: one string to standard error, when OSTREL_DEBUG_OUTPUT is set.
void OutputDebugStringA(const char* text);

}  // namespace platform
