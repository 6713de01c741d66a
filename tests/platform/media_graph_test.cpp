#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "byte_writer.h"
#include "platform/media.h"
#include "support/mpeg_clip.h"

namespace {

using namespace platform;

// A renderer that takes 24-bit RGB and remembers the connected size.
class RecordingRenderer final : public CBaseVideoRenderer {
public:
    RecordingRenderer() : CBaseVideoRenderer(CLSID{}, nullptr, nullptr, nullptr) {}
    HRESULT CheckMediaType(const AM_MEDIA_TYPE* type) override {
        return type->subtype == MEDIASUBTYPE_RGB24 ? S_OK : E_FAIL;
    }
    HRESULT SetMediaType(const AM_MEDIA_TYPE* type) override {
        width = type->pbFormat->bmiHeader.biWidth;
        height = type->pbFormat->bmiHeader.biHeight;
        return S_OK;
    }
    HRESULT DoRenderSample(IMediaSample*) override {
        ++rendered;
        return S_OK;
    }
    int width = 0;
    int height = 0;
    std::atomic<int> rendered{0};
};

// The B, G, R bytes of the pixel at x of stored row `row`.
uint32_t StoredColour(IMediaSample* sample, int pitch, int row, int x) {
    uint8_t* bytes = nullptr;
    sample->GetPointer(&bytes);
    const uint8_t* pixel = bytes + row * pitch + 3 * x;
    return uint32_t{pixel[2]} << 16 | uint32_t{pixel[1]} << 8 | pixel[0];
}

bool Near(uint32_t colour, uint32_t expected) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = (colour >> shift) & 0xFF;
        const int b = (expected >> shift) & 0xFF;
        if (a - b > 12 || b - a > 12) return false;
    }
    return true;
}

// A graph rendering the clip at path into a new recording renderer, with
// its playback interfaces; all of it is released at the end.
struct ClipGraph {
    explicit ClipGraph(const std::string& path) {
        CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                         reinterpret_cast<void**>(&graph));
        graph->AddFilter(renderer, "test");
        if (FAILED(graph->AddSourceFilter(path.c_str(), "SOURCE", &source))) return;
        source->FindPin("Output", &pin);
        rendered = graph->Render(pin);
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        graph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position));
        graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
    }
    ~ClipGraph() {
        for (IMediaUnknown* object :
             std::initializer_list<IMediaUnknown*>{control, position, events, pin, source, graph, renderer}) {
            if (object != nullptr) object->Release();
        }
    }
    ClipGraph(const ClipGraph&) = delete;
    ClipGraph& operator=(const ClipGraph&) = delete;

    RecordingRenderer* renderer = new RecordingRenderer;
    IGraphBuilder* graph = nullptr;
    IBaseFilter* source = nullptr;
    IPin* pin = nullptr;
    HRESULT rendered = E_FAIL;
    IMediaControl* control = nullptr;
    IMediaPosition* position = nullptr;
    IMediaEvent* events = nullptr;
};

class MediaGraphTest : public testing::Test {
protected:
    void SetUp() override {
        path_ = std::filesystem::temp_directory_path() / ("ostrel-media-" + std::to_string(getpid()) + ".m1v");
        // Three red-over-green pictures, then three blue-over-white ones.
        std::vector<ClipPicture> pictures(3, ClipPicture{0xFF0000, 0x00FF00});
        pictures.insert(pictures.end(), 3, ClipPicture{0x0000FF, 0xFFFFFF});
        ASSERT_TRUE(writeFile(path_, EncodeMpeg1Clip(kWidth, kHeight, pictures)));
    }
    void TearDown() override { std::filesystem::remove(path_); }

    // A graph rendering the clip into renderer; the caller releases both.
    IGraphBuilder* build(RecordingRenderer* renderer) {
        IGraphBuilder* graph = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph)),
                  S_OK);
        EXPECT_EQ(graph->AddFilter(renderer, "test"), S_OK);
        IBaseFilter* source = nullptr;
        EXPECT_EQ(graph->AddSourceFilter(path_.c_str(), "SOURCE", &source), S_OK);
        IPin* pin = nullptr;
        EXPECT_EQ(source->FindPin("Output", &pin), S_OK);
        EXPECT_EQ(graph->Render(pin), S_OK);
        pin->Release();
        source->Release();
        return graph;
    }

    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    std::string path_;
};

TEST_F(MediaGraphTest, MissingFileIsNotFound) {
    IGraphBuilder* graph = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)),
              S_OK);
    IBaseFilter* source = nullptr;
    EXPECT_EQ(graph->AddSourceFilter((path_ + ".missing").c_str(), "SOURCE", &source), VFW_E_NOT_FOUND);
    EXPECT_EQ(source, nullptr);
    graph->Release();
}

TEST_F(MediaGraphTest, RendererThatRefusesRgbCannotRender) {
    class Refusing final : public CBaseVideoRenderer {
    public:
        Refusing() : CBaseVideoRenderer(CLSID{}, nullptr, nullptr, nullptr) {}
        HRESULT CheckMediaType(const AM_MEDIA_TYPE*) override { return E_FAIL; }
        HRESULT DoRenderSample(IMediaSample*) override { return S_OK; }
    };
    auto* renderer = new Refusing;
    IGraphBuilder* graph = nullptr;
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                     reinterpret_cast<void**>(&graph));
    graph->AddFilter(renderer, "test");
    IBaseFilter* source = nullptr;
    ASSERT_EQ(graph->AddSourceFilter(path_.c_str(), "SOURCE", &source), S_OK);
    IPin* pin = nullptr;
    EXPECT_EQ(source->FindPin("Input", &pin), VFW_E_NOT_FOUND);
    ASSERT_EQ(source->FindPin("Output", &pin), S_OK);
    EXPECT_EQ(graph->Render(pin), VFW_E_CANNOT_RENDER);
    pin->Release();
    source->Release();
    graph->Release();
    renderer->Release();
}

// Frames arrive as bottom-up B, G, R rows at a pitch rounded to 4 bytes, only
// while the graph runs; the end of the clip posts EC_COMPLETE, and rewinding
// brings the first picture back.
TEST_F(MediaGraphTest, PlaysStoresBottomUpCompletesAndRewinds) {
    auto* renderer = new RecordingRenderer;
    IGraphBuilder* graph = build(renderer);
    EXPECT_EQ(renderer->width, kWidth);
    EXPECT_EQ(renderer->height, kHeight);

    IMediaControl* control = nullptr;
    IMediaPosition* position = nullptr;
    IMediaEvent* events = nullptr;
    ASSERT_EQ(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
    ASSERT_EQ(graph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position)), S_OK);
    ASSERT_EQ(graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events)), S_OK);

    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(renderer->GetCurrentSample(), nullptr) << "a stopped graph delivers nothing";

    EXPECT_EQ(position->put_Rate(4.0), S_OK);
    EXPECT_EQ(position->put_Rate(0.0), E_INVALIDARG);
    control->Run();
    long code = 0;
    intptr_t p1 = 0, p2 = 0;
    ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 5000), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    EXPECT_EQ(renderer->rendered.load(), 6);

    const int pitch = (3 * kWidth + 3) & ~3;
    IMediaSample* last = renderer->GetCurrentSample();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetSize(), pitch * kHeight);
    EXPECT_TRUE(Near(StoredColour(last, pitch, 0, 5), 0xFFFFFF)) << std::hex << StoredColour(last, pitch, 0, 5);
    EXPECT_TRUE(Near(StoredColour(last, pitch, kHeight - 1, kWidth - 1), 0x0000FF));
    last->Release();

    position->put_CurrentPosition(0.0);
    IMediaSample* first = nullptr;
    for (int wait = 0; wait < 500; ++wait) {
        first = renderer->GetCurrentSample();
        if (first != nullptr && Near(StoredColour(first, pitch, kHeight - 1, 0), 0xFF0000)) break;
        if (first != nullptr) first->Release();
        first = nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(first, nullptr) << "the rewound clip shows its first picture again";
    EXPECT_TRUE(Near(StoredColour(first, pitch, 0, 0), 0x00FF00));
    first->Release();

    control->Stop();
    control->Release();
    position->Release();
    events->Release();
    graph->Release();
    renderer->Release();
}

// A width that is not a multiple of 4 pads every stored row: 250 pixels are
// 750 bytes in a 752-byte row, and the whole clip plays to its end.
TEST(MediaGraphPadding, RowsOfOddWidthArePaddedToFourBytes) {
    const std::string path =
        std::filesystem::temp_directory_path() / ("ostrel-media-250-" + std::to_string(getpid()) + ".m1v");
    ASSERT_TRUE(writeFile(path, EncodeMpeg1Clip(250, 32, std::vector<ClipPicture>(3, {0x102030, 0x405060}))));
    ClipGraph clip(path);
    ASSERT_EQ(clip.rendered, S_OK);
    clip.control->Run();
    long code = 0;
    intptr_t p1 = 0, p2 = 0;
    ASSERT_EQ(clip.events->GetEvent(&code, &p1, &p2, 5000), S_OK);
    IMediaSample* sample = clip.renderer->GetCurrentSample();
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->GetSize(), 752 * 32);
    EXPECT_TRUE(Near(StoredColour(sample, 752, 0, 249), 0x405060));
    EXPECT_TRUE(Near(StoredColour(sample, 752, 31, 249), 0x102030));
    sample->Release();
    std::filesystem::remove(path);
}

TEST_F(MediaGraphTest, NoEventWithinTheTimeoutIsAnAbort) {
    auto* renderer = new RecordingRenderer;
    IGraphBuilder* graph = build(renderer);
    IMediaEvent* events = nullptr;
    graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
    long code = 0;
    intptr_t p1 = 0, p2 = 0;
    EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 0), E_ABORT);
    events->Release();
    graph->Release();
    renderer->Release();
}

}  // namespace

namespace {

// Picture n of a clip of distinct flat colours: red rises by 0x20 a picture.
constexpr int kColourSteps = 8;
uint32_t StepColour(int n) { return static_cast<uint32_t>(0x10 + 0x20 * n) << 16 | 0x0040A0; }

// On the frame clock, stream time moves only with the clock and each frame
// sees exactly the pictures due by its time, however the streaming thread
// is scheduled: picture n at n / 23.976 s after Run. The end posts
// EC_COMPLETE within the frame that passes the last picture, and after the
// rewind the clip starts again from the clock's time.
class MediaFrameClockTest : public testing::Test {
protected:
    void SetUp() override {
        path_ = std::filesystem::temp_directory_path() / ("ostrel-frameclock-" + std::to_string(getpid()) + ".m1v");
        std::vector<ClipPicture> pictures;
        for (int n = 0; n < kColourSteps; ++n) pictures.push_back({StepColour(n), StepColour(n)});
        ASSERT_TRUE(writeFile(path_, EncodeMpeg1Clip(64, 32, pictures)));
        UseMediaFrameClock(true);
        SetMediaFrameClock(0);
    }
    void TearDown() override {
        UseMediaFrameClock(false);
        std::filesystem::remove(path_);
    }

    // The picture the renderer holds, by its colour; -1 for none.
    static int ShownPicture(RecordingRenderer* renderer) {
        IMediaSample* sample = renderer->GetCurrentSample();
        if (sample == nullptr) return -1;
        const uint32_t colour = StoredColour(sample, 3 * 64, 16, 32);
        sample->Release();
        for (int n = 0; n < kColourSteps; ++n) {
            if (Near(colour, StepColour(n))) return n;
        }
        return -2;
    }

    // Frame times and what each frame sees: the picture shown and whether
    // the end of the clip was posted; the clip is rewound when it was.
    std::vector<std::pair<int, bool>> Play(const std::vector<uint32_t>& times) {
        ClipGraph clip(path_);
        EXPECT_EQ(clip.rendered, S_OK);
        std::vector<std::pair<int, bool>> seen;
        if (FAILED(clip.rendered)) return seen;
        for (size_t frame = 0; frame < times.size(); ++frame) {
            SetMediaFrameClock(times[frame]);
            if (frame == 0) clip.control->Run();
            long code = 0;
            intptr_t p1 = 0, p2 = 0;
            const bool ended = clip.events->GetEvent(&code, &p1, &p2, 0) == S_OK && code == EC_COMPLETE;
            if (ended) clip.position->put_CurrentPosition(0.0);
            seen.emplace_back(ShownPicture(clip.renderer), ended);
        }
        return seen;
    }

    std::string path_;
};

TEST_F(MediaFrameClockTest, FramesSeeThePicturesDueAtTheirTimes) {
    // Run at 1000 ms; pictures are due every 41.7 ms, the last (7) at 292 ms.
    const std::vector<uint32_t> times = {1000, 1000, 1041, 1042, 1200, 1291, 1292, 1300, 1300, 1350, 1400};
    const std::vector<std::pair<int, bool>> expected = {
        {-1, false},  // Run comes after the frame's catch-up
        {0, false}, {0, false}, {1, false}, {4, false}, {6, false},
        {7, true},  // the end follows the last picture at once; rewound at 1292
        {0, false}, {0, false}, {1, false}, {2, false}};
    EXPECT_EQ(Play(times), expected);
}

TEST_F(MediaFrameClockTest, TheSameFrameTimesGiveTheSamePictures) {
    std::vector<uint32_t> times;
    for (uint32_t t = 0; t < 1500; t += 17) times.push_back(t);
    const std::vector<std::pair<int, bool>> first = Play(times);
    const std::vector<std::pair<int, bool>> second = Play(times);
    EXPECT_EQ(first, second);
    // Both laps of the clip were seen.
    EXPECT_GE(std::count(first.begin(), first.end(), std::make_pair(7, true)), 2);
}

}  // namespace
