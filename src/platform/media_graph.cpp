// The filter graph: one file source, its decoder and the renderers added to
// it, with a streaming thread that delivers each picture at n / frame rate
// seconds of stream time (raw MPEG-1 streams carry no usable timestamps).
// Stream time runs on the media clock: the wall clock, or the frame clock.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "platform/media.h"
#include "platform/media_decoder.h"

namespace platform {
namespace {

std::atomic<bool> onFrameClock{false};
// Atomic because the streaming threads read it while SetMediaFrameClock writes it.
std::atomic<uint32_t> frameClockMs{0};

// Seconds on the media clock.
double clockSeconds() {
    if (onFrameClock) return frameClockMs / 1000.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class FilterGraph;
// The graphs whose streams run, for the frame clock to catch up.
std::mutex streamingGraphsLock;
// Plain pointers without a reference: Render adds a graph once its thread exists, and the
// destructor takes it out before telling that thread to quit.
std::vector<FilterGraph*> streamingGraphs;

// One picture's pixels in a buffer of its own, so a renderer can keep a sample while the next
// picture is decoded into another.
class FrameSample final : public IMediaSample {
public:
    explicit FrameSample(size_t size) : bytes_(size) {}
    HRESULT GetPointer(uint8_t** buffer) override {
        if (buffer == nullptr) return E_POINTER;
        *buffer = bytes_.data();
        return S_OK;
    }
    long GetSize() override { return static_cast<long>(bytes_.size()); }

private:
    std::vector<uint8_t> bytes_;
};

class FileSource;

// Holds a reference to its source, so the source and its decoder stay alive as long as the pin
// does.
class OutputPin final : public IPin {
public:
    explicit OutputPin(FileSource* source);
    FileSource* source() const { return source_; }

private:
    ~OutputPin() override;
    FileSource* source_;
};

class FileSource final : public IBaseFilter {
public:
    // Makes a new pin on each successful call; its first reference belongs to the caller.
    HRESULT FindPin(const char* id, IPin** pin) override {
        if (pin == nullptr) return E_POINTER;
        *pin = nullptr;
        if (id == nullptr || std::string(id) != "Output") return VFW_E_NOT_FOUND;
        *pin = new OutputPin(this);
        return S_OK;
    }
    ClipDecoder decoder;
};

OutputPin::OutputPin(FileSource* source) : source_(source) { source_->AddRef(); }
OutputPin::~OutputPin() { source_->Release(); }

// Plays one clip. lock_ guards the clock state, the flags and the event queue, which callers share
// with streamPictures; decoding and rendering run without it. Callers change the state and notify
// wake_, and the streaming thread then looks at it again. Stream time is a straight line,
// streamStart_ + (clock - runStart_) * rate_, so a change of speed or position sets a new starting
// point. filters_ is not under the lock, so AddFilter, AddSourceFilter and Render must not run at
// the same time.
class FilterGraph final : public IGraphBuilder, public IMediaControl, public IMediaPosition, public IMediaEvent {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (iid == IID_IGraphBuilder) {
            *object = static_cast<IGraphBuilder*>(this);
        } else if (iid == IID_IMediaControl) {
            *object = static_cast<IMediaControl*>(this);
        } else if (iid == IID_IMediaPosition) {
            *object = static_cast<IMediaPosition*>(this);
        } else if (iid == IID_IMediaEvent) {
            *object = static_cast<IMediaEvent*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    HRESULT AddFilter(IBaseFilter* filter, const char*) override {
        if (filter == nullptr) return E_POINTER;
        filter->AddRef();
        filters_.push_back(filter);
        return S_OK;
    }

    HRESULT AddSourceFilter(const char* path, const char* name, IBaseFilter** filter) override {
        if (path == nullptr || filter == nullptr) return E_POINTER;
        *filter = nullptr;
        auto* source = new FileSource;
        const HRESULT opened = source->decoder.openFile(path);
        if (FAILED(opened)) {
            source->Release();
            return opened;
        }
        // The graph takes its own reference here; the one from new passes to the caller through
        // filter.
        AddFilter(source, name);
        *filter = source;
        return S_OK;
    }

    HRESULT Render(IPin* pin) override {
        auto* output = dynamic_cast<OutputPin*>(pin);
        if (output == nullptr) return E_POINTER;
        if (source_ != nullptr) return VFW_E_CANNOT_RENDER;  // one stream per graph
        ClipDecoder& decoder = output->source()->decoder;
        const HRESULT opened = decoder.openDecoder();
        if (FAILED(opened)) return opened;

        VIDEOINFOHEADER info{};
        // In 100-ns units: 25 frames per second give 400000.
        info.AvgTimePerFrame = static_cast<int64_t>(10'000'000.0 / decoder.framesPerSecond());
        info.bmiHeader = BITMAPINFOHEADER{decoder.width(), decoder.height(), 24};
        const AM_MEDIA_TYPE type{MEDIATYPE_Video, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo, &info};
        for (IBaseFilter* filter : filters_) {
            auto* renderer = dynamic_cast<CBaseVideoRenderer*>(filter);
            // The source sits in filters_ too, so filters that are not renderers are passed over,
            // as are renderers that refuse the type.
            if (renderer == nullptr || FAILED(renderer->CheckMediaType(&type))) continue;
            const HRESULT taken = renderer->SetMediaType(&type);
            if (FAILED(taken)) return taken;
            source_ = output->source();
            source_->AddRef();
            // No reference is added: the one in filters_ keeps the renderer alive until the
            // destructor has joined the thread.
            renderer_ = renderer;
            // source_ and renderer_ must be set before this, as the thread reads them without the
            // lock. It delivers nothing until Run.
            stream_ = std::thread(&FilterGraph::streamPictures, this);
            std::lock_guard<std::mutex> listed(streamingGraphsLock);
            streamingGraphs.push_back(this);
            return S_OK;
        }
        return VFW_E_CANNOT_RENDER;
    }

    HRESULT Run() override {
        std::lock_guard<std::mutex> hold(lock_);
        // A second Run must not move runStart_, or the stream time gained since the first would be
        // lost.
        if (!running_) {
            runStart_ = clockSeconds();
            running_ = true;
            wake_.notify_all();
        }
        return S_OK;
    }

    HRESULT Stop() override {
        std::lock_guard<std::mutex> hold(lock_);
        if (running_) {
            // Taken while running_ is still true; afterwards streamTime would return the old
            // streamStart_.
            streamStart_ = streamTime(clockSeconds());
            running_ = false;
            wake_.notify_all();
        }
        return S_OK;
    }

    // Seeking restarts the clip rather than jumping within the file: the streaming thread reopens
    // it and counts from picture 0. Once the graph runs, pictures due before position go out
    // without waiting; for position 2 at 25 frames per second those are pictures 0 to 49.
    HRESULT put_CurrentPosition(double position) override {
        std::lock_guard<std::mutex> hold(lock_);
        streamStart_ = position < 0.0 ? 0.0 : position;
        runStart_ = clockSeconds();
        rewind_ = true;
        wake_.notify_all();
        return S_OK;
    }

    HRESULT get_CurrentPosition(double* position) override {
        if (position == nullptr) return E_POINTER;
        std::lock_guard<std::mutex> hold(lock_);
        *position = streamTime(clockSeconds());
        return S_OK;
    }

    HRESULT put_Rate(double rate) override {
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // rates.
        if (!(rate > 0.0)) return E_INVALIDARG;
        std::lock_guard<std::mutex> hold(lock_);
        const double now = clockSeconds();
        // The time so far is settled at the old rate before rate_ changes. Started at clock 10
        // with rate 1, the stream is at 4 when the clock reads 14; with rate 2 from there, it is
        // at 6 at clock 15.
        streamStart_ = streamTime(now);
        runStart_ = now;
        rate_ = rate;
        wake_.notify_all();
        return S_OK;
    }

    HRESULT GetEvent(long* code, intptr_t* param1, intptr_t* param2, long timeoutMs) override {
        if (code == nullptr || param1 == nullptr || param2 == nullptr) return E_POINTER;
        std::unique_lock<std::mutex> hold(lock_);
        // The wait gives up lock_, so the streaming thread can post meanwhile. A negative timeout
        // only polls.
        eventsChanged_.wait_for(hold, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                                 [this] { return !events_.empty(); });
        if (events_.empty()) return E_ABORT;
        *code = events_.front();
        *param1 = *param2 = 0;
        events_.pop_front();
        return S_OK;
    }

    HRESULT FreeEventParams(long, intptr_t, intptr_t) override { return S_OK; }

    // Frame clock: returns once the stream has delivered every picture due
    // at the clock's time, or cannot deliver any (stopped, or at its end).
    void catchUp() {
        std::unique_lock<std::mutex> hold(lock_);
        // The streaming thread clears this in idle, so catchUp must not be called on that thread:
        // it would wait for itself.
        catchUp_ = true;
        wake_.notify_all();
        caughtUp_.wait(hold, [this] { return !catchUp_; });
    }

private:
    ~FilterGraph() override {
        {
            // Unlisting comes first. SetMediaFrameClock holds this lock through its catch-ups, so
            // none of them can be left waiting for a thread that has been told to quit.
            std::lock_guard<std::mutex> listed(streamingGraphsLock);
            std::erase(streamingGraphs, this);
        }
        {
            std::lock_guard<std::mutex> hold(lock_);
            quit_ = true;
            wake_.notify_all();
        }
        // The thread uses source_ and renderer_ until it ends, so the references are released only
        // after the join.
        if (stream_.joinable()) stream_.join();
        if (source_ != nullptr) source_->Release();
        for (IBaseFilter* filter : filters_) filter->Release();
    }

    // Under lock_.
    double streamTime(double now) const {
        if (!running_) return streamStart_;
        return streamStart_ + (now - runStart_) * rate_;
    }

    // Under lock_: the streaming thread waits with nothing to deliver at the
    // clock's time, so a catch-up asked for is complete.
    void idle(std::unique_lock<std::mutex>& hold) {
        if (catchUp_) {
            catchUp_ = false;
            caughtUp_.notify_all();
        }
        // This can wake without cause, so callers test their conditions again. lock_ is held from
        // that test to this wait, so no notification is lost in between.
        wake_.wait(hold);
    }

    // Under lock_: on the frame clock pictures go out only inside a catch-up.
    bool mayDeliver() const { return running_ && (!onFrameClock || catchUp_); }

    // The streaming thread. Pictures are decoded ahead, outside the lock,
    // then held until the stream clock reaches their time.
    void streamPictures() {
        ClipDecoder& decoder = source_->decoder;
        const size_t size = static_cast<size_t>(decoder.pitch()) * static_cast<size_t>(decoder.height());
        const double framesPerSecond = decoder.framesPerSecond();
        uint64_t pictureNumber = 0;
        bool ended = false;
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            while (!(quit_ || rewind_ || (running_ && !ended))) idle(hold);
            if (quit_) return;
            if (rewind_) {
                // Cleared before the lock is given up, so a seek made while the file is being
                // reopened causes another rewind.
                rewind_ = false;
                hold.unlock();
                ended = !decoder.rewind();
                hold.lock();
                pictureNumber = 0;
                continue;
            }
            hold.unlock();
            auto* sample = new FrameSample(size);
            uint8_t* rows = nullptr;
            sample->GetPointer(&rows);
            const bool decoded = decoder.nextPicture(rows);
            hold.lock();
            if (!decoded) {
                sample->Release();
                // ended keeps the thread idle until a rewind succeeds. The event is queued before
                // the loop can reach idle, so a catch-up that meets the end returns with
                // EC_COMPLETE already posted.
                ended = true;
                events_.push_back(EC_COMPLETE);
                eventsChanged_.notify_all();
                continue;
            }
            // Picture 50 at 25 frames per second is due at 2.0 seconds.
            const double due = static_cast<double>(pictureNumber) / framesPerSecond;
            // Each wake tests everything again, because a stop, a new rate or a new clock time
            // changes the answer. The decoded picture is kept through a Stop, but a rewind or quit
            // drops it undelivered.
            while (!quit_ && !rewind_) {
                if (!mayDeliver()) {
                    idle(hold);
                    continue;
                }
                const double ahead = due - streamTime(clockSeconds());
                if (ahead <= 0.0) break;
                if (onFrameClock) {
                    // The picture lies beyond the clock's time, so the catch-up is finished and
                    // the picture is held for a later one.
                    idle(hold);
                } else {
                    // ahead is stream time, so dividing by rate_ gives clock time: 0.08 s ahead at
                    // rate 2 is a wait of 0.04 s.
                    wake_.wait_for(hold, std::chrono::duration<double>(ahead / rate_));
                }
            }
            if (!quit_ && !rewind_) {
                // Unlocked so that a slow renderer does not hold up callers of the graph.
                hold.unlock();
                renderer_->Receive(sample);
                hold.lock();
                ++pictureNumber;
            }
            sample->Release();
        }
    }

    std::vector<IBaseFilter*> filters_;  // each holds a reference
    FileSource* source_ = nullptr;       // the rendered source, referenced
    CBaseVideoRenderer* renderer_ = nullptr;
    std::thread stream_;

    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable eventsChanged_;
    std::condition_variable caughtUp_;
    bool catchUp_ = false;  // the frame clock waits for the stream
    bool running_ = false;
    bool rewind_ = false;
    bool quit_ = false;
    double rate_ = 1.0;
    double streamStart_ = 0.0;  // stream time at runStart_ (or while stopped)
    double runStart_ = 0.0;     // media clock seconds
    std::deque<long> events_;
};

}  // namespace

void UseMediaFrameClock(bool frameClock) { onFrameClock = frameClock; }

void SetMediaFrameClock(uint32_t timeMs) {
    if (!onFrameClock) return;
    // Set before the catch-ups, so the threads they wake see the new time. The list stays locked
    // until the last one is done, which makes a graph's destructor wait.
    frameClockMs = timeMs;
    std::lock_guard<std::mutex> listed(streamingGraphsLock);
    for (FilterGraph* graph : streamingGraphs) graph->catchUp();
}

HRESULT CoCreateInstance(const CLSID& clsid, IMediaUnknown* outer, DWORD, const IID& iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr || !(clsid == CLSID_FilterGraph)) return E_NOINTERFACE;
    auto* graph = new FilterGraph;
    const HRESULT found = graph->QueryInterface(iid, object);
    // Drops the reference from new. On success the one added by QueryInterface remains for the
    // caller; for an unknown iid this frees the graph.
    static_cast<IGraphBuilder*>(graph)->Release();
    return found;
}

}  // namespace platform
